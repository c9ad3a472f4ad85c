/*
 * Turns the root entries into one text and back. The writing and reading functions must go through
 * the fields in the same order, since the text carries no field names. Tag and format numbers
 * guard both levels: a wrong one gives the default entries for the array, but costs a single entry
 * only itself.
 */
#include "ui/fullscreen/DivantaEntryArray.h"

#include "system/tools/Translation.h"
#include "ui/fullscreen/DivantaEntries.h"

namespace {

constexpr int kArrayFormat = 16;
constexpr char16_t kEntryTag[] = u"KXE";
constexpr int kEntryFormat = 3;

} // namespace

CWString CDivantaEntryArray::EntryToText(const CDivantaEntry& entry)
{
    CWString strText;
    strText.AppendCountedToken(kEntryTag);
    strText.AppendCountedInt(kEntryFormat);
    strText.AppendCountedInt(entry.m_nKind);
    strText.AppendCountedToken(entry.m_strName.View());
    strText.AppendCountedInt(int(entry.m_nFlags));
    strText.AppendCountedInt(entry.m_nValue);
    strText.AppendCountedToken(entry.m_strText.View());
    return strText;
}

bool CDivantaEntryArray::EntryFromText(const CWString& strText, CDivantaEntry& entry)
{
    int nPos = 0;
    // The tag is read first and moves the position on to the format number; a missing number reads
    // as -1 and fails the test. Nothing is written to the entry before both match.
    if (strText.ReadCountedToken(nPos) != kEntryTag || strText.ReadCountedInt(nPos, -1) != kEntryFormat)
        return false;
    entry.m_nKind = strText.ReadCountedInt(nPos);
    entry.m_strName = strText.ReadCountedToken(nPos);
    entry.m_nFlags = uint32_t(strText.ReadCountedInt(nPos));
    entry.m_nValue = strText.ReadCountedInt(nPos);
    entry.m_strText = strText.ReadCountedToken(nPos);
    // Whatever number was stored, an action named Exit in the current language gets 0, as in the
    // default entries, so Contains can match the two.
    if (entry.m_nKind == eDivantaEntryAction && entry.m_strName == Translate(CWString(u"Exit")))
        entry.m_nValue = 0;
    return true;
}

CWString CDivantaEntryArray::ToText() const
{
    CWString strText;
    strText.AppendCountedInt(kArrayFormat);
    strText.AppendCountedInt(int(size()));
    // Wrapping the entry as one token lets FromText step over an entry it cannot parse.
    for (const CDivantaEntry& entry : *this)
        strText.AppendCountedToken(EntryToText(entry).View());
    return strText;
}

void CDivantaEntryArray::FromText(const CWString& strText)
{
    clear();
    int nPos = 0;
    // An array saved with no entries still begins with 16, so it comes back empty and not as the
    // defaults.
    if (strText.ReadCountedInt(nPos, -1) != kArrayFormat) {
        BuildDefaultRootEntries(*this);
        return;
    }
    const int nCount = strText.ReadCountedInt(nPos);
    // The stored count is not trusted: the reading ends with the text's last token.
    for (int i = 0; i < nCount && nPos < strText.GetLength(); ++i) {
        const int nBefore = nPos;
        const CWString strEntry = strText.ReadCountedToken(nPos);
        // A read that does not move the position would repeat the same result up to the stored
        // count.
        if (nPos == nBefore)
            break;
        CDivantaEntry entry;
        if (EntryFromText(strEntry, entry))
            push_back(entry);
    }
}

bool CDivantaEntryArray::Contains(const CDivantaEntry& entry) const
{
    for (const CDivantaEntry& other : *this)
        if (other.m_nKind == entry.m_nKind && other.m_strName == entry.m_strName && other.m_nFlags == entry.m_nFlags &&
            other.m_nValue == entry.m_nValue && other.m_strText == entry.m_strText)
            return true;
    return false;
}
