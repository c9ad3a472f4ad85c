/*
 * Holds the settings tree in memory: typed values, and keys that own their values and their
 * sub-keys. A path is first split into names, and FindPath, CreatePath and DeletePath then walk it
 * one level at a time through the sub-key methods. Sub-keys are found by a linear search, while
 * values are found through a map from the folded name to an index in m_aValues. The map and the
 * vector must change together, so a new way of altering values has to keep both in step.
 */
#include "platform/registry/RegistryTree.h"

#include <algorithm>
#include <cstring>

#include "core/CharCase.h"

SRegistryValue SRegistryValue::FromDword(uint32_t nValue)
{
    SRegistryValue value;
    value.m_eType = ERegistryType::Dword;
    value.m_nNumber = nValue;
    return value;
}

SRegistryValue SRegistryValue::FromQword(uint64_t nValue)
{
    SRegistryValue value;
    value.m_eType = ERegistryType::Qword;
    value.m_nNumber = nValue;
    return value;
}

SRegistryValue SRegistryValue::FromString(const CWString& strText)
{
    SRegistryValue value;
    value.m_eType = ERegistryType::String;
    value.m_strText = strText;
    return value;
}

SRegistryValue SRegistryValue::FromBinary(const void* pData, size_t nLength)
{
    SRegistryValue value;
    value.m_eType = ERegistryType::Binary;
    const auto* pBytes = static_cast<const uint8_t*>(pData);
    // With length 0 the pointer is not touched, so it may be null; the data then stays empty.
    if (nLength > 0)
        value.m_abData.assign(pBytes, pBytes + nLength);
    return value;
}

bool operator==(const SRegistryValue& a, const SRegistryValue& b)
{
    // Kinds are compared first, so a Dword 5 and a Qword 5 differ although both keep 5 in
    // m_nNumber. After that just the field that the kind uses counts.
    if (a.m_eType != b.m_eType)
        return false;
    switch (a.m_eType) {
    case ERegistryType::Dword:
    case ERegistryType::Qword:
        return a.m_nNumber == b.m_nNumber;
    case ERegistryType::String:
        return a.m_strText == b.m_strText;
    case ERegistryType::Binary:
        return a.m_abData == b.m_abData;
    }
    // Reached when m_eType holds a number outside the enumerators.
    return false;
}

