/*
 * Builds and takes down the surroundings a skinned frame test runs in. SetUp puts a headless
 * desktop, the test's skinning, a frame host and a core in place before it installs the skinned
 * frame, and a message filter copies command codes into one file-wide list. MakeFrame then creates
 * the frame, and TakePostedCommands pumps the messages and hands the list over. TearDown works
 * from the frame outwards: the frame goes first, then the hooks and the core, and the window
 * backend last.
 */
#include "FrameTestSupport.h"

#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Window.h"
#include "platform/window/WindowManager.h"

namespace frame_test {

namespace {

std::vector<int> g_anFrameTestCommands;

class CFrameTestCore final : public CHVCore {
public:
    bool Create() override
    {
        CreateUI();
        CreateRouter();
        return true;
    }
};

} // namespace

bool CFrameTestItem::Draw(HDC hDC, const RECT& rc, int, int) const
{
    HBRUSH hBrush = CreateSolidBrush(m_color);
    FillRect(hDC, &rc, hBrush);
    DeleteObject(hBrush);
    return true;
}

void CSkinnedFrameTest::SetUp()
{
    CKitTest::SetUp();
    ASSERT_TRUE(AttachUiThread());
    ASSERT_TRUE(OpenPreferencesKey());
    SetMonitors({SMonitorDesc{kFrameTestMonitor, kFrameTestWork, true}});
    m_pOldSkinning = SetSkinningForTests(&m_skinning);
    SetSkinnedFrameHost(&m_host);
    g_pCore.Reset(new CFrameTestCore);
    g_pCore->Create();
    // The list is file-wide and outlives the fixture, so codes left by an earlier test would
    // otherwise count as this one's.
    g_anFrameTestCommands.clear();
    SetFrameMessageFilter([](HWND, UINT nMessage, WPARAM wParam, LPARAM, LRESULT&) {
        // The activation notices come with every change of the active window: left out.
        if (nMessage == WM_HVCOMMAND_RECORD && wParam &&
            reinterpret_cast<const HVCommand*>(wParam)->code != kFrameActivationCommand)
            g_anFrameTestCommands.push_back(reinterpret_cast<const HVCommand*>(wParam)->code);
        return false;
    });
    SetMainFrameDevicePollInterval(0);
    InstallSkinnedMainFrame();
}

void CSkinnedFrameTest::TearDown()
{
    DestroyFrame();
    SetMainFrameSkinMaker(nullptr);
    SetFrameMessageFilter(nullptr);
    SetMainFrameDevicePollInterval(2000);
    SetSkinnedFrameHost(nullptr);
    SetSkinningForTests(m_pOldSkinning);
    // TearDown also runs when an assertion ended SetUp early, and then there may be no core to
    // destroy.
    if (g_pCore) {
        g_pCore->Destroy();
        DestroyHVCore();
    }
    CKitTest::TearDown();
    CWindowManager::Get().InstallBackend(nullptr);
}

void CSkinnedFrameTest::SetMonitors(std::vector<SMonitorDesc> aMonitors)
{
    auto spBackend = std::make_unique<CHeadlessBackend>();
    ASSERT_TRUE(spBackend->SetMonitors(std::move(aMonitors)));
    CWindowManager::Get().InstallBackend(std::move(spBackend));
}

void CSkinnedFrameTest::MakeFrame(int nUIMode)
{
    m_hFrame = CreateMainFrame(nUIMode);
    ASSERT_NE(m_hFrame, nullptr);
    m_pSkin = GetSkinnedMainFrame();
    ASSERT_NE(m_pSkin, nullptr);
    ASSERT_EQ(m_pSkin->GetSafeHwnd(), m_hFrame);
}

void CSkinnedFrameTest::DestroyFrame()
{
    Pump(); // the frame's posted command records are freed by the frame that takes them
    DestroyMainFrame();
    Pump();
}

void CSkinnedFrameTest::PlaceFrame(const RECT& rc)
{
    // Brings a maximised frame back to the normal state first, so the size set next is the normal
    // rectangle. Tests call this right after a start that opened maximised.
    ShowWindow(m_hFrame, SW_SHOWNORMAL);
    SetWindowPos(m_hFrame, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, SWP_NOZORDER);
    Pump();
}

RECT CSkinnedFrameTest::FrameRect(HWND hFrame)
{
    RECT rc{};
    GetWindowRect(hFrame, &rc);
    return rc;
}

std::vector<int> CSkinnedFrameTest::TakePostedCommands()
{
    Pump();
    std::vector<int> anCodes;
    // The swap leaves the shared list empty, so the next call reports only what arrived after this
    // one.
    anCodes.swap(g_anFrameTestCommands);
    return anCodes;
}

} // namespace frame_test
