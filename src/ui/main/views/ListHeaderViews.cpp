/*
 * Puts a place's header above one main window: a file list, the scheduler's task list or a window
 * made by an interface plug-in. Initialize makes the child windows, BuildLayout then hands them to
 * the pane layout, and DestroyChildren takes them down again. The file-list views share
 * CListHeaderView and differ in the list MakeList returns and in a few hooks around it. The
 * scheduler view adds a timer and passes task edits to the list services, while the plug-in view
 * works through one process-wide interface pointer. InstallListHeaderViews ties place kinds to
 * these views, so it has to run before such places are opened.
 */
#include "ui/main/views/ListHeaderViews.h"

#include "core/Clock.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "ui/framework/speciallists/PodcastFileListCtrl.h"
#include "ui/framework/speciallists/SchedulerTaskList.h"
#include "ui/framework/speciallists/ServiceFileLists.h"
#include "ui/framework/speciallists/SpecialListServices.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/viewinfo/PlaceViewMakers.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"
#include "ui/main/views/FileView.h"
#include "ui/main/views/Splitter.h"
#include "ui/main/views/WebMediaListCtrl.h"

namespace {

constexpr int kHVCUpdateView = 34007;

// The reference to the static pointer lets the setter assign through the same function that
// readers call. The pointer owns nothing, so the object behind it must outlive its use here or be
// replaced by null first.
IInterfacePluginWindows*& InterfacePluginWindows()
{
    static IInterfacePluginWindows* s_pWindows = nullptr;
    return s_pWindows;
}

// Makes a list of the concrete type and passes its ownership on as a base pointer, so that every
// MakeList override can return the same type.
template <typename TList>
VXWndPtr<CZNFileListCtrl> MakeFileList()
{
    return VXWndPtr<CZNFileListCtrl>(MakeVXWnd<TList>(GetHVDB()).release());
}

} // namespace

// ---- CListHeaderView

int CListHeaderView::Initialize(intptr_t)
{
    // MakeList is virtual, so it is called here and not in the constructor, where the derived
    // override could not be reached yet. Without a place or a list the method stops before any
    // header is made.
    if (!GetViewInfo() || !m_parts.CreateList(*this, MakeList()))
        return 0;
    m_parts.CreateHeader(*this);
    // The hook has to run before LoadFiles below: CWebMediaView uses it to give its list the
    // place, which must be known when the list is first filled.
    OnPartsCreated();
    // The list follows the place: it lists the files now and again on every view update.
    CZNFileListCtrl* pList = GetList();
    // The options are read, changed in one flag and written back, so whatever else the list has
    // set for itself is kept.
    CListOptions options = pList->GetListOptions();
    options.m_bReloadOnUpdate = true;
    pList->SetListOptions(options);
    pList->LoadFiles(1);
    return 1;
}

int CListHeaderView::DestroyChildren()
{
    m_parts.Destroy();
    return 1;
}

int CListHeaderView::BuildLayout()
{
    CHVViewContainerWnd::BuildLayout();
    if (CHVPaneLayout* pLayout = GetPaneLayout())
        m_parts.AddPanes(*pLayout, m_pszListPane, m_pszHeaderPane);
    // A missing list is logged as -1, which keeps it apart from a list that shows 0 files.
    LogLine(eLogGeneral, u"BuildLayout", u"%s: %d files, header %d", m_pszListPane,
            GetList() ? GetList()->GetShownFiles().GetCount() : -1, GetHeader() ? 1 : 0);
    return 1;
}

// ---- CPodcastFeedView

CPodcastFeedView::CPodcastFeedView(const CWString& strFeedUrl)
    : CListHeaderView(kPodcastFeedViewListPane, kPodcastFeedViewHeaderPane), m_strFeedUrl(strFeedUrl)
{
}

int CPodcastFeedView::Initialize(intptr_t nParam)
{
    // A splitter keeps its position under the pane's name, so the setting must be gone before
    // BuildLayout adds the header's pane.
    CHVSplitter::ClearPositionSetting(kPodcastFeedViewHeaderPane);
    return CListHeaderView::Initialize(nParam);
}

VXWndPtr<CZNFileListCtrl> CPodcastFeedView::MakeList()
{
    return MakeFileList<CZNPodcastFileListCtrl>();
}

int CPodcastFeedView::OnViewNotify(int nCode, intptr_t nParam)
{
    if (nCode == kHVCUpdateView) {
        // The vector is declared outside the lookup and lives to the end of this block, so a feed
        // found inside it stays valid while it is used below.
        std::vector<SHVPodcastFeed> aFeeds;
        const SHVPodcastFeed* pFeed = FindPodcastFeed(m_strFeedUrl, aFeeds);
        IHVPodcasting* pEngine = GetPodcasting();
        // A feed that is not due is left alone, so repeated view updates do not each start a
        // refresh. Marking comes before the scheduler request, so that the run finds the feed
        // already marked.
        if (pFeed && pEngine && IsPodcastFeedDue(*pFeed, CClock::Get().GetTickCount64())) {
            pEngine->MarkFeedForUpdate(pFeed->strUrl);
            pEngine->RequestSchedulerRun();
        }
        // The engine aims its feed updates at this kind of view, which the header is not: the
        // header's state line follows the feed from here.
        if (CViewHeaderWnd* pHeader = GetHeader())
            pHeader->UpdateUI();
    }
    // The update code is passed on as well, because the base still has its own work to do for it,
    // such as reloading the list.
    return CListHeaderView::OnViewNotify(nCode, nParam);
}

