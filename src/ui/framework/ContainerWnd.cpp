#include "ui/framework/ContainerWnd.h"

#include <cstdlib>
#include <vector>

#include "platform/gdi/GdiObject.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/tools/Skinning.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/SkinItem.h"

namespace {

constexpr LRESULT kContainerWantArrows = 1;
constexpr LRESULT kContainerWantTab = 2;
constexpr int kContainerHeadingWeight = 700;

bool ContainerIsTabStop(HWND hWnd)
{
    if (!::IsWindow(hWnd) || !::IsWindowEnabled(hWnd) || !::IsWindowVisible(hWnd))
        return false;
    if (!(GetWindowLongW(hWnd, GWL_STYLE) & WS_TABSTOP))
        return false;
    RECT rc{};
    ::GetWindowRect(hWnd, &rc);
    return rc.right > rc.left && rc.bottom > rc.top;
}

// The tab stops from hFirst through its later siblings; a control parent gives its own.
void ContainerCollectTabStops(HWND hFirst, std::vector<HWND>& ahStops)
{
    for (HWND hWnd = hFirst; hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
        if (GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            ContainerCollectTabStops(::GetWindow(hWnd, GW_CHILD), ahStops);
            continue;
        }
        if (ContainerIsTabStop(hWnd))
            ahStops.push_back(hWnd);
    }
}

} // namespace

VXPoint GetCursorClientPos(const VXBasicWnd* pWnd)
{
    HWND hWnd = VXBasicWnd::GetSafeHwnd(pWnd);
    if (!hWnd)
        return VXPoint();
    POINT pt{};
    GetCursorPos(&pt);
    ::ScreenToClient(hWnd, &pt);
    return VXPoint(pt.x, pt.y);
}

VXContainerWnd::VXContainerWnd()
{
    // Containers draw with the skin: start the engine when nobody has yet.
    if (!GetSkinning(false))
        GetSkinning(true);
}

VXContainerWnd::~VXContainerWnd()
{
    MarkDeleting();
    if (IsWindow() && !m_bNcDestroySeen)
        ::DestroyWindow(m_hWnd);
    DeleteChildren();
}

void VXContainerWnd::DeleteOwned(const VXWndRef& ref)
{
    if (VXSkinItem* pItem = ref.GetItem()) {
        delete pItem;
        return;
    }
    if (VXMessageWnd* pKit = KitObjectFromHandle(ref.GetHwnd()))
        VXMessageWnd::DeleteWhenIdle(pKit);
}

void VXContainerWnd::DeleteChildren()
{
    // Taken out of the list first: what a child's teardown sends must not find it again.
    VXWndRefArray aChildren;
    for (int i = 0; i < children.GetCount(); ++i)
        aChildren.Add(children.GetAt(i));
    children.RemoveAll();
    for (int i = 0; i < aChildren.GetCount(); ++i)
        DeleteOwned(aChildren.GetAt(i));
}

void VXContainerWnd::AddChild(const VXWndRef& ref)
{
    children.Add(ref);
}

int VXContainerWnd::FindChild(const VXWndRef& ref) const
{
    return children.Find(ref);
}

VXSkinItem* VXContainerWnd::GetChildItem(int nIndex) const
{
    return children.GetAt(nIndex).GetItem();
}

VXSkinItem* VXContainerWnd::ItemAtPoint(VXPoint pt) const
{
    for (int i = children.GetCount() - 1; i >= 0; --i) {
        VXSkinItem* pItem = GetChildItem(i);
        if (pItem && pItem->HitTest(pt, true))
            return pItem;
    }
    return nullptr;
}

int VXContainerWnd::ResetItemRects()
{
    for (int i = 0; i < children.GetCount(); ++i) {
        if (VXSkinItem* pItem = GetChildItem(i))
            pItem->SetPosition(0, 0, 0, 0);
    }
    return 1;
}

int VXContainerWnd::RemoveItemChild(VXSkinItem* pItem)
{
    const int nIndex = FindChild(VXWndRef::FromItem(pItem));
    if (nIndex < 0)
        return 0;
    const VXWndRef ref = children.GetAt(nIndex);
    children.RemoveAt(nIndex);
    DeleteOwned(ref);
    return 1;
}

