/*
 * Puts a small front on the conversion queue and holds little state of its own: the handlers fetch
 * the queue through Queue() when they need it and cope with there being none. Create builds the
 * items, painting copies the queue's state into them, and LayoutChildren places them and the drop
 * picture. Clicks lead from OnItemClicked to starting, cancelling, the details view or the menu,
 * while the queue answers through OnHVCommand, which repaints on a change and closes the page at
 * the end. m_bStarted decides whether the button starts or cancels, and it is not set back once
 * the page has started a conversion.
 */
#include "ui/main/jobpages/ConverterPage.h"

#include <algorithm>

#include "library/filelists/MediaInfoArray.h"
#include "platform/dialogs/MessageBox.h"
#include "platform/window/WinUser.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/mainmenus/NavigationMenuSections.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/tree/NavigationTreeWnd.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"

namespace {

constexpr int kConverterTitleText = 51;
constexpr int kChoiceFormat = 1000;
constexpr int kChoiceOutput = 1001;

// May be null; callers fetch it afresh and test it before use.
IConvertJobs* Queue()
{
    return JobServices().pConversions;
}

bool QueueHasFiles()
{
    return Queue() && Queue()->GetFileCount() > 0;
}

// One file of another type is enough for false. An empty list counts as all video, but Drop has
// turned empty lists away before it asks.
bool AllVideo(const CMediaInfoArray& files)
{
    for (int i = 0; i < files.GetCount(); ++i)
        if (files.GetFieldByNameAt(i, u"Media Type") != u"Video")
            return false;
    return true;
}

} // namespace

CActionWindowPageConverter::CActionWindowPageConverter(CActionWindowPane& pane) : CActionWindowPageBase(pane)
{
}

HWND CActionWindowPageConverter::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    // Without a window no items are made, and the item pointers stay null.
    if (!hWnd)
        return nullptr;
    const COLORREF crText = ActionWindowColour(kActionColourDropText);
    const COLORREF crHighlight = ActionWindowColour(kActionColourTitleHilight);
    AddTextItem(m_pStatus, false, CWString(), false, 0, crText, crHighlight, 100, 100, false);
    AddImageItem(m_pStart, Translate(u"Start"), u"Button", u"Frame");
    AddTextItem(m_pDetails, true, Translate(u"Details"), false, 0, crText, crHighlight, 100, 100, false);
    AddTextItem(m_pOptions, true, Translate(u"Options"), false, 2, crText, crHighlight, 100, 100, false);
    RefreshState();
    return hWnd;
}

int CActionWindowPageConverter::Update(int /*nReason*/)
{
    GetPane().RelayoutIfExpanded();
    return 1;
}

// Items not yet made and negative heights count as 0: a status of 15 and details of 13 give 28
// plus kStartPageBlockExtra.
int CActionWindowPageConverter::GetPreferredHeight()
{
    const int hs = m_pStatus ? std::max(0, m_pStatus->GetSize().cy) : 0;
    const int hd = m_pDetails ? std::max(0, m_pDetails->GetSize().cy) : 0;
    return hs + hd + kStartPageBlockExtra;
}

void CActionWindowPageConverter::GetTitle(CWString& strTitle)
{
    strTitle = GetProductText(kConverterTitleText);
}

int CActionWindowPageConverter::GetViewKind()
{
    return eViewKindDisc;
}

void CActionWindowPageConverter::RefreshState()
{
    // m_pStatus stands for all four items, since Create makes them together.
    if (!m_pStatus)
        return;
    IConvertJobs* pQueue = Queue();
    m_pStatus->SetString(u"Text", pQueue ? pQueue->GetStatusText() : CWString());
    m_pStart->SetInt(u"Enabled", QueueHasFiles() ? 1 : 0);
    // Without a queue Options stays enabled, but OnOptionsChoice then does nothing.
    m_pOptions->SetInt(u"Enabled", pQueue && pQueue->IsRunning() ? 0 : 1);
}

void CActionWindowPageConverter::LayoutChildren(VXLayoutRect& /*area*/)
{
    if (!m_pStatus)
        return;
    const VXRect rc = GetClientRect();
    // The placing depends on whether files are queued, so Drop has to lay out again after adding
    // some.
    const SStartPageLayout layout = LayoutStartPage(rc.Width(), rc.Height(), std::max(0, m_pStatus->GetSize().cy),
                                                    std::max(0, m_pDetails->GetSize().cy), QueueHasFiles());
    m_pStart->SetRect(layout.rcButton);
    m_pDetails->SetRect(layout.rcDetails);
    m_pOptions->SetRect(layout.rcOptions);
    m_pStatus->SetRect(layout.rcStatus);
    // The drop picture is painted rather than being an item, so its place is kept for
    // PaintContent.
    m_rcDrop = layout.rcDrop;
}

bool CActionWindowPageConverter::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    // Refreshing before the base class paints is what lets a plain InvalidateRect, as on
    // kNotifyConvertChanged, bring texts and buttons up to date.
    RefreshState();
    CActionWindowPageBase::PaintContent(dc, rcClient, ptCursor);
    m_dropPicture.Paint(dc, m_rcDrop, ActionWindowColour(kActionColourDropText));
    return true;
}

