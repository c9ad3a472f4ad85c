/*
 * Shows a file list as the single child of a view and keeps that list filled from a place or from
 * the whole library. View updates reach the list's OnCommand, which puts them off, skips them or
 * runs ReloadFiles; each reload ends in FinishFileInsertion, where an empty library may lead to an
 * import proposal. An empty list explains itself through GetBusyText, and a double-click acts on
 * that same text. Facts about library places and their list settings come from functions held in
 * two statics, which have to be set before lists can use them.
 */
#include "ui/main/views/FileView.h"

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/main/uicore/MainUIWnd.h"

namespace {

// These texts also select the double-click action, which compares their translations. Two texts
// translated alike would make the first matching branch win.
constexpr const char16_t* kNoFilesText = u"There are no files.\r\nDouble-click here to add files to library.";
constexpr const char16_t* kNoResultsInPanesText =
    u"There are no search results inside current pane selection.\r\nDouble-click here to search entire library.";
constexpr const char16_t* kNoResultsInViewText =
    u"There are no search results inside current view.\r\nDouble-click here to search entire library.";
constexpr const char16_t* kSearchingText = u"Searching for files...";
// 23000's parameter when the program proposes the import itself.
constexpr intptr_t kImportProposed = 1;

SFileViewLibraryHooks& LibraryHooks()
{
    // Built on first use, with both functions empty until SetFileViewLibraryHooks runs, so callers
    // test a function before calling it.
    static SFileViewLibraryHooks s_hooks;
    return s_hooks;
}

// A null place, another kind or a missing reader all give default facts with every flag false, so
// callers need no checks of their own.
SLibraryPlaceFacts LibraryFactsOf(const CHVViewInfo* pViewInfo)
{
    if (!pViewInfo || pViewInfo->GetKind() != eViewKindLibrary || !LibraryHooks().fnFacts)
        return {};
    return LibraryHooks().fnFacts(*pViewInfo);
}

bool IsAutoImportSearching()
{
    CHVToolsCore* pTools = GetToolsCore();
    const CSynchronizeDatabase* pImport = pTools ? pTools->GetSynchronizeDatabase(false) : nullptr;
    return pImport && pImport->IsJobRunning(-1);
}

FPlaceListViewMaker& PlaceListViewMaker()
{
    static FPlaceListViewMaker s_fnMaker;
    return s_fnMaker;
}

} // namespace

VXWndPtr<VXWnd> MakeViewList(const VXWndRef& refParent, CHVViewInfo* pViewInfo)
{
    auto spList = MakeVXWnd<CFileViewListCtrl>(GetHVDB());
    if (!spList->Create(refParent, VXRect()))
        return {};
    spList->SetViewInfo(pViewInfo);
    // The list owns these settings, so the raw pointer handed to AttachView below stays valid
    // while the list keeps them.
    if (pViewInfo)
        spList->KeepListView(MakePlaceListView(*pViewInfo));
    // A list without the place's settings shows the library's defaults.
    if (!spList->GetListView()) {
        if (const std::unique_ptr<CViewColumnArray> spColumns = MakeDefaultListColumns())
            spList->SetColumnSource(spColumns.get());
    }
    // The view's first update (34007) fills it; a tab that is not shown fills when it is.
    spList->AttachView(spList->GetListView());
    return VXWndPtr<VXWnd>(spList.release());
}

// ---- CFileView

CFileView::~CFileView()
{
    m_spChild.reset();
}

int CFileView::SetChild(VXWndPtr<VXWnd> spChild)
{
    // Windows destroys child windows along with their parent, so the stored handle may already be
    // dead and is tested first.
    if (m_spChild && m_spChild->GetHwnd() && ::IsWindow(m_spChild->GetHwnd()))
        m_spChild->Destroy();
    m_spChild = std::move(spChild);
    // The exemption from needing a child ends here, even when the new child is null.
    m_bChildExpected = false;
    if (m_spChild && m_spChild->GetHwnd())
        ::ShowWindow(m_spChild->GetHwnd(), SW_SHOW);
    // The pane refers to the child by window handle, so the layout has to be rebuilt after every
    // exchange.
    RebuildLayout();
    return m_spChild ? 1 : 0;
}

