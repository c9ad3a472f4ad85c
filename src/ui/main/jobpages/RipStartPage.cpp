/*
 * Keeps the rip start page in step with what could be ripped, and hands over to a progress page.
 * UpdateRipState is the centre: it asks the job services for the rip list, the disc's tracks and
 * DVD titles, records the kind of source in m_bDVD and sets the items' texts and Enabled values.
 * Create, the list-changed notification and a click on the title lead to it. Those Enabled values
 * then decide which clicks OnItemClicked acts on, and m_bDVD decides which page StartRip opens.
 * The items exist only once Create has added them.
 */
#include "ui/main/jobpages/RipStartPage.h"

#include <algorithm>
#include <cmath>

#include "app/core/OptionsDialogRunner.h"
#include "core/TextFormat.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Monitors.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/jobpages/RipProgressPages.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/views/ViewTab.h"

namespace {

constexpr int kRipTitleText = 48;
// The block's height beyond its three text lines. GetPreferredHeight and LayoutChildren both add
// it, so the height asked for and the centring stay in agreement.
constexpr int kRipStartBlockExtra = 70;
constexpr int kNotifyRipListChanged = 34028;
constexpr int kWideRipButtonFrom = 91;
// "Options": the disc, file location and encoding pages.
constexpr int kRipOptionsPages = kOptionsPageDisc | kOptionsPageFileLocation | kOptionsPageEncoding;

// A missing item counts as 0, so GetPreferredHeight can be asked before Create has added the
// items.
int TextHeightOf(CSkinTextItem* pItem)
{
    return pItem ? std::max(0, pItem->GetSize().cy) : 0;
}

// The first value of the field when every file shares it; empty otherwise.
bool UniformValue(const CMediaInfoArray& files, const char16_t* pszField, CWString& strValue)
{
    // On a mismatch strValue still holds the first file's value, so the caller must go by the
    // result. An empty list gives false.
    for (int i = 0; i < files.GetCount(); ++i) {
        const CWString strFile = files.GetFieldByNameAt(i, pszField);
        if (i == 0)
            strValue = strFile;
        else if (strFile != strValue)
            return false;
    }
    return files.GetCount() > 0;
}

} // namespace

CWString RipSummaryText(const CMediaInfoArray& files)
{
    // Durations are summed as fractions and rounded once: 241.4 + 241.4 + 242.2 gives 725 seconds,
    // while rounding each file first would give 724. An entry without a file object still counts
    // as a file but adds no time.
    double dSeconds = 0;
    for (int i = 0; i < files.GetCount(); ++i)
        if (CMediaFile* pFile = files.GetFileAt(i))
            dSeconds += pFile->GetNumber(u"Duration");
    return CWString::FormatNew(u"%s (%s)", FormatCount(files.GetCount(), u"file", u"s"),
                               FormatDuration(static_cast<int64_t>(std::llround(dSeconds))));
}

CActionWindowPageStartRip::CActionWindowPageStartRip(CActionWindowPane& pane) : CActionWindowPageBase(pane)
{
}

CActionWindowPageStartRip::~CActionWindowPageStartRip()
{
    // The message carries only a command and a mask, no pointer to this page, so it can be handled
    // after the page is gone.
    PostHVCommandArgs(HVC_UPDATE_VIEW, kUpdateRipViewsMask);
}

HWND CActionWindowPageStartRip::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (!hWnd)
        return nullptr;
    const COLORREF crText = ActionWindowColour(kActionColourDropText);
    const COLORREF crHighlight = ActionWindowColour(kActionColourTitleHilight);
    AddTextItem(m_pTitle, false, CWString(), false, 0, crText, crHighlight, 100, 100, false);
    AddTextItem(m_pSummary, true, CWString(), false, 0, crText, crHighlight, 100, 100, false);
    AddImageItem(m_pButton, Translate(u"Rip"), u"Button", u"Frame");
    AddTextItem(m_pDetails, true, Translate(u"Details"), false, 0, crText, crHighlight, 100, 100, false);
    AddTextItem(m_pOptions, true, Translate(u"Options"), false, 0, crText, crHighlight, 100, 100, false);
    ICDRipJobs* pRips = JobServices().pCDRips;
    if (pRips) {
        CMediaInfoArray list(GetHVDB());
        pRips->GetRipList(list);
        // Only an empty list is filled, so tracks already queued stay as they are when the page
        // opens.
        if (list.GetCount() == 0)
            pRips->FillRipList();
    }
    // With false the disc's own tracks are not asked for here; the list-changed notification and a
    // title click do that.
    UpdateRipState(false);
    const CHVViewInfo* pView = GetCurrentViewInfo();
    if (!pView || pView->GetKind() != eViewKindDisc)
        ShowJobDetailsView(eViewKindDisc);
    ::SetFocus(hWnd);
    return hWnd;
}

