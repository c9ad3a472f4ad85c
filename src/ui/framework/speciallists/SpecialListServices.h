#pragma once
// Seams of the specialised file lists towards subsystems that are not built yet: the download
// queue and the application factory's downloads, the podcasting engine, the conversion
// queue, the online store, the scheduler, and the kit menu of one item that the service lists
// show. Installed once for the process; every operation has a neutral default (no queue, no
// engine, no store, no tasks), so a program part or a test overrides only what it uses.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CMediaFile;
class CPlayerZone;
class CZNFileListCtrl;
class VXMenuLevel;

// The single item of the service lists' context menus.
inline constexpr int kSpecialListMenuItem = 1000;

class ISpecialListServices {
public:
    virtual ~ISpecialListServices() = default;

    // ---- The download queue (made when missing)
    // Whether the queue downloads the file with that key; key -1 asks whether it has any task.
    virtual bool IsDownloadRunning(int nKey)
    {
        (void)nKey;
        return false;
    }
    // Cancels the download of the file; the queue asks the user first.
    virtual void CancelDownload(int nKey) { (void)nKey; }
    // The application factory turns the dropped file into a download, which is queued; false
    // when there is no queue or the file makes no download.
    virtual bool QueueDownload(CMediaFile* pFile)
    {
        (void)pFile;
        return false;
    }

    // ---- The podcasting engine (never made here)
    virtual bool HasPodcasting() { return false; }
    virtual void RequestEpisodeDownload(CMediaFile* pFile) { (void)pFile; }

    // ---- The conversion queue
    // Whether a queue exists and converts nothing now.
    virtual bool IsConversionIdle() { return false; }
    // Removes every entry of the file with that key from the queue's file list.
    virtual void RemoveFromConversion(int nKey) { (void)nKey; }

    // ---- The online store
    // The store view opens the URL as a store link of the named store.
    virtual void OpenStoreLink(const CWString& strStore, const CWString& strUrl)
    {
        (void)strStore;
        (void)strUrl;
    }
    // Plays the retailer's preview of the files (the program command 30016 with a play
    // request starting at -1).
    virtual void PlayFileList(const class CMediaInfoArray& files) { (void)files; }
    // The path of the store's small preview image of suggestions.
    virtual CWString GetSuggestionImagePath() { return {}; }

    // ---- The scheduler
    virtual int GetTaskCount() { return 0; }
    // The scheduler's dialog for a new task; true when a task was added.
    virtual bool AddTask() { return false; }
    // The text of a column of task nTask as the task formats it (0 type, 1 start time, 2
    // duration, 3 occurrence, 4 status); false for a missing task.
    virtual bool GetTaskText(int nTask, int nColumn, CWString& strText)
    {
        (void)nTask;
        (void)nColumn;
        (void)strText;
        return false;
    }
    // Edits the task in the scheduler's task dialog; true when it ended with OK.
    virtual bool EditTask(int nTask)
    {
        (void)nTask;
        return false;
    }
    virtual void SaveTasks() {}
    // Deletes the task after the scheduler's confirmation.
    virtual void DeleteTask(int nTask) { (void)nTask; }

    // ---- The zones
    // Whether the zone's last play step went forward (then the entry it came from is the
    // previous one). Forward by default.
    virtual bool WasLastStepForward(CPlayerZone* pZone)
    {
        (void)pZone;
        return true;
    }

    // ---- Menus
    // Shows a kit menu with the one item (id kSpecialListMenuItem) at the screen point; the
    // chosen id, 0 when dismissed.
    virtual int TrackSingleItemMenu(CZNFileListCtrl& list, const CWString& strText, POINT ptScreen);
};

// A layer over the services installed before it: every answer is the inner one's unless the
// layer gives its own (a program part that serves some of them derives from it).
class CSpecialListServicesLayer : public ISpecialListServices {
public:
    explicit CSpecialListServicesLayer(ISpecialListServices& inner) : m_inner(inner) {}

    bool IsDownloadRunning(int nKey) override { return m_inner.IsDownloadRunning(nKey); }
    void CancelDownload(int nKey) override { m_inner.CancelDownload(nKey); }
    bool QueueDownload(CMediaFile* pFile) override { return m_inner.QueueDownload(pFile); }
    bool HasPodcasting() override { return m_inner.HasPodcasting(); }
    void RequestEpisodeDownload(CMediaFile* pFile) override { m_inner.RequestEpisodeDownload(pFile); }
    bool IsConversionIdle() override { return m_inner.IsConversionIdle(); }
    void RemoveFromConversion(int nKey) override { m_inner.RemoveFromConversion(nKey); }
    void OpenStoreLink(const CWString& strStore, const CWString& strUrl) override
    {
        m_inner.OpenStoreLink(strStore, strUrl);
    }
    void PlayFileList(const class CMediaInfoArray& files) override { m_inner.PlayFileList(files); }
    CWString GetSuggestionImagePath() override { return m_inner.GetSuggestionImagePath(); }
    int GetTaskCount() override { return m_inner.GetTaskCount(); }
    bool AddTask() override { return m_inner.AddTask(); }
    bool GetTaskText(int nTask, int nColumn, CWString& strText) override
    {
        return m_inner.GetTaskText(nTask, nColumn, strText);
    }
    bool EditTask(int nTask) override { return m_inner.EditTask(nTask); }
    void SaveTasks() override { m_inner.SaveTasks(); }
    void DeleteTask(int nTask) override { m_inner.DeleteTask(nTask); }
    bool WasLastStepForward(CPlayerZone* pZone) override { return m_inner.WasLastStepForward(pZone); }
    int TrackSingleItemMenu(CZNFileListCtrl& list, const CWString& strText, POINT ptScreen) override
    {
        return m_inner.TrackSingleItemMenu(list, strText, ptScreen);
    }

private:
    ISpecialListServices& m_inner;
};

// The installed services (a neutral instance when none is); the caller keeps ownership.
ISpecialListServices& GetSpecialListServices();
void SetSpecialListServices(ISpecialListServices* pServices);

// The sections of the file context menu that the lists add commands to.
class IFileMenuSection {
public:
    virtual ~IFileMenuSection() = default;
    // Adds the command with its own text.
    virtual void AddCommand(int nCode) = 0;
    virtual void AddSeparator() = 0;
    // The menu level the section fills; null when it has none to give.
    virtual VXMenuLevel* GetMenuLevel() { return nullptr; }
};

// Lists that add their commands to the file context menu after its own items.
class IFileMenuHook {
public:
    virtual ~IFileMenuHook() = default;
    // The files are the menu's; with bSeparator the first added item is preceded by a
    // separator. Nonzero when the list took part.
    virtual int AddFileMenuItems(IFileMenuSection& menu, const class CMediaInfoArray& files, bool bSeparator) = 0;
};
