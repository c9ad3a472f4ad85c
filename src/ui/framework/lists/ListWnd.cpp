/*
 * Shows a list's items in a window and keeps the fonts, colours and presenters needed for that.
 * PaintContent brings the layout and the presenters up to date, collects the items that meet the
 * paint rectangle and draws them in three passes. Items that may be drawn in parallel are split
 * into bands for worker threads when timing shows that this is faster; the others are drawn
 * directly on the paint DC. Presenters are pooled objects that stand in for the drawing of visible
 * items; they follow the scroll position and are animated by a timer. They are keyed by item
 * pointer, so they must go before the items do.
 */
#include "ui/framework/lists/ListWnd.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/Time.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiStock.h"
#include "platform/gdi/ImageList.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Cursor.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/modules/IToolsImage.h"
#include "system/threads/SimpleWorker.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "ui/framework/lists/ItemDrawing.h"
#include "ui/framework/SkinMetrics.h"

namespace {

// Share of the presenters needed for a full view that may exist at once; the surplus above 100
// saves making new ones while scrolling.
constexpr int kListWndPoolPercent = 120;

// The fallback counts when there is no product information at all; otherwise the product's value
// for nId is used.
COLORREF ListWndProductColour(int nId, COLORREF crFallback)
{
    if (!GetProductInfo(0))
        return crFallback;
    return static_cast<COLORREF>(GetProductInfoInt(nId, CWString(u"List")));
}

// Paints between tries of the paint mode not in use.
constexpr int kListWndPaintProbeInterval = 32;
// Paints of each mode timed before the faster one is chosen.
constexpr int kListWndPaintsToTime = 2;

} // namespace

// Consecutive items drawn in order on one worker, on a surface over their part of the paint
// rectangle: as one thread draws them, on a copy of the screen that goes back once a pass for
// the whole band when its items drew. The copy is primed again only when the screen under it
// may have changed since: local items drew, or another band that overlaps it went back.
struct SListWndParallelBand {
    // Borrowed from the view; the items have to stay alive until the paint ends.
    std::vector<VXViewItem*> aItems;
    // The union of the items' rectangles, each clipped to the paint rectangle, in the window's
    // coordinates.
    VXRect rc;
    std::unique_ptr<VXPaintImage> spImage;
    // Whether an item of the band drew in the current pass; DrawParallel clears it at the start of
    // each pass.
    bool bDrawn = false;
    // Whether spImage still equals the screen under rc, so that the next pass can skip copying it.
    bool bSynced = false;
};

VXListWnd::VXListWnd()
{
    checkBoxArea = GetProductOption(74) ? 1 : 0;
    ReadColours();
}

// The window is destroyed here, while the object is still a VXListWnd, because virtual calls made
// from a base destructor would no longer reach this class's overrides. OnDestroying sets m_hFont
// to null, so the font is not deleted a second time below.
VXListWnd::~VXListWnd()
{
    if (VXSkinWnd::GetHwnd() && ::IsWindow(VXSkinWnd::GetHwnd()))
        Destroy();
    ReleasePresenters();
    if (m_hFont)
        DeleteObject(m_hFont);
}

// Gives null for a handle whose window is already gone, so callers need just one test before they
// use it.
HWND VXListWnd::GetHwnd()
{
    const HWND hWnd = VXSkinWnd::GetHwnd();
    return hWnd && ::IsWindow(hWnd) ? hWnd : nullptr;
}

VXBasicWnd* VXListWnd::GetListWnd()
{
    return GetHwnd() ? this : nullptr;
}

// LoadSkin calls this each time before it lays the tree colours on top, so a list whose treeLook
// was switched off gets its plain colours back.
void VXListWnd::ReadColours()
{
    const COLORREF crBack = GetSysColor(COLOR_WINDOW);
    colours.text = ListWndProductColour(10, GetSysColor(COLOR_WINDOWTEXT));
    colours.emphasisedText = ListWndProductColour(12, GetSysColor(COLOR_HOTLIGHT));
    colours.emphasisedSelectedText = ListWndProductColour(13, GetSysColor(COLOR_HIGHLIGHTTEXT));
    colours.selectedText = ListWndProductColour(11, GetSysColor(COLOR_HIGHLIGHTTEXT));
    colours.hotText = ListWndProductColour(14, GetSysColor(COLOR_WINDOWTEXT));
    colours.back = ListWndProductColour(5, crBack);
    colours.selection = ListWndProductColour(7, GetSysColor(COLOR_HIGHLIGHT));
    colours.alternateRow = ListWndProductColour(6, BlendColour(crBack, GetSysColor(COLOR_BTNFACE), 64));
    colours.hotRow = ListWndProductColour(9, BlendColour(crBack, GetSysColor(COLOR_HIGHLIGHT), 24));
    colours.unused = ListWndProductColour(8, crBack);
    colours.gridLine = ListWndProductColour(15, GetSysColor(COLOR_BTNFACE));
}

