/*
 * Creates, binds and destroys kit windows. The creation helpers all go through Create, which sets
 * a hook, makes the window, binds the object if the hook has not done so, and marks the window as
 * the object's own. OnCreate then joins the clipboard viewer chain when asked, and OnDestroy
 * leaves it again. Destroy, which the destructor also runs for an owned window, destroys the
 * window before it unbinds the object.
 */
#include "ui/framework/Wnd.h"

#include <optional>

#include "platform/gdi/Icon.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/folders/Folders.h"
#include "system/tools/ToolsModule.h"
#include "system/window/WindowText.h"
#include "ui/framework/ClipboardChain.h"
#include "ui/framework/CreationHook.h"
#include "ui/framework/HandleMap.h"

VXWnd::VXWnd() = default;

VXWnd::~VXWnd()
{
    MarkDeleting();
    // A window that was merely attached is left alone. Virtual calls made from here reach VXWnd's
    // own versions, so a derived class that needs its OnDestroyed must call Destroy earlier.
    if (m_bCreated)
        Destroy();
}

VXMessageWnd* VXWnd::FromHandle(HWND hWnd)
{
    return KitObjectFromHandle(hWnd);
}

bool VXWnd::Destroy()
{
    // Declared outside the block so that the return touches nothing of the object once keep has
    // ended.
    bool bDestroyed = false;
    {
        CKeepAlive keep(this);
        // After WM_NCDESTROY the window is already on its way out.
        if (IsWindow() && !m_bNcDestroySeen)
            bDestroyed = ::DestroyWindow(m_hWnd) != FALSE;
        // Unbound after DestroyWindow, so the messages sent during it still find the object.
        Attach(nullptr);
        m_bCreated = false;
        m_bMouseInside = false;
        if (bDestroyed)
            OnDestroyed();
    }
    return bDestroyed;
}

bool VXWnd::OnCreate(CREATESTRUCTW* /*pCreate*/)
{
    // Children come first: m_bAlive is still false while they are made.
    OnCreateChildren();
    m_bAlive = true;
    if (IsClipboardViewer()) {
        m_refNextClipboardViewer = VXWndRef::FromHwnd(VXSetClipboardViewer(m_hWnd));
        // A separate flag, since the next viewer is null when this window is the last in the
        // chain.
        m_bInClipboardChain = true;
    }
    return true;
}

void VXWnd::OnDestroy()
{
    // The last viewer of the chain has no next one but must still leave, or the chain keeps
    // a dead window.
    if (m_bInClipboardChain) {
        VXChangeClipboardChain(m_hWnd, m_refNextClipboardViewer.GetHwnd());
        m_bInClipboardChain = false;
    }
    OnDestroying();
    m_bAlive = false;
    DefaultProcessing();
}

bool VXWnd::Create(VXWnd* pWnd, DWORD dwExStyle, const CWString& strClassName, const CWString& strWindowName,
                   DWORD dwStyle, UINT nId, void* pCreateParam, bool bRegisterClass, bool bBindEarly, const VXRect& rc,
                   const VXWndRef& refParent)
{
    if (pWnd && pWnd->IsWindow())
        return false;
    if (bRegisterClass)
        RegisterWindowClass(strClassName, KitWindowProc, LoadCursorW(nullptr, IDC_ARROW), CS_DBLCLKS);
    std::optional<CKeepAlive> keep;
    if (pWnd)
        keep.emplace(pWnd);
    // Must be in place before CreateWindowExW, which sends the first messages before it returns.
    VXCreateHook hook(pWnd, bBindEarly);
    HWND hWnd = CreateWindowExW(dwExStyle, strClassName.GetString(), strWindowName.GetString(), dwStyle, rc.left,
                                rc.top, rc.Width(), rc.Height(), refParent.GetHwnd(),
                                reinterpret_cast<HMENU>(static_cast<uintptr_t>(nId)), nullptr, pCreateParam);
    // Still pending means that the hook did not bind the object during the call, so it is bound
    // here.
    if (VXWnd* pPending = hook.TakePending()) {
        pPending->Attach(hWnd);
        if (bBindEarly)
            pPending->Subclass();
    }
    hook.Remove();
    // The window may have failed to appear or may have been destroyed by its own creation
    // handlers.
    if (!pWnd || !pWnd->IsWindow())
        return false;
    // Set last, so IsCreated is still false while OnCreate runs.
    pWnd->m_bCreated = true;
    return true;
}

bool VXWnd::CreateWithClass(VXWnd* pWnd, const CWString& strClassName, const VXWndRef& refParent)
{
    return Create(pWnd, WS_EX_NOACTIVATE, strClassName, CWString(), WS_CHILD | WS_VISIBLE, 0, nullptr, true, true,
                  VXRect(), refParent);
}

bool VXWnd::CreateChildWindow(VXWnd* pWnd, const CWString& strWindowName, const CWString& strClassName, DWORD dwStyle,
                              const VXRect& rc, const VXWndRef& refParent)
{
    return Create(pWnd, WS_EX_NOACTIVATE, strClassName, strWindowName, dwStyle, 0, nullptr, true, true, rc, refParent);
}

bool VXWnd::CreateInPlaceOfDialogItem(VXWnd* pWnd, int nItemId, const CWString& strClassName, UINT nId,
                                      void* pCreateParam, bool bRegisterClass, bool bBindEarly,
                                      const VXWndRef& refParent)
{
    HWND hItem = FindDlgItem(refParent.GetHwnd(), nItemId);
    if (!hItem)
        return false;
    const VXRect rc = VXBasicWnd(hItem).GetWindowRectInParent();
    const bool bCreated = Create(pWnd, 0, strClassName, CWString(),
                                 WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP, nId, pCreateParam,
                                 bRegisterClass, bBindEarly, rc, refParent);
    // The item is hidden only after success, so a failure leaves the dialog as it was. Placing the
    // window right after the item in the Z order gives it the item's Tab position.
    if (bCreated) {
        ::ShowWindow(hItem, SW_HIDE);
        pWnd->SetWindowPos(VXWndRef::FromHwnd(hItem), rc.left, rc.top, rc.Width(), rc.Height(), SWP_SHOWWINDOW);
    }
    return bCreated;
}

bool VXWnd::SetApplicationIcon(const VXWndRef& refWnd, bool bEnable)
{
    if (!bEnable || !CToolsModule::GetLoaded())
        return false;
    // One icon for every window that asks: it lives as long as the process.
    static const HICON s_hIcon = [] {
        const CWString strIcon = FindDataFile(u"Application.ico");
        return strIcon.IsEmpty()
                   ? nullptr
                   : static_cast<HICON>(LoadImageW(nullptr, strIcon.GetString(), IMAGE_ICON, 32, 32, LR_LOADFROMFILE));
    }();
    // The small icon stays empty: the system scales the large one.
    ::SendMessageW(refWnd.GetHwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(s_hIcon));
    ::SendMessageW(refWnd.GetHwnd(), WM_SETICON, ICON_SMALL, 0);
    return true;
}

bool VXWnd::IsPointerOver(VXPoint pt, const VXRect& rc) const
{
    // GetFocus is null when the focus belongs to another thread's windows.
    return m_bMouseInside && VXRect::PtInRect(&rc, pt.x, pt.y) && ::GetFocus() != nullptr;
}
