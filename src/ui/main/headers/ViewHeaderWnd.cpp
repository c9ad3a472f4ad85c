/*
 * Builds the header window, keeps its colours, lays it out and paints it. Creation makes the
 * window first and then calls Initialize, which adds the bars and items; OnDestroy undoes the
 * registrations while the window still exists. A layout runs from the top: the advertisement band,
 * then one row that the toolbar, the title and the right area cut up, then the content when the
 * header is expanded. Colours are read in one place and pushed to the parts, and a timer refills
 * the web links when the list's files change. Makers registered by place kind can supply another
 * header.
 */
#include "ui/main/headers/ViewHeaderWnd.h"

#include "ui/main/headers/ViewHeaderCollapseItem.h"
#include "ui/main/headers/ViewHeaderDropTarget.h"

#include <algorithm>
#include <map>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/UICore.h"
#include "library/filelists/MediaInfoArray.h"
#include "platform/afx/Wnd.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "system/window/SleepingTimer.h"
#include "ui/framework/controls/EditCtrlEx.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/filelist/ThumbnailSlider.h"
#include "ui/framework/kit/ImageWnd.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/lists/BorderRow.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinMetrics.h"
#include "ui/main/uicore/ViewTabs.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

constexpr int kProductTextColor = 49;
constexpr int kProductHighlightColor = 50;
constexpr int kProductEditColor = 51;
constexpr int kProductBackgroundColor = 52;
// Weights of BlendColor, out of 128.
constexpr int kInactiveDimWeight = 63;
constexpr int kSeparatorWeight = 25;

constexpr int kWebLinksBarOption = 158;
constexpr int kCollectAllFiles = 3;
constexpr int kWebLinksBarMinimumSpace = 128;
constexpr int kWebLinksBarGap = 8;
// The list fills after the header is made, and again with each search: the links bar follows
// its files. A fill comes with a message (a search, a view's notice), so while the count stays
// the check waits for the next one.
constexpr UINT_PTR kWebLinksFillTimer = 0x4C4B;
constexpr UINT kWebLinksFillCheckMs = 400;
constexpr int kTopRowExtra = 4;
constexpr int kContentExtra = 20;
constexpr int kTitleGap = 4;
constexpr int kTitleToRightArea = 16;
constexpr int kRightAreaFirstReserve = 200;
constexpr int kTabTitleIndent = 8;
constexpr int kCollapseGap = 4;
constexpr int kSliderMinimumSpace = 128;
constexpr int kSliderWidth = 120;
constexpr int kSliderHeightLoss = 4;
constexpr int kContentTopGap = 8;
constexpr int kPictureGap = 14;
constexpr float kMaximumPictureAspect = 1.5F;
constexpr int kLineGap = 6;
constexpr int kButtonMinimumWidth = 70;
constexpr int kButtonMargin = 10;
constexpr int kButtonRowGap = 6;

int ClampChannel(int n)
{
    return std::clamp(n, 0, 255);
}

// The ideal size of a windowless item of the header: buttons, pictures and texts know theirs.
VXSize ItemIdealSize(VXSkinItem* pItem)
{
    if (auto* pButton = dynamic_cast<CSkinButtonItem*>(pItem)) {
        // Without its skin item a button draws a plain face: it takes a standard button's size.
        if (pButton->GetSkinItem())
            return pButton->GetSize();
        return GetSkinItemMinSize(true, u"Frame", u"Button", pButton->GetString(u"Text").View());
    }
    if (auto* pText = dynamic_cast<CSkinTextItem*>(pItem))
        return pText->GetSize();
    if (auto* pImage = dynamic_cast<CSkinImageItem*>(pItem))
        return pImage->GetSize();
    // Any other item has a width but height 0, so it never raises the row height in LayoutButtons.
    return VXSize(pItem->MeasureTextWidth(), 0);
}

} // namespace

CViewHeaderWnd::CViewHeaderWnd() = default;

CViewHeaderWnd::~CViewHeaderWnd()
{
    MarkDeleting();
    if (m_hIcon)
        DestroyIcon(m_hIcon);
    Destroy();
    // OLE may hold a reference to the drop target longer than the header lives, so a target still
    // there loses its pointer back to this object; DisableDrop does the same when it has run
    // first.
    if (m_spDropTarget)
        m_spDropTarget->Detach();
}