// The steps build on each other: the plain colours are read first, then the background is made
// from them, and the tree look replaces both at the end. Without product information the tree look
// keeps the plain colours, because each of them is passed as its own fallback.
void VXListWnd::LoadSkin()
{
    VXItemViewUpdate update(*this);
    MarkDirty(0xFFFFFFFF);
    SetListFont(nullptr, false);
    ReadColours();
    background = VXFillSpec(GetSkinning(false));
    background.SetColor(colours.back);
    if (!treeLook)
        return;
    const auto product = [](int nId, COLORREF cr) { return ListWndProductColour(nId, cr); };
    colours.text = product(16, colours.text);
    colours.hotText = product(17, colours.hotText);
    colours.selectedText = product(18, colours.selectedText);
    colours.back = product(19, colours.back);
    colours.hotRow = product(20, colours.hotRow);
    colours.selection = product(21, colours.selection);
    colours.gridLine = product(22, colours.gridLine);
    horizontalBarMode = 3;
    // Repeated because colours.back has changed since the first call; without it the background
    // would keep the plain list's colour.
    background.SetColor(colours.back);
    const CVXSkinning* pSkinning = GetSkinning(false);
    // The skin's picture is set only if the skin has one, so that otherwise the plain colour stays
    // in use.
    if (pSkinning && pSkinning->GetItem(u"Tree", u"Background"))
        background.SetSkinItem(u"Tree", u"Background");
}

namespace {

struct SListFontMetrics {
    int nLineHeight = 0;
    int nAlphabetWidth = 0;
};

// A font measures the same every time: each list asks once per font, not once per list (lists
// are made by the dozen, in the Options dialog's pages for one).
SListFontMetrics MeasureListFont(HFONT hFont)
{
    static std::mutex s_mutex;
    // Keyed by the whole font description, not by the handle, because each list has its own copy
    // of the font and a handle may be reused for another one. A linear search does, as the entries
    // are as few as the fonts in use.
    static std::vector<std::pair<LOGFONTW, SListFontMetrics>> s_aKnown;
    LOGFONTW logFont{};
    const bool bDescribed = hFont && GetObjectW(hFont, sizeof(logFont), &logFont) > 0;
    if (bDescribed) {
        // The lock covers the search and, further down, the insertion, but not the measuring. Two
        // threads may thus measure the same font and add it twice, which costs a little time and
        // gives the same result.
        std::lock_guard lock(s_mutex);
        for (const auto& [known, metrics] : s_aKnown) {
            if (std::memcmp(&known, &logFont, sizeof(logFont)) == 0)
                return metrics;
        }
    }
    SListFontMetrics metrics;
    metrics.nLineHeight = MeasureWindowText(u"AyWI", hFont, 0, kMeasureUnlimited).cy;
    static constexpr std::u16string_view kAlphabet = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    metrics.nAlphabetWidth = MeasureWindowText(kAlphabet, hFont, 0, kMeasureUnlimited).cx;
    // A failed measurement is returned but not remembered, so the next list with this font tries
    // again.
    if (bDescribed && metrics.nLineHeight > 0) {
        std::lock_guard lock(s_mutex);
        s_aKnown.emplace_back(logFont, metrics);
    }
    return metrics;
}

} // namespace

