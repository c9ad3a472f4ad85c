// The Options dialog run modally with scripts that act inside its loop, over fake pages: which
// pages the mask and the product list and in what order, the start page and the remembered
// one, the close protocol (a refusing page, Cancel, an OK sent by a page), the search, and a
// second dialog refused while one runs.

#include "ui/main/options/OptionsDlgHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../../framework/KitTestSupport.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/modules/IToolsProduct.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"
#include "ui/framework/controls/Button.h"

namespace {

// Runs the Options dialog in its own modal loop and steers it from inside. A test builds a helper
// with a page mask and hands Show a script, which is posted first and runs once the loop turns;
// the results are compared after the dialog has closed. SetUp registers fake pages that write to a
// log shared through a pointer, so the order of the entries is the order in which the dialog
// called its pages. The page factories hold the fixture, so TearDown unregisters them before the
// fixture goes.
struct SPageLog {
    // Entries are a verb and the page's name, such as "save General", in the order of the calls.
    std::vector<std::string> aEvents;
    // Create ids of the pages that refuse to save. It is looked up at the time of the OK, so a
    // script can clear it between two attempts.
    std::vector<int> anRefusing;
};

// A kit page that records being asked to save or told to cancel; it matches a search text
// that its name holds.
class CFakePage : public CPropertiesPageWnd {
public:
    // The log is borrowed, not owned, and must outlive the page.
    CFakePage(SPageLog* pLog, int nCreateId, std::string strName)
        : m_pLog(pLog), m_nCreateId(nCreateId), m_strName(std::move(strName))
    {
    }
    // Returning 0 refuses and keeps the dialog open, 1 accepts. The entry is written before the
    // decision, so a refusing page appears in the log as well.
    int OnOK(WPARAM, LPARAM) override
    {
        m_pLog->aEvents.push_back("save " + m_strName);
        for (int nId : m_pLog->anRefusing) {
            if (nId == m_nCreateId)
                return 0;
        }
        return 1;
    }
    // Notes the cancel and still passes it on, so the base class handles the message as usual.
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        if (nMessage == WM_COMMAND && wParam == IDCANCEL)
            m_pLog->aEvents.push_back("cancel " + m_strName);
        return CPropertiesPageWnd::WindowProc(nMessage, wParam, lParam);
    }
    void OnHelp() override { m_pLog->aEvents.push_back("help " + m_strName); }
    // Empty text matches, which is how clearing the search brings pages back. Otherwise the name
    // is searched without regard to case, so "tree" finds "Tree & View".
    int MatchesSearch(const CWString& strText) override
    {
        return strText.IsEmpty() || CWString::FromUtf8(m_strName).FindNoCase(strText.View()) >= 0 ? 1 : 0;
    }

private:
    SPageLog* m_pLog;
    int m_nCreateId;
    std::string m_strName;
};

// A page showing a form taller than the dialog's default page, as a form page does.
constexpr SIZE kTallFormSize{420, 560};

LRESULT CALLBACK TallFormProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hWnd, nMessage, wParam, lParam);
}

class CTallFormPage : public CPropertiesPageWnd {
public:
    // The base class goes first, and the page's own window must exist by now, since it becomes the
    // form's parent.
    void OnInitialize() override
    {
        CPropertiesPageWnd::OnInitialize();
        WNDCLASSW wc{};
        wc.lpfnWndProc = TallFormProc;
        wc.lpszClassName = u"Halvora Options Test Form";
        RegisterClassW(&wc);
        // The form is created at its full 420 by 560, and that height is what the last test
        // measures the page against.
        SetFormWindow(CreateWindowExW(0, wc.lpszClassName, u"", WS_CHILD | WS_VISIBLE, 0, 0, kTallFormSize.cx,
                                      kTallFormSize.cy, GetHwnd(), nullptr, nullptr, nullptr));
    }
};

class OptionsDlgTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        // A product with Divanta and Remote Control (options 11 and 17), without Burning and
        // Podcast (31 and 2): the page list follows the product.
        CToolsModule::ResetForTests();
        // Fetched after the reset, so that the definition below goes into the product information
        // that the dialog will consult.
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, pInfo);
        // Options 31 and 2 are simply left out of the definition, which counts as off.
        ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\"><Options><Option id=\"11\" value=\"1\"/>"
                                    u"<Option id=\"17\" value=\"1\"/></Options></ProductDefinition>"));
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        const SOptionsPageEntry* pEntries = GetOptionsPageEntries();
        for (int i = 0; i < kOptionsPageEntryCount; ++i) {
            // The entry is copied so that the factory, which runs long after this loop, has its
            // own id and name.
            const SOptionsPageEntry entry = pEntries[i];
            RegisterOptionsPage(entry.nCreateId, [this, entry](const COptionsDlgHelper&) {
                // Counts pages as they are made, which lets tests see that a page comes into being
                // only when something needs it.
                ++m_nMade;
                // The fake is released into a pointer of the base type, which is what a factory
                // must return; the caller then owns it.
                return VXWndPtr<CPropertiesPageWnd>(
                    MakeVXWnd<CFakePage>(&m_log, entry.nCreateId, CWString(entry.pszName).ToUtf8()).release());
            });
        }
    }
    void TearDown() override
    {
        // The factories capture this fixture and must be gone before it is destroyed. The pump
        // after them handles leftover messages while the log still exists.
        for (int i = 0; i < kOptionsPageEntryCount; ++i)
            RegisterOptionsPage(GetOptionsPageEntries()[i].nCreateId, nullptr);
        Pump();
        ClosePreferencesKey();
        DetachUiThread();
        CToolsModule::ResetForTests();
        CKitTest::TearDown();
    }
    // Runs the helper's dialog; the script acts inside its loop, then the dialog is closed
    // with the command unless the script closed it.
    static int Show(COptionsDlgHelper& helper, const std::function<void(COptionsDlg&)>& fnScript,
                    int nCloseWith = IDCANCEL)
    {
        // Posted before ShowOptions, because that call blocks until the dialog closes. The script
        // therefore finds a running dialog.
        EXPECT_TRUE(PostToUiThread([&helper, fnScript, nCloseWith] {
            COptionsDlg* pDialog = helper.GetDialog();
            ASSERT_NE(pDialog, nullptr);
            fnScript(*pDialog);
            // The helper is asked first because the script may have closed the dialog, and then
            // pDialog must not be touched.
            if (helper.GetDialog() && pDialog->IsWindow())
                ::SendMessageW(pDialog->GetHwnd(), WM_COMMAND, nCloseWith, 0);
        }));
        // The tests read 1 as closed with OK and 0 as cancelled or refused.
        return helper.ShowOptions();
    }
    static std::vector<std::string> Names(const COptionsDlg& dialog)
    {
        std::vector<std::string> aNames;
        for (int i = 0; i < dialog.GetPageCount(); ++i)
            aNames.push_back(dialog.GetPageInfo(i)->name.ToUtf8());
        return aNames;
    }
    // Gives an empty name when there is no current page, so a comparison fails instead of reading
    // through null.
    static std::string CurrentName(const COptionsDlg& dialog)
    {
        const VXOptionsPageInfo* pInfo = dialog.GetPageInfo(dialog.GetCurrentPageIndex());
        return pInfo ? pInfo->name.ToUtf8() : std::string();
    }

    // The fake pages write here through a pointer, so it has to last until their windows are gone.
    SPageLog m_log;
    int m_nMade = 0;
};

TEST_F(OptionsDlgTest, TheMaskAndTheProductChooseThePagesInListOrder)
{
    struct SCase {
        int nMask;
        std::vector<std::string> aExpected;
    };
    // The fixture's product has options 11 and 17 (Divanta, Remote Control) on and 31, 2
    // (Burning, Podcast) off.
    const SCase aCases[] = {
        {kOptionsPageConverter | kOptionsPageEncoding, {"Converter", "Encoding"}},
        {kOptionsMainMask,
         {"CD & DVD", "Encoding", "File Location", "File Types", "General", "Handheld", "Library & Folders", "Playback",
          "Remote Control", "Startup", "Divanta", "Tree & View", "File Associations"}},
        {kOptionsPageBurning | kOptionsPagePodcast | kOptionsPageRemoteControl, {"Remote Control"}},
    };
    // A page needs both its mask bit and its product option. The third mask asks for Burning,
    // Podcast and Remote Control, but of options 31, 2 and 17 the product has 17, so one page is
    // left.
    for (const SCase& testCase : aCases) {
        COptionsDlgHelper helper(nullptr, testCase.nMask, u"Options", 0);
        std::vector<std::string> aNames;
        (void)Show(helper, [&](COptionsDlg& dialog) { aNames = Names(dialog); });
        EXPECT_EQ(aNames, testCase.aExpected) << "mask " << testCase.nMask;
    }
}

