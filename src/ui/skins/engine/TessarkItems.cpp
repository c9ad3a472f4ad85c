/*
 * Holds the behaviour of loaded skin items: region ownership, frame sizes, slider arithmetic and
 * lookup in a window's item set. A set files items into lists by kind, and code walking the slider
 * or info display list casts to that class, so an item's kind must match its class. A slider
 * stores no position number: SetPosition turns the value into the thumb's rectangle, and
 * GetPosition and GetFillRects work back from it. Info displays keep a template beside the shown
 * text, so each track is filled in from the original tokens.
 */
#include "ui/skins/engine/TessarkItems.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Text.h"
#include "platform/window/WindowRegion.h"

namespace {

// The index ties a token to its text: entry i is replaced by m_astrFields[i] of the track record,
// so both orders must change together.
constexpr const char16_t* kTrackTokens[kTrackInfoFields] = {
    u"ARTIST",   u"ALBUM",        u"NAME",           u"TRACK#",     u"GENRE",   u"YEAR",
    u"COMMENT",  u"ELAPSED_TIME", u"REMAINING_TIME", u"TOTAL_TIME", u"BITRATE", u"SAMPLE_RATE",
    u"CHANNELS", u"PN_POSITION",  u"PN_TRACKS",      u"COPYRIGHT",
};

} // namespace

HFONT CreateTessarkStyleFont(const CTessarkStyle& style)
{
    // Both tests are needed: ReadFont sets m_bHasFont even when the skin's face name is empty.
    if (!style.m_bHasFont || style.m_font.m_strFace.empty())
        return nullptr;
    const CWString strFace(style.m_font.m_strFace.c_str());
    return CreateFontW(style.m_font.m_nHeight, 0, 0, 0, style.m_font.m_nWeight, style.m_font.m_bItalic,
                       style.m_font.m_bUnderline, 0, 0, 0, 0, 0, 0, strFace.GetString());
}

CTessarkItem::~CTessarkItem()
{
    SetRegion(nullptr);
}

void CTessarkItem::SetRegion(HRGN hRegion)
{
    // The old region is deleted before the new one is stored, so the handle passed in must not be
    // the one already held. The item owns it from here on.
    if (m_hRegion)
        DeleteObject(m_hRegion);
    m_hRegion = hRegion;
}

void CTessarkItem::ShapeWindow(HWND hWnd) const
{
    if (!m_hRegion)
        return;
    // SetWindowRgn hands the region over to the system, so the window gets a copy and the item
    // keeps its own. CombineRgn needs an existing destination, hence the empty region first.
    HRGN hCopy = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(hCopy, m_hRegion, nullptr, RGN_COPY);
    SetWindowRgn(hWnd, hCopy, TRUE);
}

SIZE CTessarkItem::GetFrameSize() const
{
    if (!m_spImage)
        return SIZE{0, 0};
    // Frames lie side by side: an image 90 wide with 3 frames gives 30. The max keeps a frame
    // count of 0 from dividing by zero.
    return SIZE{m_spImage->GetWidth() / std::max(1, GetFrameCount()), m_spImage->GetHeight()};
}

// ---- Slider geometry

int CTessarkSlider::GetLength() const
{
    return m_nOrientation ? m_rect.bottom - m_rect.top : m_rect.right - m_rect.left;
}

