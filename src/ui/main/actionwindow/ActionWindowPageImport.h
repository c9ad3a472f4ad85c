#pragma once
// CActionWindowPageImport: the action-window page "Synchronize Library" ("Importing Media"):
// the status and detail lines of a running import and its Cancel button.
// CImportProgress: the import's side of the page, called from the import's worker thread. The
// worker and the page share it, so a call that comes in after the page went (its pane closed,
// the program closing) lands in the shared state and shows nowhere. Texts are kept under a
// lock and handed to the page by tasks posted to the UI thread; every detail text is kept, and
// the detail line is repainted at most every 30 ms on the settable clock (a text that came
// sooner shows once that time is up).
// While the import runs, closing the pane cancels the import and keeps the pane: the worker
// closes it when it stops.
// Thread: CImportProgress's import operations from any thread; the page on the UI thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "ui/main/actionwindow/ActionWindowPageInterface.h"

inline constexpr char16_t kImportPageName[] = u"Synchronize Library";
inline constexpr uint64_t kImportDetailIntervalMs = 30;

class CActionWindowPageImport;

class CImportProgress : public std::enable_shared_from_this<CImportProgress> {
public:
    // ---- The import's operations (any thread)
    // The page closes itself (once it exists); the import is over.
    void Close();
    CWString GetStatus() const;
    void SetStatus(const CWString& strText);
    void SetDetail(const CWString& strText);
    // Marks the import cancelled and disables the Cancel button.
    void Cancel();
    bool IsCancelled() const { return m_bCancelled.load(); }
    void EnableCancel();
    void DisableCancel();

    // ---- The page's side (UI thread)
    CWString GetDetail() const;
    bool IsCancelEnabled() const { return m_bCancelEnabled.load(); }
    bool IsClosed() const { return m_bClosed.load(); }
    // The page shows the state from now on; null when it goes.
    void AttachPage(CActionWindowPageImport* pPage);
    // Shows the texts on the page; the detail line only when its interval is up, else once it is.
    void ShowOnPage();

private:
    // Asks the UI thread to show the state (one request pending at a time).
    void PostShow();

    mutable std::mutex m_mutex;
    CWString m_strStatus;
    CWString m_strDetail;
    bool m_bShowPosted = false;
    std::atomic<bool> m_bCancelled{false};
    std::atomic<bool> m_bCancelEnabled{true};
    std::atomic<bool> m_bClosed{false};
    // UI thread only.
    CActionWindowPageImport* m_pPage = nullptr;
    uint64_t m_nLastDetailTick = 0;
    CWString m_strShownDetail;
};

class CActionWindowPageImport : public CActionWindowPageBase {
public:
    static constexpr int c_nStatusId = 1000;
    static constexpr int c_nDetailId = 1001;
    static constexpr int c_nCancelId = 1002;
    static constexpr UINT_PTR c_nDetailTimer = 1;

    explicit CActionWindowPageImport(CActionWindowPane& pane);
    ~CActionWindowPageImport() override;

    const char* GetTypeName() const override { return "CActionWindowPageImport"; }

    HWND Create(const VXWndRef& refParent) override;
    int Update(int /*nReason*/) override { return 1; }
    int GetPreferredHeight() override;
    int IsScrollable() override { return 0; }
    void GetTitle(CWString& strTitle) override;
    int ConfirmClose() override;

    const std::shared_ptr<CImportProgress>& GetProgress() const { return m_spProgress; }
    // The texts and the button as the state says (UI thread).
    void ShowTexts(const CWString& strStatus, const CWString* pDetail, bool bCancelEnabled);
    // The detail line is due again in nMs.
    void ShowDetailLater(uint64_t nMs);
    CWString GetShownText(int nId) const;

    void LayoutChildren(VXLayoutRect& area) override;

protected:
    void OnCommand(UINT nId) override;
    void OnTimer(UINT_PTR nId) override;

private:
    HWND Item(int nId) const;

    std::shared_ptr<CImportProgress> m_spProgress;
    // The status line's bold face of the default font.
    HFONT m_hBoldFont = nullptr;
};

// Opens (or brings forward) the page in the running program's action window and gives the
// progress its import drives; null without an action window. UI thread.
std::shared_ptr<CImportProgress> OpenImportProgressPage();
