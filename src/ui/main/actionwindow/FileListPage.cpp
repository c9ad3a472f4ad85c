/*
 * Shows the files of Playing Now or of one playlist in an action window page and takes dropped
 * files for it. One class serves both pages: m_destination decides which list is built, what a
 * drop does and what the band at the bottom says. Update validates the destination and builds or
 * destroys the list control; when the list's background load ends, the pane is laid out again.
 * Destinations are copied through Serialize and Parse, so a page or a drop works on its own copy.
 */
#include "ui/main/actionwindow/FileListPage.h"

#include <algorithm>
#include <memory>

#include "library/expressions/FileColumn.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "platform/window/Monitors.h"
#include "platform/window/WinUser.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPageFactory.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/commands/SendToExecutor.h"
#include "ui/main/commands/SendToServices.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/menus/SidePanelMenuSections.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/uicore/MainUIWnd.h"

namespace {

constexpr int kHeightWithoutList = 77;
// All the height that is not list: three margins of 3 and the band of 20, as LayoutChildren places
// them. Change these values together.
constexpr int kHeightBesideList = 29;
constexpr int kMinimumHeightWithList = 93;
constexpr int kPageMargin = 3;
constexpr int kBandHeight = 20;
constexpr int kLengthColumnWidth = 40;
constexpr int kFormulaColumnSlack = 42;
constexpr int kNotifyPlaylistInfoChanged = 34048;
constexpr const char16_t* kFormulaExpression =
    u"CustomData(#). [Name] If(IsEqual([Media Type, 0], Image), , /([Artist]/))";

} // namespace

int FileListPagePreferredHeight(bool bHasList, int nListHeight)
{
    if (!bHasList)
        return kHeightWithoutList;
    // A list height of 100 gives 129; one of 50 would give 79 and is raised to 93, which leaves 64
    // for the list.
    return std::max(nListHeight + kHeightBesideList, kMinimumHeightWithList);
}

CFileCommandTarget FileListDropDestination(const CFileCommandTarget& destination, bool bListHasFiles,
                                           bool bLeftOfCentre)
{
    // Only a play destination is altered, and only in the copy: playing needs both a filled list
    // and a drop on the left half, otherwise the files are added. A playlist destination passes
    // through unchanged.
    CFileCommandTarget copy;
    copy.Parse(destination.Serialize());
    if (copy.m_nKind == eSendToPlay)
        copy.SetPlayAction(bListHasFiles && bLeftOfCentre ? ePlayActionPlay : ePlayActionAdd, -1, -1);
    return copy;
}

CActionWindowFileListCtrl::CActionWindowFileListCtrl(CActionWindowPageFileList& page, int nMode, const CWString& strKey)
    : CZNPlaylistFileListCtrl(GetHVDB(), nMode, strKey), m_page(page)
{
}

void CActionWindowFileListCtrl::OnBackgroundFilesLoaded(CMediaInfoArray& result, int nValue, int nLoadValue)
{
    // The base class takes in the result first, so that the relayout comes after the load. The
    // page is repainted as well, because the band's text depends on whether the list has files.
    CZNPlaylistFileListCtrl::OnBackgroundFilesLoaded(result, nValue, nLoadValue);
    m_page.GetPane().RelayoutIfExpanded();
    m_page.InvalidateRect(nullptr, false);
}

int CActionWindowFileListCtrl::GetListHeight()
{
    return std::max(0, GetIdealSize().cy);
}

CActionWindowPageFileList::CActionWindowPageFileList(CActionWindowPane& pane, const CFileCommandTarget& destination)
    : CActionWindowPageBase(pane)
{
    m_destination.Parse(destination.Serialize());
}

CActionWindowPageFileList::~CActionWindowPageFileList()
{
    // The list keeps a reference to this page and calls it when a load ends, so it must go while
    // the page is still whole.
    DestroyList();
}

bool CActionWindowPageFileList::ListHasFiles() const
{
    return m_spList && m_spList->GetItemCount() > 0;
}

void CActionWindowPageFileList::DestroyList()
{
    if (m_spList && m_spList->IsWindow())
        m_spList->Destroy();
    m_spList.reset();
    // Forgets the kind too, so that the next Update does not take the list as already built.
    m_nListType = -1;
}

