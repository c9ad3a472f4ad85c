#pragma once
// The records of a loaded skin: styles, the items of a skin window (buttons, placeholders,
// sliders, info displays) and the item set of one window with its event bindings.
// Thread: the UI thread.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/base/Guid.h"
#include "platform/gdi/WinGdi.h"
#include "system/modules/IToolsImage.h"
#include "ui/skins/engine/SkinImage.h"

class CTessarkWnd;

inline constexpr int kTessarkNoColor = -1;

// Item State bits.
inline constexpr int kTessarkStateNormal = 1;
inline constexpr int kTessarkStatePressed = 2;
inline constexpr int kTessarkStateDisabled = 4;
inline constexpr int kTessarkStateHidden = 8;

enum ETessarkItemKind : int {
    eTessarkButton = 0,
    eTessarkPlaceholder = 1,
    eTessarkSlider = 2,
    eTessarkInfoDisplay = 3,
    eTessarkItemKinds = 4,
};

// Seven colours, in the order of a skin's "Colors" element.
enum ETessarkColor : int {
    eTessarkText,
    eTessarkBackground,
    eTessarkHighlightText,
    eTessarkHighlightBackground,
    eTessarkFrame,
    eTessarkDisabled,
    eTessarkSelected,
    eTessarkColors,
};

// Colours and font of tooltips, menus, tracklists and info displays. The font is a
// description that the font service turns into a font; no face name means no font.
struct CTessarkStyle {
    int m_anColors[eTessarkColors] = {kTessarkNoColor, kTessarkNoColor, kTessarkNoColor, kTessarkNoColor,
                                      kTessarkNoColor, kTessarkNoColor, kTessarkNoColor};
    bool m_bHasFont = false;
    FontDesc m_font;

    void ReleaseFont()
    {
        m_bHasFont = false;
        m_font = FontDesc();
    }
};

// The style's font, owned by the caller; null when the style names no face.
HFONT CreateTessarkStyleFont(const CTessarkStyle& style);

class CTessarkItem {
public:
    explicit CTessarkItem(int nKind) : m_nKind(nKind) {}
    virtual ~CTessarkItem();
    CTessarkItem(const CTessarkItem&) = delete;
    CTessarkItem& operator=(const CTessarkItem&) = delete;

    // Image width / frame count and image height; 0, 0 without an image.
    SIZE GetFrameSize() const;
    virtual int GetFrameCount() const { return 1; }
    void SetRegion(HRGN hRegion);
    // Gives the window a copy of the item's region; nothing without one.
    void ShapeWindow(HWND hWnd) const;

    HRGN m_hRegion = nullptr; // item coordinates, owned
    RECT m_rect{};
    int m_nKind;
    CWString m_strName;
    CWString m_strTip;
    int m_nDisplayState = 1;
    int m_nState = kTessarkStateNormal;
    std::unique_ptr<CTessarkImage> m_spImage;
    CWString m_strWindowName;
};

class CTessarkButton : public CTessarkItem {
public:
    CTessarkButton() : CTessarkItem(eTessarkButton) {}
    int GetFrameCount() const override { return m_nFrames; }

    int m_nFrames = 3;
    std::vector<CWString> m_astrTexts;
    int m_nTransitionProgress = 0;
    int m_nTransitionStep = 100;
    int m_nSettledState = 1;
    int m_nEffect = 0; // 1 VFill, 2 HFill, 3 Scroll, 4 OpenFill, 5 OpenScroll, 6 Rotate
    int m_nRepeatLimit = 1;
    int m_nRuns = 0;
    int m_nPreviousState = 1;
};

class CTessarkPlaceholder : public CTessarkItem {
public:
    CTessarkPlaceholder() : CTessarkItem(eTessarkPlaceholder) {}

    CLSID m_clsid{};
    HWND m_hControl = nullptr;
    CTessarkStyle m_style;
    CWString m_strPicture;
};

// Where a slider measures its position from.
enum ETessarkSliderAlign : int {
    eTessarkFromLeft = 0,
    eTessarkFromRight = 1,
    eTessarkFromTop = 2,
    eTessarkFromBottom = 3,
};