int CActionWindowPageStartRip::Update(int nReason)
{
    if (nReason == kActionPageUpdateShown)
        GetPane().RelayoutIfExpanded();
    return 1;
}

int CActionWindowPageStartRip::Start()
{
    StartRip();
    return 1;
}

int CActionWindowPageStartRip::GetPreferredHeight()
{
    return TextHeightOf(m_pTitle) + TextHeightOf(m_pSummary) + TextHeightOf(m_pDetails) + kRipStartBlockExtra;
}

void CActionWindowPageStartRip::GetTitle(CWString& strTitle)
{
    strTitle = GetProductText(kRipTitleText);
}

int CActionWindowPageStartRip::ConfirmClose()
{
    if (ICDRipJobs* pRips = JobServices().pCDRips)
        pRips->ClearRipList();
    return 1;
}

void CActionWindowPageStartRip::UpdateRipState(bool bScanDisc)
{
    // Create adds all items before its first call here, so the title stands for the rest.
    if (!m_pTitle)
        return;
    ICDRipJobs* pRips = JobServices().pCDRips;
    IDVDRipJobs* pDVDs = JobServices().pDVDRips;
    CMediaInfoArray queued(GetHVDB());
    CMediaInfoArray tracks(GetHVDB());
    if (pRips)
        pRips->GetRipList(queued);
    // Disc tracks matter only while nothing is queued: they tell a disc with no track chosen ("No
    // files selected") from having no disc at all.
    if (pRips && bScanDisc && queued.GetCount() == 0)
        pRips->GetDiscTracks(tracks);
    // The order of the tests makes audio win over a DVD: FindTitles is called only when both the
    // queue and the track list are empty.
    m_bDVD = queued.GetCount() == 0 && tracks.GetCount() == 0 && pDVDs && pDVDs->FindTitles() > 0;
    if (m_bDVD) {
        m_pTitle->SetString(u"Text", Translate(u"Rip Disc"));
        m_pTitle->SetInt(u"Enabled", 0);
        m_pButton->SetInt(u"Enabled", 1);
    } else if (queued.GetCount() > 0 || tracks.GetCount() > 0) {
        m_pSummary->SetString(u"Text", RipSummaryText(queued));
        CWString strAlbum;
        if (queued.GetCount() == 0)
            m_pTitle->SetString(u"Text", Translate(u"No files selected"));
        else if (UniformValue(queued, u"Album", strAlbum))
            m_pTitle->SetString(u"Text", strAlbum);
        else
            m_pTitle->SetString(u"Text", Translate(u"Multiple CDs"));
        m_pTitle->SetInt(u"Enabled", 0);
        m_pButton->SetInt(u"Enabled", queued.GetCount() > 0 ? 1 : 0);
    } else {
        m_pTitle->SetString(u"Text", Translate(u"Insert a disc and click here"));
        // Enabled turns the title into the link that looks for a disc; in the other two states it
        // is 0 and OnItemClicked ignores the title.
        m_pTitle->SetInt(u"Enabled", 1);
        m_pButton->SetInt(u"Enabled", 0);
        m_pSummary->SetString(u"Text", CWString());
    }
    InvalidateRect(nullptr, true);
    GetPane().Invalidate();
}

CWString CActionWindowPageStartRip::GetRipSourceText()
{
    if (m_bDVD)
        return JobServices().pDVDRips ? JobServices().pDVDRips->GetDrive() : CWString();
    ICDRipJobs* pRips = JobServices().pCDRips;
    CMediaInfoArray queued(GetHVDB());
    if (pRips)
        pRips->GetRipList(queued);
    // OnItemClicked relies on the empty answer to leave the disc view alone when the summary is
    // clicked with nothing queued.
    if (queued.GetCount() == 0)
        return CWString();
    // The folder of the first track stands for its drive (a mount point here, not a letter).
    const std::u16string_view path = queued.GetFieldByNameAt(0, u"Filename").View();
    const size_t nSlash = path.rfind(u'/');
    return CWString(nSlash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, nSlash));
}

