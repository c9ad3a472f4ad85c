/*
 * Drives a folder picker with a path edit through scripted steps and checks the path it returns
 * and the message boxes it raises. Each test builds a picker and hands Browse a list of lambdas;
 * the step runner fires them one at a time from inside the picker's own message loop, and a
 * command posted by one of them ends that loop. Message boxes are answered by a responder that
 * records the text and replies with m_nAnswer, so a test sets that member before it browses. The
 * folders Alpha and Beta under the home path exist in each test.
 */
#include "ui/framework/kit/FolderBrowseEdit.h"

#include <filesystem>
#include <string>

#include "KitStepRunner.h"
#include "platform/controls/CommonControls.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Keyboard.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/KitTestSupport.h"

namespace fs = std::filesystem;

namespace {

class FolderBrowseEditTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        RegisterStandardControls();
        for (const char* szFolder : {"Alpha", "Beta"})
            fs::create_directories(HomePath() / szFolder);
        m_strHome = CWString::FromUtf8(HomePath().string());
        // The responder reads m_nAnswer when a box comes up, not now, so a test can change the
        // answer between two pickers. It captures the fixture, which is why TearDown removes it.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_astrBoxes.push_back(request.m_strText);
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder(nullptr);
        kit_test::CKitTest::TearDown();
    }
    // Runs the picker with the steps; the chosen path.
    CWString Browse(CFolderBrowseEdit& browser, std::initializer_list<std::function<void()>> afnSteps)
    {
        // The runner lives for this one modal call. Steps still queued when the picker closes are
        // dropped with it and cannot leak into the next picker.
        CKitStepRunner runner(Clock());
        for (const auto& fnStep : afnSteps)
            runner.Add(fnStep);
        // BrowseForFolder blocks, so the timer has to be armed before it.
        runner.Start();
        return browser.BrowseForFolder();
    }
    // Types at the end of the path edit's text.
    static std::function<void()> TypeStep(CFolderBrowseEdit& browser, const char16_t* psz)
    {
        // Only the pointer is captured, so the text must outlive the modal loop; the callers pass
        // string literals.
        return [&browser, psz] {
            ASSERT_NE(nullptr, browser.GetPathEdit());
            const HWND hEdit = browser.GetPathEdit()->GetEdit()->GetHwnd();
            ::SetFocus(hEdit);
            ASSERT_EQ(hEdit, ::GetFocus());
            // End moves the caret behind the text already there, so "Beta" typed after "<home>/"
            // gives "<home>/Beta".
            CInputInjector::TypeKey(VK_END);
            for (const char16_t* p = psz; *p; ++p)
                CInputInjector::Character(*p);
        };
    }
    static std::function<void()> CommandStep(CFolderBrowseEdit& browser, int nCommand)
    {
        // Posted rather than sent, so the step has returned to the loop before the picker handles
        // the command and perhaps closes.
        return [&browser, nCommand] { browser.PostMessage(WM_COMMAND, static_cast<WPARAM>(nCommand), 0); };
    }
    // Finds the dialog through the focused control, so it works only while the focus is inside the
    // picker.
    static HWND Dialog() { return ::GetAncestor(::GetFocus(), GA_ROOT); }

    CWString m_strHome;
    std::vector<std::u16string> m_astrBoxes;
    int m_nAnswer = IDYES;
};

