#pragma once
// CPanesWnd: the filter panes of a library view: one category pane per category of the view
// scheme (Artist, Album ...), each listing the values among the files that the panes before
// it let through. The window keeps the filter order (with bidirectional filtering the panes
// the user selected in come first, in the order of selection), chains the panes' searches,
// refreshes the panes after a change and hands the resulting files to its listener or, by
// 34007 with 0x50, to the view of its tab. Its layout (alignments 0 to 3, header strips,
// menu, drop-downs) is in PanesLayout.cpp.
//
// How a host uses it (the library view):
//   auto spPanes = MakeVXWnd<CPanesWnd>(pLibrary, SPanesOptions{...});
//   spPanes->Create(pViewInfo, &browserPath, true, refView);
//   CPanesWnd::SetAlignment(spPanes.get(), &paneLayout, nAlignment, u"Library View - Panes");
//   spPanes->UpdatePanes(-1, false, false, true);   // fills and hands the files over
// After that the panes follow the user's clicks themselves; GetResult() is the narrowed list.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "core/DynArray.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/Forward.h"
#include "ui/framework/ItemHostWnd.h"
#include "ui/main/drop/DropTargetHost.h"
#include "ui/main/panes/CategoryPaneBase.h"

class CBrowserPath;
class CHVPaneLayout;
class CHVViewInfo;
class CPaneDropdown;

inline constexpr const char16_t* kPanesWndClassName = u"Vantrel Panes Class";
inline constexpr const char16_t* kPanesStateType = u"Panes";
inline constexpr const char16_t* kPanesFilterOrder = u"Filter Order";
inline constexpr const char16_t* kPaneDropdownPrefix = u"Pane Dropdown ";
inline constexpr const char16_t* kEmptyPaneCaption = u"Empty (click here to configure)";

// Commands the panes window takes.
inline constexpr int kHVCPaneDelete = 21004;
inline constexpr int kHVCPaneRename = 21005;
inline constexpr int kHVCPaneDeleteQuery = 21012;
inline constexpr int kHVCToggleCheckBoxes = 21013;
inline constexpr int kHVCRefreshPane = 26023;
inline constexpr int kHVCSelectionChanged = 34011;
inline constexpr int kHVCCollectPaneWindows = 34015;
inline constexpr int kHVCSearchBoxChanged = 34060;
inline constexpr int kHVCViewSettingsChanged = 34078;
inline constexpr int kHVCConfirmSchemeSave = 34079;
// GetPaneFiles modes: the current searches, the searches of the panes before the pane, and
// of the panes up to and including it.
inline constexpr int kPaneFilesCurrent = 0;
inline constexpr int kPaneFilesBefore = 1;
inline constexpr int kPaneFilesThrough = 2;
// The parameter of the 34007 that hands the panes' files to the view.
inline constexpr intptr_t kPanesViewUpdateMask = 0x50;

// Receives the panes' files instead of the view (stores and other hosts).
class IPanesListener {
public:
    virtual ~IPanesListener() = default;
    virtual void OnPanesResult(const CMediaInfoArray& files) = 0;
    // View-search option 2: a search the panes add to their values' collection.
    virtual CWString GetPaneExtraSearch() { return {}; }
};

struct SPanesOptions {
    IPanesListener* pListener = nullptr;
    // The view's context object; with none a double-click plays the pane's files.
    void* pContext = nullptr;
    bool bUseGlobalFilter = false;
    // 0 none; 1 the tab's search joins the panes' searches; 2 the host supplies an extra
    // search and the search box does not move the view.
    int nViewSearch = 0;
    // The saved flags a file of the searched files needs: the library's by default; a host
    // whose search source holds other records (a device's) lets every record through.
    uint32_t nFileSourceMask = 0x1;
};

class CPanesWnd : public VXItemHostWnd {
public:
    CPanesWnd(HVDB* pDatabase, const SPanesOptions& options);
    ~CPanesWnd() override;
    const char* GetTypeName() const override { return "CPanesWnd"; }

