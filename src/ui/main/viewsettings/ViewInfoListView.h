#pragma once
// CViewInfoListView: a place seen by a file list control: the list reads and writes its
// columns, sort, list mode and thumbnail values in the place's view state, so that what the
// view settings apply is what the list shows, and what the user changes in the list is what
// the view settings load. Views make one for the place they show and keep it while their
// list lives (the file view gets it through the maker InstallViewSettings installs).
// Thread: the UI thread.

#include "ui/framework/filelist/FileListServices.h"

class CHVViewInfo;

class CViewInfoListView final : public IFileListView {
public:
    // The place outlives this object.
    explicit CViewInfoListView(CHVViewInfo& viewInfo) : m_viewInfo(viewInfo) {}

    int GetViewKind() const override;
    CWString GetName() const override;
    CWString GetSearch() const override;
    // The place's files in its view sort (the tab's search is the list's to apply).
    void GetFiles(CMediaInfoArray& files, bool& bUseSearch) override;
    bool GetColumns(CFileColumnArray& columns, const CWString& strKey) override;
    CWString GetProperty(const CWString& strKey, const CWString& strName) override;
    void SetProperty(const CWString& strKey, const CWString& strName, const CWString& strValue) override;
    CWString GetPlainProperty(const CWString& strName) override;
    CWString GetViewStateDefault(const CWString& strKey, const CWString& strName) override;
    void SetViewStateDefault(const CWString& strKey, const CWString& strName, const CWString& strValue) override;

private:
    CHVViewInfo& m_viewInfo;
};