int CActionWindowPageFileList::Update(int nReason)
{
    if (nReason == kActionPageUpdateFiles)
        return 0;
    m_destination.Validate(GetProgramSendToServices());
    const int nType = m_destination.m_nKind;
    if (nType != eSendToPlay && nType != eSendToPlaylist) {
        DestroyList();
        return 1;
    }
    // A list of the right kind stays as it is; 0 tells that nothing was rebuilt.
    if (nType == m_nListType)
        return 0;
    DestroyList();
    const bool bPlayingNow = nType == eSendToPlay;
    m_spList = MakeVXWnd<CActionWindowFileListCtrl>(*this,
                                                    bPlayingNow ? kPlaylistListPlayingNow : kPlaylistListPlaylist,
                                                    bPlayingNow ? CWString() : m_destination.m_strTarget);
    // The list starts with an empty rectangle and gets its real one in LayoutChildren. If creation
    // fails, m_nListType is still -1 from DestroyList, so a later Update tries again.
    if (!m_spList->Create(VXWndRef::FromWnd(this), VXRect())) {
        m_spList.reset();
        return 1;
    }
    m_nListType = nType;
    m_spList->AttachView(this);
    m_spList->LoadFiles(0);
    // What shows the list's view (its header, the player bar's view state) hears of it.
    NotifyViewChanged(m_spList->GetHwnd(), -1);
    RecalcLayout(true);
    return 1;
}

int CActionWindowPageFileList::GetPreferredHeight()
{
    return FileListPagePreferredHeight(m_spList != nullptr, m_spList ? m_spList->GetListHeight() : 0);
}

int CActionWindowPageFileList::FillMenu(CHVMenu& menu)
{
    if (m_spList)
        (void)menu.AddSection(CWString(), MakeFileListSection(*m_spList));
    // The drop band itself has nothing to offer.
    (void)menu.AddSection(CWString(), std::make_unique<CEmptyMenuSection>());
    return 1;
}

void CActionWindowPageFileList::GetTitle(CWString& strTitle)
{
    // A fresh copy: the title follows a renamed playlist at once.
    CFileCommandTarget fresh;
    fresh.Parse(m_destination.Serialize());
    strTitle = fresh.GetDisplayName(GetProgramSendToServices(), true);
}

int CActionWindowPageFileList::IsValid()
{
    return m_destination.Validate(GetProgramSendToServices());
}

int CActionWindowPageFileList::Drop(CTransferData& drop)
{
    CMediaInfoArray* pFiles = drop.GetFiles();
    if (!pFiles || pFiles->GetCount() == 0)
        return 0;
    // A query only asks whether the files would be accepted, so nothing is sent.
    if (drop.m_bQuery != 0)
        return 1;
    bool bLeft = false;
    // A point of (-1, -1) means no position and counts as the right half. Otherwise screen
    // coordinates become client ones: in a page 200 wide, x 99 is left and x 100 is right.
    if (drop.m_ptDrop.x != -1 || drop.m_ptDrop.y != -1) {
        POINT pt = drop.m_ptDrop;
        ::ScreenToClient(GetHwnd(), &pt);
        bLeft = pt.x < GetClientRect().Width() / 2;
    }
    CFileCommandTarget target = FileListDropDestination(m_destination, ListHasFiles(), bLeft);
    SendFilesToTarget(GetProgramSendToServices(), *pFiles, target, false, false);
    return 1;
}

int CActionWindowPageFileList::GetViewKind() const
{
    return m_destination.m_nKind == eSendToPlaylist ? kViewKindPlaylist : kViewKindPlayingNow;
}

CWString CActionWindowPageFileList::GetName() const
{
    CFileCommandTarget fresh;
    fresh.Parse(m_destination.Serialize());
    return fresh.GetDisplayName(GetProgramSendToServices(), true);
}

int CActionWindowPageFileList::GetPlaylistId() const
{
    return m_destination.m_nKind == eSendToPlaylist ? m_destination.GetTargetNumber() : -1;
}

