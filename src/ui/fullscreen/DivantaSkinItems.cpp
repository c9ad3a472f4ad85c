/*
 * Draws a skin's free pictures, videos and captions, and holds the helpers that place them, expand
 * their text and dress lists and menus. On each frame the painter matches every item against the
 * current path, resolves its file or caption and its rectangle, and renders a new picture only
 * when one of these changed. The cached picture is then blended with the opacity and scale that
 * its effect's elapsed time gives. Items that vanish move to a shared leaving list, which is drawn
 * at the end of DrawTexts, so DrawTexts must follow the picture passes of the same frame. Any
 * running effect or video asks the engine for another frame.
 */
#include "ui/fullscreen/DivantaSkinItems.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "core/DateTime.h"
#include "core/NumberText.h"
#include "core/TextCleanup.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "playback/directshow/VideoTexturePlayer.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/tools/Image.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/kit/Menu.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaListEffects.h"
#include "ui/fullscreen/DivantaSkin.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/render3d/DXCore.h"

namespace {

constexpr char16_t kLocationField[] = u"[Location]";
constexpr char16_t kGenericLocation[] = u"Generic";
constexpr int kProgramNameText = 3;
constexpr double kPictureEffectMs = 500.0;
constexpr double kTextEffectMs = 250.0;
// The values of a picture's nStyle that get special handling: 1 is a still picture on the faint
// ground, 2 a bare video, 3 a video on that ground. Any other value is drawn as a plain still
// picture without an effect.
constexpr int kBoxStyle = 1;
constexpr int kVideoStyle = 2;
constexpr int kVideoBoxStyle = 3;
// White at 30 of 255, premultiplied.
constexpr uint32_t kBoxGround = 0x1E1E1E1EU;

// Pairs the product text that names a top-level section with the fixed word used in skin file
// names, so a file name does not depend on how the section is worded on screen.
struct SSectionKeyword {
    int nProductText;
    const char16_t* pszKeyword;
};
constexpr SSectionKeyword kSectionKeywords[] = {
    {kDivantaPlayingNowText, u"Playing Now"}, {kDivantaAudioText, u"Audio"},
    {kDivantaImagesText, u"Images"},          {kDivantaVideoText, u"Video"},
    {kDivantaPlaylistsText, u"Playlist"},     {kDivantaDiscText, u"CD & DVD"},
    {kDivantaTelevisionText, u"TV"},
};

// Replaces every occurrence, whatever its case, through the multi-pair replace with a single pair.
void ReplaceAllNoCase(CWString& strText, std::u16string_view svField, const CWString& strBy)
{
    // The view need not end in a null, and the replace takes plain pointers, so the field is
    // copied into a string that lives until the call is done.
    const std::u16string strField(svField);
    const char16_t* const apszField[] = {strField.c_str()};
    const char16_t* const apszBy[] = {strBy.GetString()};
    (void)strText.ReplaceMulti(apszField, apszBy, 1, ECase::Insensitive);
}

// The free items follow the focused navigation button too: its name is the path's last element.
CWStringArray CurrentPath(bool bWithButton)
{
    // Empty elements are dropped, so doubled or trailing backslashes do not shift the positions
    // that callers index from either end.
    CWStringArray astrPath;
    (void)astrPath.Split(GetDivantaCurrentItem().GetPathText(bWithButton).View(), u"\\", false, ESplitEmpty::DropAll);
    return astrPath;
}

// The name is empty when there is no player or no current zone, so a "[zone]" field then simply
// disappears from its caption.
CWString CurrentZoneName()
{
    const CHVPlayerCore* pPlayer = GetPlayerCore();
    const CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
    return pZone ? pZone->GetZoneName(false) : CWString();
}

// The tallest font, up to three quarters of the rectangle's height, in which the whole text fits
// the rectangle's width; the caller deletes it.
HFONT MakeFittedFont(HDC hdc, const CWString& strText, const VXRect& rc)
{
    constexpr int kSmallestHeight = 6;
    int nHeight = std::max(kSmallestHeight, rc.Height() * 3 / 4);
    for (;;) {
        // A negative height asks GDI for the character height rather than the cell height, which
        // includes internal leading. 700 is the bold weight.
        HFONT hFont = CreateFontW(-nHeight, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
        // The smallest height ends the search even if the text is still too wide, and a failed
        // creation returns null, so the caller must be ready for both.
        if (nHeight <= kSmallestHeight || !hFont)
            return hFont;
        SIZE size{0, 0};
        // The old font goes back into the context before the trial font is deleted, because GDI
        // does not delete an object that is still selected.
        const HGDIOBJ hOld = SelectObject(hdc, hFont);
        (void)GetTextExtentPoint32W(hdc, reinterpret_cast<LPCWSTR>(strText.GetString()), strText.GetLength(), &size);
        (void)SelectObject(hdc, hOld);
        if (size.cx <= rc.Width())
            return hFont;
        (void)DeleteObject(hFont);
        // Jumps near the fitting height by proportion instead of stepping by one. A text 320 wide
        // at height 30 in a rectangle 200 wide goes on with min(29, 18) = 18. The minus one
        // guarantees progress when the proportion rounds back to the same height.
        nHeight = std::max(kSmallestHeight, std::min(nHeight - 1, int(int64_t(nHeight) * rc.Width() / size.cx)));
    }
}

// The part of the rectangle a picture of the size takes: all of it, or with its aspect kept the
// largest centred part of that shape.
RECT FittedRect(const RECT& rc, int nWidth, int nHeight, bool bKeepAspect)
{
    const int w = int(rc.right - rc.left), h = int(rc.bottom - rc.top);
    if (!bKeepAspect || nWidth <= 0 || nHeight <= 0 || w <= 0 || h <= 0)
        return rc;
    // Fits the width first and falls back to the height. For a 400x300 picture in a 200x100
    // rectangle the height would be 150, which is over 100, so the result is 133x100, placed 33
    // from the left. The 64-bit products keep large sizes from overflowing.
    int nFitWidth = w, nFitHeight = int(int64_t(w) * nHeight / nWidth);
    if (nFitHeight > h) {
        nFitHeight = h;
        nFitWidth = int(int64_t(h) * nWidth / nHeight);
    }
    const int x = int(rc.left) + (w - nFitWidth) / 2, y = int(rc.top) + (h - nFitHeight) / 2;
    return RECT{x, y, x + nFitWidth, y + nFitHeight};
}

} // namespace

// A skin picture that is a video ("Style" 2 and 3): the file plays silently in a loop, each frame
// kept for the drawing thread to take.
class CDivantaSkinVideo final : public IVideoTextureHolder {
public:
    explicit CDivantaSkinVideo(const CWString& strFile)
    {
        // The player is made in the constructor's body, when the lock and the frame buffer already
        // exist, since it gets a pointer to this holder and may call back through it.
        m_spPlayer = std::make_unique<CVideoTexturePlayer>(this, strFile);
    }
    // The player is ended while this object is still whole, so a last callback still finds the
    // overrides and the members it uses.
    ~CDivantaSkinVideo() override { m_spPlayer.reset(); }
    CDivantaSkinVideo(const CDivantaSkinVideo&) = delete;
    CDivantaSkinVideo& operator=(const CDivantaSkinVideo&) = delete;

