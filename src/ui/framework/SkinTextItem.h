#pragma once
// CSkinTextItem: a windowless line of text: captions, the player bars' title, status and link
// lines, labelled values (a caption column in front, optionally drawn as a small grid), links
// with a drop-down arrow, and texts that scroll when they do not fit. Its font is the kit's
// default font scaled by "Text Size Scale" and "Text Weight Scale" (percent), cached until the
// font description changes. A negative "Text Size Scale" is an absolute size, turned into the
// matching percentage on first use.
//
// Properties (defaults): "Text", "Translate" (0), "Draw Drop Arrow" (1), "Enabled" (1),
// "Text Draw Flags" (0: 1 centre, 2 right, 4 centre down, 8 bottom), "Text Color" and
// "Text Hilight Color" (0xFFFFFF), "Text Size Scale" and "Text Weight Scale" (100),
// "Text Italic" (0), "Text Underline" ("Enabled"), "Text Underline On Mouse Over" (0),
// "Text Label", "Text Label Color" (the text colour in use), "Text Label Size Scale" (100),
// "Text Label Width" (0: measured), "Text Label Left Gap", "Text Label Right Gap" (0),
// "Text Label Grid Color Label", "Text Label Grid Color Border", "Text Label Grid Color Text"
// (-1: none), "Text Scroll Enabled" (0), "Text Scroll Position" (0.0, a fraction of the
// overflow), "Text Scroll Mode" (0; 1 scrolls round), "Image" (an HIMAGELIST pointer),
// "Image Index" (0), "Visible" (1).
//
// Rulings:
// - The text is measured on one line; the overflow is what does not fit the text area.
// - A measure is kept with its text and font: a repaint of unchanged text measures nothing.
// Thread: the UI thread.

#include <array>

#include "core/WString.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/SkinItem.h"

inline constexpr int kSkinTextArrowWidth = 11;
// The kit adds it to the draw flags of text items it makes without bKeepFlags.
inline constexpr unsigned kSkinTextKitFlag = 0x1000;
// Product colours of the default text and highlight colours.
inline constexpr int kSkinTextDefaultColour = 31;
inline constexpr int kSkinTextDefaultHighlight = 33;
// What joins the two copies of a text that scrolls round.
inline constexpr const char16_t* kSkinTextScrollJoint = u"    ?    ";

class CSkinTextItem : public VXSkinItem {
public:
    // Colours of -1 take the product colours 31 and 33 (0 without product information).
    CSkinTextItem(const CWString& strText, bool bDropArrow, bool bEnabled, unsigned nDrawFlags, COLORREF crText,
                  COLORREF crHighlight, int nSizeScale, int nWeightScale);

    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
    VXSize GetSize() override;
    int GetCursor(VXPoint pt) override;
    int MeasureTextWidth() override { return GetSize().cx; }

    // The item font's height in whole multiples of the default font's, times 100.
    virtual int GetFontScale();
    CWString GetDisplayText() const;
    // Builds the font for the properties when its description changed. 1.
    int EnsureFont(bool bHovered);
    int GetLabelWidth(bool bWithGaps);
    VXSize MeasureText(const CWString& strText);
    HFONT GetFont() const { return m_font.GetFont(); }
    // How often the font was made (tests read it to see the cache work).
    int GetFontBuildCount() const { return m_nFontBuilds; }
    // How often a text was measured anew (tests read it to see the measures kept).
    int GetMeasureCount() const { return m_nMeasures; }

private:
    // The label in front of the text; returns where the text area starts.
    int PaintLabel(HDC hDC, COLORREF crText, bool bHovered);
    void PaintArrow(HDC hDC, const VXRect& rcArrow, COLORREF cr) const;
    // The text's size in the font built last, measured only when that pair is not kept.
    VXSize MeasureInFont(const CWString& strText);

    // The label, the text and a text scrolling round each keep a measure.
    struct SMeasuredText {
        CWString strText;
        LOGFONTW font{};
        VXSize size;
        bool bValid = false;
    };
    std::array<SMeasuredText, 4> m_aMeasured;
    size_t m_nNextMeasured = 0;
    int m_nMeasures = 0;
    LOGFONTW m_cachedFont{};
    CGdiObjectHolder m_font;
    int m_nFontBuilds = 0;
};
