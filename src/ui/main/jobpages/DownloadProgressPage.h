#pragma once
// CActionWindowPageDownloadProgress: the page "Download" follows the download queue: its two
// progress lines and its fraction done on each progress report, "Complete" when the queue
// finished. Its button cancels every download (the queue asks first) and, once nothing is
// left, closes the page; the pane's Close works only after the queue finished. (The host redraws the
// views once the page is gone.)
// Thread: the UI thread.

#include "ui/main/jobpages/ProgressPage.h"

inline constexpr const char16_t* kDownloadPageName = u"Download";

class CActionWindowPageDownloadProgress : public CJobProgressPage {
public:
    explicit CActionWindowPageDownloadProgress(CActionWindowPane& pane);

    const char* GetTypeName() const override { return "CActionWindowPageDownloadProgress"; }
    bool IsCompleted() const { return m_bCompleted; }

    int Update(int nReason) override;
    void GetTitle(CWString& strTitle) override;
    int ConfirmClose() override { return m_bCompleted ? 1 : 0; }

    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;

private:
    void OnProgress();
    void OnFinished(intptr_t nParam);
    void OnButton();

    bool m_bCompleted = false;
};
