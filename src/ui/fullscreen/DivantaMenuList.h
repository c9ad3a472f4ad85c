#pragma once
// CDivantaMenuList: the main screen of the full-screen interface. It shows the current level
// of the navigation state as rows of entries in the skin's list look: the root entries at
// home, the albums of a library view, the files of a file level; Up and Down, the wheel and
// typed keys move the highlight, Enter opens the entry's level or its menu, a click selects
// and a second click activates, a right click opens the entry's menu.
//
// Rulings:
// - Rows in every display mode (the tiles come with the screen object list); in mode 2 the
//   rows are taller and show each entry's preview strip: the thumbnails of at most 64 of its
//   files, one per album, the selected entry's moving on every 2 seconds. The selection is
//   kept in view by moving the first row shown, and a drag or flick moves the first row shown
//   with its offset, a row at a time. The highlight glides to the selected row; a new level
//   flies in while the rows it replaces fly out. With "Show scrollbars", a level longer than
//   its rows has a scroll bar at the right.
// - Until the view tree is built, a library view lists the albums of its media type, and an
//   album opens a file level of its files by disc, track and name.
// - Typed letters search the entries' captions from the selection on, wrapping; the keypad's
//   digits type letters as on a telephone.
// Thread: the UI thread.

#include <map>
#include <memory>
#include <vector>

#include "core/Stopwatch.h"
#include "core/WStringArray.h"
#include "platform/gdi/WinGdi.h"
#include "ui/fullscreen/DivantaRowTransition.h"
#include "ui/fullscreen/DivantaScreen.h"
#include "ui/fullscreen/DivantaScrollBar.h"
#include "ui/fullscreen/DivantaScrollMotion.h"
#include "ui/fullscreen/ItemRoller.h"

class CMediaInfoArray;
class CDivantaDetailsScreen;
class CThumbnailCache;
class VXPaintImage;

// Action codes the list takes.
enum EDivantaListAction {
    eDivantaActionUp = 3,
    eDivantaActionDown = 4,
    eDivantaActionActivate = 5,
    eDivantaActionPageUp = 6,
    eDivantaActionPageDown = 7,
    eDivantaActionContextMenu = 8,
    eDivantaActionClick = 9,
    eDivantaActionFirst = 10,
    eDivantaActionLast = 11,
    eDivantaActionWheel = 12,
    eDivantaActionDisplayMode = 20,
    eDivantaActionTypedKey = 22,
    eDivantaActionHover = 24,
    eDivantaActionDragStart = 25,
    eDivantaActionDrag = 26,
    eDivantaActionDragEnd = 27,
};

class CDivantaMenuList final : public CDivantaScreen {
public:
    explicit CDivantaMenuList(CDivantaTheme* pTheme);
    ~CDivantaMenuList() override;

    // Fills the list for the current level and places it in the rectangle.
    int Layout(const VXRect& rc);
    int Fill();
    int HandleAction(int nAction, int nParam) override;
    int ActivateEntry(int nIndex);
    // The entry's menu at its row; 0.
    int ShowEntryMenu(int nIndex);
    // Plays (from the selected one on a file level) or adds the level's files; nStart is the
    // play request's start value.
    int PlayOrAddFiles(bool bAdd, bool bShuffle = false, int nStart = 0);
    // The marked entries' files, else every entry's (bAll on a file level, or when the list has
    // no focus), else the selected entry's; each file carries its entry's number. 1 when any.
    int CollectFiles(CMediaInfoArray& files, bool bAll) const;
    void Draw(HDC hdc);
    // Empties the list; its rows leave with the transition ("Explode Selection", "Shrink All",
    // "Fade All"; another name: none). The selection index stays. 1.
    int RemoveAll(const CWString& strTransition);
    CDivantaRowTransition& GetTransition() { return m_transition; }
    // Each frame: a flick runs on.
    void OnFrame();
    const CDivantaScrollMotion& GetScrollMotion() const { return m_motion; }
    // The details screen of a file level or Playing Now; null on other levels.
    CDivantaDetailsScreen* GetDetails() const { return m_spDetails.get(); }
    // Hands the entry's files (-1: the selected entry's) to the details screen.
    void UpdateDetails(int nIndex);

    // Marks: views and files by MarkAll; playing-now positions are unmarked too.
    int SetMarked(int nIndex, bool bMarked);
    void MarkAll();
    void UnmarkAll();
    int IsNothingMarked() const;
    // "%d-%d of %d": the first and last rows shown and the count.
    CWString GetPageText() const;
    // The selected entry's summary, drawn right of its caption.
    const CWString& GetSelectedSummary() const { return m_strSelectedSummary; }
    // On a file level, the status lines of the selected entry's files (for the skin's status
    // bar); else empty.
    const CWStringArray& GetStatusLines() const { return m_astrStatusLines; }

