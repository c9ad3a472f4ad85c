#pragma once
// CTransferData: the payload of every hand-over of library items inside the program: copy and
// cut, a drag and its drop, and send-to. It carries the files or navigation-tree items, the
// drop actions a receiver may choose from ("Move" then "Copy" after a reset), the chosen and
// the proposed action, the drop's geometry and the flags the drop machinery reads.
// Rulings:
// - Tree items are kept as clones of their view informations (a view info is never shared).
// - SetFiles copies like CopyFilesFrom: an empty list leaves no list, though the payload is
//   filled.
// - A payload that is not filled stands for what another program drops: its files are read
//   (PrepareDrop) only once the drop's action is chosen and the target confirmed it, and the
//   payload is filled from then on.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/WinTypes.h"

class CBusyDisplay;
class CHVViewInfo;
class CMediaInfoArray;

// Effects of the drop actions.
inline constexpr int kDropEffectCopy = 1;
inline constexpr int kDropEffectMove = 2;
// No insertion position in a list.
inline constexpr int kTransferNoInsertion = 0x0FFFFFFF;
// Delay before the busy display shows.
inline constexpr int kTransferBusyDelayMs = 250;

// An action is known by its text, which stays untranslated; the menu shows the label, or the
// translated text when the label is empty.
struct STransferAction {
    CWString strText;
    int nEffect = 0;
    CWString strLabel;
};

class CTransferData {
public:
    CTransferData();
    ~CTransferData();
    CTransferData(const CTransferData&) = delete;
    CTransferData& operator=(const CTransferData&) = delete;

    // 0: only the row indices go and the busy display closes; 1: every field to its reset
    // value. 1.
    int Reset(int nFull);

    // The files; before the payload is filled an empty list of the current library is made,
    // after it was filled without files null.
    CMediaInfoArray* GetFiles();
    // Whether a drop brings files: those the payload holds (files or dropped paths) or, until
    // it is filled, those another program drops.
    bool HasFilesToDrop();
    // The paths another program dropped or pasted: until the payload is filled those still to
    // read, then those of a target that takes them as they are (nothing read into the library).
    const std::vector<CWString>& GetDroppedPaths() const { return m_astrDroppedPaths; }
    void SetDroppedPaths(std::vector<CWString> astrPaths) { m_astrDroppedPaths = std::move(astrPaths); }
    // Resets, then takes a copy of the files, the row indices and the query flag. 1.
    int SetFiles(const CMediaInfoArray& files, int nQueryFlag, const std::vector<int>* pRowIndices);
    // An empty list drops the list, otherwise the list becomes a copy. 1.
    int CopyFilesFrom(const CMediaInfoArray& files);
    // Resets, keeps clones of the items and the files they give; 0 for no items.
    int SetFromTreeItems(const CHVViewInfo* const* apItems, int nCount);
    const std::vector<std::unique_ptr<CHVViewInfo>>& GetTreeItems() const { return m_aspTreeItems; }
    // The first tree item when it is a playlist item (kind 3), else null.
    CHVViewInfo* GetFirstPlaylistData() const;

    // ---- Drop actions
    void SetActions(bool bMove, bool bCopy);
    // The new action's index.
    int AddAction(const CWString& strText, int nEffect, const CWString& strLabel = CWString());
    void SetCopyOnly();
    void SetMoveOnly();
    void ClearActions() { m_aActions.clear(); }
    const std::vector<STransferAction>& GetActions() const { return m_aActions; }
    void GetDropAction(CWString& strText, int& nEffect) const;
    // Whether the chosen action's text is exactly the text.
    bool IsDropAction(const CWString& strText) const { return m_dropAction.strText == strText; }
    void SetDropAction(const CWString& strText, int nEffect) { m_dropAction = {strText, nEffect, CWString()}; }
    void SetDropAction(const STransferAction& action) { m_dropAction = action; }
    const STransferAction& GetDropAction() const { return m_dropAction; }
    const STransferAction& GetPresetAction() const { return m_presetAction; }
    void SetPresetAction(const CWString& strText, int nEffect) { m_presetAction = {strText, nEffect, CWString()}; }

    // Shows the busy display over the window once (later calls keep the first). 1.
    int ShowBusy(HWND hWnd, const CWString& strText);
    CBusyDisplay* GetBusyDisplay() const { return m_spBusy.get(); }
    // Why a drop or paste failed: the default text, or the one the failing operation stored.
    CWString GetErrorMessage() const { return m_strMessage; }

    // ---- The plain fields (their reset values in Reset)
    int m_bFilled = 0;
    int m_bQuery = 0;
    HWND m_hSourceWnd = nullptr;
    std::vector<int> m_anRowIndices;
    CWString m_strMessage;
    int m_bModifier = 0;
    int m_bSeveralActions = 0;
    int m_nInsertionIndex = kTransferNoInsertion;
    CWStringArray m_astrNames;
    POINT m_ptDrop = {-1, -1};
    int m_bFromDrag = 1;
    int m_bRightButtonDrag = 0;
    intptr_t m_nHitItem = 0;
    int m_nSourceTag = 0;
    int m_anReserved[3] = {0, 0, 0};
    int m_nAddToLibrary = 1;
    int m_nSourcePlaylistID = -1;
    int m_nRefresh = 1;

private:
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    std::vector<CWString> m_astrDroppedPaths;
    std::vector<std::unique_ptr<CHVViewInfo>> m_aspTreeItems;
    std::vector<STransferAction> m_aActions;
    STransferAction m_dropAction;
    STransferAction m_presetAction;
    std::unique_ptr<CBusyDisplay> m_spBusy;
};