    // 0 without a parent, else 1. The browser path picks the scheme (copied).
    int Create(CHVViewInfo* pViewInfo, const CBrowserPath* pPath, bool bConfigurable, const VXWndRef& refParent);
    // Panes from the scheme again (Artist and Album without one). 1.
    int RebuildPanes(bool bUpdate);
    // nIndex -1 adds at the end; 1 when the pane was made.
    int AddPane(const CBrowserCategory& category, int nIndex);
    int RemovePane(int nIndex);
    // Refreshes the panes after nChanged (-1: all) and hands the files over. 0 when the window
    // is gone or the view is being updated from here.
    int UpdatePanes(int nChanged, bool bKeepSelections, bool bUpdateView, bool bNotify);
    void OnPaneSelectionChanged(int nPane);
    // Given searches are run as they are; else the mode picks them. 1 when the list is not
    // empty.
    int GetPaneFiles(int nPane, CMediaInfoArray& out, int nMode, const CWStringArray* pSearches = nullptr);
    void PlayPaneFiles(int nPane);
    // Searches run over a copy of these files (null: the library).
    void SetSearchSource(const CMediaInfoArray* pFiles);
    // The view's selection (owned from now on): the files to tag.
    void SetViewSelection(std::unique_ptr<CMediaInfoArray> spFiles);
    void UpdateRightView();
    // Whether a pane narrowed the files at the last update.
    bool HasSelection() const;
    // Clears every pane's selection and refreshes (command 26023 with -1).
    void ResetSelection() { OnRefreshCommand(-1); }
    // Every pane takes its saved state again (after a host wrote the panes' view state).
    void ResetPanesToState();
    void ConfirmSaveScheme(bool bRebuildOnNo);
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

    // ---- Layout (PanesLayout.cpp)
    // 3 hides the window; 1 and 2 dock it at a side (width 150), 0 at the top (height 104).
    static void SetAlignment(CPanesWnd* pPanes, CHVPaneLayout* pLayout, int nAlignment, const CWString& strCaption);
    void Layout();
    void SizePanes(int nLength, bool bForce);
    VXRect GetPaneRect(int nIndex) const;
    VXRect GetHeaderRect(int nIndex) const;
    int GetHeaderHeight() const;
    int HitTestPane(VXPoint pt) const;
    void ShowContextMenu(VXPoint ptScreen);
    // -1 toggles.
    void SetCheckBoxMode(int nMode);
    void FocusPane(int nIndex);
    void CollectPaneWindows(std::vector<HWND>& aWindows) const;
    // Opens drop-down nIndex under the rectangle (screen); 0 for an index without a record.
    int ShowDropdown(int nIndex, const VXRect& rcAnchor, const VXWndRef& refOwner, int nGraceMs);
    // Closes the pane's drop-down; false when it is not open.
    bool CloseDropdown(int nIndex);

    // ---- State the panes read
    HVDB* GetDatabase() const { return m_pDatabase; }
    CHVViewInfo* GetViewInfo() const { return m_pViewInfo; }
    const SPanesOptions& GetOptions() const { return m_options; }
    int GetPaneCount() const { return static_cast<int>(m_aspPanes.size()); }
    CCategoryPaneBase* GetPane(int nIndex) const;
    const CMediaInfoArray& GetResult() const { return m_result; }
    const CWStringArray& GetCurrentSearches() const { return m_aSearches; }
    // The searches joined by a blank: what a pane's selection change is measured against.
    CWString GetCombinedSearch() const { return m_aSearches.Join(u" "); }
    const std::vector<int>& GetFilterOrder() const { return m_anFilterOrder; }
    int GetBidirectional() const { return m_bBidirectional; }
    int GetAlignment() const { return m_nAlignment; }
    int GetCheckBoxMode() const { return m_nCheckBoxMode; }
    bool IsBusy() const { return m_bUpdating || m_bUpdatingView; }
    bool IsCreatedPanes() const { return m_bCreated; }
    bool GetPanesChanged() const { return m_bPanesChanged; }
    int GetSchemeID() const { return m_nSchemeID; }
    const CWString& GetStateName() const { return m_strStateName; }
    void SetStateName(const CWString& strName) { m_strStateName = strName; }
    bool GetSingleArtistCaption() const { return m_bSingleArtistCaption; }
    void SetSingleArtistCaption(bool bSingle) { m_bSingleArtistCaption = bSingle; }
    void SetFollowViewUpdates(bool bFollow) { m_bFollowViewUpdates = bFollow; }
    void SetStripSort(bool bStrip) { m_bStripSort = bStrip; }
    // Tagging: the panes tick the values of the view's selected files and assign on a click.
    bool GetTaggingMode() const { return m_bTaggingMode; }
    // Panes that cannot be arranged offer only their refresh in their menus.
    bool IsConfigurable() const { return m_bConfigurable; }
    void SetTaggingMode(bool bTagging) { m_bTaggingMode = bTagging; }
    bool GetTaggingConfirmed() const { return m_bTaggingConfirmed; }
    void SetTaggingConfirmed(bool bConfirmed) { m_bTaggingConfirmed = bConfirmed; }
    // The files to tag (the view's selection); null when nothing is selected.
    const CMediaInfoArray* GetFilesToTag() const { return m_bNothingSelected ? nullptr : m_spViewSelection.get(); }
    // The pane last clicked, or -1.
    int GetClickedPane() const { return m_nClickedPane; }
    void SetClickedPane(int nPane) { m_nClickedPane = nPane; }
    // The pane after (or before) a pane for Left and Right; -1 at the ends.
    void FocusNeighbour(int nPane, int nStep);

