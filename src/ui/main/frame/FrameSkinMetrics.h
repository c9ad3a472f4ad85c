#pragma once
// The skin items of the skin window "MainFrame" that frame the main window: the top item
// (caption), the bottom, left and right borders, and the frame's minimum size. Without a skin
// engine, or a skin without the item, a metric is 0.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CVXSkinItem;

inline constexpr const char16_t* kMainFrameSkinWindow = u"MainFrame";

// By the current UI mode: "FullscreenPlayer" in the full-screen display view when the skin has
// it, "TopBorder" in the modes other than the slim view and the full-screen display view, else
// "SlimPlayer" when the skin has it, else "TopBorder".
CWString GetTopBorderItemName();
const CVXSkinItem* GetTopBorderItem();
int GetTopBorderHeight();
int GetBottomBorderHeight();
int GetLeftBorderWidth();
int GetRightBorderWidth();
// Where the menu bar stands in its row: the skin's place for "Toolbars"::"TopBar", or right of
// the left border when the skin gives none.
POINT GetMenuBarSkinOrigin();

// The skin's integer of a section; the default without a skin engine.
int GetFrameSkinInt(const CWString& strSection, const CWString& strKey, int nDefault);
const CVXSkinItem* GetFrameSkinItem(const CWString& strWindow, const CWString& strItem);
