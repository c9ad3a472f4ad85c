#pragma once
// The kit's default metrics: text lines of the default user-interface font and the sizes of
// skin items: at least the skin item's own size and room for the caption; a standard button
// keeps the minimum that every skin keeps (75 x 23).
// Thread: the UI thread.

#include <string_view>

#include "platform/window/WinUser.h"
#include "ui/framework/Geometry.h"

inline constexpr int kVXDefaultLayoutSpacing = 8;

// Lines x the height of one line of the default font.
int TextLinesHeight(int nLines);
int TextLinesHeightPadded(int nLines);
// The size of a skin item (window, item) for a caption: 75 x 23 for a standard button, else
// 0 x 0, grown to the skin item's size and, for a standard button or a caption, to the
// translated caption + 20 across and + 8 down.
VXSize GetSkinItemMinSize(bool bStandardButton, std::u16string_view strWindow, std::u16string_view strItem,
                          std::u16string_view strText);
int GetSkinFrameHeight();
int GetSkinFrameWidth(std::u16string_view strText);
int GetSkinFrameHeightSmall();
// The borders of a skinned group box (left, top, right, bottom): the sizes of "Groupbox"'s
// border items (0 without a skin), the top at least one line of the default font + 2.
VXRect GetGroupBoxBorders();
// The left and right parts of a combo box frame.
VXSize GetComboFrameSides();
// The text's size in a window font (null: the default user-interface font), measured as the
// font service measures: wrapped at nMaxWidth unless that is unlimited or nFormat holds
// kTextNoClip.
VXSize MeasureWindowText(std::u16string_view strText, HFONT hFont, unsigned nFormat, int nMaxWidth);