TEST_F(OptionsDlgTest, TheStartPageWinsOverTheRememberedPageWhichIsKeptEvenAfterCancel)
{
    struct SCase {
        int nStored;
        int nStartPage;
        std::string strExpected;
    };
    // Main mask: CD & DVD, Encoding, File Location, File Types, General, ...
    const SCase aCases[] = {
        {3, -1, "File Types"},
        {-1, -1, "CD & DVD"},
        {99, -1, "CD & DVD"},
        {3, kOptionsPagePlayback, "Playback"},
        // A start page that the list lacks falls back to the remembered page.
        {3, kOptionsPageBurning, "File Types"},
    };
    for (const SCase& testCase : aCases) {
        // The stored number is an index into the visible list, while the start page is a mask bit.
        // Index 3 is File Types, counting from CD & DVD at 0; -1 and 99 lie outside the list and
        // fall back to the first page.
        ASSERT_TRUE(g_PreferencesKey.WriteInt(kSelectedOptionsPageSetting, testCase.nStored));
        // The last argument, 1, turns on remembering the page; with 0 the setting is neither used
        // nor changed.
        COptionsDlgHelper helper(nullptr, kOptionsMainMask, u"Options", 1);
        helper.m_nStartPage = testCase.nStartPage;
        std::string strOpened;
        EXPECT_EQ(0, Show(helper, [&](COptionsDlg& dialog) {
                      strOpened = CurrentName(dialog);
                      dialog.SelectPage(4, false);
                  }));
        EXPECT_EQ(strOpened, testCase.strExpected) << "stored " << testCase.nStored;
        // The script moved to index 4 and the dialog was cancelled, but 4 is stored all the same.
        // The default of -5 differs from every stored number used here, so a missing value cannot
        // pass.
        EXPECT_EQ(g_PreferencesKey.ReadInt(kSelectedOptionsPageSetting, -5), 4);
    }
    // Without the remember flag nothing is read or stored.
    ASSERT_TRUE(g_PreferencesKey.WriteInt(kSelectedOptionsPageSetting, 2));
    COptionsDlgHelper helper(nullptr, kOptionsMainMask, u"Options", 0);
    std::string strOpened;
    (void)Show(helper, [&](COptionsDlg& dialog) {
        strOpened = CurrentName(dialog);
        // Moving to index 5 would overwrite the stored 2 if the page were remembered.
        dialog.SelectPage(5, false);
    });
    EXPECT_EQ(strOpened, "CD & DVD");
    EXPECT_EQ(g_PreferencesKey.ReadInt(kSelectedOptionsPageSetting, -5), 2);
}

TEST_F(OptionsDlgTest, OkAsksTheShownPagesInOrderAndARefusalKeepsTheDialogOnThatPage)
{
    COptionsDlgHelper helper(nullptr, kOptionsPageGeneral | kOptionsPageFileLocation | kOptionsPageStartup, u"Options",
                             0);
    // List order: File Location, General, Startup; General refuses once.
    m_log.anRefusing = {kOptionsPageGeneral};
    bool bStillOpen = false;
    std::string strCurrent;
    std::vector<std::string> aFirstPass;
    const int nResult = Show(
        helper,
        [&](COptionsDlg& dialog) {
            // The visits mark the pages as shown. They run 1, 2, 0, unlike the list, so the log
            // can prove that saving follows list order, and they end on page 0 so that the jump to
            // the refusing page can be seen.
            dialog.SelectPage(1, false);
            dialog.SelectPage(2, false);
            dialog.SelectPage(0, false);
            ::SendMessageW(dialog.GetHwnd(), WM_COMMAND, IDOK, 0);
            bStillOpen = dialog.IsWindow();
            strCurrent = CurrentName(dialog);
            // Taken and cleared here so that the second OK gets a log of its own.
            aFirstPass = m_log.aEvents;
            m_log.aEvents.clear();
            // Without this General would refuse again and the closing IDOK from Show would not end
            // the dialog.
            m_log.anRefusing.clear();
        },
        IDOK);
    EXPECT_EQ(nResult, 1);
    EXPECT_TRUE(bStillOpen);
    EXPECT_EQ(strCurrent, "General");
    // The refusal ends the pass: Startup was shown too, but is not asked.
    EXPECT_EQ(aFirstPass, (std::vector<std::string>{"save File Location", "save General"}));
    // The second OK asks all shown pages again, in list order.
    EXPECT_EQ(m_log.aEvents, (std::vector<std::string>{"save File Location", "save General", "save Startup"}));
}

