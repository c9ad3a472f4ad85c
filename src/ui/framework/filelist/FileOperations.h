#pragma once
// The disk work behind the file list's commands: copying or moving the disk files of library
// records into a folder the user chose, and removing records with (by the user's choice) their
// disk files. The list decides which files; these functions do the work and say what happened.
// Thread: the UI thread (they read and change library records).
//
// Rulings:
// - An existing file at a target is replaced only when the asker says so; without an asker it
//   is left as it was and the item fails.
// - A copy (and a move across file systems) is written under a hidden temporary name in the
//   target folder and renamed to the target name only when complete, so the target name never
//   holds half a file. A move on one file system is a rename.
// - A move that cannot delete its source keeps both files and fails: the record keeps its path.
// - A delete touches only the records of the list it is given, never their stack members; a
//   disk file that cannot be removed is reported and its record stays in the library.

#include <functional>
#include <vector>

#include "app/core/ToolsCore.h"
#include "core/Result.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/WinTypes.h"

class CMediaInfoArray;
class HVDB;

enum class EDiskTransferKind { Copy, Move };

// Whether the existing file at the path may be replaced.
using AskReplaceFile = std::function<bool(const CWString& strTarget)>;

struct SDiskTransfer {
    CWString m_strSource;
    CWString m_strTarget;
    int m_nKey = -1; // the record's key; -1 without one
    bool m_bDone = false;
    CWString m_strError; // why it failed; empty when done or skipped by the user
};

// One transfer for each file of the list whose record names an existing disk file: to the
// folder, under the file's own name.
std::vector<SDiskTransfer> PlanDiskTransfers(const CMediaInfoArray& files, const CWString& strFolder);

// Copies or moves one file (see the rulings). EEXIST when the user kept an existing target.
CResult<void> TransferDiskFile(const CWString& strSource, const CWString& strTarget, EDiskTransferKind eKind,
                               const AskReplaceFile& fnAskReplace);

// Runs every transfer, also after a failed one, and fills m_bDone and m_strError. The number done.
int RunDiskTransfers(std::vector<SDiskTransfer>& aTransfers, EDiskTransferKind eKind,
                     const AskReplaceFile& fnAskReplace);

// After a move: each record whose source is gone and whose target exists takes the target as
// its "Filename". The distinct folders that received files, in order.
CWStringArray ApplyMovedFileNames(HVDB* pDatabase, const std::vector<SDiskTransfer>& aTransfers);

// The failures of the transfers, one line each ("path: reason").
CWStringArray CollectTransferErrors(const std::vector<SDiskTransfer>& aTransfers);

// The folder chooser's preference: the folder chosen last.
inline constexpr char16_t kLastMoveFolderPreference[] = u"Directory - Last Move File";

struct SCopyOrMoveResult {
    bool m_bRan = false; // a folder was chosen and the transfers ran
    int m_nDone = 0;
    CWStringArray m_aErrors;
};

// Copy or move of a list's disk files: nothing for an empty list or a read-only library; else
// the folder chooser ("Select where to copy disk files." / "... move ...") opens at the last
// folder, which the choice replaces; the files go there; after a move the moved records take
// their new paths and fnAddFolders gets the folders that received files (the library keeps
// them in its folder list).
SCopyOrMoveResult CopyOrMoveToChosenFolder(const CMediaInfoArray& files, EDiskTransferKind eKind, HWND hOwner,
                                           const AskReplaceFile& fnAskReplace,
                                           const std::function<void(const CWStringArray&)>& fnAddFolders);

// The standard question before replacing a file: a yes/no box naming the file.
bool AskReplaceFileBox(const CWString& strTarget);

struct SListDeleteResult {
    bool m_bCancelled = false;
    std::vector<int> m_anRemovedKeys; // the records that left the library
    CWStringArray m_aErrors;          // the disk files that could not be removed
};

// Asks the delete question (count and stack facts of the files) through the dialog, then
// removes the files' records from the library and, when the answer says so, their disk files
// (deleted or to the trash). Without a dialog nothing is asked and nothing happens.
SListDeleteResult DeleteListFiles(const CMediaInfoArray& files, HWND hParent, const DeleteFilesDialog& fnDialog);