void CTessarkSlider::SetPosition(double dPosition)
{
    const double dClamped = std::clamp(dPosition, 0.0, 1.0);
    const SIZE thumb = m_thumb.GetFrameSize();
    RECT& rc = m_thumb.m_rect;
    const int nLength = GetLength();
    if (m_nOrientation) {
        rc.left = static_cast<int>(m_rect.left + (m_rect.right - m_rect.left) / 2 - thumb.cx * 0.5);
        rc.right = rc.left + thumb.cx;
        // The offset runs from the track's start to the near edge of the thumb, so that the
        // thumb's centre marks the position. With length 100, thumb 20 and position 0.25 it is 25
        // - 10 = 15; at position 0 it is -10, and half the thumb overhangs the track.
        const int nOffset = static_cast<int>(std::round(dClamped * nLength - thumb.cy * 0.5));
        if (m_nAlign == eTessarkFromTop) {
            rc.top = m_rect.top + nOffset;
            rc.bottom = rc.top + thumb.cy;
        } else {
            rc.bottom = m_rect.bottom - nOffset;
            rc.top = rc.bottom - thumb.cy;
        }
        return;
    }
    rc.top = static_cast<int>(m_rect.top + (m_rect.bottom - m_rect.top) / 2 - thumb.cy * 0.5);
    rc.bottom = rc.top + thumb.cy;
    const int nOffset = static_cast<int>(std::round(dClamped * nLength - thumb.cx * 0.5));
    if (m_nAlign == eTessarkFromRight) {
        rc.right = m_rect.right - nOffset;
        rc.left = rc.right - thumb.cx;
    } else {
        rc.left = m_rect.left + nOffset;
        rc.right = rc.left + thumb.cx;
    }
}

double CTessarkSlider::GetPosition(const POINT* pPoint) const
{
    const RECT& rcThumb = m_thumb.m_rect;
    double dAlong = 0;
    if (m_nOrientation)
        dAlong = pPoint ? pPoint->y : rcThumb.top + (rcThumb.bottom - rcThumb.top) / 2;
    else
        dAlong = pPoint ? pPoint->x : rcThumb.left + (rcThumb.right - rcThumb.left) * 0.5;
    double dDistance = 0;
    // Distance is measured from the same end that SetPosition used, so m_nAlign has to fit the
    // orientation. For a track from 10 to 110 and a thumb centred at 35, aligned left, it is 25,
    // giving 0.25.
    switch (m_nAlign) {
    case eTessarkFromTop:
        dDistance = dAlong - m_rect.top;
        break;
    case eTessarkFromBottom:
        dDistance = m_rect.bottom - dAlong;
        break;
    case eTessarkFromRight:
        dDistance = m_rect.right - dAlong;
        break;
    default:
        dDistance = dAlong - m_rect.left;
        break;
    }
    const int nLength = GetLength();
    // A slider without length has no positions but its start.
    if (nLength <= 0)
        return 0.0;
    return std::clamp(dDistance / nLength, 0.0, 1.0);
}

void CTessarkSlider::GetFillRects(RECT& rcDest, POINT& ptSource) const
{
    const RECT& rcThumb = m_thumb.m_rect;
    const int nTrackWidth = m_rect.right - m_rect.left;
    rcDest = m_rect;
    // The filled look is taken one track width into the image, just past the first frame.
    ptSource = POINT{nTrackWidth, 0};
    switch (m_nAlign) {
    case eTessarkFromRight:
        rcDest.left = rcThumb.left;
        // Equals one track width plus the thumb's distance from the track's left edge. For a track
        // from 0 to 100 and a thumb at 70: 200 + 70 - 100 = 170.
        ptSource.x = 2 * nTrackWidth + rcThumb.left - m_rect.right;
        break;
    case eTessarkFromTop:
        rcDest.bottom = rcThumb.bottom;
        break;
    case eTessarkFromBottom:
        rcDest.top = rcThumb.bottom;
        ptSource.y = rcThumb.bottom - m_rect.top;
        break;
    default:
        rcDest.right = rcThumb.left;
        break;
    }
}

// ---- The item set

void CTessarkWindowItems::Clear()
{
    // Destroys the items, so pointers got earlier from HitTest or FindItem are dead afterwards.
    // The window name, parent name and owner stay.
    for (auto& list : m_aLists)
        list.clear();
    m_background.m_spImage.reset();
    m_background.SetRegion(nullptr);
    m_background.m_rect = RECT{};
    m_events.clear();
}

