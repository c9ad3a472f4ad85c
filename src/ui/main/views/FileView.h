#pragma once
// CFileView: the plainest main view: a view container with exactly one child window, normally
// a file list, laid out over the whole view area as the pane "File View - List". A file view
// without a child fails to create, unless it was made to take over an existing list.
// CFileViewListCtrl: the library file list as file views use it: it fills itself from its view
// information (RestoreViewFiles), treats view updates with mask bit 0x10 or 0x04 as its own,
// repaints on 34064 and 34065, and explains an empty list. A list without view information is
// the view area's default: it shows the whole library in the library's default columns, and an
// empty library offers to add files (double-clicking the text posts 23000).
// InstallFileViewMakers hands the view information the makers of file views (start-up).
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/main/views/ViewContainerWnd.h"

inline constexpr const char16_t* kFileViewListPane = u"File View - List";
inline constexpr int kHVCListRepaint1 = 34064;
inline constexpr int kHVCListRepaint2 = 34065;
inline constexpr int kHVCImportFiles = 23000;

class CFileView : public CHVViewContainerWnd {
public:
    CFileView() = default;
    ~CFileView() override;

    // Replaces the child (the old one is destroyed when still alive); a child is shown. 1 when
    // a child is set afterwards.
    int SetChild(VXWndPtr<VXWnd> spChild);
    VXWnd* GetChild() const { return m_spChild.get(); }
    // A view made to take over an existing list (the view information's file-view routine)
    // gets its child right after its window: it creates without one.
    void ExpectChild() { m_bChildExpected = true; }

    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    int BuildLayout() override;

private:
    VXWndPtr<VXWnd> m_spChild;
    bool m_bChildExpected = false;
};

class CFileViewListCtrl : public CZNFileListCtrl, public IHVViewFiles {
public:
    explicit CFileViewListCtrl(HVDB* pLibrary) : CZNFileListCtrl(pLibrary) {}

    const char* GetTypeName() const override { return "CFileViewListCtrl"; }
    // The view's view information (not owned; null: the whole library).
    void SetViewInfo(CHVViewInfo* pViewInfo) { m_pHVViewInfo = pViewInfo; }
    // Keeps the list's view of the place (its settings) while the list lives.
    void KeepListView(std::unique_ptr<IFileListView> spListView) { m_spListView = std::move(spListView); }
    IFileListView* GetListView() const { return m_spListView.get(); }
    CHVViewInfo* GetHVViewInfo() const { return m_pHVViewInfo; }

    // Empties the list and fills it again from the view information. 1.
    int ReloadFiles();
    // True when the list was filled within the main UI window's creation under way and the
    // library has not changed since: the creation's refresh then leaves it as it is.
    bool IsFilledForThisCreation() const;
    void LoadFiles(int nValue) override;
    // The panes above the list: whether their selection narrows its files, and clearing it (the
    // panes then take their values from the library again).
    struct SPaneSelection {
        std::function<bool()> fnIsNarrowing;
        std::function<void()> fnClear;
    };
    void SetPaneSelection(SPaneSelection selection) { m_paneSelection = std::move(selection); }
    // The empty list's explanation ("" for none).
    CWString GetBusyText() override;
    int OnEmptyListDoubleClick() override;
    // An empty library shown in one of its top-level media views proposes an import, once per
    // list.
    void FinishFileInsertion(bool bUseSearch, int nListMode, const CBrowserCategory* pCategory, const CSortInfo* pSort,
                             int nAutosizeMode) override;
    // A deletion that leaves nothing shows the whole view again, in panes without the values
    // that went.
    int DeleteSelected() override;
    int OnCommand(int nCommand, LPARAM nArgument) override;

    // ---- IHVViewFiles
    CMediaInfoArray& GetViewFiles() override { return GetShownFiles(); }
    void SetViewHasSequence(bool /*bHasSequence*/) override {}

private:
    bool IsSearchInsidePaneSelection() const;

    CHVViewInfo* m_pHVViewInfo = nullptr;
    SPaneSelection m_paneSelection;
    std::unique_ptr<IFileListView> m_spListView;
    int m_nFilledInCreation = 0;
    uint64_t m_nFilledAtRevision = 0;
    bool m_bImportProposed = false;
};

// What a file list knows of a library place (kind 2); the library view information installs
// the reader, without which no place counts as one.
struct SLibraryPlaceFacts {
    bool bLibrary = false;
    // Its position ends at a view scheme rather than at a category value.
    bool bEndsAtScheme = false;
    // That scheme is one of the library's top-level media views.
    bool bTopMediaView = false;
    // The media mode the place lies in (0 audio, 1 images, 2 video, 3 documents).
    int nMediaMode = 0;
};
struct SFileViewLibraryHooks {
    std::function<SLibraryPlaceFacts(const CHVViewInfo&)> fnFacts;
    // Shows the whole library of the media mode with the search (in its field) in the active
    // view tab.
    std::function<void(int nMediaMode, const CWString& strSearch, const CWString& strField)> fnSearchWholeLibrary;
};
void SetFileViewLibraryHooks(SFileViewLibraryHooks hooks);

// The view area's default until the library's own views exist: a file view over the whole
// current library, without view information; null when a window could not be made.
std::unique_ptr<CHVViewContent> CreateLibraryFileView(const VXWndRef& refParent);
// How a file list of a place reads and keeps the place's list settings (the view settings
// install it); without it the list shows the library's default columns.
using FPlaceListViewMaker = std::function<std::unique_ptr<IFileListView>(CHVViewInfo& viewInfo)>;
void SetPlaceListViewMaker(FPlaceListViewMaker fnMaker);
// The place's list settings as a list reads them; null without the maker.
std::unique_ptr<IFileListView> MakePlaceListView(CHVViewInfo& viewInfo);
void InstallFileViewMakers();
// A file list under the parent over the view information's files (null: the whole library) in
// the library's default columns; an empty pointer when the window could not be made.
VXWndPtr<VXWnd> MakeViewList(const VXWndRef& refParent, CHVViewInfo* pViewInfo);