// The list keeps a copy of its own, made from the description of hFont or, for null, of the
// default GUI font. The caller still owns hFont unless bRelease is set. hFont must not be the
// list's current m_hFont, which is deleted before hFont is read.
void VXListWnd::SetListFont(HFONT hFont, bool bRelease)
{
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = nullptr;
    LOGFONTW logFont{};
    HFONT hSource = hFont ? hFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (GetObjectW(hSource, sizeof(logFont), &logFont) > 0)
        m_hFont = CreateFontIndirectW(&logFont);
    // Comes after the copy has been made, since GetObjectW needs the source font alive.
    if (bRelease && hFont)
        DeleteObject(hFont);
    if (const HWND hWnd = GetHwnd())
        ::SendMessageW(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    const SListFontMetrics metrics = MeasureListFont(m_hFont);
    // When measuring fails, the previous line height and character width stay in force instead of
    // becoming 0.
    if (metrics.nLineHeight > 0)
        lineHeight = metrics.nLineHeight;
    if (metrics.nAlphabetWidth > 0)
        averageCharWidth = (metrics.nAlphabetWidth / 26 + 1) / 2;
}

// Copies hFont, so the caller keeps it and may delete it afterwards.
void VXListWnd::SetFont(HFONT hFont, bool bRedraw)
{
    SetListFont(hFont, false);
    if (bRedraw)
        Invalidate();
}

void VXListWnd::OnCreateChildren()
{
    VXSkinWnd::OnCreateChildren();
    // The constructor reads the colours only; the font and the background are first set up here.
    LoadSkin();
}

void VXListWnd::OnDestroying()
{
    VXSkinWnd::OnDestroying();
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = nullptr;
}

// The presenters are stored under the items' pointers, so they are released before the base class
// deletes the items.
int VXListWnd::DeleteAllItems()
{
    ReleasePresenters();
    return VXListItemView::DeleteAllItems();
}

// The window is not erased first, as PaintContent draws the background itself. The presenters are
// updated by force, because their items may have moved or changed while the scroll position stayed
// the same.
int VXListWnd::Invalidate()
{
    if (const HWND hWnd = GetHwnd())
        ::InvalidateRect(hWnd, nullptr, FALSE);
    UpdatePresenters(1);
    return 1;
}

int VXListWnd::HasFocus()
{
    const HWND hWnd = GetHwnd();
    return hWnd && ::GetFocus() == hWnd ? 1 : 0;
}

// The caret item counts as highlighted even if it is not selected. Other selected items count only
// while the caret item is selected too: with the caret on an unselected A and B selected, A gives
// 1 and B gives 0. Without a caret the selection alone decides.
int VXListWnd::IsItemHighlighted(VXViewItem* pItem) const
{
    if (!pItem)
        return 0;
    if (const VXViewItem* pCaret = GetCaretItem())
        return pItem == pCaret || (pCaret->IsSelected() && pItem->IsSelected()) ? 1 : 0;
    return pItem->IsSelected() ? 1 : 0;
}

// The two item fonts are prepared for one paint and released at its end; when there is none, the
// list's own font stands in.
HFONT VXListWnd::GetItemFont(bool bTopLevel) const
{
    const HFONT hFont = bTopLevel ? m_topFont.GetFont() : m_itemFont.GetFont();
    return hFont ? hFont : m_hFont;
}

void VXListWnd::PrepareItemFonts()
{
    LOGFONTW logFont{};
    HFONT hSource = m_hFont ? m_hFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (GetObjectW(hSource, sizeof(logFont), &logFont) <= 0)
        return;
    m_itemFont.Hold(hSource);
    // At 100 percent both ways, the top level shares the list's font instead of having an equal
    // one created on each paint.
    if (topFontHeightPercent == 100 && topFontWeightPercent == 100) {
        m_topFont.Hold(hSource);
        return;
    }
    // The percentage works on negative heights as well: -12 at 150 percent becomes -18. A weight
    // of 400 at 175 percent becomes 700.
    logFont.lfHeight = logFont.lfHeight * topFontHeightPercent / 100;
    logFont.lfWeight = logFont.lfWeight * topFontWeightPercent / 100;
    m_topFont.CreateFontIndirect(logFont);
}

// Passes on the whole items area besides the part to paint, and draws nothing if the paint
// rectangle misses that area.
void VXListWnd::DrawListBackground(VXDrawContext& dc, const VXRect& rcItems, const VXRect& rcPaint)
{
    VXRect rc;
    if (VXRect::IntersectRect(&rcItems, &rcPaint, &rc))
        background.Draw(dc, rcItems, rc);
}

void VXListWnd::DrawCheckBox(int nState, HDC hDC, int x, int y, int nSize)
{
    DrawListCheckBox(hDC, nState, x, y, nSize, colours.text, colours.back);
}

void VXListWnd::DrawImage(int nImage, HDC hDC, int x, int y, int nWidth, int nHeight)
{
    if (nImage < 0 || !listImages)
        return;
    // No background colour and transparent drawing, so the row's fill stays visible around the
    // image.
    ImageList_DrawEx(listImages, nImage, hDC, x, y, nWidth, nHeight, CLR_NONE, CLR_NONE, ILD_TRANSPARENT);
}

// A presenter takes precedence, then an item that draws itself, then the standard drawing. The
// result must say whether something was drawn, because PaintContent and DrawParallel use it to
// decide which surfaces are out of date or go back to the screen. May run on a worker thread, so
// it relies on the cursor state that PaintContent stored before the passes.
int VXListWnd::DrawItem(int nPass, VXViewItem* pItem, VXListPaintContext& paint)
{
    if (presentersEnabled) {
        if (VXListPresenter* pPresenter = GetPresenter(pItem)) {
            // A presenter draws its item completely in pass 1; the other passes report that
            // nothing was drawn.
            if (nPass != 1)
                return 0;
            pPresenter->BeginDraw();
            const VXRect rc = pPresenter->GetRect();
            const bool bHot = m_bCursorOver && VXRect::PtInRect(&rc, m_ptPaintCursor.x, m_ptPaintCursor.y);
            pPresenter->Draw(paint.hDC, IsItemHighlighted(pItem) != 0, bHot);
            return 1;
        }
    }
    if (auto* pDrawn = dynamic_cast<VXDrawnItem*>(pItem))
        return pDrawn->Draw(*this, nPass, paint);
    return DrawStandardItem(nPass, pItem, paint);
}

bool VXListWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    // While an update is in progress the items and their layout may be half changed, so nothing is
    // painted and the caller is told so.
    if (GetUpdateDepth() > 0)
        return false;
    VXRect rcPaint = dc.GetClipRect();
    // An empty clip rectangle is taken as a request for the whole client area.
    if (rcPaint.Width() <= 0 || rcPaint.Height() <= 0)
        rcPaint = rcClient;
    const HDC hDC = dc.GetDC();
    // The layout has to be current before the presenters are placed and the item rectangles are
    // read.
    RecalcLayout(0);
    UpdatePresenters(0);
    m_ptPaintCursor = ptCursor;
    m_bCursorOver = IsMouseInside() && VXRect::PtInRect(&rcClient, ptCursor.x, ptCursor.y);
    m_bPaintFocus = HasFocus() != 0;
    const VXRect rcItems = GetItemsArea();
    DrawListBackground(dc, rcItems, rcPaint);
    PrepareItemFonts();

    // The items in view (one earlier too, for what it draws below itself) that meet the
    // paint rectangle, each extended down to the next one.
    std::vector<VXViewItem*> aLocal;
    std::vector<VXViewItem*> aParallel;
    VXViewItem* pItem = NextItemInView(nullptr);
    if (pItem) {
        if (VXViewItem* pPrev = PrevItem(pItem, 0, 1); pPrev && pPrev != GetRoot())
            pItem = pPrev;
    }
    const VXItemRect rcPaint64{rcPaint.left, rcPaint.top, rcPaint.right, rcPaint.bottom};
    // m_rect is in the content's coordinates, so the scroll position is added: scrolled to 300
    // with an area 200 high, the loop ends at the first item whose top is at 500 or below.
    const int64_t nBandBottom = GetScrollY() + rcItems.Height();
    for (; pItem; pItem = NextItem(pItem, 0, 1)) {
        if (pItem->m_rect.top >= nBandBottom)
            break;
        const VXItemRect rc = GetItemRect(pItem, 1, 1, 1);
        if (!rc.Intersects(rcPaint64))
            continue;
        (pItem->CanDrawInParallel() ? aParallel : aLocal).push_back(pItem);
    }
    m_nLastPaintItems = static_cast<int>(aLocal.size() + aParallel.size());

    // One item cannot be split, so threads come into question from two parallel items on.
    const int nThreads = aParallel.size() > 1 ? std::max(1, GetDrawThreadCount()) : 1;
    // ChoosePaintThreads counts paints, so it is asked only when threads are possible; otherwise
    // single-threaded paints would use up its interval.
    const bool bThreads = nThreads > 1 && ChoosePaintThreads();
    const auto start = std::chrono::steady_clock::now();
    VXListPaintContext paint{hDC, rcPaint};
    std::vector<SListWndParallelBand> aBands;
    if (bThreads)
        aBands = MakeParallelBands(aParallel, rcPaint, nThreads);
    // Each pass is finished for all items before the next begins, so what a later pass draws lies
    // over the earlier passes of neighbouring items as well.
    for (int nPass = 0; nPass < 3; ++nPass) {
        m_nPaintPass = nPass;
        bool bLocalDrawn = false;
        // DrawItem stands first in the expression so that it runs for each item; with the flag
        // first, the items after the first successful one would be skipped.
        for (VXViewItem* p : aLocal)
            bLocalDrawn = DrawItem(nPass, p, paint) != 0 || bLocalDrawn;
        if (!bThreads) {
            for (VXViewItem* p : aParallel)
                DrawItem(nPass, p, paint);
        } else {
            for (SListWndParallelBand& band : aBands)
                band.bSynced = band.bSynced && !bLocalDrawn;
            DrawParallel(nPass, aBands, hDC);
        }
    }
    // The bands' surfaces serve the next paint: a fresh one costs a page fault per 4 KB.
    for (SListWndParallelBand& band : aBands)
        m_aspBandImages.push_back(std::move(band.spImage));
    // Timed per item, so that paints of different sizes can be compared. More than one thread
    // implies at least two items, so the divisor is not 0. The band set-up is included, as it is
    // part of the cost of using threads.
    if (nThreads > 1)
        RecordPaintTime(bThreads,
                        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                            static_cast<double>(m_nLastPaintItems));
    RecalcLayout(0);
    DrawOverlay(hDC, rcItems, rcPaint);
    if (GetBorder())
        FrameSolidRect(hDC, rcClient, colours.text);
    PaintFinished(hDC, rcPaint);
    m_topFont.Release();
    m_itemFont.Release();
    return true;
}