TEST_F(OptionsDlgTest, CancelTellsTheShownPagesAndNeverAsksThem)
{
    COptionsDlgHelper helper(nullptr, kOptionsPageGeneral | kOptionsPageFileLocation | kOptionsPageStartup, u"Options",
                             0);
    // A page that would refuse to save has no say in a cancel, as the result of 0 shows.
    m_log.anRefusing = {kOptionsPageGeneral};
    EXPECT_EQ(0, Show(helper, [&](COptionsDlg& dialog) { dialog.SelectPage(1, false); }));
    // Startup was never shown: neither asked nor told.
    EXPECT_EQ(m_log.aEvents, (std::vector<std::string>{"cancel File Location", "cancel General"}));
    // Three pages are listed but two were made: the one the dialog opened on and the one selected.
    EXPECT_EQ(m_nMade, 2);
}

TEST_F(OptionsDlgTest, AnOkThatAPageSendsClosesTheDialogAsOk)
{
    COptionsDlgHelper helper(nullptr, kOptionsPageGeneral | kOptionsPageFileLocation, u"Options", 0);
    const int nResult = Show(helper, [&](COptionsDlg& dialog) {
        const HWND hPage = dialog.GetCurrentPageWindow(false).GetHwnd();
        ASSERT_NE(hPage, nullptr);
        // As an embedded dialog's default button does; the dialog gets it posted.
        ::SendMessageW(hPage, WM_COMMAND, IDOK, 0);
        // Handles the posted OK before the script ends. Otherwise Show would send its own cancel
        // first and the result would be 0.
        Pump();
    });
    EXPECT_EQ(nResult, 1);
    EXPECT_EQ(m_log.aEvents, (std::vector<std::string>{"save File Location"}));
}

TEST_F(OptionsDlgTest, HelpGoesToTheCurrentPageAndKeepsTheDialogOpen)
{
    COptionsDlgHelper helper(nullptr, kOptionsPageGeneral | kOptionsPageFileLocation, u"Options", 0);
    bool bStillOpen = false;
    (void)Show(helper, [&](COptionsDlg& dialog) {
        dialog.SelectPage(1, false);
        // The button is reached through its window handle; the cast gives null if that id belongs
        // to something else.
        auto* pHelp = dynamic_cast<VXButton*>(VXWnd::FromHandle(::GetDlgItem(dialog.GetHwnd(), VXFrameDlg::c_nHelpId)));
        ASSERT_NE(pHelp, nullptr);
        pHelp->OnClick();
        // The dialog may get the click as a queued notice, so it is pumped before the window is
        // checked.
        Pump();
        bStillOpen = dialog.IsWindow();
    });
    EXPECT_TRUE(bStillOpen);
    // The two cancel entries come from Show closing the dialog after the script. The help entry
    // stands alone, as File Location was not the current page.
    EXPECT_EQ(m_log.aEvents, (std::vector<std::string>{"help General", "cancel File Location", "cancel General"}));
}

TEST_F(OptionsDlgTest, ASecondDialogIsRefusedWhileOneRuns)
{
    COptionsDlgHelper helper(nullptr, kOptionsPageGeneral, u"Options", 0);
    // Starts at -1 so that the expected 0 can only come from the nested call, not from a script
    // that never ran.
    int nNested = -1;
    (void)Show(helper, [&](COptionsDlg&) {
        COptionsDlgHelper nested(nullptr, kOptionsPageGeneral, u"Options", 0);
        // Returns at once with 0 and runs no loop of its own, or the script would hang here.
        nNested = nested.ShowOptions();
    });
    EXPECT_EQ(nNested, 0);
    EXPECT_FALSE(COptionsDlgHelper::IsDialogOpen());
}

