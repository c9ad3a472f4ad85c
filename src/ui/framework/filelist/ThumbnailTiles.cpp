/*
 * Runs the life of a thumbnail tile. Place binds a tile to a row and calls Layout, which gives the
 * parts and the hover trackers their rectangles; BeginDraw then loads caption and picture when the
 * file behind the row has changed, and Draw paints from that state. Animate feeds the pointer to
 * the trackers and, when one fires, shows the buttons, cycles the caption or steps the picture.
 * OnClick and GetCursorName work from the rectangles Layout left, where an empty one means "not
 * shown". The tiles take the caption font, line height and stack helper from their factory, whose
 * OnUpdateStart prepares them.
 */
#include "ui/framework/filelist/ThumbnailTiles.h"

#include <algorithm>

#include "core/DateTime.h"
#include "core/TextFormat.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/stacks/FileStackHelper.h"
#include "library/stacks/StackIndicator.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Time.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Cursor.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListModes.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/KitMessages.h"
#include "ui/framework/lists/ItemDrawing.h"

namespace {

constexpr int kTileInset = 3;
constexpr int kTileButtonGap = 6;
constexpr int kTileFadeMs = 200;
// A row reaches full alpha at 100 / 250 = 40 percent of the strip's height: in a strip of 20 rows,
// row 8 gives 8 x 250 x 255 / 2000 = 255.
constexpr int kTileStripScalar = 250;
constexpr int kTileCursorHand = 32649; // the system number of IDC_HAND
constexpr int kTileCommandProperties = 21012;
// The content bit of HVC_UPDATE_VIEW: the view reloads its files.
constexpr intptr_t kTileUpdateContent = 0x10;

// Gives 0.0 when the library, the field or the file is missing, so callers can sum values without
// checks but can't tell "missing" from a stored zero.
double TileFieldNumber(HVDB* pLibrary, CMediaFile* pFile, const char16_t* szField)
{
    CLibraryField* pField = pLibrary ? pLibrary->GetFieldArray()->FindField(szField) : nullptr;
    if (!pField || !pFile)
        return 0.0;
    double dValue = 0.0;
    pFile->GetFieldValue(pField, nullptr, &dValue, 0);
    return dValue;
}

// The text twin of TileFieldNumber: a missing library, field or file gives an empty string.
CWString TileFieldText(HVDB* pLibrary, CMediaFile* pFile, const char16_t* szField)
{
    CLibraryField* pField = pLibrary ? pLibrary->GetFieldArray()->FindField(szField) : nullptr;
    CWString strValue;
    if (pField && pFile)
        pFile->GetFieldValue(pField, &strValue, nullptr, 0);
    return strValue;
}

} // namespace

// A null font draws with whatever font the DC holds. Only the font is put back afterwards; the
// background mode and text colour stay changed on the DC.
void TileDrawText(HDC hDC, const CWString& strText, const VXRect& rc, HFONT hFont, COLORREF cr, UINT nFormat)
{
    if (strText.IsEmpty() || rc.Width() <= 0 || rc.Height() <= 0)
        return;
    const HGDIOBJ hOld = hFont ? SelectObject(hDC, hFont) : nullptr;
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, cr);
    RECT rcText = rc.ToRECT();
    DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rcText, nFormat);
    if (hOld)
        SelectObject(hDC, hOld);
}

// A picture 200 wide gives 200 / 4 = 50; at 260 the quarter is 65, which is no longer below 65, so
// the side is 64.
int GetTileOverlaySide(int nPictureWidth)
{
    const int nQuarter = nPictureWidth / 4;
    return nQuarter < 65 ? nQuarter : 64;
}

// The product is taken in 64 bits: with a scalar of 250 it would pass the range of int from about
// row 33,700 on. The clamp holds the rows below the full-alpha point at 255, and a strip without
// height gives 0.
int GetStripRowAlpha(int nRow, int nHeight, int nScalar)
{
    if (nHeight <= 0)
        return 0;
    const int64_t nAlpha = static_cast<int64_t>(nRow) * nScalar * 255 / (static_cast<int64_t>(nHeight) * 100);
    return static_cast<int>(std::clamp<int64_t>(nAlpha, 0, 255));
}

// ---- Parts

void VXTileCaptionItem::PaintTo(HDC hDC)
{
    if (GetInt(u"Visible", 1) == 0)
        return;
    TileDrawText(hDC, GetString(u"Text"), GetRect(), m_tile.GetFactory().GetCaptionFont(),
                 static_cast<COLORREF>(GetInt(u"Text Color", 0)), 0x1005 | DT_SINGLELINE | DT_END_ELLIPSIS);
}

