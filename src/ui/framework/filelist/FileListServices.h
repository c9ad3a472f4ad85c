#pragma once
// Seams of the file list towards subsystems that are not built yet. The navigation tree's view
// information (the object behind a view: its files, search, columns and properties) reaches
// the list through IFileListView; the commands subsystem's file command executor and the
// lists' menus through IFileListServices, installed once for the process. Every operation has
// a neutral default, so a view or a test overrides only what it uses.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "library/Forward.h"
#include "platform/base/WinTypes.h"

class CFileColumnArray;
class CPlayerZone;
class CZNFileListCtrl;

// View kinds that the lists tell apart.
inline constexpr int kViewKindPlayingNow = 1;
inline constexpr int kViewKindPlaylist = 3;
inline constexpr int kViewKindPodcastFeed = 18;
inline constexpr int kViewKindPodcasts = 19;
inline constexpr int kViewKindDownloads = 20;
inline constexpr int kViewKindScheduler = 21;

// The view information a file list is attached to.
class IFileListView {
public:
    virtual ~IFileListView() = default;

    virtual int GetViewKind() const { return 0; }
    virtual CWString GetName() const { return {}; }
    // The view's current search text (empty: none).
    virtual CWString GetSearch() const { return {}; }
    virtual int GetPlaylistId() const { return -1; }
    // Fills the view's files; clears bUseSearch when the files are already searched.
    virtual void GetFiles(CMediaInfoArray& files, bool& bUseSearch)
    {
        (void)files;
        (void)bUseSearch;
    }
    // Files the view wants selected (empty: none).
    virtual void GetSelectionFiles(CMediaInfoArray& files) { (void)files; }
    // The view's columns under a settings key; false when it has none.
    virtual bool GetColumns(CFileColumnArray& columns, const CWString& strKey)
    {
        (void)columns;
        (void)strKey;
        return false;
    }

    // View properties under a settings key.
    virtual CWString GetProperty(const CWString& strKey, const CWString& strName)
    {
        (void)strKey;
        (void)strName;
        return {};
    }
    virtual void SetProperty(const CWString& strKey, const CWString& strName, const CWString& strValue)
    {
        (void)strKey;
        (void)strName;
        (void)strValue;
    }
    // The plain properties of the view (no settings key).
    virtual CWString GetPlainProperty(const CWString& strName)
    {
        (void)strName;
        return {};
    }
    virtual void RemovePlainProperty(const CWString& strName) { (void)strName; }
    // A view-state setting's default: the view's own, unless the setting "View State Setting
    // Default: " + key + "|" + name overrides it.
    virtual CWString GetViewStateDefault(const CWString& strKey, const CWString& strName)
    {
        (void)strKey;
        (void)strName;
        return {};
    }
    virtual void SetViewStateDefault(const CWString& strKey, const CWString& strName, const CWString& strValue)
    {
        (void)strKey;
        (void)strName;
        (void)strValue;
    }

    // Dropping files on the view.
    virtual bool CanDrop() const { return false; }
    virtual DWORD DragOverFeedback(DWORD nEffect) { return nEffect; }
    virtual int DropFiles(const CMediaInfoArray& files, int nRow, DWORD nEffect)
    {
        (void)files;
        (void)nRow;
        (void)nEffect;
        return 0;
    }

    // A copy for the view history; null when the view cannot be copied.
    virtual std::unique_ptr<IFileListView> Clone() const { return nullptr; }
};

// Process-wide services of the file lists.
class IFileListServices {
public:
    virtual ~IFileListServices() = default;

    // The file command executor: runs action 0-4 on the files with the zone, sends 21012 for
    // action 5. Nonzero when it ran.
    virtual int ExecuteFileAction(const CMediaInfoArray& files, int nAction, int nActionIndex, int nFlags,
                                  CPlayerZone* pZone)
    {
        (void)files;
        (void)nAction;
        (void)nActionIndex;
        (void)nFlags;
        (void)pZone;
        return 0;
    }
    // Shows the menu that chooses how a grouped list sorts by a column: 1000 inside the
    // groups, 1001 all files, 0 cancelled. The default offers nothing.
    virtual int ChooseGroupedSort(CZNFileListCtrl& list, const CWString& strCaption, POINT ptScreen)
    {
        (void)list;
        (void)strCaption;
        (void)ptScreen;
        return 0;
    }
    // Whether a drag that the program started is running (the list then shows no context
    // menu and no tooltips).
    virtual bool IsOwnDragRunning() { return false; }
    // Shows the column-choice menu of the list at the point; nonzero when one was shown.
    virtual int ShowColumnMenu(CZNFileListCtrl& list, POINT ptScreen)
    {
        (void)list;
        (void)ptScreen;
        return 0;
    }
};

// The installed services (a neutral instance when none is); the caller keeps ownership.
IFileListServices& GetFileListServices();
void SetFileListServices(IFileListServices* pServices);