TEST_F(OptionsDlgTest, TheSearchHidesPagesThatDoNotMatchAndMovesOffAHiddenPage)
{
    COptionsDlgHelper helper(nullptr, kOptionsMainMask, u"Options", 0);
    // Opens away from the first page, so that landing on CD & DVD later proves that the search
    // moved the selection.
    helper.m_nStartPage = kOptionsPageGeneral;
    std::vector<bool> abHiddenAll;
    std::string strAfterNoMatch;
    std::string strAfterMatch;
    int nHiddenAfterClear = -1;
    (void)Show(helper, [&](COptionsDlg& dialog) {
        COptionsPageList* pList = dialog.GetPageList();
        ASSERT_NE(pList, nullptr);
        // No page name holds this text. The items must be marked hidden and also take up no
        // height, and the selection falls to the first page.
        dialog.ApplySearch(u"zzz");
        for (int i = 0; i < dialog.GetPageCount(); ++i)
            abHiddenAll.push_back(pList->IsPageItemHidden(i) && pList->FindPageItem(i)->GetHeight() == 0);
        strAfterNoMatch = CurrentName(dialog);
        // Tree & View is the one name with this text, so the selection has to follow to it.
        dialog.ApplySearch(u"tree");
        strAfterMatch = CurrentName(dialog);
        dialog.ApplySearch(u"");
        // Set from -1 to 0 here, so a script that stopped early cannot look like a list with
        // nothing hidden.
        nHiddenAfterClear = 0;
        for (int i = 0; i < dialog.GetPageCount(); ++i)
            nHiddenAfterClear += pList->IsPageItemHidden(i) ? 1 : 0;
    });
    EXPECT_EQ(abHiddenAll, std::vector<bool>(abHiddenAll.size(), true));
    EXPECT_EQ(strAfterNoMatch, "CD & DVD");
    EXPECT_EQ(strAfterMatch, "Tree & View");
    EXPECT_EQ(nHiddenAfterClear, 0);
    // The search made every page.
    EXPECT_EQ(m_nMade, 13);
}

TEST_F(OptionsDlgTest, TheDialogShowsItsButtonsBelowTheListAndThePage)
{
    COptionsDlgHelper helper(nullptr, kOptionsPageGeneral, u"Options", 0);
    bool bOkVisible = false;
    RECT rcOk{};
    RECT rcPage{};
    (void)Show(helper, [&](COptionsDlg& dialog) {
        const HWND hOk = ::GetDlgItem(dialog.GetHwnd(), IDOK);
        bOkVisible = hOk && ::IsWindowVisible(hOk);
        ::GetWindowRect(hOk, &rcOk);
        ::GetWindowRect(dialog.GetCurrentPageWindow(false).GetHwnd(), &rcPage);
    });
    EXPECT_TRUE(bOkVisible);
    // Both rectangles are in screen coordinates, so the edges can be compared directly.
    EXPECT_GE(rcOk.top, rcPage.bottom);
    EXPECT_EQ(rcPage.right - rcPage.left, kOptionsPageWidth);
}

TEST_F(OptionsDlgTest, AFormPageGetsRoomForAllOfItsFormOverASmallerStoredPlacement)
{
    // Takes the place of the fake General page for this test; TearDown unregisters it along with
    // the others.
    RegisterOptionsPage(kOptionsPageGeneral, [](const COptionsDlgHelper&) {
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CTallFormPage>().release());
    });
    {
        // The dialog was closed smaller than the form on an earlier day.
        WINDOWPLACEMENT placement{};
        // The structure is stored as raw bytes, and its length member must be filled in as Windows
        // expects.
        placement.length = sizeof placement;
        placement.showCmd = SW_SHOWNORMAL;
        // This is 800 wide and 500 high, so even the whole dialog is lower than the form's 560 and
        // has to grow beyond what was stored.
        placement.rcNormalPosition = RECT{40, 40, 840, 540};
        CSettingsKey key;
        ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
        ASSERT_TRUE(key.WriteBinary(kOptionsPlacementName, &placement, sizeof placement));
    }
    // General comes before Startup in the list, so with no start page given the dialog opens on
    // the tall form.
    COptionsDlgHelper helper(nullptr, kOptionsPageGeneral | kOptionsPageStartup, u"Options", 0);
    RECT rcPage{};
    (void)Show(helper,
               [&](COptionsDlg& dialog) { ::GetWindowRect(dialog.GetCurrentPageWindow(false).GetHwnd(), &rcPage); });
    EXPECT_GE(rcPage.bottom - rcPage.top, kTallFormSize.cy) << "the form is cut off";
}

} // namespace
