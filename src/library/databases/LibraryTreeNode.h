#pragma once
// CLibraryTreeNode: a position in the library's top-level tree as outside callers (the
// automation's view items, the full-screen interface) see it: a path of display names that
// starts at one of the standard entries, named by product texts: playing now (30), the media
// library (26), audio, images and video (31-33), playlists (29), drives (27) and television
// (28). Library positions go through a browse path; playlists, drives and playback are
// answered here, the latter three through the library's host callback.
// Thread: the owner's.

#include <cstdint>
#include <memory>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"

class CBrowserPath;

// Flags: top-level entries left out.
inline constexpr int kTreeNodeHidePlayingNow = 0x1;
inline constexpr int kTreeNodeHideMediaTypes = 0x2; // audio, images and video
inline constexpr int kTreeNodeHidePlaylists = 0x4;
inline constexpr int kTreeNodeHideDrives = 0x8;
inline constexpr int kTreeNodeHideTelevision = 0x10;

// Product texts of the standard entries.
enum ELibraryTreeText : int {
    eTreeTextLibrary = 26,
    eTreeTextDrives = 27,
    eTreeTextTelevision = 28,
    eTreeTextPlaylists = 29,
    eTreeTextPlayingNow = 30,
    eTreeTextAudio = 31,
    eTreeTextImages = 32,
    eTreeTextVideo = 33,
};

// Player commands sent through the host callback.
inline constexpr int kPlayerCommandPlayPause = 10000;
inline constexpr int kPlayerCommandStop = 10002;
inline constexpr int kPlayerCommandNext = 10003;
inline constexpr int kPlayerCommandPrevious = 10004;
inline constexpr int kPlayerCommandReshuffle = 10005;

class CLibraryTreeNode {
public:
    // pBSDB null: the library's browser database.
    CLibraryTreeNode(CBrowserDB* pBSDB, HVDB* pDatabase, const CWStringArray& aNames, int nFlags);
    // Takes the path: it lists values even where "Populate Tree" is 0, and its display names
    // become the node's names.
    CLibraryTreeNode(CBrowserDB* pBSDB, HVDB* pDatabase, std::unique_ptr<CBrowserPath> pPath, int nFlags);
    virtual ~CLibraryTreeNode();
    CLibraryTreeNode(const CLibraryTreeNode&) = delete;
    CLibraryTreeNode& operator=(const CLibraryTreeNode&) = delete;

    void Init(const CWStringArray& aNames, int nFlags);

    const CWStringArray& GetNames() const { return m_aNames; }
    int GetFlags() const { return m_nFlags; }
    CBrowserPath* GetBrowserPath() const { return m_spPath.get(); }

    // The playlist at the names below the playlists entry; 0 when there is none.
    int GetPlaylistID();
    std::unique_ptr<CLibraryTreeNode> GetParent();
    // Null out of range.
    std::unique_ptr<CLibraryTreeNode> GetChild(int nIndex);
    CWString GetChildName(int nIndex);
    bool GetChildHasChildren(int nIndex);
    int GetChildCount();
    CWString GetName() const;
    CWString GetFullName() const;

    // The node's files (cleared first); library positions are sorted by the description, or
    // by the default preset when none is given.
    void GetFiles(CMediaInfoArray& out, const CSortInfo* pSort);
    // Below playing now the name selects a player command; any other node plays its files.
    void DoCommand();

private:
    bool IsEntry(int nIndex, ELibraryTreeText eText) const;
    void AddTopLevelNames();
    void OpenBrowsePath(const CWString& strFirstName);
    void GetDriveFiles(CMediaInfoArray& out);
    void GetPlaylistFiles(CMediaInfoArray& out);

    HVDB* m_pDatabase;
    CBrowserDB* m_pBSDB;
    CWStringArray m_aNames;
    CWStringArray m_aChildNames;
    std::unique_ptr<CBrowserPath> m_spPath;
    int m_nFlags = 0;
};

// The drive a display name such as "Local Disk (C:)" or "Disc (/dev/sr0)" stands for: the
// text inside its closing parentheses; the whole name when it has none.
CWString GetDriveOfDisplayName(const CWString& strName);