void CTessarkWindowItems::Add(std::unique_ptr<CTessarkItem> spItem)
{
    // Read before the pointer is moved away. The kind is used as an index without a check, so it
    // must be below eTessarkItemKinds.
    const int nKind = spItem->m_nKind;
    m_aLists[nKind].push_back(std::move(spItem));
}

CTessarkItem* CTessarkWindowItems::HitTest(POINT pt, int nList, int nStateMask) const
{
    if (nList < 0 || nList >= eTessarkItemKinds)
        return nullptr;
    // Where items overlap, the one added first wins. Right and bottom edges lie outside the item,
    // and the region test needs the point relative to the item's corner.
    for (const auto& spItem : m_aLists[nList]) {
        const RECT& rc = spItem->m_rect;
        if (pt.x < rc.left || pt.x >= rc.right || pt.y < rc.top || pt.y >= rc.bottom)
            continue;
        if (spItem->m_nState & nStateMask)
            continue;
        // Sliders and placeholders take their whole rectangle.
        if (!spItem->m_hRegion || spItem->m_nKind == eTessarkPlaceholder || spItem->m_nKind == eTessarkSlider ||
            PtInRegion(spItem->m_hRegion, pt.x - rc.left, pt.y - rc.top))
            return spItem.get();
    }
    return nullptr;
}

CTessarkItem* CTessarkWindowItems::FindItem(int nList, const CWString& strName) const
{
    if (nList < 0 || nList >= eTessarkItemKinds)
        return nullptr;
    for (const auto& spItem : m_aLists[nList]) {
        if (spItem->m_strName == strName)
            return spItem.get();
    }
    return nullptr;
}

bool CTessarkWindowItems::SetSliderPosition(const CWString& strName, double dPosition)
{
    bool bFound = false;
    // Does not stop at the first match, since several sliders may share a name. The cast relies on
    // this list holding CTessarkSlider objects; a CThumb has the same kind but must not be added
    // here.
    for (const auto& spItem : m_aLists[eTessarkSlider]) {
        if (spItem->m_strName == strName) {
            static_cast<CTessarkSlider*>(spItem.get())->SetPosition(dPosition);
            bFound = true;
        }
    }
    return bFound;
}

void CTessarkWindowItems::UpdateInfoDisplays(const CTrackInfoRecord& track)
{
    for (const auto& spItem : m_aLists[eTessarkInfoDisplay])
        static_cast<CTessarkInfoDisplay&>(*spItem).ApplyTrackInfo(track);
}

CWString CTessarkWindowItems::FindAction(const CWString& strKey) const
{
    // Uses find because the index operator would insert an empty action for an unknown key.
    const auto it = m_events.find(strKey);
    return it == m_events.end() ? CWString() : it->second;
}

void CTessarkInfoDisplay::SetInfoDisplayText(const CWString& strText)
{
    // A token counts even inside a longer word: "FILENAME" contains "NAME" and so becomes a
    // template. A new template shows only after the next ApplyTrackInfo, and a plain text leaves
    // an existing template in place, which then replaces it on the next track.
    const bool bTemplate = std::any_of(std::begin(kTrackTokens), std::end(kTrackTokens),
                                       [&strText](const char16_t* pszToken) { return strText.Find(pszToken) >= 0; });
    if (bTemplate)
        m_strTemplate = strText;
    else
        m_strText = strText;
}

void CTessarkInfoDisplay::ApplyTrackInfo(const CTrackInfoRecord& track)
{
    if (m_strTemplate.IsEmpty())
        return;
    // Borrowed pointers into the track's strings, valid only while the record is unchanged.
    const char16_t* apszValues[kTrackInfoFields];
    for (int i = 0; i < kTrackInfoFields; ++i)
        apszValues[i] = track.m_astrFields[i].GetString();
    CWString strText = m_strTemplate;
    // One pass: a track text that holds a token word stays as it is.
    strText.ReplaceMulti(kTrackTokens, apszValues, kTrackInfoFields, ECase::Sensitive);
    m_strText = strText;
}
