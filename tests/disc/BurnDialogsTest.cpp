// The small dialogs of a burn, run modally and answered as a user would: the burn-complete
// question, the ISO level and the overflow choice.

#include <functional>
#include <vector>

#include "disc/burn/BurnDialogs.h"
#include "platform/controls/Button.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"

namespace {

class BurnDialogsTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
    }
    void TearDown() override
    {
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    // Once the dialog with the caption is up, the clicks go to it as WM_COMMAND in order; the
    // checks are read back just before each click.
    void Answer(const char16_t* pszCaption, std::vector<int> anCommands,
                std::vector<std::vector<int>>* pChecks = nullptr, std::vector<int> anCheckIds = {})
    {
        ASSERT_TRUE(PostToUiThread([=] {
            const HWND hDialog = ::FindWindowW(nullptr, pszCaption);
            ASSERT_NE(hDialog, nullptr);
            for (const int nCommand : anCommands) {
                if (pChecks) {
                    std::vector<int> anChecked;
                    for (const int nId : anCheckIds)
                        anChecked.push_back(static_cast<int>(
                            ::SendMessageW(::GetDlgItem(hDialog, nId), BM_GETCHECK, 0, 0) == BST_CHECKED));
                    pChecks->push_back(anChecked);
                }
                ::SendMessageW(hDialog, WM_COMMAND, static_cast<WPARAM>(nCommand), 0);
            }
        }));
    }
};

TEST_F(BurnDialogsTest, BurnCompleteAnswersByButtonAndClearBox)
{
    const struct {
        std::vector<int> anCommands;
        int nResult;
    } kCases[] = {{{IDCANCEL}, 0},
                  {{IDOK}, 0},
                  {{kBurnCompleteClearId, IDOK}, 2},
                  {{kBurnCompleteBurnId}, 1},
                  {{kBurnCompletePrintId}, 3}};
    for (const auto& entry : kCases) {
        std::vector<int> anCommands = entry.anCommands;
        // A click on the check box toggles it as the control would.
        if (anCommands.size() == 2) {
            ASSERT_TRUE(PostToUiThread([] {
                const HWND hDialog = ::FindWindowW(nullptr, u"Confirm Action");
                ASSERT_NE(hDialog, nullptr);
                ::SendMessageW(::GetDlgItem(hDialog, kBurnCompleteClearId), BM_SETCHECK, BST_UNCHECKED, 0);
            }));
            anCommands.erase(anCommands.begin());
        }
        Answer(u"Confirm Action", anCommands);
        EXPECT_EQ(ShowBurnComplete(), entry.nResult) << entry.anCommands.front();
    }
}

TEST_F(BurnDialogsTest, IsoOptionsKeepExactlyTheCurrentLevelChecked)
{
    std::vector<std::vector<int>> aChecks;
    Answer(u"Advanced ISO & Joliet Options", {kIsoLevelIds[3], kIsoLevelIds[1], IDOK}, &aChecks,
           {kIsoLevelIds[0], kIsoLevelIds[1], kIsoLevelIds[2], kIsoLevelIds[3]});
    int nLevel = 4;
    ASSERT_TRUE(ShowAdvancedISOOptions(nLevel));
    EXPECT_EQ(nLevel, 2);
    EXPECT_EQ(aChecks, (std::vector<std::vector<int>>{{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 1, 0, 0}}));
    Answer(u"Advanced ISO & Joliet Options", {kIsoLevelIds[2], IDCANCEL});
    EXPECT_FALSE(ShowAdvancedISOOptions(nLevel));
    EXPECT_EQ(nLevel, 2);
}

TEST_F(BurnDialogsTest, OverflowConfirmedAtOnceSpansDiscs)
{
    for (const int nChoice : {0, 2, 3}) {
        CDiscOverflowDlg dialog;
        std::vector<int> anCommands;
        if (nChoice != 0)
            anCommands.push_back(kOverflowChoiceIds[nChoice - 1]);
        anCommands.push_back(IDOK);
        Answer(u"Disc Overflow Options", anCommands);
        (void)dialog.DoModal();
        EXPECT_EQ(dialog.GetChoice(), nChoice == 0 ? 1 : nChoice);
    }
}

} // namespace