bool CViewHeaderWnd::CreateHeader(const VXWndRef& refParent, CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd)
{
    // The window is made with an empty rectangle and gets its place from a later layout.
    // Initialize has to follow, since the timer, the drop target and the description box need the
    // handle.
    if (!CreateChildWindow(this, CWString(), c_pszClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, VXRect(),
                           refParent))
        return false;
    Initialize(pViewInfo, pListWnd);
    return true;
}

std::unique_ptr<CViewHeaderWnd> CViewHeaderWnd::CreatePlain(CHVViewInfo* pViewInfo, const VXWndRef& refParent,
                                                            CZNFileListCtrl* pListWnd)
{
    auto spHeader = std::make_unique<CViewHeaderWnd>();
    // Both are set before CreateHeader because Initialize reads m_nExpanded to decide whether to
    // make the picture, text and description; set afterwards, a plain header would carry those
    // parts unused.
    spHeader->m_nExpanded = 0;
    spHeader->m_nShowDescription = 0;
    if (!spHeader->CreateHeader(refParent, pViewInfo, pListWnd))
        return nullptr;
    return spHeader;
}

namespace {

std::map<int, FPlaceHeaderMaker>& PlaceHeaderMakers()
{
    static std::map<int, FPlaceHeaderMaker> s_makers;
    return s_makers;
}

} // namespace

void SetPlaceViewHeaderMaker(int nKind, FPlaceHeaderMaker fnMaker)
{
    PlaceHeaderMakers()[nKind] = std::move(fnMaker);
}

bool HasPlaceViewHeaderMaker(int nKind)
{
    const auto it = PlaceHeaderMakers().find(nKind);
    // A maker set to an empty function counts as none, so a kind can be switched back to the plain
    // header.
    return it != PlaceHeaderMakers().end() && it->second;
}

std::unique_ptr<CViewHeaderWnd> CreatePlaceViewHeader(CHVViewInfo& viewInfo, const VXWndRef& refParent,
                                                      CZNFileListCtrl* pList)
{
    // Checked first because operator[] would add an empty entry for an unknown kind, and calling
    // an empty std::function throws.
    if (!HasPlaceViewHeaderMaker(viewInfo.GetKind()))
        return nullptr;
    return PlaceHeaderMakers()[viewInfo.GetKind()](viewInfo, refParent, pList);
}

void InstallViewHeaderMakers()
{
    SHVViewInfoWindowMakers makers;
    makers.fnPlainHeader = [](CHVViewInfo& viewInfo, const VXWndRef& refParent, intptr_t nParam) {
        // The list travels as a plain number through the maker's signature, so whoever calls it
        // must pass a CZNFileListCtrl pointer or 0.
        auto* pList = reinterpret_cast<CZNFileListCtrl*>(nParam);
        if (HasPlaceViewHeaderMaker(viewInfo.GetKind()))
            return CreatePlaceViewHeader(viewInfo, refParent, pList).release();
        return CViewHeaderWnd::CreatePlain(&viewInfo, refParent, pList).release();
    };
    InstallViewInfoWindowMakers(std::move(makers));
}