    bool CreateVideoTexture(int nWidth, int nHeight) override
    {
        // No real texture is made: frames are kept in ordinary memory, and the flag only answers
        // the player's questions about one.
        m_bHasTexture = nWidth > 0 && nHeight > 0;
        return m_bHasTexture;
    }
    bool HasVideoTexture() const override { return m_bHasTexture; }
    void ReleaseVideoTexture() override { m_bHasTexture = false; }
    bool CopyVideoFrame(const SMediaVideoFrame& frame) override
    {
        // Rejects a frame whose rows are shorter than four bytes per pixel, as the row copy would
        // read beyond them.
        if (frame.nWidth <= 0 || frame.nHeight <= 0 || frame.nStride < frame.nWidth * 4)
            return false;
        std::lock_guard lock(m_lock);
        m_anFrame.resize(size_t(frame.nWidth) * size_t(frame.nHeight));
        for (int y = 0; y < frame.nHeight; ++y) {
            // Rows are copied one by one because the source stride may include padding, while the
            // kept buffer is packed. With a width of 100 and a stride of 416, the last 16 bytes of
            // each row are left behind.
            uint32_t* pRow = m_anFrame.data() + size_t(y) * size_t(frame.nWidth);
            std::memcpy(pRow, frame.pPixels + size_t(y) * size_t(frame.nStride), size_t(frame.nWidth) * 4);
            // The video has no transparency of its own.
            for (int x = 0; x < frame.nWidth; ++x)
                pRow[x] |= 0xFF000000U;
        }
        m_nWidth = frame.nWidth;
        m_nHeight = frame.nHeight;
        // An untaken older frame is simply overwritten, so a slow painter skips frames instead of
        // queueing them.
        m_bNewFrame = true;
        return true;
    }
    // Called from the graph's end: the painter drops the video at its next frame.
    void ReleaseVideo() override { m_bDropped = true; }

