#pragma once
// CActionWindowPane: one pane of the action window: a skinned header (title and up to three
// buttons: Back, Tools, and Close or Minimize/Restore) above its page, which sits in a scroll
// container. The pane makes its page by name through the page factory, hands it commands,
// drops, clicks and focus, saves its pending edits in a library change group at the right
// moments, and reports its height to the host (CActionWindows).
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "ui/framework/ItemHostWnd.h"
#include "ui/main/actionwindow/ActionWindowGeometry.h"
#include "ui/main/actionwindow/ActionWindowPageInterface.h"
#include "ui/main/drop/DropTargetHost.h"

class CActionWindows;
class CMediaInfoArray;
class CScrollContainerWnd;

inline constexpr UINT_PTR kActionPaneBlinkTimer = 100;
inline constexpr UINT kActionPaneBlinkMs = 500;
inline constexpr int kActionPaneBlinkEndMs = 2500;

class CActionWindowPane : public VXItemHostWnd, public IVXActionWindowPageOwner, public CDropTargetHost {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Owner Draw Class";

    CActionWindowPane(CActionWindows& owner, const CWString& strName, const CWString& strParameter);
    ~CActionWindowPane() override;

    const char* GetTypeName() const override { return "CActionWindowPane"; }
    // The pane window under the owner, its page (with the files dropped on it when given) and
    // its router registration; false when the window could not be made.
    bool CreatePane(const CMediaInfoArray* pFiles);
    // The factory and the header; the page goes into a new scroll container.
    void CreatePage(const CMediaInfoArray* pFiles);

    CActionWindows& GetOwner() const { return owner; }
    const CWString& GetName() const { return name; }
    const CWString& GetParameter() const { return parameter; }
    // The page while its window exists, else null: every call into the page goes through this.
    IActionWindowPage* GetLivePage() const;
    CActionWindowPageBase* GetPageWindow() const { return page.get(); }
    CScrollContainerWnd* GetScroller() const { return scroller.get(); }

    int UpdatePage(int nReason);
    void UpdateIfExpanded();
    // Pages call this after their preferred height changed.
    void RelayoutIfExpanded();
    // 0 unless the pane may save now (expanded, updated once, not saving or updating).
    int SaveChanges(bool bSendUpdate, bool bUpdateAfter);
    // Whether the pane may save: the page window exists, it is expanded and updated, and
    // neither a save nor an update runs.
    bool MaySave() const;
    // Saves the page's edits inside a library change group (threshold 100); true when the
    // group was confirmed. Callers check MaySave first.
    bool SaveInChangeGroup();
    int GetHeight();
    void GetTitle(CWString& strTitle) const;
    int GetIndex() const;
    bool IsExpanded() const;
    void BringIntoView();
    void Invalidate();
    // A page closing itself: when it may, the close message is posted to the owner. 1 posted.
    int RequestClose();
    // Drops the files on the page as a drop at the default point would.
    int DropFiles(const CMediaInfoArray& files);
    // Builds and shows the pane menu at the screen point.
    void ShowMenu(VXPoint ptScreen);
    void OnHeaderItem(int nItem);

    bool IsMinimisedByUser() const { return minimisedByUser; }
    void SetMinimisedByUser(bool bMinimised) { minimisedByUser = bMinimised; }
    bool IsSaving() const { return saving; }
    bool IsUpdating() const { return updating; }
    bool WasUpdated() const { return updated; }
    int GetBlinkClock() const { return blinkClock; }
    bool IsHeaderDim() const;
    const RECT& GetItemRect(int nItem) const { return m_arcItems[static_cast<size_t>(nItem)]; }
    CWString GetItemToolTip(int nItem) const;
    // One step of the header blink (timer 100).
    void OnBlinkTick();

    // IVXActionWindowPageOwner
    HWND GetOwnerWindow() const override;
    bool PreTranslateForPage(MSG* pMsg) override;
    void PaintPageBackground(VXDrawContext& dc, const VXRect& rcScreen) override;

    // CDropTargetHost: the page describes and takes drops on the pane.
    int FillTransferChoices(CTransferData& transfer) override;
    int ExecuteTransfer(CTransferData& transfer) override;
    void OnDragEnter() override { Invalidate(); }
    void OnDragLeave() override { Invalidate(); }

    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    void LayoutChildren(VXLayoutRect& area) override;
    CWString GetToolTipText(VXPoint pt) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void OnTimer(UINT_PTR nId) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnSetFocus(const VXWndRef& refLosing) override;
    void OnDestroy() override;

private:
    int ItemAt(VXPoint pt) const;
    // The right-click rules; true when the pane menu opened.
    bool OpenMenuOnRightClick(const MSG& msg);
    void DrawHeader(VXDrawContext& dc, const VXRect& rcClient);

    CActionWindows& owner;
    CWString name;
    CWString parameter;
    VXWndPtr<CScrollContainerWnd> scroller;
    VXWndPtr<CActionWindowPageBase> page;
    bool saving = false;
    bool updating = false;
    bool updated = false;
    int blinkClock = -1;
    bool minimisedByUser = false;
    std::vector<RECT> m_arcItems = std::vector<RECT>(PaneItemCount, RECT{0, 0, 0, 0});
    RECT m_rcHeader{};
    RECT m_rcPage{};
};
