/*
 * Keeps real windows and windowless skin items in one child list, whose order is also the painting
 * order. Labels and other children can be attached to an anchor child: they add to its ideal size,
 * and MoveChild cuts their places out of the anchor's rectangle. EqualizeAttachedWidths sets the
 * shared column widths that both steps read, so it belongs before placement. Tab and arrow keys
 * move the focus through the tab stops found in the window tree. On destruction the child values
 * are saved before the children go, so they can still be read by handle afterwards.
 */
#include "ui/framework/ContainerWnd.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/gdi/GdiObject.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/folders/Folders.h"
#include "system/tools/Image.h"
#include "system/tools/Skinning.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/SkinItem.h"
#include "ui/framework/SkinItems.h"

namespace {

constexpr LRESULT kContainerWantArrows = 1;
constexpr LRESULT kContainerWantTab = 2;
constexpr int kContainerHeadingWeight = 700;
// The headings' fonts, scaled from the default font by the font service (size, weight %).
constexpr int kContainerHeadingSizePercent = 100;
constexpr int kContainerHeadingWeightPercent = 175;
constexpr int kContainerHeadingLabelSizePercent = 90;
constexpr int kContainerHeadingLabelWeightPercent = 100;

// The font service's scaled default font as a GDI font the holder owns; false without the
// service.
bool ContainerScaledFont(CGdiObjectHolder& holder, int nSizePercent, int nWeightPercent)
{
    const std::unique_ptr<CVXFont> spFont = CreateScaledFont(nSizePercent, nWeightPercent);
    if (!spFont)
        return false;
    const FontDesc desc = spFont->GetDesc();
    LOGFONTW logFont{};
    logFont.lfHeight = desc.m_nHeight;
    logFont.lfWeight = desc.m_nWeight;
    logFont.lfItalic = desc.m_bItalic ? 1 : 0;
    logFont.lfUnderline = desc.m_bUnderline ? 1 : 0;
    // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator.
    std::copy_n(desc.m_strFace.begin(), std::min<size_t>(desc.m_strFace.size(), LF_FACESIZE - 1), logFont.lfFaceName);
    return holder.CreateFontIndirect(logFont);
}
// Used both when ideal sizes are added up and when MoveChild cuts the places; the two must agree,
// or an anchor given its ideal size ends up with too much or too little room.
constexpr int kContainerAttachGap = 8;

bool ContainerIsTabStop(HWND hWnd)
{
    if (!::IsWindow(hWnd) || !::IsWindowEnabled(hWnd) || !::IsWindowVisible(hWnd))
        return false;
    if (!(GetWindowLongW(hWnd, GWL_STYLE) & WS_TABSTOP))
        return false;
    RECT rc{};
    ::GetWindowRect(hWnd, &rc);
    // A window without area is left out, as the focus would disappear from view on it.
    return rc.right > rc.left && rc.bottom > rc.top;
}

// The tab stops from hFirst through its later siblings; a control parent gives its own.
void ContainerCollectTabStops(HWND hFirst, std::vector<HWND>& ahStops)
{
    for (HWND hWnd = hFirst; hWnd; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
        // Its children are collected in its place, at any depth, and the control parent itself is
        // no stop even with WS_TABSTOP.
        if (GetWindowLongW(hWnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) {
            ContainerCollectTabStops(::GetWindow(hWnd, GW_CHILD), ahStops);
            continue;
        }
        if (ContainerIsTabStop(hWnd))
            ahStops.push_back(hWnd);
    }
}

} // namespace

VXPoint GetCursorClientPos(const VXBasicWnd* pWnd)
{
    HWND hWnd = VXBasicWnd::GetSafeHwnd(pWnd);
    if (!hWnd)
        return VXPoint();
    POINT pt{};
    GetCursorPos(&pt);
    ::ScreenToClient(hWnd, &pt);
    return VXPoint(pt.x, pt.y);
}

VXContainerWnd::VXContainerWnd()
{
    // Containers draw with the skin: start the engine when nobody has yet.
    if (!GetSkinning(false))
        GetSkinning(true);
}

VXContainerWnd::~VXContainerWnd()
{
    MarkDeleting();
    // Skipped once the window has had its last message, since the handle is then already on its
    // way out.
    if (IsWindow() && !m_bNcDestroySeen)
        ::DestroyWindow(m_hWnd);
    // Finds an empty list when OnDestroy has already run; it matters for a container whose window
    // was never created.
    DeleteChildren();
}

void VXContainerWnd::DeleteOwned(const VXWndRef& ref)
{
    // Items have no window and are deleted at once. Kit windows go through DeleteWhenIdle instead,
    // as one of their handlers may still be running. A window without a kit object is not touched
    // here.
    if (VXSkinItem* pItem = ref.GetItem()) {
        delete pItem;
        return;
    }
    if (VXMessageWnd* pKit = KitObjectFromHandle(ref.GetHwnd()))
        VXMessageWnd::DeleteWhenIdle(pKit);
}

void VXContainerWnd::DeleteChildren()
{
    // Taken out of the list first: what a child's teardown sends must not find it again.
    VXWndRefArray aChildren;
    for (int i = 0; i < children.GetCount(); ++i)
        aChildren.Add(children.GetAt(i));
    children.RemoveAll();
    for (int i = 0; i < aChildren.GetCount(); ++i)
        DeleteOwned(aChildren.GetAt(i));
}

void VXContainerWnd::AddChild(const VXWndRef& ref)
{
    children.Add(ref);
}

int VXContainerWnd::FindChild(const VXWndRef& ref) const
{
    return children.Find(ref);
}

VXSkinItem* VXContainerWnd::GetChildItem(int nIndex) const
{
    // Gives null for a child that is a real window, so callers test the result before using it.
    return children.GetAt(nIndex).GetItem();
}

VXSkinItem* VXContainerWnd::ItemAtPoint(VXPoint pt) const
{
    // Runs backwards because later children are painted over earlier ones: the item on top gets
    // the hit.
    for (int i = children.GetCount() - 1; i >= 0; --i) {
        VXSkinItem* pItem = GetChildItem(i);
        if (pItem && pItem->HitTest(pt, true))
            return pItem;
    }
    return nullptr;
}

// Gives the items empty rectangles, so one that is not placed again does not keep its old
// position. Real windows stay where they are.
int VXContainerWnd::ResetItemRects()
{
    for (int i = 0; i < children.GetCount(); ++i) {
        if (VXSkinItem* pItem = GetChildItem(i))
            pItem->MoveTo(0, 0, 0, 0);
    }
    return 1;
}

// Takes the item out of the list and deletes it, so pItem is dangling after a result of 1. An item
// that is not a child gives 0 and is left alive.
int VXContainerWnd::RemoveItemChild(VXSkinItem* pItem)
{
    const int nIndex = FindChild(VXWndRef::FromItem(pItem));
    if (nIndex < 0)
        return 0;
    // Copied before RemoveAt, because the list entry is gone when DeleteOwned needs it.
    const VXWndRef ref = children.GetAt(nIndex);
    children.RemoveAt(nIndex);
    DeleteOwned(ref);
    return 1;
}

VXWndRef VXContainerWnd::AddImageFromFile(const CWString& strName, int nDrawMode, bool bClickable)
{
    // A name starting with "image:" in any letter case is looked up by FindDataFile; other names
    // are used as given. The child list owns the new item, and the returned reference only points
    // to it.
    const bool bResource = strName.StartsWith(u"image:", ECase::Insensitive);
    const VXWndRef ref = VXWndRef::FromItem(
        new CSkinImageItem(bResource ? FindDataFile(strName) : strName, nDrawMode, bClickable));
    AddChild(ref);
    return ref;
}

VXWndRef VXContainerWnd::AddImageFromObject(const CVXImage* pImage)
{
    const VXWndRef ref = VXWndRef::FromItem(new CSkinImageItem(pImage));
    AddChild(ref);
    return ref;
}

VXWndRef VXContainerWnd::AddImagePair(const CWString& strSection, const CWString& strItem)
{
    const VXWndRef ref = VXWndRef::FromItem(new CSkinImageItem(strSection, strItem));
    AddChild(ref);
    return ref;
}

void VXContainerWnd::PaintItems(VXDrawContext& dc, VXPoint ptCursor)
{
    const VXRect rcClip = dc.GetClipRect();
    for (int i = 0; i < children.GetCount(); ++i) {
        VXSkinItem* pItem = GetChildItem(i);
        VXRect rcOverlap;
        // Items outside the clip rectangle are skipped, and so are real windows, which paint
        // themselves.
        if (pItem && VXRect::IntersectRect(&pItem->GetRect(), &rcClip, &rcOverlap))
            pItem->Paint(dc, ptCursor, 0);
    }
}

bool VXContainerWnd::PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor)
{
    // The background goes first, since it would cover the items otherwise.
    DrawBackground(dc, rcClient);
    PaintItems(dc, ptCursor);
    return true;
}

