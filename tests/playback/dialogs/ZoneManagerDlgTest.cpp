/*
 * Drives the zone manager dialog through its controls and checks the zones behind it: deleting,
 * activating, configuring, renaming, timing, adding and synchronizing. Run() posts a script that
 * acts inside the modal loop and then closes the dialog with its IDOK button. SetUp replaces the
 * services the zones call, so questions and interface commands land in the fixture's vectors and
 * m_nAnswer supplies the reply. Scripts compare the list rows and edits while the dialog is open;
 * the state of the zones is mostly checked after it has closed.
 */
#include "playback/dialogs/ZoneManagerDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "library/databases/CurPlaylistDB.h"
#include "platform/controls/Button.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZonesTestSupport.h"
#include "system/commands/HVCommand.h"

namespace {

class ZoneManagerDlgTest : public CZonesTest {
protected:
    void SetUp() override
    {
        CZonesTest::SetUp();
        SPlayerZoneServices services = RecordingServices();
        // Starts from the recording services but takes the engine factory from the fake ones, and
        // then overrides the two callbacks these tests look at.
        services.fnCreateEngine = FakeEngineServices().fnCreateEngine;
        // Reads m_nAnswer at the time of the question, so a script can change the reply between
        // two clicks. Caption and text are joined with "|" to be compared as one string.
        services.fnAskQuestion = [this](const CWString& strText, const CWString& strCaption, int, int) {
            m_aQuestions.push_back(strCaption + u"|" + strText);
            return m_nAnswer;
        };
        // Notes the zone's index and the command code and reports success without running
        // anything.
        services.fnRunInterfaceCommand = [this](CPlayerZone* pZone, int nCode, intptr_t) {
            m_aInterfaceCommands.push_back({pZone->GetZoneIndex(), nCode});
            return true;
        };
        InstallPlayerZoneServices(std::move(services));
    }

    void TearDown() override
    {
        // The synchronizing test installs a handler that refers to a local vector, so it must not
        // outlive that test.
        SetZoneSyncMenuHandler(nullptr);
        CZonesTest::TearDown();
    }

