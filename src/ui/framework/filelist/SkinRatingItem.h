#pragma once
// CSkinRatingItem: a windowless row of five stars with a clear button after them. It shows a
// rating ("Text": 0 none, 1-5 stars), previews the rating under the mouse and writes the
// clicked rating into a library field of a list of files in one change group. The skinned
// player bar shows the playing file's rating with it; the file list draws each rating cell
// with a temporary one and rates the row's files with it.
//
// Skin items: "List"::"Rating" (a star: frames 0 empty, 1 set, 2 preview while hovered; its
// size is each star's), "List"::"RatingClear" (frames 0 normal, 1 under the mouse) and
// "PlayerBar"::"SearchClearButton" (its size is the clear button's place).
//
// Rulings:
// - Where the skin lacks the star or clear picture the item draws plain ones at its own sizes
//   (13 x 13), so the rating stays usable without a skin; its ideal size stays (-1, -1) then,
//   so owners keep their own sizes.
// Thread: the UI thread.

#include <optional>

#include "core/WString.h"
#include "library/Forward.h"
#include "platform/base/WinTypes.h"
#include "ui/framework/SkinItem.h"

inline constexpr int kRatingStarCount = 5;
inline constexpr int kRatingPlainSize = 13;
// ConfirmChangeGroup asks the user above this many files.
inline constexpr int kRatingConfirmThreshold = 100;

struct SRatingRects {
    VXRect stars[kRatingStarCount];
    VXRect clear;
};

class CSkinRatingItem : public VXSkinItem {
public:
    // hHost may be null: the hover test then needs no window.
    CSkinRatingItem(HWND hHost, const CWString& strRatingField);

    // Five star rectangles and the clear rectangle cut from the item's rectangle (its left
    // edge moved by the indent); false when the skin lacks the star or the clear place (the
    // plain sizes are used then).
    bool GetStarRects(SRatingRects& rects) const;
    // The rating the point stands for (1-5 on a star; in click mode 0 on the clear button);
    // otherwise "Text". *pbOver tells whether the point stood for one.
    int RatingAtPoint(bool bClickMode, bool* pbOver, VXPoint pt) const;
    // Rates every file of the list by the click position: the clear button empties the rating
    // field, a star sets it. A point on neither changes nothing and opens no change group. 1.
    int ApplyClick(const CMediaInfoArray& files, VXPoint pt);
    // Stars and clear button for the mouse at the point, into a device context.
    void PaintToDC(HDC hDC, VXPoint ptCursor) const;

    void Paint(VXDrawContext& dc, VXPoint ptCursor, int nFlags) override;
    // Indent + clear width + 5 star widths + 2 across, the taller of star and clear down;
    // (-1, -1) when the skin lacks either item.
    VXSize GetSize() override;
    int GetCursor(VXPoint pt) override;

    // While set, it replaces the mouse position for the test whether the pointer is over the
    // host window (screen coordinates).
    void SetFixedScreenPoint(const POINT* pPoint);
    const CWString& GetRatingField() const { return m_strRatingField; }

    int leftIndent = 0;

private:
    HWND m_hHost;
    CWString m_strRatingField;
    std::optional<POINT> m_ptFixedScreen;
};

// The rating columns of the file lists know it by this name.
using CRatingElement = CSkinRatingItem;

// The tag page knows its rating by this name.
using CRatingItem = CSkinRatingItem;
