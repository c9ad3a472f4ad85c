/*
 * Owns the windows of a library view and exchanges them when the mode of the last level changes.
 * Apply destroys what the new mode has no use for, makes what is missing and builds the header
 * last; BuildLayout then places whatever windows exist in the splitter layout, so a window that
 * could not be made is simply left out. The base class does this work and asks CLibraryViewLayout
 * for the parts that need the view: the category list, the headers and the saved files. The files
 * caption is updated separately and can wait until its pane has a size.
 */
#include "ui/main/libraryview/LibraryViewLayout.h"

#include "app/core/HVCore.h"
#include "core/NumberText.h"
#include "platform/window/Window.h"
#include "system/tools/Translation.h"
#include "ui/main/libraryview/CategoryStackList.h"
#include "ui/main/libraryview/Library3D.h"
#include "ui/main/libraryview/LibraryView.h"
#include "ui/main/libraryview/LibraryViewHeaderWnd.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/views/FileView.h"
#include "ui/main/views/PaneLayout.h"

namespace {

constexpr const char16_t* kPaneAlignmentSetting = u"Library View Pane Position";

// The window goes first when it still exists; the object when the kit is done with it.
template <typename T>
void DestroyOwned(VXWndPtr<T>& spWnd)
{
    // Windows destroys child windows with their parent, so a handle held here may name a window
    // that is already gone.
    if (spWnd && spWnd->GetHwnd() && ::IsWindow(spWnd->GetHwnd()))
        spWnd->Destroy();
    spWnd.reset();
}

// A missing window counts as empty, and so does one squeezed to no width or height.
bool IsRectEmptyWindow(HWND hWnd)
{
    RECT rc{};
    if (!hWnd || !::GetWindowRect(hWnd, &rc))
        return true;
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

// The view's file list in the library's default columns, filled by the view's updates.
VXWndPtr<CFileViewListCtrl> MakeFileList(const VXWndRef& refParent, CHVViewInfo* pViewInfo)
{
    VXWndPtr<VXWnd> spList = MakeViewList(refParent, pViewInfo);
    // A list of another type stays with spList, which disposes of it on return. Ownership moves
    // over only after the cast has succeeded, so the object has one owner throughout.
    auto* pList = dynamic_cast<CFileViewListCtrl*>(spList.get());
    if (!pList)
        return {};
    (void)spList.release();
    return VXWndPtr<CFileViewListCtrl>(pList);
}

FLibraryPanesMaker& PanesMaker()
{
    // Made on first use, so a maker can be installed at start-up whatever the order in which
    // static objects are built.
    static FLibraryPanesMaker s_fnMaker;
    return s_fnMaker;
}

} // namespace

void InstallLibraryPanesMaker(FLibraryPanesMaker fnMaker)
{
    PanesMaker() = std::move(fnMaker);
}

std::unique_ptr<ILibraryPanes> MakeLibraryPanes(HVDB* pLibrary, ILibraryViewRefresh& owner)
{
    // Without an installed maker the result is null, and MakePanes then carries on without panes.
    return PanesMaker() ? PanesMaker()(pLibrary, owner) : nullptr;
}

// ---- CLibraryViewLayoutBase

CLibraryViewLayoutBase::CLibraryViewLayoutBase(CHVViewInfo* pViewInfo, HVDB* pLibrary, const VXWndRef& refParent)
    : m_pViewInfo(pViewInfo), m_pLibrary(pLibrary), m_refParent(refParent)
{
    CoCreateGuid(&m_guid);
    // The result is remembered because the router may be absent or refuse; the destructor
    // unregisters only what was registered.
    if (CHVRouter* pRouter = GetRouter())
        m_bRegistered = pRouter->RegisterCallback(this) != 0;
}

CLibraryViewLayoutBase::~CLibraryViewLayoutBase()
{
    // Unregistered before anything is torn down, so no router callback meets a half destroyed
    // layout.
    if (m_bRegistered) {
        if (CHVRouter* pRouter = GetRouter())
            pRouter->UnregisterCallback(this);
    }
    DestroyOwned(m_spHeader);
    // This list holds callbacks that read m_spPanes, so it goes before the panes do.
    DestroyOwned(m_spPanesFileList);
    DestroyOwned(m_spCategoryList);
    DestroyOwned(m_spFilesPane);
    DestroyOwned(m_sp3DWall);
    // The files header is a child of the files pane, so its window may already be gone here;
    // DestroyOwned then just frees the object.
    DestroyOwned(m_spFilesHeader);
    if (m_spPanes)
        m_spPanes->DestroyPanes();
    m_spPanes.reset();
}

int CLibraryViewLayoutBase::GetPaneAlignment() const
{
    if (!m_pViewInfo)
        return 0;
    const CWString strValue = m_pViewInfo->GetViewState(kLibraryViewGroup, kPaneAlignmentSetting);
    // Nothing stored reads as alignment 0.
    return strValue.IsEmpty() ? 0 : ParseLeadingInt(strValue.View());
}

bool CLibraryViewLayoutBase::Apply()
{
    // The last level decides the mode. False means the windows already fit it, or there is no
    // level yet; true means they were exchanged.
    if (m_aLevels.empty() || m_aLevels.back().Mode == m_appliedMode)
        return false;
    // Set before the windows are made, because MakePanes counts the artist categories of the
    // applied mode.
    m_appliedMode = m_aLevels.back().Mode;
    MakePanes();
    switch (m_appliedMode.Kind) {
    case eLibraryModePanes:
        DestroyOwned(m_spCategoryList);
        DestroyOwned(m_spFilesPane);
        DestroyOwned(m_sp3DWall);
        DestroyOwned(m_spFilesHeader);
        MakePanesFileList();
        break;
    case eLibraryModeCategory:
        // The category list and files pane are not destroyed here, so a step from one category to
        // another keeps both windows.
        DestroyOwned(m_spPanesFileList);
        DestroyOwned(m_sp3DWall);
        MakeCategoryWindows();
        break;
    case eLibraryMode3D:
        DestroyOwned(m_spPanesFileList);
        DestroyOwned(m_spCategoryList);
        DestroyOwned(m_spFilesPane);
        DestroyOwned(m_spFilesHeader);
        Make3DWall();
        break;
    default:
        // A mode of no known kind leaves just the header.
        DestroyOwned(m_spPanesFileList);
        DestroyOwned(m_spCategoryList);
        DestroyOwned(m_spFilesPane);
        DestroyOwned(m_sp3DWall);
        DestroyOwned(m_spFilesHeader);
        if (m_spPanes)
            m_spPanes->DestroyPanes();
        m_spPanes.reset();
        break;
    }
    // Has to follow the switch, since the header is created with a pointer to the list that is now
    // current.
    MakeHeader();
    // A list mode of -1 leaves the list as it is. Any other is applied and also written to the
    // view state.
    if (m_spCategoryList && m_appliedMode.ListMode != -1) {
        m_spCategoryList->SetCategoryListMode(m_appliedMode.ListMode);
        if (m_pViewInfo)
            m_pViewInfo->SetViewState(u"List (grouping)", u"List Mode", IntToText(m_appliedMode.ListMode));
    }
    return true;
}

void CLibraryViewLayoutBase::MakePanes()
{
    if (!ArePanesShown()) {
        if (m_spPanes)
            m_spPanes->DestroyPanes();
        m_spPanes.reset();
        return;
    }
    // Panes that exist are kept; the caption flag and the alignment below are set for new ones
    // only.
    if (m_spPanes || !m_pViewInfo)
        return;
    m_spPanes = MakeLibraryPanes(m_pLibrary, *this);
    if (!m_spPanes)
        return;
    int nArtists = 0;
    for (int i = 0; i < m_appliedMode.GetCategoryCount(); ++i)
        nArtists += m_appliedMode.IsArtistCategory(i) ? 1 : 0;
    // Two artist categories give a count of 2 and turn the single caption off; none or one leaves
    // it on. The panes are told before they create their windows.
    m_spPanes->SetSingleArtistCaption(nArtists <= 1);
    if (!m_spPanes->CreatePanes(*m_pViewInfo, m_refParent)) {
        // Dropped on failure, so a non-null m_spPanes stands for panes that were really created.
        m_spPanes.reset();
        return;
    }
    m_spPanes->SetAlignment(GetPaneAlignment());
}

void CLibraryViewLayoutBase::MakePanesFileList()
{
    if (m_spPanesFileList)
        return;
    m_spPanesFileList = MakeFileList(m_refParent, m_pViewInfo);
    // The callbacks test m_spPanes at each call rather than hold the panes, as the list can exist
    // without them, for instance when their creation failed.
    if (m_spPanesFileList)
        m_spPanesFileList->SetPaneSelection({[this] { return m_spPanes && m_spPanes->HasSelection(); },
                                             [this] {
                                                 if (m_spPanes)
                                                     m_spPanes->ResetSelection();
                                             }});
}

void CLibraryViewLayoutBase::MakeCategoryWindows()
{
    if (!m_spCategoryList)
        m_spCategoryList = VXWndPtr<CCategoryStackList>(CreateCategoryList());
    if (!m_spFilesPane) {
        // A header left from an earlier pane is no child of the new one and has to be made again.
        DestroyOwned(m_spFilesHeader);
        auto spPane = MakeVXWnd<CLibraryFilesPane>();
        if (!spPane->CreatePane(m_refParent))
            return;
        VXWndPtr<CFileViewListCtrl> spList = MakeFileList(VXWndRef::FromWnd(spPane.get()), m_pViewInfo);
        if (!spList)
            return;
        // Stored only once both the pane and its list exist, so an early return leaves no half
        // built pane behind.
        m_spFilesPane = std::move(spPane);
        m_spFilesPane->SetList(std::move(spList));
    }
    // GetFilesList reads the list out of m_spFilesPane, so the pane must be in place before its
    // header is created.
    if (m_spFilesPane && !m_spFilesHeader) {
        m_spFilesHeader = VXWndPtr<CLibraryViewHeaderWnd>(CreateFilesHeader());
        if (m_spFilesHeader &&
            !m_spFilesHeader->CreateHeader(VXWndRef::FromWnd(m_spFilesPane.get()), m_pViewInfo, GetFilesList()))
            m_spFilesHeader.reset();
        // The pane gets a plain pointer, passed after a failed header has been reset, so it
        // receives null and not a dead object.
        m_spFilesPane->SetHeader(m_spFilesHeader.get());
    }
}

void CLibraryViewLayoutBase::Make3DWall()
{
    if (m_sp3DWall || !m_pViewInfo)
        return;
    // Without a 3D engine there is no wall, and BuildLayout and Refresh skip it.
    if (I3DEngine* pEngine = Get3DEngine())
        m_sp3DWall = VXWndPtr<VXWnd>(pEngine->CreateWall(*m_pViewInfo, m_refParent));
}

void CLibraryViewLayoutBase::MakeHeader()
{
    // Made anew on each mode change, because the old header was created for a list that may be
    // gone.
    DestroyOwned(m_spHeader);
    m_spHeader = VXWndPtr<CLibraryViewHeaderWnd>(CreateHeader());
    if (!m_spHeader)
        return;
    auto* pList = dynamic_cast<CZNFileListCtrl*>(GetCurrentList());
    if (!m_spHeader->CreateHeader(m_refParent, m_pViewInfo, pList))
        m_spHeader.reset();
}

VXWnd* CLibraryViewLayoutBase::GetCurrentList() const
{
    if (GetCurrentKind() == eLibraryModePanes)
        return m_spPanesFileList.get();
    // Null in the 3D mode, where Apply has destroyed the category list; MakeHeader passes that
    // null on to the header.
    return m_spCategoryList.get();
}

CCategoryStackList* CLibraryViewLayoutBase::GetCategoryList() const
{
    return GetCurrentKind() == eLibraryModePanes ? nullptr : m_spCategoryList.get();
}

CFileViewListCtrl* CLibraryViewLayoutBase::GetFilesList() const
{
    if (GetCurrentKind() == eLibraryModePanes)
        return m_spPanesFileList.get();
    return m_spFilesPane ? m_spFilesPane->GetList() : nullptr;
}

void CLibraryViewLayoutBase::BuildLayout(CSplitterLayoutBuilder& layout)
{
    // Apply leaves at most one of these two lists, and it becomes the root that the other panes
    // are attached to.
    if (VXWnd* pList = m_spPanesFileList ? static_cast<VXWnd*>(m_spPanesFileList.get()) : m_spCategoryList.get())
        layout.AddRootPane(kLibraryPaneList, pList->GetHwnd());
    if (m_spFilesPane) {
        CSplitterLayoutBuilder::SPaneSetup setup;
        setup.nMode = 2;
        setup.nBarWidth = -1;
        setup.nFixedPosition = -1;
        setup.nDefaultPosition = 193;
        setup.anMinimum[0] = 150;
        setup.anMinimum[1] = 100;
        setup.abCollapsible[0] = false;
        setup.abCollapsible[1] = true;
        setup.anPreferred[0] = 1;
        setup.anPreferred[1] = 1;
        // If the category list could not be created there is no root to attach to, so the files
        // pane takes that place itself.
        if (layout.HasRoot())
            layout.AddPane(CHVPaneLayout::ESide::Bottom, kLibraryPaneFilesList, m_spFilesPane->GetHwnd(), setup);
        else
            layout.AddRootPane(kLibraryPaneFilesList, m_spFilesPane->GetHwnd());
    }
    if (m_sp3DWall)
        layout.AddRootPane(kLibraryPane3D, m_sp3DWall->GetHwnd());
    if (m_spPanes)
        m_spPanes->AddToLayout(layout, GetPaneAlignment(), kLibraryPanePanes);
    if (m_spHeader)
        layout.AddPane(m_spHeader->GetHwnd(), m_spHeader->GetIdealSize().cy, kLibraryPaneHeader, 0);
}

bool CLibraryViewLayoutBase::UpdateFilesCaptionNow(bool bDeferIfHidden)
{
    CFileViewListCtrl* pFiles = GetFilesList();
    if (!pFiles || !m_spFilesHeader)
        return false;
    // While the pane is collapsed, collecting the files would be work nobody sees. The request is
    // noted and reported as handled; UpdateFilesCaptionIfDeferred makes up for it.
    if (bDeferIfHidden && IsRectEmptyWindow(pFiles->GetHwnd())) {
        m_bCaptionDeferred = true;
        return true;
    }
    m_bCaptionDeferred = false;
    // The level's files are stored before the list is notified, so that it finds the new files and
    // not those of the earlier selection.
    PrepareFilesList();
    NotifyViewChanged(pFiles->GetHwnd(), 0x50);
    CWString strCaption = Translate(u"All Files");
    if (const CCategoryStackList* pCategories = GetCategoryList()) {
        std::vector<const CBrowserCategoryValue*> apSelected;
        pCategories->GetSelectedValues(apSelected);
        if (!apSelected.empty())
            strCaption = Translate(u"Selected Files");
        // One ordinary value names the caption, so "Jazz" gives "Jazz Files". Several values, or a
        // single special one, keep "Selected Files", and no selection keeps "All Files".
        if (apSelected.size() == 1 && !apSelected.front()->IsSpecial())
            strCaption = apSelected.front()->GetName() + Translate(u" Files");
    }
    m_spFilesHeader->SetCaption(strCaption);
    m_spFilesHeader->UpdateUI();
    return true;
}

void CLibraryViewLayoutBase::UpdateFilesCaptionIfDeferred()
{
    if (m_bCaptionDeferred)
        UpdateFilesCaptionNow(false);
}

void CLibraryViewLayoutBase::Refresh()
{
    // Refills the windows in place without rebuilding the layout. The files under a category list
    // are not notified here; UpdateFilesCaptionNow does that.
    if (m_sp3DWall) {
        if (I3DEngine* pEngine = Get3DEngine())
            pEngine->RefillWall(*m_sp3DWall);
    }
    if (m_spPanesFileList)
        NotifyViewChanged(m_spPanesFileList->GetHwnd(), 0x50);
    if (m_spCategoryList)
        NotifyViewChanged(m_spCategoryList->GetHwnd(), 0x50);
    if (m_spHeader)
        m_spHeader->UpdateUI();
}

// ---- CLibraryViewLayout

CLibraryViewLayout::CLibraryViewLayout(CLibraryView& view, CHVViewInfo* pViewInfo, HVDB* pLibrary)
    : CLibraryViewLayoutBase(pViewInfo, pLibrary, VXWndRef::FromWnd(&view)), m_view(view)
{
}

bool CLibraryViewLayout::ArePanesShown() const
{
    // Both must hold: the place offers the scheme's modes and the current mode is Panes. MakePanes
    // drops the panes as soon as one fails.
    return m_view.ArePanesEnabled() && GetCurrentKind() == eLibraryModePanes;
}

CCategoryStackList* CLibraryViewLayout::CreateCategoryList()
{
    auto* pList = new CCategoryStackList(GetLibrary(), &m_view, *this);
    if (!pList->CreateList(GetParentRef())) {
        // The wrapper disposes of the list whose window could not be created. On success the
        // caller takes ownership of the plain pointer.
        VXWndPtr<CCategoryStackList> spGone(pList);
        return nullptr;
    }
    return pList;
}

CLibraryViewHeaderWnd* CLibraryViewLayout::CreateHeader()
{
    // Only the object is made here; MakeHeader owns it and creates its window.
    return new CLibraryViewHeaderWnd(m_view, kLibraryHeaderRole);
}

CLibraryViewHeaderWnd* CLibraryViewLayout::CreateFilesHeader()
{
    return new CLibraryViewHeaderWnd(m_view, kLibraryFilesHeaderRole);
}

void CLibraryViewLayout::Relayout()
{
    m_view.RebuildLayout();
}

void CLibraryViewLayout::PrepareFilesList()
{
    // Called by UpdateFilesCaptionNow just before it notifies the files list.
    m_view.SaveLevelFiles();
}