// The gradient is kept in m_spImage and rebuilt when the width, height, back colour or scalar
// differs from what it was built with. A strip that only moves, or is painted again, goes straight
// to the blend.
void VXFadeStripItem::PaintTo(HDC hDC)
{
    const VXRect& rc = GetRect();
    if (rc.Width() <= 0 || rc.Height() <= 0 || GetInt(u"Visible", 1) == 0)
        return;
    // Without a "Back Color" the -1 turns into a COLORREF with all three channels at 255, which is
    // white.
    const auto crBack = static_cast<COLORREF>(GetInt(u"Back Color", -1));
    const int nScalar = GetInt(u"Fade Out Scalar", 100);
    if (!m_spImage || m_spImage->GetWidth() != rc.Width() || m_spImage->GetHeight() != rc.Height() ||
        crBack != m_crBuilt || nScalar != m_nScalarBuilt) {
        m_spImage = std::make_unique<VXPaintImage>();
        // Dropping the image on failure makes the next paint try again, and keeps the blend below
        // from using an image without a surface.
        if (!m_spImage->SetSize(rc.Width(), rc.Height())) {
            m_spImage.reset();
            return;
        }
        m_crBuilt = crBack;
        m_nScalarBuilt = nScalar;
        // Premultiplied rows: transparent at the top, opaque from scalar percent down.
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = rc.Width();
        // The negative height makes the bitmap top-down, so row y of aPixels is line y of the
        // strip. A positive one would turn the fade upside down.
        info.bmiHeader.biHeight = -rc.Height();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        std::vector<uint32_t> aPixels(static_cast<size_t>(rc.Width()) * static_cast<size_t>(rc.Height()));
        for (int y = 0; y < rc.Height(); ++y) {
            const auto a = static_cast<uint32_t>(GetStripRowAlpha(y, rc.Height(), nScalar));
            // AlphaBlend with AC_SRC_ALPHA expects colour channels already multiplied by alpha:
            // red 200 at alpha 128 is stored as 200 x 128 / 255 = 100. Unmultiplied values would
            // come out too bright.
            const uint32_t r = GetRValue(crBack) * a / 255;
            const uint32_t g = GetGValue(crBack) * a / 255;
            const uint32_t b = GetBValue(crBack) * a / 255;
            // A 32-bit BI_RGB pixel has blue in its lowest byte while a COLORREF has red there, so
            // the channels are taken apart and packed anew instead of copied.
            std::fill_n(aPixels.begin() + static_cast<ptrdiff_t>(y) * rc.Width(), rc.Width(),
                        (a << 24) | (r << 16) | (g << 8) | b);
        }
        SetDIBitsToDevice(m_spImage->GetDC(), 0, 0, static_cast<DWORD>(rc.Width()), static_cast<DWORD>(rc.Height()), 0,
                          0, 0, static_cast<UINT>(rc.Height()), aPixels.data(), &info, DIB_RGB_COLORS);
    }
    BLENDFUNCTION blend{};
    blend.BlendOp = AC_SRC_OVER;
    // 255 leaves the alpha of each pixel as the only source of transparency.
    blend.SourceConstantAlpha = 255;
    blend.AlphaFormat = AC_SRC_ALPHA;
    AlphaBlend(hDC, rc.left, rc.top, rc.Width(), rc.Height(), m_spImage->GetDC(), 0, 0, rc.Width(), rc.Height(), blend);
}

VXTileButtonItem::VXTileButtonItem(CThumbnailTile& tile, const CWString& strText) : m_tile(tile)
{
    SetString(u"Text", strText);
    SetInt(u"Enabled", 1);
    SetInt(u"Text Size Scale", 100);
    SetInt(u"Text Weight Scale", 100);
}

