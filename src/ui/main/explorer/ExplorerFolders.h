#pragma once
// The computer's folders as the explorer branch sees them: the folder listing that puts a
// folder's media files into the library and a file list (ExplorerListFolder), the explorer
// mode that says how a view lists its folder, the children of an explorer place (the computer's
// top folders and mounted volumes, or a folder's subfolders), which folders the user may rename
// or delete, and how the library follows a folder that was renamed, moved or deleted.
//
// Rulings:
// - Paths are the file system's: case-sensitive, "/" between components. A folder path has
//   exactly one trailing "/"; the computer itself has the empty path.
// - A record is below a folder when its "Filename" begins with the folder and its "/": so
//   "/m/Rock" covers "/m/Rock/a.mp3", never "/m/rock/a.mp3" nor "/m/Rockabilly/a.mp3".
// - Hidden entries (a leading ".") are never listed nor entered. A recursive listing enters a
//   folder (by device and inode) once, so a link back up the tree ends the walk.
// - The root "/", its direct folders, mount points and the user's home folder are critical:
//   they cannot be renamed or deleted.
// Thread: the UI thread for the mode; the listing and the library updates may run on any
// thread that may use the library (each library call takes its lock).

#include <atomic>
#include <functional>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"

class CMediaInfoArray;
class HVDB;

// The explorer mode: 0 the folder, 1 the folder without data files, 2 with its subfolders,
// 3 with its subfolders without data files.
inline constexpr int kExplorerModeCount = 4;
int GetExplorerMode();
// Keeps the mode within 0..3 (no wrap-around).
void SetExplorerMode(int nMode);
// The mode's translated text ("Single Folder", ...).
CWString GetExplorerModeText(int nMode);

struct SExplorerListOptions {
    bool bDataFiles = true;
    bool bRecursive = false;
    // Stops the listing when set (may be null); what was added so far stays.
    const std::atomic<bool>* pCancel = nullptr;
    // Asked before each file: false stops the listing (may be empty).
    std::function<bool()> fnContinue;
};
// The options of the current explorer mode.
SExplorerListOptions ExplorerModeOptions();

// Adds every file of the folder (and of its subfolders when recursive) to the library as an
// explorer file, appending each to the list. A folder that cannot be read adds nothing.
void ExplorerListFolder(HVDB& library, const CWString& strFolder, CMediaInfoArray& files,
                        const SExplorerListOptions& options);

// The folder path with exactly one trailing "/" (empty stays empty).
CWString ExplorerFolderPath(const CWString& strPath);
// The folder's name as the tree shows it: its last component; "/" for the root.
CWString ExplorerFolderName(const CWString& strFolder);

// One child of an explorer place: a folder path and whether it has subfolders of its own.
struct SExplorerChild {
    CWString strFolder;
    bool bHasSubfolders = false;
};

// CShellFolderEnumerator: one per filling of explorer items, for the tree: the children of an
// explorer place and the captions of the tree path to a folder.
class CShellFolderEnumerator {
public:
    // At top level (the computer) its top places: the file system's root, the home folder, then
    // each mounted volume but discs (those appear as drives of their own). Else the parent's
    // visible subfolders, in name order.
    std::vector<SExplorerChild> EnumerateChildren(const CWString& strParent, bool bTopLevel) const;
    // The captions of the tree items from the computer down to the folder: the deepest of the
    // computer's top places that holds it, then each folder below. Folders at the end that do
    // not exist are left out, and so is a hidden folder with everything below it (the tree
    // lists neither). Empty when no top place holds the folder.
    CWStringArray GetTreePathForFolder(const CWString& strFolder) const;

private:
    static std::vector<SExplorerChild> ListTopPlaces();
    static std::vector<SExplorerChild> ListSubfolders(const CWString& strFolder);
};

// Whether the folder may be renamed or deleted (see the rulings).
bool IsExplorerFolderChangeable(const CWString& strFolder);

// The library after a folder changed on disk: with a new folder every record below the old one
// whose file now exists below the new one is re-pointed there; without one (empty) every record
// below the old folder leaves the library (the files are not touched). The count of records.
int UpdateLibraryAfterFolderChange(HVDB& library, const CWString& strOldFolder, const CWString& strNewFolder);
