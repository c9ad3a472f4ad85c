// "Television Options": what it shows of the stored settings, what OK stores (the amount in
// whole hours, the country, the device order that also reorders the manager's players), that
// Cancel stores nothing, and the two reports on the clipboard.

#include "media/tv/TelevisionOptionsPage.h"

#include "media/tv/TVManager.h"
#include "media/tv/TVTestSupport.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/xml/XmlPropertyHolder.h"
#include "ui/framework/controls/EditClipboard.h"

namespace {

// Supplies one device of each kind without hardware. The names and paths are fixed because the
// tests compare them literally, in the stored device order and in the filter report.
class CDigitalAndAnalogTuner final : public ITunerEnumerator {
public:
    std::vector<STunerDevice> EnumerateDigital() override
    {
        return {{u"Digital Tuner", u"/dev/dvb/adapter0/frontend0", true, u"/nowhere.ts", eInputDVBT}};
    }
    std::vector<STunerDevice> EnumerateAnalog() override
    {
        return {{u"Analog Tuner", u"/dev/video0", false, u"/nowhere.ts", eInputCable}};
    }
};

// The control factory has to be in place before a test creates its manager's controls, and the UI
// thread must be attached before it posts work or opens the dialog.
class TelevisionOptionsTest : public CTVLibraryTest {
protected:
    void SetUp() override
    {
        CTVLibraryTest::SetUp();
        SetTVControlFactory(MakeScriptedControl);
        ASSERT_TRUE(AttachUiThread());
    }
    void TearDown() override
    {
        // Undoes SetUp() in reverse. The factory is not held by the fixture, so without the reset
        // it would stay installed after the test.
        DetachUiThread();
        SetTVControlFactory(nullptr);
        CTVLibraryTest::TearDown();
    }
    // SendMessageW returns only when the control has handled the message, so the effects of one
    // call are there for the next.
    static LRESULT Item(HWND hDialog, int nId, UINT nMessage, WPARAM wParam = 0)
    {
        return ::SendMessageW(::GetDlgItem(hDialog, nId), nMessage, wParam, 0);
    }
    static CWString ComboText(HWND hDialog, int nId)
    {
        // Zeroed, so a read that writes nothing yields an empty string; text beyond 127 characters
        // is cut.
        char16_t aText[128] = {};
        ::GetWindowTextW(::GetDlgItem(hDialog, nId), aText, 128);
        return CWString(aText);
    }
    static std::vector<CWString> PlayerNames(const CTVDeviceManager& manager)
    {
        std::vector<CWString> aNames;
        for (const auto& spPlayer : manager.GetPlayers())
            aNames.push_back(spPlayer->GetDevice().strFriendlyName);
        return aNames;
    }
};

TEST_F(TelevisionOptionsTest, OkStoresWholeHoursTheCountryAndTheNewDeviceOrderCancelNothing)
{
    {
        // 90 is not a whole number of hours, so the stored value shows which button was used:
        // Cancel must leave 90, and OK must store 60.
        CTVSettings settings;
        settings.nTimeShiftingMinutes = 90;
        ASSERT_TRUE(settings.Save());
    }
    CTVDeviceManager manager(std::make_unique<CDigitalAndAnalogTuner>());
    // The digital device comes first here; this is the order that both dialogs start from.
    manager.CreateTVControlForAllDevices(false);
    ASSERT_EQ(PlayerNames(manager), (std::vector<CWString>{u"Digital Tuner", u"Analog Tuner"}));

    // Moved, then cancelled: nothing changes.
    ASSERT_TRUE(PostToUiThread([] {
        // Posted before DoModal(), which blocks: the dialog's own message loop runs this once the
        // window exists. The steps must end with a click that closes the dialog, or DoModal()
        // would not return.
        const HWND hDialog = ::FindWindowW(nullptr, u"Television Options");
        ASSERT_NE(hDialog, nullptr);
        (void)Item(hDialog, kTVOptionsDevicesId, LB_SETCURSEL, 0);
        (void)Item(hDialog, kTVOptionsMoveDownId, BM_CLICK);
        (void)Item(hDialog, IDCANCEL, BM_CLICK);
    }));
    {
        CPropertiesTelevisionDlg dialog(&manager);
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
    // A newly made CTVSettings holds the stored values, so each of these checks reads what was
    // really saved.
    EXPECT_EQ(CTVSettings().nTimeShiftingMinutes, 90);
    EXPECT_TRUE(CTVSettings().strDeviceOrder.IsEmpty());
    EXPECT_TRUE(CTVSettings().strCountryName.IsEmpty()) << "the country shown is not stored without OK";

    // Filled through the reference capture while DoModal() runs, so they hold the dialog's text
    // only after it returns.
    CWString strAmount;
    CWString strCountry;
    ASSERT_TRUE(PostToUiThread([&] {
        const HWND hDialog = ::FindWindowW(nullptr, u"Television Options");
        ASSERT_NE(hDialog, nullptr);
        // Both texts are read before the OK click, which closes the dialog and takes its controls
        // with it.
        strAmount = ComboText(hDialog, kTVOptionsAmountId);
        strCountry = ComboText(hDialog, kTVOptionsCountryId);
        (void)Item(hDialog, kTVOptionsDevicesId, LB_SETCURSEL, 0);
        (void)Item(hDialog, kTVOptionsMoveDownId, BM_CLICK);
        (void)Item(hDialog, IDOK, BM_CLICK);
    }));
    {
        CPropertiesTelevisionDlg dialog(&manager);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    // The 90 stored minutes show as one whole hour, and OK writes that choice back as 60.
    EXPECT_EQ(strAmount, u"1 hour");
    EXPECT_EQ(strCountry, u"United States of America");
    const CTVSettings stored;
    EXPECT_EQ(stored.nTimeShiftingMinutes, 60);
    EXPECT_EQ(stored.strCountryName, u"United States of America");
    EXPECT_EQ(stored.nCountryCode, 1);
    // The order is stored as XML properties that map a device's path, not its friendly name, to a
    // position counted from 1. Moving the first of two entries down gives the analog device 1 and
    // the digital one 2.
    const CXmlPropertyHolder order(stored.strDeviceOrder);
    EXPECT_EQ(order.GetValue(u"/dev/video0"), 1);
    EXPECT_EQ(order.GetValue(u"/dev/dvb/adapter0/frontend0"), 2);
    // The same manager object has the new order at once, without its controls being created again.
    EXPECT_EQ(PlayerNames(manager), (std::vector<CWString>{u"Analog Tuner", u"Digital Tuner"}));
}

TEST_F(TelevisionOptionsTest, TheReportsGoToTheClipboard)
{
    CTVDeviceManager manager(std::make_unique<CDigitalAndAnalogTuner>());
    manager.CreateTVControlForAllDevices(false);
    CWString strFilters;
    CWString strStatus;
    ASSERT_TRUE(PostToUiThread([&] {
        const HWND hDialog = ::FindWindowW(nullptr, u"Television Options");
        ASSERT_NE(hDialog, nullptr);
        (void)Item(hDialog, kTVOptionsFilterInfoId, BM_CLICK);
        // Both reports go to the same clipboard, so this one has to be read before the next click
        // replaces it.
        strFilters = GetEditTextFromClipboard(hDialog);
        (void)Item(hDialog, kTVOptionsStatusId, BM_CLICK);
        strStatus = GetEditTextFromClipboard(hDialog);
        (void)Item(hDialog, IDCANCEL, BM_CLICK);
    }));
    CPropertiesTelevisionDlg dialog(&manager);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // Each category is listed even when it has no device. The digital tuner appears under the
    // network tuners and the analog one under AM_KSCATEGORY_TVTUNER. A heading is followed by a
    // blank line, a device by its name, path and a blank line, and each category ends with one
    // more line break, so an empty one is its heading and three breaks.
    EXPECT_EQ(strFilters, u"KSCATEGORY_BDA_NETWORK_TUNER filters\r\n\r\n"
                          u"    Digital Tuner\r\n    /dev/dvb/adapter0/frontend0\r\n\r\n\r\n"
                          u"KSCATEGORY_BDA_RECEIVER_COMPONENT filters\r\n\r\n\r\n"
                          u"AM_KSCATEGORY_CAPTURE filters\r\n\r\n\r\n"
                          u"KSCATEGORY_ENCODER filters\r\n\r\n\r\n"
                          u"KSCATEGORY_MULTIPLEXER filters\r\n\r\n\r\n"
                          u"AM_KSCATEGORY_CROSSBAR filters\r\n\r\n\r\n"
                          u"AM_KSCATEGORY_TVTUNER filters\r\n\r\n"
                          u"    Analog Tuner\r\n    /dev/video0\r\n\r\n\r\n"
                          u"AM_KSCATEGORY_TVAUDIO filters\r\n\r\n\r\n"
                          u"AM_KSCATEGORY_VBICODEC filters\r\n\r\n\r\n");
    // Only the fixed introduction is compared in full; of the rest, the test asks just that the
    // digital device is named.
    EXPECT_TRUE(strStatus.StartsWith(u"This lists the status of television devices and recording actions that are "
                                     u"queued.  The text will also be placed on the clipboard.\r\n\r\n",
                                     ECase::Sensitive))
        << strStatus.ToUtf8();
    EXPECT_NE(strStatus.Find(u"Digital Tuner"), -1) << strStatus.ToUtf8();
}

} // namespace