int CViewHeaderWnd::Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd)
{
    CLogScope scope(eLogGeneral, u"CViewHeaderWnd::Initialize");
    m_pViewInfo = pViewInfo;
    m_pListWnd = pListWnd;
    if (CHVRouter* pRouter = GetRouter(); pRouter && GetHwnd())
        m_bRegistered = pRouter->RegisterWindow(GetHwnd()) != 0;
    if (GetHwnd())
        EnableDrop();
    // The colours must be known before the parts are made, since the text item and the description
    // take them at creation. With true the active tab is not looked up, so the background starts
    // undimmed.
    LoadSkinSettings(true);

    m_pTabRow = new CBorderRowItem(this, CWString(u"SplitViewTab"));
    m_pTabRow->leftMargin = 0;
    m_pTabRow->fontScaleX = 120;
    m_pTabRow->fontScaleY = 100;
    AddChild(VXWndRef::FromItem(m_pTabRow));

    m_spTitleBar = MakeVXWnd<CHVBarWnd>();
    m_spTitleBar->CreateBar(VXWndRef::FromWnd(this), this);
    if (WantsWebLinksBar()) {
        // Side by side, each a link.
        m_spWebLinksBar = MakeVXWnd<CHVBarWnd>(false);
        // A bar that cannot be made is dropped, and the null pointer then tells the layout, the
        // fill and the timer code that there is none. The refill timer starts just when there is a
        // list whose fills it can watch.
        if (!GetHwnd() || !m_spWebLinksBar->CreateBar(VXWndRef::FromWnd(this), this))
            m_spWebLinksBar.reset();
        else if (pListWnd)
            ::SetTimer(GetHwnd(), kWebLinksFillTimer, kWebLinksFillCheckMs, nullptr);
    }

    if (pListWnd) {
        m_pSlider = new CThumbnailSizeSlider(this, GetSkinning(false), pListWnd);
        AddChild(VXWndRef::FromItem(m_pSlider));
    }
    if (m_nToolbar && GetHwnd()) {
        // The navigation bar offers Back and Forward: no place asks for refresh or a home view.
        auto spToolbar = MakeVXWnd<CHVToolbarWnd>(BarKindViewNavigation);
        if (spToolbar->Create(VXWndRef::FromWnd(this), this, nullptr))
            m_spToolbar = std::move(spToolbar);
    }
    // A header that starts rolled up gets none of these parts, so the layout and colour code test
    // each pointer for null.
    if (m_nExpanded) {
        const CWString strImage = GetDefaultImage();
        // An icon takes the picture's place: with m_hIcon set no picture item is made, and
        // PaintContent draws the icon in m_rcIcon.
        if (!m_hIcon) {
            m_pImageItem = new CThumbnailImageItem(this, pListWnd, false, strImage);
            AddChild(VXWndRef::FromItem(m_pImageItem));
        }
        AddTextItem(m_pTextItem, true, CWString(), false, 0, m_crText, m_crHighlight, 100, 100, true);
        m_pTextItem->SetInt(u"Translate", 1);
        m_spDescription = std::make_unique<CEditCtrlEx>();
        m_spDescription->Create(CWnd::FromHandle(GetHwnd()), kHeaderDescriptionId, false, true, m_crText, 0, RECT{}, 0,
                                m_crEdit);
    }
    m_pCollapseItem = new CViewHeaderCollapseItem();
    AddChild(VXWndRef::FromItem(m_pCollapseItem));
    CreateAdvertisement();
    // LoadSkinSettings ran before the parts existed and could not reach them, so they get their
    // colours here.
    ApplyColorsToParts();
    return 1;
}

void CViewHeaderWnd::CreateAdvertisement()
{
    const CWString strPath = FindDataFile(CWString(u"image:ViewHeaderAd"));
    if (strPath.IsEmpty() || !GetHwnd())
        return;
    auto spAd = std::make_unique<VXImageWnd>();
    // Kept only when both the window and the file come up; otherwise m_spAd stays null and
    // GetAdvertisementHeight answers 0, so the top row has no band.
    if (!spAd->Create(CWString(), 0, VXWndRef::FromWnd(this), VXRect()) || !spAd->LoadImageFile(strPath))
        return;
    spAd->showFrame = false;
    m_spAd = std::move(spAd);
}

int CViewHeaderWnd::GetAdvertisementHeight() const
{
    return m_spAd && m_spAd->GetImage() ? m_spAd->GetImage()->GetHeight() : 0;
}

VXSkinItem* CViewHeaderWnd::GetCollapseItem() const
{
    return m_pCollapseItem;
}

void CViewHeaderWnd::OnDestroy()
{
    // The timer, the toolbar, the drop target and the router entry go before the base class's
    // OnDestroy, because their removal needs the window handle.
    if (m_spWebLinksBar && GetHwnd()) {
        (void)ForgetSleepingTimer(GetHwnd(), kWebLinksFillTimer);
        ::KillTimer(GetHwnd(), kWebLinksFillTimer);
    }
    if (m_spToolbar && m_spToolbar->IsWindow())
        m_spToolbar->Destroy();
    m_spToolbar = nullptr;
    DisableDrop();
    if (m_bRegistered) {
        if (CHVRouter* pRouter = GetRouter())
            pRouter->UnregisterWindow(GetHwnd());
        m_bRegistered = false;
    }
    VXItemHostWnd::OnDestroy();
}

