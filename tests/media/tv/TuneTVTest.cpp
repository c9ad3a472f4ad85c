// The "Tune TV" pad: its channel list, the keypad's number (at most three digits, a beep for
// more, the display given back when no digit follows within 3 s) and Enter with nothing typed.
// Tuning itself is seen in the program (TVProcessTest).

#include "media/tv/TuneTVDialog.h"

#include "media/tv/TVRecords.h"
#include "media/tv/TVTestSupport.h"
#include "platform/controls/ListView.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Beep.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

class TuneTVTest : public CTVLibraryTest {
protected:
    static void Pump()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // Advances the clock and lets the timers that came due run.
    void Wait(int nMs)
    {
        Clock().Advance(nMs);
        Pump();
    }
};

TEST_F(TuneTVTest, ThePadListsTheChannelsByNameAndKeepsATypedNumberOfThreeDigitsForThreeSeconds)
{
    ASSERT_TRUE(AddTVChannel(u"DTV 9 (9-1)", u"Zeta", u"DVB-T"));
    ASSERT_TRUE(AddTVChannel(u"DTV 7 (7-1)", u"Alpha", u"DVB-T"));
    ASSERT_TRUE(AddTVChannel(u"12", u"Mid", u"Cable"));
    CTuneTVHolderDlg holder;
    ASSERT_TRUE(holder.Create(kTuneTVHolderDlgId));
    CTuneTVDlg* pPad = holder.GetPad();
    ASSERT_NE(pPad, nullptr);
    const HWND hList = ::GetDlgItem(pPad->GetSafeHwnd(), kTuneTVListId);
    ASSERT_EQ(::SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0), 3);
    char16_t aText[64] = {};
    LVITEMW item{};
    item.pszText = aText;
    item.cchTextMax = 64;
    (void)::SendMessageW(hList, LVM_GETITEMTEXTW, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(CWString(aText), u"Mid");
    EXPECT_EQ(pPad->GetDisplayText(), u"0");

    const DWORD nBeeps = GetMessageBeepCount();
    pPad->OnKey(kTuneTVEnter);
    EXPECT_EQ(GetMessageBeepCount(), nBeeps + 1) << "Enter with nothing typed and 0 shown";
    for (const int nDigit : {1, 2, 3})
        pPad->OnKey(nDigit);
    EXPECT_EQ(pPad->GetDisplayText(), u"123");
    pPad->OnKey(4);
    EXPECT_EQ(GetMessageBeepCount(), nBeeps + 2) << "a fourth digit";
    EXPECT_EQ(pPad->GetDisplayText(), u"123");
    Wait(2999);
    EXPECT_EQ(pPad->GetDisplayText(), u"123") << "the fourth key started the 3 s again";
    Wait(1);
    EXPECT_EQ(pPad->GetDisplayText(), u"0") << "no digit came: the display shows what it showed before";
    EXPECT_FALSE(pPad->IsTyping());

    pPad->OnKey(5);
    EXPECT_TRUE(pPad->IsTyping());
    Wait(3000);
    EXPECT_EQ(pPad->GetDisplayText(), u"0");
    holder.DestroyWindow();
}

} // namespace
