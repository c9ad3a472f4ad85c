/*
 * Represents one menu entry with its caption and a strip of preview thumbnails. The preview is
 * looked up once, at the first visible update, draw or getter call, and kept as library keys or as
 * a single skin picture. Drawing with a rebuild pending creates the strip, a new rectangle lays an
 * existing one out again, and hiding the entry destroys it. While the entry is selected, a
 * stopwatch moves the strip on page by page. The strip's items hold no pictures: each reads its
 * entry's keys when drawn and takes the image from the menu list's thumbnail cache.
 */
#include "ui/fullscreen/DivantaEntryObject.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "app/core/HVCore.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/ThumbnailCache.h"
#include "library/root/HVDBCore.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/log/LogScope.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaScreenObjectList.h"
#include "ui/fullscreen/DivantaSkin.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace {

constexpr int kMaxPreviewThumbnails = 64;
constexpr double kStripAdvanceMs = 2000.0;
// Off the entry's sides; between the caption and the strip, and between thumbnails.
constexpr int kStripInset = 16;
constexpr int kStripGap = 8;
constexpr int kBackEntryNumber = 15;

CPlayerZone* EntryObjectZone()
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    return pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
}

} // namespace

// The entry's fields are copied one by one; a null pEntry leaves the inherited ones at their
// defaults. The last call settles the process-wide start offset before anything is drawn.
CDivantaEntryObject::CDivantaEntryObject(CDivantaTheme* pTheme, CDivantaMenuList* pMenuList,
                                         const CDivantaEntry* pEntry)
    : m_pTheme(pTheme), m_pMenuList(pMenuList)
{
    if (pEntry) {
        m_nKind = pEntry->m_nKind;
        m_strName = pEntry->m_strName;
        m_nFlags = pEntry->m_nFlags;
        m_nValue = pEntry->m_nValue;
        m_strText = pEntry->m_strText;
    }
    (void)GetStartOffset();
}

// Defined here because the header only forward-declares CDivantaScreenObjectList, and the
// unique_ptr needs the complete type to delete it.
CDivantaEntryObject::~CDivantaEntryObject() = default;

// The first call chooses the value and the static keeps it, so the strips of all entries start
// from the same offset. -1 stands for not chosen yet; the mask 0x7FFF keeps the result between 0
// and 32767, so the branch runs only once.
int CDivantaEntryObject::GetStartOffset()
{
    static int s_nCalls = 0;
    static int s_nOffset = -1;
    if (s_nOffset < 0) {
        const auto nTicks = std::chrono::steady_clock::now().time_since_epoch().count();
        std::minstd_rand generator(static_cast<unsigned>(nTicks + ++s_nCalls));
        s_nOffset = int(generator() & 0x7FFF);
    }
    return s_nOffset;
}

// A hidden entry gives up its strip with all thumbnail objects. The strip is not created here:
// that happens in BuildStrip, when Draw finds the rebuild flag set.
void CDivantaEntryObject::Update(bool bVisible, bool /*bDirty*/)
{
    if (!bVisible) {
        CloseStrip();
        return;
    }
    m_bFirstShow = false;
    if (!m_bFilesLoaded)
        LoadPreviewFiles();
    if (m_spStrip)
        StepStrip();
}

// Update calls this for a visible entry that has a strip. Without the selection the strip goes
// back to the first item and the stopwatch starts again on every call, so a newly selected entry
// waits the full interval before its first step.
void CDivantaEntryObject::StepStrip()
{
    CDivantaScreenObjectList& strip = *m_spStrip;
    if (!m_pMenuList->IsSelected(GetIndex(), true)) {
        strip.SetAnimationTimes(175.0, -1.0, 500.0);
        m_advance.Restart();
        (void)strip.ScrollTo(0, false);
        return;
    }
    if (m_advance.ElapsedMs() <= kStripAdvanceMs)
        return;
    // The times must be set again because the unselected branch leaves shorter ones behind. With
    // 10 thumbnails of which 0 to 3 are shown, the next target is 4; once item 9 is visible the
    // target is 0.
    strip.SetAnimationTimes(1000.0, -1.0, 1500.0);
    // On to the thumbnails after the last one shown; back to the first after the end.
    const int nLast = strip.GetCount() - 1;
    (void)strip.ScrollTo(strip.IsItemVisible(nLast, false) ? 0 : strip.GetLastVisible() + 1, false);
    m_advance.Restart();
    m_pMenuList->MarkItemDirty(GetIndex());
}

