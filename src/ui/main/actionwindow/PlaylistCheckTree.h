#pragma once
// CPlaylistCheckTree: the library's playlists as a tree in which each playlist carries a
// three-state check box: clear (no selected file is in it), set (all are) or partial (some
// are). Changing a check hands the playlist, and every playlist below it, to the variant
// (SetPlaylistMembership), which adds the selected files or removes them. The tag panel's
// playlists mode and the "Playlists" page each use a variant.
// ComputePlaylistCheckStates and ApplyPlaylistMembership are the two library walks behind it.
//
// Rulings:
// - States are counted once per playlist from its own list against a set of the selected
//   keys (not one lookup per playlist and file through the database); only plain playlists
//   hold files, so smartlists and groups are clear.
// - Checking a partial playlist adds only the files it lacks; nothing is added twice.
// - The tree is filled from the playlists database itself, with the navigation tree's filters
//   (hidden lists never; "Playlists Only" keeps plain playlists and groups), each item's data
//   its playlist id, so it needs no playlist places.
// Thread: the UI thread.

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "ui/framework/lists/ReportCtrl.h"

class CMediaInfoArray;
class CPlaylistsExDB;
class HVDB;

inline constexpr int kPlaylistCheckClear = 0;
inline constexpr int kPlaylistCheckSet = 1;
inline constexpr int kPlaylistCheckPartial = 2;
inline constexpr int kPlaylistAppendPosition = 0x0FFFFFFF;

using CPlaylistCheckStates = std::unordered_map<int, int>;

// The state of every playlist id of the library that holds any of the files (absent: clear).
void ComputePlaylistCheckStates(CPlaylistsExDB& playlists, const CMediaInfoArray& files, CPlaylistCheckStates& out);
// State 1 adds the files the plain playlist lacks at its end, any other state removes every
// file from it. False (nothing changed) for no files or a playlist that holds no files.
bool ApplyPlaylistMembership(CPlaylistsExDB& playlists, int nPlaylistID, const CMediaInfoArray& files, int nState);

class CPlaylistCheckTree : public VXReportCtrl {
public:
    enum ESource { SourcePlaylistsOnly = 0, SourcePlaylists = 1 };

    explicit CPlaylistCheckTree(ESource eSource);
    ~CPlaylistCheckTree() override;
    const char* GetTypeName() const override { return "CPlaylistCheckTree"; }

    // The library whose playlists are shown (null: the current library).
    void SetLibrary(HVDB* pLibrary) { m_pLibrary = pLibrary; }
    CPlaylistsExDB* GetPlaylists() const;
    // Created under the parent over an empty rectangle and filled. True on success.
    bool CreateTree(const VXWndRef& refParent);
    void SetCheckStates(const CPlaylistCheckStates& states);
    void RecordCheckState(int nPlaylistID, int nState);
    int GetCheckState(int nPlaylistID) const;
    // The variant's reaction to a changed check; the base records the state only.
    virtual int SetPlaylistMembership(int nPlaylistID, int nState);
    // The check of an item changed: the playlist and every playlist below it, own id last.
    void OnCheckChanged(VXViewItem* pItem, int nNewState);
    // The item's playlist id; 0 when it stands for none.
    int PlaylistOfItem(VXViewItem* pItem) const;
    // Whether the item's check may change (a plain playlist or a group).
    bool IsCheckEnabled(VXViewItem* pItem) const;

    int FillItems() override;
    void SetItemCheck(VXViewItem* pItem, int nState) override;
    // Draws the check box of a playlist whose check cannot change faded.
    int DrawStandardItem(int nPass, VXViewItem* pItem, VXListPaintContext& paint) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    // After the tree's content changed (fill, expand, states).
    virtual void OnContentChanged() {}
    // A variant's membership change for its files: applied to the playlist, then recorded.
    int ApplyMembershipToFiles(int nPlaylistID, int nState, const CMediaInfoArray& files);

private:
    void ApplyStatesToItems();
    void AddPlaylists(CPlaylistsExDB& playlists, VXViewItem* pParent, int nParentID);

    ESource m_SourceName;
    HVDB* m_pLibrary = nullptr;
    CPlaylistCheckStates m_States;
    std::unordered_set<int> m_setCheckable; // the plain playlists and groups listed; read by paint workers
};

// The tag page knows its playlist tree by this name.
using CViewInfoTreeWnd = CPlaylistCheckTree;

// The playlists page knows its tree by this name.
using CPlaylistsTreeSource = CPlaylistCheckTree;
