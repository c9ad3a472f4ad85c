#pragma once
// Resize Images: the dialog that picks a size, the JPEG quality and two options for the
// selected pictures, and the run that scales each picture and saves it as JPEG in place of the
// old file (a picture of another type becomes a JPEG beside it, its record following). A file
// is replaced only by a whole new file.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "platform/afx/Dialog.h"
#include "tools/library/LibraryBatch.h"

inline constexpr UINT kResizeImagesDlgId = 632;

// Size modes as stored.
inline constexpr int kResizeSmall = 0;
inline constexpr int kResizeMedium = 1;
inline constexpr int kResizeLarge = 2;
inline constexpr int kResizeCustom = 3;
inline constexpr int kResizeThumbnail = 4;
// The largest custom width and height.
inline constexpr int kResizeMaxSide = 4000;

struct SResizeImageSettings {
    int nMode = kResizeSmall;
    int nCustomWidth = 0;
    int nCustomHeight = 0;
    int nQualityIndex = 1; // 0 Low, 1 Normal, 2 High
    bool bMaintainAspect = true;
    bool bAllowEnlarge = false;
    bool bOptimize = true;

    // "Resize Images - Size" and the four others, from and to the preferences.
    void Load();
    void Save() const;
    // The size value's counted tokens: version 1, the mode, and the custom width and height.
    CWString FormatSizeValue() const;
    // A value of another version, or empty, reads as Small.
    void ParseSizeValue(const CWString& strValue);
    int GetWidth() const;
    int GetHeight() const;
    // 50, 75 or 90.
    int GetJpegQuality() const;
};

struct SResizeImageCounts {
    int nAttempted = 0;
    int nSucceeded = 0;
    int nSkipped = 0;
    int GetFailed() const { return nAttempted - nSucceeded - nSkipped; }
};

// Resizes the context's files with the settings under a cancellable progress window; posts
// the view update when any succeeded and shows the summary.
SResizeImageCounts ResizeImageFiles(CLibraryToolContext& context, const SResizeImageSettings& settings);

class CResizeImagesDlg : public CDialog {
public:
    explicit CResizeImagesDlg(CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;

    SResizeImageSettings m_settings;

private:
    void EnableCustomSize();
};

// Runs the dialog on the files and, after OK, the resizing; false when cancelled.
bool RunResizeImages(CMediaInfoArray& files, HWND hOwner);

// Start-up: the tools command "Resize Images" opens the dialog on the selected files.
void InstallResizeImages();