CWString VXContainerWnd::GetChildValueText(const VXWndRef& ref) const
{
    // A registered kit window answers with its current value. Once its object is gone, the text
    // stored by SaveChildValues under the same handle answers, or an empty string when there is
    // none.
    if (VXBasicWnd* pKit = ref.GetRegisteredWnd())
        return pKit->GetValueText();
    const auto it = savedValues.find(ref.GetHwnd());
    return it == savedValues.end() ? CWString() : it->second;
}

int VXContainerWnd::GetChildValueInt(const VXWndRef& ref) const
{
    const CWString str = GetChildValueText(ref);
    std::string strAscii;
    // Characters beyond ASCII become '?', where strtol stops: "12" followed by such a character
    // gives 12. Text without a leading number, or no text, gives 0.
    for (int i = 0; i < str.GetLength(); ++i)
        strAscii.push_back(static_cast<char>(str[i] < 128 ? str[i] : '?'));
    return static_cast<int>(std::strtol(strAscii.c_str(), nullptr, 10));
}

int VXContainerWnd::SaveChildValues()
{
    // Leaves earlier saved values in place when the window is gone.
    if (!IsWindow())
        return 0;
    // Dropped first, so values of children removed since the last save do not linger.
    savedValues.clear();
    for (int i = 0; i < children.GetCount(); ++i) {
        const VXWndRef ref = children.GetAt(i);
        if (ref.GetKind() == VXWndRef::Window)
            savedValues[ref.GetHwnd()] = GetChildValueText(ref);
    }
    return 1;
}

