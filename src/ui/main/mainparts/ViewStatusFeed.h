#pragma once
// The feed from the file lists to the main window: each list's selection notice (the selected
// files, all when none is, and their status text) reaches the view tabs, which put the text of
// the active tab's view on the status bar. It also keeps the current library's file list that
// command 33000 makes the current view fill with its selected files, which the tools and menus
// act on; a new selection empties it, and a list of a library that is no longer the current
// one is dropped. A list whose status is shown tells its text anew after an edit, which leaves
// that file list as it is. Every other file-list service is the one installed before.
// Thread: the UI thread.

#include <memory>

#include "library/filelists/MediaInfoArray.h"
#include "ui/framework/filelist/FileListOpsServices.h"

class CViewStatusFeed final : public IFileListOpsServices {
public:
    explicit CViewStatusFeed(IFileListOpsServices& base) : m_base(base) {}

    void OnSelectionChanged(CMediaInfoArray& files, HWND hList, const CWString& strStatus) override;
    bool IsStatusShown(HWND hList) override;
    void OnStatusChanged(CMediaInfoArray& files, HWND hList, const CWString& strStatus) override;
    CMediaInfoArray* GetLibraryFileList() override;

    int GetDoubleClickAction(CZNFileListCtrl& list) override { return m_base.GetDoubleClickAction(list); }
    CMediaFile* GetNowPlayingFile(CPlayerZone* pZone) override { return m_base.GetNowPlayingFile(pZone); }
    bool DoesHistoryAskRestore(HWND hList) override { return m_base.DoesHistoryAskRestore(hList); }
    void ShowFileLocation(HWND hList, CMediaInfoArray& file, int nMode, int nTool) override
    {
        m_base.ShowFileLocation(hList, file, nMode, nTool);
    }
    void ShowEmptiedView(HWND hList) override { m_base.ShowEmptiedView(hList); }
    void AddLibraryFolders(const CWStringArray& aFolders) override { m_base.AddLibraryFolders(aFolders); }
    DeleteFilesDialog GetDeleteFilesDialog() override { return m_base.GetDeleteFilesDialog(); }
    bool AskReplaceFile(const CWString& strTarget) override { return m_base.AskReplaceFile(strTarget); }
    void ReportErrors(const CWString& strCaption, const CWStringArray& aErrors) override
    {
        m_base.ReportErrors(strCaption, aErrors);
    }
    int ShowFileMenu(CZNFileListCtrl& list, POINT ptScreen) override { return m_base.ShowFileMenu(list, ptScreen); }
    void ShowViewOptions(CZNFileListCtrl& list) override { m_base.ShowViewOptions(list); }
    void ImportFiles(CMediaInfoArray& files) override { m_base.ImportFiles(files); }
    bool HasExportDialog() override { return m_base.HasExportDialog(); }
    void ShowExportDialog(CZNFileListCtrl& list, const CWString& strName, intptr_t nParam) override
    {
        m_base.ShowExportDialog(list, strName, nParam);
    }
    CWString GetPlaylistPath(int nId) override { return m_base.GetPlaylistPath(nId); }
    VXWndPtr<VXEditFrame> StartUniversalEdit(CZNFileListCtrl& list, const CMediaInfoArray& files, CLibraryField* pField,
                                             const CWString& strText) override
    {
        return m_base.StartUniversalEdit(list, files, pField, strText);
    }

private:
    IFileListOpsServices& m_base;
    std::unique_ptr<CMediaInfoArray> m_spLibraryList;
};
