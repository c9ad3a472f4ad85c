// New discs: the stored actions per kind, the decisions of CheckForNewMedia, the disc kinds udev
// reports, and the watcher that carries out the decision for an arrival from a fake monitor.

#include "tools/mediacheck/MediaCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "platform/window/Compositor.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "tools/mediacheck/DiscMonitor.h"
#include "tools/mediacheck/MediaCheckDlg.h"
#include "tools/mediacheck/NewDiscWatcher.h"

namespace {

namespace fs = std::filesystem;

// Keeps the arrival callback within a test's reach, so that calling m_fnArrived plays the arrival
// of a disc on the calling thread. The member is public for that reason and holds a callable only
// between Start and Stop.
class CFakeDiscMonitor final : public IDiscArrivalMonitor {
public:
    bool Start(std::function<void(const CWString&)> fnArrived) override
    {
        m_fnArrived = std::move(fnArrived);
        return true;
    }
    void Stop() override { m_fnArrived = nullptr; }

    std::function<void(const CWString&)> m_fnArrived;
};

// The installed services read this fixture's members when they are called. A test therefore
// describes the disc, the rip page and the user's answer by setting members, and can change them
// between two checks without installing anything again.
class MediaCheckTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        SMediaCheckServices services;
        // A kind of 0 stands for a drive whose disc can't be determined: the service then reports
        // failure. The counter rises either way, so it tells whether the drive was examined at
        // all.
        services.fnDetermineDiskType = [this](const CWString&, int& nKind) {
            ++m_nExamined;
            nKind = m_nKind;
            return m_nKind != 0;
        };
        services.fnGetRipPage = [this] { return m_eRipPage; };
        // An empty m_strChosen plays a user who dismisses the question: the outputs stay untouched
        // and the answer is false. The question is counted before that, so a dismissed one counts
        // too.
        services.fnAskUser = [this](int, const CWString&, CWString& strAction, int& nAsk) {
            ++m_nAsked;
            if (m_strChosen.IsEmpty())
                return false;
            strAction = m_strChosen;
            nAsk = m_nChosenAsk;
            return true;
        };
        InstallMediaCheckServices(std::move(services));
    }
    void TearDown() override
    {
        // The services hold a pointer to this fixture, so they are replaced before it is
        // destroyed.
        InstallMediaCheckServices({});
        // The remembered volume lives outside the fixture. Without this reset, a test that ended
        // before the number was used up would pass it on to the next one.
        SetBurnedVolumeToIgnore(-1);
        ClosePreferencesKey();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }

    // The suffix is the disc kind in parentheses, so u"(DVD)" addresses the value "New Media
    // Action (DVD)". Stored reads back under the same name.
    static void Store(const char16_t* pszSuffix, const char16_t* pszValue)
    {
        (void)g_PreferencesKey.WriteString(CWString(u"New Media Action ") + pszSuffix, pszValue);
    }
    static CWString Stored(const char16_t* pszSuffix)
    {
        return g_PreferencesKey.ReadString(CWString(u"New Media Action ") + pszSuffix);
    }

    int m_nKind = kDiscAudioCD;
    int m_nExamined = 0;
    int m_nAsked = 0;
    ERipPage m_eRipPage = ERipPage::NotShown;
    CWString m_strChosen;
    int m_nChosenAsk = 1;
};

TEST_F(MediaCheckTest, StoredValuesAndTheirDefaults)
{
    Store(u"(DVD)", u"Play");
    Store(u"(AudioCD)", u"Rip,DoNotAsk");
    Store(u"(BlankCD)", u"Eject,DoNotAsk");
    CMediaCheck check;
    CWStringArray astrChoices;
    int nIndex = -1;
    int nAsk = -1;
    // The stored text is split at the comma into the action and whether to ask. "Play" is found at
    // index 2 of the four DVD choices.
    check.LookupAction(kDiscDVD, astrChoices, nIndex, nAsk);
    EXPECT_EQ(4, astrChoices.GetCount());
    EXPECT_EQ(2, nIndex);
    EXPECT_EQ(1, nAsk); // a value without a comma asks
    // Nothing is stored under a name for enhanced audio CDs: they share the value of audio CDs.
    // From "Rip,DoNotAsk" only the part before the comma is the action.
    EXPECT_EQ(CWString(u"Rip"), check.GetAction(kDiscEnhancedAudioCD));
    // An action outside the choices shows as the first.
    EXPECT_EQ(CWString(u"Let Windows handle"), check.GetAction(kDiscBlankCD));
    // This test stores no value for data CDs, so the answer is the default.
    EXPECT_EQ(CWString(u"Nothing"), check.GetAction(kDiscDataCD));
    // The list differs in length by kind (two here, three for blank CDs, four for DVDs), so an
    // index is valid only together with the kind it was looked up for.
    EXPECT_EQ(2, CMediaCheck::GetActionChoices(kDiscDataCD).GetCount());
    EXPECT_EQ(3, CMediaCheck::GetActionChoices(kDiscBlankCD).GetCount());
}