// Layout hides a button by emptying its rectangle, so the width test matters as much as "Visible".
// The hot state is worked out from ptCursor at each paint and not stored.
void VXTileButtonItem::PaintTo(HDC hDC, VXPoint ptCursor)
{
    if (GetInt(u"Visible", 1) == 0 || GetRect().Width() <= 0)
        return;
    const bool bHot = HitTest(ptCursor, true);
    const auto cr = static_cast<COLORREF>(GetInt(bHot ? u"Text Hilight Color" : u"Text Color", 0));
    TileDrawText(hDC, GetString(u"Text"), GetRect(), m_tile.GetFactory().GetCaptionFont(), cr,
                 DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// Adds 8 pixels to the text's width and takes at least the factory's line height. Layout uses the
// result both to decide which buttons fit and to place them.
VXSize VXTileButtonItem::GetIdealSize() const
{
    const SIZE size = MeasureText(GetString(u"Text").View(), nullptr, DT_SINGLELINE, kMeasureUnlimited);
    return VXSize(size.cx + 8, std::max<int>(size.cy, m_tile.GetFactory().GetLineHeight()));
}

// GetCursorName compares this number to learn that a part is clickable; it is not a cursor handle.
int VXTileButtonItem::GetCursor(VXPoint /*pt*/)
{
    return kTileCursorHand;
}

// ---- The tile

CThumbnailTile::CThumbnailTile(CThumbnailTileFactory& factory, CZNFileListCtrl& list, IFileListView* pView)
    : m_factory(factory), m_list(list), m_pView(pView)
{
}

// Defined here because the header only declares VXThumbnailImageItem, and deleting it through
// unique_ptr needs the full type.
CThumbnailTile::~CThumbnailTile() = default;

// Called by the first Place, not by the constructor; until then the part pointers are null, which
// is why other methods test m_bPartsCreated or the pointer.
void CThumbnailTile::CreateParts()
{
    m_spPicture = std::make_unique<VXThumbnailImageItem>(nullptr, nullptr, false, CWString());
    m_spPicture->SetInt(u"Text Color", static_cast<int>(m_list.Colours().text));
    m_spPicture->SetInt(u"Back Color", static_cast<int>(m_list.Colours().back));
    m_spStrip = std::make_unique<VXFadeStripItem>();
    m_spCaption = std::make_unique<VXTileCaptionItem>(*this);
    // These are plain pointers to parts the unique_ptr members own, so a part must not be replaced
    // without updating this list too.
    m_apChildren = {m_spPicture.get(), m_spStrip.get(), m_spCaption.get()};
    for (auto* pspButton : {&m_spPlay, &m_spTag, &m_spMenu, &m_spView}) {
        const char16_t* szText = pspButton == &m_spPlay   ? u"Play"
                                 : pspButton == &m_spTag  ? u"Tag"
                                 : pspButton == &m_spMenu ? u"Menu"
                                                          : u"View";
        *pspButton = std::make_unique<VXTileButtonItem>(*this, Translate(CWString(szText)));
        m_apChildren.push_back(pspButton->get());
    }
    // The factory's line height is -1 until its OnUpdateStart has measured a font; the floor of 1
    // keeps the caption and button band from getting a negative height.
    m_nCaptionLineHeight = std::max(m_factory.GetLineHeight(), 1);
    m_nButtonBandHeight = m_nCaptionLineHeight;
    m_bPartsCreated = true;
}

// The list maps rows to file indices, so the two must not be mixed. A tile without a row gives -1.
int CThumbnailTile::GetFileIndex() const
{
    return m_nRow < 0 ? -1 : m_list.GetRowFileIndex(m_nRow);
}

// Looked up anew at each call, so the tile holds no record pointer that could go stale when the
// list's files change. Null when the row has no file.
CMediaFile* CThumbnailTile::GetRecord() const
{
    const int nIndex = GetFileIndex();
    return nIndex < 0 ? nullptr : m_list.GetShownFiles().GetFileAt(nIndex);
}

// An aggregate record stands for a set of files, fetched with GetFiles; other records are used by
// their own key.
bool CThumbnailTile::IsAggregate() const
{
    CMediaFile* pRecord = GetRecord();
    return pRecord && pRecord->GetSourceKind() == kSourceAggregate;
}

// Includes category buttons left over from a record with more categories; their rectangles are
// empty. Before the first Place the four fixed entries are null.
std::vector<VXTileButtonItem*> CThumbnailTile::GetButtons() const
{
    std::vector<VXTileButtonItem*> apButtons{m_spPlay.get(), m_spTag.get(), m_spMenu.get(), m_spView.get()};
    for (const auto& spButton : m_aspCategoryButtons)
        apButtons.push_back(spButton.get());
    return apButtons;
}

VXRect CThumbnailTile::GetCaptionRect() const
{
    return m_spCaption ? m_spCaption->GetRect() : VXRect();
}

VXRect CThumbnailTile::GetStripRect() const
{
    return m_spStrip ? m_spStrip->GetRect() : VXRect();
}

// Does not load the new row's file: m_nFileKey keeps the old key until BeginDraw compares it, so
// BeginDraw has to run between Place and Draw. Placing the same row again keeps its hover state.
void CThumbnailTile::Place(int nLeft, int nTop, int nRight, int nBottom, int nRowIndex)
{
    if (!m_bPartsCreated)
        CreateParts();
    const bool bRowChanged = nRowIndex != m_nRow;
    m_rcTile = VXRect(nLeft, nTop, nRight, nBottom);
    m_nRow = nRowIndex;
    if (bRowChanged) {
        // A recycled tile starts without hover.
        m_bButtonsShown = false;
        // Fresh trackers forget the time the pointer spent on the previous row. They have no
        // rectangle or delays yet, so the Layout call below must follow.
        m_tileTracker = VXHoldRepeat();
        m_captionTracker = VXHoldRepeat();
        m_pictureTracker = VXHoldRepeat();
        m_nTileEnteredTick = 0;
    }
    Layout();
}

// Works from the outside in: tile, content, caption at the bottom, picture above it, button band
// along the picture's lower edge. It needs the parts to exist, and runs from Place and again from
// Animate when the buttons come or go.
void CThumbnailTile::Layout()
{
    const VXRect rcEmpty;
    // An empty tile clears every rectangle, so that nothing from its former place can still be
    // drawn, hovered or clicked.
    if (m_rcTile.Width() <= 0 || m_rcTile.Height() <= 0) {
        for (VXSkinItem* pChild : m_apChildren)
            pChild->SetRect(rcEmpty);
        for (const auto& spButton : m_aspCategoryButtons)
            spButton->SetRect(rcEmpty);
        m_rcPicture = rcEmpty;
        m_tileTracker.SetRect(rcEmpty);
        m_captionTracker.SetRect(rcEmpty);
        m_pictureTracker.SetRect(rcEmpty);
        return;
    }
    const CFileListModeState& state = m_list.ModeState();
    // Half the list's spacing goes to each side of the tile. Spacing 10 gives 10 / 2 + 3 = 8, so a
    // tile 200 wide keeps 184 for its content.
    const int nInsetX = static_cast<int>(state.m_sizeSpacing.cx) / 2 + kTileInset;
    const int nInsetY = static_cast<int>(state.m_sizeSpacing.cy) / 2 + kTileInset;
    const VXRect rcContent(m_rcTile.left + nInsetX, m_rcTile.top + nInsetY, m_rcTile.right - nInsetX,
                           m_rcTile.bottom - nInsetY);
    VXRect rcPictureArea = rcContent;
    if (state.m_nThumbnailLines > 0) {
        // With two lines of 16 and content ending at 300, the caption starts at 268 and the
        // picture area ends 3 above it, at 265.
        const VXRect rcCaption(rcContent.left, rcContent.bottom - state.m_nThumbnailLines * m_nCaptionLineHeight,
                               rcContent.right, rcContent.bottom);
        m_spCaption->SetRect(rcCaption);
        rcPictureArea.bottom = rcCaption.top - 3;
    } else {
        m_spCaption->SetRect(rcEmpty);
    }
    m_rcPicture = rcPictureArea;
    // The picture item gets 4 more pixels on the right and 2 more below than m_rcPicture. The
    // overlay, the stack indicator and the hover tracker use m_rcPicture without that margin.
    m_spPicture->SetRect(
        VXRect(rcPictureArea.left, rcPictureArea.top, rcPictureArea.right + 4, rcPictureArea.bottom + 2));
    const VXRect rcBand(rcPictureArea.left, rcPictureArea.bottom - m_nButtonBandHeight, rcPictureArea.right,
                        rcPictureArea.bottom);
    // The strip starts above the band so the fade is well under way where the buttons begin. A
    // band of 16 gives 28 rows; the band's first row is row 8 with alpha 8 x 250 x 255 / 2800 =
    // 182, and from row 12 on the strip is opaque.
    m_spStrip->SetRect(VXRect(rcBand.left, rcBand.top - 8, rcBand.right, rcBand.bottom + 4));
    m_spStrip->SetInt(u"Fade Out Scalar", kTileStripScalar);
    m_spStrip->SetInt(u"Visible", m_bButtonsShown ? 1 : 0);
    m_spStrip->SetInt(u"Back Color", static_cast<int>(m_list.Colours().back));

    // All buttons are emptied first; those not chosen for the row below then stay undrawn and
    // don't take clicks.
    for (VXTileButtonItem* pButton : GetButtons())
        pButton->SetRect(rcEmpty);
    if (m_bButtonsShown) {
        const bool bLibraryRecord = GetRecord() && !IsAggregate();
        // Index i of this array, category button i and the number passed to ApplyBrowseCategory
        // mean the same category, so the order must not be changed in one place alone. The array
        // is refilled only while the buttons are shown.
        m_aCategoryTexts.RemoveAll();
        if (CMediaFile* pRecord = GetRecord())
            GetFileListModeServices().GetBrowseCategories(m_list, pRecord->GetKey(), m_aCategoryTexts);
        for (int i = 0; i < m_aCategoryTexts.GetCount(); ++i) {
            if (i >= static_cast<int>(m_aspCategoryButtons.size())) {
                // The buttons are a pool that grows and does not shrink, which keeps the plain
                // pointers in m_apChildren valid. Later records reuse them with new text.
                m_aspCategoryButtons.push_back(std::make_unique<VXTileButtonItem>(*this, CWString()));
                m_apChildren.push_back(m_aspCategoryButtons.back().get());
            }
            m_aspCategoryButtons[static_cast<size_t>(i)]->SetString(u"Text", m_aCategoryTexts.GetAt(i));
        }
        std::vector<VXTileButtonItem*> apRow{m_spPlay.get()};
        if (bLibraryRecord) {
            apRow.push_back(m_spTag.get());
            apRow.push_back(m_spMenu.get());
        }
        for (int i = 0; i < m_aCategoryTexts.GetCount(); ++i)
            apRow.push_back(m_aspCategoryButtons[static_cast<size_t>(i)].get());
        // Gaps count only between buttons: three of 40 make 120 + 2 x 6 = 132. In a band 184 wide
        // that row starts (184 - 132) / 2 = 26 from the left.
        auto rowWidth = [](const std::vector<VXTileButtonItem*>& apButtons) {
            int nWidth = 0;
            for (const VXTileButtonItem* pButton : apButtons)
                nWidth += pButton->GetIdealSize().cx;
            return nWidth + kTileButtonGap * std::max<int>(static_cast<int>(apButtons.size()) - 1, 0);
        };
        // If the full row is too wide, "Menu" and the category buttons give way to "View", which
        // offers the same categories in a popup menu.
        if (rowWidth(apRow) > rcPictureArea.Width()) {
            apRow = {m_spPlay.get()};
            if (bLibraryRecord)
                apRow.push_back(m_spTag.get());
            if (m_aCategoryTexts.GetCount() > 0)
                apRow.push_back(m_spView.get());
        }
        int x = rcBand.left + (rcBand.Width() - rowWidth(apRow)) / 2;
        for (VXTileButtonItem* pButton : apRow) {
            const VXSize size = pButton->GetIdealSize();
            const int y = rcBand.top + (rcBand.Height() - size.cy) / 2;
            pButton->SetRect(VXRect(x, y, x + size.cx, y + size.cy));
            x += size.cx + kTileButtonGap;
        }
    }

    // Rectangles and delays are set at every layout, because Place may just have replaced the
    // trackers with new ones.
    m_tileTracker.SetRect(m_rcTile);
    m_tileTracker.SetDelays(200, -1);
    m_pictureTracker.SetRect(m_rcPicture);
    m_pictureTracker.SetDelays(750, 750);
    // Only an aggregate gives the caption tracker a rectangle, so the caption of a single file
    // doesn't cycle.
    m_captionTracker.SetRect(IsAggregate() ? m_spCaption->GetRect() : rcEmpty);
    m_captionTracker.SetDelays(500, 1000);
}

// An aggregate shows its files, any other record just itself, and a tile without a record passes
// null to clear the picture.
void CThumbnailTile::SetPictureFiles(bool bRandomStart)
{
    CMediaFile* pRecord = GetRecord();
    if (!pRecord) {
        m_spPicture->SetFiles(nullptr, &m_list, false, bRandomStart);
        return;
    }
    CMediaInfoArray files(m_list.GetLibrary());
    if (pRecord->GetSourceKind() == kSourceAggregate)
        pRecord->GetFiles(files);
    else
        files.Append(pRecord->GetKey());
    m_spPicture->SetFiles(&files, &m_list, false, bRandomStart);
}

// Compares file keys, not rows, because sorting or refilling the list can put another file in the
// same row. With the same key and bFull false it does no work, so it can run before each draw;
// bFull reads text and files again for an unchanged key, whose data may have changed.
void CThumbnailTile::BeginDraw(bool bFull)
{
    if (!m_bPartsCreated)
        return;
    const int nIndex = GetFileIndex();
    const int nKey = nIndex < 0 ? -1 : m_list.GetShownFiles().GetKeyAt(nIndex);
    if (nKey != m_nFileKey) {
        m_nFileKey = nKey;
        // Forced, because the tile is often in the default mode already and SetCaptionMode would
        // then return with the old file's text in place.
        SetCaptionMode(m_spCaption->m_nDefaultMode, true);
        m_spPicture->SetString(u"Text", m_spCaption->GetString(u"Text"));
        m_spPicture->SetInt(u"Image Thumbnail Update Key", nKey);
        m_spPicture->SetInt(u"Image Show Stacks",
                            m_pView ? GetFileListModeServices().GetViewSetting(m_list, u"Show Fanned Thumbnails", 1)
                                    : 1);
        SetPictureFiles(true);
    }
    if (bFull) {
        m_spCaption->SetString(u"Text",
                               nIndex < 0 ? CWString() : GetFileListModeServices().GetThumbnailText(m_list, nIndex));
        SetPictureFiles(false);
    }
}

CWString CThumbnailTile::GetCaptionText() const
{
    return m_spCaption ? m_spCaption->GetString(u"Text") : CWString();
}

// Mode 0 is the list's own thumbnail text; the others are computed from the record and its files
// at each call. A tile without a file gives an empty text in every mode.
CWString CThumbnailTile::GetCaptionTextForMode(int nMode)
{
    const int nIndex = GetFileIndex();
    // In C++ the remainder of a negative number is negative, hence the added count: -1 becomes (-1
    // + 7) % 7 = 6, and 8 becomes 1.
    const int m = ((nMode % kTileCaptionModes) + kTileCaptionModes) % kTileCaptionModes;
    if (m == 0 || nIndex < 0)
        return nIndex < 0 ? CWString() : GetFileListModeServices().GetThumbnailText(m_list, nIndex);
    CMediaFile* pRecord = GetRecord();
    HVDB* pLibrary = m_list.GetLibrary();
    CMediaInfoArray files(pLibrary);
    if (pRecord && pRecord->GetSourceKind() == kSourceAggregate)
        pRecord->GetFiles(files);
    else if (pRecord)
        files.Append(pRecord->GetKey());
    // Starts false for an empty set, so no files don't count as all audio. The loop ends at the
    // first file of another type.
    bool bAllAudio = files.GetCount() > 0;
    for (int i = 0; i < files.GetCount() && bAllAudio; ++i)
        bAllAudio = TileFieldText(pLibrary, files.GetFileAt(i), u"Media Type") == u"Audio";

    // m is 1 to 6 here, as mode 0 has returned above. A new mode needs a case here and a higher
    // kTileCaptionModes.
    switch (m) {
    case 1: {
        // Adds up durations if every file is audio, else file sizes; one file of another type
        // switches the whole total to bytes.
        double dTotal = 0.0;
        for (int i = 0; i < files.GetCount(); ++i)
            dTotal += TileFieldNumber(pLibrary, files.GetFileAt(i), bAllAudio ? u"Duration" : u"File Size");
        const CWString strCount = FormatCount(files.GetCount(), u"File", u"s");
        const CWString strTotal = bAllAudio ? FormatDuration(static_cast<int64_t>(dTotal))
                                            : FormatByteSize(static_cast<int64_t>(dTotal));
        return CWString::FormatNew(u"%s  %s", strCount.GetString(), strTotal.GetString());
    }
    case 2:
        // The inner string is a temporary that lives until the end of the full expression, so its
        // GetString pointer holds for the outer call. Split into two statements, it would need a
        // named variable.
        return CWString::FormatNew(
            u"Plays: %s / file",
            CWString::FormatNew(u"%.1f", TileFieldNumber(pLibrary, pRecord, u"Number Plays")).GetString());
    case 3:
        return CWString::FormatNew(u"Played: %s", TileFieldText(pLibrary, pRecord, u"Last Played").GetString());
    case 4: {
        const double dRating = TileFieldNumber(pLibrary, pRecord, u"Rating");
        // Zero also stands for a missing record or field, as TileFieldNumber returns 0.0 for
        // those.
        if (dRating == 0.0)
            return u"Rating: no files rated";
        return CWString::FormatNew(u"Rating: %.1f stars", dRating);
    }
    case 5: {
        CDateTime date(TileFieldNumber(pLibrary, pRecord, u"Date"));
        if (bAllAudio && date.IsValid())
            date.SetDay(0);
        CWString strDate;
        date.FormatLocale(strDate);
        return CWString::FormatNew(u"Date: %s", strDate.GetString());
    }
    case 6: {
        int nBest = -1;
        double dBest = 0.0;
        for (int i = 0; i < files.GetCount(); ++i) {
            const double dPlays = TileFieldNumber(pLibrary, files.GetFileAt(i), u"Number Plays");
            // The strict comparison lets the first of equal files win and keeps out files with no
            // plays: counts 3, 7, 7 pick the second file, and all zeros leave nBest at -1.
            if (dPlays > dBest) {
                dBest = dPlays;
                nBest = i;
            }
        }
        if (nBest < 0)
            return u"Most Played: no file played";
        return CWString::FormatNew(u"Most Played: %s",
                                   TileFieldText(pLibrary, files.GetFileAt(nBest), u"Name").GetString());
    }
    default:
        return {};
    }
}

// Stores the wrapped mode, so a caller can pass the current mode plus one without a range check: 6
// + 1 becomes 0. The same mode again is skipped unless bForce is set, which saves reading the
// fields of all files.
void CThumbnailTile::SetCaptionMode(int nMode, bool bForce)
{
    if (!m_spCaption)
        return;
    const int m = ((nMode % kTileCaptionModes) + kTileCaptionModes) % kTileCaptionModes;
    if (!bForce && m == m_spCaption->m_nCurrentMode)
        return;
    m_spCaption->m_nCurrentMode = m;
    m_spCaption->SetString(u"Text", GetCaptionTextForMode(m));
}

void CThumbnailTile::Draw(HDC hDC, bool bHighlighted, bool bHot)
{
    if (!m_bPartsCreated || m_rcTile.Width() <= 0)
        return;
    const VXListColours& colours = m_list.Colours();
    if (VXViewItem* pItem = m_list.GetItemByIndex(m_nRow))
        DrawItemSelection(m_list, hDC, pItem, bHighlighted, m_rcTile, bHot);
    // Colours are set at each draw, as the highlight comes in as an argument and is not kept in
    // the tile.
    m_spCaption->SetInt(u"Text Color", static_cast<int>(bHighlighted ? colours.selectedText : colours.text));
    m_spCaption->SetInt(u"Text Hilight Color", static_cast<int>(colours.emphasisedText));
    if (m_bButtonsShown) {
        for (VXTileButtonItem* pButton : GetButtons()) {
            pButton->SetInt(u"Text Color", static_cast<int>(bHighlighted ? colours.selectedText : colours.text));
            pButton->SetInt(u"Text Hilight Color", static_cast<int>(colours.emphasisedText));
        }
    }
    const VXPoint ptCursor = m_list.GetPaintCursor();
    // The order matters: the strip blends over the picture, and the button texts go on top of the
    // strip.
    m_spPicture->PaintTo(hDC);
    m_spStrip->PaintTo(hDC);
    m_spCaption->PaintTo(hDC);
    for (VXTileButtonItem* pButton : GetButtons())
        pButton->PaintTo(hDC, ptCursor);

    IFileListModeServices& services = GetFileListModeServices();
    const int nIndex = GetFileIndex();
    if (nIndex >= 0) {
        // The overlay is a square in the picture's lower left corner, one pixel in from the left.
        // A picture 200 wide gets one of 50 x 50.
        const int nSide = GetTileOverlaySide(m_rcPicture.Width());
        const VXRect rcOverlay(m_rcPicture.left + 1, m_rcPicture.bottom - nSide, m_rcPicture.left + 1 + nSide,
                               m_rcPicture.bottom);
        services.DrawStateOverlay(m_list, hDC, nIndex, rcOverlay);
    }
    // The factory keeps a stack helper only while the indicator is switched on, so its presence
    // serves as the switch here.
    if (m_factory.GetStackHelper() && m_nFileKey != -1)
        services.DrawStackIndicator(m_list, hDC, m_nFileKey, m_rcPicture);
}

// The buttons can be visible before this turns true: the tile tracker decides when they show, the
// entry tick when they answer.
bool CThumbnailTile::CanUseButtons() const
{
    return m_tileTracker.IsInside() && GetTickCount64() - m_nTileEnteredTick >= kTileButtonDelayMs;
}

// Does nothing while the tile's menu is up, so the buttons stay in place although the pointer has
// moved off to the menu.
void CThumbnailTile::Animate(VXPoint ptCursor, bool bOverWindow, uint32_t /*nElapsedMs*/)
{
    if (m_bMenuShowing || !m_bPartsCreated)
        return;
    const bool bCancel = !bOverWindow;
    // Read before Update, which changes the inside state; comparing the two finds the moment of
    // entry and starts the button delay.
    const bool bWasInside = m_tileTracker.IsInside();
    const bool bTileFired = m_tileTracker.Update(bCancel, ptCursor.x, ptCursor.y);
    if (!bWasInside && m_tileTracker.IsInside())
        m_nTileEnteredTick = GetTickCount64();
    // The tracker can fire for a pointer that rests and for one that has left; IsInside tells
    // which, and Layout places or empties the buttons to match.
    if (bTileFired) {
        m_list.StartAnimation(kTileFadeMs, m_spStrip->GetRect());
        m_bButtonsShown = m_tileTracker.IsInside();
        Layout();
    }
    // Inside, each firing moves one mode on; outside, the caption goes back to its default mode.
    if (m_captionTracker.Update(bCancel, ptCursor.x, ptCursor.y)) {
        m_list.StartAnimation(kTileFadeMs, m_spCaption->GetRect());
        SetCaptionMode(m_captionTracker.IsInside() ? m_spCaption->m_nCurrentMode + 1 : m_spCaption->m_nDefaultMode,
                       false);
    }
    if (m_pictureTracker.Update(bCancel, ptCursor.x, ptCursor.y) && m_pictureTracker.IsInside() &&
        m_spPicture->GetFiles().GetCount() > 1) {
        m_list.StartAnimation(kTileFadeMs, m_spPicture->GetRect());
        m_spPicture->Advance();
    }
}

// Asks CanUseButtons first, as OnClick does before its buttons, so no hand appears over a button
// that would not answer yet.
LPCWSTR CThumbnailTile::GetCursorName(VXPoint pt)
{
    if (!CanUseButtons())
        return nullptr;
    for (VXSkinItem* pChild : m_apChildren) {
        if (pChild->GetInt(u"Enabled", 1) && pChild->GetInt(u"Visible", 1) && pChild->HitTest(pt, true) &&
            pChild->GetCursor(pt) == kTileCursorHand)
            return IDC_HAND;
    }
    return nullptr;
}

// A tile without a row selects the whole list. A row already selected is left alone, so a button
// pressed on one of several selected rows keeps the others selected.
void CThumbnailTile::SelectRow()
{
    if (m_nRow == -1) {
        m_list.SelectAll(1);
        return;
    }
    VXViewItem* pItem = m_list.GetItemByIndex(m_nRow);
    if (!pItem || pItem->IsSelected())
        return;
    m_list.SelectItem(pItem, 0, 1, 0);
    m_list.SetCaretItem(pItem, 1, 0);
}

// Shows the translated texts but acts on the index, so aTranslated must keep the order of
// m_aCategoryTexts. A choice outside the list is ignored.
void CThumbnailTile::ChooseCategoryFromMenu(VXPoint pt)
{
    POINT ptScreen{pt.x, pt.y};
    ClientToScreen(m_list.GetHwnd(), &ptScreen);
    CWStringArray aTranslated;
    for (int i = 0; i < m_aCategoryTexts.GetCount(); ++i)
        aTranslated.Add(Translate(m_aCategoryTexts.GetAt(i)));
    const int nChoice = GetFileListModeServices().ChooseFromMenu(m_list, aTranslated, ptScreen);
    if (nChoice >= 0 && nChoice < 1000 && nChoice < m_aCategoryTexts.GetCount())
        GetFileListModeServices().ApplyBrowseCategory(m_list, m_nFileKey, nChoice);
}

// The stack indicator is tested before CanUseButtons and so answers without the delay. A 0 means
// that no part of the tile took the click.
int CThumbnailTile::OnClick(VXPoint pt)
{
    if (!m_bPartsCreated)
        return 0;
    IFileListModeServices& services = GetFileListModeServices();
    CMediaFile* pRecord = GetRecord();
    const bool bLibraryRecord = pRecord && pRecord->GetSourceKind() == kSourceLibrary;
    if (bLibraryRecord && services.GetProductOption(kTileStackOption) &&
        services.GetViewSetting(m_list, u"Show Stack Indicator", 0) != 0 &&
        services.HitTestStackIndicator(m_list, m_nFileKey, m_rcPicture, pt)) {
        // The view the list is in reloads, as after the stack column's click: the members a
        // closed stack hid come in, and those of a stack closed now go.
        if (services.ToggleStack(m_list, m_nFileKey))
            PostHVCommandArgs(HVC_UPDATE_VIEW, kTileUpdateContent, -1, m_list.GetHwnd());
        return 1;
    }
    if (!CanUseButtons())
        return 0;
    // A button that Layout left out has an empty rectangle and is ruled out by its width.
    auto on = [&pt](const std::unique_ptr<VXTileButtonItem>& spButton) {
        return spButton && spButton->GetRect().Width() > 0 && spButton->HitTest(pt, true);
    };
    if (on(m_spPlay)) {
        // Each button selects the row before it acts, since OpenFiles, the posted command and
        // ShowMenuAt are given no row.
        SelectRow();
        const bool bPlay = bLibraryRecord && services.IsDoubleClickPlay(m_list, m_list.GetActionIndex());
        m_list.OpenFiles(false, bPlay ? 1 : 0);
        return 1;
    }
    if (on(m_spTag)) {
        SelectRow();
        ::PostMessageW(m_list.GetHwnd(), WM_HVCOMMAND, kTileCommandProperties, 0);
        return 1;
    }
    if (on(m_spMenu)) {
        SelectRow();
        // The flag spans the call so that an Animate arriving while the menu is up returns at
        // once. It must be cleared afterwards, or the tile would stop reacting to the pointer.
        m_bMenuShowing = true;
        POINT ptScreen{pt.x, pt.y};
        ClientToScreen(m_list.GetHwnd(), &ptScreen);
        m_list.ShowMenuAt(ptScreen);
        m_bMenuShowing = false;
        return 1;
    }
    if (on(m_spView)) {
        SelectRow();
        ChooseCategoryFromMenu(pt);
        return 1;
    }
    for (size_t i = 0; i < m_aspCategoryButtons.size(); ++i) {
        if (on(m_aspCategoryButtons[i])) {
            SelectRow();
            // Button i carries category i, as Layout fills both in the same order.
            services.ApplyBrowseCategory(m_list, m_nFileKey, static_cast<int>(i));
            return 1;
        }
    }
    return 0;
}

// ---- The factory

CThumbnailTileFactory::CThumbnailTileFactory(CZNFileListCtrl& list, IFileListView* pView) : m_list(list), m_pView(pView)
{
}

// Defined here for the same reason as the tile's destructor: the header only declares the two
// stack classes.
CThumbnailTileFactory::~CThumbnailTileFactory() = default;

// Each tile keeps a reference to this factory and reads its font and heights, so the factory must
// outlive its tiles.
std::unique_ptr<VXListPresenter> CThumbnailTileFactory::CreatePresenter()
{
    ++m_nCreated;
    return std::make_unique<CThumbnailTile>(*this, m_list, m_pView);
}

// Runs before the tiles are used in an update. The font is remade only when there is none yet or
// the list's font handle has changed; the stack settings are read again each time.
void CThumbnailTileFactory::OnUpdateStart()
{
    const HFONT hBase = m_list.GetFont();
    if (!m_captionFont.Get() || hBase != m_hFontBase) {
        m_hFontBase = hBase;
        LOGFONTW logFont{};
        if (hBase)
            GetObjectW(hBase, sizeof(logFont), &logFont);
        // Makes the caption 20 percent heavier than the list font: 400 becomes 480. A weight of 0,
        // also the case without a list font, counts as 400.
        logFont.lfWeight = (logFont.lfWeight > 0 ? logFont.lfWeight : 400) * 120 / 100;
        m_captionFont.CreateFontIndirect(logFont);
        // A fallback height, replaced below by the caption font's own if a DC and its metrics can
        // be had.
        m_nLineHeight = MeasureText(std::u16string_view(), nullptr, DT_SINGLELINE, 256).cy;
        if (const HDC hDC = CreateCompatibleDC(nullptr)) {
            const HGDIOBJ hOld = SelectObject(hDC, m_captionFont.Get());
            TEXTMETRICW metrics{};
            if (GetTextMetricsW(hDC, &metrics) && metrics.tmHeight > 0)
                m_nLineHeight = metrics.tmHeight;
            // The old font goes back first, so the caption font is not still selected in a DC that
            // is being deleted.
            SelectObject(hDC, hOld);
            DeleteDC(hDC);
        }
    }
    IFileListModeServices& services = GetFileListModeServices();
    m_bStackIndicator = services.GetProductOption(kTileStackOption) &&
                        services.GetViewSetting(m_list, u"Show Stack Indicator", 0) != 0;
    // Helper and indicator are made and dropped together, so a tile that finds one can count on
    // the other.
    if (m_bStackIndicator && !m_spStackHelper) {
        m_spStackHelper = std::make_unique<CFileStackHelper>(m_list.GetLibrary());
        m_spStackIndicator = std::make_unique<CStackIndicator>(m_list.GetLibrary());
    } else if (!m_bStackIndicator) {
        m_spStackHelper.reset();
        m_spStackIndicator.reset();
    }
}
