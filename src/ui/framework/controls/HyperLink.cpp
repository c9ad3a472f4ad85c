#include "ui/framework/controls/HyperLink.h"

#include <cctype>
#include <string>
#include <sys/stat.h>

#include "platform/dialogs/MessageBox.h"
#include "platform/gdi/GdiObject.h"
#include "platform/shell/ProgramLaunch.h"
#include "platform/window/Beep.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/process/RunProgram.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/DrawContext.h"

namespace {

VXStaticLink::FLinkOpener& LinkOpener()
{
    static VXStaticLink::FLinkOpener s_fnOpener;
    return s_fnOpener;
}

bool LinkIsWebAddress(const CWString& strLink)
{
    for (const char16_t* pszScheme : {u"http://", u"https://"}) {
        const int nLength = static_cast<int>(std::char_traits<char16_t>::length(pszScheme));
        if (strLink.StartsWith(pszScheme, ECase::Insensitive) && strLink.GetLength() > nLength)
            return true;
    }
    return false;
}

// The path of a "file://" address: its %XX escapes are UTF-8 bytes. False for a bad escape or
// an escaped NUL, which would cut the path short.
bool LinkFileAddressPath(const CWString& strAddress, std::string& strPath)
{
    const std::string strRaw = strAddress.MidFrom(7).ToUtf8();
    strPath.clear();
    for (size_t i = 0; i < strRaw.size(); ++i) {
        if (strRaw[i] != '%') {
            strPath += strRaw[i];
            continue;
        }
        if (i + 2 >= strRaw.size() || !std::isxdigit(static_cast<unsigned char>(strRaw[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(strRaw[i + 2])))
            return false;
        const char ch = static_cast<char>(std::stoi(strRaw.substr(i + 1, 2), nullptr, 16));
        if (ch == '\0')
            return false;
        strPath += ch;
        i += 2;
    }
    return true;
}

} // namespace

EVXLinkTarget ClassifyLinkTarget(const CWString& strLink)
{
    if (LinkIsWebAddress(strLink))
        return EVXLinkTarget::Web;
    std::string strUtf8 = strLink.ToUtf8();
    if (strLink.StartsWith(u"file://", ECase::Insensitive) && !LinkFileAddressPath(strLink, strUtf8))
        return EVXLinkTarget::Refused;
    // Relative paths would depend on the working folder; programs would be run, not opened.
    if (strUtf8.empty() || strUtf8[0] != '/')
        return EVXLinkTarget::Refused;
    struct stat st {};
    if (::stat(strUtf8.c_str(), &st) != 0 || IsExecutableProgram(strUtf8))
        return EVXLinkTarget::Refused;
    return EVXLinkTarget::File;
}

VXStaticLink::FLinkOpener VXStaticLink::SetLinkOpener(FLinkOpener fnOpener)
{
    FLinkOpener fnPrevious = std::move(LinkOpener());
    LinkOpener() = std::move(fnOpener);
    return fnPrevious;
}

bool VXStaticLink::OpenLink()
{
    CKeepAlive keep(this);
    if (commandMode) {
        if (IsWindow())
            PostMessageW(GetParent(m_hWnd), WM_COMMAND,
                         static_cast<WPARAM>(static_cast<WORD>(GetWindowLongPtrW(m_hWnd, GWL_ID))), 0);
        return true;
    }
    bool bOpened = false;
    if (ClassifyLinkTarget(link) != EVXLinkTarget::Refused)
        bOpened = LinkOpener() ? LinkOpener()(link) : OpenUrl(link);
    if (!bOpened) {
        MessageBeep(MB_ICONWARNING);
        CWString strText = Translate(CWString(u"Can't open link:\r\n\r\n"));
        strText += link;
        ShowMessageBox(strText, Translate(CWString(u"Information")));
        return false;
    }
    if (IsWindow())
        InvalidateRect(nullptr, true);
    return true;
}

bool VXStaticLink::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint)
{
    CGdiObjectHolder underlined;
    const HFONT hBase = font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    const bool bMade = underlined.CreateDerivedFont(hBase, -1, 1);
    return PaintLabel(dc, rcClient, bMade ? underlined.GetFont() : font);
}

void VXStaticLink::OnMouseMove(VXPoint pt)
{
    CKeepAlive keep(this);
    VXStatic::OnMouseMove(pt);
    if (IsWindow())
        InvalidateRect(nullptr, true);
}

void VXStaticLink::OnLButtonDown(VXPoint pt)
{
    CKeepAlive keep(this);
    VXStatic::OnLButtonDown(pt);
    pressed = true;
}

void VXStaticLink::OnLButtonUp(VXPoint pt)
{
    CKeepAlive keep(this);
    VXStatic::OnLButtonUp(pt);
    if (!pressed)
        return;
    pressed = false;
    if (VXRect::PtInRect(&textRect, pt.x, pt.y))
        OpenLink();
}

void VXStaticLink::OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags)
{
    CKeepAlive keep(this);
    VXStatic::OnKeyDown(nKey, nRepeat, nFlags);
    if (nKey == VK_RETURN && IsWindow())
        OpenLink();
}

bool VXStaticLink::OnSetCursor(const VXWndRef& refWnd, int nHitCode, UINT nMouseMessage)
{
    POINT pt{};
    GetCursorPos(&pt);
    if (m_hWnd)
        ::ScreenToClient(m_hWnd, &pt);
    if (!VXRect::PtInRect(&textRect, pt.x, pt.y))
        return VXStatic::OnSetCursor(refWnd, nHitCode, nMouseMessage);
    SetCursorId(kVXCursorHand);
    return true;
}

void VXStaticLink::OnCreateChildren()
{
    VXStatic::OnCreateChildren();
    ModifyStyle(0, WS_TABSTOP);
}

void VXStaticLink::OnMouseLeave()
{
    pressed = false;
    if (IsWindow())
        InvalidateRect(nullptr, true);
}
