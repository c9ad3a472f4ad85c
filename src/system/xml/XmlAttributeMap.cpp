/*
 * Lists the elements of a document copy with their names, texts and positions, and answers lookups
 * from that list. A path's first name picks an entry; the steps below it are searched in the
 * copy's tree from the entry's stored position. Those searches move the copy's cursor, so lookups
 * on one object must not run at the same time.
 */
#include "system/xml/XmlAttributeMap.h"

#include "core/CharCase.h"

CXmlAttributeMap::CXmlAttributeMap(const CXmlDocument& document) : m_document(document)
{
    // Every element in document order, walked without recursion so depth costs no stack.
    while (m_document.LeaveElement()) {
    }
    // The copy brings the source's cursor along, so the walk first returns to the top and then
    // before the first element.
    m_document.RewindLevel();
    int nDepth = 0;
    for (;;) {
        if (m_document.FindElement()) {
            m_aEntries.push_back({m_document.GetNodeName(), m_document.GetData(), m_document.GetPosition()});
            m_document.EnterElement();
            ++nDepth;
            continue;
        }
        if (nDepth == 0)
            break;
        // Leaving makes the finished element current, so the next search goes on with its sibling.
        // A root with children B and C gives the order root, B, C.
        m_document.LeaveElement();
        --nDepth;
    }
}

bool CXmlAttributeMap::NamesEqual(const CWString& a, std::u16string_view b) const
{
    if (m_document.GetNameCase() == EXmlNameCase::Exact)
        return a.View() == b;
    return EqualsNoCaseUnits(a.View(), b);
}

int CXmlAttributeMap::Get(const CWString& strName) const
{
    int nCount = 0;
    for (const SEntry& entry : m_aEntries) {
        if (NamesEqual(entry.strName, strName.View()))
            ++nCount;
    }
    return nCount;
}

CWString CXmlAttributeMap::Load(const CWString& strPath, int nIndex) const
{
    std::u16string_view svPath = strPath.View();
    const size_t nSep = svPath.find(u'\\');
    const std::u16string_view svEntry = svPath.substr(0, nSep);
    const SEntry* pEntry = nullptr;
    for (const SEntry& entry : m_aEntries) {
        // The index counts down on matching names alone: with index 1 the first match lowers it to
        // 0 and the second is taken.
        if (NamesEqual(entry.strName, svEntry) && nIndex-- == 0) {
            pEntry = &entry;
            break;
        }
    }
    if (!pEntry)
        return CWString();
    if (nSep == std::u16string_view::npos)
        return pEntry->strData;
    CXmlDocument::Pos pos = pEntry->pos;
    svPath = svPath.substr(nSep + 1);
    while (!svPath.empty()) {
        const size_t nNext = svPath.find(u'\\');
        // The first argument 0 means from the first child, so each step follows its first match.
        pos = m_document.FindNextMatch(0, pos, CWString(svPath.substr(0, nNext)));
        if (pos == 0)
            return CWString();
        svPath = nNext == std::u16string_view::npos ? std::u16string_view() : svPath.substr(nNext + 1);
    }
    return m_document.GetData();
}