    const std::vector<CDivantaEntry>& GetEntries() const { return m_aEntries; }
    // 0 tiles, 1 rows, 2 rows with preview strips: the level's, read when it is laid out.
    int GetDisplayMode() const { return m_nDisplayMode; }
    // The keys of the files the entry's preview strip shows.
    const std::vector<int>& GetPreviewFiles(int nIndex);
    int GetSelection() const { return m_nSelection; }
    int SetSelection(int nIndex);
    // The row of the entry in window pixels; empty when it is not shown.
    VXRect GetItemRect(int nIndex) const;
    int GetRowHeight() const;
    // The entry whose row holds the point; -1 for none.
    int HitTest(POINT pt) const;
    // The rows shown, from the first shown on, in window pixels; their count.
    int GetShownRows(std::vector<VXRect>& arcRows) const;
    // The scroll bar as last placed; shown only when the level is longer than its rows.
    const CDivantaScrollBar& GetScrollBar() const;
    bool ShowsScrollBar() const;
    int CanStep(int nDirection) const;
    double GetScrollFraction() const;

private:
    int GetRowsShown() const;
    int OnActivate();
    int OnClick(POINT pt);
    int OnContextMenu(int nParam);
    int OnWheel(int nSteps);
    int OnTypedKey(int nKey);
    int SelectTyped();
    // The first row shown; the selection stays among the rows shown.
    int ScrollTo(int nFirst);
    int OnScrollBar(POINT pt, bool bDrag);
    // The rows' part of the rectangle (the scroll bar takes its right edge), their height,
    // pitch and how many are shown.
    struct SRowPlace {
        VXRect rc;
        int nHeight = 0;
        int nPitch = 1;
        int nShown = 1;
    };
    SRowPlace PlaceRows() const;
    // The row's place, counted from the first shown.
    static VXRect RowRectIn(const SRowPlace& rows, int nRow);
    // Whether the rows may have a scroll bar and how wide it is: read when the list is laid out.
    void ReadScrollBarOptions();
    // A library view: the children of its node in the interface's view tree.
    bool FillViewChildren();
    // A search level: the albums of the files its search text finds.
    void FillSearchAlbums(const CWString& strSearch);
    void AddAlbumEntries(const CMediaInfoArray& files);
    void FillFiles();
    // A television level: the guide's programmes, the recordings or the channels, as the
    // level's second caption chooses.
    void FillTelevision();
    void FillPlayingNow();
    // The details screen takes the right part of the rectangle on the levels that have one.
    void PlaceDetails();
    // The media type of the library view of the current level; empty for none.
    CWString GetLibraryMediaType() const;
    void CollectLevelFiles(CMediaInfoArray& files) const;
    void Invalidate() const;
    // The summary and status lines follow the selection.
    void DescribeSelection();
    void DrawSelectedSummary(HDC hdc, const RECT& rcText, const CWString& strCaption) const;
    // One row on its background, as the transitions take its picture.
    void DrawRow(HDC hdc, int nIndex, const VXRect& rcItem);
    // A row's caption (and its preview strip in mode 2) inside the row's rectangle.
    void DrawRowCaption(HDC hdc, int nIndex, RECT rc);
    void DrawRows(HDC hdc);
    // Mode 2: the caption's band of the row, and the strip of thumbnails beside or below it.
    RECT CaptionBand(HDC hdc, const RECT& rcWork, const CWString& strCaption, bool bSelected) const;
    void DrawPreview(HDC hdc, int nIndex, const RECT& rcWork, const RECT& rcCaption, bool bSelected);
    CThumbnailCache* GetThumbnails();
    // The entry's files; a view's are those of its child of the level's node.
    void CollectEntryFiles(CMediaInfoArray& files, const CDivantaEntry& entry) const;
    // Where the highlight is on its way to the selected row; empty without one.
    VXRect MoveHighlight();
    // A level other than the one shown: the rows shown so far are kept as a picture that flies
    // out, and the new ones fly in.
    void StartFlip();
    std::shared_ptr<VXPaintImage> PaintRows();
    void DrawFlight(HDC hdc);
    // Drags on the rows move them, a fast one flicks them; a drag on the scroll bar moves its
    // handle.
    int OnDrag(int nAction, POINT pt);
    int GetRowPitch() const;
    // The first row shown follows the motion's offset.
    void ShowMotionOffset();

    std::vector<CDivantaEntry> m_aEntries;
    CWString m_strSelectedSummary;
    CWStringArray m_astrStatusLines;
    int m_nSelection = -1;
    int m_nFirstShown = 0;
    // A first click only selects; the clicks after it activate.
    bool m_bClickActivates = false;
    CWString m_strTyped;
    CStopwatch m_typing;
    int m_nLastTypedKey = 0;
    mutable CDivantaScrollBar m_scrollBar;
    bool m_bScrollBarsOption = false;
    int m_nScrollBarThickness = 1;
    CDivantaScrollMotion m_motion;
    CStopwatch m_frameTime;
    bool m_bBarDrag = false;
    VXRect m_rcLayout;
    std::unique_ptr<CDivantaDetailsScreen> m_spDetails;
    CDivantaRowTransition m_transition;
    std::vector<VXRect> m_arcShownRows;
    int m_nDisplayMode = 0;
    std::map<int, std::vector<int>> m_mapPreviews;
    int m_nPreviewStart = 0;
    CStopwatch m_previewAdvance;
    std::unique_ptr<CThumbnailCache> m_spThumbnails;
    VXRect m_rcHighlightFrom;
    VXRect m_rcHighlightTo;
    VXRect m_rcHighlight;
    CStopwatch m_highlightMove;
    // The path of the level laid out last.
    CWString m_strLevelShown;
    bool m_bFlyingIn = false;
    CStopwatch m_flyingIn;
    std::shared_ptr<VXPaintImage> m_spLeaving;
    VXRect m_rcLeaving;
    CStopwatch m_leaving;
};
