#pragma once
// CDivantaMenuList: the main screen of the full-screen interface. It shows the current level
// of the navigation state as rows of entries in the skin's list look: the root entries at
// home, the albums of a library view, the files of a file level; Up and Down move the
// highlight, Enter opens the entry's level or plays the level's files from the chosen one.
//
// Rulings:
// - Rows only (the tiles and preview strips, the scroll bar, the cross-fade and flips, drag,
//   flick and type-ahead come with the screen object list); the selection is kept in view by
//   moving the first row shown.
// - Until the view tree is built, a library view lists the albums of its media type, and an
//   album opens a file level of its files by disc, track and name.
// - Until the entry menus are built, Enter on a file plays the level from it.
// Thread: the UI thread.

#include <vector>

#include "platform/gdi/WinGdi.h"
#include "ui/fullscreen/DivantaScreen.h"
#include "ui/fullscreen/ItemRoller.h"

class CMediaInfoArray;

// Action codes the list takes.
enum EDivantaListAction {
    eDivantaActionUp = 3,
    eDivantaActionDown = 4,
    eDivantaActionActivate = 5,
    eDivantaActionPageUp = 6,
    eDivantaActionPageDown = 7,
    eDivantaActionFirst = 10,
    eDivantaActionLast = 11,
};

class CDivantaMenuList final : public CDivantaScreen {
public:
    explicit CDivantaMenuList(CDivantaTheme* pTheme);

    // Fills the list for the current level and places it in the rectangle.
    int Layout(const VXRect& rc);
    int Fill();
    int HandleAction(int nAction, int nParam) override;
    int ActivateEntry(int nIndex);
    // Plays the level's files (from the selected one on a file level).
    int PlayOrAddFiles(bool bAdd);
    void Draw(HDC hdc);

    const std::vector<CDivantaEntry>& GetEntries() const { return m_aEntries; }
    int GetSelection() const { return m_nSelection; }
    int SetSelection(int nIndex);
    // The row of the entry in window pixels; empty when it is not shown.
    VXRect GetItemRect(int nIndex) const;
    int GetRowHeight() const;

private:
    int GetRowsShown() const;
    void FillAlbums(const CWString& strMediaType);
    // A search level: the albums of the files its search text finds.
    void FillSearchAlbums(const CWString& strSearch);
    void AddAlbumEntries(const CMediaInfoArray& files);
    void FillFiles();
    // The media type of the library view of the current level; empty for none.
    CWString GetLibraryMediaType() const;
    void CollectLevelFiles(CMediaInfoArray& files) const;
    void Invalidate() const;

    std::vector<CDivantaEntry> m_aEntries;
    int m_nSelection = -1;
    int m_nFirstShown = 0;
};
