// The guide wizard's channel map list: the library's channels by name with the XMLTV names of
// their identifiers, and a chosen identifier written to the channel at once.

#include "media/tv/XMLTVChannelMapList.h"

#include <gtest/gtest.h>

#include "library/storage/MediaFile.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVTestSupport.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/ListView.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

// Adds a cell reader to the TV library fixture. The test fills a real list-view control through
// CXMLTVChannelMapList and reads the cells back with window messages, so it checks what the
// control holds and not what the class reports. The identifiers are then checked in the channels'
// records, looked up again by channel number and type.
class XMLTVChannelMapListTest : public CTVLibraryTest {
protected:
    // Row and column count from 0; the row travels in the message's WPARAM and the column in
    // iSubItem. The buffer takes 127 characters and the terminator, so a longer text would come
    // back cut.
    static CWString MapListCell(HWND hList, int nRow, int nColumn)
    {
        char16_t szText[128] = {};
        LVITEMW item{};
        item.iSubItem = nColumn;
        item.pszText = szText;
        item.cchTextMax = 128;
        ::SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nRow), reinterpret_cast<LPARAM>(&item));
        return szText;
    }
};

TEST_F(XMLTVChannelMapListTest, ChannelsShowTheirXMLTVNamesAndAChosenIdentifierIsWrittenAtOnce)
{
    ASSERT_TRUE(AddTVChannel(u"DTV 7 (7-1)", u"Seven", u"ATSC"));
    ASSERT_TRUE(AddTVChannel(u"DTV 5 (5-1)", u"Five", u"ATSC"));
    CMediaFile* pSeven = FindTVChannelRecord(u"DTV 7 (7-1)", u"ATSC");
    // Seven gets its identifier before the list is filled and Five gets none, so one Fill covers
    // both the mapped and the unmapped channel.
    ASSERT_NE(nullptr, pSeven);
    (void)pSeven->SetString(u"TV XMLTV ID", u"seven.example", true);

    // The list-view window class has to be registered first, or CreateWindowExW fails and returns
    // null.
    RegisterStandardControls();
    const HWND hList = ::CreateWindowExW(0, WC_LISTVIEWW, u"", WS_POPUP | LVS_REPORT | LVS_SINGLESEL, 0, 0, 400, 200,
                                         nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, hList);
    CXMLTVChannelMapList list;
    list.Attach(hList);
    // The map goes from identifier to display name. "Seven [East]" differs from the channel's own
    // name "Seven", so the cell in column 1 can only have come from this map.
    list.Fill({{u"seven.example", u"Seven [East]"}, {u"five.example", u"Five"}});
    ASSERT_EQ(2, list.GetCount());
    // By name: "Five" before "Seven".
    EXPECT_EQ(MapListCell(hList, 0, 0), CWString(u"Five"));
    EXPECT_EQ(MapListCell(hList, 0, 1), CWString()) << "no identifier yet";
    EXPECT_EQ(MapListCell(hList, 1, 1), CWString(u"Seven [East]"));
    EXPECT_EQ(-1, list.GetSelectedRow());

    // Row 0 is Five. The cell shows the mapped name, while the record's field keeps the identifier
    // itself.
    list.SetChannelId(0, u"five.example");
    EXPECT_EQ(MapListCell(hList, 0, 1), CWString(u"Five"));
    CMediaFile* pFive = FindTVChannelRecord(u"DTV 5 (5-1)", u"ATSC");
    ASSERT_NE(nullptr, pFive);
    EXPECT_EQ(pFive->GetString(u"TV XMLTV ID"), CWString(u"five.example")) << "the import maps through the field";
    // An identifier the data does not name shows as it is.
    list.SetChannelId(1, u"other.example");
    EXPECT_EQ(MapListCell(hList, 1, 1), CWString(u"other.example"));
    // There are only rows 0 and 1. Nothing is compared afterwards: the step asks only that a row
    // past the end does no harm to the call.
    list.SetChannelId(5, u"nowhere");
    ::DestroyWindow(hList);
}

} // namespace