class CTessarkSlider : public CTessarkItem {
public:
    CTessarkSlider() : CTessarkItem(eTessarkSlider) {}
    int GetFrameCount() const override { return m_nFrames; }

    int GetLength() const;
    // Clamped to 0..1; moves the thumb.
    void SetPosition(double dPosition);
    // The position of the point along the slider, or of the thumb's centre without one.
    double GetPosition(const POINT* pPoint = nullptr) const;
    // The filled part of the track and where it is taken from in the track image.
    void GetFillRects(RECT& rcDest, POINT& ptSource) const;

    int m_nFrames = 1;
    int m_nOrientation = 0; // 0 horizontal, 1 vertical
    class CThumb : public CTessarkItem {
    public:
        CThumb() : CTessarkItem(eTessarkSlider) {}
        int GetFrameCount() const override { return m_nFrames; }
        int m_nFrames = 1;
    } m_thumb;
    int m_nZOrder = 0;
    int m_nAlign = eTessarkFromLeft;
};

// Info display flags.
inline constexpr int kTessarkAlignLeft = 1;
inline constexpr int kTessarkAlignRight = 2;
inline constexpr int kTessarkAlignCentre = 4;
inline constexpr int kTessarkAlignScroll = 8;
inline constexpr int kTessarkAlignRotate = 16;

// The texts of the playing track that info displays show, one per token, in the tokens'
// order: artist, album, name, track number, genre, year, comment, elapsed, remaining and
// total time, bit rate, sample rate, channels, position and count in the playing-now list,
// copyright.
inline constexpr int kTrackInfoFields = 16;
struct CTrackInfoRecord {
    CWString m_astrFields[kTrackInfoFields];
};

class CTessarkInfoDisplay : public CTessarkItem {
public:
    CTessarkInfoDisplay() : CTessarkItem(eTessarkInfoDisplay) {}

    // A text holding a track field token ("ARTIST", "NAME", ...) becomes the template; any
    // other text is shown as it is.
    void SetInfoDisplayText(const CWString& strText);
    // The template with its tokens replaced by the track's texts becomes the text shown; the
    // texts themselves are not searched again. Nothing without a template.
    void ApplyTrackInfo(const CTrackInfoRecord& track);

    CTessarkStyle m_style;
    int m_nFlags = kTessarkAlignCentre;
    CWString m_strText;
    CWString m_strTemplate;
    int m_nScroll = 0;           // marquee: pixels scrolled
    uint64_t m_nBounceStart = 0; // bounce: the tick count it started at, 0 before
};

// The item set of one skin window: the background, the event bindings and four item lists
// (index = kind), all owned.
class CTessarkWindowItems {
public:
    CTessarkWindowItems() : m_background(eTessarkButton) {}
    ~CTessarkWindowItems() { Clear(); }
    CTessarkWindowItems(const CTessarkWindowItems&) = delete;
    CTessarkWindowItems& operator=(const CTessarkWindowItems&) = delete;

    void Clear();
    // The first item of the list at the point whose State has no bit of the mask.
    CTessarkItem* HitTest(POINT pt, int nList, int nStateMask) const;
    // The first item of that name (exact) in the list.
    CTessarkItem* FindItem(int nList, const CWString& strName) const;
    // Every slider of that name; true when there was one.
    bool SetSliderPosition(const CWString& strName, double dPosition);
    void UpdateInfoDisplays(const CTrackInfoRecord& track);
    // The action bound to the key ("Item::Event" or "Event"); empty when none.
    CWString FindAction(const CWString& strKey) const;
    void BindEvent(const CWString& strKey, const CWString& strAction) { m_events[strKey] = strAction; }
    bool HasEvents() const { return !m_events.empty(); }
    const std::vector<std::unique_ptr<CTessarkItem>>& GetList(int nList) const { return m_aLists[nList]; }
    void Add(std::unique_ptr<CTessarkItem> spItem);

    CTessarkItem m_background;
    CWString m_strWindowName;
    CWString m_strParentName;
    CTessarkWnd* m_pOwner = nullptr;

private:
    std::map<CWString, CWString> m_events;
    std::vector<std::unique_ptr<CTessarkItem>> m_aLists[eTessarkItemKinds];
};
