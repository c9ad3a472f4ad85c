#pragma once
// The "Rip Disc" pane's progress pages. Both start their rip themselves once they are a
// second old (a start asked for earlier waits on a 500 ms timer), follow the ripper's
// notifications, and ask before a running rip is cancelled.
// CActionWindowPageDVDRipProgress ("DVD..." parameter): a failed start says so with its reason
// and stays; a cancelled rip closes the page; after "Complete." the status line rips again.
// CActionWindowPageCDRipProgress (any other parameter): a speed label beside the bar, the rip
// queue's two status lines, "Click here to restart ripping" after a disc is complete, and a
// start that is retried every two seconds while the ripper asks for a disc.
// Thread: the UI thread.

#include <cstdint>
#include <optional>

#include "ui/main/jobpages/ProgressPage.h"

class CActionWindows;

inline constexpr const char16_t* kRipPageName = u"Rip Disc";
inline constexpr const char16_t* kDVDRipPrefix = u"DVD";

// A rip page's delayed start: before the page is a second old, Start waits for this timer.
class CRipProgressPage : public CJobProgressPage {
public:
    static constexpr UINT_PTR kRetryTimer = 1;
    static constexpr UINT_PTR kStartTimer = 2;
    static constexpr UINT kStartDelayMs = 500;

    explicit CRipProgressPage(CActionWindowPane& pane);

    HWND Create(const VXWndRef& refParent) override;
    bool Destroy() override;
    int Update(int /*nReason*/) override { return 1; }
    int Start() override;
    void GetTitle(CWString& strTitle) override;
    int GetViewKind() override;

protected:
    void OnTimer(UINT_PTR nId) override;
    virtual void StartNow() = 0;
    // What the page shows while its start waits for the timer.
    virtual void ShowInitializing();
    virtual void OnRetryTimer() {}
    bool AskCancel(const char16_t* pszQuestion);
    // 34007 with the rip mask, posted.
    static void PostUpdateRipViews();

private:
    uint64_t m_nCreatedTicks = 0;
};

class CActionWindowPageDVDRipProgress : public CRipProgressPage {
public:
    explicit CActionWindowPageDVDRipProgress(CActionWindowPane& pane);

    const char* GetTypeName() const override { return "CActionWindowPageDVDRipProgress"; }
    HWND Create(const VXWndRef& refParent) override;
    bool Destroy() override;
    int ConfirmClose() override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;

protected:
    void StartNow() override;

private:
    void ShowFailure(const CWString& strReason);
};

class CActionWindowPageCDRipProgress : public CRipProgressPage {
public:
    explicit CActionWindowPageCDRipProgress(CActionWindowPane& pane);
    ~CActionWindowPageCDRipProgress() override;

    const char* GetTypeName() const override { return "CActionWindowPageCDRipProgress"; }
    HWND Create(const VXWndRef& refParent) override;
    int QueryValue(int nFirst, int nSecond, int nThird, CWString& strText) override;
    int ConfirmClose() override;
    void LayoutChildren(VXLayoutRect& area) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;

    CSkinTextItem* GetSpeedItem() const { return m_pSpeed; }
    // The rip's status line and the line below it (the restart link after a complete disc).
    CSkinTextItem* GetRipStatusItem() const { return GetTitleItem(); }
    CSkinTextItem* GetSecondLineItem() const { return GetStatusItem(); }

protected:
    void StartNow() override { StartRip(false); }
    void ShowInitializing() override { SetRipStatus(u"Initializing for rip..."); }
    void OnRetryTimer() override;

private:
    void StartRip(bool bRestart);
    // The status line, unless the rip was cancelled ("Cancelling..." stays).
    void SetRipStatus(const CWString& strText);
    void CancelOrClose();
    void Restart();

    CSkinTextItem* m_pSpeed = nullptr;
};

// "Ripping - Show Recently Ripped Playlist After Ripping": the active view tab shows the
// recently ripped files.
void ShowRecentlyRippedWhenAsked();

// The "Rip Disc" pane as the check of a newly inserted disc asks it: none when the action
// window has no such pane; else whether its page says its rip goes on to the next disc by itself
// (its answer to query 0), false when the page has no window or gives no answer.
std::optional<bool> QueryShownRipPageAutoRip(const CActionWindows* pActions);
