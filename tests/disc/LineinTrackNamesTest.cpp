// The line-in track names: their remembered form (five digits of seconds and the name, ";"
// between entries, short pieces skipped, a ";" inside a name kept), the Track Names dialog's
// delete and renumbering stored on OK, and the Internet Trackname Lookup's two requests to a
// loopback Kordex server with its album order.

#include <filesystem>
#include <string>
#include <vector>

#include "disc/lookup/LineinTracknameLookup.h"
#include "disc/lookup/LineinTrackNames.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"

namespace linein_test {

// Points the lookup at a loopback server through the Kordex "Host" setting and attaches the UI
// thread that the Track Names dialog needs. Message boxes are answered by a responder, so none can
// hold up a test.
class LineinTrackNamesTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        ASSERT_TRUE(AttachUiThread());
        CSettingsKey kordex;
        ASSERT_TRUE(kordex.Open(u"Kordex", kSettingsCreate));
        const std::string strUrl = m_server.Url("/");
        ASSERT_TRUE(kordex.WriteString(u"Host", CWString::FromUtf8(strUrl.substr(7, strUrl.size() - 8))));
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(CWString(request.m_strText.c_str()).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = 6;
            return answer;
        });
    }
    void TearDown() override
    {
        // The responder writes into this fixture's m_astrBoxes, so it must be gone before the
        // fixture is.
        SetMessageBoxResponder(nullptr);
        DetachUiThread();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }

    CHttpTestServer m_server;
    std::vector<std::string> m_astrBoxes;
};