// Threads pay only where the items' drawing is long enough to split; each mode's first paint
// also pays for what it makes once (the workers' text engines and surfaces). The paints take
// turns until each mode has been timed twice, the first time of each giving way to the second;
// then the faster of the two draws, the other tried again now and then.
bool VXListWnd::ChoosePaintThreads()
{
    // The mode with fewer timed paints is next, with ties going to threads. From zero the order is
    // threads, single, threads, single, after which both counts are 2.
    if (m_anPaintsTimed[0] < kListWndPaintsToTime || m_anPaintsTimed[1] < kListWndPaintsToTime)
        return m_anPaintsTimed[1] <= m_anPaintsTimed[0];
    const bool bFaster = m_adPaintItemNs[1] <= m_adPaintItemNs[0];
    // With the interval of 32, the faster mode draws 31 paints and the other one the 32nd, which
    // keeps its time from growing stale.
    if (++m_nPaintsSinceProbe < kListWndPaintProbeInterval)
        return bFaster;
    m_nPaintsSinceProbe = 0;
    return !bFaster;
}

void VXListWnd::RecordPaintTime(bool bThreads, double dItemNs)
{
    const int nMode = bThreads ? 1 : 0;
    double& dMean = m_adPaintItemNs[nMode];
    // The first two times replace the value outright; later ones are blended in at a quarter, so
    // one slow paint does not flip the choice. A mean of 800 and a new time of 400 give 700.
    dMean = m_anPaintsTimed[nMode] < kListWndPaintsToTime ? dItemNs : (dMean * 3 + dItemNs) / 4;
    // The count stops at the limit, since ChoosePaintThreads needs to know no more than whether
    // the limit has been reached.
    m_anPaintsTimed[nMode] = std::min(m_anPaintsTimed[nMode] + 1, kListWndPaintsToTime);
}

