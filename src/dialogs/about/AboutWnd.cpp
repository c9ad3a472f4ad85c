/*
 * Builds the about box from one picture and up to five text lines and runs it in a modal container
 * dialog. Show creates the window first, asks it for its ideal size and then hands both to the
 * dialog. The item pointers filled while the children are created drive the rest: a null edition
 * line takes away one row in the size and in the layout alike, so those two must change together.
 * The window closes by destroying itself, and Show destroys it only if it still exists after the
 * modal loop.
 */
#include "dialogs/about/AboutWnd.h"

#include <algorithm>
#include <utility>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "app/core/UICore.h"
#include "platform/window/Keyboard.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/HyperLink.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/SkinItems.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/editors/ContainerDlg.h"
#include "ui/main/handlers/HandlerServices.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"

namespace {

constexpr int kMakerLinkGap = 6;
constexpr int kPictureDrawMode = 0;
constexpr UINT kTakeFocusMessage = WM_APP + 1;

// The static lives inside the function, so it is built on first use and holds an empty function
// until SetPageOpener fills it.
std::function<bool(const CWString&)>& PageOpener()
{
    static std::function<bool(const CWString&)> s_fnOpener;
    return s_fnOpener;
}

// The default stands in for an item that is missing or measures zero, so the patent and edition
// lines can fall back to the whole row.
int ItemWidth(CSkinTextItem* pItem, int nDefault)
{
    const int nWidth = pItem ? pItem->GetSize().cx : 0;
    return nWidth > 0 ? nWidth : nDefault;
}

} // namespace

CAboutWnd::CAboutWnd() = default;

CAboutWnd::~CAboutWnd() = default;

void CAboutWnd::SetPageOpener(std::function<bool(const CWString&)> fnOpener)
{
    PageOpener() = std::move(fnOpener);
}

bool CAboutWnd::CreateAbout(const VXWndRef& refParent)
{
    const CWString strTitle = Translate(u"About") + u" " + GetProductDisplayName();
    return CreateChildWindow(this, strTitle, c_pszClassName, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, VXRect(),
                             refParent);
}

int CAboutWnd::Show()
{
    CMainUIWnd* pMainUI = GetUICore() ? GetMainUIWnd() : nullptr;
    const HWND hParent = pMainUI ? pMainUI->GetHwnd() : nullptr;
    if (!CreateAbout(VXWndRef::FromHwnd(hParent)))
        return 1;
    // The size is worked out from the picture and the text lines, so it is asked only after
    // CreateAbout has made the window.
    const VXSize size = GetIdealSize();
    CContainerDlg dialog(hParent ? CWnd::FromHandle(::GetAncestor(hParent, GA_ROOT)) : nullptr, GetHwnd(), size.cx,
                         size.cy, size.cx, size.cy, kContainerFixedSize, kContainerFrameBoth);
    (void)dialog.DoModal();
    if (GetHwnd() && ::IsWindow(GetHwnd()))
        ::DestroyWindow(GetHwnd());
    return 1;
}

void CAboutWnd::OnCreateChildren()
{
    VXItemHostWnd::OnCreateChildren();
    const VXWndRef picture = AddImageFromFile(u"image:About", kPictureDrawMode, false);
    m_pPicture = static_cast<CSkinImageItem*>(picture.GetItem());
    const auto crText = static_cast<COLORREF>(GetProductInfoInt(0));
    // Only the maker's name is enabled: an enabled text item is a link (underlined, hand cursor).
    const auto AddLine = [&](CSkinTextItem*& rpSlot, const CWString& strText, bool bLink = false) {
        AddTextItem(rpSlot, bLink, strText, false, 0, crText, crText, 100, 100, false);
    };
    const CHVFlavor* pFlavor = GetFlavor();
    const CWString strEdition = pFlavor ? const_cast<CHVFlavor*>(pFlavor)->GetAboutExtraText() : CWString();
    // Without an edition text m_pEdition stays null, which GetIdealSize and LayoutChildren both
    // take as one row fewer.
    if (strEdition.IsNotEmpty())
        AddLine(m_pEdition, strEdition);
    AddLine(m_pOwnership, Translate(kAboutOwnershipText));
    AddLine(m_pMakerLink, Translate(kAboutMakerName), true);
    AddLine(m_pRights, Translate(kAboutRightsText));
    AddLine(m_pPatent, Translate(kAboutPatentText));
}

int CAboutWnd::CountTextItems() const
{
    int nCount = 0;
    for (const CSkinTextItem* pItem : {m_pEdition, m_pOwnership, m_pMakerLink, m_pRights, m_pPatent})
        nCount += pItem ? 1 : 0;
    return nCount;
}

int CAboutWnd::LineHeight()
{
    return m_pOwnership ? m_pOwnership->GetSize().cy : 0;
}