    bool IsRunning() const { return m_spPlayer->IsPlaying() && !m_bDropped; }
    // The frame that came since the last call, as a picture of its own; null when none came.
    std::unique_ptr<VXPaintImage> TakeFrame()
    {
        std::lock_guard lock(m_lock);
        if (!m_bNewFrame)
            return nullptr;
        // Cleared before the picture is allocated, so a failed allocation loses this one frame and
        // the next call waits for a newer one.
        m_bNewFrame = false;
        auto spFrame = std::make_unique<VXPaintImage>();
        if (!spFrame->SetSize(m_nWidth, m_nHeight))
            return nullptr;
        std::copy(m_anFrame.begin(), m_anFrame.end(), spFrame->GetBits());
        return spFrame;
    }

private:
    std::atomic<bool> m_bHasTexture{false};
    std::atomic<bool> m_bDropped{false};
    std::mutex m_lock;
    std::vector<uint32_t> m_anFrame;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bNewFrame = false;
    // Last: it stops before the rest goes.
    std::unique_ptr<CVideoTexturePlayer> m_spPlayer;
};

void ParseRelativeRect(const CWString& strText, CDivantaRelativeRect& rect, const CWString& strDefaultReference)
{
    // The edges are zeroed first, so a text without exactly four numbers yields an empty rectangle
    // at the reference's top left corner. The reference name is still filled in that case.
    rect.fLeft = rect.fRight = rect.fTop = rect.fBottom = 0.0F;
    CWStringArray astrParts;
    (void)astrParts.Split(strText.View(), u"\\", false, ESplitEmpty::Keep);
    if (astrParts.GetCount() > 0 && astrParts[astrParts.GetCount() - 1].IsEmpty())
        astrParts.RemoveAt(astrParts.GetCount() - 1);
    // The last part holds the numbers and everything before it is the reference.
    // "Client\10,5,90,95" gives "Client" and the fractions 0.10, 0.05, 0.90 and 0.95. A text
    // without a backslash is read as numbers alone and takes the default reference.
    const CWString strNumbers = astrParts.GetCount() > 0 ? astrParts[astrParts.GetCount() - 1] : CWString();
    if (astrParts.GetCount() > 1) {
        astrParts.RemoveAt(astrParts.GetCount() - 1);
        rect.strReference = astrParts.Join(u"\\");
    } else {
        rect.strReference = strDefaultReference;
    }
    CWStringArray astrNumbers;
    (void)astrNumbers.Split(strNumbers.View(), u",", false, ESplitEmpty::Keep);
    if (astrNumbers.GetCount() != 4)
        return;
    const auto Fraction = [&astrNumbers](int i) { return float(TextToDouble(astrNumbers[i]) / 100.0); };
    // The text's order is left, top, right, bottom, which differs from the order in which the
    // struct declares its fields.
    rect.fLeft = Fraction(0);
    rect.fTop = Fraction(1);
    rect.fRight = Fraction(2);
    rect.fBottom = Fraction(3);
}

VXRect& ResolveRelativeRect(VXRect& rcOut, const VXRect& rcReference, const CDivantaRelativeRect& rect)
{
    const int w = rcReference.right - rcReference.left;
    const int h = rcReference.bottom - rcReference.top;
    // Adding a half before the cut rounds positive edges to the nearest pixel: 10 percent of 335
    // is 33.5 and becomes 34. Each edge is rounded by itself, so two items that share a fraction
    // of one reference meet without a gap.
    const auto Edge = [](int nSize, float fFraction) { return int(double(nSize) * double(fFraction) + 0.5); };
    rcOut = VXRect(Edge(w, rect.fLeft) + rcReference.left, Edge(h, rect.fTop) + rcReference.top,
                   Edge(w, rect.fRight) + rcReference.left, Edge(h, rect.fBottom) + rcReference.top);
    return rcOut;
}

CWString GetDivantaLocationKeyword(const CWString& strFirstElement)
{
    // An element that names none of the listed sections is returned unchanged and so serves as its
    // own keyword.
    for (const SSectionKeyword& section : kSectionKeywords)
        if (strFirstElement == GetProductText(section.nProductText))
            return CWString(section.pszKeyword);
    return strFirstElement;
}

CWString ExpandDivantaCaption(const CWStringArray& astrPath, const CWString& strText, int nCapitalization)
{
    CWString strOut = strText;
    // Each field is looked for before its value is fetched, so a caption without fields asks for
    // neither the clock nor the zone.
    const auto Has = [&strOut](const char16_t* pszField) {
        return strOut.IsNotEmpty() && strOut.FindNoCase(pszField) >= 0;
    };
    if (Has(u"[time]"))
        ReplaceAllNoCase(strOut, u"[time]", GetLocalTimeAsDate().GetClockText());
    if (Has(u"[location]")) {
        // The last element is left out, as the field names what lies above it: Audio, Albums, Jazz
        // gives "Audio > Albums". A path of one element gives an empty text.
        CWStringArray astrAbove = astrPath;
        if (astrAbove.GetCount() > 0)
            astrAbove.RemoveAt(astrAbove.GetCount() - 1);
        ReplaceAllNoCase(strOut, u"[location]", astrAbove.Join(u" > "));
    }
    if (Has(u"[view]")) {
        CWStringArray astrViews;
        // The program's name is the fall-back at the front. Audio, Albums, Jazz gives "Albums",
        // the last element but one, while a path of one element or none gives the program's name.
        astrViews.Add(GetProductText(kProgramNameText));
        for (int i = 0; i + 1 < astrPath.GetCount(); ++i)
            astrViews.Add(astrPath[i]);
        ReplaceAllNoCase(strOut, u"[view]", astrViews[astrViews.GetCount() - 1]);
    }
    if (Has(u"[zone]"))
        ReplaceAllNoCase(strOut, u"[zone]", CurrentZoneName());
    // Case is changed after the fields are filled, so the inserted names follow the caption's
    // capitalisation as well.
    if (nCapitalization == 1)
        strOut.MakeUpper();
    else if (nCapitalization == 2)
        strOut.MakeLower();
    CleanUpSeparators(strOut);
    return strOut;
}

int DrawListItem(const CDivantaStyle& style, HDC hdc, const CWString& strText, bool bSelected, const RECT& rc,
                 const RECT& rcMargins, const SDivantaItemText& text)
{
    const SDivantaSkinList& list = style.pSkin->GetList();
    (void)style.pTheme->DrawSkinItem(hdc, list.background, rc, bSelected ? 1 : 0);
    if (strText.IsEmpty())
        return 1;
    // Only all four margins at -1 stand for the list's own; a single -1 among others is used as a
    // real margin and widens that side by a pixel.
    const bool bOwnMargins = rcMargins.left == -1 && rcMargins.top == -1 && rcMargins.right == -1 &&
                             rcMargins.bottom == -1;
    const RECT& rcInside = bOwnMargins ? list.rcMargins : rcMargins;
    RECT rcText{rc.left + rcInside.left, rc.top + rcInside.top, rc.right - rcInside.right, rc.bottom - rcInside.bottom};
    const uint32_t nColor = bSelected ? list.nSelectedTextColor : list.nTextColor;
    const COLORREF crDefault = bSelected ? text.crSelectedText : text.crText;
    // The font belongs to the layout and the context to the caller, so the old font is put back
    // below. The background mode and text colour stay changed.
    HGDIOBJ hOldFont = SelectObject(hdc, style.pTheme->GetLayout().GetFont(text.nFont));
    (void)SetBkMode(hdc, TRANSPARENT);
    (void)SetTextColor(hdc, nColor == kDivantaNoColor ? crDefault : COLORREF(nColor));
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strText.GetString()), -1, &rcText,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | (text.bEllipsis ? DT_END_ELLIPSIS : 0));
    (void)SelectObject(hdc, hOldFont);
    return 1;
}