HFONT VXContainerWnd::GetHeadingFont()
{
    // Tries the font service, then a bold version of the window's own font, then one of the stock
    // GUI font. The holder keeps the result, so a later SetFont does not change a heading font
    // already made.
    if (!headingFont.Get() &&
        !ContainerScaledFont(headingFont, kContainerHeadingSizePercent, kContainerHeadingWeightPercent) &&
        !headingFont.CreateDerivedFont(GetFont(), kContainerHeadingWeight, -1))
        headingFont.CreateDerivedFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), kContainerHeadingWeight,
                                      -1);
    return headingFont.GetFont();
}

HFONT VXContainerWnd::GetHeadingLabelFont()
{
    if (!headingLabelFont.Get() &&
        !ContainerScaledFont(headingLabelFont, kContainerHeadingLabelSizePercent,
                             kContainerHeadingLabelWeightPercent) &&
        !headingLabelFont.CreateDerivedFont(GetFont(), -1, -1))
        headingLabelFont.CreateDerivedFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)), -1, -1);
    return headingLabelFont.GetFont();
}

bool VXContainerWnd::PreTranslateMessage(MSG* pMsg)
{
    if (!keyboardNavigation || !pMsg || pMsg->message != WM_KEYDOWN)
        return VXSkinWnd::PreTranslateMessage(pMsg);
    const WPARAM nKey = pMsg->wParam;
    if (nKey != VK_TAB && nKey != VK_LEFT && nKey != VK_RIGHT)
        return VXSkinWnd::PreTranslateMessage(pMsg);
    HWND hFocus = ::GetFocus();
    // Navigation starts only from a focused tab stop; otherwise the key takes the base class's
    // path.
    if (!::IsWindow(hFocus) || !(GetWindowLongW(hFocus, GWL_STYLE) & WS_TABSTOP))
        return VXSkinWnd::PreTranslateMessage(pMsg);
    // Asks the focused control whether it needs the key itself. An edit control that wants arrows
    // keeps Left and Right for its caret, while Tab still moves on unless it asks for that too.
    const LRESULT nCode = ::SendMessageW(hFocus, WM_GETDLGCODE, nKey, reinterpret_cast<LPARAM>(pMsg));
    if ((nKey == VK_TAB && (nCode & kContainerWantTab)) || (nKey != VK_TAB && (nCode & kContainerWantArrows)))
        return VXSkinWnd::PreTranslateMessage(pMsg);

    std::vector<HWND> ahStops;
    ContainerCollectTabStops(::GetWindow(m_hWnd, GW_CHILD), ahStops);
    // At least 1, so that the wrap-around below neither loops forever nor divides by zero when
    // there are no stops.
    const int nCount = std::max(1, static_cast<int>(ahStops.size()));
    // Stays -1 when the focus is outside the collected stops; Tab then goes to the first one.
    int nCurrent = -1;
    for (size_t i = 0; i < ahStops.size(); ++i) {
        if (ahStops[i] == hFocus)
            nCurrent = static_cast<int>(i);
    }
    int nStep = nKey == VK_RIGHT ? 1 : -1;
    // GetKeyState is negative while the key is down, so Shift+Tab goes backwards.
    if (nKey == VK_TAB)
        nStep = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
    int nNew = nCurrent + nStep;
    // Wraps at both ends. With 4 stops, going back from 0 gives -1 and then 3; going on from 3
    // gives 4 and then 0.
    while (nNew < 0)
        nNew += nCount;
    nNew %= nCount;
    // With a single stop the target is the current one, and with none the index 0 is out of range;
    // the base class gets the key in both cases.
    if (nNew == nCurrent || nNew >= static_cast<int>(ahStops.size()))
        return VXSkinWnd::PreTranslateMessage(pMsg);
    ::SetFocus(ahStops[nNew]);
    return true;
}

