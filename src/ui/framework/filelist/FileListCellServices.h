#pragma once
// Seams of the file list's cells towards their services: the online store's entries and links,
// the program flavour's link operations and tooltip text, the podcasting engine, the burn queue
// and the download queue. Every operation has a neutral default (nothing known, nothing done),
// so a cell without the service draws plainly and its clicks do nothing; the program installs
// its own at start-up for the services that exist (FileListProgramServices.h), tests theirs.
// Thread: the UI thread.

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

class CMediaInfoArray;

// One file's entry in the burn queue.
struct SBurnQueueEntry {
    CWString m_strName;
    CWString m_strPath;
    CWString m_strDiscNumber;
};

class IFileListCellServices {
public:
    virtual ~IFileListCellServices() = default;

    // Whether the online store has an entry of the kind for the file.
    virtual bool HasStoreEntry(CMediaFile* pFile, int nKind)
    {
        (void)pFile;
        (void)nKind;
        return false;
    }
    // Asks the file's store for its associated video; fills the files and answers whether the
    // store answered anything itself (then nothing is played).
    virtual bool RequestAssociatedVideo(CMediaFile* pFile, const CWString& strVideoId, CMediaInfoArray& files)
    {
        (void)pFile;
        (void)strVideoId;
        (void)files;
        return true;
    }
    // The flavour's link operation for a pressed (bPressed) or clicked link; an error code.
    virtual int OpenLink(bool bPressed, CMediaFile* pFile, const CWString& strField)
    {
        (void)bPressed;
        (void)pFile;
        (void)strField;
        return 0;
    }

    // The podcasting engine; false when there is none.
    virtual bool HasPodcasting() { return false; }
    virtual CWString GetEpisodeStatusText(CMediaFile* pFile)
    {
        (void)pFile;
        return {};
    }
    virtual void RunEpisodeAction(CMediaFile* pFile) { (void)pFile; }
    // False when the engine gives no tooltip.
    virtual bool GetEpisodeTooltip(CMediaFile* pFile, CWString& strText)
    {
        (void)pFile;
        (void)strText;
        return false;
    }

    // The burn queue's entry of the file; false when it has none.
    virtual bool FindBurnEntry(CMediaFile* pFile, SBurnQueueEntry& entry)
    {
        (void)pFile;
        (void)entry;
        return false;
    }
    virtual void RenameBurnEntry(CMediaFile* pFile, const CWString& strName)
    {
        (void)pFile;
        (void)strName;
    }

    // Whether the tools core's download queue runs for the file (key -1: for any file).
    virtual bool IsDownloading(int nFileKey)
    {
        (void)nFileKey;
        return false;
    }
    // The names of the playlists the file belongs to.
    virtual CWStringArray GetPlaylistNames(CMediaFile* pFile)
    {
        (void)pFile;
        return {};
    }
    // The edition's own tooltip for a row and its extra text for a file tip.
    virtual bool GetEditionTooltip(CMediaFile* pFile, CWString& strText)
    {
        (void)pFile;
        (void)strText;
        return false;
    }
    virtual CWString GetEditionTooltipExtra(CMediaFile* pFile)
    {
        (void)pFile;
        return {};
    }
};

// The installed services (a neutral instance when none is); the caller keeps ownership.
IFileListCellServices& GetFileListCellServices();
void SetFileListCellServices(IFileListCellServices* pServices);