void CActionWindowPageStartRip::StartRip()
{
    // The parameter picks the page class: text beginning with "DVD" gives the DVD page, other text
    // the CD page. If no live page comes back, nothing is started, yet this page still asks to
    // close.
    CActionWindowPane* pPane = GetPane().GetOwner().ShowPage(
        kRipPageName, m_bDVD ? u"DVD Rip Progress" : u"CD Rip Progress", true, false, nullptr, true);
    if (IActionWindowPage* pPage = pPane ? pPane->GetLivePage() : nullptr)
        pPage->Start();
    RequestClose();
}

void CActionWindowPageStartRip::LayoutChildren(VXLayoutRect& /*area*/)
{
    if (!m_pTitle)
        return;
    const VXRect rc = GetClientRect();
    const int w = rc.Width();
    const int h0 = TextHeightOf(m_pTitle);
    const int h1 = TextHeightOf(m_pSummary);
    const int h3 = TextHeightOf(m_pDetails);
    // At a client width of 91 or more the button has its fixed width; at 90 it fills the space
    // between the margins.
    const int b = w >= kWideRipButtonFrom ? kJobButtonWidth : w - 2 * kJobPageMargin;
    // Centres the block: with a client height of 300 and three lines of 15, (300 - 45 - 70) / 2
    // puts its top at 92. A client area shorter than the block gives a negative y, which moves the
    // top items up out of view.
    const int y = (rc.Height() - h0 - h1 - h3 - kRipStartBlockExtra) / 2;
    const int m = kJobPageMargin;
    m_pTitle->MoveTo(m, y + m, w - 2 * m, h0);
    const int nSummaryTop = y + m + h0 + m;
    m_pSummary->MoveTo(m, nSummaryTop, w - 2 * m, h1);
    const int nButtonTop = nSummaryTop + h1 + m;
    m_pButton->MoveTo(m, nButtonTop, b, kJobButtonHeight);
    POINT pt{m + b / 2, nButtonTop + kJobButtonHeight / 2};
    if (GetHwnd() && ::ClientToScreen(GetHwnd(), &pt))
        LogLine(eLogGeneral, u"CActionWindowPageStartRip::LayoutChildren", u"Rip button at %d %d",
                static_cast<int>(pt.x), static_cast<int>(pt.y));
    const int nLinksTop = nButtonTop + kJobButtonHeight + m;
    // Each link gets half the inner width less one margin, which leaves a one-margin gap between
    // the two.
    const int nLink = (w - 2 * m) / 2 - m;
    m_pDetails->MoveTo(m, nLinksTop, nLink, h3);
    m_pOptions->MoveTo(m + nLink + m, nLinksTop, nLink, h3);
}

bool CActionWindowPageStartRip::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    const bool bPainted = CActionWindowPageBase::PaintContent(dc, rcClient, ptCursor);
    // Set before posting, so later paints do not ask for another refresh.
    if (!m_bPainted) {
        m_bPainted = true;
        // Posted: the views' refresh does not run inside this paint.
        PostHVCommandArgs(HVC_UPDATE_VIEW, kUpdateRipViewsMask);
    }
    return bPainted;
}

LRESULT CActionWindowPageStartRip::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    if (static_cast<int>(wParam) == kNotifyRipListChanged) {
        UpdateRipState(true);
        return 1;
    }
    return CActionWindowPageBase::OnHVCommand(wParam, lParam);
}

void CActionWindowPageStartRip::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    // The null test on pItem matters in each branch: without it a click on no item would match a
    // member that is still null.
    if (pItem && pItem == m_pSummary) {
        if (GetRipSourceText().IsNotEmpty())
            ShowJobDetailsView(eViewKindDisc);
    } else if (pItem && pItem == m_pButton) {
        if (m_pButton->GetInt(u"Enabled", 1) != 0)
            StartRip();
    } else if (pItem && pItem == m_pOptions) {
        SOptionsRequest request;
        request.hParent = GetHwnd();
        request.nPageMask = kRipOptionsPages;
        request.strEncodingText = Translate(u"CD Ripping");
        (void)RunOptionsDialog(request);
    } else if (pItem && pItem == m_pTitle) {
        if (m_pTitle->GetInt(u"Enabled", 0) == 0)
            return;
        SendHVCommandArgs(HVC_UPDATE_VIEW, kUpdateRipViewsMask);
        // The list is refilled before UpdateRipState reads it, so tracks queued by the refill show
        // up at once.
        if (ICDRipJobs* pRips = JobServices().pCDRips)
            pRips->FillRipList();
        UpdateRipState(true);
    } else {
        CActionWindowPageBase::OnItemClicked(nIndex, pItem);
    }
}