void VXContainerWnd::PaintItems(VXDrawContext& dc, VXPoint ptCursor)
{
    const VXRect rcClip = dc.GetClipRect();
    for (int i = 0; i < children.GetCount(); ++i) {
        VXSkinItem* pItem = GetChildItem(i);
        VXRect rcOverlap;
        if (pItem && VXRect::IntersectRect(&pItem->GetRect(), &rcClip, &rcOverlap))
            pItem->Paint(dc, ptCursor, 0);
    }
}

bool VXContainerWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    DrawBackground(dc, rcClient);
    PaintItems(dc, ptCursor);
    return true;
}

CWString VXContainerWnd::GetChildValueText(const VXWndRef& ref) const
{
    if (VXBasicWnd* pKit = ref.GetRegisteredWnd())
        return pKit->GetValueText();
    const auto it = savedValues.find(ref.GetHwnd());
    return it == savedValues.end() ? CWString() : it->second;
}

int VXContainerWnd::GetChildValueInt(const VXWndRef& ref) const
{
    const CWString str = GetChildValueText(ref);
    std::string strAscii;
    for (int i = 0; i < str.GetLength(); ++i)
        strAscii.push_back(static_cast<char>(str[i] < 128 ? str[i] : '?'));
    return static_cast<int>(std::strtol(strAscii.c_str(), nullptr, 10));
}

int VXContainerWnd::SaveChildValues()
{
    if (!IsWindow())
        return 0;
    savedValues.clear();
    for (int i = 0; i < children.GetCount(); ++i) {
        const VXWndRef ref = children.GetAt(i);
        if (ref.GetKind() == VXWndRef::Window)
            savedValues[ref.GetHwnd()] = GetChildValueText(ref);
    }
    return 1;
}

HFONT VXContainerWnd::GetHeadingFont()
{
    if (!headingFont.Get() && !headingFont.CreateDerivedFont(GetFont(), kContainerHeadingWeight, -1))
        headingFont.CreateDerivedFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), kContainerHeadingWeight,
                                      -1);
    return headingFont.GetFont();
}

HFONT VXContainerWnd::GetHeadingLabelFont()
{
    if (!headingLabelFont.Get() && !headingLabelFont.CreateDerivedFont(GetFont(), -1, -1))
        headingLabelFont.CreateDerivedFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), -1, -1);
    return headingLabelFont.GetFont();
}

bool VXContainerWnd::PreTranslateMessage(MSG* pMsg)
{
    if (!keyboardNavigation || !pMsg || pMsg->message != WM_KEYDOWN)
        return VXSkinWnd::PreTranslateMessage(pMsg);
    const WPARAM nKey = pMsg->wParam;
    if (nKey != VK_TAB && nKey != VK_LEFT && nKey != VK_RIGHT)
        return VXSkinWnd::PreTranslateMessage(pMsg);
    HWND hFocus = ::GetFocus();
    if (!::IsWindow(hFocus) || !(GetWindowLongW(hFocus, GWL_STYLE) & WS_TABSTOP))
        return VXSkinWnd::PreTranslateMessage(pMsg);
    const LRESULT nCode = ::SendMessageW(hFocus, WM_GETDLGCODE, nKey, reinterpret_cast<LPARAM>(pMsg));
    if ((nKey == VK_TAB && (nCode & kContainerWantTab)) || (nKey != VK_TAB && (nCode & kContainerWantArrows)))
        return VXSkinWnd::PreTranslateMessage(pMsg);

    std::vector<HWND> ahStops;
    ContainerCollectTabStops(::GetWindow(m_hWnd, GW_CHILD), ahStops);
    const int nCount = std::max(1, static_cast<int>(ahStops.size()));
    int nCurrent = -1;
    for (size_t i = 0; i < ahStops.size(); ++i) {
        if (ahStops[i] == hFocus)
            nCurrent = static_cast<int>(i);
    }
    int nStep = nKey == VK_RIGHT ? 1 : -1;
    if (nKey == VK_TAB)
        nStep = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
    int nNew = nCurrent + nStep;
    while (nNew < 0)
        nNew += nCount;
    nNew %= nCount;
    if (nNew == nCurrent || nNew >= static_cast<int>(ahStops.size()))
        return VXSkinWnd::PreTranslateMessage(pMsg);
    ::SetFocus(ahStops[nNew]);
    return true;
}

void VXContainerWnd::OnDestroy()
{
    SaveChildValues();
    DeleteChildren();
    VXSkinWnd::OnDestroy();
}
