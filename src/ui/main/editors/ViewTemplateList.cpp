/*
 * Builds and paints the rows of a list box that offers view templates, each with a name, a
 * description and, where there is one, a preview picture. Load gathers the templates and their
 * pictures and appends one row without a view, for starting from scratch. FillListBox then gives
 * the list box one string per row, and DrawRow paints a row from the same items, so the list box
 * index must equal the item index. Load therefore comes before FillListBox, and the list box has
 * to be refilled after each new Load.
 */
#include "ui/main/editors/ViewTemplateList.h"

#include <algorithm>

#include "platform/controls/ListBox.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/Geometry.h"
#include "ui/framework/SkinDrawing.h"
#include "ui/main/editors/SavedViewPreview.h"

namespace {

constexpr int kRowInset = 16;
constexpr int kNameGap = 4;

// A row's two lines: the name and the description (or the stock texts of the empty row).
std::pair<CWString, CWString> RowLines(const CSavedView* pView)
{
    if (!pView)
        return {Translate(u"Empty View"), Translate(u"A blank view that you can build from scratch.")};
    return {pView->strName,
            pView->strDescription.IsEmpty() ? Translate(u"No description available.") : pView->strDescription};
}

// The list's strings stay for keyboard search and accessibility; the rows are drawn.
CWString RowText(const CSavedView* pView)
{
    const auto [strName, strDescription] = RowLines(pView);
    return strName + u" - " + strDescription;
}

// The picture's box: the row's inner height at 4:3.
VXRect PictureBox(const VXRect& rcInner)
{
    // A row shorter than its two insets gives a negative height, which becomes an empty box here.
    // Otherwise an inner height of 60 gives a picture 80 wide.
    const int nHeight = std::max(rcInner.Height(), 0);
    return VXRect(rcInner.left, rcInner.top, rcInner.left + nHeight * 4 / 3, rcInner.top + nHeight);
}

HFONT MakeBoldFont()
{
    const FontDesc desc = GetDefaultFontDesc();
    LOGFONTW font{};
    font.lfHeight = desc.m_nHeight;
    font.lfWeight = FW_BOLD;
    // At most 31 characters are copied; the zeroed LOGFONTW supplies the terminator that copy_n
    // does not write.
    const size_t nFace = std::min(desc.m_strFace.size(), static_cast<size_t>(LF_FACESIZE - 1));
    std::copy_n(desc.m_strFace.data(), nFace, font.lfFaceName);
    return ::CreateFontIndirectW(&font);
}

} // namespace

CViewTemplateList::CViewTemplateList() = default;

CViewTemplateList::~CViewTemplateList() = default;

void CViewTemplateList::Load(HVDB* pLibrary, int nViewKind, uint32_t nMediaTypes)
{
    // The items point into m_aTemplates, so they go before the templates are replaced.
    m_aItems.clear();
    m_aTemplates = LoadViewTemplates(ViewTemplateFolders(pLibrary), pLibrary, nViewKind, nMediaTypes);
    // Pictures are loaded at the size DrawRow gives them in a row of c_nRowHeight, as both use
    // PictureBox with the same insets.
    const VXRect rcPicture = PictureBox(VXRect(0, 0, 0, c_nRowHeight - 2 * kRowInset));
    for (const CSavedView& view : m_aTemplates)
        m_aItems.push_back({&view, LoadSavedViewPreview(view.aPreview, rcPicture.Width(), rcPicture.Height())});
    m_aItems.push_back({});
}

void CViewTemplateList::FillListBox(HWND hList) const
{
    ::SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    // The list box must not sort (LBS_SORT), or its indexes would no longer match m_aItems. It
    // also needs LBS_HASSTRINGS to keep its own copy, since each text is a temporary.
    for (const CViewTemplateItem& row : m_aItems)
        ::SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(RowText(row.pView).GetString()));
}

const CViewTemplateItem* CViewTemplateList::GetItem(int nRow) const
{
    return nRow >= 0 && nRow < GetCount() ? &m_aItems[size_t(nRow)] : nullptr;
}

void CViewTemplateList::DrawRow(const DRAWITEMSTRUCT& item) const
{
    // An empty list box can ask for item -1, for its focus; GetItem answers null and nothing is
    // drawn.
    const CViewTemplateItem* pRow = GetItem(static_cast<int>(item.itemID));
    if (!pRow)
        return;
    const bool bSelected = (item.itemState & ODS_SELECTED) != 0;
    const VXRect rcRow(item.rcItem);
    FillSolidRect(item.hDC, rcRow, ::GetSysColor(bSelected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const COLORREF crText = ::GetSysColor(bSelected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    VXRect rcText(rcRow.left + kRowInset, rcRow.top + kRowInset, rcRow.right - kRowInset, rcRow.bottom - kRowInset);
    if (pRow->spPicture) {
        const VXRect rcPicture = PictureBox(rcText);
        DrawThumbnailImage(item.hDC, *pRow->spPicture, rcPicture, 255, 0);
        rcText.left = rcPicture.right + kRowInset;
    }
    const auto [strName, strDescription] = RowLines(pRow->pView);
    const HFONT hBold = MakeBoldFont();
    // A font height that is zero or negative, as LOGFONT allows, cannot measure the line, so 14
    // stands in.
    const int nNameHeight = GetDefaultFontDesc().m_nHeight > 0 ? GetDefaultFontDesc().m_nHeight : 14;
    // With the text top at 16 and a height of 14, the name ends at 34 and the description starts
    // at 38. The cap keeps the name inside a low row.
    const int nNameBottom = std::min(static_cast<int>(rcText.top) + nNameHeight + kNameGap,
                                     static_cast<int>(rcText.bottom));
    DrawSkinText(item.hDC, strName.View(), VXRect(rcText.left, rcText.top, rcText.right, nNameBottom),
                 kSkinTextEllipsis, hBold, crText);
    if (hBold)
        ::DeleteObject(hBold);
    RECT rcDescription{rcText.left, nNameBottom + kNameGap, rcText.right, rcText.bottom};
    // The DC belongs to the sender of the draw request, so its mode and colour are put back after
    // the text.
    const int nOldMode = ::SetBkMode(item.hDC, TRANSPARENT);
    const COLORREF crOld = ::SetTextColor(item.hDC, crText);
    ::DrawTextW(item.hDC, strDescription.GetString(), strDescription.GetLength(), &rcDescription,
                DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
    ::SetTextColor(item.hDC, crOld);
    ::SetBkMode(item.hDC, nOldMode);
}
