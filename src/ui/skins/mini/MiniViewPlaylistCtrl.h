#pragma once
// CMiniViewPlaylistCtrl: the current zone's playlist as the classic mini view's playlist window
// shows it: a "Track" and a "Length" column in a small font, in the skin's colours, scrolled
// by the window's own scroll thumb, page buttons and the wheel.
// Thread: the UI thread.

#include <functional>

#include "platform/gdi/WinGdi.h"
#include "ui/framework/filelist/FileListServices.h"
#include "ui/framework/speciallists/PlaylistFileListCtrl.h"

struct SPlaylistColors;

class CMiniViewPlaylistCtrl final : public CZNPlaylistFileListCtrl, public IFileListView {
public:
    CMiniViewPlaylistCtrl();
    ~CMiniViewPlaylistCtrl() override;

    const char* GetTypeName() const override { return "CMiniViewPlaylistCtrl"; }

    // Creates the list in the window at the rectangle with its font and columns, and loads the
    // zone's playlist; false when the list window could not be made.
    bool Setup(HWND hParent, const RECT& rc);
    // The list at (12, 20) with the size; the track column takes all but the length's 49 pixels.
    void Reposition(int cx, int cy);
    // Told after every scroll, and once more when the list has rested 50 ms after one.
    void SetScrollNotice(std::function<void()> fnScrolled) { m_fnScrolled = std::move(fnScrolled); }
    void ScrollBy(int dx, int dy);
    // Seven eighths of the list's height down or up.
    void ScrollPageDown();
    void ScrollPageUp();
    void SetSkinColors(const SPlaylistColors& colors);
    // The seven list colours (-1 keeps one): text, selected text, the current row's text and
    // its selected text, background, selection, alternate rows.
    void SetListColors(COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4, COLORREF c5, COLORREF c6, COLORREF c7);
    // The list takes the font over (null keeps its own).
    void SetStyleFont(HFONT hFont);
    int GetRowCount() { return GetItemCount(); }
    int GetTopRow() { return GetTopIndex(); }
    int GetRowsPerPage() { return GetPageRows(); }
    int GetRowHeight() { return GetLineHeight(); }

    // IFileListView: the view that names the list's settings and gives its columns.
    int GetViewKind() const override { return kViewKindPlayingNow; }
    CWString GetName() const override { return u"Mini View Playlist"; }
    bool GetColumns(CFileColumnArray& columns, const CWString& strKey) override;

    // The list's own delete command on its selected rows.
    void SendDelete();
    // Play, Remove, Select All and Select None.
    int ShowMenuAt(POINT ptScreen) override;
    void RunMenuChoice(int nId);

protected:
    // A notch up pages up, anything else pages down.
    void OnMouseWheel(UINT nDelta, VXPoint ptClient) override;
    void OnVScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar) override;
    void OnTimer(UINT_PTR nId) override;

private:
    void NotifyScrolled();

    HFONT m_hFont = nullptr;
    std::function<void()> m_fnScrolled;
};
