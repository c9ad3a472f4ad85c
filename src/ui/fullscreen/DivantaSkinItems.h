#pragma once
// The skin's free pictures and texts around the full-screen interface's menus, and the small
// pieces they are made of. A relative rectangle ("Client\10,5,90,95": the reference region, then
// left, top, right and bottom in percent) places an item in a layout region; a picture's name
// may hold "[Location]", the keyword of the open top-level section (with "Generic" as the
// fall-back file); a text's caption may hold "[time]", "[location]", "[view]" and "[zone]".
// CDivantaSkinItemPainter draws the items whose location pattern matches the current level's
// path with the focused navigation button's name after it: the background pictures, the other
// pictures, then the texts. A text fades in when its caption or place changes and fades out when
// it leaves; a picture on a box ("Style" 1) zooms in; a picture that leaves or is replaced
// shrinks away.
//
// Rulings:
// - Until the engine has effect objects each item's picture is drawn once with the 2D drawing
//   layer and blended on each frame with its animation's opacity and scale.
// - Whether a "[Location]" picture exists is looked up once per file name and skin, not on
//   every paint.
// - "[time]" is the locale's hours and minutes without an AM/PM marker.
// Thread: the UI thread.

#include <map>
#include <memory>
#include <vector>

#include "core/Stopwatch.h"
#include "core/WStringArray.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"
#include "ui/fullscreen/DivantaLayout.h"

class CDivantaSkin;
class CDivantaSkinVideo;
class CDivantaTheme;
struct CDivantaBitmapItem;
class VXMenu;
class VXPaintImage;
struct CDivantaTextItem;

struct CDivantaRelativeRect {
    CWString strReference;
    float fLeft = 0.0F;
    float fRight = 0.0F;
    float fTop = 0.0F;
    float fBottom = 0.0F;
};

void ParseRelativeRect(const CWString& strText, CDivantaRelativeRect& rect, const CWString& strDefaultReference);
VXRect& ResolveRelativeRect(VXRect& rcOut, const VXRect& rcReference, const CDivantaRelativeRect& rect);
// The keyword a level's first path element gives "[Location]".
CWString GetDivantaLocationKeyword(const CWString& strFirstElement);
// The caption with its fields filled for the path; capitalisation 1 upper-cases, 2 lower-cases.
CWString ExpandDivantaCaption(const CWStringArray& astrPath, const CWString& strText, int nCapitalization);

// What the interface's lists dress themselves from: the theme's fonts and its skin's pictures,
// colours and margins.
struct CDivantaStyle {
    CDivantaTheme* pTheme = nullptr;
    const CDivantaSkin* pSkin = nullptr;
};

// How a list item's text is drawn: the layout's font, the colours for a skin that gives none,
// and whether a text too wide ends in an ellipsis.
struct SDivantaItemText {
    int nFont = kDivantaMediumFont;
    COLORREF crText = RGB(255, 255, 255);
    COLORREF crSelectedText = RGB(255, 255, 255);
    bool bEllipsis = false;
};

// The skin's list background over the rectangle (its selected state when selected), then the
// text centred inside the rectangle less the margins (all -1: the list background's own) in the
// list's text colour; 1. An empty text draws the background only.
int DrawListItem(const CDivantaStyle& style, HDC hdc, const CWString& strText, bool bSelected, const RECT& rc,
                 const RECT& rcMargins, const SDivantaItemText& text = {});

// Dresses a kit popup menu from the skin's menu style: its background picture, the item
// picture's two states, the medium font, the menu's text colours, the item height of one medium
// line inside the item margins, and the skin's item spacing.
void StyleDivantaMenu(VXMenu& menu, const CDivantaStyle& style);

enum class EDivantaItemEffect { None, FadeIn, ZoomIn, FadeOut, Shrink };

// How far an item's effect has gone: its opacity and its scale about the rectangle's centre.
struct SDivantaItemLook {
    double dOpacity = 1.0;
    double dScale = 1.0;
    bool bDone = true;
};
SDivantaItemLook GetDivantaItemLook(EDivantaItemEffect eEffect, double dElapsedMs, double dDurationMs);

class CDivantaSkinItemPainter {
public:
    explicit CDivantaSkinItemPainter(CDivantaTheme* pTheme);
    ~CDivantaSkinItemPainter();
    CDivantaSkinItemPainter(const CDivantaSkinItemPainter&) = delete;
    CDivantaSkinItemPainter& operator=(const CDivantaSkinItemPainter&) = delete;

    // The skin's pictures of the pass (background or not) for the current level.
    void DrawPictures(HDC hdc, int bBackground);
    void DrawTexts(HDC hdc);
    // The picture's file for the current level: "[Location]" by the section's keyword, then by
    // "Generic"; empty when neither file exists.
    CWString ResolveImagePath(const CWString& strPath);
    // A new skin: its files are looked up again and nothing shown is kept.
    void Reset();

private:
    // One item as it is shown: what its picture shows (the resolved file or the expanded
    // caption), where, and the effect that brought it.
    struct SShown {
        CWString strShows;
        VXRect rc;
        std::shared_ptr<VXPaintImage> spPicture;
        // A video item's player; its newest frame becomes the picture.
        std::shared_ptr<CDivantaSkinVideo> spVideo;
        EDivantaItemEffect eEffect = EDivantaItemEffect::None;
        double dDurationMs = 0.0;
        // The opacity the picture is blended with at the end of its effect (0-255).
        int nAlpha = 255;
        CStopwatch since;
    };

    bool FileExists(const CWString& strPath);
    VXRect ItemRect(const CWString& strRect) const;
    // The item's picture leaves with the effect; it is forgotten.
    void Leave(SShown& shown, EDivantaItemEffect eEffect, double dDurationMs);
    static void Show(SShown& shown, std::shared_ptr<VXPaintImage> spPicture, EDivantaItemEffect eEffect,
                     double dDurationMs);
    // True once the effect has ended.
    static bool Blend(HDC hdc, SShown& shown);
    // Draws another frame while an effect runs.
    void NoteMoving(bool bMoving) const;
    void ShowVideo(const CDivantaBitmapItem& picture, SShown& shown, const VXRect& rc);
    std::shared_ptr<VXPaintImage> MakeTextPicture(const CDivantaTextItem& text, const CWString& strCaption,
                                                  const VXRect& rc);
    void DrawLeaving(HDC hdc);

    CDivantaTheme* m_pTheme;
    std::map<CWString, bool> m_mapExists;
    // By the skin's item index: the background and other pictures share one list.
    std::vector<SShown> m_aPictures;
    std::vector<SShown> m_aTexts;
    // Pictures on their way out, drawn until their effect ends.
    std::vector<SShown> m_aLeaving;
};
