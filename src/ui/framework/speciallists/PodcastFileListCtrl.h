#pragma once
// CZNPodcastFileListCtrl: the file list of the podcast views. Its rows are episodes, some
// downloaded and some only announced by their feed (record flag 0x400 without 0x1). It asks
// the podcasting engine to download episodes (command 26012, offered in the file menu while an
// announced episode is among the files), cancels running downloads before it deletes
// episodes, and loads its rows synchronously in the view's order.
// Thread: the UI thread.

#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/speciallists/SpecialListServices.h"

inline constexpr int kPodcastCmdDownload = 26012;

class CZNPodcastFileListCtrl : public CZNFileListCtrl, public IFileMenuHook {
public:
    explicit CZNPodcastFileListCtrl(HVDB* pLibrary) : CZNFileListCtrl(pLibrary) {}

    const char* GetTypeName() const override { return "CZNPodcastFileListCtrl"; }

    int OnCommand(int nCommand, LPARAM nArgument) override;
    void LoadFiles(int nValue) override;
    int AddFileMenuItems(IFileMenuSection& menu, const CMediaInfoArray& files, bool bSeparator) override;
    int DeleteSelected() override;

    // Whether the record is an episode that is announced but not downloaded.
    static bool IsAnnouncedEpisode(const CMediaFile* pFile);

private:
    int RequestDownloads();
};
