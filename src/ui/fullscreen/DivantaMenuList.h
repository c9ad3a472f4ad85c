#pragma once
// CDivantaMenuList: the main screen of the full-screen interface. It shows the current level
// of the navigation state as its screen object list of entry objects: the root entries at
// home, the children of a library view, the files of a file level, the positions of Playing
// Now; display mode 0 lays them out as tiles with their pictures, 1 as rows, 2 as taller rows
// with each entry's preview strip. As the list's sink it turns the list's commands into the
// interface's actions: Enter opens the entry's level or its menu, a right click its menu, a
// click activates once hovering selects, action 20 cycles the display mode, action 32
// records a television programme; on selection changes it plays the select sound and fills the
// status lines and the details screen.
//
// Rulings:
// - The menu list is its own screen object list (rather than holding one), so it stays the
//   screen the stack and the rollers know.
// - Until the view tree is built, a library view lists the albums of its media type, and an
//   album opens a file level of its files by disc, track and name.
// - Tiles read on past the tiles shown: Right at a row's end whose next tile is out of sight
//   selects it (scrolling it in), Left at a row's start the one before; where that tile shows,
//   the arrow walks as the list's own arrows do. A remote user otherwise meets a row of two
//   tiles whose next one only Down reaches.
// - Rows are drawn with the 2D layer's text: a selected song's facts line is its caption's
//   colour at half strength, not mark-up.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WStringArray.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/HiddenWnd.h"
#include "ui/fullscreen/DivantaScreenObjectList.h"
#include "ui/fullscreen/ItemRoller.h"

class CMediaInfoArray;
class CDivantaDetailsScreen;
class CDivantaEntryObject;
class CThumbnailCache;
class VXPaintImage;

class CDivantaMenuList final : public CDivantaScreenObjectList, public IDivantaListSink {
public:
    explicit CDivantaMenuList(CDivantaTheme* pTheme);
    ~CDivantaMenuList() override;

    // Fills the list for the current level and places it in the rectangle.
    int Layout(const VXRect& rc);
    int Fill();
    // A new entry object, a copy of the entry when one is given.
    CDivantaEntryObject* CreateEntryObject(const CDivantaEntry* pEntry);

    int OnCommand(CDivantaScreenObjectList* pList, int nAction, int nParam) override;
    void OnSelectionChanging(CDivantaScreenObjectList* pList, int nOld, int nNew) override;

    int ActivateEntry(int nIndex);
    // The entry's menu at its item; 0.
    int ShowEntryMenu(int nIndex);
    // Plays (from the selected one on a file level) or adds the level's files; nStart is the
    // play request's start value.
    int PlayOrAddFiles(bool bAdd, bool bShuffle = false, int nStart = 0);
    // The marked entries' files, else every entry's (bAll on a file level, or when the list has
    // no focus), else the selected entry's; each file carries its entry's number. 1 when any.
    int CollectFiles(CMediaInfoArray& files, bool bAll) const;
    // The media files of the current level, as its view gives them (the showroom's wall takes
    // them so, the level's list being empty there).
    void CollectLevelFiles(CMediaInfoArray& files) const;
    // On the playing-now level, selects the entry of the playing position; 1 when found.
    int SelectPlayingEntry();
    void RedrawAll() { MarkAllDirty(); }
    // The details screen, then the entries (and those still leaving) as their flights have them.
    void Draw(HDC hdc);
    // Each frame: a flick runs on, a delayed activation comes due.
    void OnFrame() { Animate(); }
    // The details screen of a file level or Playing Now; null on other levels.
    CDivantaDetailsScreen* GetDetails() const { return m_spDetails.get(); }
    // Hands the entry's files (-1: the selected entry's) to the details screen.
    void UpdateDetails(int nIndex);
    CWString GetListState() const { return GetStateText(); }
    void SetListState(const CWString& strText);

    // Marks: views and files by MarkAll; playing-now positions are unmarked too.
    int SetMarked(int nIndex, bool bMarked);
    void MarkAll();
    void UnmarkAll();
    int IsNothingMarked() const;
    // The selected entry's summary, drawn right of its caption.
    const CWString& GetSelectedSummary() const { return m_strSelectedSummary; }
    // On a file level, the status lines of the selected entry's files (for the skin's status
    // bar); else empty.
    const CWStringArray& GetStatusLines() const { return m_astrStatusLines; }