    // Tests and other hosts bring their own panes; the default makes CCategoryPaneWnd.
    using FPaneMaker = std::function<CCategoryPanePtr(CPanesWnd&)>;
    void SetPaneMaker(FPaneMaker fnMaker) { m_fnPaneMaker = std::move(fnMaker); }

protected:
    void OnDestroy() override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    bool OnContextMenu(const VXWndRef& refWnd, VXPoint ptScreen) override;
    void OnSetFocus(const VXWndRef& refLosing) override;
    void LayoutChildren(VXLayoutRect& area) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;

private:
    friend class CPanesLayoutAccess;

    void DeletePanes();
    void RenumberPanes();
    // The stored order without bidirectional filtering ignored, then the missing panes.
    std::vector<int> NormalizedOrder() const;
    void ComputeFilterOrder(int nChanged, bool bKeepSelections, std::vector<int>& anOrder, int& nFirst);
    void GetBaseSearches(CWStringArray& aOut) const;
    bool CollectSearches(const std::vector<int>& anOrder, int nUpTo, CWStringArray& aOut);
    void RunFilterSearch(const CWStringArray& aSearches);
    void LoadFilterOrder();
    void StoreFilterOrder();
    int OnRefreshCommand(intptr_t nPane);
    int OnSelectionNotice(HWND hWindow);
    bool IsInShownView() const;
    void PaintHeaders(VXDrawContext& dc);
    void CreateDropdown(int nIndex);

    HVDB* m_pDatabase;
    SPanesOptions m_options;
    CHVViewInfo* m_pViewInfo = nullptr;
    std::unique_ptr<CBrowserPath> m_spPath;
    int m_nSchemeID = 0;
    std::vector<CCategoryPanePtr> m_aspPanes;
    std::vector<std::unique_ptr<CPaneDropdown>> m_aspDropdowns;
    std::vector<int> m_anFilterOrder;
    std::vector<int> m_anHasSelection;
    int m_bBidirectional = 0;
    bool m_bPanesChanged = false;
    CMediaInfoArray m_result;
    CWStringArray m_aSearches;
    CWString m_strLastSearch;
    bool m_bResultChanged = false;
    std::unique_ptr<CMediaInfoArray> m_spSearchSource;
    std::unique_ptr<CMediaInfoArray> m_spViewSelection;
    bool m_bNothingSelected = true;
    int m_nAlignment = 0;
    int m_nCheckBoxMode = 0;
    bool m_bConfigurable = false;
    bool m_bFollowViewUpdates = false;
    bool m_bStripSort = false;
    bool m_bCreated = false;
    bool m_bUpdating = false;
    bool m_bUpdatingView = false;
    bool m_bRegistered = false;
    bool m_bPressed = false;
    bool m_bRecomputeSizes = true;
    std::vector<int> m_anIdealSizes;
    std::vector<int> m_anSizes;
    CWString m_strStateName = kPanesStateType;
    bool m_bSingleArtistCaption = false;
    bool m_bTaggingMode = false;
    bool m_bTaggingConfirmed = false;
    int m_nClickedPane = -1;
    FPaneMaker m_fnPaneMaker;
    // Drops on the window (not on a pane) go here.
    CDropTargetHost m_dropHost;
};

// The library view knows its filter panes by this name.
using CLibraryPanesView = CPanesWnd;

// The pane tagging dialogs, which the tools above this layer install: the instructions
// (true: switch tagging on and go on) and the new value of a field (true with the text after
// OK; the text may be empty). Without them the panes ask with a plain box.
struct SPaneTaggingDialogs {
    std::function<bool(HWND hOwner)> fnInstructions;
    std::function<bool(HWND hOwner, HVDB* pDatabase, const CWString& strField, CWString& strValue)> fnNewValue;
};
void SetPaneTaggingDialogs(SPaneTaggingDialogs dialogs);
const SPaneTaggingDialogs& GetPaneTaggingDialogs();

// The "Pane Dropdown %d" items of another window (a header), one per pane: fnAdd gets each
// item's name and caption.
void AddPaneDropdownItems(const std::function<void(const CWString&, const CWString&)>& fnAdd, CPanesWnd& panes);
// Opens the drop-down of the item named "Pane Dropdown <n>"; 0 when n has no drop-down.
int ShowPaneDropdown(CPanesWnd& panes, const CWString& strItemName, const VXRect& rcScreen, uint32_t nItemFlags,
                     const VXWndRef& refOwner);
