#pragma once
// The headers over the lists of two kinds of running jobs:
// - CDownloadViewHeaderWnd (the downloads place): while downloads are queued, their progress
//   line and the buttons "Cancel Download" (every download, after asking) and "Create
//   Playlist" (a new playlist of the listed files); always the fixed description.
// - CVideoConverterViewHeaderWnd (the video converter place): the converter's status line and,
//   while it converts, "Cancel Conversion", which stops it.
// Both refresh on the job notices 34033 and 34034 and update their status line in place on
// those and 34035; their buttons have tooltips. The jobs are the job services' downloads and
// conversions.
// Thread: the UI thread.

#include <vector>

#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/jobpages/JobServices.h"

class CSkinButtonItem;

// The job notices besides the download ones of the job services.
inline constexpr int kNotifyJobChanged = 34034;

class CDownloadViewHeaderWnd final : public CViewHeaderWnd {
public:
    const char* GetTypeName() const override { return "CDownloadViewHeaderWnd"; }
    int Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd) override;
    int InternalUpdateUI(int nFlag) override;
    int GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight) override;
    CWString GetDefaultImage() override { return u"image:ViewHeaderDownload"; }
    int IsUpdateNotification(int nCode, intptr_t nParam) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    CWString GetToolTipText(VXPoint pt) override;

    CSkinButtonItem* GetCancelButton() const { return m_pCancel; }
    CSkinButtonItem* GetPlaylistButton() const { return m_pPlaylist; }

protected:
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void CreatePlaylistOfList();

    CSkinButtonItem* m_pCancel = nullptr;
    CSkinButtonItem* m_pPlaylist = nullptr;
};

class CVideoConverterViewHeaderWnd final : public CViewHeaderWnd {
public:
    const char* GetTypeName() const override { return "CVideoConverterViewHeaderWnd"; }
    int Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd) override;
    int InternalUpdateUI(int nFlag) override;
    int GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight) override;
    CWString GetDefaultImage() override { return u"image:ViewHeaderDownload"; }
    int IsUpdateNotification(int nCode, intptr_t nParam) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    CWString GetToolTipText(VXPoint pt) override;

    CSkinButtonItem* GetCancelButton() const { return m_pCancel; }

protected:
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CSkinButtonItem* m_pCancel = nullptr;
};

// The downloads' (kind 20) and the video converter's (kind 27) headers (start-up, after
// InstallViewHeaderMakers).
void InstallTaskViewHeaders();