int CFileView::Initialize(intptr_t /*nParam*/)
{
    // A view made for a place without a list of its own lists the place's files.
    if (!m_spChild && !m_bChildExpected && GetViewInfo())
        return SetChild(MakeViewList(VXWndRef::FromHwnd(GetHwnd()), GetViewInfo()));
    // A child set before the window existed gets its pane now.
    if (m_spChild)
        RebuildLayout();
    // The result is 0 only when there is no child, none is expected and no view information exists
    // to build a list from.
    return m_spChild || m_bChildExpected ? 1 : 0;
}

int CFileView::DestroyChildren()
{
    if (m_spChild && m_spChild->GetHwnd() && ::IsWindow(m_spChild->GetHwnd()))
        m_spChild->Destroy();
    m_spChild.reset();
    return 1;
}

int CFileView::BuildLayout()
{
    CHVViewContainerWnd::BuildLayout();
    // Runs after the base class has built its part. Without a child or a pane layout the list pane
    // is simply left out.
    if (m_spChild && GetPaneLayout())
        GetPaneLayout()->AddRootPane(kFileViewListPane, m_spChild->GetHwnd());
    return 1;
}

// ---- CFileViewListCtrl

int CFileViewListCtrl::ReloadFiles()
{
    // Taken before the fill: a change while it runs makes the next refresh reload.
    HVDB* pRevisionLibrary = GetLibrary();
    m_nFilledInCreation = pRevisionLibrary ? GetMainUICreationInProgress() : 0;
    m_nFilledAtRevision = pRevisionLibrary ? pRevisionLibrary->GetChangeRevision() : 0;
    StartFileInsertion(true);
    if (m_pHVViewInfo) {
        // The call requires this flag, but its value is not used afterwards.
        int nRestoreFlag = 0;
        m_pHVViewInfo->RestoreViewFiles(nRestoreFlag, *this);
    } else if (HVDB* pLibrary = GetLibrary()) {
        // The library stays locked while its file map is copied into the list, and is released
        // before the insertion is finished.
        CScopedLock lock(pLibrary->GetLock());
        CMediaInfoArray::FillFromFileMap(GetShownFiles(), pLibrary->GetFileMap(), kSavedInLibrary);
    }
    FinishFileInsertion(true, -1, nullptr, nullptr, kFileListAutosizeDefault);
    LogLine(eLogGeneral, u"CFileViewListCtrl::ReloadFiles", u"%d files", GetShownFiles().GetCount());
    return 1;
}

bool CFileViewListCtrl::IsFilledForThisCreation() const
{
    const HVDB* pLibrary = GetLibrary();
    // Filled in creation 3 at revision 40, the list counts as current while both numbers still
    // hold; revision 41 makes it stale. The test against 0 matters because outside a creation both
    // creation numbers can be 0, and their equality would then suppress ordinary refreshes.
    return pLibrary && m_nFilledInCreation != 0 && m_nFilledInCreation == GetMainUICreationInProgress() &&
           m_nFilledAtRevision == pLibrary->GetChangeRevision();
}

void CFileViewListCtrl::LoadFiles(int /*nValue*/)
{
    ReloadFiles();
}

bool CFileViewListCtrl::IsSearchInsidePaneSelection() const
{
    // A list without installed pane functions counts as not narrowed.
    return m_pHVViewInfo && m_pHVViewInfo->GetSearch().IsNotEmpty() && m_paneSelection.fnIsNarrowing &&
           m_paneSelection.fnIsNarrowing();
}

