#pragma once
// Where the user stands in the full-screen interface's menus, kept apart from its window so
// that leaving and entering Divanta again returns to the same level. CDivantaState: the level
// shown now and the stack of levels above it, with the operations that go into and out of
// levels. CDivantaStateHolder: two such positions, one of them current; the interface's own
// key starts a fresh home position in the other and later returns to whichever holds one.
//
// Rulings:
// - The holder lives for the whole process (GetDivantaStateHolder), not in the UI core,
//   which knows nothing of the interface's types.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "ui/fullscreen/DivantaMenuItem.h"

class CDivantaTheme;

class CDivantaState {
public:
    // Binds the state and every level to the theme.
    int BindWindow(CDivantaTheme* pTheme);
    CDivantaTheme* GetTheme() const { return m_pTheme; }
    // The current level goes onto the stack, and the new current one starts without saved state.
    int PushLevel();
    // Back to the level above; 0 at the home level.
    int ExitLevel();
    // 1 home, 2 playing now, 3-5 library audio/images/video, 6 playlists, 7 disc,
    // 8 television, 9 its guide, 10 its recordings; 11 redraws the level as it is.
    int JumpToView(int nKind);
    int GoToPlayingNow();
    // Into a view of the path; a caption other than "No Change" becomes its second caption.
    int NavigateTo(const CWString& strCaption, const CWStringArray& astrPath);
    // A search level below the current one, its keyboard focused; 0 on a search level.
    int OpenSearch();
    // The files of the menu list's entry as a list one level down; ignored on a file list and
    // for an index outside the list.
    int OpenEntry(int nIndex);
    // Rebuilds and lays out the level through the bound window.
    int Redraw(int bSaveState, int bRefresh, int bRelayout);
    // The flip between levels: the main list flies out while its items fade, the level is
    // redrawn and the new one flies in. In: only the flight in; out: only the flight out.
    int TransitionRedraw();
    int TransitionIn();
    int TransitionOut();
    // "List Mode (1) (<view>)", with " (Files)" for a list of files.
    CWString GetListModeKey() const;
    // The view-scheme node the current level stands at; 0 without one.
    int GetViewNodeID() const;
    int GetViewMode() const;

    CDivantaMenuItem& GetCurrent() { return m_current; }
    const CDivantaMenuItem& GetCurrent() const { return m_current; }
    int GetLevelCount() const { return int(m_aspLevels.size()); }
    int GetActiveScreen() const { return m_nActiveScreen; }
    void SetActiveScreen(int nScreen) { m_nActiveScreen = nScreen; }

private:
    void StopAnimationTime() const;

    int m_nActiveScreen = -1;
    CDivantaTheme* m_pTheme = nullptr;
    CDivantaMenuItem m_current;
    std::vector<std::unique_ptr<CDivantaMenuItem>> m_aspLevels;
};

class CDivantaStateHolder {
public:
    // The current state; an empty slot, or bRecreate, gives a new one at the home level.
    CDivantaState& GetCurrent(bool bRecreate = false);
    int SwitchTo(CDivantaTheme* pTheme, bool bRecreate);
    // 1 when the current or the other state is away from home (switching to it); with bKeep 0
    // the current index is put back.
    int TryOther(CDivantaTheme* pTheme, int bKeep);
    int GetCurrentIndex() const { return m_nCurrent; }

private:
    std::unique_ptr<CDivantaState> m_aspStates[2];
    int m_nCurrent = 0;
};

CDivantaStateHolder& GetDivantaStateHolder();
CDivantaState& GetDivantaState();
CDivantaMenuItem& GetDivantaCurrentItem();
