#pragma once
// GatherFolderFiles: the playable files under a folder, for the quick-play browser: folders in
// name order, each folder's files before its subfolders. Directory links are followed, but a
// folder already entered (by device and inode) is never entered again, so a link back up the
// tree ends instead of looping. A file path counts when its extension is playable.
// Thread: any (the playable-type question reads the association table).

#include <functional>
#include <vector>

#include "core/WString.h"

// Whether a file type (the extension, lower case, without the dot) is playable.
using PlayableTypeQuestion = std::function<bool(const CWString& strType)>;

// Asked before each folder is entered; true ends the walk with what was found so far.
using GatherCancelQuestion = std::function<bool()>;

// The playable files under the folder (or the file itself); nothing for a missing path.
std::vector<CWString> GatherFolderFiles(const CWString& strPath, const PlayableTypeQuestion& fnIsPlayable,
                                        const GatherCancelQuestion& fnCancelled = {});

// The folder's children for a browsing menu, in name order: hidden entries (a leading ".")
// are left out.
struct SFolderChild {
    CWString strName;
    CWString strPath;
    bool bFolder = false;
    bool bHasSubfolders = false;
};
std::vector<SFolderChild> ListFolderChildren(const CWString& strPath);
