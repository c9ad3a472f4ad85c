/*
 * Runs a skin window from creation to destruction and keeps the top-level skin windows together as
 * one group. OnMessage is the entry: mouse input goes to the handlers of the item kinds first, and
 * a press that none of them takes drags the whole group. Item events go to the host through
 * CallHost and then to FireEvent, which turns an event name into the action the skin gave it. Such
 * calls may close the window, so code that goes on afterwards first tests a saved window handle.
 * The group is one static list whose order is also the stacking order, front to back.
 */
#include "ui/skins/engine/TessarkWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/window/Layered.h"
#include "platform/window/Monitors.h"
#include "platform/window/WindowRegion.h"
#include "system/ipc/FileCommand.h"
#include "system/process/RunProgram.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/MarkupText.h"
#include "ui/framework/ToolTipWnd.h"
#include "ui/skins/engine/SkinImage.h"
#include "ui/skins/engine/TessarkEngine.h"

namespace {

// Given to HitTest for hover and wheel. TrackTooltip passes only the hidden bit, so being disabled
// does not cost an item its tip.
constexpr int kHitSkipDisabledHidden = kTessarkStateDisabled | kTessarkStateHidden;
// Slider positions run from 0 to 1, so 40 wheel steps cover the whole way.
constexpr double kWheelStep = 0.025;
// OnTimer maps these ids to the button and info display handlers; an id without a mapping there is
// ignored.
constexpr UINT_PTR kButtonTimer = 1;
constexpr UINT_PTR kInfoDisplayTimer = 2;
constexpr UINT kButtonTimerMs = 20;
constexpr UINT kInfoDisplayTimerMs = 100;
// Both values must stay nonzero: OnMessage takes a zero lParam to mean that no show or hide event
// is meant.
constexpr LPARAM kShownEvent = 1;
constexpr LPARAM kHiddenEvent = 2;

POINT PointOf(LPARAM lParam)
{
    // The halves are signed. With the mouse captured, or on a monitor left of the primary one, a
    // coordinate can be negative: 0xFFF6 has to read as -10, not 65526.
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

bool IsOpenableLink(const CWString& strLink)
{
    return strLink.StartsWith(u"http://", ECase::Insensitive) || strLink.StartsWith(u"https://", ECase::Insensitive) ||
           strLink.StartsWith(u"mailto:", ECase::Insensitive);
}

constexpr int kSurroundingMargin = 20;

} // namespace

// ---- The group

void CTessarkAnimatedWnd::RedrawSurroundings()
{
    // What a moved group uncovered: the windows under the corners around each group window.
    std::vector<HWND> aUncovered;
    for (CTessarkAnimatedWnd* pWnd : Group()) {
        if (!::IsWindowVisible(pWnd->GetSafeHwnd()))
            continue;
        RECT rc{};
        ::GetWindowRect(pWnd->GetSafeHwnd(), &rc);
        // A window at (100,100)-(300,200) is probed at (80,80) and (320,220), just outside two
        // opposite corners.
        for (const POINT pt : {POINT{rc.left - kSurroundingMargin, rc.top - kSurroundingMargin},
                               POINT{rc.right + kSurroundingMargin, rc.bottom + kSurroundingMargin}}) {
            HWND hUnder = ::WindowFromPoint(pt);
            // Neighbours often cover several probes, so each window is listed once and invalidated
            // once.
            if (hUnder && std::find(aUncovered.begin(), aUncovered.end(), hUnder) == aUncovered.end())
                aUncovered.push_back(hUnder);
        }
    }
    for (HWND hWnd : aUncovered)
        ::RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Holds plain pointers without owning them, so a window has to leave before it is destroyed. A
// function-local static is built on first use, whatever the order of initialization between source
// files.
std::vector<CTessarkAnimatedWnd*>& CTessarkAnimatedWnd::Group()
{
    static std::vector<CTessarkAnimatedWnd*> s_group;
    return s_group;
}

void CTessarkAnimatedWnd::LeaveGroup()
{
    auto& group = Group();
    // Does nothing when the window is not listed, so the calls from WM_NCDESTROY and from the
    // destructor can both happen.
    group.erase(std::remove(group.begin(), group.end(), this), group.end());
}

// Returns true when nResult holds the answer. CTessarkWnd handles WM_CREATE and WM_RBUTTONDOWN
// itself and does not pass them on to here.
bool CTessarkAnimatedWnd::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    switch (nMessage) {
    case WM_CREATE:
        nResult = Default();
        // Only windows without WS_CHILD join, so the group can work in screen coordinates
        // throughout. A creation that failed must not leave a pointer behind.
        if (nResult != -1 && !(GetStyle() & WS_CHILD))
            Group().push_back(this);
        return true;
    case WM_ACTIVATEAPP:
        nResult = Default();
        // wParam is zero when another application is becoming active, hence the reversed test.
        ActivateSkin(wParam == 0);
        return true;
    case WM_SETFOCUS:
        nResult = Default();
        RestackGroup();
        return true;
    case WM_RBUTTONDOWN:
        ActivateSkin(false);
        nResult = Default();
        return true;
    case WM_NCDESTROY:
        // Breaks instead of returning, so that CWnd still gets the message for its own part of the
        // destruction.
        LeaveGroup();
        break;
    default:
        break;
    }
    return CWnd::OnMessage(nMessage, wParam, lParam, nResult);
}

// Adds the same offset to each window, which keeps their arrangement. Visible ones are painted at
// once, so that they follow a drag in step; hidden ones move too and are in place when shown.
void CTessarkAnimatedWnd::MoveGroupBy(int dx, int dy)
{
    for (CTessarkAnimatedWnd* pWnd : Group()) {
        RECT rc{};
        ::GetWindowRect(pWnd->GetSafeHwnd(), &rc);
        ::SetWindowPos(pWnd->GetSafeHwnd(), nullptr, rc.left + dx, rc.top + dy, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (::IsWindowVisible(pWnd->GetSafeHwnd()))
            ::UpdateWindow(pWnd->GetSafeHwnd());
    }
    RedrawSurroundings();
}

// Moves in steps and returns when the target is reached, so the UI thread is busy until then.
// There is no pause between steps; the time comes from moving and painting.
void CTessarkAnimatedWnd::MoveAnimated(int nStep, CTessarkAnimatedWnd* pWnd, int dx, int dy)
{
    if (!pWnd || !::IsWindow(pWnd->GetSafeHwnd()))
        return;
    HWND hWnd = pWnd->GetSafeHwnd();
    RECT rc{};
    ::GetWindowRect(hWnd, &rc);
    POINT pt{rc.left, rc.top};
    // SetWindowPos counts a child's position from its parent's client area, while GetWindowRect
    // gives screen coordinates.
    if (HWND hParent = ::GetParent(hWnd); hParent && (pWnd->GetStyle() & WS_CHILD))
        ::ScreenToClient(hParent, &pt);
    const int nUnits = std::max(std::abs(dx), std::abs(dy));
    // At least one pixel, as a step of zero would never let nDone reach nUnits.
    const int nStepSize = std::max(1, nStep);
    const POINT ptTarget{pt.x + dx, pt.y + dy};
    int nDone = 0;
    // The longer axis sets the number of rounds. With dx 100, dy 0 and a step of 30, x advances by
    // 30, 60, 90 and then 100, because min stops it at the target while nDone goes on to 120. With
    // both offsets zero the loop does not run.
    while (nDone < nUnits) {
        if (dx) {
            const int nMove = nStepSize * nUnits / std::abs(dx);
            pt.x = dx > 0 ? std::min(ptTarget.x, pt.x + nMove) : std::max(ptTarget.x, pt.x - nMove);
        }
        if (dy) {
            const int nMove = nStepSize * nUnits / std::abs(dy);
            pt.y = dy > 0 ? std::min(ptTarget.y, pt.y + nMove) : std::max(ptTarget.y, pt.y - nMove);
        }
        ::SetWindowPos(hWnd, nullptr, pt.x, pt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::UpdateWindow(hWnd);
        nDone += nStepSize;
    }
}

void CTessarkAnimatedWnd::PlaceBehind(CTessarkAnimatedWnd* pWnd, CTessarkAnimatedWnd* pOther)
{
    auto& group = Group();
    group.erase(std::remove(group.begin(), group.end(), pWnd), group.end());
    // Searched after the erase, which may have shifted the elements. Only the list's order changes
    // here; SWP_NOZORDER leaves the screen as it is until RestackGroup applies the order.
    const auto it = std::find(group.begin(), group.end(), pOther);
    if (it != group.end())
        group.insert(it + 1, pWnd);
    ::SetWindowPos(pWnd->GetSafeHwnd(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ::RedrawWindow(pWnd->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void CTessarkAnimatedWnd::RestackGroup()
{
    const auto& group = Group();
    // Each window is put directly behind its predecessor, starting with the second; the first
    // stays where it is and sets the level for the rest. A group of one or none needs nothing.
    for (size_t i = 1; i < group.size(); ++i)
        ::SetWindowPos(group[i]->GetSafeHwnd(), group[i - 1]->GetSafeHwnd(), 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CTessarkAnimatedWnd::ActivateSkin(bool bInactive)
{
    for (CTessarkAnimatedWnd* pWnd : Group()) {
        if (pWnd != g_TessarkEngine.m_pMainWnd)
            continue;
        // Acts only when the main window is in the group. Taking the focus sends WM_SETFOCUS,
        // which restacks the group, and the loop is left right after, so it does not go on over a
        // list that handlers may have changed.
        TessarkSetInactive(g_TessarkEngine, bInactive);
        if (!bInactive)
            ::SetFocus(pWnd->GetSafeHwnd());
        return;
    }
}

bool CTessarkAnimatedWnd::SetPosAndRedraw(CTessarkAnimatedWnd* pWnd, HWND hInsertAfter, int x, int y, int cx, int cy,
                                          UINT nFlags)
{
    if (!pWnd || !::SetWindowPos(pWnd->GetSafeHwnd(), hInsertAfter, x, y, cx, cy, nFlags))
        return false;
    ::RedrawWindow(pWnd->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // A child uncovers a part of its parent when it moves, so the parent is repainted as well.
    if (HWND hParent = ::GetParent(pWnd->GetSafeHwnd()); hParent && (pWnd->GetStyle() & WS_CHILD))
        ::RedrawWindow(hParent, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RedrawSurroundings();
    return true;
}

// ---- The skin window

CTessarkWnd::CTessarkWnd() = default;

CTessarkWnd::~CTessarkWnd()
{
    // Covers an object that goes without WM_NCDESTROY having reached it; otherwise this finds
    // nothing to remove.
    LeaveGroup();
}

// Builds the window in a fixed order: items, size and shape, script object, placeholders,
// handlers, timers. False makes WM_CREATE answer -1, which ends the creation.
bool CTessarkWnd::OnCreate(const CREATESTRUCTW* pCreate)
{
    if (Default() == -1)
        return false;
    if (!(GetStyle() & WS_CHILD))
        Group().push_back(this);
    SetWindowRgn(GetSafeHwnd(), nullptr, FALSE);
    m_items.m_pOwner = this;
    // The window's title is the name looked up in the skin file.
    const CWString strName = pCreate && pCreate->lpszName ? CWString(pCreate->lpszName) : CWString();
    // Put aside across the load, which fills the whole item set, and restored afterwards.
    const CWString strParent = m_items.m_strParentName;
    if (!g_TessarkSkin || !LoadTessarkWindowItems(g_TessarkSkin->m_doc, g_TessarkSkin->GetFolder(), strName, m_items)) {
        Group().clear();
        return false;
    }
    m_items.m_strParentName = strParent;
    const RECT& rcBack = m_items.m_background.m_rect;
    ::SetWindowPos(GetSafeHwnd(), nullptr, 0, 0, rcBack.right - rcBack.left, rcBack.bottom - rcBack.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_items.m_background.ShapeWindow(GetSafeHwnd());
    // Has to come before CreatePlaceholders: connecting a control's events looks up the entry that
    // this call makes in the script bridge, and without it the control would stay unconnected.
    if (g_TessarkSkin->m_script.fnAddWindow)
        g_TessarkSkin->m_script.fnAddWindow(strName, this);
    CreatePlaceholders();
    CreateHandlers();
    ::SetTimer(GetSafeHwnd(), kButtonTimer, kButtonTimerMs, nullptr);
    ::SetTimer(GetSafeHwnd(), kInfoDisplayTimer, kInfoDisplayTimerMs, nullptr);
    return true;
}

void CTessarkWnd::CreateHandlers()
{
    // A kind without items gets no handler, so its slot stays null; that is why the loops over
    // m_aspHandlers test each entry.
    if (!m_items.GetList(eTessarkButton).empty())
        m_aspHandlers[eTessarkButton] = std::make_unique<CSkinButtonHandler>(*this);
    if (!m_items.GetList(eTessarkSlider).empty())
        m_aspHandlers[eTessarkSlider] = std::make_unique<CSkinSliderHandler>(*this);
    if (!m_items.GetList(eTessarkInfoDisplay).empty())
        m_aspHandlers[eTessarkInfoDisplay] = std::make_unique<CSkinInfoDisplayHandler>(*this);
}

void CTessarkWnd::CreatePlaceholders()
{
    for (const auto& spItem : m_items.GetList(eTessarkPlaceholder)) {
        auto& placeholder = static_cast<CTessarkPlaceholder&>(*spItem);
        // These two are created by the host, which gets the window and the placeholder. They are
        // not in m_aspComPlaceholders, so DestroyComPlaceholders leaves their handles alone.
        if (placeholder.m_clsid == TessarkTracklistClsid() || placeholder.m_clsid == TessarkVisualizationClsid()) {
            g_TessarkEngine.CallHost(1, this, 0, &placeholder);
            continue;
        }
        if (placeholder.m_clsid == TessarkPictureClsid()) {
            CreatePictureControl(placeholder);
            continue;
        }
        // A class that is not registered is as unknown as one without an id.
        if (placeholder.m_clsid.Data1 == 0 || !CreateComPlaceholder(placeholder))
            ShowInformationBox(CWString(u"Unable to create placeholder object '%s'.\r\nClass id is unknown."),
                               placeholder.m_strName);
    }
}

bool CTessarkWnd::CreateComPlaceholder(CTessarkPlaceholder& placeholder)
{
    auto spWnd = MakeVXWnd<CComPlaceholderWnd>();
    if (!spWnd->Create(placeholder, GetSafeHwnd()))
        return false;
    placeholder.m_hControl = spWnd->GetHwnd();
    // Fetched before spWnd is moved into the list, after which the local pointer is empty.
    IOleObject* pControl = spWnd->GetControl();
    m_aspComPlaceholders.push_back(std::move(spWnd));
    if (g_TessarkSkin && g_TessarkSkin->m_script.fnConnectPlaceholder)
        g_TessarkSkin->m_script.fnConnectPlaceholder(this, placeholder.m_strName, pControl);
    return true;
}

void CTessarkWnd::DestroyComPlaceholders()
{
    // The event sinks are cut off first, so that a control that is shutting down cannot call into
    // the script.
    if (g_TessarkSkin && g_TessarkSkin->m_script.fnDisconnectPlaceholders)
        g_TessarkSkin->m_script.fnDisconnectPlaceholders(this);
    for (const auto& spItem : m_items.GetList(eTessarkPlaceholder)) {
        auto& placeholder = static_cast<CTessarkPlaceholder&>(*spItem);
        // Clears only the handles of controls owned here, before they are destroyed and the
        // handles go stale.
        for (const auto& spWnd : m_aspComPlaceholders) {
            if (placeholder.m_hControl == spWnd->GetHwnd())
                placeholder.m_hControl = nullptr;
        }
    }
    m_aspComPlaceholders.clear();
}

void CTessarkWnd::CreatePictureControl(const CTessarkPlaceholder& placeholder)
{
    // The entry is made even without a picture, so that a script can show one later through
    // ShowPicture. It is found again by the placeholder's address, so the item must outlive it.
    m_aPictures.push_back(
        SPicture{&placeholder, std::make_unique<CSkinPictureCtrl>(GetSafeHwnd(), placeholder.m_rect)});
    if (placeholder.m_strPicture.IsNotEmpty() && g_TessarkSkin) {
        // Only a file inside the skin's folder.
        const CWString strFile = ResolveSkinFile(g_TessarkSkin->GetFolder(), placeholder.m_strPicture);
        if (strFile.IsEmpty())
            ShowInformationBox(CWString(u"Unable to load picture '%s'"), placeholder.m_strPicture);
        else
            (void)ShowPicture(placeholder, strFile);
    }
}

bool CTessarkWnd::ShowPicture(const CTessarkPlaceholder& placeholder, const CWString& strFile)
{
    const auto it = std::find_if(m_aPictures.begin(), m_aPictures.end(), [&placeholder](const SPicture& picture) {
        return picture.pPlaceholder == &placeholder;
    });
    if (it == m_aPictures.end())
        return false;
    CSkinPictureCtrl& control = *it->spControl;
    // A failed load returns before Start and before the repaint.
    if (!control.LoadFile(strFile)) {
        ShowInformationBox(CWString(u"Unable to load picture '%s'"), strFile);
        return false;
    }
    control.Start();
    ::InvalidateRect(GetSafeHwnd(), &placeholder.m_rect, FALSE);
    return true;
}

void CTessarkWnd::PaintSkin(HDC hDC)
{
    const CTessarkItem& background = m_items.m_background;
    if (background.m_spImage)
        background.m_spImage->Draw(hDC, background.m_rect, 0, 0);
    for (const auto& spHandler : m_aspHandlers) {
        if (spHandler)
            spHandler->Paint(hDC);
    }
    // The pictures stand over the items, as the controls of other placeholders do, inside the
    // shape the placeholder's own picture gives them.
    for (const SPicture& picture : m_aPictures) {
        // A copy is moved, because the placeholder's region counts from its own corner and must
        // stay that way. For a placeholder at left 40, a region starting at x 0 clips from x 40 in
        // the window.
        HRGN hShape = picture.pPlaceholder->m_hRegion ? CreateRectRgn(0, 0, 0, 0) : nullptr;
        if (hShape) {
            CombineRgn(hShape, picture.pPlaceholder->m_hRegion, nullptr, RGN_COPY);
            OffsetRgn(hShape, picture.pPlaceholder->m_rect.left, picture.pPlaceholder->m_rect.top);
            SelectClipRgn(hDC, hShape);
        }
        picture.spControl->Paint(hDC);
        if (hShape) {
            // The clip is lifted before the next picture, which may have no shape of its own.
            // SelectClipRgn works with a copy, so deleting hShape is no problem.
            SelectClipRgn(hDC, nullptr);
            DeleteObject(hShape);
        }
    }
}

void CTessarkWnd::OnPaint()
{
    PAINTSTRUCT paint{};
    HDC hDC = ::BeginPaint(GetSafeHwnd(), &paint);
    if (!hDC)
        return;
    const RECT& rc = m_items.m_background.m_rect;
    // At least 1, so that a window without a background still gets a proper bitmap.
    const int nWidth = std::max(1, static_cast<int>(rc.right - rc.left));
    const int nHeight = std::max(1, static_cast<int>(rc.bottom - rc.top));
    // Drawn off screen first, so the window never shows half a picture.
    HDC hBufferDC = CreateCompatibleDC(hDC);
    // Made for the window's DC, not the memory DC: a new memory DC holds a monochrome bitmap, and
    // one compatible with it would lose the colours.
    HBITMAP hBuffer = hBufferDC ? CreateCompatibleBitmap(hDC, nWidth, nHeight) : nullptr;
    if (hBuffer) {
        HGDIOBJ hOld = SelectObject(hBufferDC, hBuffer);
        PaintSkin(hBufferDC);
        BitBlt(hDC, 0, 0, nWidth, nHeight, hBufferDC, 0, 0, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
        // first.
        SelectObject(hBufferDC, hOld);
        DeleteObject(hBuffer);
    }
    if (hBufferDC)
        DeleteDC(hBufferDC);
    ::EndPaint(GetSafeHwnd(), &paint);
}

void CTessarkWnd::OnLeftButtonDown(POINT pt)
{
    ::SetCapture(GetSafeHwnd());
    // Captured before the handlers are asked, so that the release arrives here even when it
    // happens outside the window.
    m_bCaptured = true;
    for (const auto& spHandler : m_aspHandlers) {
        if (spHandler && spHandler->OnLButtonDown(pt))
            return;
    }
    POINT ptScreen = pt;
    ::ClientToScreen(GetSafeHwnd(), &ptScreen);
    // Kept in screen coordinates, because client coordinates shift along with the window while it
    // is dragged.
    m_ptDrag = ptScreen;
    m_bDragging = true;
}

void CTessarkWnd::OnLeftButtonUp(POINT pt)
{
    // All press state is cleared before a handler runs, so nothing of this object has to be
    // touched after one that takes the release.
    m_ptDrag = POINT{};
    if (m_bCaptured)
        ::ReleaseCapture();
    m_bDragging = false;
    m_bCaptured = false;
    // A handler that takes the release may have run an event that closed the window.
    for (const auto& spHandler : m_aspHandlers) {
        if (spHandler && spHandler->OnLButtonUp(pt))
            return;
    }
}

void CTessarkWnd::OnMouseMove(POINT pt, WPARAM nKeys)
{
    // A button held without capture means that the press was not handled here, so it is made up
    // for at the current point.
    if (!m_bCaptured && (nKeys & MK_LBUTTON))
        OnLeftButtonDown(pt);
    else if (!m_bCaptured && (nKeys & MK_RBUTTON))
        OnRightButtonDown();
    HWND hWnd = GetSafeHwnd();
    for (int nList = 0; nList < eTessarkItemKinds; ++nList) {
        if (!m_aspHandlers[nList])
            continue;
        // A handler that takes the move, such as one in the middle of its own drag, also keeps the
        // window from being dragged below.
        if (m_aspHandlers[nList]->OnMouseMove(pt))
            return;
        // Fires on each move over the item, not just on entering it, and only for kinds that have
        // a handler.
        if (CTessarkItem* pItem = m_items.HitTest(pt, nList, kHitSkipDisabledHidden)) {
            FireEvent(pItem->m_strName + u"::OnMouseOver");
            if (!::IsWindow(hWnd))
                return;
        }
    }
    if (m_bDragging) {
        POINT ptScreen = pt;
        ::ClientToScreen(GetSafeHwnd(), &ptScreen);
        // Only the distance since the last move is applied: from (500,300) to (510,295) the group
        // moves by (10,-5), and the new point becomes the base for the next move.
        MoveGroupBy(ptScreen.x - m_ptDrag.x, ptScreen.y - m_ptDrag.y);
        m_ptDrag = ptScreen;
    }
}

void CTessarkWnd::OnWheel(POINT ptScreen, int nDelta)
{
    POINT pt = ptScreen;
    ::ScreenToClient(GetSafeHwnd(), &pt);
    auto* pSlider = static_cast<CTessarkSlider*>(m_items.HitTest(pt, eTessarkSlider, kHitSkipDisabledHidden));
    // The slider with this name does not react to the wheel.
    if (!pSlider || pSlider->m_strName.CompareNoCase(u"TracklistPosition") == 0)
        return;
    // Only the sign of nDelta counts, so a fast turn reported as one message is still one step.
    // Near the end the clamp holds: 0.99 plus 0.025 gives 1.0.
    const double dPosition = std::clamp(pSlider->GetPosition() + (nDelta > 0 ? kWheelStep : -kWheelStep), 0.0, 1.0);
    m_items.SetSliderPosition(pSlider->m_strName, dPosition);
    Invalidate(FALSE);
    OnSliderMoved(pSlider);
}

void CTessarkWnd::OnRightButtonDown()
{
    // Asks for the cursor because OnMouseMove calls this too and passes no point.
    POINT pt{};
    ::GetCursorPos(&pt);
    POINT ptClient = pt;
    ::ScreenToClient(GetSafeHwnd(), &ptClient);
    // ChildWindowFromPoint returns the window itself where no child lies, so only another handle
    // means a child, which is left to deal with the click.
    if (HWND hChild = ::ChildWindowFromPoint(GetSafeHwnd(), ptClient); hChild && hChild != GetSafeHwnd())
        return;
    // A temporary item that only carries the point: its empty rectangle gives the host the
    // cursor's screen position.
    CTessarkItem menuAt(eTessarkButton);
    menuAt.m_rect = RECT{pt.x, pt.y, pt.x, pt.y};
    g_TessarkEngine.CallHost(-1, nullptr, 3, &menuAt);
}

void CTessarkWnd::OnTimer(UINT_PTR nId)
{
    const int nList = nId == kButtonTimer ? eTessarkButton : nId == kInfoDisplayTimer ? eTessarkInfoDisplay : -1;
    if (nList >= 0 && m_aspHandlers[nList])
        m_aspHandlers[nList]->OnTimer();
}

BOOL CTessarkWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_MOUSEMOVE)
        TrackTooltip();
    return CTessarkAnimatedWnd::PreTranslateMessage(pMsg);
}

void CTessarkWnd::TrackTooltip()
{
    VXToolTipWnd* pTip = g_TessarkEngine.m_spToolTip.get();
    if (!pTip || !(g_TessarkEngine.m_nFlags & kTessarkTooltips))
        return;
    POINT pt{};
    ::GetCursorPos(&pt);
    HWND hWnd = GetSafeHwnd();
    HWND hUnder = ::WindowFromPoint(pt);
    // A skin window inside this one shows its own items' tips.
    const bool bOwnChild = ::IsChild(hWnd, hUnder) && !dynamic_cast<CTessarkWnd*>(CWnd::FromHandlePermanent(hUnder));
    // The cursor may be over another window by the time the move is handled, so the window
    // actually under it decides.
    if (hUnder != hWnd && !bOwnChild)
        return;
    ::ScreenToClient(hWnd, &pt);
    CWString strTip;
    for (int nList = 0; nList < eTessarkItemKinds; ++nList) {
        // The first kind with a hit gives the tip, even an empty one; kinds after it are not
        // asked.
        if (const CTessarkItem* pItem = m_items.HitTest(pt, nList, kTessarkStateHidden)) {
            strTip = pItem->m_strTip;
            break;
        }
    }
    // Sent on even when empty, so the tooltip window learns that there is no text here. Escaping
    // makes markup characters in a skin's tip show as plain text.
    pTip->Relay(WM_MOUSEMOVE, EscapeMarkupText(strTip));
}

void CTessarkWnd::OnDisplayChange(int nWidth, int nHeight)
{
    RECT rc{};
    ::GetWindowRect(GetSafeHwnd(), &rc);
    // Only the right and bottom edges are checked. On a new width of 1280, a window whose right
    // edge is at 1500 gives dx -220, and the whole group moves so that its arrangement holds.
    const int dy = nHeight < rc.bottom ? nHeight - rc.bottom : 0;
    const int dx = nWidth < rc.right ? nWidth - rc.right : 0;
    if (dx || dy)
        MoveGroupBy(dx, dy);
}

void CTessarkWnd::OnButtonPressed(CTessarkItem* pButton)
{
    HWND hWnd = GetSafeHwnd();
    g_TessarkEngine.CallHost(0, nullptr, 1, pButton);
    // The host may have closed the window, and pButton can be one of its items, so neither is
    // touched unless the handle is still valid. OnSliderMoved keeps the same order.
    if (::IsWindow(hWnd))
        FireEvent(pButton->m_strName + u"::OnButtonDown");
}

void CTessarkWnd::OnSliderMoved(CTessarkSlider* pSlider)
{
    HWND hWnd = GetSafeHwnd();
    g_TessarkEngine.CallHost(2, nullptr, 2, pSlider);
    if (::IsWindow(hWnd))
        FireEvent(pSlider->m_strName + u"::OnSliderPositionChanged");
}

void CTessarkWnd::OpenLink(const CWString& strLink)
{
    // A skin is outside input: it may open web and mail addresses, never run programs.
    if (!IsOpenableLink(strLink))
        return;
    SRunProgram run;
    run.m_bShellExecute = true;
    run.m_strProgram = strLink;
    (void)RunProgram(run);
}

void CTessarkWnd::FireEvent(const CWString& strEvent, const CWString* pArgument)
{
    if (!m_items.HasEvents())
        return;
    // Events are found by name, such as an item's name followed by ::OnButtonDown. An event the
    // skin gives no action ends here quietly.
    const CWString strAction = m_items.FindAction(strEvent);
    if (strAction.IsEmpty())
        return;
    // The number given to MidFrom is the length of the prefix, so Script::Foo with 8 leaves Foo; a
    // changed prefix needs a changed number. The argument goes to script functions only.
    if (strAction.StartsWith(u"Link::", ECase::Insensitive)) {
        OpenLink(strAction.MidFrom(6));
    } else if (strAction.StartsWith(u"Script::", ECase::Insensitive)) {
        if (g_TessarkSkin && g_TessarkSkin->m_script.fnRunFunction)
            g_TessarkSkin->m_script.fnRunFunction(strAction.MidFrom(8), pArgument);
    } else if (strAction.StartsWith(u"LoadSkin::", ECase::Insensitive)) {
        // Nothing is loaded in this call; only the path is noted in the current skin's record.
        if (g_TessarkSkin)
            g_TessarkSkin->m_strFileName = g_TessarkSkin->GetFolder() + strAction.MidFrom(10);
    }
}

// Events and commands posted with a text that the window, going now, will not take.
void CTessarkWnd::DropPendingTexts()
{
    for (const UINT nMessage : {TessarkEventMessage(), TessarkCommandMessage()}) {
        MSG msg{};
        // Each message owns its text, so taking it off the queue makes this the place to free it.
        // Show and hide events carry a null pointer, for which delete[] does nothing.
        while (::PeekMessageW(&msg, GetSafeHwnd(), nMessage, nMessage, PM_REMOVE))
            delete[] reinterpret_cast<char16_t*>(msg.wParam);
    }
}

bool CTessarkWnd::OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult)
{
    if (nMessage == TessarkEventMessage() || nMessage == TessarkCommandMessage()) {
        // Ownership is taken at once, so the text is freed on each way out, including after an
        // event that closes the window.
        std::unique_ptr<char16_t[]> spText(reinterpret_cast<char16_t*>(wParam));
        nResult = 1;
        // Showing and hiding post their event without a text, so no text is lost with a
        // window that goes before the message arrives.
        if (!spText && nMessage == TessarkEventMessage() && lParam)
            FireEvent(CWString(lParam == kShownEvent ? u"OnShow" : u"OnHide"));
        if (!spText)
            return true;
        const CWString strText(spText.get());
        if (nMessage == TessarkEventMessage()) {
            FireEvent(strText);
        } else {
            // A command looks to the host like a pressed button of that name: the same call as in
            // OnButtonPressed, but with a temporary item and no script event.
            CTessarkItem command(eTessarkButton);
            command.m_strName = strText;
            g_TessarkEngine.CallHost(0, nullptr, 1, &command);
        }
        return true;
    }
    switch (nMessage) {
    case WM_CREATE:
        nResult = OnCreate(reinterpret_cast<const CREATESTRUCTW*>(lParam)) ? 0 : -1;
        return true;
    case WM_DESTROY:
        ::KillTimer(GetSafeHwnd(), kButtonTimer);
        ::KillTimer(GetSafeHwnd(), kInfoDisplayTimer);
        // The cleanup runs while the handle is still valid. Waiting texts go first, then pictures
        // and controls, which refer to placeholders in m_items, and the handlers last.
        DropPendingTexts();
        SetWindowRgn(GetSafeHwnd(), nullptr, FALSE);
        m_aPictures.clear();
        DestroyComPlaceholders();
        for (auto& spHandler : m_aspHandlers)
            spHandler.reset();
        nResult = Default();
        return true;
    case WM_TIMER:
        OnTimer(wParam);
        nResult = Default();
        return true;
    case WM_PAINT:
        OnPaint();
        nResult = 0;
        return true;
    case WM_ERASEBKGND:
        // Claims the erasing as done, since OnPaint copies a finished picture over the window and
        // a separate erase would flicker.
        nResult = 1;
        return true;
    case WM_LBUTTONDOWN:
        nResult = Default();
        OnLeftButtonDown(PointOf(lParam));
        return true;
    case WM_LBUTTONUP:
        // Default processing comes first, because the release may run an event that closes the
        // window.
        nResult = Default();
        OnLeftButtonUp(PointOf(lParam));
        return true;
    case WM_MOUSEMOVE:
        nResult = Default();
        OnMouseMove(PointOf(lParam), wParam);
        return true;
    case WM_RBUTTONDOWN:
        ActivateSkin(false);
        nResult = Default();
        OnRightButtonDown();
        return true;
    case WM_MOUSEWHEEL:
        OnWheel(PointOf(lParam), GET_WHEEL_DELTA_WPARAM(wParam));
        nResult = Default();
        return true;
    case WM_SHOWWINDOW: {
        nResult = Default();
        // Posted instead of run here, so the skin's action starts only after the current show or
        // hide message has been dealt with.
        PostMessage(TessarkEventMessage(), 0, wParam ? kShownEvent : kHiddenEvent);
        return true;
    }
    case WM_APPCOMMAND: {
        // Media and browser keys pressed over a skin window are passed to the main frame, and its
        // answer is returned.
        HWND hFrame = FindMainFrameWindow();
        nResult = hFrame ? ::SendMessageW(hFrame, nMessage, wParam, lParam) : 0;
        return true;
    }
    case WM_DISPLAYCHANGE:
        OnDisplayChange(LOWORD(lParam), HIWORD(lParam));
        nResult = Default();
        return true;
    case WM_WINDOWPOSCHANGED:
        nResult = Default();
        // Also arrives during OnCreate, before the script knows the window; the callback then
        // finds no entry and does nothing.
        if (g_TessarkSkin && g_TessarkSkin->m_script.fnWindowMoved)
            g_TessarkSkin->m_script.fnWindowMoved(this);
        return true;
    default:
        break;
    }
    return CTessarkAnimatedWnd::OnMessage(nMessage, wParam, lParam, nResult);
}