namespace {

// A copy of the skin item's picture for the menu to keep; null for none.
std::unique_ptr<CVXImage> CopyMenuPicture(const CDivantaSkinItem& item)
{
    if (item.IsEmpty() || item.GetImage()->IsEmpty())
        return nullptr;
    // The file is loaded a second time, so the menu owns its picture and does not depend on the
    // lifetime of the skin's.
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    if (!spImage || !spImage->LoadFile(item.strBitmap.View()))
        return nullptr;
    return spImage;
}

} // namespace

void StyleDivantaMenu(VXMenu& menu, const CDivantaStyle& style)
{
    const CDivantaSkin& skin = *style.pSkin;
    // The menu's sizes come from the layout's fonts: the theme's font of the name is the layout's.
    const CDivantaLayout& layout = style.pTheme->GetLayout();
    menu.SetBackImage(CopyMenuPicture(skin.GetMenuBackground()));
    const std::shared_ptr<const CVXImage> spItem = CopyMenuPicture(skin.GetMenuItem());
    menu.SetItemImages(spItem, spItem, 1);
    menu.SetFont(style.pTheme->GetFont(u"Font: Medium"));
    menu.skinned = true;
    const auto colour = [](uint32_t nColor) { return COLORREF(nColor); };
    menu.SetColors(colour(skin.GetMenuTextColor()), COLORREF(-1), COLORREF(-1), colour(skin.GetMenuSelectedTextColor()),
                   COLORREF(-1), COLORREF(-1), 0, false, false, true);
    const RECT& rcMargins = skin.GetMenuItemMargins();
    // Top and bottom margins of 4 around a text height of 22 give rows of 30.
    menu.itemHeight = rcMargins.top + rcMargins.bottom + layout.GetTextHeight(kDivantaMediumFont);
    menu.itemSpacing = skin.GetMenuItemSpacing();
    // The rectangle type carries four separate insets here, not two corners.
    menu.textInset = VXRect(rcMargins.left, rcMargins.top, rcMargins.right, rcMargins.bottom);
}

