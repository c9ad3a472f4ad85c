#pragma once
// VXMessageWnd: a kit window object bound to one window handle. The kit's window procedure
// finds the object through the handle map and calls WindowProc, which runs the handlers
// registered at run time (per message, per child command id, per child change notice) and
// then the dispatcher: one switch that decodes each message once and calls its virtual
// handler. Every handler's base version does the default processing (the previous window
// procedure with the current message), so a class overrides only what it cares about.
//
// Lifetime: an object is never freed while one of its handlers runs. Owners release kit
// objects through VXWndPtr (or DeleteWhenIdle); a release made while a handler of the object
// is on the stack (a handler that closes its own window, a nested SendMessage that destroys
// it, a child that destroys its parent) waits until the outermost handler has returned.
// Deleting a busy object directly is a bug and asserts.
//
// Thread: the window's thread (the UI thread); the handle map may be read from any thread.

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/ThreadChecker.h"
#include "platform/window/WinUser.h"
#include "ui/framework/BasicWnd.h"
#include "ui/framework/KitMessages.h"

struct NMHDR;

class VXMessageWnd : public VXBasicWnd {
public:
    using FHandler = std::function<void()>;
    using FMessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;

    VXMessageWnd();
    ~VXMessageWnd() override;

    const char* GetTypeName() const override { return "VXMessageWnd"; }
    // Rebinds the handle map: the old handle is removed, the new one registered with this
    // object (replacing another object); the window's procedure is not touched.
    void Attach(HWND hWnd) override;

    // Installs the kit window procedure over the window's own (kept as the previous
    // procedure); nothing for a window that already answers the kit test.
    bool Subclass();
    // Puts the previous procedure back, or when another procedure has been installed over
    // the kit's since, leaves a forwarding entry so the window's messages still reach it.
    bool Unsubclass();
    // Removes queued messages of this number for this window (all, or one); true when any.
    bool RemovePendingMessages(UINT nMessage, bool bAll);

    virtual bool PreTranslateMessage(MSG* pMsg);
    // The handler table, then the dispatcher.
    virtual LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam);
    // False keeps every message from the previous procedure.
    virtual bool AllowDefaultProcessing() { return true; }

    // Registration of run-time handlers; records keep their order and live with the object.
    void AddCommandHandler(const VXWndRef& refChild, FHandler fnHandler);
    void AddComboHandler(const VXWndRef& refChild, FHandler fnHandler);
    void AddEditHandler(const VXWndRef& refChild, FHandler fnHandler);
    void AddReportHandler(const VXWndRef& refChild, FHandler fnHandler);
    void AddMessageHandler(UINT nMessage, FMessageHandler fnHandler);

    // The previous procedure with the current message; 0 when default processing is off.
    LRESULT DefaultProcessing();
    UINT GetCurrentMessage() const { return m_nCurMsg; }
    WPARAM GetCurrentWParam() const { return m_nCurWParam; }
    LPARAM GetCurrentLParam() const { return m_nCurLParam; }
    WNDPROC GetPrevWndProc() const { return m_pfnPrevWndProc; }
    bool IsAlive() const { return m_bAlive; }
    // The dispatcher alone, for windows that skip the handler table.
    LRESULT Dispatch(UINT nMessage, WPARAM wParam, LPARAM lParam);

    // Frees the object now, or once the outermost of its running handlers has returned.
    static void DeleteWhenIdle(VXMessageWnd* pWnd);
    // Handlers (and kit operations) of this object on the stack.
    int GetBusyDepth() const { return m_nBusy; }

    // The kit window procedure's step for a bound object: saves the current message, runs
    // WindowProc and restores the outer message on the object registered afterwards.
    static LRESULT RunBound(VXMessageWnd* pWnd, HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam);

