#pragma once
// CWinampPLDlg: the classic mini view's playlist window. It shows the current zone's playlist
// in a list and draws its frame from "PLEdit.bmp" of the classic skin: the title bar, the side
// borders, the bottom bar with the ADD, REM, SEL and MISC buttons, six small transport buttons
// and its own scroll thumb. It resizes in steps of 25 x 29 pixels and shades to a one-line bar
// with the current entry and its length.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "ui/framework/MessageWnd.h"
#include "ui/skins/mini/WinampChildDlg.h"

class CMiniViewPlaylistCtrl;

inline constexpr int kPlaylistMinWidth = 275;
inline constexpr int kPlaylistMinHeight = 116;
inline constexpr int kPlaylistShadeHeight = 14;

// Where the window puts its parts for a window of w x h (right and bottom exclusive).
struct SPlaylistLayout {
    RECT rcTitle{};
    RECT rcGrip{};
    RECT rcTrack{};
    RECT rcPageUp{};
    RECT rcPageDown{};
    RECT rcClose{};
    RECT rcShade{};
    RECT arcButtons[4]{}; // ADD, REM, SEL, MISC
    RECT rcTransport{};
    RECT rcEject{};
};
SPlaylistLayout PlaylistLayout(int w, int h);
// The window's size for the resize grip dragged to the point.
SIZE PlaylistSizeFromGrip(POINT pt);
// A piece of the bottom bar between its corners: where it goes, how wide, and its source x.
struct SPlaylistPiece {
    int x;
    int nWidth;
    int xSource;
};
std::vector<SPlaylistPiece> PlaylistBottomPieces(int w);
// The scroll thumb's top for the list's rows in a window h pixels high.
int PlaylistThumbTop(int nRows, int nRowsPerPage, int nTopRow, int h);

class CWinampPLDlg final : public CWinampChildDlg {
public:
    CWinampPLDlg(CWinampDlg& main, IMiniPlayerZone& zone);

    // The window as a pop-up owned by the main window, hidden, at its stored place and size.
    bool Create(const CWinampSkin* pSkin, CWnd* pOwner, POINT ptDefault);
    // The list's colours from the skin's "PLEdit.txt".
    void LoadColors();
    CWString BuildShadeTitle();
    SIZE GetFaceSize() const override;
    CMiniViewPlaylistCtrl* GetList() const { return m_spList.get(); }
    // Draws the frame (or the shade bar) into the DC.
    void PaintFace(HDC hDC) override;

    void OnLeftButtonDown(POINT pt) override;
    void OnMouseMove(POINT pt) override;
    void OnLeftButtonUp(POINT pt) override;
    void OnDoubleClick(POINT pt) override;
    void OnWheel(int nDelta) override;

protected:
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

private:
    enum EPressed : int {
        ePressedNone,
        ePressedClose,
        ePressedShade,
        ePressedAdd,
        ePressedRemove,
        ePressedSelect,
        ePressedMisc
    };

    bool ReleaseButtons();
    void HitTest(bool bStart, POINT pt);
    void OnClick(POINT pt);
    void OnSize(int cx, int cy);
    void AddFiles();
    void PaintNormal(HDC hDC, int w, int h);
    void PaintShade(HDC hDC, int w);

    VXWndPtr<CMiniViewPlaylistCtrl> m_spList;
    SIZE m_sizeNormal{kPlaylistMinWidth, kPlaylistMinHeight};
    int m_nPressed = ePressedNone;
    bool m_bThumbDrag = false;
    bool m_bResize = false;
    int m_nThumbGrab = 0;
    RECT m_rcThumb{};
};