LRESULT CViewHeaderWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_TIMER && wParam == kWebLinksFillTimer) {
        // A changed count refills the bar, and the fill stores the new count, so the next tick
        // finds them equal and goes to sleep instead of collecting the files again.
        if (m_spWebLinksBar && m_pListWnd && m_pListWnd->GetFillCount() != m_nWebLinksFillCount) {
            (void)FillWebLinksBar();
            RecalcLayout(true);
            InvalidateRect(nullptr, false);
        } else {
            (void)SleepTimerUntilNextMessage(GetHwnd(), kWebLinksFillTimer, kWebLinksFillCheckMs);
        }
        return 0;
    }
    // An edit control asks its parent for its colours, and a read-only one does it with
    // WM_CTLCOLORSTATIC, so both messages are passed back to the description box. If it does not
    // answer, the base class gets the message.
    const bool bColourNotice = nMessage == WM_CTLCOLOREDIT || nMessage == WM_CTLCOLORSTATIC;
    if (bColourNotice && m_spDescription && reinterpret_cast<HWND>(lParam) == m_spDescription->GetSafeHwnd()) {
        LRESULT nResult = 0;
        if (m_spDescription->OnChildNotify(nMessage, wParam, lParam, &nResult))
            return nResult;
    }
    return VXItemHostWnd::WindowProc(nMessage, wParam, lParam);
}

// Moves each channel from the background towards the text by nWeight/128: 0 gives the background,
// 128 the text. With 200, 40 and weight 63, -160 * 63 = -10080, shifted right by 7 gives -79, so
// the channel becomes 121.
COLORREF CViewHeaderWnd::BlendColor(COLORREF crBackground, COLORREF crText, int nWeight)
{
    COLORREF crResult = 0;
    for (int nShift = 0; nShift < 24; nShift += 8) {
        const int nBack = static_cast<int>((crBackground >> nShift) & 0xFF);
        const int nText = static_cast<int>((crText >> nShift) & 0xFF);
        const int nChannel = ClampChannel(nBack + (((nText - nBack) * nWeight) >> 7));
        crResult |= static_cast<COLORREF>(nChannel) << nShift;
    }
    // COLORREF keeps its top byte 0: opaque for every painter of the kit.
    return crResult;
}

void CViewHeaderWnd::LoadSkinSettings(bool bInitial)
{
    m_crText = GetProductInfoInt(kProductTextColor);
    m_crHighlight = GetProductInfoInt(kProductHighlightColor);
    m_crEdit = GetProductInfoInt(kProductEditColor);
    // Read afresh on each call, so the dimming below starts from the full colour and does not add
    // up over repeated updates.
    m_crBackground = GetProductInfoInt(kProductBackgroundColor);
    m_rcMargins = RECT{8, 0, 8, 6};
    if (const CVXSkinning* pSkinning = GetSkinning(false))
        m_rcMargins = pSkinning->GetRect(u"ViewHeader", u"InternalMargins", m_rcMargins);
    if (!bInitial) {
        const CHVUICore* pUICore = GetUICore();
        const CHVViewTab* pTab = pUICore ? pUICore->FindViewTabOfWindow(GetHwnd()) : nullptr;
        // A header outside any tab counts as inactive too and is dimmed.
        if (!pTab || pTab != pUICore->GetActiveViewTab())
            m_crBackground = BlendColor(m_crBackground, m_crText, kInactiveDimWeight);
    }
    ApplyColorsToParts();
}

void CViewHeaderWnd::ApplyColorsToParts()
{
    if (m_spTitleBar)
        m_spTitleBar->SetColors(m_crText, m_crHighlight);
    if (m_spWebLinksBar)
        m_spWebLinksBar->SetColors(m_crText, m_crHighlight);
    if (m_pTextItem) {
        m_pTextItem->SetInt(u"Text Color", static_cast<int>(m_crText));
        m_pTextItem->SetInt(u"Text Hilight Color", static_cast<int>(m_crHighlight));
    }
    if (m_pCollapseItem)
        m_pCollapseItem->SetInt(u"Text Color", static_cast<int>(m_crText));
    if (m_spDescription && m_spDescription->GetSafeHwnd())
        m_spDescription->SetColours(m_crText, m_crEdit);
}

void CViewHeaderWnd::RemoveButton(CSkinButtonItem*& rpButton)
{
    if (rpButton)
        RemoveItemChild(rpButton);
    rpButton = nullptr;
}