bool CActionWindowPageFileList::GetColumns(CFileColumnArray& columns, const CWString& /*strKey*/)
{
    // The order matters: LayoutChildren gives column 0 the remaining width and column 1 the fixed
    // one.
    columns.RemoveAllColumns();
    columns.InsertColumn(-1, std::make_unique<CFormulaColumn>(columns.GetDatabase(), kFormulaExpression, u"Formula"),
                         false);
    columns.InsertColumn(-1, std::make_unique<CFormulaColumn>(columns.GetDatabase(), u"[Duration]", u"Length"), false);
    return true;
}

VXRect CActionWindowPageFileList::GetBandRect() const
{
    const VXRect rc = GetClientRect();
    // A client area of 200 by 100 gives left 3, top 77, right 197, bottom 97.
    return VXRect(kPageMargin, rc.Height() - kPageMargin - kBandHeight, rc.Width() - kPageMargin,
                  rc.Height() - kPageMargin);
}

void CActionWindowPageFileList::LayoutChildren(VXLayoutRect& /*area*/)
{
    if (!m_spList)
        return;
    const VXRect rcBand = GetBandRect();
    const VXRect rcList(kPageMargin, kPageMargin, rcBand.right, rcBand.top - kPageMargin);
    m_spList->SetWindowPosRect(VXWndRef(), rcList, SWP_NOZORDER | SWP_NOACTIVATE);
    // The formula column gets what the scroll bar and the length column leave, less 2 spare. With
    // a list 194 wide and a scroll bar of 17: 194 - 17 - 42 = 135.
    const int nFormula = std::max(0, rcList.Width() - GetSystemMetrics(SM_CXVSCROLL) - kFormulaColumnSlack);
    if (m_spList->GetFileColumnCount() >= 2) {
        m_spList->SetColumnWidth(0, nFormula);
        m_spList->SetColumnWidth(1, kLengthColumnWidth);
    }
}

bool CActionWindowPageFileList::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    CActionWindowPageBase::PaintContent(dc, rcClient, ptCursor);
    const VXRect rcBand = GetBandRect();
    const COLORREF crText = ActionWindowColour(kActionColourDropText);
    // The same condition under which Drop tells left from right, so the two labels match what a
    // drop does there.
    if (ListHasFiles() && m_destination.m_nKind == eSendToPlay) {
        DrawSkinText(dc.GetDC(), Translate(u"Drop to Play").View(), rcBand, kSkinTextCentreV, nullptr, crText);
        DrawSkinText(dc.GetDC(), Translate(u"Drop to Add").View(), rcBand, kSkinTextRight | kSkinTextCentreV, nullptr,
                     crText);
    } else {
        DrawSkinText(dc.GetDC(), Translate(u"Drag and drop files here").View(), rcBand,
                     kSkinTextCentreH | kSkinTextCentreV, nullptr, crText);
    }
    return true;
}

LRESULT CActionWindowPageFileList::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    if (static_cast<int>(wParam) != kNotifyPlaylistInfoChanged)
        return CActionWindowPageBase::OnHVCommand(wParam, lParam);
    // lParam is compared as the number of the changed playlist: a playlist page repaints only for
    // its own, while the Playing Now page repaints whichever playlist changed.
    if (m_destination.m_nKind != eSendToPlaylist || lParam == m_destination.GetTargetNumber()) {
        GetPane().Invalidate();
    }
    return 0;
}

void RegisterFileListPages()
{
    SetActionWindowPageMaker(u"Playing Now", [](CActionWindowPane& pane, const CWString&) {
        CFileCommandTarget destination;
        destination.SetPlayAction(ePlayActionAdd, -1, -1);
        return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageFileList(pane, destination));
    });
    SetActionWindowPageMaker(u"Playlist", [](CActionWindowPane& pane, const CWString& strParameter) {
        CFileCommandTarget destination;
        // The parameter carries the playlist number as text; the "Playing Now" maker ignores its
        // parameter.
        destination.SetPlaylist(ParseLeadingInt(strParameter.View()));
        return VXWndPtr<CActionWindowPageBase>(new CActionWindowPageFileList(pane, destination));
    });
}
