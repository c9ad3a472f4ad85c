// "Add Channel" checks each number its type needs before it writes the record, and "Edit
// Channel List" stores a channel's edits when another is chosen, the check boxes as
// favourites, and deletes a channel after asking.

#include <gtest/gtest.h>

#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "media/tv/ChannelListDialogs.h"
#include "media/tv/GuideLists.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "media/tv/TVTestSupport.h"
#include "platform/controls/ComboBox.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/MessageBox.h"

namespace {

constexpr int kAddTypeId = 600;
constexpr int kAddNameId = 601;
// The number rows have consecutive ids from here: the seventh, the audio PID, is 608.
constexpr int kAddFirstNumberId = 602;
constexpr int kEditNameId = 510;

class ChannelListDialogsTest : public CTVLibraryTest {
protected:
    void SetUp() override
    {
        CTVLibraryTest::SetUp();
        // Answers each message box with Yes and keeps its text, so no dialog waits for a user and
        // the tests can compare what was asked.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrMessages.push_back(request.m_strText);
            SMessageBoxAnswer answer;
            answer.m_nResult = IDYES;
            return answer;
        });
    }
    void TearDown() override
    {
        // The responder holds this fixture's pointer, so it must be gone before the fixture is.
        SetMessageBoxResponder(nullptr);
        CTVLibraryTest::TearDown();
    }
    static void SetText(HWND hDialog, int nId, const char16_t* pszText)
    {
        ::SetWindowTextW(::GetDlgItem(hDialog, nId), pszText);
    }

    std::vector<std::u16string> m_astrMessages;
};

TEST_F(ChannelListDialogsTest, AddChannelChecksTheNumbersOfItsTypeAndWritesTheChannel)
{
    struct SCase {
        int nType;
        const char16_t* pszName;
        std::vector<const char16_t*> apszNumbers; // rows A, B, C, frequency, bandwidth, ONID, audio PID
        const char16_t* pszMessage;               // empty: written
        // Null means that the channel must be refused. This field, not the message, decides which
        // checks a case gets.
        const char16_t* pszChannel;
    };
    // The ATSC cases show rows A, B and C as major, minor and physical channel: 7, 1, 7 becomes
    // "DTV 7 (7-1)". An empty row and a 0 are both refused, while a leading blank or trailing
    // letters are accepted, so "12abc" counts as 12. An audio PID keeps 16 bits: 70000 - 65536 is
    // 4464.
    const SCase aCases[] = {
        {eInputATSC, u"", {u"7", u"1", u"7"}, u"Please enter a channel name", nullptr},
        {eInputATSC, u"Seven", {u"7", u"0", u"7"}, u"Please enter a positive number for Minor Channel", nullptr},
        {eInputATSC, u"Seven", {u"7", u"1", u""}, u"Please enter a positive number for Physical Channel", nullptr},
        {eInputATSC, u"Seven", {u" 7", u"1", u"7"}, u"", u"DTV 7 (7-1)"},
        {eInputDVBT,
         u"Eight",
         {u"8468", u"12abc", u"5", u"506000", u"8", u"8468", u"0"},
         u"Please enter a positive number for Audio PID",
         nullptr},
        {eInputDVBT,
         u"Eight",
         {u"8468", u"12abc", u"5", u"506000", u"8", u"8468", u"70000"},
         u"",
         u"DTV 5 (8468-12)506000, 8, 8468, 4464, 4, 1"},
        {eInputAntenna, u"Two", {u"x"}, u"Please enter a positive number for Channel", nullptr},
        {eInputCable, u"Two", {u"2"}, u"", u"2"},
    };
    for (const SCase& c : aCases) {
        SCOPED_TRACE(testing::Message() << "type " << c.nType << " " << CWString(c.pszName).ToUtf8());
        // Each case compares the whole list, so messages of the case before must not remain in it.
        m_astrMessages.clear();
        CTVAddChannelDlg dialog(c.nType);
        ASSERT_TRUE(dialog.Create(false, VXWndRef(), VXSize(400, 360)));
        const HWND hDialog = dialog.GetHwnd();
        SetText(hDialog, kAddNameId, c.pszName);
        // Rows beyond the case's numbers keep what the dialog put there.
        for (size_t i = 0; i < c.apszNumbers.size(); ++i)
            SetText(hDialog, kAddFirstNumberId + static_cast<int>(i), c.apszNumbers[i]);
        // Called directly instead of through a button, so the result can be checked.
        const bool bAdded = dialog.AddChannel();
        EXPECT_EQ(bAdded, c.pszChannel != nullptr);
        if (c.pszChannel) {
            EXPECT_TRUE(m_astrMessages.empty());
            // The record is looked up by the channel text built from the rows together with the
            // type's stored name, so both must be right.
            EXPECT_NE(FindTVChannelRecord(c.pszChannel, GetTunerInputTypeStoredName(c.nType)), nullptr);
        } else {
            // The list holds exactly one message: checking stops at the first bad field.
            EXPECT_EQ(m_astrMessages, (std::vector<std::u16string>{c.pszMessage}));
        }
        // The window goes before its dialog object leaves the loop body, and the next case starts
        // with a new one.
        dialog.Destroy();
    }
    EXPECT_EQ(FindTVChannelRecord(u"DTV 7 (7-1)", u"ATSC")->GetString(u"Name"), u"Seven");
}

