#include "ui/framework/controls/ButtonText.h"

#include <algorithm>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "system/tools/Skinning.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/DrawContext.h"

VXRect DrawKitText(HDC hDC, const CWString& strText, const VXRect& rc, unsigned nFormat, HFONT hFont, COLORREF cr)
{
    if (!hDC)
        return VXRect();
    const HFONT hUse = hFont ? hFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    HGDIOBJ hOldFont = SelectObject(hDC, hUse);
    // Text that fits on one line is measured as one line, so the bounds end at its last character.
    RECT rcCalc{rc.left, rc.top, rc.right, rc.top};
    DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rcCalc, DT_SINGLELINE | DT_CALCRECT);
    const bool bOneLine = (nFormat & kVXTextOneLine) || rcCalc.right - rcCalc.left <= rc.Width();
    const UINT nLayout = bOneLine ? DT_SINGLELINE : DT_WORDBREAK;
    if (!bOneLine) {
        rcCalc = RECT{rc.left, rc.top, rc.right, rc.top};
        DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rcCalc, nLayout | DT_CALCRECT);
    }
    const int nWidth = std::min<int>(rcCalc.right - rcCalc.left, std::max(rc.Width(), 0));
    const int nHeight = rcCalc.bottom - rcCalc.top;
    const int x = (nFormat & kVXTextCentreH) ? rc.left + (rc.Width() - nWidth) / 2 : rc.left;
    const int y = (nFormat & kVXTextCentreV) ? rc.top + (rc.Height() - nHeight) / 2 : rc.top;
    RECT rcDraw{x, y, x + nWidth, y + nHeight};
    if (!strText.IsEmpty()) {
        const COLORREF crOld = SetTextColor(hDC, cr);
        const int nOldMode = SetBkMode(hDC, TRANSPARENT);
        DrawTextW(hDC, strText.GetString(), strText.GetLength(), &rcDraw,
                  nLayout | ((nFormat & kVXTextCentreH) ? DT_CENTER : DT_LEFT));
        SetBkMode(hDC, nOldMode);
        SetTextColor(hDC, crOld);
    }
    SelectObject(hDC, hOldFont);
    return VXRect(x, y, x + nWidth, y + nHeight);
}

VXRect DrawButtonText(bool bCentred, const VXButton& button, VXDrawContext& dc, const VXRect& rc,
                      const CWString& strText, const CWString& strSection)
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    if (!pSkinning)
        return VXRect();
    CWString strShown = strText;
    strShown.Replace(u"&", u"&&");
    const CWString strUsed = strSection.IsEmpty() ? CWString(u"Frame::Button") : strSection;
    int nColor = pSkinning->GetInt(strUsed.View(), u"TextColor", -1);
    switch (button.visualState) {
    case 3:
        nColor = pSkinning->GetInt(strUsed.View(), u"DisabledTextColor", nColor);
        break;
    case 2:
        nColor = pSkinning->GetInt(strUsed.View(), u"PressedTextColor", nColor);
        break;
    case 1:
        nColor = pSkinning->GetInt(strUsed.View(), u"OverTextColor", nColor);
        break;
    default:
        break;
    }
    // A skin without a text colour gets the system's button text.
    const COLORREF cr = nColor == -1 ? GetSysColor(COLOR_BTNTEXT) : static_cast<COLORREF>(nColor);
    return DrawKitText(dc.GetDC(), strShown, rc, bCentred ? kVXButtonTextCentred : kVXButtonTextLeft, button.GetFont(),
                       cr);
}