void CViewHeaderWnd::ShowFixedDescription(const CWString& strText)
{
    // Stored before the box is tested; LayoutContent reads it to show or hide the box, so the
    // change shows at the next layout.
    m_nShowDescription = strText.IsEmpty() ? 0 : 1;
    if (!m_spDescription || !m_spDescription->GetSafeHwnd())
        return;
    m_spDescription->SetText(strText, CWString());
    m_spDescription->SetReadOnly(TRUE);
}

CWString CViewHeaderWnd::GetDefaultImage()
{
    return FindDataFile(CWString(u"image:Logo"));
}

int CViewHeaderWnd::IsSplitViewTabsEnabled()
{
    return CHVViewTabs::AreTabsEnabled() ? 1 : 0;
}

// ---- Size and layout

int CViewHeaderWnd::GetTopRowHeight()
{
    const int nTitle = m_spTitleBar ? m_spTitleBar->GetIdealSize().cy : 0;
    // A title 24 high without an advertisement gives 28, and a 60 high picture makes it 88.
    return nTitle + kTopRowExtra + GetAdvertisementHeight();
}

int CViewHeaderWnd::GetContentHeight()
{
    // Rolled up, the content shrinks to the tab row's height with split tabs on and to 0 with them
    // off.
    if (!m_nExpanded)
        return IsSplitViewTabsEnabled() && m_pTabRow ? m_pTabRow->GetIdealSize(0).cy : 0;
    const int nText = m_pTextItem ? m_pTextItem->GetSize().cy : 0;
    const int nDescription = m_spDescription ? m_spDescription->GetIdealSize(GetDescriptionLines()).cy : 0;
    const int nButtons = GetSkinItemMinSize(true, u"Frame", u"Button", u"").cy;
    return nText + nDescription + nButtons + m_rcMargins.bottom + kContentExtra;
}

VXSize CViewHeaderWnd::GetIdealSize()
{
    return VXSize(-1, GetTopRowHeight() + GetContentHeight());
}

void CViewHeaderWnd::LayoutChildren(VXLayoutRect& area)
{
    // Later steps skip an item that does not fit, so the old places are cleared first. The tab
    // cells are rebuilt before the layout because the title bar is placed over one of them.
    ResetItemRects();
    UpdateSplitTabs();
    VXLayoutRect inner;
    VXRect rcArea = GetClientRect();
    rcArea.left += m_rcMargins.left;
    rcArea.top += m_rcMargins.top;
    rcArea.right -= m_rcMargins.right;
    inner.Init(rcArea);
    (void)area;

    VXLayoutRect row = inner.CutTop(GetTopRowHeight(), 0, true);
    if (m_spAd && m_spAd->GetImage()) {
        const int nHeight = GetAdvertisementHeight();
        const VXLayoutRect band = row.CutTop(nHeight, 0, true);
        VXWndRef::FromWnd(m_spAd.get()).SetRect(band.CenterBox(m_spAd->GetImage()->GetWidth(), nHeight, 0, false));
    }
    // Keeps the last pixel of the row free for the separator that PaintContent draws there.
    if (!IsSplitViewTabsEnabled())
        row.InsetBottom(1);
    LayoutToolbar(row);
    if (!IsRightAreaFirst()) {
        LayoutTitleBar(row);
        row.InsetLeft(kTitleToRightArea);
        LayoutRightArea(row);
    } else {
        // The right area is placed first but sees the row without its left 200, which are then
        // given back for the title. In a row from 0 to 1000 it works within 200 to 1000; if it
        // takes 300, the title gets 0 to 684.
        row.InsetLeft(kRightAreaFirstReserve);
        LayoutRightArea(row);
        row.InsetLeft(-kRightAreaFirstReserve);
        row.InsetRight(kTitleToRightArea);
        LayoutTitleBar(row);
    }
    LayoutContent(inner);
}

int CViewHeaderWnd::LayoutToolbar(VXLayoutRect& row)
{
    if (!m_spToolbar || !m_spToolbar->IsWindow())
        return 1;
    const VXRect& rcRow = row.GetArea(1);
    const int nAvailable = std::max(rcRow.Width(), 0);
    const int nIdeal = m_spToolbar->GetIdealSize().cx;
    // A negative ideal width means take what is there; otherwise the toolbar is cut to the room
    // left, and the title starts 4 after it.
    const int nWidth = nIdeal < 0 ? nAvailable : std::min(nIdeal, nAvailable);
    VXWndRef::FromWnd(m_spToolbar.get()).SetRect(VXRect(rcRow.left, rcRow.top, rcRow.left + nWidth, rcRow.bottom));
    row.InsetLeft(nWidth + kTitleGap);
    return 1;
}