// Splits the items into runs of nearly equal length, one for each thread, and takes the surfaces
// out of m_aspBandImages; PaintContent puts them back after the passes.
std::vector<SListWndParallelBand> VXListWnd::MakeParallelBands(const std::vector<VXViewItem*>& aItems,
                                                               const VXRect& rcPaint, int nThreads)
{
    const size_t nBands = std::min(aItems.size(), static_cast<size_t>(nThreads));
    std::vector<SListWndParallelBand> aBands(nBands);
    // Band i takes the surface band i had last time, most often of its size already.
    for (size_t i = 0; i < nBands; ++i)
        aBands[i].spImage = i < m_aspBandImages.size() ? std::move(m_aspBandImages[i])
                                                       : std::make_unique<VXPaintImage>();
    m_aspBandImages.clear();
    for (size_t i = 0; i < aItems.size(); ++i) {
        // Keeps neighbours together and spreads the remainder: 10 items in 4 bands make runs of 3,
        // 2, 3 and 2. As there are no more bands than items, each band gets at least one.
        SListWndParallelBand& band = aBands[i * nBands / aItems.size()];
        band.aItems.push_back(aItems[i]);
        const VXItemRect rcItem = GetItemRect(aItems[i], 1, 1, 1);
        // Clipped to the paint rectangle in 64 bits before the conversion to int, as an item in a
        // long list can reach beyond the range of int.
        const VXRect rcBounds(static_cast<int>(std::max<int64_t>(rcItem.left, rcPaint.left)),
                              static_cast<int>(std::max<int64_t>(rcItem.top, rcPaint.top)),
                              static_cast<int>(std::min<int64_t>(rcItem.right, rcPaint.right)),
                              static_cast<int>(std::min<int64_t>(rcItem.bottom, rcPaint.bottom)));
        if (rcBounds.IsRectEmpty())
            continue;
        band.rc = band.rc.IsRectEmpty()
                      ? rcBounds
                      : VXRect(std::min(band.rc.left, rcBounds.left), std::min(band.rc.top, rcBounds.top),
                               std::max(band.rc.right, rcBounds.right), std::max(band.rc.bottom, rcBounds.bottom));
    }
    std::erase_if(aBands, [](SListWndParallelBand& band) {
        return band.rc.IsRectEmpty() || !band.spImage->SetSize(band.rc.Width(), band.rc.Height());
    });
    return aBands;
}

