#pragma once
// CActionWindowPageWaiting: the action-window page "Progress", a waiting display for jobs
// without a page of their own: one status line the job sets from any thread and one button
// ("Cancel", or what the job relabels it to) that tells the job's listener once per press.
// The pane's Close never closes the page: it disables the button and marks the page
// cancelled; the job's client closes the page when the job ends.
// Thread: SetStatusText and IsCancelled from any thread; the rest on the UI thread.

#include <atomic>
#include <mutex>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "ui/main/actionwindow/ActionWindowPageInterface.h"

inline constexpr char16_t kWaitingPageName[] = u"Progress";
// Sent (from the UI thread) or posted (from others) to the page: show the status text.
inline constexpr UINT kWaitingPageShowText = WM_USER + 1;

class IWaitingPageListener {
public:
    virtual ~IWaitingPageListener() = default;
    // The page is going: the listener forgets it.
    virtual void OnPageGone() = 0;
    // The user pressed the button.
    virtual void OnButton() = 0;
};

class CActionWindowPageWaiting : public CActionWindowPageBase {
public:
    static constexpr int c_nStatusId = 1000;
    static constexpr int c_nButtonId = 1001;

    explicit CActionWindowPageWaiting(CActionWindowPane& pane);
    ~CActionWindowPageWaiting() override;

    const char* GetTypeName() const override { return "CActionWindowPageWaiting"; }

    HWND Create(const VXWndRef& refParent) override;
    bool Destroy() override;
    int Update(int nReason) override;
    int SaveChanges() override { return 1; }
    int GetPreferredHeight() override;
    int IsScrollable() override { return 0; }
    void GetTitle(CWString& strTitle) override { strTitle = m_strTitle; }
    int GetIconSize() override { return 16; }
    int GetViewKind() override { return 5; }
    int ConfirmClose() override;

    void SetTitle(const CWString& strTitle) { m_strTitle = strTitle; }
    void SetListener(IWaitingPageListener* pListener) { m_pListener = pListener; }
    // Any thread.
    void SetStatusText(const CWString& strText);
    bool IsCancelled() const { return m_bCancelled.load(); }
    // A new label for the button, enabled again and not cancelled (the job waits for a press).
    void ResetButton(const CWString& strText);
    CWString GetShownText(int nId) const;
    bool IsButtonEnabled() const;
    // The button's press.
    void PressButton();

    void LayoutChildren(VXLayoutRect& area) override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnCommand(UINT nId) override;

private:
    HWND Item(int nId) const;

    IWaitingPageListener* m_pListener = nullptr;
    std::atomic<bool> m_bCancelled{false};
    CWString m_strTitle{u"Waiting"};
    mutable std::mutex m_mutex;
    CWString m_strStatus;
    // The page's window, for other threads' posts (cleared before it goes).
    std::atomic<HWND> m_hPost{nullptr};
};

// The tools that open a "Progress" page know it by this name.
using CActionPage = CActionWindowPageWaiting;