int CViewHeaderWnd::DrawToolbarBackground(VXDrawContext& dc, const VXRect& rcScreen)
{
    VXRect rc = ScreenToClientRect(rcScreen);
    // The bar's own surface starts at its origin.
    rc.OffsetRect(-rc.left, -rc.top);
    return PaintItemBackground(dc, rc);
}

int CViewHeaderWnd::GetToolbarTextColors(COLORREF& crText, COLORREF& crHighlight, COLORREF& crSelected)
{
    GetBarColors(crText, crHighlight, crSelected);
    return 1;
}

int CViewHeaderWnd::LayoutTitleBar(VXLayoutRect& row)
{
    if (!m_spTitleBar)
        return 1;
    const VXRect& rcRow = row.GetArea(1);
    const VXSize ideal = m_spTitleBar->GetIdealSize();
    if (!IsSplitViewTabsEnabled() || !m_pTabRow || m_pTabRow->current < 0) {
        const int nAvailable = std::max(rcRow.Width(), 0);
        const int nWidth = ideal.cx < 0 ? nAvailable : std::min(ideal.cx, nAvailable);
        VXWndRef::FromWnd(m_spTitleBar.get()).SetRect(VXRect(rcRow.left, rcRow.top, rcRow.left + nWidth, rcRow.bottom));
        row.InsetLeft(nWidth + kTitleGap);
        return 1;
    }
    // The row must have its rectangle before a cell is read, as the cells' rectangles follow from
    // it.
    m_pTabRow->SetRect(rcRow);
    const VXRect rcCell = m_pTabRow->GetButton(m_pTabRow->current).rcButton;
    const int nLeft = rcCell.left + kTabTitleIndent;
    VXWndRef::FromWnd(m_spTitleBar.get())
        .SetRect(VXRect(nLeft, rcCell.top, nLeft + std::max(ideal.cx, 0), rcCell.bottom));
    // The row's band stays the tab row's; what follows starts after its last cell.
    const int nCount = m_pTabRow->GetButtonCount();
    const int nCellsRight = nCount > 0 ? m_pTabRow->GetButton(nCount - 1).rcButton.right : rcRow.left;
    // Moves the row past the cells, not just the title: with the row starting at 100 and the last
    // cell ending at 340, the inset is 244.
    row.InsetLeft(std::max(nCellsRight - rcRow.left, 0) + kTitleGap);
    return 1;
}

int CViewHeaderWnd::LayoutRightArea(VXLayoutRect& row)
{
    // Measured anew each time, since the arrow, the slider and the links each shorten the row for
    // the next.
    const auto Available = [&row] { return row.GetArea(1).Width(); };
    if (CanRollUp() && m_pCollapseItem) {
        const VXSize ideal = m_pCollapseItem->GetIdealSize();
        if (Available() > ideal.cx + kCollapseGap)
            m_pCollapseItem->SetRect(row.CutRightBox(ideal.cx, ideal.cy, kCollapseGap, true, true, false));
    }
    if (m_pSlider && m_pListWnd) {
        const int nMode = m_pListWnd->GetListMode();
        if ((nMode == kFileListModeThumbnails || nMode == kFileListModeAlbums) && Available() > kSliderMinimumSpace) {
            const VXRect& rcRow = row.GetArea(1);
            int nHeight = rcRow.Height() - kSliderHeightLoss;
            if (nHeight < 0)
                nHeight = rcRow.Height();
            const int nTop = rcRow.top + (rcRow.Height() - nHeight) / 2;
            // The slider is 120 wide but takes 128 off the row, which leaves a gap of 8. In a row
            // 30 high it is 26 high and starts 2 below the top.
            m_pSlider->SetRect(VXRect(rcRow.right - kSliderWidth, nTop, rcRow.right, nTop + nHeight));
            row.InsetRight(kSliderMinimumSpace);
        }
    }
    if (m_spWebLinksBar) {
        const VXRect& rcRow = row.GetArea(1);
        // Stays empty when the bar has no items or the row has 128 or less left; setting the empty
        // rectangle then takes the bar out of view instead of leaving it at its old place.
        VXRect rcBar;
        if (m_spWebLinksBar->GetItemCount() > 0 && rcRow.Width() > kWebLinksBarMinimumSpace) {
            const VXSize ideal = m_spWebLinksBar->GetIdealSize();
            const int nWidth = ideal.cx < 0 ? rcRow.Width() : std::min(ideal.cx, rcRow.Width());
            rcBar = VXRect(rcRow.right - nWidth, rcRow.top, rcRow.right, rcRow.bottom);
            row.InsetRight(nWidth + kWebLinksBarGap);
        }
        VXWndRef::FromWnd(m_spWebLinksBar.get()).SetRect(rcBar);
    }
    return 1;
}

