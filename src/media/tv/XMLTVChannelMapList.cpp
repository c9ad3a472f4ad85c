/*
 * Fills and updates a two-column report list through window messages. Attach comes first, since
 * filling, selecting and redrawing all send to the window it stores; Fill then loads the channels
 * and the name map. Row i of the list stands for element i of m_channels, so row numbers serve
 * directly as array indexes.
 */
#include "media/tv/XMLTVChannelMapList.h"

#include "library/storage/MediaFile.h"
#include "media/tv/TVRecords.h"
#include "platform/controls/ListView.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kXMLTVIdField[] = u"TV XMLTV ID";

} // namespace

void CXMLTVChannelMapList::Attach(HWND hList)
{
    m_hList = hList;
    int nColumn = 0;
    for (const char16_t* pszColumn : {u"Channel", u"XMLTV"}) {
        CWString strTitle = Translate(pszColumn);
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = c_nColumnWidth;
        column.pszText = const_cast<LPWSTR>(strTitle.GetString());
        ::SendMessageW(m_hList, LVM_INSERTCOLUMNW, static_cast<WPARAM>(nColumn++), reinterpret_cast<LPARAM>(&column));
    }
}

void CXMLTVChannelMapList::Fill(const std::map<CWString, CWString>& channelMap)
{
    // The map is kept because SetChannelId looks names up again after the fill.
    m_channelMap = channelMap;
    m_channels.RemoveAll();
    (void)GetTVChannels(m_channels, true, CWString());
    ::SendMessageW(m_hList, LVM_DELETEALLITEMS, 0, 0);
    for (int i = 0; i < m_channels.GetCount(); ++i) {
        CWString strName = m_channels.GetFileAt(i)->GetString(u"Name");
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(strName.GetString());
        ::SendMessageW(m_hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // The insert sets only the first column; the second can be set once the row exists.
        ShowXMLTVCell(i);
    }
}

int CXMLTVChannelMapList::GetSelectedRow() const
{
    // Starting from -1 makes the search include row 0; with several rows selected the first is
    // returned.
    return static_cast<int>(::SendMessageW(m_hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

CWString CXMLTVChannelMapList::GetChannelId(int nRow) const
{
    return nRow >= 0 && nRow < m_channels.GetCount() ? m_channels.GetFileAt(nRow)->GetString(kXMLTVIdField)
                                                     : CWString();
}

void CXMLTVChannelMapList::SetChannelId(int nRow, const CWString& strId)
{
    // The -1 of GetSelectedRow ends here without touching a record.
    if (nRow < 0 || nRow >= m_channels.GetCount())
        return;
    (void)m_channels.GetFileAt(nRow)->SetString(kXMLTVIdField, strId, true);
    ShowXMLTVCell(nRow);
}

void CXMLTVChannelMapList::ShowXMLTVCell(int nRow)
{
    const CWString strId = GetChannelId(nRow);
    const auto found = m_channelMap.find(strId);
    // If the map holds only c1 as One, identifier c1 shows One and c2 shows c2.
    CWString strText = found == m_channelMap.end() ? strId : found->second;
    LVITEMW item{};
    item.iSubItem = 1;
    item.pszText = const_cast<LPWSTR>(strText.GetString());
    ::SendMessageW(m_hList, LVM_SETITEMTEXTW, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&item));
}
