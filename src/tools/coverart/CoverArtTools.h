#pragma once
// The Cover Art tools of a file list's menu: view, add from a file, quick find, get online,
// submit, scanner, paste, copy, save to the external location and remove. Each takes the
// selection as a CLibraryToolContext. The chooser window, the lookup and submission tasks
// and the scanner belong to other parts of the program; they come in through
// SCoverArtToolServices; without a chooser, "Get From Internet..." runs the lookup task,
// which proposes and stores the best result per album.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "core/WString.h"
#include "library/Forward.h"
#include "system/modules/IToolsImage.h"
#include "tools/Forward.h"

// The preference that submits new pictures by itself.
inline constexpr int kSettingAutomaticCoverArtSubmit = 9;

struct SCoverArtToolServices {
    // The modeless chooser window for the files; empty: the lookup task stands in.
    std::function<void(const CMediaInfoArray& files)> fnOpenChooser;
    // Starts the background lookup of the files; empty: the program's lookup task.
    std::function<void(const CMediaInfoArray& files)> fnStartLookupTask;
    // Starts the submission of the files' pictures; empty: there is no submission.
    std::function<void(const CMediaInfoArray& files, bool bAutomatic)> fnStartSubmitTask;
    // The scanner's picture ("SCANNER") into the image, or its chooser ("SCANNER SELECT");
    // empty: there is no scanner.
    std::function<bool(CVXImage& image)> fnScanImage;
    std::function<void()> fnSelectScanner;
    // The file chooser for a picture (the start folder in, the chosen file out); empty: the
    // standard open dialog.
    std::function<bool(CWString& strPath, const CWString& strFolder)> fnChooseImageFile;
};

// Replaces the services (tests; start-up leaves the defaults).
void SetCoverArtToolServices(SCoverArtToolServices services);
const SCoverArtToolServices& GetCoverArtToolServices();

int GetCoverArtForSelection(CLibraryToolContext& context, bool bBackground);
int SubmitCoverArt(CLibraryToolContext& context, bool bAutomatic);
// Removal: an empty path and no image, allowed only with bAllowRemoval.
int SetCoverArtForSelection(CLibraryToolContext& context, const CWString& strPath, CVXImage* pImage, bool bAllowRemoval,
                            bool bCopy);
int RemoveCoverArt(CLibraryToolContext& context);
int AddCoverArtFromFile(CLibraryToolContext& context, bool bQuickFind);
int PasteCoverArt(CLibraryToolContext& context);
int GetCoverArtFromScanner(CLibraryToolContext& context);
int SelectScanner(CLibraryToolContext& context);
int CopyCoverArtToClipboard(CLibraryToolContext& context);
int ViewCoverArt(CLibraryToolContext& context);
int SaveCoverArtToExternalLocation(CLibraryToolContext& context);

// The tool of a Cover Art menu code (1000-1010) on the files; 0 for a code that names none.
int RunCoverArtTool(int nAction, CMediaInfoArray& files);
// Whether the tool of the code can run in this program.
bool HasCoverArtTool(int nAction);

// Start-up: the file lists' Cover Art menu runs these tools, and the side panel's picture and
// format line are the selection's.
void InstallCoverArtTools();

// The clipboard's picture (an image placed by CopyImageToClipboard or another program's PNG);
// false when it holds none.
bool LoadImageFromClipboard(CVXImage& image);
bool CopyImageToClipboard(const CVXImage& image);
// The clipboard's text; empty when it holds none.
CWString PasteTextFromClipboard();
