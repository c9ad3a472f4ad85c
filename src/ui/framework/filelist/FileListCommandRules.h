#pragma once
// The decisions of the file list's commands that depend on numbers only: which rows an action
// takes (CollectFiles' modes), which action a double-click runs, the list-mode step of 22008,
// and the availability answers of the command queries. The list feeds them its state.
// Thread: any (pure functions).

#include <functional>
#include <vector>

// CollectFiles' modes.
inline constexpr int kCollectSelected = 0;       // the selected rows
inline constexpr int kCollectSelectedOrAll = 1;  // the selected rows, all when none
inline constexpr int kCollectSeveralOrAll = 2;   // the selected rows when several, else all
inline constexpr int kCollectAll = 3;            // every row
inline constexpr int kCollectContextCurrent = 4; // the selected rows, current = the context-menu row

// File actions of OpenFiles (the configured double-click actions).
inline constexpr int kOpenActionDefault = -1;
inline constexpr int kOpenActionPlay = 1;
inline constexpr int kOpenActionProperties = 5;

// Command answers.
inline constexpr int kCommandAvailable = 1;
inline constexpr int kCommandUnavailable = 2;
inline constexpr int kCommandChecked = 4;

struct SCollectPlan {
    bool m_bAll = false;
    std::vector<int> m_anRows; // the rows taken, in row order (all rows when m_bAll)
    int m_nCurrent = -1;       // the index in the taken list of the current entry; -1 none
};

// Which rows CollectFiles takes. anSelected holds the selected rows in row order; a single
// selection counts as none for mode 2 only when the list is not categorised.
SCollectPlan PlanCollectFiles(int nMode, int nRowCount, const std::vector<int>& anSelected, bool bCategorised,
                              int nContextRow);

// The action a double-click runs: the explicit action, else the list's override, else 1 when
// the first selected file is an image and the configured action is not 5, else the configured one.
int ResolveOpenAction(int nAction, int nOverride, bool bFirstSelectedIsImage, int nConfigured);
// The CollectFiles mode of an action (action 5 takes no files: -1).
int OpenActionCollectMode(int nAction, bool bAll);
// Whether the action switches following the playing file on.
bool OpenActionFollowsPlaying(int nAction, bool bCategorised);

// 22008 with -1: the next valid mode after the current one, stepping modulo 4 and skipping 0;
// the current mode when no other is valid.
int NextListMode(int nCurrent, const std::function<bool(int)>& fnValid);
// The answer to the 22008 query.
int QueryListMode(int nParam, bool bForcedOrLocked, bool bValid, int nStoredMode, bool bAlbumModeAllowed);
// The answer to the 21004 (delete) query.
int QueryDelete(bool bRemoveAllowed, bool bHasSelection, bool bCanRemoveFiles);
// The answers to 26002 (import) and 26005/26010 (move, copy).
int QueryLibraryWrite(bool bReadOnly);

// 26006: the row to select alone, first selected + step wrapped into the rows (the first selected
// row counts as -1 when none); -1 for an empty list.
int StepSelectionRow(int nFirstSelected, int nStep, int nRowCount);