CWString CFileViewListCtrl::GetBusyText()
{
    if (GetShownFiles().GetCount() > 0)
        return {};
    // The view area's default lists the whole library.
    if (!m_pHVViewInfo)
        return IsAutoImportSearching() ? Translate(kSearchingText) : Translate(kNoFilesText);
    // From here on the place is known to exist. The facts separate a library place that ends at a
    // scheme from one that ends at a category value, and the choices below depend on that.
    const SLibraryPlaceFacts facts = LibraryFactsOf(m_pHVViewInfo);
    if (m_pHVViewInfo->GetSearch().IsNotEmpty()) {
        // Tested before the place itself, because a narrowing pane selection can be cleared
        // without leaving the view.
        if (IsSearchInsidePaneSelection())
            return Translate(kNoResultsInPanesText);
        if (facts.bLibrary && !facts.bEndsAtScheme)
            return Translate(kNoResultsInViewText);
        // A search without results gets no text when the place already ends at a scheme or is not
        // a library place.
        return {};
    }
    if (facts.bLibrary && facts.bEndsAtScheme)
        return IsAutoImportSearching() ? Translate(kSearchingText) : Translate(kNoFilesText);
    return {};
}

int CFileViewListCtrl::OnEmptyListDoubleClick()
{
    // The text is worked out again at the click, so the action follows the present state. The
    // searching text and an empty one match no branch, and the click then does nothing.
    const CWString strText = GetBusyText();
    if (strText == Translate(kNoFilesText)) {
        PostHVCommandArgs(kHVCImportFiles, 0);
    } else if (strText == Translate(kNoResultsInPanesText)) {
        if (m_paneSelection.fnClear)
            m_paneSelection.fnClear();
    } else if (strText == Translate(kNoResultsInViewText) && LibraryHooks().fnSearchWholeLibrary) {
        // The view information cannot be null here, since GetBusyText returns this text only after
        // its own null check.
        CWString strSearch;
        CWString strField;
        (void)m_pHVViewInfo->GetSearch(&strSearch, &strField);
        LibraryHooks().fnSearchWholeLibrary(LibraryFactsOf(m_pHVViewInfo).nMediaMode, strSearch, strField);
    }
    return 1;
}

void CFileViewListCtrl::FinishFileInsertion(bool bUseSearch, int nListMode, const CBrowserCategory* pCategory,
                                            const CSortInfo* pSort, int nAutosizeMode)
{
    CZNFileListCtrl::FinishFileInsertion(bUseSearch, nListMode, pCategory, pSort, nAutosizeMode);
    // Checked after the base class has finished the insertion, so a proposal never cuts the fill
    // short.
    if (m_bImportProposed || !LibraryFactsOf(m_pHVViewInfo).bTopMediaView)
        return;
    HVDB* pLibrary = GetLibrary();
    const CMediaDatabase* pFiles = pLibrary ? pLibrary->GetMFDB() : nullptr;
    // Counts the saved files in the database rather than the rows shown, so a search without
    // results in a filled library proposes nothing.
    if (pFiles && pFiles->CountFiles(kSavedInLibrary) == 0) {
        // Set before posting, so later fills of this list cannot post the proposal again.
        m_bImportProposed = true;
        PostHVCommandArgs(kHVCImportFiles, kImportProposed);
    }
}

int CFileViewListCtrl::DeleteSelected()
{
    const int nResult = CZNFileListCtrl::DeleteSelected();
    // The count is taken after the base class has deleted. The base result is returned unchanged,
    // whether or not the panes were cleared.
    if (GetShownFiles().GetCount() == 0 && m_paneSelection.fnClear)
        m_paneSelection.fnClear();
    return nResult;
}

int CFileViewListCtrl::OnCommand(int nCommand, LPARAM nArgument)
{
    switch (nCommand) {
    case kHVCListRepaint1:
    case kHVCListRepaint2:
        // While an update is open the repaint is skipped here, but the command still goes on to
        // the base class.
        if (GetUpdateDepth() <= 0 && GetHwnd())
            ::InvalidateRect(GetHwnd(), nullptr, FALSE);
        break;
    case HVC_UPDATE_VIEW: {
        // An argument of 0x04 passes this test and goes on towards a reload, while 0x01 has
        // neither bit and is left to the base class.
        if ((nArgument & (kViewUpdateContent | kViewUpdateFileList)) == 0)
            break;
        // A list in a hidden tab fills when the tab is shown (the tab then updates its view).
        const CHVUICore* pUICore = GetUICore();
        // A list whose window belongs to no tab counts as shown. For a hidden tab the mark
        // replaces the reload, and returning 1 keeps the base class from handling the update.
        if (CHVViewTab* pTab = pUICore ? pUICore->FindViewTabOfWindow(GetHwnd()) : nullptr; pTab && !pTab->IsShown()) {
            pTab->MarkForUpdate();
            return 1;
        }
        // The main window's parts have just filled it, and the refresh that follows them
        // would fill it again with the same files.
        if (IsFilledForThisCreation())
            return 1;
        return ReloadFiles();
    }
    default:
        break;
    }
    return CZNFileListCtrl::OnCommand(nCommand, nArgument);
}

