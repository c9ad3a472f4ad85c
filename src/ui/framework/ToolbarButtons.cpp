/*
 * Turns toolbar button records into versioned lines and back, and keeps a list of them in step
 * with its bar.
 */
#include "ui/framework/ToolbarButtons.h"

namespace {

constexpr int kToolbarRecordVersion = 1;

} // namespace

ToolbarButtonRecord::ToolbarButtonRecord(int nKind, int nValue, const CWString& strText, int nNumber,
                                         const CWString& strName, const CWString& strLabel, int nExtra)
    : kind(nKind), name(strName), value(nValue), text(strText), number(nNumber), extra(nExtra), label(strLabel)
{
}

CWString ToolbarButtonRecord::ToText() const
{
    // FromText reads by position, so the order here and there must stay the same. The label, rect
    // and object are not written, and reading a line leaves them as they were.
    CWString str;
    str.AppendCountedInt(kToolbarRecordVersion);
    str.AppendCountedInt(kind);
    str.AppendCountedToken(name.View());
    str.AppendCountedInt(value);
    str.AppendCountedToken(text.View());
    str.AppendCountedInt(number);
    str.AppendCountedInt(extra);
    return str;
}

bool ToolbarButtonRecord::FromText(const CWString& strLine)
{
    int nPos = 0;
    if (strLine.ReadCountedInt(nPos, 0) != kToolbarRecordVersion)
        return false;
    kind = strLine.ReadCountedInt(nPos, 0);
    name = strLine.ReadCountedToken(nPos);
    value = strLine.ReadCountedInt(nPos, 0);
    text = strLine.ReadCountedToken(nPos);
    number = strLine.ReadCountedInt(nPos, 0);
    extra = strLine.ReadCountedInt(nPos, 0);
    return true;
}

bool ToolbarButtonList::Refresh(int nArgument)
{
    if (!m_pBar)
        return true;
    m_pBar->UpdateBar(nArgument);
    // Runs backwards so that an erase moves down only records already looked at: dropping index 2
    // of 5 shifts 3 and 4, and the loop goes on with 1.
    for (size_t i = m_aRecords.size(); i-- > 0;) {
        const int nKind = m_aRecords[i].kind;
        // Records of other kinds, such as the default 1, stay without the bar being asked.
        if ((nKind == 0 || nKind == 2) && !m_pBar->AcceptButton(nKind, m_aRecords[i]))
            m_aRecords.erase(m_aRecords.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (auto& record : m_aRecords)
        m_pBar->UpdateButton(record);
    return true;
}

CWString GetBarPositionName(const IToolbarButtonBar& bar)
{
    return CWString(bar.GetPositionIndex() == 1 ? u"Bottom" : u"Top");
}
