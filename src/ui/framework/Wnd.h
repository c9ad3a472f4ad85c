#pragma once
// VXWnd: the kit window that creates its own window. Creation can bind the object before
// the window's first message (a creation hook on the calling thread), so WM_GETMINMAXINFO,
// WM_NCCREATE and WM_CREATE reach the object's handlers; a standard class created this way
// is subclassed, keeping its class procedure for the default processing.
// Thread: the UI thread. Creations on different threads never take each other's object.

#include "core/WString.h"
#include "ui/framework/MessageWnd.h"

class VXSkinItem;

class VXWnd : public VXMessageWnd {
public:
    VXWnd();
    // Destroys the window it created (and never another's).
    ~VXWnd() override;

    const char* GetTypeName() const override { return "VXWnd"; }
    // DestroyWindow when the window is alive, then unbinds; OnDestroyed when it was destroyed
    // here. Returns the DestroyWindow result (false when the window was already gone).
    bool Destroy() override;

    static VXMessageWnd* FromHandle(HWND hWnd);

    // True when the object ends up with a live window; false at once when it already has one.
    static bool Create(VXWnd* pWnd, DWORD dwExStyle, const CWString& strClassName, const CWString& strWindowName,
                       DWORD dwStyle, UINT nId, void* pCreateParam, bool bRegisterClass, bool bBindEarly,
                       const VXRect& rc, const VXWndRef& refParent);
    // WS_EX_NOACTIVATE, WS_CHILD | WS_VISIBLE, no name, id 0, the class registered, bound early.
    static bool CreateWithClass(VXWnd* pWnd, const CWString& strClassName, const VXWndRef& refParent);
    static bool CreateChildWindow(VXWnd* pWnd, const CWString& strWindowName, const CWString& strClassName,
                                  DWORD dwStyle, const VXRect& rc, const VXWndRef& refParent);
    // Takes the place (rectangle and Tab position) of the parent's item nItemId, which is hidden.
    static bool CreateInPlaceOfDialogItem(VXWnd* pWnd, int nItemId, const CWString& strClassName, UINT nId,
                                          void* pCreateParam, bool bRegisterClass, bool bBindEarly,
                                          const VXWndRef& refParent);
    // With bEnable and the tools module loaded, the data files' "Application.ico" becomes the
    // window's large icon (WM_SETICON) and its small one is cleared; true. Else false.
    static bool SetApplicationIcon(const VXWndRef& refWnd, bool bEnable);

    bool IsCreated() const { return m_bCreated; }

    // Called from the kit's WM_DESTROY handling, before the window stops being alive.
    virtual void OnDestroying() {}
    // Called from the kit's WM_CREATE handling, before the window becomes alive.
    virtual void OnCreateChildren() {}
    // Called by Destroy after DestroyWindow succeeded.
    virtual void OnDestroyed() {}
    virtual void OnClick(VXPoint /*pt*/) {}
    virtual void OnTripleClick(VXPoint /*pt*/) {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual int GetCursorId(VXPoint /*pt*/) { return 0; }
    virtual bool IsClipboardViewer() { return false; }
    virtual VXSkinItem* ItemFromPoint(VXPoint /*pt*/) { return nullptr; }
    // Shows the item's menu and returns when it has ended.
    virtual bool OnItemAutoMenu(VXSkinItem* /*pItem*/) { return false; }

    // The item's menu opens after nDelay ms of hover (1 ms when another is open, which
    // closes first).
    void ArmItemMenu(VXSkinItem* pItem, UINT nDelay);
    void OnItemMenuTimer();
    // Closes the open item menu once the pointer has been away from the item and the menu
    // for more than 750 ms, or at once when forced.
    void CheckItemMenu(bool bForce);
    VXSkinItem* GetMenuItem() const { return m_pMenuItem; }
    bool IsMouseInside() const { return m_bMouseInside; }
    // The pointer is inside the window, at the point within the rectangle (left and top
    // inclusive), and the keyboard focus is in this program.
    bool IsPointerOver(VXPoint pt, const VXRect& rc) const;

    // The cursor chosen at the last WM_SETCURSOR (0: the class cursor). SetCursorId shows the
    // system cursor of the id; an id that names none leaves the pointer's cursor as it is.
    static int GetLastCursorId();
    static void SetCursorId(int nCursorId);
    // Where the pointer was when an item menu last ended (screen coordinates).
    static VXPoint GetLastMenuCursorPos();
    static void ResetLastMenuCursorPos();

protected:
    bool OnCreate(CREATESTRUCTW* pCreate) override;
    void OnDestroy() override;
    bool OnSetCursor(const VXWndRef& refWnd, int nHitCode, UINT nMouseMessage) override;
    void OnMouseMove(VXPoint pt) override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnLButtonDblClk(VXPoint pt) override;
    void OnTimer(UINT_PTR nId) override;
    void OnTrackedMouseLeave() override;
    void OnChangeCBChain(const VXWndRef& refRemoved, const VXWndRef& refNext) override;

    bool m_bCreated = false;
    bool m_bMouseInside = false;
    VXPoint m_ptPendingClick{-1, -1};
    VXPoint m_ptLastDoubleClick;
    ULONGLONG m_nLastDoubleClickTime = 0;
    VXWndRef m_refNextClipboardViewer;
    bool m_bInClipboardChain = false;
    VXSkinItem* m_pMenuItem = nullptr;
    VXSkinItem* m_pPendingMenuItem = nullptr;
    ULONGLONG m_nMenuShownTime = 0;

private:
    void OnLeavePoll();
    // The pointer inside the window: a pointer resting over the window itself stops the poll
    // and has the window system say when it leaves instead.
    void RestLeavePoll(VXPoint ptCursor);

    // Where the last leave poll found the pointer, and whether the poll rests meanwhile.
    VXPoint m_ptLeavePoll{-1, -1};
    bool m_bLeavePollResting = false;
    VXPoint CursorInClient() const;
};