void VXContainerWnd::OnDestroy()
{
    // Must come before DeleteChildren, as the values are read from the live child objects.
    SaveChildValues();
    DeleteChildren();
    VXSkinWnd::OnDestroy();
}

// ---- Child ids

int VXContainerWnd::NextFreeChildId()
{
    int nId = nextChildId;
    // Passes over ids that existing children already use. Without a window there is nothing to
    // search, and the counter alone keeps the ids apart.
    while (m_hWnd && GetDlgItemRef(nId).GetHwnd())
        ++nId;
    nextChildId = nId + 1;
    return nId;
}

// ---- Attachments

void VXContainerWnd::AttachChild(const VXWndRef& refAnchor, const VXWndRef& refAttached, int nSide)
{
    std::vector<SVXAttachment>* pEntries = nullptr;
    if (!attachments.Lookup(refAnchor, pEntries)) {
        pEntries = new std::vector<SVXAttachment>();
        attachments.SetAt(refAnchor, pEntries, false);
    }
    // Entries stay in the order of attaching, which is the order MoveChild cuts them, so the first
    // one lies outermost on its side. The width -1 means not yet equalized.
    pEntries->push_back({refAttached, nSide, -1});
}

const std::vector<SVXAttachment>* VXContainerWnd::GetAttachments(const VXWndRef& refAnchor) const
{
    std::vector<SVXAttachment>* pEntries = nullptr;
    return attachments.Lookup(refAnchor, pEntries) ? pEntries : nullptr;
}

VXWndRef VXContainerWnd::GetAttached(const VXWndRef& refAnchor, int nIndex) const
{
    const std::vector<SVXAttachment>* pEntries = GetAttachments(refAnchor);
    // An unknown anchor and an index out of range both give NoWindow, so callers can count up
    // until they meet it.
    if (!pEntries || nIndex < 0 || nIndex >= static_cast<int>(pEntries->size()))
        return VXWndRef::NoWindow();
    return (*pEntries)[static_cast<size_t>(nIndex)].attached;
}

void VXContainerWnd::EqualizeAttachedWidths()
{
    // One running group across the whole pass: a side-3 label closes the one before it.
    std::vector<SVXAttachment*> apGroup;
    int nMaximum = 0;
    for (int i = 0; i < children.GetCount(); ++i) {
        std::vector<SVXAttachment>* pEntries = nullptr;
        if (!attachments.Lookup(children.GetAt(i), pEntries))
            continue;
        for (SVXAttachment& entry : *pEntries) {
            if (entry.side != kVXAttachColumn && entry.side != kVXAttachNewColumn)
                continue;
            if (entry.side == kVXAttachNewColumn) {
                apGroup.clear();
                nMaximum = 0;
            }
            apGroup.push_back(&entry);
            nMaximum = std::max(nMaximum, GetChildIdealWidth(entry.attached));
            // The whole group is rewritten at each step because a later label may be wider. Widths
            // 40 and 60 first give 40, then 60 for both; a new column of 30 starts over and leaves
            // those at 60.
            for (SVXAttachment* pMember : apGroup)
                pMember->columnWidth = nMaximum;
        }
    }
}

int VXContainerWnd::ColumnWidthOf(const SVXAttachment& entry)
{
    // Before the first equalizing pass the entry's own ideal width serves, with a negative "no
    // preference" taken as 0.
    return entry.columnWidth >= 0 ? entry.columnWidth : std::max(GetChildIdealWidth(entry.attached), 0);
}

int VXContainerWnd::GetChildIdealHeight(const VXWndRef& refChild, int nWidth)
{
    int nHeight = VXSkinWnd::GetChildIdealHeight(refChild, nWidth);
    if (const std::vector<SVXAttachment>* pEntries = GetAttachments(refChild)) {
        for (const SVXAttachment& entry : *pEntries) {
            // Only entries on top add height, and their own attachments count through the
            // recursion. A 20 high anchor with a 15 high label needs 20 + 15 + 8 = 43.
            if (entry.side == kVXAttachTop)
                nHeight += GetChildIdealHeight(entry.attached, nWidth) + kContainerAttachGap;
        }
    }
    return nHeight;
}