// ---- Making file views

namespace {

// Moves the list under the view, which takes the list object over, and gives it the view's
// view information.
void AdoptList(CFileView& view, VXWndPtr<VXWnd> spList, CHVViewInfo* pViewInfo)
{
    // Set before the list joins the view. A list of another type is still moved, but gets no view
    // information.
    if (auto* pList = dynamic_cast<CFileViewListCtrl*>(spList.get()))
        pList->SetViewInfo(pViewInfo);
    ::SetParent(spList->GetHwnd(), view.GetHwnd());
    ::MoveWindow(spList->GetHwnd(), 0, 0, 0, 0, FALSE);
    // Comes last because the move empties spList, whose handle the calls above need. By now the
    // window is already a child of the view when the layout places it.
    view.SetChild(std::move(spList));
}

} // namespace

std::unique_ptr<CHVViewContent> CreateLibraryFileView(const VXWndRef& refParent)
{
    // The view has no window yet, so the list is first created under the view's future parent and
    // moved once the view exists.
    VXWndPtr<VXWnd> spList = MakeViewList(refParent, nullptr);
    if (!spList)
        return nullptr;
    auto spView = std::make_unique<CFileView>();
    CFileView* pView = spView.get();
    // Saved now because the next line moves the list object into the view.
    const HWND hList = spList->GetHwnd();
    // Has to precede Create: with neither view information nor a child, Initialize would return 0.
    pView->SetChild(std::move(spList));
    if (!pView->Create(refParent, nullptr, 0))
        return nullptr;
    ::SetParent(hList, pView->GetHwnd());
    // Taken before the view is released. The unique_ptr then lets go without deleting the view,
    // which has to outlive this function.
    const VXWndRef refView = pView->GetViewWindowRef();
    pView->ReleaseToWindow();
    (void)spView.release();
    return std::make_unique<CHVViewContent>(nullptr, refView);
}

void SetFileViewLibraryHooks(SFileViewLibraryHooks hooks)
{
    // Replaces both functions together, so a structure with only one of them set clears the other.
    LibraryHooks() = std::move(hooks);
}

void SetPlaceListViewMaker(FPlaceListViewMaker fnMaker)
{
    PlaceListViewMaker() = std::move(fnMaker);
}

std::unique_ptr<IFileListView> MakePlaceListView(CHVViewInfo& viewInfo)
{
    return PlaceListViewMaker() ? PlaceListViewMaker()(viewInfo) : nullptr;
}

void InstallFileViewMakers()
{
    // The file-view maker announces a child, so Initialize builds no list of its own before the
    // existing one is adopted. The library-view maker does not, so its view builds a list from its
    // view information.
    SHVViewInfoWindowMakers makers;
    makers.fnFileView = [] {
        auto spView = std::make_unique<CFileView>();
        spView->ExpectChild();
        return spView;
    };
    makers.fnAdoptList = [](IHVViewWindow& view, const VXWndRef& refList, CHVViewInfo* pViewInfo) {
        auto* pView = dynamic_cast<CFileView*>(&view);
        auto* pList = dynamic_cast<VXWnd*>(refList.GetRegisteredWnd());
        // Without a CFileView and a registered window object nothing is moved. Otherwise the view
        // becomes the owner of the list object, so no one else may delete it.
        if (pView && pList)
            AdoptList(*pView, VXWndPtr<VXWnd>(pList), pViewInfo);
    };
    // Until the library view exists, a place of a view scheme shows its files in a file view.
    makers.fnLibraryView = [] { return std::make_unique<CFileView>(); };
    InstallViewInfoWindowMakers(std::move(makers));
}