protected:
    // Keeps the object alive across a call that may release it (see DeleteWhenIdle).
    class CKeepAlive {
    public:
        explicit CKeepAlive(VXMessageWnd* pWnd) : m_pWnd(pWnd) { ++m_pWnd->m_nBusy; }
        ~CKeepAlive();
        CKeepAlive(const CKeepAlive&) = delete;
        CKeepAlive& operator=(const CKeepAlive&) = delete;

    private:
        VXMessageWnd* m_pWnd;
    };

    // ---- Message handlers; each base does the default processing unless noted.
    // False makes creation fail (-1).
    virtual bool OnCreate(CREATESTRUCTW* pCreate);
    virtual void OnDestroy();
    // Base: Destroy.
    virtual void OnClose();
    virtual void OnNcDestroy();
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnShowWindow(WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(UINT_PTR nId);
    // False (the base): the dispatcher paints through OnPaintDC between BeginPaint and EndPaint.
    virtual bool OnPaint();
    virtual void OnPaintDC(PAINTSTRUCT* pPaint);
    virtual LRESULT OnEraseBackground(HDC hDC);
    virtual void OnMouseMove(VXPoint pt);
    virtual void OnLButtonDown(VXPoint pt);
    virtual void OnLButtonUp(VXPoint pt);
    virtual void OnMButtonDown(VXPoint pt);
    virtual void OnMButtonUp(VXPoint pt);
    virtual void OnRButtonDown(VXPoint pt);
    virtual void OnRButtonUp(VXPoint pt);
    virtual void OnXButtonDown(VXPoint pt, UINT nButton);
    virtual void OnXButtonUp(VXPoint pt, UINT nButton);
    virtual void OnLButtonDblClk(VXPoint pt);
    // The delta is the unsigned 16-bit high word (65416 for -120); the point is in client
    // coordinates.
    virtual void OnMouseWheel(UINT nDelta, VXPoint ptClient);
    virtual void OnMouseHWheel(UINT nDelta, VXPoint ptClient);
    virtual void OnCaptureChanged(const VXWndRef& refGaining);
    // WM_MOUSELEAVE, after TrackMouseEvent: the pointer left the window's client area.
    virtual void OnTrackedMouseLeave() { DefaultProcessing(); }
    virtual LRESULT OnNcHitTest(VXPoint ptScreen);
    virtual void OnNcMouseMove(VXPoint ptScreen);
    virtual void OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags);
    virtual void OnKeyUp(UINT nKey, UINT nRepeat, UINT nFlags);
    virtual void OnChar(UINT nChar, UINT nRepeat, UINT nFlags);
    virtual void OnVScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar);
    virtual void OnHScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar);
    // True when handled (0); false (the base) gives the default processing's result.
    virtual bool OnContextMenu(const VXWndRef& refWnd, VXPoint ptScreen);
    virtual void OnSetFocus(const VXWndRef& refLosing);
    virtual void OnKillFocus(const VXWndRef& refReceiving);
    virtual void OnActivateApp(WPARAM wParam, LPARAM lParam);
    virtual void OnActivate(UINT nState, const VXWndRef& refOther, bool bMinimized);
    virtual LRESULT OnNcActivate(bool bActive);
    // True sets the cursor (1); false (the base) gives the default processing's result.
    virtual bool OnSetCursor(const VXWndRef& refWnd, int nHitCode, UINT nMouseMessage);
    virtual LRESULT OnGetFont();
    virtual void OnGetMinMaxInfo(MINMAXINFO* pInfo);
    virtual LRESULT OnGetDlgCode();
    virtual void OnDrawClipboard();
    virtual void OnChangeCBChain(const VXWndRef& refRemoved, const VXWndRef& refNext);
    virtual LRESULT OnQueryEndSession();
    virtual void OnEndSession(bool bEnding);
    virtual LRESULT OnPowerBroadcast(WPARAM nEvent);
    virtual LRESULT OnDeviceChange(WPARAM nEvent, LPARAM nData);
    virtual void OnDisplayChange(UINT nBitsPerPixel, UINT cx, UINT cy);
    virtual void OnSysColorChange();
    virtual void OnHotKey(WPARAM nId, LPARAM lParam);
    virtual LRESULT OnAppCommand(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnSysCommand(WPARAM wParam, LPARAM lParam);
    // Base: 0, without default processing.
    virtual LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam);
    // Base: the command handler registered for the id.
    virtual void OnCommand(UINT nId);
    // The following command and notice handlers do nothing in the base.
    virtual void OnAcceleratorCommand(UINT nId);
    virtual void OnDoubleClickCommand(UINT nId);
    virtual void OnEditChangeCommand(UINT nId);
    virtual void OnEditKillFocusCommand(UINT nId);
    virtual void OnSelChangeCommand(UINT nId);
    virtual void OnNotify(UINT_PTR nIdFrom, UINT nCode, NMHDR* pHeader, LRESULT* pResult);
    // Base of these three: for code 1, the handler registered for the sender.
    virtual void OnReportNotify(VXMessageWnd* pSender, UINT nCode);
    virtual void OnEditNotify(VXMessageWnd* pSender, UINT nCode);
    virtual void OnComboNotify(VXMessageWnd* pSender, UINT nCode);
    virtual void OnPrivateNotify(VXMessageWnd* pSender, UINT nCode);
    virtual void OnStepNotify(VXMessageWnd* pSender, UINT nCode);

    // From the destructor of a derived class: what its teardown sends can no longer release it.
    void MarkDeleting();

    // Set between WM_CREATE and WM_DESTROY (by VXWnd): commands and notices are dispatched.
    bool m_bAlive = false;
    // The window's WM_NCDESTROY has been seen: the handle is on its way out.
    bool m_bNcDestroySeen = false;

private:
    enum class EHandlerKind { Command = 0, Combo = 1, Edit = 2, Report = 3, Message = 4 };
    struct SHandlerRecord {
        EHandlerKind eKind;
        UINT nMessage;
        UINT nId;
        const VXMessageWnd* pTarget;
        FHandler fnNoArgs;
        FMessageHandler fnWords;
    };

    WNDPROC m_pfnPrevWndProc;
    UINT m_nCurMsg = 0;
    WPARAM m_nCurWParam = 0;
    LPARAM m_nCurLParam = 0;
    std::vector<std::unique_ptr<SHandlerRecord>> m_aHandlers;
    CThreadChecker m_threadChecker;
    int m_nBusy = 0;
    bool m_bDeletePending = false;
    bool m_bDeleting = false;

    void AddNoticeHandler(EHandlerKind eKind, const VXWndRef& refChild, FHandler fnHandler);
    void RunNoticeHandler(EHandlerKind eKind, const VXMessageWnd* pSender, UINT nCode);
    static void RunRecord(const SHandlerRecord& record);
    LRESULT DispatchCommand(WPARAM wParam);
    LRESULT DispatchSetCursor(WPARAM wParam, LPARAM lParam);
    void ReleaseIfIdle();
};

// Releases a kit object through DeleteWhenIdle: the owner of choice for kit windows.
struct VXWndReleaser {
    void operator()(VXMessageWnd* pWnd) const { VXMessageWnd::DeleteWhenIdle(pWnd); }
};
template <typename T>
using VXWndPtr = std::unique_ptr<T, VXWndReleaser>;

template <typename T, typename... TArgs>
VXWndPtr<T> MakeVXWnd(TArgs&&... args)
{
    return VXWndPtr<T>(new T(std::forward<TArgs>(args)...));
}
