#pragma once
// CActionWindowPage: the base of the pages of the action window (the side panel's navigation,
// now playing, burning, device and progress pages). Its owner, an action-window pane, creates,
// destroys and drives it; the page registers with the command router while it lives, paints
// over the pane's own background, lets the pane pre-translate its messages, can swallow
// Enter and Escape before its children see them, and asks the pane to close it with the
// registered message "Halvora: Close Action Window".
// IVXActionWindowPageOwner: what a page needs of its pane.
// Thread: the UI thread.

#include "ui/framework/ItemHostWnd.h"

class IVXActionWindowPageOwner {
public:
    virtual ~IVXActionWindowPageOwner() = default;
    virtual HWND GetOwnerWindow() const = 0;
    // True when the pane consumed the message.
    virtual bool PreTranslateForPage(MSG* pMsg) = 0;
    // Paints the pane's background for the screen rectangle into the context.
    virtual void PaintPageBackground(VXDrawContext& dc, const VXRect& rcScreen) = 0;
};

class CActionWindowPage : public VXItemHostWnd {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Owner Draw Class";
    static constexpr const char16_t* c_pszCloseMessage = u"Halvora: Close Action Window";

    explicit CActionWindowPage(IVXActionWindowPageOwner* pOwner) : owner(pOwner) {}
    ~CActionWindowPage() override;

    const char* GetTypeName() const override { return "CActionWindowPage"; }

    // The page's window under the parent, registered with the router; null when it failed.
    virtual HWND Create(const VXWndRef& refParent);
    // Unregisters from the router, then destroys the window.
    bool Destroy() override;
    // 1 when the page swallows dialog keys and the message is Enter or Escape going down.
    virtual int WantsDialogKey(const MSG* pMsg) const;
    virtual int PreTranslateByOwner(MSG* pMsg);
    // Posts the close message to the owner's window (wParam: the owner).
    virtual void RequestClose();
    static UINT GetCloseMessage();

    bool PreTranslateMessage(MSG* pMsg) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    IVXActionWindowPageOwner* owner;
    HWND pageWindow = nullptr;
    bool wantsDialogKeys = false;
};