// The height counts the same rows that LayoutChildren cuts. With margins of 0, a gap of 4, a
// picture 200 high and lines of 16 it is 4 + 200 + 2 * (16 + 4) = 244, or 264 with an edition
// line.
VXSize CAboutWnd::GetIdealSize()
{
    const VXSize picture = m_pPicture ? m_pPicture->GetSize() : VXSize();
    const int nRows = m_pEdition ? 3 : 2;
    return VXSize(2 * m_nOuterMargin + picture.cx,
                  2 * m_nOuterMargin + m_nGap + picture.cy + nRows * (LineHeight() + m_nGap));
}

void CAboutWnd::LayoutChildren(VXLayoutRect& area)
{
    ResetItemRects();
    VXLayoutRect inner = area;
    inner.GetArea(1).left += m_nOuterMargin;
    inner.GetArea(1).top += m_nOuterMargin;
    inner.GetArea(1).right -= m_nOuterMargin;
    inner.GetArea(1).bottom -= m_nOuterMargin + m_nGap;
    const int nLine = LineHeight();
    // Each call takes the next row up from the bottom, so the order of the calls sets the order on
    // screen: patent lowest, then the edition if there is one, then the maker's row. The picture
    // gets what is left above them.
    const auto Row = [&] {
        VXLayoutRect row = inner.CutBottom(nLine, m_nGap, true);
        row.InsetLeft(m_nRowIndent);
        row.GetArea(1).right -= m_nRowIndent;
        return row;
    };
    VXLayoutRect patentRow = Row();
    if (m_pPatent)
        m_pPatent->SetRect(
            patentRow.CutLeftBox(ItemWidth(m_pPatent, patentRow.GetArea(1).Width()), nLine, 0, false, true, false));
    if (m_pEdition) {
        VXLayoutRect editionRow = Row();
        m_pEdition->SetRect(
            editionRow.CutLeftBox(ItemWidth(m_pEdition, editionRow.GetArea(1).Width()), nLine, 0, false, true, false));
    }
    VXLayoutRect makerRow = Row();
    // The three items are cut from the left of one row in reading order, with the link in the
    // middle.
    m_pOwnership->SetRect(makerRow.CutLeftBox(ItemWidth(m_pOwnership, 0), nLine, 0, false, true, false));
    m_pMakerLink->SetRect(makerRow.CutLeftBox(ItemWidth(m_pMakerLink, 0), nLine, kMakerLinkGap, false, true, false));
    m_pRights->SetRect(makerRow.CutLeftBox(ItemWidth(m_pRights, 0), nLine, 0, false, true, false));
    if (m_pPicture) {
        const VXSize picture = m_pPicture->GetSize();
        m_pPicture->SetRect(inner.CenterBox(picture.cx, picture.cy, m_nPictureMargin, false));
    }
}

void CAboutWnd::OnItemClicked(int, VXSkinItem* pItem)
{
    // The null test matters on its own: a null item would equal a maker link that has not been
    // created.
    if (!pItem || pItem != m_pMakerLink)
        return;
    // An empty opener converts to false, and the address then goes to OpenLinkTarget.
    const bool bOpened = PageOpener() ? PageOpener()(kAboutMakerAddress) : OpenLinkTarget(kAboutMakerAddress);
    if (!bOpened)
        LogLine(eLogGeneral, u"CAboutWnd", u"The maker's page did not open");
}

LRESULT CAboutWnd::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    const bool bCloseKey = nMessage == WM_KEYDOWN && (wParam == VK_ESCAPE || wParam == VK_RETURN);
    // Returns at once after destroying the window, so the message does not reach the base class
    // with a dead handle.
    if (bCloseKey || (nMessage == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))) {
        ::DestroyWindow(GetHwnd());
        return 0;
    }
    // The dialog has no control to give the keyboard to: the box takes it once it is in place.
    if (nMessage == WM_SIZE && !m_bFocusAsked) {
        // Set before posting, so later size messages do not pull the focus back. The request is
        // posted rather than carried out here, so it runs after the current sizing call has
        // returned; WM_SIZE itself still goes on to the base class.
        m_bFocusAsked = true;
        ::PostMessageW(GetHwnd(), kTakeFocusMessage, 0, 0);
    } else if (nMessage == kTakeFocusMessage) {
        ::SetFocus(GetHwnd());
        return 0;
    }
    return VXItemHostWnd::WindowProc(nMessage, wParam, lParam);
}

void InstallAboutBox()
{
    // The file list is not used. The box can live on the stack because Show returns only after the
    // modal loop has ended.
    SetHandlerToolOpener(EHandlerTool::About, [](const std::vector<SHandlerFile>&) {
        CAboutDlg about;
        return about.Show() == 1;
    });
}
