/*
 * Shows a skinned strip with one centred caption. Creating the window leads to OnCreateChildren,
 * which makes the text item; GetIdealSize and LayoutChildren then measure and place it, and both
 * accept a caption that doesn't exist yet.
 */
#include "ui/main/mainparts/SourceWnd.h"

#include <algorithm>

#include "platform/gdi/Text.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/frame/FrameSkinMetrics.h"
#include "ui/main/uicore/MainUIPartWnd.h"

namespace {

constexpr int kCaptionSizeScale = 100;
constexpr int kCaptionWeightScale = 175;

} // namespace

CSourceWnd::CSourceWnd()
{
    SetSkinNames(kMainFrameSkinWindow, u"SourceWindow");
    // The strip is a header, not a handle of the frame.
    frameDrag = false;
}

bool CSourceWnd::CreateSourceWindow(const VXWndRef& refParent)
{
    return CreateChildWindow(this, CWString(), CMainUIPartWnd::c_pszClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                             VXRect(), refParent);
}

void CSourceWnd::OnCreateChildren()
{
    CSkinBarWnd::OnCreateChildren();
    const auto crText = static_cast<COLORREF>(GetFrameSkinInt(u"MainFrame::SourceWindow", u"TextColor", -1));
    AddTextItem(m_pCaption, false, Translate(u"Source"), false, DT_CENTER | DT_VCENTER, crText, crText,
                kCaptionSizeScale, kCaptionWeightScale, false);
}

VXSize CSourceWnd::GetIdealSize()
{
    const VXSize skin = CSkinBarWnd::GetIdealSize();
    const VXSize caption = m_pCaption ? m_pCaption->GetSize() : VXSize();
    // The plain height of 20 counts only when the skin gives no height: skin 0 and caption 14 give
    // 20, while skin 16 and caption 14 give 16. A taller caption wins in both cases.
    const int nHeight = std::max({skin.cy, caption.cy, skin.cy > 0 ? 0 : kSourceWindowPlainHeight});
    return VXSize(std::max(skin.cx, caption.cx), nHeight);
}

void CSourceWnd::LayoutChildren(VXLayoutRect& area)
{
    if (m_pCaption)
        m_pCaption->SetRect(area.GetArea(1));
}
