// The disc header's buttons: a data disc with folders offers the subfolder switch, whose click
// flips the flavor's setting; an empty drive offers Play only; while a rip runs its Cancel Rip
// stops the rip.

#include "ui/main/explorer/DiscViewHeaderWnd.h"

#include <gtest/gtest.h>

#include <vector>

#include "../uicore/UICoreTestSupport.h"
#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "platform/controls/CommonControls.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

// The tests create the disc header on a recorder window and feed it two lambdas, one giving the
// disc's type and one telling whether it has folders. After UpdateUI() they compare the button
// texts in order, and they click by handing a button to OnItemClicked(). The subfolder setting and
// the rip tool's creator outlive a single header, so TearDown puts both back. The rip test also
// installs a core of its own, whose rip worker is a fake that reports to a counter in the test.
class CDiscPlace final : public CHVViewInfo {
public:
    CDiscPlace() : CHVViewInfo(eViewKindDisc) {}
    CWString GetDisplayName() const override { return u"Drive"; }
};

// Busy until it is cancelled: with a count of 0 IsIdle() is false, and the first CancelRip() makes
// it 1 and the worker idle. The counter belongs to the test and has to outlive this object.
class CBusyRipManager final : public CRipManager {
public:
    explicit CBusyRipManager(int& nCancels) : m_nCancels(nCancels) {}
    bool IsIdle() const override { return m_nCancels > 0; }
    void CancelRip() override { ++m_nCancels; }

private:
    int& m_nCancels;
};

// A core with the tools, whose rip worker the header asks.
class CRipToolsCore final : public CHVCore {
public:
    // Stops at the first step that fails, so tools are made only once the UI and the router exist.
    bool Create() override { return CreateUI() && CreateRouter() && CreateTools(); }
};

class DiscViewHeaderWndTest : public CUICoreTest {
protected:
    void SetUp() override
    {
        CUICoreTest::SetUp();
        RegisterStandardControls();
        m_hView = MakeRecorder();
    }
    // The creator is cleared here as well because a failed ASSERT leaves the rip test before its
    // own reset, and the creator's lambda refers to a local of that test.
    void TearDown() override
    {
        GetFlavorOrBase().SetShowSubfolderFiles(0);
        CUICoreTest::TearDown();
        CHVToolsCore::SetToolCreator(EHVTool::RipHelper, {});
    }
    // Gives the texts of the left buttons, then of the right ones, skipping null entries, so a
    // test can compare the complete set and its order at once.
    std::vector<CWString> Buttons(CDiscViewHeaderWnd& header)
    {
        std::vector<VXSkinItem*> apLeft;
        std::vector<VXSkinItem*> apRight;
        header.GetButtons(apLeft, apRight);
        std::vector<CWString> astrTexts;
        for (const auto* papList : {&apLeft, &apRight})
            for (VXSkinItem* pItem : *papList)
                if (pItem)
                    astrTexts.push_back(pItem->GetString(u"Text"));
        return astrTexts;
    }
    // Searches the left buttons only and gives null when none has the text; a button on the right
    // is not found.
    VXSkinItem* ButtonNamed(CDiscViewHeaderWnd& header, const char16_t* pszText)
    {
        std::vector<VXSkinItem*> apLeft;
        std::vector<VXSkinItem*> apRight;
        header.GetButtons(apLeft, apRight);
        for (VXSkinItem* pItem : apLeft)
            if (pItem && pItem->GetString(u"Text") == pszText)
                return pItem;
        return nullptr;
    }

    HWND m_hView = nullptr;
    // Headers get this object's address; as a fixture member it outlives the header each test
    // makes.
    CDiscPlace m_place;
};

TEST_F(DiscViewHeaderWndTest, ADataDiscWithFoldersSwitchesItsSubfolderFilesOnAndOff)
{
    CDiscViewHeaderWnd header([] { return 4; }, [] { return true; });
    ASSERT_TRUE(header.CreateHeader(VXWndRef::FromHwnd(m_hView), &m_place, nullptr));
    header.UpdateUI();
    const std::vector<CWString> astrExpected = {u"Play", u"Rip Tracks", u"Edit Disc Information",
                                                u"Show files in subfolders"};
    EXPECT_EQ(astrExpected, Buttons(header));

    header.OnItemClicked(0, ButtonNamed(header, u"Show files in subfolders"));
    EXPECT_EQ(1, GetFlavorOrBase().GetShowSubfolderFiles());
    // The button's text is read after another update, which picks up the changed setting.
    header.UpdateUI();
    EXPECT_NE(nullptr, ButtonNamed(header, u"Hide files in subfolders"));
    EXPECT_EQ(1, header.IsUpdateNotification(34024, 0)) << "the disc analyser's notices refresh it";
}

TEST_F(DiscViewHeaderWndTest, AnEmptyDriveOffersPlayOnlyAndTheInsertHint)
{
    CDiscViewHeaderWnd empty([] { return 0; }, [] { return false; });
    ASSERT_TRUE(empty.CreateHeader(VXWndRef::FromHwnd(m_hView), &m_place, nullptr));
    empty.UpdateUI();
    EXPECT_EQ(std::vector<CWString>{u"Play"}, Buttons(empty));
    ASSERT_NE(nullptr, empty.GetTextItem());
    EXPECT_EQ(CWString(u"Insert a CD and press F5"), empty.GetTextItem()->GetString(u"Text"));
}

TEST_F(DiscViewHeaderWndTest, WhileARipRunsCancelRipStandsForTheRipButtonAndStopsIt)
{
    int nCancels = 0;
    // Set before the core is created, so that GetRipHelper() gives the fake worker.
    CHVToolsCore::SetToolCreator(EHVTool::RipHelper,
                                 [&](CHVToolsCore&, intptr_t) -> CHVTool* { return new CBusyRipManager(nCancels); });
    g_pCore.Reset(new CRipToolsCore);
    ASSERT_TRUE(g_pCore->Create());
    // The rip started: its worker exists.
    ASSERT_NE(nullptr, GetToolsCore()->GetRipHelper());
    {
        // The inner block ends the header before DestroyHVCore() takes the core and its tools
        // away.
        CDiscViewHeaderWnd header([] { return 1; }, [] { return false; });
        ASSERT_TRUE(header.CreateHeader(VXWndRef::FromHwnd(m_hView), &m_place, nullptr));
        header.UpdateUI();
        const std::vector<CWString> astrRipping = {u"Play", u"Cancel Rip", u"Edit Disc Information"};
        EXPECT_EQ(astrRipping, Buttons(header));
        header.OnItemClicked(0, ButtonNamed(header, u"Cancel Rip"));
        EXPECT_EQ(1, nCancels);
        EXPECT_EQ(1, header.IsUpdateNotification(34026, 0)) << "the rip's end refreshes it";
        // The click raised nCancels from 0 to 1, so the worker now counts as idle and the update
        // brings Rip Tracks back.
        header.UpdateUI();
        EXPECT_NE(nullptr, ButtonNamed(header, u"Rip Tracks"));
    }
    // The rip worker goes with the core, before the count it reports to.
    DestroyHVCore();
    CHVToolsCore::SetToolCreator(EHVTool::RipHelper, {});
}

} // namespace