    // The entry of the item; null out of range.
    CDivantaEntryObject* GetEntry(int nIndex) const;
    // 0 tiles, 1 rows, 2 rows with preview strips: the level's, read when it is laid out.
    int GetDisplayMode() const { return m_nDisplayMode; }
    // Whether the level's tiles have captions: every level but a file level with pictures.
    bool HasNoImages() const { return m_bNoImages; }
    // The item heights of rows (-1 for tiles); the selected one of an active list is taller.
    int GetNormalItemHeight() const { return m_nNormalHeight; }
    int GetSelectedItemHeight() const { return m_nSelectedHeight; }
    // A row's height before the list shares out its rectangle: one text line (2.75 with
    // preview strips) inside the skin list's margins.
    int GetRowHeight() const;
    // The keys of the files the entry's picture and preview strip show.
    const std::vector<int>& GetPreviewFiles(int nIndex);
    // The entry drawn into the picture of its item: the tile, row or row with its strip's
    // caption as the display mode has it.
    int DrawEntry(CDivantaEntryObject& entry, VXPaintImage& image, bool bSelected);
    // What the search text finds in the whole library.
    static void CollectSearchFiles(CMediaInfoArray& files, const CWString& strSearch);
    // The entry's files; a view's are those of its child of the level's node, a search's album
    // the files of the album that the search found.
    void CollectEntryFiles(CMediaInfoArray& files, const CDivantaEntry& entry) const;
    CThumbnailCache* GetThumbnails();
    // A thumbnail the item asked for is made: the item is drawn again.
    void OnThumbnailReady(int nIndex);

private:
    // A library view: the children of its node in the interface's view tree.
    bool FillViewChildren(std::vector<CDivantaEntry>& aEntries);
    // A search level: the albums of the files its search text finds.
    void FillSearchAlbums(std::vector<CDivantaEntry>& aEntries, const CWString& strSearch);
    static void AddAlbumEntries(std::vector<CDivantaEntry>& aEntries, const CMediaInfoArray& files);
    void FillFiles(std::vector<CDivantaEntry>& aEntries);
    // A television level: the guide's programmes, the recordings or the channels, as the
    // level's second caption chooses.
    void FillTelevision(std::vector<CDivantaEntry>& aEntries);
    void FillPlayingNow(std::vector<CDivantaEntry>& aEntries);
    // The level's display mode: the stored one, else the state's; a file or search level
    // without one shows rows unless its files are all pictures or all videos.
    int GetLevelDisplayMode() const;
    // The details screen takes the right part of the rectangle on the levels that have one;
    // the rectangle the list keeps.
    VXRect PlaceDetails();

    void Invalidate() const;
    int OnActivate();
    int OnContextMenu(int nParam);
    // A guide programme's recording is planned, or cancelled when it was planned.
    int OnRecord();
    int OnDisplayMode();
    // Tiles: Right at the end of the last row shown reads on into the next row, Left at the
    // start of the first row shown back into the one before; 0 where the arrow walks as usual.
    int ReadOnPastRow(int nAction);
    // The summary and status lines follow the selection.
    void DescribeSelection(int nIndex);
    void DrawSelectedSummary(HDC hdc, const RECT& rcText, const CWString& strCaption) const;
    // The tile's caption and picture; the picture's area.
    RECT DrawTile(HDC hdc, CDivantaEntryObject& entry, const RECT& rcContent);
    // The skin's mark of the playing entry at the anchor: across from it (0), centred on it (1)
    // or ending at it (2); down centred on it (0) or ending at it (1). The room it took across,
    // 0 when the skin has none.
    // A side image (the check, the playing mark) in the state, as a square of the medium text's
    // height anchored at the point (across: 0 left, 1 centre, 2 right edge; down: 0 centre,
    // 1 bottom); its width and the gap after it.
    int DrawSideImage(HDC hdc, const CDivantaSkinItem& item, int nState, POINT ptAnchor, int nAlignX,
                      int nAlignY) const;
    // The caption (with the selected one's summary in the lineup), and below it, dimmed, the
    // facts line when one is given.
    void DrawRowCaption(HDC hdc, CDivantaEntryObject& entry, RECT rc, bool bSelected,
                        const CWString& strFacts = CWString());
    // A row's picture in a square at the content's left, as high as a row; its right edge.
    int DrawRowPicture(HDC hdc, CDivantaEntryObject& entry, const RECT& rcContent);
    // A song's artist, album, year and duration, those it has, joined with bullets.
    static CWString DescribeSong(const CDivantaEntry& entry);
    // The list's items, then the preview strips of those shown.
    void DrawItems(HDC hdc);

    CWString m_strSelectedSummary;
    CWStringArray m_astrStatusLines;
    bool m_bBusy = false;
    bool m_bLayingOut = false;
    VXRect m_rcLayout;
    std::unique_ptr<CDivantaDetailsScreen> m_spDetails;
    int m_nDisplayMode = 0;
    bool m_bNoImages = true;
    // The level's files are songs of one album: its rows need no pictures.
    bool m_bOneAudioAlbum = false;
    int m_nNormalHeight = -1;
    int m_nSelectedHeight = -1;
    VXWndPtr<VXHiddenWnd> m_spNotify;
    std::unique_ptr<CThumbnailCache> m_spThumbnails;
};

// The full-screen menus know the list of the current level by this name.
using CDivantaList = CDivantaMenuList;