int CViewHeaderWnd::WantsWebLinksBar()
{
    return GetProductOption(kWebLinksBarOption) ? 1 : 0;
}

bool CViewHeaderWnd::CollectLinkFiles(CMediaInfoArray& files)
{
    if (!m_pListWnd)
        return false;
    (void)m_pListWnd->CollectFiles(files, kCollectAllFiles, nullptr, false);
    return files.GetCount() > 0;
}

int CViewHeaderWnd::LayoutContent(VXLayoutRect& area)
{
    if (!m_nExpanded)
        return 1;
    area.InsetTop(kContentTopGap);
    // The height left for the picture. With the default margins, text 20, description 40 and
    // buttons 24, the content is 110 and the box 110 - 6 - 0 - 8 = 96.
    const int nBoxHeight = std::max(
        GetIdealSize().cy - m_rcMargins.bottom - m_rcMargins.top - GetTopRowHeight() - kContentTopGap, 0);
    float fAspect = 1.0F;
    if (m_pImageItem)
        fAspect = std::min(m_pImageItem->GetAspectRatio(), kMaximumPictureAspect);
    // A picture twice as wide as high is held at 1.5, so a box 96 high is 144 wide; at 0.5 it is
    // 48.
    const int nBoxWidth = static_cast<int>(static_cast<float>(nBoxHeight) * fAspect);
    const VXRect& rcArea = area.GetArea(1);
    m_rcIcon = VXRect(rcArea.left, rcArea.top, rcArea.left + nBoxWidth, rcArea.top + nBoxHeight);
    area.InsetLeft(nBoxWidth + kPictureGap);
    if (m_pImageItem)
        m_pImageItem->SetRect(m_rcIcon);

    // Placed first, so the buttons stand above the text and the description, which share what the
    // row leaves.
    LayoutButtons(area);
    if (m_pTextItem && !m_pTextItem->GetString(u"Text").IsEmpty()) {
        const int nHeight = m_pTextItem->GetSize().cy;
        const VXRect& rc = area.GetArea(1);
        m_pTextItem->SetRect(VXRect(rc.left, rc.top, rc.right, rc.top + nHeight));
        area.InsetTop(nHeight + kLineGap);
    }
    if (m_spDescription && m_spDescription->GetSafeHwnd()) {
        // The box is a real window and keeps its place on screen until told otherwise, so it has
        // to be hidden, not just left out of the layout.
        if (!m_nShowDescription) {
            m_spDescription->ShowWindow(SW_HIDE);
            return 1;
        }
        const int nHeight = m_spDescription->GetIdealSize(GetDescriptionLines()).cy;
        const VXRect& rc = area.GetArea(1);
        m_spDescription->MoveWindow(rc.left, rc.top, rc.Width(), nHeight, TRUE);
        m_spDescription->ShowWindow(SW_SHOW);
        area.InsetTop(nHeight + kLineGap);
    }
    return 1;
}