SDivantaItemLook GetDivantaItemLook(EDivantaItemEffect eEffect, double dElapsedMs, double dDurationMs)
{
    // The progress runs from 0 to 1 and stays at 1 afterwards; a duration of zero or less counts
    // as finished at once, which also avoids the division. A ZoomIn 125 ms into 500 ms gives 0.25
    // for both opacity and scale.
    const double t = dDurationMs <= 0.0 ? 1.0 : std::clamp(dElapsedMs / dDurationMs, 0.0, 1.0);
    SDivantaItemLook look;
    look.bDone = t >= 1.0;
    switch (eEffect) {
    case EDivantaItemEffect::None:
        // Without an effect the look keeps its defaults, full opacity and scale, whatever the time
        // says.
        look.bDone = true;
        break;
    case EDivantaItemEffect::FadeIn:
        look.dOpacity = t;
        break;
    case EDivantaItemEffect::ZoomIn:
        look.dOpacity = look.dScale = t;
        break;
    case EDivantaItemEffect::FadeOut:
        look.dOpacity = 1.0 - t;
        break;
    case EDivantaItemEffect::Shrink:
        look.dOpacity = look.dScale = 1.0 - t;
        break;
    }
    return look;
}

CDivantaSkinItemPainter::CDivantaSkinItemPainter(CDivantaTheme* pTheme) : m_pTheme(pTheme)
{
}

CDivantaSkinItemPainter::~CDivantaSkinItemPainter() = default;

void CDivantaSkinItemPainter::Reset()
{
    // The shown items are matched to the skin's by index alone, so entries kept over a change of
    // skin would be paired with unrelated items.
    m_mapExists.clear();
    m_aPictures.clear();
    m_aTexts.clear();
    m_aLeaving.clear();
}

bool CDivantaSkinItemPainter::FileExists(const CWString& strPath)
{
    const auto it = m_mapExists.find(strPath);
    if (it != m_mapExists.end())
        return it->second;
    // With the error code the check does not throw for an unreadable path; it yields false, and
    // that answer is cached until Reset like any other.
    std::error_code error;
    const bool bExists = std::filesystem::is_regular_file(std::filesystem::path(strPath.ToUtf8()), error);
    m_mapExists.emplace(strPath, bExists);
    return bExists;
}