// Runs one pass in three steps: refresh the copies that are out of date, let the workers draw on
// them, and copy the changed ones back. hDC is used in the first and last step on the calling
// thread only; a worker touches just its own band's surface.
void VXListWnd::DrawParallel(int nPass, std::vector<SListWndParallelBand>& aBands, HDC hDC)
{
    for (SListWndParallelBand& band : aBands) {
        band.bDrawn = false;
        if (band.bSynced)
            continue;
        // The copy is made with the origin at 0, then the origin is shifted so that items can draw
        // in the window's coordinates: in a band whose top is 120, a line at y = 120 lands in row
        // 0 of the surface.
        SetViewportOrgEx(band.spImage->GetDC(), 0, 0, nullptr);
        BitBlt(band.spImage->GetDC(), 0, 0, band.rc.Width(), band.rc.Height(), hDC, band.rc.left, band.rc.top, SRCCOPY);
        SetViewportOrgEx(band.spImage->GetDC(), -band.rc.left, -band.rc.top, nullptr);
        band.bSynced = true;
    }
    CSimpleWorker worker(static_cast<int>(aBands.size()));
    worker.Run(
        [&](int nIndex) {
            SListWndParallelBand& band = aBands[static_cast<size_t>(nIndex)];
            VXListPaintContext paint{band.spImage->GetDC(), band.rc};
            for (VXViewItem* pItem : band.aItems)
                band.bDrawn = DrawItem(nPass, pItem, paint) != 0 || band.bDrawn;
        },
        static_cast<int>(aBands.size()) - 1);
    // A band whose items drew nothing in this pass holds the screen as it was.
    for (SListWndParallelBand& band : aBands) {
        if (!band.bDrawn)
            continue;
        // The shifted origin is put aside for the copy and restored afterwards, because a band
        // that stays in step is drawn on again in the next pass without being primed.
        SetViewportOrgEx(band.spImage->GetDC(), 0, 0, nullptr);
        BitBlt(hDC, band.rc.left, band.rc.top, band.rc.Width(), band.rc.Height(), band.spImage->GetDC(), 0, 0, SRCCOPY);
        SetViewportOrgEx(band.spImage->GetDC(), -band.rc.left, -band.rc.top, nullptr);
        for (SListWndParallelBand& other : aBands) {
            VXRect rcShared;
            // The other band's copy no longer shows what is on the screen in the shared part, so
            // it is primed again in the next pass. The band just copied back equals the screen and
            // needs no refresh.
            if (&other != &band && VXRect::IntersectRect(&band.rc, &other.rc, &rcShared))
                other.bSynced = false;
        }
    }
}