TEST_F(FolderBrowseEditTest, ATypedFolderWinsOverTheTreeUntilTheTreeIsUsedAgain)
{
    // Neither "gone" nor "deeper" exists below Alpha, yet the edit must show the whole path
    // unchanged.
    CFolderBrowseEdit browser(nullptr, CWString(u"Choose"), m_strHome + u"/Alpha/gone/deeper", false);
    CWString strShown;
    const CWString strTyped = Browse(browser, {[&] { strShown = browser.GetPathEdit()->GetValueText(); },
                                               [&] { browser.GetPathEdit()->SetValueText(m_strHome + u"/"); },
                                               TypeStep(browser, u"Beta"), CommandStep(browser, IDOK)});
    EXPECT_EQ(m_strHome + u"/Alpha/gone/deeper", strShown) << "the edit shows the path as given";
    // The typed "<home>/Beta" comes back with a slash added at its end.
    EXPECT_EQ(m_strHome + u"/Beta/", strTyped);

    // Now the order is turned round: the edit first holds "<home>/Alpha/../Beta", then the tree
    // selects the home folder. The later action wins, so Beta must not come back.
    CFolderBrowseEdit again(nullptr, CWString(u"Choose"), m_strHome + u"/Alpha", false);
    const CWString strPicked = Browse(
        again,
        {TypeStep(again, u"/../Beta"),
         [&] { ::SendMessageW(Dialog(), BFFM_SETSELECTIONW, 1, reinterpret_cast<LPARAM>(m_strHome.GetString())); },
         [&] { strShown = again.GetPathEdit()->GetValueText(); }, CommandStep(again, IDOK)});
    EXPECT_EQ(m_strHome + u"/", strPicked) << "picking in the tree drops the typed text";
    EXPECT_EQ(m_strHome, strShown) << "the edit shows the picked folder";
    EXPECT_TRUE(m_astrBoxes.empty());
}

TEST_F(FolderBrowseEditTest, AMissingTypedFolderIsOfferedForCreationOrRefused)
{
    struct SCase {
        bool bAllowCreate;
        int nAnswer;
        const char16_t* pszTyped;
        bool bCreated;
        const char16_t* pszBox;
        const char* szWhy;
    };
    // Each case types a name of its own, so a folder created by one case cannot satisfy the disk
    // check of another.
    const SCase kCases[] = {
        {true, IDYES, u"New", true, u"Would you like to create the folder?", "yes creates and returns it"},
        {true, IDNO, u"Other", false, u"Would you like to create the folder?", "no keeps the picker open"},
        {false, IDYES, u"Third", false, u"The folder name is not valid.", "creating is not allowed"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        m_astrBoxes.clear();
        m_nAnswer = c.nAnswer;
        CFolderBrowseEdit browser(nullptr, CWString(u"Choose"), m_strHome + u"/", c.bAllowCreate);
        bool bStillOpen = false;
        // The third step matters when OK was refused: the picker is still open, and without the
        // Cancel Browse would not return. After a successful creation the window is gone and
        // nothing is posted.
        const CWString strResult = Browse(browser, {TypeStep(browser, c.pszTyped), CommandStep(browser, IDOK), [&] {
                                                        bStillOpen = ::IsWindow(browser.m_hWnd) != FALSE;
                                                        if (bStillOpen)
                                                            browser.PostMessage(WM_COMMAND, IDCANCEL, 0);
                                                    }});
        const CWString strFolder = m_strHome + u"/" + c.pszTyped;
        EXPECT_EQ(c.bCreated, fs::is_directory(strFolder.ToUtf8()));
        // For "New" the result is "<home>/New/"; the cancelled pickers give an empty string.
        EXPECT_EQ(c.bCreated ? strFolder + u"/" : CWString(), strResult);
        ASSERT_EQ(1u, m_astrBoxes.size());
        EXPECT_NE(std::u16string::npos, m_astrBoxes[0].find(c.pszBox));
    }
}

TEST_F(FolderBrowseEditTest, WithoutAnInitialPathThereIsNoPathEdit)
{
    // Creation is allowed here, so the empty initial path alone accounts for the lack of an edit.
    CFolderBrowseEdit browser(nullptr, CWString(u"Choose"), CWString(), true);
    // Starts as true so that the check fails if the step never ran.
    bool bEdit = true;
    const CWString strResult = Browse(browser, {[&] {
                                          bEdit = browser.GetPathEdit() != nullptr;
                                          ::PostMessageW(Dialog(), WM_COMMAND, IDCANCEL, 0);
                                      }});
    EXPECT_FALSE(bEdit);
    EXPECT_EQ(CWString(), strResult);
}

} // namespace
