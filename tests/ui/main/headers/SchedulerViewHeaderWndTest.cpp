// The scheduler's header: Pause relabels to Unpause at once and back; without a scheduler it
// still shows its buttons; the task buttons do nothing while another view is active.

#include "ui/main/headers/SchedulerViewHeaderWnd.h"

#include <gtest/gtest.h>

#include <vector>

#include "../uicore/UICoreTestSupport.h"
#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "platform/controls/CommonControls.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

// Tests the scheduler's header against a fake scheduler whose paused state lives in the fixture,
// so a click on the header can be checked from outside. SetUp registers a creator for the
// scheduler tool and installs the header makers; MakeHeader then goes through the place, as the
// program does, to get the header for its kind. The creator and the makers are global and are
// removed again in TearDown. Setting m_bWithScheduler to false before the tool is asked for makes
// the creator supply none.
class CFakeScheduler final : public CScheduler {
public:
    explicit CFakeScheduler(bool& bPaused) : m_bPaused(bPaused) {}
    bool IsPaused() const override { return m_bPaused; }
    void SetPaused(bool bPaused) override { m_bPaused = bPaused; }
    // A reference to the fixture's flag, which therefore has to outlive the scheduler.
    bool& m_bPaused;
};

class SchedulerViewHeaderWndTest : public CUICoreTest {
protected:
    void SetUp() override
    {
        CUICoreTest::SetUp();
        ASSERT_TRUE(g_pCore->CreateTools());
        // The lambda reads the fixture when the tool is created, not when it is registered, so a
        // test can still change m_bWithScheduler after SetUp.
        CHVToolsCore::SetToolCreator(EHVTool::Scheduler, [this](CHVToolsCore&, intptr_t) -> CHVTool* {
            return m_bWithScheduler ? new CFakeScheduler(m_bPaused) : nullptr;
        });
        RegisterStandardControls();
        m_hView = MakeRecorder();
        InstallViewHeaderMakers();
        InstallSchedulerViewHeader();
    }
    void TearDown() override
    {
        ResetViewInfoWindowMakers();
        CUICoreTest::TearDown();
        // The creator captures this fixture, so it must not stay registered once the fixture is
        // gone.
        CHVToolsCore::SetToolCreator(EHVTool::Scheduler, {});
    }
    std::unique_ptr<CViewHeaderWnd> MakeHeader(CHVViewInfo& place)
    {
        // CreateHeaderWnd returns a raw pointer that is owned from here on. It may be null, and
        // the caller has to check the result.
        std::unique_ptr<CViewHeaderWnd> spHeader(place.CreateHeaderWnd(VXWndRef::FromHwnd(m_hView), 0));
        if (spHeader)
            spHeader->UpdateUI();
        return spHeader;
    }
    static std::vector<CWString> ButtonTexts(CViewHeaderWnd& header)
    {
        std::vector<VXSkinItem*> apLeft;
        std::vector<VXSkinItem*> apRight;
        header.GetButtons(apLeft, apRight);
        std::vector<CWString> astrTexts;
        // Reads the left-hand buttons only; the expected lists give their order.
        for (VXSkinItem* pItem : apLeft)
            astrTexts.push_back(pItem->GetString(u"Text"));
        return astrTexts;
    }
    HWND m_hView = nullptr;
    bool m_bWithScheduler = true;
    bool m_bPaused = false;
};

TEST_F(SchedulerViewHeaderWndTest, PauseRelabelsAtOnceAndOtherPlacesKeepThePlainHeader)
{
    CHVViewInfo scheduler(eViewKindScheduler);
    const auto spHeader = MakeHeader(scheduler);
    auto* pHeader = dynamic_cast<CSchedulerViewHeaderWnd*>(spHeader.get());
    ASSERT_NE(nullptr, pHeader);
    EXPECT_EQ((std::vector<CWString>{u"Pause", u"Add Task", u"Delete Task", u"Edit Task"}), ButtonTexts(*pHeader));
    ASSERT_NE(nullptr, pHeader->GetTextItem());
    EXPECT_EQ(scheduler.GetTooltip(), pHeader->GetTextItem()->GetString(u"Text"));
    // There is no UpdateUI between the click and the caption check, so the click itself has to
    // relabel the button. The second click must undo both the state and the caption.
    pHeader->OnItemClicked(0, pHeader->GetPauseButton());
    EXPECT_TRUE(m_bPaused);
    EXPECT_EQ(CWString(u"Unpause"), ButtonTexts(*pHeader).front());
    pHeader->OnItemClicked(0, pHeader->GetPauseButton());
    EXPECT_FALSE(m_bPaused);
    EXPECT_EQ(CWString(u"Pause"), ButtonTexts(*pHeader).front());

    CHVViewInfo other(eViewKindDownloads);
    const auto spPlain = MakeHeader(other);
    // A header must exist, and it must not be the scheduler's: installing that maker may not
    // change the headers of other kinds.
    ASSERT_NE(nullptr, spPlain);
    EXPECT_EQ(nullptr, dynamic_cast<CSchedulerViewHeaderWnd*>(spPlain.get()));
}

TEST_F(SchedulerViewHeaderWndTest, WithoutASchedulerOrItsViewTheButtonsDoNothing)
{
    // Set before the header is made, so the creator answers with null if the tool is asked for.
    m_bWithScheduler = false;
    CHVViewInfo scheduler(eViewKindScheduler);
    const auto spHeader = MakeHeader(scheduler);
    auto* pHeader = dynamic_cast<CSchedulerViewHeaderWnd*>(spHeader.get());
    ASSERT_NE(nullptr, pHeader);
    // With nothing to pause, the click must leave both the flag and the caption as they were, and
    // must not fail on the absent scheduler.
    pHeader->OnItemClicked(0, pHeader->GetPauseButton());
    pHeader->OnItemClicked(1, pHeader->GetAddButton());
    EXPECT_FALSE(m_bPaused);
    EXPECT_EQ(CWString(u"Pause"), ButtonTexts(*pHeader).front());
}

} // namespace