// The flag is set first, so every early return counts as loaded and an entry without files is not
// searched again. The result is a fixed picture, a list of keys or neither, but not both.
void CDivantaEntryObject::LoadPreviewFiles()
{
    m_bFilesLoaded = true;
    const SDivantaSkinList& list = m_pTheme->GetSkin().GetList();
    // This test comes before the kind is looked at, so with an empty path even the Back action
    // shows the folder picture.
    if (GetDivantaCurrentItem().GetPath().IsEmpty() || m_bSpecial) {
        m_pFixedPreview = &list.folderThumb;
        return;
    }
    if (m_nKind == eDivantaEntryAction) {
        m_pFixedPreview = m_nValue == kBackEntryNumber ? &list.backThumb : nullptr;
        return;
    }
    if (m_nKind == eDivantaEntryControls || m_nKind == eDivantaEntryCommand)
        return;
    CMediaInfoArray files(GetHVDB());
    if (!files.GetDatabase())
        return;
    // The object passes itself as the entry, which works because it derives from CDivantaEntry and
    // carries the copied fields.
    m_pMenuList->CollectEntryFiles(files, *this);
    // One file per album, at most 64 albums.
    (void)files.RemoveDuplicates(true, u"Album", 1, kMaxPreviewThumbnails);
    for (int i = 0; i < files.GetCount(); ++i)
        m_anPreviewFiles.push_back(files.GetKeyAt(i));
    LogLine(eLogGeneral, u"CDivantaEntryObject::LoadPreviewFiles", u"The preview of '%s' shows %d files", GetText(),
            int(m_anPreviewFiles.size()));
}

const std::vector<int>& CDivantaEntryObject::GetPreviewFiles()
{
    if (!m_bFilesLoaded)
        LoadPreviewFiles();
    return m_anPreviewFiles;
}

// A skin item that is empty is reported as null, so callers need only one test before drawing it.
const CDivantaSkinItem* CDivantaEntryObject::GetFixedPreview()
{
    if (!m_bFilesLoaded)
        LoadPreviewFiles();
    return m_pFixedPreview && !m_pFixedPreview->IsEmpty() ? m_pFixedPreview : nullptr;
}

// Uses the first key without the start offset, so the entry's own picture stays the same while its
// strip may begin at another file.
const CVXImage* CDivantaEntryObject::GetEntryThumbnail(int nWidth, int nHeight)
{
    const std::vector<int>& anFiles = GetPreviewFiles();
    CThumbnailCache* pThumbnails = m_pMenuList->GetThumbnails();
    if (anFiles.empty() || !pThumbnails)
        return nullptr;
    return pThumbnails->GetThumbnailImageOrPlaceholder(anFiles.front(), GetIndex(), nullptr, nWidth, nHeight);
}

// A file entry is compared by library key, a playing-list entry by position. A track that is twice
// in the playing list is therefore marked only at the position being played.
bool CDivantaEntryObject::IsPlayingEntry() const
{
    CPlayerZone* pZone = EntryObjectZone();
    CCurPlaylistDB* pList = pZone ? pZone->GetCPLDB() : nullptr;
    if (!pList)
        return false;
    if (m_nKind == eDivantaEntryFile)
        return m_nValue == pList->GetList().GetCurrentKey();
    return m_nKind == eDivantaEntryPlayingPosition && m_nValue == pList->GetList().GetCurrent();
}

// Without a strip only the flag is set, and the next Draw does the work; an existing strip is laid
// out again at once.
void CDivantaEntryObject::SetRect(const VXRect& rc)
{
    m_rcItem = rc;
    m_bRebuild = true;
    if (m_spStrip)
        BuildStrip();
}

SIZE CDivantaEntryObject::GetSize(const VXRect& /*rcView*/)
{
    const bool bSelected = m_pMenuList->IsSelected(GetIndex(), true);
    return SIZE{-1, bSelected ? m_pMenuList->GetSelectedItemHeight() : m_pMenuList->GetNormalItemHeight()};
}