CWString CDivantaSkinItemPainter::ResolveImagePath(const CWString& strPath)
{
    // A name without the field is returned as it is, without a check that the file exists.
    if (strPath.IsEmpty() || strPath.FindNoCase(kLocationField) < 0)
        return strPath;
    // The focused button is left out here, unlike in the matching of items, so the section comes
    // from the open level alone.
    const CWStringArray astrPath = CurrentPath(false);
    CWString strSection = strPath;
    ReplaceAllNoCase(strSection, kLocationField,
                     GetDivantaLocationKeyword(astrPath.GetCount() > 0 ? astrPath[0] : CWString()));
    if (FileExists(strSection))
        return strSection;
    CWString strGeneric = strPath;
    ReplaceAllNoCase(strGeneric, kLocationField, CWString(kGenericLocation));
    return FileExists(strGeneric) ? strGeneric : CWString();
}

VXRect CDivantaSkinItemPainter::ItemRect(const CWString& strRect) const
{
    CDivantaRelativeRect relative;
    ParseRelativeRect(strRect, relative, CWString(u"Client"));
    VXRect rc;
    return ResolveRelativeRect(rc, m_pTheme->GetLayout().GetItemRect(relative.strReference), relative);
}

void CDivantaSkinItemPainter::Leave(SShown& shown, EDivantaItemEffect eEffect, double dDurationMs)
{
    // An item that is out of place comes here on every frame. The first call moves its picture to
    // the leaving list and resets the entry; later calls find no picture and add nothing.
    if (shown.spPicture) {
        // The copy shares the picture and any video player, which therefore live on until the
        // leaving entry is erased.
        SShown leaving = shown;
        leaving.eEffect = eEffect;
        leaving.dDurationMs = dDurationMs;
        leaving.since.Restart();
        m_aLeaving.push_back(std::move(leaving));
    }
    shown = SShown();
}

void CDivantaSkinItemPainter::Show(SShown& shown, std::shared_ptr<VXPaintImage> spPicture, EDivantaItemEffect eEffect,
                                   double dDurationMs)
{
    // Sets only the picture and its effect and restarts the clock. The text shown, the rectangle
    // and the opacity are the caller's to set.
    shown.spPicture = std::move(spPicture);
    shown.eEffect = eEffect;
    shown.dDurationMs = dDurationMs;
    shown.since.Restart();
}

void CDivantaSkinItemPainter::NoteMoving(bool bMoving) const
{
    if (bMoving)
        m_pTheme->GetEngine().NoteSceneMoving();
}

bool CDivantaSkinItemPainter::Blend(HDC hdc, SShown& shown)
{
    const SDivantaItemLook look = GetDivantaItemLook(shown.eEffect, shown.since.ElapsedMs(), shown.dDurationMs);
    // A finished effect becomes None, so later frames draw the picture at full size without
    // looking at the clock. For a leaving picture that would mean full opacity again, which is why
    // it must be erased in the pass that reports it done.
    if (look.bDone)
        shown.eEffect = EDivantaItemEffect::None;
    if (shown.spPicture)
        BlendDivantaPicture(hdc, *shown.spPicture, shown.rc, look.dOpacity, look.dScale, shown.nAlpha);
    return look.bDone;
}

