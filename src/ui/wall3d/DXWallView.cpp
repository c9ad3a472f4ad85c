/*
 * Ties a window's input and the router's commands to the wall's controller. The library view gets
 * a provider function, whose engine object creates wall windows and refills them. The controller
 * exists only once OnEngineReady has found a scene root, so the code that uses it tests for null
 * first. The mouse handlers share the drag state: a press resets it, a sideways move marks it, and
 * the release decides from it whether there was a click.
 */
#include "ui/wall3d/DXWallView.h"

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Window.h"
#include "platform/window/WinUser.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/main/libraryview/Library3D.h"
#include "ui/main/libraryview/ViewOptions.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/wall3d/DXWall.h"

namespace {

constexpr float kSlidePerPixel = 0.05F;

class CDXWallEngine final : public I3DEngine {
public:
    int IsAvailable(int nWhat) override { return nWhat == 0 ? 1 : 0; }

    VXWnd* CreateWall(CPropertyObject& viewSettings, const VXWndRef& refParent) override
    {
        // Settings of another type cast to null, which leaves the wall without files. The smart
        // pointer keeps the window until Create succeeds; after that the caller gets it.
        auto spWall = VXWndPtr<CDXWallView>(new CDXWallView(dynamic_cast<CHVViewInfo*>(&viewSettings)));
        if (!spWall->Create(refParent, u"3DWnd", VXRect()))
            return nullptr;
        return spWall.release();
    }

    void RefillWall(VXWnd& wall) override
    {
        if (auto* pWall = dynamic_cast<CDXWallView*>(&wall))
            pWall->Fill();
    }
};

I3DEngine* WallEngine()
{
    // Built at the first call and kept until the program ends, so the returned pointer stays
    // valid.
    static CDXWallEngine s_engine;
    return &s_engine;
}

} // namespace

void InstallDXWallView()
{
    Set3DEngineProvider(WallEngine);
}

CDXWallView::CDXWallView(CHVViewInfo* pViewInfo) : m_pViewInfo(pViewInfo)
{
}

CDXWallView::~CDXWallView()
{
    // Called here rather than left to the base: once this destructor is over, virtual calls no
    // longer reach this class's OnDestroy, which unregisters the window.
    Destroy();
}

bool CDXWallView::OnCreate(CREATESTRUCTW* pCreate)
{
    if (!CDXRenderWnd::OnCreate(pCreate))
        return false;
    if (CHVRouter* pRouter = GetRouter())
        (void)pRouter->RegisterWindow(m_hWnd);
    return true;
}

void CDXWallView::OnDestroy()
{
    if (CHVRouter* pRouter = GetRouter())
        (void)pRouter->UnregisterWindow(m_hWnd);
    CDXRenderWnd::OnDestroy();
}

LRESULT CDXWallView::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    switch (int(wParam)) {
    case kDXWallViewOptions: {
        SetFocus(m_hWnd);
        CViewOptionsPopup dialog;
        (void)dialog.DoModalOn(m_pViewInfo, VXWndRef::FromWnd(this));
        return 1;
    }
    // The negated id is answered with 1 and opens nothing.
    case -kDXWallViewOptions:
        return 1;
    case HVC_UPDATE_VIEW:
        if ((lParam & kDXWallContentUpdate) == 0)
            return 0;
        Fill();
        return 1;
    case kDXWallSearchChanged:
        Fill();
        return 1;
    default:
        return 0;
    }
}

void CDXWallView::ConfigureEngine(CDXCore& engine)
{
    engine.SetDefaultTextureSize(512, 512);
    // The engine starts at its highest level; the wall asks for 4.
    const int nAntiAliasing = engine.SetAntiAliasing(4);
    // The level that came back counts, not the 4 asked for. An engine already at that level skips
    // the device update.
    if (nAntiAliasing != engine.GetAntiAliasing()) {
        engine.SetAntiAliasingLevel(nAntiAliasing);
        engine.ApplyDeviceSettings();
    }
    engine.SetTargetFrameRate(60.0F);
}

int CDXWallView::OnEngineReady()
{
    CDXCore& engine = GetEngine();
    ConfigureEngine(engine);
    engine.SetMessageLines({Translate(u"Click and drag to slide the wall"), Translate(u"Click to play"),
                            Translate(u"Mouse wheel to zoom")});
    CDXObject* pRoot = engine.GetRoot();
    if (!pRoot)
        return 0;
    m_pController = new CDXWallController(&engine);
    pRoot->AddChild(m_pController);
    // Fill does nothing without a controller, so it has to follow the creation above.
    Fill();
    if (IsWindowVisible(m_hWnd))
        SetFocus(m_hWnd);
    return 1;
}

int CDXWallView::Fill()
{
    if (!m_pController)
        return 0;
    // Without a view this stays empty and is still handed on, so the controller is populated from
    // an empty list.
    CMediaInfoArray files(GetHVDB());
    if (m_pViewInfo) {
        m_pViewInfo->GetAllFiles(files);
        m_pViewInfo->SortFilesForView(files, nullptr);
    }
    m_pController->SetFiles(files);
    m_pController->Populate();
    return 1;
}

void CDXWallView::OnMouseMove(VXPoint pt)
{
    if (m_pController) {
        if (m_bLeftDown) {
            const int dx = pt.x - m_ptLast.x;
            // Only sideways movement counts: a press that moves straight down still ends as a
            // click, while one pixel sideways makes it a drag, even if the pointer returns.
            if (dx != 0) {
                m_bDragged = true;
                m_pController->CloseCard();
                m_pController->GetCameraRig()->Slide(float(dx) * kSlidePerPixel, 0.0F);
            }
        } else {
            m_pController->Hover(POINT{pt.x, pt.y});
        }
    }
    // Updated on each move, so dx is the step since the last one: x going 100, 110, 130 slides by
    // 0.5 and then 1.0.
    m_ptLast = pt;
    CDXRenderWnd::OnMouseMove(pt);
}

void CDXWallView::OnLButtonDown(VXPoint pt)
{
    m_bLeftDown = true;
    m_bDragged = false;
    m_ptLast = pt;
    CDXRenderWnd::OnLButtonDown(pt);
}

void CDXWallView::OnLButtonUp(VXPoint pt)
{
    // Read before the flag is cleared. A release whose press did not come to this window is no
    // click.
    const bool bClick = m_bLeftDown && !m_bDragged;
    m_bLeftDown = false;
    CDXRenderWnd::OnLButtonUp(pt);
    // A click that did not move: the object under the cursor.
    if (bClick && m_pController)
        m_pController->Click(m_pController->HitTestPoint(pt.x, pt.y));
}

void CDXWallView::OnMouseWheel(UINT nDelta, VXPoint ptClient)
{
    if (m_pController) {
        m_pController->CloseCard();
        // The cast to short brings back the sign: 0xFF88 becomes -120, where a plain int would
        // give 65416.
        m_pController->GetCameraRig()->Zoom(int(short(nDelta)));
    }
    CDXRenderWnd::OnMouseWheel(nDelta, ptClient);
}

void CDXWallView::OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags)
{
    // The controller has first call on the key; Pause cycles the statistics only if it leaves the
    // key alone or does not exist yet.
    if ((!m_pController || !m_pController->OnKey(nKey)) && nKey == VK_PAUSE)
        GetEngine().CycleStatistics();
    CDXRenderWnd::OnKeyDown(nKey, nRepeat, nFlags);
}