// Only the first nLength characters count: "Bea" with a length of 2 is compared as "Be" and
// matches "beethoven".
int CDivantaEntryObject::MatchesPrefix(const CWString& strText, int nLength) const
{
    const CWString strPrefix = strText.Left(nLength);
    return GetText().StartsWith(strPrefix.View(), ECase::Insensitive) ? 1 : 0;
}

int CDivantaEntryObject::Draw(int /*nWidth*/, int /*nHeight*/, VXPaintImage* pImage)
{
    if (!pImage)
        return 0;
    // The files have to be there before BuildStrip, which counts m_anPreviewFiles directly and not
    // through the getter. In the other order the strip would be built without items.
    if (!m_bFilesLoaded)
        LoadPreviewFiles();
    if (m_bRebuild)
        BuildStrip();
    return m_pMenuList->DrawEntry(*this, *pImage, m_pMenuList->IsSelected(GetIndex(), false));
}

// Divides the item into caption and preview, both relative to the item's corner, and then makes
// the strip fit the preview. The flag is cleared first, so an entry that ends up without a strip
// does not try again at every draw, but only after the next SetRect.
void CDivantaEntryObject::BuildStrip()
{
    m_bRebuild = false;
    const VXRect rcShown = m_pMenuList->GetItemRect(GetIndex());
    const bool bShown = m_pMenuList->IsItemVisible(GetIndex(), true);
    m_rcCaption = m_rcPreview = VXRect();
    if (m_pMenuList->GetDisplayMode() != 2 || !bShown) {
        CloseStrip();
        return;
    }
    const SDivantaSkinList& list = m_pTheme->GetSkin().GetList();
    CDivantaLayout& layout = m_pTheme->GetLayout();
    const int nText = layout.GetTextHeight(kDivantaMediumFont);
    const VXRect rcWork(int(list.rcMargins.left) + kStripInset, int(list.rcMargins.top),
                        rcShown.Width() - int(list.rcMargins.right) - kStripInset,
                        rcShown.Height() - int(list.rcMargins.bottom));
    m_rcPreview = rcWork;
    if (m_pMenuList->IsSelected(GetIndex(), true)) {
        // The selected entry's caption takes the top line, its strip the room below.
        m_rcCaption = VXRect(rcWork.left, rcWork.top, rcWork.right, std::min(rcWork.bottom, rcWork.top + nText));
        // With a work area from 10 and a text height of 30, the caption ends at 40 and the strip
        // begins at 48. In a low item nothing may be left, which the empty test further down
        // catches.
        m_rcPreview.top = m_rcCaption.bottom + kStripGap;
    } else {
        // The others' captions take a band on the left as wide as they need, within bounds.
        VXPaintImage measure;
        // Stays zero when the measuring image cannot be made; the band then comes from the other
        // terms of the formula below.
        RECT rcMeasure{0, 0, 0, 0};
        if (measure.SetSize(1, 1)) {
            // The old font is selected back after measuring, so the layout's font is not left
            // selected in a device context that goes away with the image.
            const HGDIOBJ hOld = SelectObject(measure.GetDC(), layout.GetFont(kDivantaMediumFont));
            const CWString strCaption = GetText();
            (void)DrawTextW(measure.GetDC(), reinterpret_cast<LPCWSTR>(strCaption.GetString()), -1, &rcMeasure,
                            DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
            (void)SelectObject(measure.GetDC(), hOld);
        }
        const int nLeast = int(std::lround(1.3 * layout.m_fReferenceTileWidth));
        // In a work area 800 wide, with a text height of 30, a caption of 200 gets 200 + 30 + 8 =
        // 238, while one of 700 is held to three quarters, 600. The least width wins over both,
        // even in a narrow item.
        const int nBand = std::max(
            nLeast, std::min(rcWork.Width() * 3 / 4, int(rcMeasure.right - rcMeasure.left) + nText + kStripGap));
        m_rcCaption = VXRect(rcWork.left, rcWork.top, std::min(rcWork.right, rcWork.left + nBand), rcWork.bottom);
        m_rcPreview.left = m_rcCaption.right + kStripInset;
    }
    if (m_rcPreview.IsRectEmpty()) {
        CloseStrip();
        return;
    }
    // The strip is set up once and kept; later rebuilds only replace its items and its place.
    if (!m_spStrip) {
        m_spStrip = std::make_unique<CDivantaScreenObjectList>(m_pTheme);
        CDivantaScreenObjectList& strip = *m_spStrip;
        strip.SetStyle(kDivantaStyleItemsPerScreen);
        strip.SetSpacing(kStripGap, 0);
        strip.SetDrawPartlyVisible(false);
        (void)strip.SetHorizontal(true);
        strip.SetAlignment(2);
        strip.SetSink(this);
        strip.SetAnimationTimes(175.0, 300.0, 500.0);
        strip.SetFocusable(0);
        strip.SetClickable(0);
        strip.SetShowScrollBar(false);
        strip.SetRedrawOnResize(false);
        (void)strip.SetClipWindow(0, 0.0F, false);
    }
    CDivantaScreenObjectList& strip = *m_spStrip;
    (void)strip.RemoveAll(CWString());
    // A fixed picture gives a strip of one item, since no keys are loaded beside it. The items
    // point back to this entry, which owns the strip and so outlives them.
    const size_t nThumbnails = std::max<size_t>(m_anPreviewFiles.size(), m_pFixedPreview ? 1 : 0);
    for (size_t i = 0; i < nThumbnails; ++i)
        (void)strip.AddItem(new CDivantaThumbnailObject(m_pTheme, this));
    m_advance.Restart();
    // Aims at roughly square cells: a preview of 600 by 150 gets 4 columns, one of 100 by 300
    // still gets 1. The empty test above keeps the height from being zero here.
    const int nColumns = std::max(1, int(std::lround(double(m_rcPreview.Width()) / m_rcPreview.Height())));
    strip.SetItemsPerScreen(1, nColumns);
    // A copy is shifted by the item's corner for the strip's layout, because m_rcPreview must stay
    // relative to the item.
    VXRect rcStrip = m_rcPreview;
    rcStrip.OffsetRect(rcShown.left, rcShown.top);
    (void)strip.Layout(&rcStrip);
}

void CDivantaEntryObject::CloseStrip()
{
    if (m_spStrip)
        (void)m_spStrip->Close();
    m_spStrip.reset();
}

// Returns 0 when nothing was drawn. The size test also protects the division by nHeight below.
int CDivantaThumbnailObject::Draw(int nWidth, int nHeight, VXPaintImage* pImage)
{
    if (m_pTheme->IsClosing() || !pImage || nWidth <= 0 || nHeight <= 0)
        return 0;
    const SDivantaSkinList& list = m_pTheme->GetSkin().GetList();
    CDivantaMenuList& menu = *m_pEntry->GetMenuList();
    // The pictures are made at the size the selected entry shows them.
    const int nThumbHeight = std::max(1, menu.GetSelectedItemHeight() -
                                             int(list.rcMargins.top + list.rcMargins.bottom) -
                                             m_pTheme->GetLayout().GetTextHeight(kDivantaMediumFont) - kStripGap);
    // Keeps the cell's proportions at the larger height: a cell of 300 by 150 and a picture height
    // of 200 give a width of 400. The product is taken in 64 bits so that it cannot overflow.
    const int nThumbWidth = std::max(1, int(int64_t(nWidth) * nThumbHeight / nHeight));
    const VXRect rc(0, 0, nWidth, nHeight);
    const std::vector<int>& anFiles = m_pEntry->GetPreviewFiles();
    if (anFiles.empty()) {
        const CDivantaSkinItem* pFixed = m_pEntry->GetFixedPreview();
        if (GetIndex() != 0 || !pFixed)
            return 0;
        return m_pTheme->DrawSkinItem(pImage->GetDC(), *pFixed, rc.ToRECT(), 0) ? 1 : 0;
    }
    // The offset wraps round the list: with 5 files and an offset of 7, item 0 shows file 2 and
    // item 3 shows file 0. The list is not empty here, so the modulus is valid.
    const int nFile = anFiles[size_t((GetIndex() + CDivantaEntryObject::GetStartOffset()) % int(anFiles.size()))];
    CThumbnailCache* pThumbnails = menu.GetThumbnails();
    const CVXImage* pPicture = pThumbnails ? pThumbnails->GetThumbnailImageOrPlaceholder(
                                                 nFile, m_pEntry->GetIndex(), nullptr, nThumbWidth, nThumbHeight)
                                           : nullptr;
    if (!pPicture)
        return 0;
    DrawThumbnailImage(pImage->GetDC(), *pPicture, rc, 255, 0);
    return 1;
}