TEST_F(MediaCheckTest, WithNothingToDoADiscIsIgnoredBeforeTheDriveIsExamined)
{
    for (const char16_t* pszSuffix : {u"(AudioCD)", u"(DataCD)", u"(DVD)", u"(BlankCD)"})
        Store(pszSuffix, u"Nothing,DoNotAsk");
    CMediaCheck check;
    int nKind = 0;
    CWString strAction;
    // The service would report an audio CD here, so the refusal can't come from a failed
    // examination. The count of 0 below shows that the stored actions alone settled it.
    EXPECT_FALSE(check.CheckForNewMedia(u"/dev/sr0", nKind, strAction));
    EXPECT_EQ(0, m_nExamined);
}

TEST_F(MediaCheckTest, DecisionsForTheKindsOfDiscs)
{
    // With the rip page shown, an audio CD is decided without a question, and auto rip selects
    // between ripping and queueing. With the page not shown the user is asked, and an empty choice
    // leaves the disc undecided. The blank and data rows hold an answer that must stay unused, as
    // their count of questions is 0.
    const struct {
        int nKind;
        ERipPage eRipPage;
        const char16_t* pszChosen;
        bool bDecided;
        const char16_t* pszAction;
        int nAsked;
    } kCases[] = {
        {kDiscAudioCD, ERipPage::ShownAutoRipOff, u"", true, u"AddToRipQueue", 0},
        {kDiscAudioCD, ERipPage::ShownAutoRipOn, u"", true, u"Rip", 0},
        {kDiscAudioCD, ERipPage::NotShown, u"", false, u"", 1},
        {kDiscDVD, ERipPage::NotShown, u"Play", true, u"Play", 1},
        {kDiscBlankCD, ERipPage::NotShown, u"Burn", false, u"", 0},
        {kDiscDataCD, ERipPage::NotShown, u"Nothing", false, u"", 0},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(testing::Message() << test.nKind << " " << int(test.eRipPage));
        m_nKind = test.nKind;
        m_eRipPage = test.eRipPage;
        m_strChosen = test.pszChosen;
        // The service only adds to this counter, so it starts again for each row.
        m_nAsked = 0;
        CMediaCheck check;
        int nKind = 0;
        CWString strAction;
        EXPECT_EQ(test.bDecided, check.CheckForNewMedia(u"/dev/sr0", nKind, strAction));
        // An undecided disc must also leave the action empty, not just return false.
        EXPECT_EQ(CWString(test.pszAction), strAction);
        EXPECT_EQ(test.nAsked, m_nAsked);
    }
}

TEST_F(MediaCheckTest, AChoiceForAnEnhancedAudioCDIsStoredForAudioCDs)
{
    m_nKind = kDiscEnhancedAudioCD;
    m_strChosen = u"Rip";
    // An ask value of 0 is what becomes ",DoNotAsk" in the stored text.
    m_nChosenAsk = 0;
    {
        // The scope ends this check before the stored value is read, and the second check below
        // starts from that value with a new object.
        CMediaCheck check;
        int nKind = 0;
        CWString strAction;
        ASSERT_TRUE(check.CheckForNewMedia(u"/dev/sr0", nKind, strAction));
        EXPECT_EQ(CWString(u"Rip"), strAction);
    }
    EXPECT_EQ(CWString(u"Rip,DoNotAsk"), Stored(u"(AudioCD)"));
    // Asked no more: the stored choice decides.
    m_strChosen.Empty();
    CMediaCheck check;
    int nKind = 0;
    CWString strAction;
    // With the choice emptied, another question would be answered by a dismissal. The check would
    // then fail and the count would reach 2, so both expectations prove that the stored value was
    // used.
    EXPECT_TRUE(check.CheckForNewMedia(u"/dev/sr0", nKind, strAction));
    EXPECT_EQ(1, m_nAsked);
}

TEST_F(MediaCheckTest, ADiscTheProgramBurnedIsIgnoredOnceWhenItComesBack)
{
    // "DoNotAsk" takes the user out of the decision, so the two results can differ only through
    // the remembered volume.
    Store(u"(AudioCD)", u"Play,DoNotAsk");
    CSimulatedVolumeProvider volumes;
    // Declared after the provider it points to, so it is destroyed first.
    CScopedVolumeProvider installed(&volumes);
    // The volume number 0x1234 is what ties this disc to the burned one.
    volumes.SetOpticalDisc(u"/dev/sr0", u"/media/cd", 0x1234, u"Mix");
    SetBurnedVolumeToIgnore(0x1234);
    std::vector<bool> abDecided;
    for (int i = 0; i < 2; ++i) {
        CMediaCheck check;
        int nKind = 0;
        CWString strAction;
        abDecided.push_back(check.CheckForNewMedia(u"/dev/sr0", nKind, strAction));
    }
    // The first arrival matches the remembered number and uses it up. The second finds nothing
    // remembered and is treated like any new disc.
    EXPECT_EQ((std::vector<bool>{false, true}), abDecided);
}

