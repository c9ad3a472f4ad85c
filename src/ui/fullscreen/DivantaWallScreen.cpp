/*
 * Puts a wall of media files into the interface's own 3D scene and turns numbered actions into
 * wall operations. The constructor gathers the files of the current level, hands them to a wall
 * controller and hangs that under the engine's root; the destructor takes it out again. In
 * between, HandleAction feeds the controller keys, clicks, hovers and drags, and passes an arrow
 * the wall did not use on to the neighbouring screen. Without an engine the controller stays
 * empty, and the methods that need it check for that.
 */
#include "ui/fullscreen/DivantaWallScreen.h"

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Keyboard.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/render3d/DXCore.h"
#include "ui/render3d/DXTransform.h"
#include "ui/wall3d/DXWall.h"

namespace {

constexpr int kWallActionLeft = 1;
constexpr int kWallActionRight = 2;
constexpr int kWallEventDragStart = 25;
constexpr float kWallSlidePerPixel = 0.05F;
constexpr char16_t kShowroom[] = u"Showroom";

// Undoes the packing of PointText in the window: 13107500 is 200 * 65536 + 300 and gives back x
// 300, y 200.
POINT WallEventPoint(int nParam)
{
    return POINT{nParam & 0xFFFF, nParam >> 16};
}

} // namespace

CDivantaWallScreen::CDivantaWallScreen(CDivantaTheme* pTheme, CDXCore* pEngine)
    : CDivantaScreen(pTheme), m_pEngine(pEngine)
{
    if (!m_pEngine)
        return;
    auto* pController = new CDXWallController(m_pEngine);
    m_controller.Set(pController);
    if (m_pEngine->IsInitialized() && m_pEngine->GetRoot())
        m_pEngine->GetRoot()->AddChild(pController);
    CMediaInfoArray files(GetHVDB());
    pTheme->GetMenuList().CollectLevelFiles(files);
    LogLine(eLogGeneral, u"CDivantaWallScreen", u"Showroom '%s' shows %d files",
            GetDivantaCurrentItem().GetTreePath().Join(u"\\"), files.GetCount());
    pController->SetFiles(files);
    pController->Populate();
}

CDivantaWallScreen::~CDivantaWallScreen()
{
    // The engine's scene may have gone before the screen (the window ends the engine first).
    CDXObject* pRoot = m_pEngine ? m_pEngine->GetRoot() : nullptr;
    // The parent is compared with the present root, so a controller that is no longer attached
    // there is not removed a second time.
    if (CDXObject* pController = m_controller.Get(); pController && pRoot && pController->GetParent() == pRoot)
        (void)pRoot->RemoveChild(pController);
}

int CDivantaWallScreen::OnRectChanged()
{
    if (CDXWallController* pWall = GetController()) {
        const VXRect& rc = GetRect();
        pWall->GetTransformNode()->GetCamera(true)->SetFrameRegion(RECT{rc.left, rc.top, rc.right, rc.bottom});
    }
    return 1;
}

CDXWallController* CDivantaWallScreen::GetController() const
{
    return static_cast<CDXWallController*>(m_controller.Get());
}

bool CDivantaWallScreen::IsShowroom(const CDivantaMenuItem& item)
{
    if (!item.IsLibraryView())
        return false;
    const CWStringArray& astrTree = item.GetTreePath();
    for (int i = 0; i < astrTree.GetCount(); ++i)
        if (astrTree[i].CompareNoCase(kShowroom) == 0)
            return true;
    return false;
}

int CDivantaWallScreen::Leave(int dx, int dy)
{
    // The point (-1, -1) stands for no particular place to leave from; the window passes the same
    // value when no screen is active.
    return GetOwner()->GetScreens().ActivateInDirection(dx, dy, POINT{-1, -1});
}

int CDivantaWallScreen::HandleAction(int nAction, int nParam)
{
    CDXWallController* pWall = GetController();
    if (!pWall)
        return 0;
    static constexpr struct {
        UINT nKey;
        int dx, dy;
    } kArrows[] = {{VK_LEFT, -1, 0}, {VK_RIGHT, 1, 0}, {VK_UP, 0, -1}, {VK_DOWN, 0, 1}};
    // The arrow actions are consecutive and index kArrows directly: action 3 gives entry 2, VK_UP
    // with direction (0, -1). A new arrow order has to change both together.
    if (nAction >= kWallActionLeft && nAction <= eDivantaActionDown) {
        const auto& arrow = kArrows[nAction - kWallActionLeft];
        return pWall->OnKey(arrow.nKey) ? 1 : Leave(arrow.dx, arrow.dy);
    }
    switch (nAction) {
    case eDivantaActionActivate:
        // Enter counts as handled even with nothing selected, so the window does not look for
        // another use of it.
        if (pWall->GetSelectedTile())
            pWall->Click(pWall->GetSelectedTile());
        return 1;
    case eDivantaActionClick: {
        const POINT pt = WallEventPoint(nParam);
        pWall->Click(pWall->HitTestPoint(pt.x, pt.y));
        return 1;
    }
    case eDivantaActionHover:
        pWall->Hover(WallEventPoint(nParam));
        return 1;
    case kWallEventDragStart:
        m_ptDrag = WallEventPoint(nParam);
        return 1;
    case eDivantaActionDrag: {
        const POINT pt = WallEventPoint(nParam);
        // The distance is measured from the previous drag event, not from the press, because
        // m_ptDrag moves along below. A step of 20 pixels slides the rig by 20 * 0.05 = 1.0; a
        // purely vertical step leaves an open card alone.
        const int dx = pt.x - m_ptDrag.x;
        if (dx != 0) {
            pWall->CloseCard();
            pWall->GetCameraRig()->Slide(float(dx) * kWallSlidePerPixel, 0.0F);
        }
        m_ptDrag = pt;
        return 1;
    }
    default:
        return 0;
    }
}