void CDivantaSkinItemPainter::DrawPictures(HDC hdc, int bBackground)
{
    const CWStringArray astrPath = CurrentPath(true);
    const auto& apictures = m_pTheme->GetSkin().GetPictures();
    // Both passes resize to the full list, and each skips the other's items by index, so the
    // entries of one pass survive the other.
    m_aPictures.resize(apictures.size());
    for (size_t i = 0; i < apictures.size(); ++i) {
        const CDivantaBitmapItem& picture = apictures[i];
        // Both sides are reduced to yes or no first, as any non-zero value marks a background.
        if ((picture.nBackground != 0) != (bBackground != 0))
            continue;
        SShown& shown = m_aPictures[i];
        if (!MatchLocationPattern(picture.strLocation, astrPath)) {
            Leave(shown, EDivantaItemEffect::Shrink, kPictureEffectMs);
            continue;
        }
        const CWString strPath = ResolveImagePath(picture.strTemplate);
        // Leaving also resets the rectangle, so a changed file is redrawn below even though the
        // test there looks only at the place. The new name is stored afterwards because the reset
        // would wipe it.
        if (strPath != shown.strShows)
            Leave(shown, EDivantaItemEffect::Shrink, kPictureEffectMs);
        shown.strShows = strPath;
        const VXRect rc = ItemRect(picture.strRect);
        if (picture.nStyle == kVideoStyle || picture.nStyle == kVideoBoxStyle) {
            ShowVideo(picture, shown, rc);
        } else if (rc != shown.rc) {
            // The place is recorded before drawing, so a picture that fails to draw is not tried
            // again on each frame, only when its file or place changes.
            shown.rc = rc;
            // A copy of just the layout part of the item, so the resolved file can stand in for
            // the template without changing the skin.
            CDivantaLayoutItem item = static_cast<const CDivantaLayoutItem&>(picture);
            item.strBitmap = strPath;
            auto spPicture = std::make_shared<VXPaintImage>();
            const bool bBox = picture.nStyle == kBoxStyle;
            if (!rc.IsRectEmpty() && spPicture->SetSize(rc.Width(), rc.Height())) {
                spPicture->Clear();
                // A box's picture lies on a faint white ground.
                if (bBox)
                    std::fill_n(spPicture->GetBits(), size_t(rc.Width()) * size_t(rc.Height()), kBoxGround);
                RECT rcPicture{0, 0, rc.Width(), rc.Height()};
                if (picture.nMaintainAspectRatio && strPath.IsNotEmpty()) {
                    const CDivantaPicture image(strPath);
                    // The frames lie side by side in the file, so the shape is that of one frame:
                    // 400 wide with 2 frames counts as 200. A frame count of 0 is taken as 1.
                    rcPicture = FittedRect(rcPicture, image.GetWidth() / std::max(1, item.nFrames), image.GetHeight(),
                                           true);
                }
                if (m_pTheme->DrawSkinItem(spPicture->GetDC(), item, rcPicture, 0))
                    Show(shown, std::move(spPicture), bBox ? EDivantaItemEffect::ZoomIn : EDivantaItemEffect::None,
                         kPictureEffectMs);
            }
        }
        NoteMoving(!Blend(hdc, shown));
    }
}

void CDivantaSkinItemPainter::ShowVideo(const CDivantaBitmapItem& picture, SShown& shown, const VXRect& rc)
{
    const bool bBox = picture.nStyle == kVideoBoxStyle;
    if (!shown.spVideo && shown.strShows.IsNotEmpty() && !rc.IsRectEmpty())
        shown.spVideo = std::make_shared<CDivantaSkinVideo>(shown.strShows);
    if (rc != shown.rc) {
        shown.rc = rc;
        shown.nAlpha = picture.nAlpha;
        // The last picture is kept through a change of place and blended into the new rectangle
        // until the next frame is rendered at the new size.
        Show(shown, shown.spPicture, bBox ? EDivantaItemEffect::ZoomIn : EDivantaItemEffect::None, kPictureEffectMs);
    }
    if (!shown.spVideo)
        return;
    if (!shown.spVideo->IsRunning()) {
        // A file that does not play, or cannot go round again, leaves its last frame.
        shown.spVideo.reset();
        return;
    }
    // Asked for even when no new frame has come, since frames are only picked up by painting;
    // without it the video would stand still.
    NoteMoving(true);
    const std::unique_ptr<VXPaintImage> spFrame = shown.spVideo->TakeFrame();
    auto spPicture = std::make_shared<VXPaintImage>();
    if (!spFrame || rc.IsRectEmpty() || !spPicture->SetSize(rc.Width(), rc.Height()))
        return;
    spPicture->Clear();
    if (bBox)
        std::fill_n(spPicture->GetBits(), size_t(rc.Width()) * size_t(rc.Height()), kBoxGround);
    const RECT rcFrame = FittedRect(RECT{0, 0, rc.Width(), rc.Height()}, spFrame->GetWidth(), spFrame->GetHeight(),
                                    picture.nMaintainAspectRatio != 0);
    // The blend follows the source's own alpha, which was set to opaque for each pixel, so the
    // frame fully covers its part and the ground shows only around it.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    (void)AlphaBlend(spPicture->GetDC(), rcFrame.left, rcFrame.top, rcFrame.right - rcFrame.left,
                     rcFrame.bottom - rcFrame.top, spFrame->GetDC(), 0, 0, spFrame->GetWidth(), spFrame->GetHeight(),
                     blend);
    shown.spPicture = std::move(spPicture);
}