// Returns 1 if an area was invalidated; 0 without a window, for an item that is not in the tree,
// or for an empty rectangle.
int VXListWnd::InvalidateItem(VXViewItem* pItem)
{
    const HWND hWnd = GetHwnd();
    if (!hWnd || !IsItemInTree(pItem))
        return 0;
    VXItemRect rc = GetItemRect(pItem, 1, 1, 1);
    // An item in the first column that is not a tile is repainted from the left edge of the area,
    // to include what is drawn beside it.
    if (pItem->m_nColumn <= 0 && !pItem->IsTile())
        rc.left = GetItemsArea().left;
    // Where the item overlaps its parent, the item itself may enlarge the area to be repainted.
    if (pItem->m_pParent && pItem->m_pParent != GetRoot()) {
        const VXItemRect rcParent = GetItemRect(pItem->m_pParent, 1, 1, 1);
        if (rcParent.Intersects(rc))
            pItem->ExtendInvalidRect(rc, rcParent);
    }
    if (rc.IsEmpty())
        return 0;
    // Limits the 64-bit coordinates to the range of LONG; a plain cast would wrap for items far
    // away and invalidate the wrong place.
    const RECT rcInvalid{static_cast<LONG>(std::max<int64_t>(rc.left, INT32_MIN)),
                         static_cast<LONG>(std::max<int64_t>(rc.top, INT32_MIN)),
                         static_cast<LONG>(std::min<int64_t>(rc.right, INT32_MAX)),
                         static_cast<LONG>(std::min<int64_t>(rc.bottom, INT32_MAX))};
    ::InvalidateRect(hWnd, &rcInvalid, FALSE);
    return 1;
}

void VXListWnd::InvalidateSelectedItems()
{
    for (VXViewItem* p = NextItemInView(nullptr); p; p = NextItemInView(p)) {
        if (p->IsSelected())
            InvalidateItem(p);
    }
}

// ---------------------------------------------------------------------------------------
// Presenters

VXListPresenter* VXListWnd::GetPresenter(VXViewItem* pItem) const
{
    const auto it = m_mapPresenters.find(pItem);
    return it == m_mapPresenters.end() ? nullptr : it->second.get();
}

// Gives each visible item a presenter and places it. Without bForce it returns 0 at once if the
// scroll position is that of the last update, which keeps the call in each paint cheap.
int VXListWnd::UpdatePresenters(int bForce)
{
    if (!bForce && GetScrollX() == m_nLastPresenterScrollX && GetScrollY() == m_nLastPresenterScrollY)
        return 0;
    m_nLastPresenterScrollX = GetScrollX();
    m_nLastPresenterScrollY = GetScrollY();
    // A fade under way shows what was there before the content moved.
    DiscardAnimation();
    if (!presentersEnabled || !presenterFactory) {
        // Releasing forgets the position: done only when there is something to release, so a
        // list without presenters is not updated again on every paint.
        if (!m_mapPresenters.empty() || !m_aFreePresenters.empty())
            ReleasePresenters();
        return 1;
    }
    presenterFactory->OnUpdateStart();
    int nColumns = 0;
    int nRows = 0;
    int nFirst = 0;
    int nLast = -1;
    GetGridInfo(nColumns, nRows, nFirst, nLast);
    // Presenters whose items left the visible range go to the free pool before new ones are handed
    // out, so scrolling reuses them in the same update.
    for (auto it = m_mapPresenters.begin(); it != m_mapPresenters.end();) {
        const int nIndex = it->first->m_nVisibleIndex;
        if (nIndex < nFirst || nIndex > nLast) {
            m_aFreePresenters.push_back(std::move(it->second));
            it = m_mapPresenters.erase(it);
        } else {
            ++it;
        }
    }
    for (VXViewItem* p = NextItemInView(nullptr); p; p = NextItemInView(p)) {
        // A full-row item (a group's heading among tiles) draws itself.
        if (p->IsHidden() || p->IsFullRow() || p->m_nVisibleIndex < nFirst || p->m_nVisibleIndex > nLast)
            continue;
        // The lookup adds an empty entry for a new item; if the factory makes no presenter, the
        // entry is removed again, so the map holds no null pointers.
        auto& spPresenter = m_mapPresenters[p];
        if (!spPresenter) {
            if (!m_aFreePresenters.empty()) {
                spPresenter = std::move(m_aFreePresenters.back());
                m_aFreePresenters.pop_back();
            } else {
                spPresenter = presenterFactory->CreatePresenter();
            }
        }
        if (!spPresenter) {
            m_mapPresenters.erase(p);
            continue;
        }
        const VXItemRect rc = GetItemRect(p, 1, 1, 0);
        spPresenter->Place(static_cast<int>(rc.left), static_cast<int>(rc.top), static_cast<int>(rc.right),
                           static_cast<int>(rc.bottom), p->m_nVisibleIndex);
    }
    // Allows two rows more than are in view: with 5 rows and a highest column of 3, 7 * 4 * 120 /
    // 100 keeps 33 presenters. Those in use count towards the limit, but only free ones are
    // dropped.
    const int64_t nKeep = static_cast<int64_t>(nRows + 2) * (GetMaxColumn() + 1) * kListWndPoolPercent / 100;
    const int64_t nExcess = static_cast<int64_t>(m_mapPresenters.size() + m_aFreePresenters.size()) - nKeep;
    for (int64_t i = 0; i < nExcess && !m_aFreePresenters.empty(); ++i)
        m_aFreePresenters.pop_back();
    // Free presenters get an empty rectangle and the index -1, so they no longer claim a place in
    // the list.
    for (auto& spFree : m_aFreePresenters)
        spFree->Place(0, 0, 0, 0, -1);
    return 1;
}