// ---- CDownloadView

VXWndPtr<CZNFileListCtrl> CDownloadView::MakeList()
{
    return MakeFileList<CZNDownloadFileListCtrl>();
}

// ---- CConvertView

VXWndPtr<CZNFileListCtrl> CConvertView::MakeList()
{
    return MakeFileList<CZNConvertFileListCtrl>();
}

// ---- CWebMediaView

VXWndPtr<CZNFileListCtrl> CWebMediaView::MakeList()
{
    return MakeFileList<CWebMediaListCtrl>();
}

void CWebMediaView::OnPartsCreated()
{
    if (CWebMediaListCtrl* pList = GetWebMediaList())
        pList->SetPlace(GetViewInfo());
}

CWebMediaListCtrl* CWebMediaView::GetWebMediaList() const
{
    // The result is null both when there is no list and when the list has another type; callers
    // test for it.
    return dynamic_cast<CWebMediaListCtrl*>(GetList());
}

CWString CWebMediaView::GetSearchText() const
{
    const CWebMediaListCtrl* pList = GetWebMediaList();
    return pList && GetViewInfo() ? GetViewInfo()->GetString(kViewInfoSearch) : CWString();
}

// The text is stored in the place before the reload, so the list is filled with the new search.
// There is no comparison with the old text: setting the same text again also reloads.
void CWebMediaView::SetSearchText(const CWString& strSearch)
{
    if (GetViewInfo())
        GetViewInfo()->SetString(kViewInfoSearch, strSearch);
    if (CWebMediaListCtrl* pList = GetWebMediaList())
        pList->Reload();
}

// ---- CSchedulerView

CSchedulerView::CSchedulerView() = default;

// Defined here, where VXSchedulerTaskList is a complete type; the header only declares it, and
// destroying m_spTasks needs the full class.
CSchedulerView::~CSchedulerView() = default;

int CSchedulerView::Initialize(intptr_t)
{
    CHVViewInfo* pViewInfo = GetViewInfo();
    if (!pViewInfo)
        return 0;
    // The qualified call runs the base's layout step alone. This class's override adds the panes
    // and needs the windows made below.
    CHVViewContainerWnd::BuildLayout();
    const VXWndRef refView = VXWndRef::FromHwnd(GetHwnd());
    // A list whose window can't be created is dropped, so a null m_spTasks means "no task list"
    // everywhere else. The view still opens with its header.
    m_spTasks = MakeVXWnd<VXSchedulerTaskList>();
    if (!m_spTasks->Create(refView))
        m_spTasks.reset();
    // The header's pane starts again at its natural height.
    CHVSplitter::ClearPositionSetting(kSchedulerViewHeaderPane);
    m_spHeader.reset(pViewInfo->CreateHeaderWnd(refView, 0));
    // Filled once at the start, so the first count does not wait 1000 ms for the timer.
    RefreshTasks();
    ::SetTimer(GetHwnd(), kSchedulerRefreshTimer, kSchedulerRefreshMs, nullptr);
    return 1;
}

int CSchedulerView::DestroyChildren()
{
    // With a null window KillTimer would look for a thread timer of that id, hence the test. The
    // timer stops before the list it refreshes is destroyed.
    if (GetHwnd())
        ::KillTimer(GetHwnd(), kSchedulerRefreshTimer);
    DestroyLiveWindow(m_spHeader.get());
    m_spHeader.reset();
    DestroyLiveWindow(m_spTasks.get());
    m_spTasks.reset();
    return 1;
}

int CSchedulerView::BuildLayout()
{
    CHVViewContainerWnd::BuildLayout();
    CHVPaneLayout* pLayout = GetPaneLayout();
    if (!pLayout)
        return 1;
    // The list goes in first to become the root. In an empty layout the header's pane would become
    // the root itself, and AddRootPane would then refuse the list.
    if (m_spTasks && m_spTasks->GetHwnd())
        pLayout->AddRootPane(kSchedulerViewListPane, m_spTasks->GetHwnd());
    if (m_spHeader)
        m_spHeader->AttachToLayout(pLayout, kSchedulerViewHeaderPane);
    return 1;
}

void CSchedulerView::RefreshTasks()
{
    if (m_spTasks)
        m_spTasks->RefreshTasks();
}

void CSchedulerView::OnTimer(UINT_PTR nId)
{
    if (nId == kSchedulerRefreshTimer) {
        RefreshTasks();
        return;
    }
    CHVViewContainerWnd::OnTimer(nId);
}

