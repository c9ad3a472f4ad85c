#pragma once
// The kit's default metrics: text lines of the default user-interface font and the sizes of
// skin items. The skin engine does not report item sizes yet, so items are sized from their
// text with the minimum that every skin keeps (75 x 23).
// Thread: the UI thread.

#include <string_view>

#include "platform/window/WinUser.h"
#include "ui/framework/Geometry.h"

inline constexpr int kVXDefaultLayoutSpacing = 8;

// Lines x the height of one line of the default font.
int TextLinesHeight(int nLines);
int TextLinesHeightPadded(int nLines);
// The size of a skin item (section, item) for a text: at least 75 x 23.
VXSize GetSkinItemMinSize(std::u16string_view strSection, std::u16string_view strItem, std::u16string_view strText);
int GetSkinFrameHeight();
int GetSkinFrameWidth(std::u16string_view strText);
int GetSkinFrameHeightSmall();
// The insets of a group-box frame (left, top, right, bottom) and the left and right parts of
// a combo box frame.
VXRect GetGroupBoxFrameInsets();
VXSize GetComboFrameSides();
// The text's size in a window font (null: the default user-interface font), measured as the
// font service measures: wrapped at nMaxWidth unless that is unlimited or nFormat holds
// kTextNoClip.
VXSize MeasureWindowText(std::u16string_view strText, HFONT hFont, unsigned nFormat, int nMaxWidth);