    // Runs the dialog modally; the script acts inside its loop, then Exit closes it.
    void Run(const std::function<void(HWND)>& fnScript)
    {
        // Queued before DoModal blocks, so that the modal loop picks it up once the dialog exists.
        ASSERT_TRUE(PostToUiThread([this, fnScript] {
            const HWND hDialog = ::FindWindowW(nullptr, u"Zone Manager");
            ASSERT_NE(nullptr, hDialog);
            m_hDialog = hDialog;
            fnScript(hDialog);
            ::SendMessageW(::GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
        }));
        CZoneManagerDlg dialog;
        EXPECT_EQ(IDOK, dialog.DoModal());
    }

    static void Click(HWND hDialog, int nId) { ::SendMessageW(::GetDlgItem(hDialog, nId), BM_CLICK, 0, 0); }

    static void Select(HWND hDialog, int nRow)
    {
        const HWND hList = ::GetDlgItem(hDialog, kZoneManagerListId);
        LVITEMW state{};
        // The mask limits the change to the selected bit and leaves other item states, such as the
        // focus, alone.
        state.stateMask = LVIS_SELECTED;
        // Clears the old selection first: index -1 addresses every row. A negative nRow stops
        // after that and leaves nothing selected.
        state.state = 0;
        ::SendMessageW(hList, LVM_SETITEMSTATE, WPARAM(-1), reinterpret_cast<LPARAM>(&state));
        if (nRow < 0)
            return;
        state.state = LVIS_SELECTED;
        ::SendMessageW(hList, LVM_SETITEMSTATE, WPARAM(nRow), reinterpret_cast<LPARAM>(&state));
    }

    static std::vector<std::u16string> Rows(HWND hDialog)
    {
        const HWND hList = ::GetDlgItem(hDialog, kZoneManagerListId);
        std::vector<std::u16string> aRows;
        const int nCount = int(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < nCount; ++i) {
            char16_t szText[256] = {};
            LVITEMW item{};
            item.iSubItem = 0;
            item.pszText = szText;
            item.cchTextMax = 256;
            ::SendMessageW(hList, LVM_GETITEMTEXTW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
            aRows.emplace_back(szText);
        }
        return aRows;
    }

    static std::u16string Text(HWND hDialog, int nId)
    {
        char16_t szText[256] = {};
        ::GetDlgItemTextW(hDialog, nId, szText, 256);
        return szText;
    }

    HWND m_hDialog = nullptr;
    int m_nAnswer = IDYES;
    std::vector<CWString> m_aQuestions;
    std::vector<std::pair<int, int>> m_aInterfaceCommands;
};

TEST_F(ZoneManagerDlgTest, TheCurrentZoneIsNeverDeleted)
{
    MakeZones(1);
    Run([this](HWND hDialog) {
        EXPECT_EQ((std::vector<std::u16string>{u"Zone 1 (active)"}), Rows(hDialog));
        Click(hDialog, kZoneManagerDeleteId);
        // The question comes before the refusal: m_nAnswer is IDYES by default, and only after
        // that answer does the dialog say that the current zone has to stay.
        EXPECT_EQ(std::vector<CWString>{u"Confirm Delete Zone|Are you sure you wish to delete the zone 'Zone 1'?"},
                  m_aQuestions);
        EXPECT_EQ(std::vector<CWString>{u"The current player zone can not be removed."}, m_aMessages);
        EXPECT_EQ((std::vector<std::u16string>{u"Zone 1 (active)"}), Rows(hDialog));
    });
    EXPECT_EQ(1, PlayerCore().GetZoneCount());
}

TEST_F(ZoneManagerDlgTest, AnotherZoneGoesOnlyAfterYes)
{
    MakeZones(3);
    Run([this](HWND hDialog) {
        // Rows count from 0, so this is Zone 2. The selection survives the refused deletion, which
        // lets the second click act on the same zone without selecting again.
        Select(hDialog, 1);
        m_nAnswer = IDNO;
        Click(hDialog, kZoneManagerDeleteId);
        EXPECT_EQ(3u, Rows(hDialog).size());
        m_nAnswer = IDYES;
        Click(hDialog, kZoneManagerDeleteId);
        // The remaining zone keeps the name Zone 3 although it moves up to the second row.
        EXPECT_EQ((std::vector<std::u16string>{u"Zone 1 (active)", u"Zone 3"}), Rows(hDialog));
        // Searching from -1 for a selected row gives the first one, or -1 if there is none.
        EXPECT_EQ(-1,
                  ::SendMessageW(::GetDlgItem(hDialog, kZoneManagerListId), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED))
            << "the list is filled again without a selection";
        EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hDialog, kZoneManagerNameId)));
        EXPECT_EQ(u"no zone selected", Text(hDialog, kZoneManagerNameId));
        EXPECT_EQ(u"n/a", Text(hDialog, kZoneManagerTimingId));
    });
    EXPECT_EQ(2, PlayerCore().GetZoneCount());
    EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(ZoneManagerDlgTest, CommandsWithoutASelectedZoneAskForOne)
{
    MakeZones(2);
    Run([](HWND hDialog) {
        // The dialog opens with a zone selected, so the selection has to be removed first.
        Select(hDialog, -1);
        for (const int nId : {kZoneManagerDeleteId, kZoneManagerActivateId, kZoneManagerConfigureId})
            Click(hDialog, nId);
    });
    // One message for each of the three commands, and none of them goes on to a question or an
    // interface command.
    EXPECT_EQ(std::vector<CWString>(3, u"Please select a zone and then try again."), m_aMessages);
    EXPECT_TRUE(m_aQuestions.empty());
    EXPECT_TRUE(m_aInterfaceCommands.empty());
    EXPECT_EQ(0, PlayerCore().GetCurrentZone());
}

TEST_F(ZoneManagerDlgTest, ActivatingMovesTheMarkAndConfigureAsksTheZone)
{
    MakeZones(2);
    Run([this](HWND hDialog) {
        Select(hDialog, 1);
        Click(hDialog, kZoneManagerActivateId);
        EXPECT_EQ((std::vector<std::u16string>{u"Zone 1", u"Zone 2 (active)"}), Rows(hDialog));
        Click(hDialog, kZoneManagerConfigureId);
        // A double click on empty space does nothing; on a row it activates.
        NMITEMACTIVATE activate{};
        activate.hdr.hwndFrom = ::GetDlgItem(hDialog, kZoneManagerListId);
        activate.hdr.idFrom = kZoneManagerListId;
        activate.hdr.code = NM_DBLCLK;
        activate.iItem = -1;
        // Row 0 is selected but the click has no row. The current zone staying at 1 shows that the
        // double click goes by iItem and not by the selection.
        Select(hDialog, 0);
        ::SendMessageW(hDialog, WM_NOTIFY, kZoneManagerListId, reinterpret_cast<LPARAM>(&activate));
        EXPECT_EQ(1, PlayerCore().GetCurrentZone());
        activate.iItem = 0;
        ::SendMessageW(hDialog, WM_NOTIFY, kZoneManagerListId, reinterpret_cast<LPARAM>(&activate));
        EXPECT_EQ(0, PlayerCore().GetCurrentZone());
    });
    // One entry, for the zone at index 1: the double clicks that follow activate but do not
    // configure.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{1, 10021}}), m_aInterfaceCommands);
    EXPECT_TRUE(m_aMessages.empty());
}

TEST_F(ZoneManagerDlgTest, NameAndTimingEditsGoStraightToTheZone)
{
    MakeZones(2);
    Run([](HWND hDialog) {
        // The first row is selected on opening, so the edits already show its values.
        EXPECT_EQ(u"Zone 1", Text(hDialog, kZoneManagerNameId));
        EXPECT_EQ(u"0", Text(hDialog, kZoneManagerTimingId));
        ::SetDlgItemTextW(hDialog, kZoneManagerNameId, u"Kitchen");
        // Changing the text is enough to rename the zone and refresh the row, with no button
        // pressed. The "(active)" mark belongs to the row only; the stored name is checked below
        // as plain "Kitchen".
        EXPECT_EQ((std::vector<std::u16string>{u"Kitchen (active)", u"Zone 2"}), Rows(hDialog));
        ::SetDlgItemTextW(hDialog, kZoneManagerTimingId, u"250 ms");
        Select(hDialog, 1);
        EXPECT_EQ(u"Zone 2", Text(hDialog, kZoneManagerNameId));
        ::SetDlgItemTextW(hDialog, kZoneManagerTimingId, u"abc");
    });
    // The edits were refilled when the second row was selected, and the first zone must still have
    // its own name and timing afterwards.
    EXPECT_EQ(CWString(u"Kitchen"), Zone(0).GetZoneName(false));
    // The typed text was "250 ms": the leading number counts and the unit is ignored.
    EXPECT_EQ(250, Zone(0).GetZoneTiming());
    EXPECT_EQ(0, Zone(1).GetZoneTiming()) << "letters store 0";
    EXPECT_EQ(CWString(u"Zone 2"), Zone(1).GetZoneName(false));
}

TEST_F(ZoneManagerDlgTest, AddingAZoneListsItWithoutASelection)
{
    MakeZones(1);
    Run([](HWND hDialog) {
        Click(hDialog, kZoneManagerAddId);
        // The new zone goes to the end and the active mark stays where it was.
        EXPECT_EQ((std::vector<std::u16string>{u"Zone 1 (active)", u"Zone 2"}), Rows(hDialog));
    });
    EXPECT_EQ(2, PlayerCore().GetZoneCount());
}

TEST_F(ZoneManagerDlgTest, SynchronizingOffersTheOtherZonesAndCopiesTheChosenWay)
{
    MakeZones(1);
    // With a single zone there is nothing to copy to or from, so the menu consists of one disabled
    // line giving the reason.
    const std::vector<SZoneSyncEntry> aAlone = BuildZoneSyncEntries(PlayerCore());
    ASSERT_EQ(1u, aAlone.size());
    EXPECT_EQ(CWString(u"requires at least two zones"), aAlone[0].strText);
    EXPECT_FALSE(aAlone[0].bEnabled);

    ASSERT_TRUE(PlayerCore().AddZone(true));
    ASSERT_TRUE(PlayerCore().AddZone(true));
    SetPlaylist({u"/m/a.wav", u"/m/b.wav"}, 0, 1);
    std::vector<std::u16string> aTexts;
    // Stands in for the popup menu: it notes the entries offered and returns the index of the
    // chosen one. The separator counts too: From Zone 1 is 0, From Zone 3 is 1, the separator is 2
    // and To All Other Zones is 3.
    SetZoneSyncMenuHandler([&aTexts](HWND, const RECT&, const std::vector<SZoneSyncEntry>& aEntries) {
        for (const auto& entry : aEntries)
            aTexts.emplace_back(entry.bSeparator ? u"-" : entry.strText.View());
        return 3; // "To All Other Zones"
    });
    Run([](HWND hDialog) {
        // Index 1 is Zone 2, which is why the expected entries name only Zone 1 and Zone 3.
        Select(hDialog, 1);
        Click(hDialog, kZoneManagerSynchronizeId);
    });
    EXPECT_EQ(1, PlayerCore().GetCurrentZone()) << "the selected zone became current first";
    EXPECT_EQ((std::vector<std::u16string>{u"From Zone 1", u"From Zone 3", u"-", u"To All Other Zones", u"To Zone 1",
                                           u"To Zone 3"}),
              aTexts);
    // Both other zones end up with the two files, copied from the zone at index 1.
    EXPECT_EQ(2, Playlist(0).GetList().GetCount());
    EXPECT_EQ(2, Playlist(2).GetList().GetCount());
}

} // namespace
