/*
 * Runs a wizard modally and drives it from inside its own message loop. DoModal does not return
 * while the wizard is open, so a test first adds its steps to the runner, then starts the runner,
 * then calls DoModal, whose result tells how the wizard ended. The last step closes a wizard that
 * is still open, so a failed expectation cannot leave the test waiting.
 */
#include <gtest/gtest.h>

#include <memory>

#include "KitStepRunner.h"
#include "ui/framework/kit/Wizard.h"
#include "ui/framework/KitTestSupport.h"

using namespace kit_test;

namespace {

// A page whose answers are plain fields, so that a step can change m_bMayLeave while the wizard is
// running.
class CWizardTestPage : public VXWizardPage {
public:
    CWizardTestPage(VXWizard* pWizard, bool bApplicable) : VXWizardPage(pWizard), m_bApplicable(bApplicable) {}
    bool IsApplicable() override { return m_bApplicable; }
    bool CanLeaveForward() override { return m_bMayLeave; }
    CWString GetTitle() override { return u"Title"; }

    bool m_bApplicable;
    bool m_bMayLeave = true;
};

class WizardTestFixture : public CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        m_spRunner = std::make_unique<CKitStepRunner>(Clock());
        ASSERT_TRUE(CreateTop(&m_owner, VXRect(100, 100, 900, 700), true, WS_POPUP | WS_VISIBLE));
    }
    void TearDown() override
    {
        m_owner.Destroy();
        m_spRunner.reset();
        CKitTest::TearDown();
    }
    // Pages 0 and 2 apply, 1 and 3 do not.
    void AddPages(VXWizard& wizard)
    {
        for (bool bApplies : {true, false, true, false}) {
            auto* pPage = new CWizardTestPage(&wizard, bApplies);
            // The plain pointers are kept in page order, so m_apPages[1] is the wizard's page 1.
            m_apPages.push_back(pPage);
            wizard.AddPage(pPage, true);
        }
    }
    // SendMessageW returns after the wizard has handled the command, so a step can check the new
    // page right after Press.
    static void Press(VXWizard& wizard, int nId) { ::SendMessageW(wizard.GetHwnd(), WM_COMMAND, nId, 0); }

    CRecordingWnd m_owner;
    std::unique_ptr<CKitStepRunner> m_spRunner;
    std::vector<CWizardTestPage*> m_apPages;
};

TEST_F(WizardTestFixture, PagesThatDoNotApplyAreSkippedBothWaysAndPastTheLastPageFinishes)
{
    VXWizard wizard;
    AddPages(wizard);
    m_spRunner->Add([&] {
        EXPECT_EQ(wizard.currentPage, 0);
        EXPECT_FALSE(IsWindowEnabled(wizard.backButton.GetHwnd())) << "Back is off on the first page";
        EXPECT_FALSE(m_apPages[1]->IsWindow()) << "pages are made when first reached";
        // Page 1 does not apply, so one press leads from page 0 to page 2.
        Press(wizard, VXWizard::c_nNextId);
        EXPECT_EQ(wizard.currentPage, 2);
        EXPECT_EQ(wizard.nextButton.GetText(), CWString(u"Next >")) << "page 3 is still to come";
        Press(wizard, VXWizard::c_nBackId);
        EXPECT_EQ(wizard.currentPage, 0) << "page 1 is skipped going back too";
        m_apPages[0]->m_bMayLeave = false;
        Press(wizard, VXWizard::c_nNextId);
        EXPECT_EQ(wizard.currentPage, 0) << "a page that may not be left keeps the wizard";
        m_apPages[0]->m_bMayLeave = true;
        Press(wizard, VXWizard::c_nNextId);
        // GoToPage gives 0 both for the page already shown and for an index below zero.
        EXPECT_EQ(wizard.GoToPage(2, true), 0) << "the current page";
        EXPECT_EQ(wizard.GoToPage(-1, true), 0) << "a negative page";
        // Page 3 does not apply and nothing follows it, so Next on page 2 ends the wizard with
        // IDOK.
        Press(wizard, VXWizard::c_nNextId);
    });
    m_spRunner->Add([&] {
        if (wizard.IsWindow()) {
            ADD_FAILURE() << "the wizard is still open";
            wizard.OnCancel();
        }
    });
    m_spRunner->Start();
    EXPECT_EQ(wizard.DoModal(VXWndRef::FromWnd(&m_owner)), IDOK);
}

TEST_F(WizardTestFixture, TheLastPageOffersFinishAndCancelOrCloseGiveCancel)
{
    VXWizard wizard;
    auto* pOnly = new CWizardTestPage(&wizard, true);
    wizard.AddPage(pOnly, true);
    m_spRunner->Add([&] {
        EXPECT_EQ(wizard.nextButton.GetText(), CWString(u"Finish"));
        const VXRect rcPage = pOnly->GetWindowRectInParent();
        EXPECT_GE(rcPage.top, VXWizard::c_nHeaderBlock) << "the page lies below the header";
        // The close message is posted, not sent, so this step returns before the wizard handles
        // it.
        PostMessageW(wizard.GetHwnd(), WM_CLOSE, 0, 0);
    });
    m_spRunner->Add([&] {
        if (wizard.IsWindow()) {
            ADD_FAILURE() << "the wizard is still open";
            wizard.OnCancel();
        }
    });
    m_spRunner->Start();
    EXPECT_EQ(wizard.DoModal(VXWndRef::FromWnd(&m_owner)), IDCANCEL);
}

} // namespace