TEST_F(LineinTrackNamesTest, TheRememberedFormKeepsDurationsNamesAndSemicolons)
{
    const std::vector<CLineinTrackName> aTracks = {{u"Intro", 185}, {u"A;B", 0}, {u"Last;", 7}};
    const CWString strText = FormatLineinTrackNames(aTracks);
    // A ";" inside a name is written twice and a single one separates entries. "A;B" without a
    // duration becomes "00000A;;B", and the name "Last;" ends the text with two semicolons that
    // belong to it, with no separator after them.
    EXPECT_EQ(strText, u"00185Intro;00000A;;B;00007Last;;");
    EXPECT_EQ(ParseLineinTrackNames(strText), aTracks);
    struct SCase {
        const char16_t* szText;
        std::vector<CLineinTrackName> aExpected;
        const char* szWhy;
    };
    const SCase kCases[] = {
        {u"00185Intro", {{u"Intro", 185}}, "five digits then the name"},
        {u"0000;00010Ten;;;", {{u"Ten;", 10}}, "pieces of four characters or fewer are skipped"},
        {u"00000Name", {{u"Name", 0}}, "no duration"},
        {u"", {}, "nothing stored"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(ParseLineinTrackNames(c.szText), c.aExpected);
    }
    // 185 s is 3 * 60 + 5. The minutes are padded with a space to two places and the seconds with
    // a zero.
    EXPECT_EQ(FormatTrackDuration(185), u" 3:05");
    EXPECT_EQ(FormatTrackDuration(0), u" 0:00");
}

TEST_F(LineinTrackNamesTest, DeletingRowsRenumbersAndOKRemembersTheList)
{
    // Each name has its own number of seconds, so a duration left with the wrong name after the
    // deletion would show.
    ASSERT_TRUE(g_PreferencesKey.WriteString(kLineinTrackNamesSetting, u"00001a;00002b;00003c;00004d;00005e"));
    std::vector<std::string> astrNumbers;
    // Queued before DoModal, because that call blocks until the dialog closes; the function then
    // runs in the dialog's message loop.
    ASSERT_TRUE(PostToUiThread([&] {
        const HWND hDialog = ::FindWindowW(nullptr, u"Track Names");
        ASSERT_NE(hDialog, nullptr);
        const HWND hList = ::GetDlgItem(hDialog, kLineinListId);
        // Rows count from 0, so these are b and d. They are not neighbours: once b is gone d moves
        // from row 3 to row 2, and a deletion that ignored the shift would remove e instead.
        for (const int nRow : {1, 3}) {
            LVITEMW state{};
            state.state = LVIS_SELECTED;
            state.stateMask = LVIS_SELECTED;
            ::SendMessageW(hList, LVM_SETITEMSTATE, WPARAM(nRow), reinterpret_cast<LPARAM>(&state));
        }
        ::SendMessageW(::GetDlgItem(hDialog, kLineinDeleteId), BM_CLICK, 0, 0);
        // Read after the deletion and before OK, while the list still exists. The zeroed item asks
        // for the first column, which holds the row's number.
        for (int i = 0; i < int(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0)); ++i) {
            char16_t szText[32] = {};
            LVITEMW item{};
            item.pszText = szText;
            item.cchTextMax = 32;
            ::SendMessageW(hList, LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
            astrNumbers.push_back(CWString(szText).ToUtf8());
        }
        ::SendMessageW(::GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
    }));
    CLineinTrackNamesDlg dialog;
    dialog.SetAlbumArtist(u"Album", u"Artist");
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(astrNumbers, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(g_PreferencesKey.ReadString(kLineinTrackNamesSetting), u"00001a;00003c;00005e");
    CWString strName;
    int nSeconds = 0;
    // Tracks count from 0 as well. After the deletion index 1 is c with its 3 s, and index 3 lies
    // past the three that remain.
    ASSERT_TRUE(dialog.GetTrack(1, strName, nSeconds));
    EXPECT_EQ(strName, u"c");
    EXPECT_EQ(nSeconds, 3);
    EXPECT_FALSE(dialog.GetTrack(3, strName, nSeconds));
}

TEST_F(LineinTrackNamesTest, TheLookupFindsAlbumsInTitleOrderAndFetchesTheirTracks)
{
    // The titles cover the sorting rules: "live" and "Live" are equal when case is ignored and
    // keep the server's order, "Alive" comes last but sorts first, and the album without a title
    // is left out.
    m_server.SetAnswer("/cgi-bin/CDLookupByArtistTitle.cgi",
                       "<Kordex version=\"1.0\"><Summary><ID>1</ID><Title>live</Title></Summary>"
                       "<Summary><ID>2</ID><Title>Live</Title></Summary><Summary><ID>3</ID><Title>Alive</Title>"
                       "</Summary><Summary><ID>4</ID><Title></Title></Summary></Kordex>");
    m_server.SetAnswer("/cgi-bin/CDLookupByID.cgi",
                       "<Kordex version=\"1.0\"><Media><Track><Title>One</Title></Track><Track><Title></Title>"
                       "</Track><Track><Title>Three</Title></Track></Media></Kordex>");
    CLineinTracknameLookup lookup;
    lookup.SetQuery(u"The Band", u"Live", 1, 0, 1);
    CWString strError;
    ASSERT_TRUE(lookup.GetMatchingCDs(strError)) << strError.ToUtf8();
    EXPECT_EQ(m_server.GetLastRequest().strQuery, "?artist=The%20Band&title=Live&case=0&exact=0");
    std::vector<std::string> astrIds;
    for (const SKordexAlbum& album : lookup.GetAlbums())
        astrIds.push_back(album.strId.ToUtf8());
    EXPECT_EQ(astrIds, (std::vector<std::string>{"3", "1", "2"})) << "by title ignoring case, equal ones as they came";
    ASSERT_TRUE(lookup.GetCDTracks(u"2", strError)) << strError.ToUtf8();
    EXPECT_EQ(m_server.GetLastRequest().strQuery, "?id=2");
    // The untitled track in the middle is dropped, so "Three" moves up to second place and a
    // title's index need not be its track number on the disc.
    EXPECT_EQ(lookup.GetTrackTitles(), (std::vector<CWString>{u"One", u"Three"}));
    // A new answer for the same path, cut off in the middle of a tag. The server still replies, so
    // the failure comes from reading the XML.
    m_server.SetAnswer("/cgi-bin/CDLookupByID.cgi", "<Kordex");
    EXPECT_FALSE(lookup.GetCDTracks(u"2", strError));
    EXPECT_EQ(strError, u"Failed to connect to Kordex server or parse return XML.");
    // Neither artist nor title: nothing is sent, and the user is told why.
    lookup.SetQuery(u"", u"", 0, 0, 1);
    // Counted before the call, because the earlier lookups have already raised the number; an
    // unchanged count shows that the empty query was refused without asking the server.
    const int nRequests = m_server.GetRequestCount();
    EXPECT_FALSE(lookup.GetMatchingCDs(strError));
    EXPECT_EQ(m_server.GetRequestCount(), nRequests);
    EXPECT_EQ(strError, u"Enter an artist or an album title to search for.");
}

} // namespace linein_test