std::shared_ptr<VXPaintImage> CDivantaSkinItemPainter::MakeTextPicture(const CDivantaTextItem& text,
                                                                       const CWString& strCaption, const VXRect& rc)
{
    auto spPicture = std::make_shared<VXPaintImage>();
    if (!spPicture->SetSize(rc.Width(), rc.Height()))
        return nullptr;
    spPicture->Clear();
    HDC hdc = spPicture->GetDC();
    CDivantaLayout& layout = m_pTheme->GetLayout();
    // The size text is evaluated against the rectangle's height, so a caption can grow with its
    // place.
    const int nHeight = layout.GetSkinLayout().EvaluateSize(text.strSize, rc.Height());
    HFONT hFont = nullptr;
    bool bOwnFont = false;
    // A height equal to one of these two layout fonts borrows that font. Only a font made here is
    // marked as owned and deleted at the end.
    if (nHeight > 0 && (nHeight == layout.GetTextHeight(2) || nHeight == layout.GetTextHeight(3))) {
        hFont = layout.GetFont(nHeight == layout.GetTextHeight(2) ? 2 : 3);
    } else {
        // A height of 0 or less fits the rectangle, the whole caption in its width.
        hFont = nHeight > 0 ? CreateFontW(-nHeight, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, nullptr)
                            : MakeFittedFont(hdc, strCaption, rc);
        bOwnFont = true;
    }
    // Alignment 1 is right and 2 is centred; every other value is left.
    const UINT nFormat = text.nAlignment == 1   ? DT_RIGHT | DT_VCENTER | DT_SINGLELINE
                         : text.nAlignment == 2 ? DT_CENTER | DT_VCENTER | DT_SINGLELINE
                                                : DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    (void)SetBkMode(hdc, TRANSPARENT);
    (void)SetTextColor(hdc, text.nColor == kDivantaNoColor ? RGB(255, 255, 255) : COLORREF(text.nColor));
    RECT rcText{0, 0, rc.Width(), rc.Height()};
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strCaption.GetString()), -1, &rcText,
                    nFormat | DT_NOPREFIX | DT_END_ELLIPSIS);
    (void)SelectObject(hdc, hOld);
    if (bOwnFont)
        (void)DeleteObject(hFont);
    return spPicture;
}

void CDivantaSkinItemPainter::DrawTexts(HDC hdc)
{
    const CWStringArray astrPath = CurrentPath(true);
    const auto& atexts = m_pTheme->GetSkin().GetTexts();
    m_aTexts.resize(atexts.size());
    for (size_t i = 0; i < atexts.size(); ++i) {
        const CDivantaTextItem& text = atexts[i];
        SShown& shown = m_aTexts[i];
        const VXRect rc = ItemRect(text.strRect);
        // An empty rectangle is treated like a text that does not match, so no picture of zero
        // size is ever asked for.
        if (!MatchLocationPattern(text.strLocation, astrPath) || rc.IsRectEmpty()) {
            Leave(shown, EDivantaItemEffect::FadeOut, kTextEffectMs);
            continue;
        }
        // Expanded anew on each frame, as the clock, the path or the zone may have changed; the
        // picture is made again only if the result differs.
        const CWString strCaption = ExpandDivantaCaption(astrPath, text.strText, text.nCapitalization);
        if (strCaption != shown.strShows || rc != shown.rc) {
            shown.strShows = strCaption;
            shown.rc = rc;
            shown.nAlpha = text.nAlpha;
            // A changed caption replaces the old picture at once and fades in. The old one is not
            // sent to the leaving list, so the two do not overlap.
            Show(shown, MakeTextPicture(text, strCaption, rc), EDivantaItemEffect::FadeIn, kTextEffectMs);
        }
        NoteMoving(!Blend(hdc, shown));
    }
    // Drawn last, so pictures that left in either picture pass and texts that left just now all
    // appear over the current items.
    DrawLeaving(hdc);
}

void CDivantaSkinItemPainter::DrawLeaving(HDC hdc)
{
    // Drawing and removal share one pass: each entry is blended and dropped as soon as its effect
    // reports its end.
    std::erase_if(m_aLeaving, [hdc](SShown& leaving) { return Blend(hdc, leaving); });
    NoteMoving(!m_aLeaving.empty());
}
