#pragma once
// CActionWindowPageImage: the action-window page "Image". It shows the picture of the files
// the action window holds (cover art of audio and video, the image itself for pictures) with a
// one-line description over it; a dropped picture becomes the cover art of every selected
// file; a double click shows the picture in the player; closing it brings the tag panel back.
// LoadFileImage finds the files' picture and its description.
//
// Rulings:
// - The picture's decoding is bounded by the page's box (the image module scales while it
//   decodes), so a huge dropped or stored picture never lands in memory whole.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "core/WString.h"
#include "system/modules/IToolsImage.h"
#include "ui/main/actionwindow/ActionWindowPageInterface.h"

class CMediaInfoArray;

inline constexpr char16_t kImagePageName[] = u"Image";
inline constexpr int kImagePageEmptyHeight = 32;
inline constexpr int kImagePageMinimumSide = 150;
// The largest box a picture is decoded into.
inline constexpr int kImagePageDecodeBox = 2048;

struct SFileImage {
    std::unique_ptr<CVXImage> spImage; // null when there is none
    CWString strPath;
    CWString strDescription; // "no files selected", "no image", "<various images>" or the path with its size
};

// The files' common picture ("<various images>" when they differ).
SFileImage LoadFileImage(const CMediaInfoArray& files);
// What LoadFileImage asks instead once the library tools are installed (their selection
// image); an empty function restores the page's own.
void SetFileImageLoader(std::function<SFileImage(const CMediaInfoArray& files)> fnLoader);
// The first dropped picture becomes the cover art of every file, in one change group with a
// cancellable busy display over hOwner. 0 (nothing changed) when any file is itself a picture
// or nothing dropped is one.
// With the user's automatic cover-art submission on, the files then go to the submitter.
int AssignDroppedPicture(const CMediaInfoArray& files, const CMediaInfoArray& dropped, HWND hOwner);
// The "Submit Cover Art" tool, installed with the library tools; empty: none.
void SetCoverArtSubmitter(std::function<void(const CMediaInfoArray& files)> fnSubmit);
// The page's height for a picture of w x h in an action window nWidth wide; 32 without one.
int ImagePagePreferredHeight(bool bHasImage, int nWidth, int nHeight, int nWindowWidth);

class CActionWindowPageImage : public CActionWindowPageBase {
public:
    explicit CActionWindowPageImage(CActionWindowPane& pane);
    ~CActionWindowPageImage() override;

    const char* GetTypeName() const override { return "CActionWindowPageImage"; }

    int Update(int nReason) override;
    int FillMenu(CHVMenu& menu) override;
    int GetPreferredHeight() override;
    void GetTitle(CWString& strTitle) override;
    int Drop(CTransferData& drop) override;
    int ConfirmClose() override;
    int HasTools() override { return 1; }

    const CWString& GetImagePath() const { return m_image.strPath; }
    const CWString& GetDescription() const { return m_image.strDescription; }
    bool HasImage() const { return m_image.spImage != nullptr; }

    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    CWString GetToolTipText(VXPoint pt) override;

protected:
    void OnLButtonDblClk(VXPoint pt) override;

private:
    const CMediaInfoArray& Files() const;

    SFileImage m_image;
};