int VXContainerWnd::GetChildIdealWidth(const VXWndRef& refChild)
{
    int nWidth = VXSkinWnd::GetChildIdealWidth(refChild);
    const std::vector<SVXAttachment>* pEntries = GetAttachments(refChild);
    if (!pEntries)
        return nWidth;
    for (const SVXAttachment& entry : *pEntries) {
        // Side entries add their own width, column entries the shared one. An anchor 100 wide with
        // a column of 60 needs 100 + 60 + 8 = 168; entries on top do not widen it.
        if (entry.side == kVXAttachLeft || entry.side == kVXAttachRight)
            nWidth += GetChildIdealWidth(entry.attached) + kContainerAttachGap;
        else if (entry.side == kVXAttachColumn || entry.side == kVXAttachNewColumn)
            nWidth += ColumnWidthOf(entry) + kContainerAttachGap;
    }
    return nWidth;
}

void VXContainerWnd::MoveChild(const VXWndRef& refChild, const VXRect& rc)
{
    const std::vector<SVXAttachment>* pEntries = GetAttachments(refChild);
    if (!pEntries) {
        VXSkinWnd::MoveChild(refChild, rc);
        return;
    }
    VXLayoutRect area;
    area.Init(rc);
    // Each entry takes its strip from what the earlier ones left, so the order of attaching shapes
    // the layout.
    for (const SVXAttachment& entry : *pEntries) {
        switch (entry.side) {
        case kVXAttachTop:
            PlaceChildRow(area, kContainerAttachGap, entry.attached);
            break;
        case kVXAttachLeft:
            PlaceChildLeft(area, kContainerAttachGap, entry.attached);
            break;
        case kVXAttachColumn:
        case kVXAttachNewColumn:
            // Goes through this override again, so that attachments of the attached child are
            // placed as well.
            MoveChild(entry.attached,
                      area.CutLeftBox(ColumnWidthOf(entry), -1, kContainerAttachGap, false, true, true));
            break;
        case kVXAttachRight:
            PlaceChildRight(area, kContainerAttachGap, entry.attached);
            break;
        default:
            break;
        }
    }
    // The anchor gets the remaining area. This must be the base version: the override would find
    // the same attachments again and never end.
    VXSkinWnd::MoveChild(refChild, area.CenterBox(-1, -1, 0, false));
}

void VXContainerWnd::LayoutChildren(VXLayoutRect& /*area*/)
{
    // A derived layout that uses column attachments needs this before it measures or places
    // children.
    EqualizeAttachedWidths();
}

// ---- Windowless items

const VXRect& VXContainerWnd::GetItemRect(int nIndex) const
{
    // The function returns a reference, so a child that is no item needs an empty rectangle that
    // outlives the call.
    static const VXRect s_rcEmpty;
    const VXSkinItem* pItem = GetChildItem(nIndex);
    return pItem ? pItem->GetRect() : s_rcEmpty;
}

void VXContainerWnd::SetItemText(int nIndex, const char16_t* pszProperty, const CWString& strText)
{
    if (VXSkinItem* pItem = GetChildItem(nIndex))
        pItem->SetString(pszProperty, strText);
}

void VXContainerWnd::SetItemInt(int nIndex, const char16_t* pszProperty, int nValue)
{
    if (VXSkinItem* pItem = GetChildItem(nIndex))
        pItem->SetInt(pszProperty, nValue);
}

void VXContainerWnd::GetSecondItemText(CWString& strText, const char16_t* pszProperty, const CWString& strDefault) const
{
    // The index counts all children; when the second one is a real window, the default is
    // returned.
    const VXSkinItem* pItem = GetChildItem(1);
    strText = pItem ? pItem->GetString(pszProperty, strDefault) : strDefault;
}

void VXContainerWnd::RemoveItems(VXSkinItem* const* ppItems, int nCount)
{
    // A null array does nothing, and entries that are not children are passed over by
    // RemoveItemChild.
    for (int i = 0; ppItems && i < nCount; ++i)
        RemoveItemChild(ppItems[i]);
}

void VXContainerWnd::HideAllChildren()
{
    // Hides windows and items alike; they stay in the list and remain owned by the container.
    for (int i = 0; i < children.GetCount(); ++i)
        children.GetAt(i).Show(0);
}
