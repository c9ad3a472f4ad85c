/*
 * Keeps named values as text in a map and converts numbers and pointers on the way in and out. The
 * typed setters all end in the virtual SetString, so an override sees them, while the typed
 * getters read the map directly and do not pass through GetString. A null map means no properties,
 * and readers test for it. Loading fills a separate map and puts it in place only once the whole
 * text form has been read.
 */
#include "core/PropertyObject.h"
#include "core/NumberText.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <string>
#include <system_error>

namespace {

// Widens char by char, which is right for ASCII only; std::to_chars writes nothing else here.
CWString AsciiToText(const char* pBegin, const char* pEnd)
{
    std::u16string str(pBegin, pEnd);
    return CWString(std::u16string_view(str));
}

// std::to_chars ignores the locale and writes no terminator, hence the end pointer. 64 characters
// hold any int, uintptr_t or shortest-form double, so the result's error code is not looked at.
template <typename TNumber>
CWString NumberToText(TNumber value)
{
    char sz[64];
    const auto result = std::to_chars(sz, sz + sizeof(sz), value);
    return AsciiToText(sz, result.ptr);
}

bool IsCSpace(char16_t ch)
{
    return ch == u' ' || (ch >= u'\t' && ch <= u'\r');
}

// The ASCII run of a number after leading blanks: a sign, digits, '.', exponent letters.
std::string NumberChars(std::u16string_view sv)
{
    size_t i = 0;
    while (i < sv.size() && IsCSpace(sv[i]))
        ++i;
    std::string str;
    // The range test must precede the narrowing to char: U+0131 would otherwise be cut to 0x31 and
    // pass as the digit '1'. The order of the characters is not checked here; for "12-3" the whole
    // run is returned and std::from_chars stops after 12.
    for (; i < sv.size() && sv[i] < 0x80; ++i) {
        const char ch = char(sv[i]);
        if (!((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == 'e' || ch == 'E'))
            break;
        str += ch;
    }
    return str;
}

double ParseDouble(std::u16string_view sv)
{
    std::string str = NumberChars(sv);
    const char* p = str.c_str();
    // std::from_chars does not accept a leading '+'.
    if (*p == '+')
        ++p;
    double d = 0.0;
    const auto result = std::from_chars(p, str.c_str() + str.size(), d);
    if (result.ec == std::errc::result_out_of_range)
        return d;
    return result.ec == std::errc() ? d : 0.0;
}

// Reads decimal digits only: std::from_chars takes no sign for an unsigned type, so "-1" gives 0,
// as does a value too large for uintptr_t.
uintptr_t ParseUintptr(std::u16string_view sv)
{
    const std::string str = NumberChars(sv);
    uintptr_t n = 0;
    const auto result = std::from_chars(str.c_str(), str.c_str() + str.size(), n);
    return result.ec == std::errc() ? n : 0;
}

// A counted token at nPos; false (nPos unchanged) when there is none.
bool ReadToken(const CWString& strText, int& nPos, CWString& strToken)
{
    const int nStart = nPos;
    strToken = strText.ReadCountedToken(nPos);
    // The position tells the outcome, since an empty token "(0:)" gives the same empty text as a
    // failed read but moves nPos by 4.
    return nPos != nStart;
}

// The smallest text of one property: "(0:)" for the name and for the value.
constexpr int kMinPairLength = 8;

} // namespace

CPropertyObject::CPropertyObject() = default;

CPropertyObject::CPropertyObject(const CPropertyObject& other)
{
    // Inside a constructor this runs the CopyFrom of this class, not a subclass's override; in
    // operator= the call is dispatched virtually.
    CopyFrom(other);
}

CPropertyObject& CPropertyObject::operator=(const CPropertyObject& other)
{
    CopyFrom(other);
    return *this;
}

CPropertyObject::~CPropertyObject() = default;

CStringToStringMapNoCase& CPropertyObject::MapForWrite()
{
    if (!m_spMap)
        m_spMap = std::make_unique<CStringToStringMapNoCase>();
    return *m_spMap;
}

bool CPropertyObject::HasProperty(const CWString& strName) const
{
    return m_spMap && m_spMap->Contains(strName);
}

CWString CPropertyObject::GetString(const CWString& strName, const CWString& strDefault) const
{
    return m_spMap ? m_spMap->GetValue(strName, strDefault) : strDefault;
}

int CPropertyObject::GetInt(const CWString& strName, int nDefault) const
{
    // Looks up the node rather than its text, so that a stored empty value is told apart from an
    // absent one.
    const auto* pNode = m_spMap ? m_spMap->Find(strName) : nullptr;
    return pNode ? ParseLeadingInt(pNode->m_value.View()) : nDefault;
}

double CPropertyObject::GetDouble(const CWString& strName, double dDefault) const
{
    const auto* pNode = m_spMap ? m_spMap->Find(strName) : nullptr;
    return pNode ? ParseDouble(pNode->m_value.View()) : dDefault;
}

void* CPropertyObject::GetPointer(const CWString& strName, void* pDefault) const
{
    const auto* pNode = m_spMap ? m_spMap->Find(strName) : nullptr;
    if (!pNode)
        return pDefault;
    return reinterpret_cast<void*>(ParseUintptr(pNode->m_value.View()));
}

void CPropertyObject::SetString(const CWString& strName, const CWString& strValue, bool bRemoveWhenEmpty)
{
    if (bRemoveWhenEmpty && strValue.IsEmpty()) {
        Remove(strName);
        return;
    }
    MapForWrite().SetValue(strName, strValue);
}

void CPropertyObject::SetInt(const CWString& strName, int nValue)
{
    SetString(strName, NumberToText(nValue));
}

// Stores the address only: the object is neither owned nor kept alive by the property.
void CPropertyObject::SetPointer(const CWString& strName, const void* pValue)
{
    SetString(strName, NumberToText(reinterpret_cast<uintptr_t>(pValue)));
}

void CPropertyObject::SetDouble(const CWString& strName, double dValue)
{
    SetString(strName, NumberToText(dValue));
}

void CPropertyObject::RemoveAll()
{
    m_spMap.reset();
}

bool CPropertyObject::Remove(const CWString& strName)
{
    // Removing the last property leaves an empty map behind, so a non-null map does not prove that
    // there are properties.
    return m_spMap && m_spMap->RemoveKey(strName);
}

void CPropertyObject::CopyFrom(const CPropertyObject& other)
{
    // Without this test RemoveAll would drop the very properties about to be copied.
    if (&other == this)
        return;
    RemoveAll();
    if (!other.m_spMap || other.m_spMap->IsEmpty())
        return;
    // The pairs go straight into the map, so an overridden SetString does not see them.
    auto& map = MapForWrite();
    map.PresizeForInserts(other.m_spMap->GetCount());
    for (const auto& node : *other.m_spMap)
        map.SetValue(node.m_key, node.m_value);
}

bool CPropertyObject::IsEqual(const CPropertyObject& other) const
{
    if (GetCount() != other.GetCount())
        return false;
    // Either map may be null at count 0, so this must come before they are dereferenced.
    if (GetCount() == 0)
        return true;
    // One direction is enough: with equal counts and names unique in each map, finding every name
    // of this object in the other leaves no room for an extra one there.
    for (const auto& node : *m_spMap) {
        const auto* pOther = other.m_spMap->Find(node.m_key);
        if (!pOther || pOther->m_value != node.m_value)
            return false;
    }
    return true;
}

void CPropertyObject::SaveToText(CWString& strOut, bool bWithProperties) const
{
    if (!bWithProperties || GetCount() == 0) {
        strOut.AppendCountedInt(0);
        return;
    }
    strOut.AppendCountedInt(GetCount());
    for (const auto& node : *m_spMap) {
        strOut.AppendCountedToken(node.m_key.View());
        strOut.AppendCountedToken(node.m_value.View());
    }
}

void CPropertyObject::SaveToTextAsLoaded(CWString& strOut) const
{
    CWString strText;
    // The qualified calls here bypass overrides, so the reload sees the plain form of this class.
    // The text is built apart from strOut, which may already hold other content.
    CPropertyObject::SaveToText(strText);
    CPropertyObject loaded;
    int nPos = 0;
    if (loaded.CPropertyObject::LoadFromText(strText, nPos))
        loaded.CPropertyObject::SaveToText(strOut);
    else
        strOut += strText;
}

bool CPropertyObject::LoadFromText(const CWString& strText, int& nPosition)
{
    // Works on a copy of the position, so a failed load leaves the caller's where it was.
    int nPos = nPosition;
    CWString strCount;
    if (!ReadToken(strText, nPos, strCount))
        return false;
    int nCount = 0;
    // An empty count token means no properties. Otherwise the same token is read again as a number
    // from its start; nCountPos is then dropped, as nPos already stands past it.
    if (strCount.IsNotEmpty()) {
        int nCountPos = nPosition;
        nCount = strText.ReadCountedInt(nCountPos, -1);
        if (nCount < 0)
            return false;
    }
    // Checked before anything is sized by it.
    if (nCount > (strText.GetLength() - nPos) / kMinPairLength)
        return false;

    auto spMap = std::make_unique<CStringToStringMapNoCase>();
    // Bounded by the text itself: with 20 characters left, the check above lets through at most 20
    // / 8 = 2 pairs.
    spMap->PresizeForInserts(nCount);
    for (int i = 0; i < nCount; ++i) {
        CWString strName;
        CWString strValue;
        if (!ReadToken(strText, nPos, strName) || !ReadToken(strText, nPos, strValue))
            return false;
        // A name that comes twice, even in different case, ends as one entry, so the map can hold
        // fewer than nCount.
        spMap->SetValue(strName, strValue);
    }
    // An empty result is stored as null, the state of an object that was never set.
    m_spMap = spMap->IsEmpty() ? nullptr : std::move(spMap);
    nPosition = nPos;
    return true;
}

bool CPropertyObject::LoadFromTextAll(const CWString& strText)
{
    if (strText.IsEmpty()) {
        RemoveAll();
        return true;
    }
    // Loads into a temporary because LoadFromText replaces the properties before trailing text can
    // be noticed; loading directly would lose the old ones on that failure.
    CPropertyObject loaded;
    int nPos = 0;
    if (!loaded.CPropertyObject::LoadFromText(strText, nPos) || nPos != strText.GetLength())
        return false;
    m_spMap = std::move(loaded.m_spMap);
    return true;
}

CWString CPropertyObject::Dump() const
{
    CWString strOut;
    for (SPosition pos = GetStartPosition(); !pos.IsEnd();) {
        CWString strName;
        CWString strValue;
        GetNextProperty(pos, strName, strValue);
        strOut += strName;
        strOut += u'=';
        strOut += strValue;
        strOut += u'\n';
    }
    return strOut;
}

int CPropertyObject::GetCount() const
{
    return m_spMap ? m_spMap->GetCount() : 0;
}

CPropertyObject::SPosition CPropertyObject::GetStartPosition() const
{
    // Dump stops on IsEnd alone, so the default position given for a null map has to count as the
    // end.
    return m_spMap ? m_spMap->GetStartPosition() : SPosition{};
}

// On false, strName and strValue keep what they held.
bool CPropertyObject::GetNextProperty(SPosition& pos, CWString& strName, CWString& strValue) const
{
    if (!m_spMap || pos.IsEnd())
        return false;
    const auto* pNode = m_spMap->GetNextPosition(pos);
    strName = pNode->m_key;
    strValue = pNode->m_value;
    return true;
}
