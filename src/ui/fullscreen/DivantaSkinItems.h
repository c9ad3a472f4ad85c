#pragma once
// The skin's free pictures and texts around the full-screen interface's menus, and the small
// pieces they are made of. A relative rectangle ("Client\10,5,90,95": the reference region, then
// left, top, right and bottom in percent) places an item in a layout region; a picture's name
// may hold "[Location]", the keyword of the open top-level section (with "Generic" as the
// fall-back file); a text's caption may hold "[time]", "[location]", "[view]" and "[zone]".
// CDivantaSkinItemPainter draws the items whose location pattern matches the current level:
// the background pictures, the other pictures, then the texts.
//
// Rulings:
// - Until the engine has effect objects the items are drawn with the 2D drawing layer on each
//   frame, without their zoom and fade animations; a text's alpha below 50 % hides it.
// - Whether a "[Location]" picture exists is looked up once per file name and skin, not on
//   every paint.
// - "[time]" is the locale's hours and minutes without an AM/PM marker.
// Thread: the UI thread.

#include <map>

#include "core/WStringArray.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"

class CDivantaTheme;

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

class CDivantaSkinItemPainter {
public:
    explicit CDivantaSkinItemPainter(CDivantaTheme* pTheme) : m_pTheme(pTheme) {}

    // The skin's pictures of the pass (background or not) for the current level.
    void DrawPictures(HDC hdc, int bBackground);
    void DrawTexts(HDC hdc);
    // The picture's file for the current level: "[Location]" by the section's keyword, then by
    // "Generic"; empty when neither file exists.
    CWString ResolveImagePath(const CWString& strPath);
    // A new skin: its files are looked up again.
    void Reset() { m_mapExists.clear(); }

private:
    bool FileExists(const CWString& strPath);
    VXRect ItemRect(const CWString& strRect) const;

    CDivantaTheme* m_pTheme;
    std::map<CWString, bool> m_mapExists;
};