std::vector<CWString> SplitRegistryPath(std::u16string_view svPath)
{
    std::vector<CWString> aNames;
    size_t nStart = 0;
    // For "a\b" the names found are [0,1) and [2,3); nStart then becomes 4, past the size of 3,
    // and the loop ends.
    while (nStart <= svPath.size()) {
        size_t nEnd = svPath.find(u'\\', nStart);
        if (nEnd == std::u16string_view::npos)
            nEnd = svPath.size();
        if (nEnd > nStart)
            aNames.emplace_back(svPath.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return aNames;
}

CRegistryKeyNode* CRegistryKeyNode::FindSubKey(std::u16string_view svName)
{
    // Keys stay in the order they were added, so there is nothing sorted to search by; the cost
    // grows with the number of sub-keys.
    for (const auto& spKey : m_aSubKeys) {
        if (EqualsNoCaseUnits(spKey->m_strName.View(), svName))
            return spKey.get();
    }
    return nullptr;
}

const CRegistryKeyNode* CRegistryKeyNode::FindSubKey(std::u16string_view svName) const
{
    // The other overload changes nothing, so casting const away is harmless, and the result
    // becomes const again on return.
    return const_cast<CRegistryKeyNode*>(this)->FindSubKey(svName);
}

CRegistryKeyNode& CRegistryKeyNode::CreateSubKey(const CWString& strName)
{
    // An existing key keeps its spelling: asking for "COLORS" returns "Colors" unchanged.
    if (CRegistryKeyNode* pKey = FindSubKey(strName.View()))
        return *pKey;
    // Nodes live behind unique_ptr, so references handed out earlier stay valid when the vector
    // grows.
    m_aSubKeys.push_back(std::make_unique<CRegistryKeyNode>(strName));
    return *m_aSubKeys.back();
}

bool CRegistryKeyNode::DeleteSubKey(std::u16string_view svName)
{
    const auto it = std::find_if(m_aSubKeys.begin(), m_aSubKeys.end(),
                                 [&](const auto& spKey) { return EqualsNoCaseUnits(spKey->m_strName.View(), svName); });
    if (it == m_aSubKeys.end())
        return false;
    // Destroys the node and the subtree it owns; pointers into that subtree dangle from here on.
    m_aSubKeys.erase(it);
    return true;
}

CWStringArray CRegistryKeyNode::GetSubKeyNames() const
{
    CWStringArray aNames;
    for (const auto& spKey : m_aSubKeys)
        aNames.Add(spKey->m_strName);
    return aNames;
}

CRegistryKeyNode* CRegistryKeyNode::FindPath(const std::vector<CWString>& aPath)
{
    CRegistryKeyNode* pKey = this;
    for (const auto& strName : aPath) {
        pKey = pKey->FindSubKey(strName.View());
        if (!pKey)
            return nullptr;
    }
    return pKey;
}

const CRegistryKeyNode* CRegistryKeyNode::FindPath(const std::vector<CWString>& aPath) const
{
    return const_cast<CRegistryKeyNode*>(this)->FindPath(aPath);
}

CRegistryKeyNode& CRegistryKeyNode::CreatePath(const std::vector<CWString>& aPath)
{
    CRegistryKeyNode* pKey = this;
    // Levels that exist are reused and missing ones are added on the way down.
    for (const auto& strName : aPath)
        pKey = &pKey->CreateSubKey(strName);
    return *pKey;
}

bool CRegistryKeyNode::DeletePath(const std::vector<CWString>& aPath)
{
    // An empty path means this key, which cannot remove itself; it would also make end() - 1 below
    // invalid.
    if (aPath.empty())
        return false;
    // For A\B\C the parent is A\B and "C" is deleted from it; for a single name the parent is this
    // key.
    const std::vector<CWString> aParent(aPath.begin(), aPath.end() - 1);
    CRegistryKeyNode* pParent = FindPath(aParent);
    return pParent && pParent->DeleteSubKey(aPath.back().View());
}

std::u16string CRegistryKeyNode::FoldName(std::u16string_view svName)
{
    std::u16string strFolded(svName);
    for (auto& ch : strFolded)
        ch = ToLowerUnit(ch);
    return strFolded;
}

void CRegistryKeyNode::ReindexValues()
{
    m_mapValueIndex.clear();
    for (size_t i = 0; i < m_aValues.size(); ++i)
        m_mapValueIndex.emplace(FoldName(m_aValues[i].m_strName.View()), i);
}

// The pointer leads into m_aValues, so it holds just until a value is added or deleted.
const SRegistryValue* CRegistryKeyNode::FindValue(std::u16string_view svName) const
{
    const auto it = m_mapValueIndex.find(FoldName(svName));
    return it == m_mapValueIndex.end() ? nullptr : &m_aValues[it->second].m_value;
}

void CRegistryKeyNode::SetValue(const CWString& strName, SRegistryValue value)
{
    // The index offered is the one push_back below will fill. When the name is already there,
    // emplace leaves the map alone and returns the old entry.
    const auto [it, bAdded] = m_mapValueIndex.emplace(FoldName(strName.View()), m_aValues.size());
    if (!bAdded) {
        m_aValues[it->second].m_value = std::move(value);
        return;
    }
    m_aValues.push_back({strName, std::move(value)});
}

bool CRegistryKeyNode::DeleteValue(std::u16string_view svName)
{
    const auto it = m_mapValueIndex.find(FoldName(svName));
    if (it == m_mapValueIndex.end())
        return false;
    m_aValues.erase(m_aValues.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Erasing moves the later values down by one: with index 1 of four gone, 2 and 3 become 1 and
    // 2, and the map would point at the wrong values.
    ReindexValues();
    return true;
}

void CRegistryKeyNode::ClearValues()
{
    m_aValues.clear();
    m_mapValueIndex.clear();
}

CWStringArray CRegistryKeyNode::GetValueNames() const
{
    CWStringArray aNames;
    for (const auto& entry : m_aValues)
        aNames.Add(entry.m_strName);
    return aNames;
}