void VXListWnd::ReleasePresenters()
{
    m_mapPresenters.clear();
    m_aFreePresenters.clear();
    // A position of -1 differs from a real scroll position, so the next paint places the
    // presenters anew instead of returning early.
    m_nLastPresenterScrollX = -1;
    m_nLastPresenterScrollY = -1;
}

// Reaches the presenters in use; those in the free pool are left as they are.
void VXListWnd::ResetPresenters()
{
    for (auto& entry : m_mapPresenters)
        entry.second->Reset();
}

void VXListWnd::OnTimer(UINT_PTR nId)
{
    if (nId != kVXListTimerPresenters) {
        VXSkinWnd::OnTimer(nId);
        return;
    }
    const uint64_t nNow = GetTickCount64();
    // Subtracting in 32 bits stays right when the low half of the tick count wraps: from
    // 0xFFFFFFF0 to 0x10 it gives 32 milliseconds.
    const auto nElapsed = static_cast<uint32_t>(static_cast<uint32_t>(nNow) -
                                                static_cast<uint32_t>(m_nLastAnimationTick));
    // A timer message is not a mouse event, so the current cursor position is asked for and
    // converted to client coordinates.
    POINT pt{};
    ::GetCursorPos(&pt);
    ::ScreenToClient(VXSkinWnd::GetHwnd(), &pt);
    RECT rcClient{};
    ::GetClientRect(VXSkinWnd::GetHwnd(), &rcClient);
    const bool bOver = IsMouseInside() && pt.x >= rcClient.left && pt.x < rcClient.right && pt.y >= rcClient.top &&
                       pt.y < rcClient.bottom;
    for (auto& entry : m_mapPresenters)
        entry.second->Animate(VXPoint(pt.x, pt.y), bOver, nElapsed);
    m_nLastAnimationTick = nNow;
}

// The first presenter under the cursor that names a loadable system cursor decides, and true ends
// the handling. If it names none, the search goes on, and the base class has the last word.
bool VXListWnd::OnSetCursor(const VXWndRef& refWnd, int nHitCode, UINT nMouseMessage)
{
    if (presentersEnabled && !m_mapPresenters.empty()) {
        POINT pt{};
        ::GetCursorPos(&pt);
        ::ScreenToClient(VXSkinWnd::GetHwnd(), &pt);
        for (auto& entry : m_mapPresenters) {
            const VXRect rc = entry.second->GetRect();
            if (!VXRect::PtInRect(&rc, pt.x, pt.y))
                continue;
            if (const LPCWSTR pszCursor = entry.second->GetCursorName(VXPoint(pt.x, pt.y))) {
                if (const HCURSOR hCursor = ::LoadCursorW(nullptr, pszCursor)) {
                    ::SetCursor(hCursor);
                    return true;
                }
            }
        }
    }
    return VXSkinWnd::OnSetCursor(refWnd, nHitCode, nMouseMessage);
}