TEST_F(MediaCheckTest, TheDialogOffersTheKindsChoicesAndReturnsTheChosenOne)
{
    const fs::path shot = HomePath() / "new-media.png";
    CWString strChosen;
    int nAsk = -1;
    // Posted before the dialog exists, because RunMediaCheckDialog returns only once the dialog is
    // closed. The dialog's own message loop runs this code, which finds the window by its caption
    // and plays the user.
    ASSERT_TRUE(PostToUiThread([&] {
        const HWND hDialog = ::FindWindowW(nullptr, u"New Media Action");
        ASSERT_NE(nullptr, hDialog);
        MSG msg;
        // Handles what is still queued before the picture is taken, and the update after it paints
        // at once.
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            ::DispatchMessageW(&msg);
        ::UpdateWindow(hDialog);
        EXPECT_TRUE(CCompositor::Get().SaveWindowPng(hDialog, shot.string()));
        // The "Play" passed in below is preselected as the second radio button. Clicking the third
        // changes the choice to "Rip".
        EXPECT_EQ(BST_CHECKED, ::SendMessageW(::GetDlgItem(hDialog, kMediaCheckSecondRadioId), BM_GETCHECK, 0, 0));
        ::SendMessageW(::GetDlgItem(hDialog, kMediaCheckThirdRadioId), BM_CLICK, 0, 0);
        ::SendMessageW(::GetDlgItem(hDialog, kMediaCheckAskId), BM_CLICK, 0, 0);
        ::SendMessageW(::GetDlgItem(hDialog, IDOK), BM_CLICK, 0, 0);
    }));
    // Both variables go in as the preselection and come back as the user's answer, so they start
    // with values that differ from the expected ones.
    strChosen = u"Play";
    nAsk = 1;
    ASSERT_TRUE(RunMediaCheckDialog(kDiscAudioCD, u"/dev/sr0", strChosen, nAsk));
    EXPECT_EQ(CWString(u"Rip"), strChosen);
    EXPECT_EQ(0, nAsk);
    EXPECT_TRUE(fs::exists(shot));
}

TEST(DiscKindTest, KindsFromUdevProperties)
{
    using TProperties = std::map<std::string, std::string>;
    // The medium's own properties decide, not those of the drive: the data CD lies in a drive with
    // ID_CDROM_DVD and still isn't a DVD. A data track beside audio tracks makes an enhanced audio
    // CD, and a drive without a medium gives 0.
    const std::pair<TProperties, int> kCases[] = {
        {{{"ID_CDROM_MEDIA", "1"}, {"ID_CDROM_MEDIA_TRACK_COUNT_AUDIO", "12"}}, kDiscAudioCD},
        {{{"ID_CDROM_MEDIA", "1"},
          {"ID_CDROM_MEDIA_TRACK_COUNT_AUDIO", "11"},
          {"ID_CDROM_MEDIA_TRACK_COUNT_DATA", "1"}},
         kDiscEnhancedAudioCD},
        {{{"ID_CDROM_MEDIA", "1"}, {"ID_CDROM_MEDIA_DVD", "1"}, {"ID_CDROM_DVD", "1"}}, kDiscDVD},
        {{{"ID_CDROM_MEDIA", "1"}, {"ID_CDROM_MEDIA_STATE", "blank"}, {"ID_CDROM_MEDIA_CD_R", "1"}}, kDiscBlankCD},
        {{{"ID_CDROM_MEDIA", "1"}, {"ID_CDROM_MEDIA_TRACK_COUNT_DATA", "1"}, {"ID_CDROM_DVD", "1"}}, kDiscDataCD},
        {{{"ID_CDROM", "1"}}, 0},
    };
    for (const auto& [mapProperties, nKind] : kCases)
        EXPECT_EQ(nKind, DiscKindFromProperties(mapProperties));
}

TEST_F(MediaCheckTest, TheWatcherCarriesOutTheDecisionOnTheUiThread)
{
    Store(u"(DVD)", u"Play,DoNotAsk");
    m_nKind = kDiscDVD;
    auto spMonitor = std::make_unique<CFakeDiscMonitor>();
    // Taken before the monitor moves into the watcher, which owns it from then on. The pointer is
    // used only inside the block where the watcher lives.
    CFakeDiscMonitor* pMonitor = spMonitor.get();
    std::vector<std::string> aActions;
    {
        CNewDiscWatcher watcher(
            std::move(spMonitor), [&](const CWString& strDrive, int nKind, const CWString& strAction) {
                aActions.push_back(strDrive.ToUtf8() + " " + std::to_string(nKind) + " " + strAction.ToUtf8());
            });
        ASSERT_TRUE(watcher.Start());
        // The callback exists only after Start. Calling it merely posts the work, so no action is
        // recorded until the messages are dispatched.
        pMonitor->m_fnArrived(u"/dev/sr0");
        EXPECT_TRUE(aActions.empty());
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        EXPECT_EQ(std::vector<std::string>{"/dev/sr0 2 Play"}, aActions);
        // Left in the queue on purpose: the watcher is destroyed before anything dispatches it.
        pMonitor->m_fnArrived(u"/dev/sr1");
    }
    // An arrival posted before the watcher went finds it gone.
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_EQ(1u, aActions.size());
}

} // namespace