// Gives the index of the first selected task, even if several are selected, or -1 when there is no
// list or no selection.
int CSchedulerView::GetSelectedTask() const
{
    if (!m_spTasks)
        return -1;
    VXListPosition position = m_spTasks->GetFirstSelectedPosition();
    return position ? m_spTasks->GetNextSelectedIndex(position) : -1;
}

void CSchedulerView::AddTask()
{
    // Refreshing here shows the new task at once, where the timer could take up to a second.
    if (GetSpecialListServices().AddTask())
        RefreshTasks();
}

void CSchedulerView::DeleteSelectedTask()
{
    const int nTask = GetSelectedTask();
    if (nTask < 0)
        return;
    GetSpecialListServices().DeleteTask(nTask);
    RefreshTasks();
}

void CSchedulerView::EditSelectedTask()
{
    const int nTask = GetSelectedTask();
    ISpecialListServices& services = GetSpecialListServices();
    // When EditTask returns false, nothing is saved and the list stays as it is.
    if (nTask < 0 || !services.EditTask(nTask))
        return;
    services.SaveTasks();
    RefreshTasks();
}

// ---- CInterfacePluginView

void SetInterfacePluginWindows(IInterfacePluginWindows* pWindows)
{
    InterfacePluginWindows() = pWindows;
}

int CInterfacePluginView::Initialize(intptr_t)
{
    CHVViewInfo* pViewInfo = GetViewInfo();
    if (!pViewInfo)
        return 0;
    m_spHeader.reset(pViewInfo->CreateHeaderWnd(VXWndRef::FromHwnd(GetHwnd()), 0));
    return 1;
}

int CInterfacePluginView::DestroyChildren()
{
    DestroyLiveWindow(m_spHeader.get());
    m_spHeader.reset();
    // The flag is tested and not the handle, so the plug-in is told to close even if OpenWindow
    // gave back null.
    if (m_bPluginCreated && InterfacePluginWindows())
        InterfacePluginWindows()->CloseWindow(m_strPlugin);
    m_hPlugin = nullptr;
    return 1;
}

int CInterfacePluginView::BuildLayout()
{
    CHVViewContainerWnd::BuildLayout();
    // While no interface is set the flag stays false, so a later layout tries again once
    // SetInterfacePluginWindows has been called.
    if (!m_bPluginCreated && m_strPlugin.IsNotEmpty() && InterfacePluginWindows()) {
        // Set before the call, so a layout that runs while the plug-in is making its window does
        // not open a second one. A null result is not retried either.
        m_bPluginCreated = true;
        m_hPlugin = InterfacePluginWindows()->OpenWindow(m_strPlugin, GetHwnd());
    }
    CHVPaneLayout* pLayout = GetPaneLayout();
    if (!pLayout)
        return 1;
    // Every later layout keeps the window the first one made.
    if (m_hPlugin && ::IsWindow(m_hPlugin))
        pLayout->AddRootPane(kInterfacePluginViewPane, m_hPlugin);
    if (m_spHeader)
        m_spHeader->AttachToLayout(pLayout, kInterfacePluginViewHeaderPane);
    return 1;
}

// Each maker is called with the place and reads from it only what the view's constructor needs.
// The feed view and the plug-in view keep their own string, so changing the place afterwards does
// not alter a view that is already open.
void InstallListHeaderViews()
{
    SetPlaceViewMaker(eViewKindPodcastFeed, [](const CHVViewInfo& viewInfo) -> std::unique_ptr<IHVViewWindow> {
        return std::make_unique<CPodcastFeedView>(viewInfo.GetFeedURL());
    });
    SetPlaceViewMaker(eViewKindDownloads, [](const CHVViewInfo&) -> std::unique_ptr<IHVViewWindow> {
        return std::make_unique<CDownloadView>();
    });
    SetPlaceViewMaker(eViewKindService27, [](const CHVViewInfo&) -> std::unique_ptr<IHVViewWindow> {
        return std::make_unique<CConvertView>();
    });
    SetPlaceViewMaker(eViewKindInterfacePlugin, [](const CHVViewInfo& viewInfo) -> std::unique_ptr<IHVViewWindow> {
        return std::make_unique<CInterfacePluginView>(viewInfo.GetPluginName());
    });
    // A file view without a list of its own lists the place's files.
    SetPlaceViewMaker(eViewKindMediaTypeLink, [](const CHVViewInfo&) -> std::unique_ptr<IHVViewWindow> {
        return std::make_unique<CFileView>();
    });
    SetPlaceViewMaker(eViewKindScheduler, [](const CHVViewInfo&) -> std::unique_ptr<IHVViewWindow> {
        return std::make_unique<CSchedulerView>();
    });
    SetPlaceViewMaker(eViewKindSearch, [](const CHVViewInfo&) -> std::unique_ptr<IHVViewWindow> {
        return std::make_unique<CWebMediaView>();
    });
}
