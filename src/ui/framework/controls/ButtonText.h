#pragma once
// Text drawing of the kit's controls. The format bits are the image service's: 1 centres
// horizontally, 4 centres vertically (also for wrapped text), 0x100 wraps at the rectangle's
// width (text without it stays on one line); 0x10000 marks the kit's control text and selects
// nothing more here. "&" marks a mnemonic, so callers that
// want it shown double it.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/gdi/WinGdi.h"
#include "system/modules/IToolsImage.h"
#include "ui/framework/Geometry.h"

class VXButton;
class VXDrawContext;

inline constexpr unsigned kVXTextCentreH = 0x1;
inline constexpr unsigned kVXTextCentreV = 0x4;
inline constexpr unsigned kVXTextWordWrap = kTextWordWrap;
inline constexpr unsigned kVXTextControl = 0x10000;
// What the buttons pass: 65797 centred, 65540 not.
inline constexpr unsigned kVXButtonTextCentred = kVXTextControl | kVXTextWordWrap | kVXTextCentreV | kVXTextCentreH;
inline constexpr unsigned kVXButtonTextLeft = kVXTextControl | kVXTextCentreV;

// Draws the text into the rectangle of the DC (a null font is the default GUI font) in the
// colour; the bounds of the drawn text, inside the rectangle's width.
VXRect DrawKitText(HDC hDC, const CWString& strText, const VXRect& rc, unsigned nFormat, HFONT hFont, COLORREF cr);

// A button's text in the skin's text colour of its state, read from the section
// ("Frame::Button" when empty). Nothing without a skinning engine. The bounds drawn.
VXRect DrawButtonText(bool bCentred, const VXButton& button, VXDrawContext& dc, const VXRect& rc,
                      const CWString& strText, const CWString& strSection);