TEST_F(ChannelListDialogsTest, EditsAreStoredOnTheNextChoiceChecksBecomeFavouritesAndDeletingAsksFirst)
{
    // The names fix the row order used below: Seven is row 0 and Twelve is row 1.
    ASSERT_TRUE(AddTVChannel(u"DTV 7 (7-1)", u"Seven", u"ATSC"));
    ASSERT_TRUE(AddTVChannel(u"DTV 5 (8468-12)506000, 8, 8468, 4464, 4, 1", u"Twelve", u"DVB-T"));
    CMediaFile* pSeven = FindTVChannelRecord(u"DTV 7 (7-1)", u"ATSC");
    CTVEditChannelListDlg dialog;
    ASSERT_TRUE(dialog.Create(false, VXWndRef(), VXSize(640, 520)));
    const HWND hDialog = dialog.GetHwnd();
    CTVChannelListCtrl& list = dialog.GetChannelList();
    ASSERT_EQ(list.GetRowCount(), 2) << "no \"All Channels\" row";
    // Creating the dialog already selects a row, so the edits below have a channel to belong to.
    EXPECT_EQ(dialog.GetCurrentKey(), pSeven->GetKey()) << "the first row in name order";

    // Setting the texts alone stores nothing that is checked here. Clearing the selection and then
    // choosing row 1 makes the dialog write them to the channel being left.
    SetText(hDialog, kEditNameId, u"Channel Seven");
    SetText(hDialog, kEditNameId + 1, u"7");
    (void)list.SetItemState(-1, 0, LVIS_SELECTED);
    (void)list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_NE(dialog.GetCurrentKey(), pSeven->GetKey());
    EXPECT_EQ(pSeven->GetString(u"Name"), u"Channel Seven");
    EXPECT_EQ(pSeven->GetString(u"TV Channel Number"), u"7");
    {
        // The fourth information line belongs to the newly chosen channel: its frequency comes
        // from the 506000 in the long channel text.
        const HWND hLine = ::GetDlgItem(hDialog, 521 + 3);
        std::u16string strText(64, u'\0');
        // GetWindowTextW returns the count of characters copied without the terminator, which
        // trims the 64-character buffer to the real text.
        strText.resize(static_cast<size_t>(::GetWindowTextW(hLine, strText.data(), 64)));
        EXPECT_EQ(strText, u"Frequency: 506000");
    }

    (void)list.SetCheck(list.GetItemByIndex(0), 1);
    // Row 0 is still Seven after the renaming, since "Channel Seven" also sorts before "Twelve".
    // Saving carries the check box over to the favourites.
    list.SaveFavoriteChannels();
    EXPECT_TRUE(IsFavoriteTVChannel(pSeven->GetKey()));

    // Row 1 is still chosen, so Twelve is the channel that goes. The fixture's Yes lets the
    // deletion through, and the record and the row must both disappear.
    dialog.OnDeleteChannel();
    EXPECT_EQ(m_astrMessages, (std::vector<std::u16string>{u"Are you sure you want to delete the channel 'Twelve'?"}));
    CMediaInfoArray channels;
    (void)GetTVChannels(channels, true, CWString());
    ASSERT_EQ(channels.GetCount(), 1);
    EXPECT_EQ(channels.GetFileAt(0)->GetString(u"Name"), u"Channel Seven");
    EXPECT_EQ(list.GetRowCount(), 1);
    dialog.Destroy();
}

} // namespace