int CViewHeaderWnd::LayoutButtons(VXLayoutRect& area)
{
    std::vector<VXSkinItem*> apLeft;
    std::vector<VXSkinItem*> apRight;
    GetButtons(apLeft, apRight);
    // A place may list buttons it has not made; the null entries go before anything is measured.
    std::erase(apLeft, nullptr);
    std::erase(apRight, nullptr);
    int nRowHeight = 0;
    for (const auto* papList : {&apLeft, &apRight})
        for (VXSkinItem* pButton : *papList)
            nRowHeight = std::max(nRowHeight, ItemIdealSize(pButton).cy);
    if (nRowHeight < 1)
        return 1;
    VXLayoutRect buttonRow = area.CutTop(nRowHeight, kButtonRowGap, true);
    for (VXSkinItem* pButton : apLeft) {
        const int nWidth = std::max(ItemIdealSize(pButton).cx, kButtonMinimumWidth);
        pButton->SetRect(buttonRow.CutLeftBox(nWidth, nRowHeight, kButtonMargin, false, true, false));
    }
    // Cut from the right edge inwards, so the first of apRight ends up outermost.
    for (VXSkinItem* pButton : apRight) {
        const int nWidth = std::max(ItemIdealSize(pButton).cx, kButtonMinimumWidth);
        pButton->SetRect(buttonRow.CutRightBox(nWidth, nRowHeight, kButtonMargin, false, true, false));
    }
    // Where each button went on the screen, for scripted input.
    for (const auto* papList : {&apLeft, &apRight}) {
        for (VXSkinItem* pButton : *papList) {
            POINT pt{pButton->GetRect().CenterPoint().x, pButton->GetRect().CenterPoint().y};
            if (GetHwnd() && ::ClientToScreen(GetHwnd(), &pt))
                LogLine(eLogGeneral, u"CViewHeaderWnd::LayoutButtons", u"Button '%s' at %d %d",
                        pButton->GetString(u"Text"), static_cast<int>(pt.x), static_cast<int>(pt.y));
        }
    }
    return 1;
}

// ---- Painting

bool CViewHeaderWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    const VXRect rcPaint = dc.GetClipRect().IsRectEmpty() ? rcClient : dc.GetClipRect();
    const VXRect rcBand(rcClient.left, rcPaint.top, rcClient.right, m_rcMargins.top + GetTopRowHeight());
    PaintItemBackground(dc, VXRect(rcClient.left, rcClient.top, rcClient.right, rcClient.bottom));
    if (!IsSplitViewTabsEnabled())
        dc.DrawLine(rcBand.left, rcBand.bottom - 1, rcBand.right, rcBand.bottom - 1,
                    BlendColor(m_crBackground, m_crText, kSeparatorWeight));
    PaintItems(dc, ptCursor);
    if (m_hIcon && !m_pImageItem && dc.GetDC() && !m_rcIcon.IsRectEmpty()) {
        dc.FillRect(m_rcIcon, m_crBackground);
        DrawIconEx(dc.GetDC(), m_rcIcon.left, m_rcIcon.top, m_hIcon, m_rcIcon.Width(), m_rcIcon.Height(), 0, nullptr,
                   DI_NORMAL);
        const HBRUSH hFrame = CreateSolidBrush(m_crBackground);
        const RECT rcFrame = m_rcIcon.ToRECT();
        FrameRect(dc.GetDC(), &rcFrame, hFrame);
        DeleteObject(hFrame);
    }
    return true;
}

int CViewHeaderWnd::PaintItemBackground(VXDrawContext& dc, const VXRect& rc)
{
    // DrawToolbarBackground paints through here as well, so the bars and the header share one
    // background.
    dc.FillRect(rc, m_crBackground);
    return 1;
}

void CViewHeaderWnd::PaintBarBackground(CHVBarWnd* pBar, VXDrawContext& dc, const VXRect& rcScreen)
{
    (void)DrawToolbarBackground(dc, rcScreen);
    // The title over the current tab's cell stands on the cell's face, so the tab reads as one.
    if (pBar && pBar == m_spTitleBar.get() && IsSplitViewTabsEnabled() && m_pTabRow && m_pTabRow->current >= 0) {
        // The face is drawn on the bar's own surface, so the bar's position in the header is
        // passed along to shift the cell to the right spot.
        const VXRect rcBar = ScreenToClientRect(rcScreen);
        m_pTabRow->PaintButtonFace(dc.GetDC(), m_pTabRow->current, VXPoint(rcBar.left, rcBar.top));
    }
}

void CViewHeaderWnd::GetBarColors(COLORREF& crText, COLORREF& crHighlight, COLORREF& crPressed)
{
    crText = m_crText;
    crHighlight = m_crHighlight;
    // The bars have no separate pressed colour; GetToolbarTextColors answers the same three.
    crPressed = m_crHighlight;
}
