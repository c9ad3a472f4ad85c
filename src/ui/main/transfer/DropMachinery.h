#pragma once
// The steps every drop and paste on a drop target shares: noting where the drop lands (the row
// or tree item under it), choosing the action (the preset action of a cut or copy wins, Ctrl
// picks Copy or Move for hosts that ask for it, a menu when several fit or the drag used the
// right button), the host's veto, and reading the files and folders a drop from another
// program brings into the library.
// Rulings:
// - Folders are walked without following symbolic links to folders, so a link loop ends.
// - Relative folder paths use "\" as the layouts of discs and devices do: "Rock\Live\".
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/WinTypes.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/viewinfo/DropFileModes.h"

class CMediaFile;
class CMediaInfoArray;
struct IDataObject;

// The transient field that carries a dropped file's folder relative to the dropped folder.
inline constexpr char16_t kDropPathField[] = u"Drop Path (!$#@)";
// The distance above a report list's last row's bottom edge that still inserts after it.
inline constexpr int kDropBelowLastRowPixels = 8;

// What the machinery asks of the window a drop or paste lands on (the drop-target host).
class IDropActionHost {
public:
    // Carries the chosen action out; while the payload's query flag is set, only whether it could.
    virtual int ExecuteTransfer(CTransferData& transfer) = 0;
    // The last veto before the drop is carried out; 0 cancels.
    virtual int ConfirmTransfer(CTransferData& transfer) = 0;
    // kDropFilesAny or kDropFilesMedia.
    virtual int GetDropFileMode(CTransferData& transfer) = 0;

protected:
    ~IDropActionHost() = default;
};

// Right-button flag (never cleared here), query flag set, hit item and insertion index by the
// window's class, drop point in screen coordinates.
void HitTestDropPoint(CTransferData& transfer, HWND hWnd, POINT ptClient);
// The insertion row of a point in a standard list view (report: after the last visible row at
// or below its bottom edge minus 8 pixels, else -1; icon: the row or the count; other: the count).
int HitTestListView(HWND hList, POINT ptClient);
// Asks the host about each action in order; the pick (empty text when none) is also the
// payload's drop action.
STransferAction ChooseDropAction(CTransferData& transfer, HWND hWnd, IDropActionHost& host, bool bInteractive);
// Hit test, interactive choice, the host's veto and, for a payload without content of its own
// that a data object or its own dropped paths bring (a drop or paste from another program),
// its files, or only its paths for a host whose file mode is kDropFilesPaths. False when
// nothing applies or the host refused (then nothing was read); when the drop may go ahead the
// payload is filled and no longer a query.
bool PrepareDrop(IDropActionHost& host, CTransferData& transfer, HWND hWnd, IDataObject* pData, POINT ptClient);

// The UTF-16 text of a block up to its first terminator, never past the block's end.
CWString ReadBlockText(HGLOBAL hBlock);
// The paths of a drop from another program (a file-drop block, else a text naming one path).
std::vector<CWString> ReadDroppedPaths(IDataObject* pData);
// Makes the record of a dropped VIDEO_TS folder's VIDEO_TS.IFO the DVD entry an import makes
// (the DVD module's; without it such a folder is walked as any other).
void SetDroppedDVDEntryMaker(std::function<void(CMediaFile& record)> fnMaker);
// Takes the paths into the library and the list: a VIDEO_TS folder is one DVD entry (found
// again when the library has it), another folder is walked (its relative path and
// those of its subfolders go to astrFolders), anything else added as a file. fnProgress (may
// be empty) hears the list's count after each path.
void AddForeignPaths(const std::vector<CWString>& aPaths, CMediaInfoArray& files, int nAddOption, int nAddToLibrary,
                     CWStringArray& astrFolders, const std::function<void(int)>& fnProgress);
// Walks the folder: each subfolder's relative path goes to astrFolders, each file is added
// with the transient drop-path field set to the relative path of its folder.
void AddDroppedFolder(const CWString& strFolder, CMediaInfoArray& files, int nAddOption, int nAddToLibrary,
                      const CWString& strRelative, CWStringArray& astrFolders);