int CActionWindowPageConverter::Drop(CTransferData& drop)
{
    CMediaInfoArray* pFiles = drop.GetFiles();
    const CWString& strAction = drop.GetDropAction().strText;
    // A drop without an action text is taken like "Copy"; one with another action is refused.
    if (!pFiles || pFiles->GetCount() == 0 || (strAction.IsNotEmpty() && strAction != u"Copy"))
        return 0;
    IConvertJobs* pQueue = Queue();
    // A query gets its answer without a look at the file types, so a song is accepted here and
    // meets the message box on the real drop.
    if (drop.m_bQuery != 0)
        return pQueue && !pQueue->IsRunning() ? 1 : 0;
    if (!pQueue || pQueue->IsRunning())
        return 0;
    // All or nothing: one song among ten videos keeps all ten out. The result is still 1, as the
    // drop has been dealt with.
    if (AllVideo(*pFiles)) {
        pQueue->AddFiles(*pFiles);
        RecalcLayout(true);
        InvalidateRect(nullptr, true);
    } else {
        ShowMessageBox(Translate(u"Only video files may be dropped here."), Translate(u"Unable to process drop"));
    }
    return 1;
}

// 1 lets the page close, 0 keeps it open. A question is asked only while the queue runs, and a yes
// stops the queue before the method returns.
int CActionWindowPageConverter::ConfirmClose()
{
    IConvertJobs* pQueue = Queue();
    if (!pQueue || !pQueue->IsRunning())
        return 1;
    if (AskMessageBox(Translate(u"Are you sure you want to cancel the conversion in progress?"),
                      Translate(u"Confirm Action"), MB_YESNO, IDYES) != IDYES)
        return 0;
    pQueue->Stop();
    return 1;
}

void CActionWindowPageConverter::OnStart()
{
    IConvertJobs* pQueue = Queue();
    if (!m_bStarted) {
        // OnItemClicked passes a click on "Start" along without looking at "Enabled", so an empty
        // queue is turned away here.
        if (!pQueue || pQueue->GetFileCount() <= 0)
            return;
        m_bStarted = true;
        m_pStart->SetString(u"Text", Translate(u"Cancel"));
        m_pStatus->SetString(u"Text", Translate(u"Starting..."));
        pQueue->Start();
        InvalidateRect(nullptr, true);
        return;
    }
    // The button now means "Cancel". If the user declines, the files stay queued and the page
    // stays open.
    if (ConfirmClose() != 1)
        return;
    if (pQueue)
        pQueue->ClearFiles();
    RequestClose();
}

LRESULT CActionWindowPageConverter::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    switch (static_cast<int>(wParam)) {
    case kNotifyConvertChanged:
        if (HasWindow())
            InvalidateRect(nullptr, true);
        return 1;
    case kNotifyConvertFinished:
        // The files leave the queue before the page closes; otherwise a page opened later would
        // offer them again.
        if (IConvertJobs* pQueue = Queue())
            pQueue->ClearFiles();
        RequestClose();
        return 1;
    default:
        return CActionWindowPageBase::OnHVCommand(wParam, lParam);
    }
}

void CActionWindowPageConverter::ShowOptionsMenu()
{
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(this), nullptr);
    pRoot->AddItem(kChoiceFormat, Translate(u"Format"));
    pRoot->AddItem(kChoiceOutput, Translate(u"Output Location"));
    const VXRect rcOptions = ClientToScreenRect(m_pOptions->GetRect());
    VXMenuResult result;
    bool bDestroyed = false;
    // The rectangle is the bottom edge of the item, with no height: an item from 100 to 120 on the
    // screen gives 120 for both top and bottom.
    menu.Track(result, VXRect(rcOptions.left, rcOptions.bottom, rcOptions.right, rcOptions.bottom), &bDestroyed);
    // The page may go away while the menu is open. The flag is a local, so it can still be read
    // then, and no member may be touched once it is set.
    if (!bDestroyed)
        OnOptionsChoice(result.m_nId);
}

void CActionWindowPageConverter::OnOptionsChoice(int nChoice)
{
    IConvertJobs* pQueue = Queue();
    if (!pQueue)
        return;
    if (nChoice == kChoiceFormat)
        pQueue->ChooseFormat(GetHwnd());
    else if (nChoice == kChoiceOutput)
        pQueue->ShowOutputOptions(GetHwnd());
}

void CActionWindowPageConverter::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    // Testing pItem first keeps a click without an item from matching a member that is still null.
    if (pItem && pItem == m_pStart) {
        OnStart();
    } else if (pItem && pItem == m_pDetails) {
        CHVConvertViewInfo queue{CWString(), CWString(), CWString()};
        ShowJobDetailsView(queue);
        // The queue has no place in the tree: no tree item stays marked as the one shown.
        if (CNavigationTreeWnd* pTree = GetMainNavigationTree())
            (void)pTree->SelectAll(0);
    } else if (pItem && pItem == m_pOptions) {
        // RefreshState clears "Enabled" while the queue runs, which keeps the menu shut during a
        // conversion.
        if (m_pOptions->GetInt(u"Enabled", 1) != 0)
            ShowOptionsMenu();
    } else {
        CActionWindowPageBase::OnItemClicked(nIndex, pItem);
    }
}
