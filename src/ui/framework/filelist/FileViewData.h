#pragma once
// CFileViewData: the record through which views talk to their file list without knowing its
// class: the list window, the attached view, the library and the files shown. The library
// file list derives from it and overrides the attach step and the status text.
// CViewHistoryEntry: one step of a view tab's back and forward history.
// ShowViewInfoGuarded: shows a view in a tab with the tab's nesting stack marked meanwhile.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "library/Forward.h"
#include "platform/base/WinTypes.h"
#include "ui/framework/filelist/FileListServices.h"

enum class EFileCommandSend { Send, Post };

class CFileViewData {
public:
    explicit CFileViewData(HVDB* pLibrary);
    // Destroys the list window when it still exists.
    virtual ~CFileViewData();
    CFileViewData(const CFileViewData&) = delete;
    CFileViewData& operator=(const CFileViewData&) = delete;

    // Stores the view; 1.
    virtual int AttachView(IFileListView* pView);
    // WM_HVCOMMAND (code, argument) to the list window: the answer, or the post's result.
    LRESULT SendCommand(int nCode, LPARAM nArgument, EFileCommandSend eSend);
    // The files of a selector; the base has none: empties the outputs, answers 0.
    virtual int GetFiles(CMediaInfoArray& files, int nSelector, std::vector<int>* pRowIndexes);
    // The status text of the files; the base answers "Ready".
    virtual CWString GetStatusText(const CMediaInfoArray& files);
    POINT GetOrigin() const { return POINT{0, 0}; }

    HWND GetListWindow() const { return m_hListWnd; }
    IFileListView* GetViewInfo() const { return m_pViewInfo; }
    HVDB* GetLibrary() const { return m_pLibrary; }
    CMediaInfoArray& GetShownFiles() { return m_aFiles; }
    const CMediaInfoArray& GetShownFiles() const { return m_aFiles; }

protected:
    HWND m_hListWnd = nullptr;
    IFileListView* m_pViewInfo = nullptr;
    HVDB* m_pLibrary;
    CMediaInfoArray m_aFiles;
};

class CViewHistoryEntry {
public:
    // Keeps a copy of the view (none for a null view or one that cannot be copied).
    explicit CViewHistoryEntry(const IFileListView* pView);

    uint32_t GetSerial() const { return m_nSerial; }
    IFileListView* GetViewInfo() const { return m_spViewInfo.get(); }

private:
    uint32_t m_nSerial;
    std::unique_ptr<IFileListView> m_spViewInfo;
};

// A view tab as ShowViewInfoGuarded sees it.
class IFileListViewTab {
public:
    virtual ~IFileListViewTab() = default;
    virtual std::vector<int>& GetNestingStack() = 0;
    virtual int ShowViewInfo(IFileListView* pView) = 0;
};

// Pushes 1 on the tab's nesting stack while the view is shown; answers what showing answered.
int ShowViewInfoGuarded(IFileListViewTab& tab, IFileListView* pView);
