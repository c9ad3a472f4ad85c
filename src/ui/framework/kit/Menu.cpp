/*
 * Runs the program's own popup menus. A VXMenu owns a tree of levels and items; Track shows the
 * root level and pumps messages until something sets done. Changes of the highlight go through
 * SetHot, which arms the timers and may open a submenu or choose the item. Choose and Dismiss set
 * done and close the windows but leave the level objects for Track to delete. Callers use
 * SetOwner, fill the level it returns, then call Track. Live menus share one stack, and only its
 * last entry acts on timers.
 */
#include "ui/framework/kit/Menu.h"

#include <algorithm>
#include <unordered_set>

#include "platform/base/Time.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "platform/window/Placement.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsImage.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "system/window/MessagePump.h"
#include "ui/framework/kit/MenuWnd.h"

namespace {

constexpr const char16_t* kMenuToolTipClass = u"Vantrel ToolTip Class";
// How many selectable items Page Up and Page Down move by.
constexpr int kMenuPageStep = 10;

// The live menus, oldest first; the last is the current one. A menu that closes while an
// outer one is open hands the current place back to it.
std::vector<VXMenu*>& MenuLiveStack()
{
    // A function-local static is built at first use, so it exists before the first menu's
    // constructor adds itself.
    static std::vector<VXMenu*> s_apMenus;
    return s_apMenus;
}

bool MenuHasClass(HWND hWnd, const char16_t* pszClass)
{
    WCHAR szClass[64] = {};
    return hWnd && GetClassNameW(hWnd, szClass, 64) && CWString(szClass) == CWString(pszClass);
}

// The window or one of its ancestors is a menu window.
bool MenuInsideMenuWindow(HWND hWnd)
{
    for (; hWnd; hWnd = ::GetParent(hWnd)) {
        if (MenuHasClass(hWnd, VXMenuWnd::c_pszClassName))
            return true;
        // GetParent returns the owner of a popup, so the walk stops at the first non-child window.
        // Otherwise a dialog owned by a menu window would count as lying inside the menu.
        if (!(GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD))
            break;
    }
    return false;
}

bool MenuIsSelfOrChild(HWND hWnd, HWND hAncestor)
{
    return hAncestor && (hWnd == hAncestor || IsChild(hAncestor, hWnd));
}

// "View\Panes\Left" returns "View" and leaves "Panes\Left" in strRest. Without a backslash the
// whole path is returned and strRest becomes empty.
CWString MenuFirstPart(const CWString& strPath, CWString& strRest)
{
    const int nSlash = strPath.Find(u'\\');
    if (nSlash < 0) {
        strRest.Empty();
        return strPath;
    }
    strRest = strPath.MidFrom(nSlash + 1);
    return strPath.Left(nSlash);
}

// Folds A to Z only; other letters pass unchanged.
char16_t MenuLower(char16_t ch)
{
    return ch >= u'A' && ch <= u'Z' ? static_cast<char16_t>(ch - u'A' + u'a') : ch;
}

} // namespace

// ---- VXMenuLevel

VXMenuLevel::VXMenuLevel(VXMenu* pMenu, VXMenuItem* pParentItem) : parentItem(pParentItem), menu(pMenu)
{
    if (pParentItem && pParentItem->level)
        side = pParentItem->level->side;
}

VXMenuLevel::~VXMenuLevel()
{
    // The window first: its teardown detaches the hosted controls of the items.
    if (window && window->IsWindow())
        window->Destroy();
    window.reset();
}

// The Add and Insert methods all make their items here. Items are held by unique_ptr, so the
// returned pointer stays valid while the list grows or is sorted, until the item is erased or the
// level dies. The stamp is the menu's at this moment, -1 without a menu, and later travels into
// the result.
VXMenuItem* VXMenuLevel::NewItem(int nId, const CWString& strText, DWORD dwFlags, int nValue,
                                 const CWString& strDataText)
{
    auto spItem = std::make_unique<VXMenuItem>();
    spItem->id = nId;
    spItem->text = strText;
    spItem->displayText = strText;
    spItem->flags = dwFlags;
    spItem->value = nValue;
    spItem->dataText = strDataText;
    spItem->parentItem = parentItem;
    spItem->level = this;
    spItem->stamp = menu ? menu->stamp : -1;
    VXMenuItem* pItem = spItem.get();
    items.push_back(std::move(spItem));
    return pItem;
}

VXMenuItem* VXMenuLevel::AddItem(int nId, const CWString& strText, DWORD dwFlags, int nValue,
                                 const CWString& strDataText)
{
    return NewItem(nId, strText, dwFlags, nValue, strDataText);
}

VXMenuItem* VXMenuLevel::InsertItem(int nIndex, int nId, const CWString& strText, DWORD dwFlags, int nValue,
                                    const CWString& strDataText, const CWString& strTooltip)
{
    VXMenuItem* pItem = NewItem(nId, strText, dwFlags, nValue, strDataText);
    pItem->tooltip = strTooltip;
    const int nAt = std::max(nIndex, 0);
    // The item was appended and is now rotated into place: inserting X at 1 into A B C makes A B C
    // X and then A X B C. An index at or past the old end leaves it last, and a negative one puts
    // it first.
    if (nAt < GetCount() - 1)
        std::rotate(items.begin() + nAt, items.end() - 1, items.end());
    return pItem;
}

// Returns null when the last item already is a separator, so a caller must check before using the
// pointer. A leading one is accepted here and removed when the level is shown.
VXMenuItem* VXMenuLevel::AddSeparator()
{
    if (!items.empty() && (items.back()->flags & kVXMenuSeparator))
        return nullptr;
    return NewItem(-1, CWString(), kVXMenuSeparator, 0, CWString());
}

VXMenuItem* VXMenuLevel::AddHeader(const CWString& strText)
{
    return NewItem(-1, strText, kVXMenuHeader, 0, CWString());
}

// Returns the new level to fill, not the item that opens it. With bChoosable, the Choose action
// picks the item itself instead of opening its submenu.
VXMenuLevel* VXMenuLevel::AddSubmenu(const CWString& strText, int nId, bool bChoosable, int nValue,
                                     const CWString& strDataText)
{
    VXMenuItem* pItem = NewItem(nId, strText, bChoosable ? kVXMenuChoosable : 0, nValue, strDataText);
    pItem->submenu = std::make_unique<VXMenuLevel>(menu, pItem);
    return pItem->submenu.get();
}

// Walks the path one part per level and makes missing submenus on the way: "Sort\Name" creates
// "Sort" with "Name" in it, and a later "Sort\Date" finds "Sort" and adds to it. Returns null when
// the last part already exists, or when a part in the middle is an item without a submenu.
VXMenuItem* VXMenuLevel::AddItemByPath(int nId, const CWString& strPath, DWORD dwFlags, int nValue,
                                       const CWString& strDataText, bool bChoosable)
{
    CWString strRest;
    const CWString strFirst = MenuFirstPart(strPath, strRest);
    for (const auto& spItem : items) {
        if (spItem->text == strFirst) {
            if (strRest.IsEmpty() || !spItem->submenu)
                return nullptr;
            return spItem->submenu->AddItemByPath(nId, strRest, dwFlags, nValue, strDataText, bChoosable);
        }
    }
    if (strRest.IsEmpty())
        return AddItem(nId, strFirst, dwFlags, nValue, strDataText);
    // Submenus made on the way get id -1 and take bChoosable; the id, flags, value and data text
    // belong to the last part alone.
    return AddSubmenu(strFirst, -1, bChoosable)->AddItemByPath(nId, strRest, dwFlags, nValue, strDataText, bChoosable);
}

void VXMenuLevel::SortItems(bool bRecursive)
{
    if (bRecursive) {
        for (const auto& spItem : items) {
            if (spItem->submenu)
                spItem->submenu->SortItems(true);
        }
    }
    // Separators have an empty text and so sort to the front, where TrimSeparators drops them at
    // showing. The stable sort keeps items with equal texts in the order they were added.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto& a, const auto& b) { return a->displayText.CompareNoCase(b->displayText) < 0; });
}

bool VXMenuLevel::HitTestWindow(int x, int y) const
{
    if (!window || !window->IsWindow())
        return false;
    const VXRect rc = window->GetWindowRect();
    return VXRect::PtInRect(&rc, x, y);
}

// The control's address in hex becomes the item's data text. The keep flag is set when the menu
// must not delete the control, as when the control itself owns the menu.
VXMenuItem* VXMenuLevel::AddControlItem(VXMenuControl* pControl, bool bMenuDeletes)
{
    const CWString strAddress = CWString::FormatNew(
        u"%llX", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pControl)));
    VXMenuItem* pItem = NewItem(-1, CWString(), kVXMenuControlItem | (bMenuDeletes ? 0 : kVXMenuKeepControl), 0,
                                strAddress);
    pItem->control = pControl;
    return pItem;
}

int VXMenuLevel::IndexOf(const VXMenuItem* pItem) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (items[static_cast<size_t>(i)].get() == pItem)
            return i;
    }
    return -1;
}

// Off-path submenus are hidden, not destroyed, so a window that exists need not be open;
// visibility decides.
bool VXMenuLevel::IsWindowOpen() const
{
    return window && window->IsWindow() && window->IsVisible();
}

void VXMenuLevel::Populate()
{
    if (populated)
        return;
    // Set before the handler runs, so the level is filled once even if the handler causes it to be
    // shown again.
    populated = true;
    if (!menu || !menu->handler)
        return;
    VXMenuResult result;
    // The handler learns from the parent item which submenu it is to fill. The root has no such
    // item, so only the level is passed.
    if (parentItem)
        result.FillFromItem(*parentItem);
    result.m_pLevel = this;
    // While the handler runs, Dismiss and outside clicks must not end the menu whose level is
    // being filled. The earlier value is put back, since the caller may have set it.
    const bool bKeepOpen = menu->keepOpen;
    menu->keepOpen = true;
    menu->handler->Populate(result);
    menu->keepOpen = bKeepOpen;
}

void VXMenuLevel::TrimSeparators()
{
    while (!items.empty() && (items.front()->flags & kVXMenuSeparator))
        items.erase(items.begin());
    while (!items.empty() && (items.back()->flags & kVXMenuSeparator))
        items.pop_back();
}

// Gives selectable items without an access key the first character no other item has claimed. With
// "Copy" and "Cut", "Copy" becomes "&Copy", and "Cut" finds c taken and becomes "C&ut". An item
// whose characters are all taken stays without a key.
void VXMenuLevel::AssignMnemonics()
{
    std::unordered_set<char16_t> setUsed;
    auto findMarker = [](const CWString& str) {
        const std::u16string_view sv = str.View();
        for (size_t i = sv.find(u'&'); i != std::u16string_view::npos && i + 1 < sv.size(); i = sv.find(u'&', i + 1)) {
            if (sv[i + 1] != u' ')
                return static_cast<int>(i);
        }
        return -1;
    };
    // Existing markers are collected from the whole level first, so that a generated key does not
    // depend on whether the item comes before or after them.
    for (const auto& spItem : items) {
        const int nMarker = findMarker(spItem->displayText);
        if (nMarker >= 0)
            setUsed.insert(spItem->displayText[nMarker + 1]);
    }
    for (const auto& spItem : items) {
        CWString& str = spItem->displayText;
        if (str.IsEmpty() || findMarker(str) >= 0 || !spItem->IsSelectable())
            continue;
        const std::u16string_view sv = str.View();
        // Stops at a tab, so the shortcut text after it never supplies the access key.
        for (size_t i = 0; i < sv.size() && sv[i] != u'\t'; ++i) {
            const char16_t ch = sv[i];
            if (ch <= u' ' || ch == u'&' || setUsed.count(MenuLower(ch)))
                continue;
            setUsed.insert(MenuLower(ch));
            const int nAt = static_cast<int>(i);
            // The view still points into the old string, so the loop must end right after this
            // assignment.
            str = str.Left(nAt) + CWString(u"&") + str.MidFrom(nAt);
            break;
        }
    }
}

namespace {

bool& MenuWalkLogFlag()
{
    static bool s_bOn = false;
    return s_bOn;
}

// The first match wins: a disabled submenu is reported as "greyed", and a disabled heading as
// "other".
const char16_t* MenuItemState(const VXMenuItem& item)
{
    if (item.flags & kVXMenuSeparator)
        return u"separator";
    if (item.flags & (kVXMenuHeader | kVXMenuScrollItem | kVXMenuControlItem))
        return u"other";
    if (item.flags & kVXMenuDisabled)
        return u"greyed";
    if (item.submenu)
        return u"submenu";
    return (item.flags & kVXMenuToggle) ? u"toggle" : u"enabled";
}

void LogShownLevel(const VXMenuLevel& level)
{
    // Counts the items that lead here: 0 for the root level, 1 for a submenu opened from it.
    int nDepth = 0;
    for (const VXMenuItem* pItem = level.parentItem; pItem; pItem = pItem->level ? pItem->level->parentItem : nullptr)
        ++nDepth;
    LogLine(eLogGeneral, u"VXMenu", u"Menu shown at depth %d with %d items", nDepth, level.GetCount());
    for (const auto& spItem : level.items) {
        // As the menu shows it: access-key markers gone, "&&" a single "&".
        CWString strText = VXMenuWnd::StripMnemonicMarkers(spItem->text);
        strText.Replace(u"&&", u"&");
        LogLine(eLogGeneral, u"VXMenu", u"Menu item: %s|%s", MenuItemState(*spItem), strText);
    }
}

} // namespace

void SetMenuWalkLog(bool bOn)
{
    MenuWalkLogFlag() = bOn;
}

bool IsMenuWalkLogOn()
{
    return MenuWalkLogFlag();
}

void VXMenuLevel::Show(const VXRect& rcAnchor)
{
    // The window object is made once and reused, since leaving the hot path only hides it.
    if (!window)
        window = MakeVXWnd<VXMenuWnd>(this);
    if (!window->IsWindow() && !window->Create())
        return;
    // The list must be final before ShowAt lays it out: filled first, then trimmed, then given
    // access keys. Filling happens once; the other two steps run at each showing, and an item that
    // already has a marker keeps it.
    Populate();
    TrimSeparators();
    AssignMnemonics();
    // Read again at each showing, since the parent level may have got another side after this
    // level was built. A root level starts with 1.
    side = parentItem && parentItem->level ? parentItem->level->side : 1;
    window->ShowAt(side, rcAnchor);
    if (IsMenuWalkLogOn())
        LogShownLevel(*this);
}

// ---- VXMenu

VXMenu::VXMenu()
{
    // The hidden window receives the menu's timers, and Track takes its loss as the sign that the
    // menu was torn down.
    CreateHidden();
    LoadMenuSkin();
    MenuLiveStack().push_back(this);
    // Taken after the push, so the outermost menu has depth 1 and one opened from it 2.
    depth = static_cast<int>(MenuLiveStack().size());
}

VXMenu::~VXMenu()
{
    KillMenuTimers();
    // The levels go while the menu is still on the live stack, and the timers before them, so no
    // tick can reach a deleted item.
    DeleteLevels();
    auto& apLive = MenuLiveStack();
    // Removed by value rather than popped, so the stack stays right even if an outer menu dies
    // before an inner one.
    apLive.erase(std::remove(apLive.begin(), apLive.end(), this), apLive.end());
}

VXMenu* VXMenu::GetCurrentMenu()
{
    return MenuLiveStack().empty() ? nullptr : MenuLiveStack().back();
}

int VXMenu::GetLiveCount()
{
    return static_cast<int>(MenuLiveStack().size());
}

namespace {

// The item's states side by side, nCells cells (a missing state repeats the first); null
// without the item. An item that stretches is drawn at a small size and stretched again.
std::unique_ptr<VXPaintImage> MakeSkinMenuBitmap(const CVXSkinItem* pItem, int nCells)
{
    constexpr int kStretchedCell = 16;
    if (!pItem)
        return nullptr;
    const SIZE size = pItem->GetSize();
    const int cx = size.cx > 0 ? size.cx : kStretchedCell;
    const int cy = size.cy > 0 ? size.cy : kStretchedCell;
    auto spBitmap = std::make_unique<VXPaintImage>();
    if (!spBitmap->SetSize(cx * nCells, cy))
        return nullptr;
    spBitmap->Clear();
    for (int nCell = 0; nCell < nCells; ++nCell) {
        // Cells lie side by side: with cx 16, cell 0 covers 0 to 16 and cell 1 covers 16 to 32.
        const RECT rc{nCell * cx, 0, (nCell + 1) * cx, cy};
        const int nState = nCell < pItem->GetStateCount() ? nCell : 0;
        // A state that fails to draw falls back to state 0, so its cell is not left blank when the
        // first one works.
        if (!pItem->Draw(spBitmap->GetDC(), rc, nState, 255) && nState != 0)
            pItem->Draw(spBitmap->GetDC(), rc, 0, 255);
    }
    // GDI may batch its calls; the flush makes sure the drawing has reached the bitmap before
    // anyone reads its pixels.
    GdiFlush();
    return spBitmap;
}

} // namespace

// Sets a complete default look first, so returning early without an active skin still leaves a
// usable menu. A skin then replaces only the pictures and the alpha.
void VXMenu::LoadMenuSkin()
{
    font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    textColor = GetProductInfoInt(56);
    backColor = GetProductInfoInt(58);
    highlightColor = GetProductInfoInt(59);
    highlightTextColor = GetProductInfoInt(57);
    disabledTextColor = GetProductInfoInt(60);
    borderColor = GetProductInfoInt(61);
    separatorColor = GetProductInfoInt(62);
    drawSeparators = true;
    drawArrows = true;
    drawScrollArrows = true;
    checksAsText = false;
    alpha = 255;
    minItemTextHeight = 0;
    itemInset = 2;
    const CVXSkinning* pSkin = GetSkinning(false);
    if (!pSkin || !pSkin->IsActive())
        return;
    // The skin's pictures: ("Menu", "Back") behind each window, the two states of ("Menu",
    // "Item") behind plain and highlighted items.
    m_spBackBitmap = MakeSkinMenuBitmap(pSkin->GetItem(u"Menu", u"Back"), 1);
    m_spNormalBitmap = MakeSkinMenuBitmap(pSkin->GetItem(u"Menu", u"Item"), 2);
    m_spHighlightBitmap = MakeSkinMenuBitmap(pSkin->GetItem(u"Menu", u"Item"), 2);
    // Both bitmaps hold the same two states, and this index selects the second one for highlighted
    // items.
    m_nHighlightCell = 1;
    // Depends on the item picture alone; a skin with only a background picture does not count.
    skinned = m_spNormalBitmap != nullptr;
    alpha = pSkin->GetInt(u"Menu", u"Alpha", 255);
}

void VXMenu::SetColors(COLORREF crText, COLORREF crBack, COLORREF crHighlight, COLORREF crHighlightText,
                       COLORREF crDisabled, COLORREF crBorder, COLORREF crSeparator, bool bSeparators, bool bArrows,
                       bool bScrollArrows, bool bCheckText)
{
    // A colour of -1 asks for the product default. It cannot clash with a real colour, because an
    // RGB value leaves the high byte zero.
    auto pick = [](COLORREF cr, int nId) {
        return cr == static_cast<COLORREF>(-1) ? static_cast<COLORREF>(GetProductInfoInt(nId)) : cr;
    };
    textColor = pick(crText, 56);
    backColor = pick(crBack, 58);
    highlightColor = pick(crHighlight, 59);
    highlightTextColor = pick(crHighlightText, 57);
    disabledTextColor = pick(crDisabled, 60);
    borderColor = pick(crBorder, 61);
    separatorColor = pick(crSeparator, 62);
    drawSeparators = bSeparators;
    drawArrows = bArrows;
    drawScrollArrows = bScrollArrows;
    checksAsText = bCheckText;
}

void VXMenu::SetFont(HFONT hFont, bool /*bRedraw*/)
{
    font = hFont ? hFont : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

void VXMenu::SetBackImage(std::unique_ptr<CVXImage> spImage)
{
    m_spBackImage = std::move(spImage);
    // Built from the member, since the parameter is empty after the move.
    m_spBackBitmap = MakePaintImage(m_spBackImage.get());
}

void VXMenu::SetItemImages(std::shared_ptr<const CVXImage> spNormal, std::shared_ptr<const CVXImage> spHighlighted,
                           int nHighlightCell)
{
    m_spNormalImage = std::move(spNormal);
    m_spHighlightImage = std::move(spHighlighted);
    // A negative cell index counts as 0.
    m_nHighlightCell = std::max(nHighlightCell, 0);
    m_spNormalBitmap = MakePaintImage(m_spNormalImage.get());
    m_spHighlightBitmap = MakePaintImage(m_spHighlightImage.get());
}

VXMenuLevel* VXMenu::NewLevel(VXMenuItem* pParentItem)
{
    levels.push_back(std::make_unique<VXMenuLevel>(this, pParentItem));
    return levels.back().get();
}

VXMenuLevel* VXMenu::SetOwner(const VXWndRef& refOwner, VXMenuHandler* pHandler)
{
    // These point into the items of an earlier tree, so they are dropped before a new root level
    // is made.
    hotItem = nullptr;
    pendingOpenItem = nullptr;
    pendingScrollItem = nullptr;
    owner = refOwner;
    handler = pHandler;
    return NewLevel(nullptr);
}

ULONGLONG VXMenu::GetElapsed() const
{
    // Measures from the start of Track or the last restart. The owner's grace time and the Right
    // key's delay both read this one stopwatch.
    return GetTickCount64() - m_nStartTick;
}

void VXMenu::RestartStopwatch()
{
    m_nStartTick = GetTickCount64();
}

void VXMenu::KillMenuTimers()
{
    // With a null window, KillTimer would address the thread's own timers, so nothing is done
    // without the hidden window.
    if (!m_hWnd)
        return;
    ::KillTimer(m_hWnd, c_nTimerHide);
    ::KillTimer(m_hWnd, c_nTimerOpen);
    ::KillTimer(m_hWnd, c_nTimerScroll);
}

void VXMenu::DeleteLevels()
{
    // The raw pointers refer to items the levels own, so they are cleared before those items die.
    hotItem = nullptr;
    pendingOpenItem = nullptr;
    pendingScrollItem = nullptr;
    // Moved out first: a window's teardown may ask the menu about its levels.
    auto aLevels = std::move(levels);
    levels.clear();
    aLevels.clear();
}

// Uses its own stack instead of recursion. The visitor must not delete the level it is given,
// because its items are read afterwards to find the submenus.
void VXMenu::ForEachLevel(const std::function<void(VXMenuLevel*)>& fnVisit)
{
    std::vector<VXMenuLevel*> apStack;
    for (const auto& spLevel : levels)
        apStack.push_back(spLevel.get());
    while (!apStack.empty()) {
        VXMenuLevel* pLevel = apStack.back();
        apStack.pop_back();
        fnVisit(pLevel);
        for (const auto& spItem : pLevel->items) {
            if (spItem->submenu)
                apStack.push_back(spItem->submenu.get());
        }
    }
}

void VXMenu::CloseLevels()
{
    // The level objects stay until the loop ends: the handler that closes the menu may still
    // be running in one of their windows.
    ForEachLevel([](VXMenuLevel* pLevel) {
        if (pLevel->window && pLevel->window->IsWindow())
            pLevel->window->Destroy();
    });
}

bool VXMenu::IsClickOutside(const MSG& msg) const
{
    // Only left and right button presses can count as outside clicks; moves, wheel and keys pass
    // on to normal dispatch.
    if (msg.message != WM_LBUTTONDOWN && msg.message != WM_RBUTTONDOWN)
        return false;
    return !MenuInsideMenuWindow(msg.hwnd) && !MenuHasClass(msg.hwnd, kMenuToolTipClass);
}

// The modal loop. Each message is looked at before it is removed, so a click that ends the menu
// can stay queued. An empty root level yields an empty result without showing anything. When
// pDestroyed comes back true, the hidden window died during dispatch.
const VXMenuResult& VXMenu::Track(VXMenuResult& result, const VXRect& rcAnchor, bool* pDestroyed)
{
    if (pDestroyed)
        *pDestroyed = false;
    done = false;
    hotItem = nullptr;
    m_result.Reset();
    VXMenuLevel* pRoot = GetRoot();
    if (!pRoot || pRoot->items.empty()) {
        result = m_result;
        return result;
    }
    RestartStopwatch();
    pRoot->Show(rcAnchor);
    // Acts as a first Down key, which highlights the first selectable item.
    if (keyboardOpen)
        OnKey(VK_DOWN);
    // Copied, because the member may no longer hold the handle once a dispatched message has
    // destroyed the window.
    const HWND hHidden = m_hWnd;
    while (!done) {
        if (IsModalLoopsEndRequested()) {
            KillMenuTimers();
            done = true;
            break;
        }
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // Nothing waiting: sleep until input, a timer or the time-out.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, c_nLoopWaitMs, QS_ALLINPUT);
            // The time-out also brings the loop back to test for an end request that arrives
            // without any message.
            continue;
        }
        // Assumed anew for each message, and withdrawn only for a click on the owner within the
        // grace time. Dismiss(true) reads it during dispatch.
        clicksClose = true;
        if (IsClickOutside(msg)) {
            HWND hOwner = owner.GetHwnd();
            // With a grace of 300 ms, a click on the owner 120 ms after opening is dispatched and
            // leaves the menu open, while one at 400 ms closes it. A negative grace turns this
            // off.
            if (ownerGraceMs >= 0 && GetElapsed() < static_cast<ULONGLONG>(ownerGraceMs) &&
                MenuIsSelfOrChild(msg.hwnd, hOwner)) {
                clicksClose = false;
            } else if (!keepOpen) {
                // The click stays queued for the window it was aimed at.
                KillMenuTimers();
                done = true;
                break;
            }
        }
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            continue;
        if (msg.message == WM_QUIT) {
            // Posted again so that the outer message loop sees the quit as well.
            PostQuitMessage(static_cast<int>(msg.wParam));
            KillMenuTimers();
            done = true;
            DeleteLevels();
            break;
        }
        DispatchOneMessage(msg);
        // A handler has destroyed the menu's window, so the loop ends with an empty result instead
        // of waiting for timers that can no longer arrive.
        if (!::IsWindow(hHidden)) {
            if (pDestroyed)
                *pDestroyed = true;
            done = true;
            DeleteLevels();
            result.Reset();
            return result;
        }
    }
    KillMenuTimers();
    DeleteLevels();
    result = m_result;
    if (IsMenuWalkLogOn())
        LogLine(eLogGeneral, u"VXMenu", u"Menu ended: %s",
                result.m_strPath.IsEmpty() ? CWString(u"(nothing)") : result.m_strPath);
    return result;
}

const VXMenuResult& VXMenu::TrackAt(VXMenuResult& result, int x, int y)
{
    return Track(result, VXRect(x, y, x, y), nullptr);
}

bool VXMenu::AnyControlBusy() const
{
    bool bBusy = false;
    // The cast is needed because ForEachLevel is not const; this visitor only reads.
    const_cast<VXMenu*>(this)->ForEachLevel([&bBusy](VXMenuLevel* pLevel) {
        for (const auto& spItem : pLevel->items) {
            if (spItem->control && spItem->control->IsBusy())
                bBusy = true;
        }
    });
    return bBusy;
}

void VXMenu::InvalidateWindows()
{
    ForEachLevel([](VXMenuLevel* pLevel) {
        if (pLevel->window && pLevel->window->IsWindow())
            pLevel->window->InvalidateRect(nullptr, false);
    });
}

// A level stays open if it is the root, the hot item's own submenu, or the level of the hot item
// or of one of its ancestors. With a hot item in a first submenu, that submenu, the root and the
// item's own submenu remain. With nothing hot, only the root does.
bool VXMenu::IsOnHotPath(const VXMenuLevel* pLevel) const
{
    if (!pLevel->parentItem)
        return true;
    if (!hotItem)
        return false;
    if (hotItem->submenu.get() == pLevel)
        return true;
    for (const VXMenuItem* pItem = hotItem; pItem; pItem = pItem->parentItem) {
        if (pItem->level == pLevel)
            return true;
    }
    return false;
}

void VXMenu::HideOffPathMenus()
{
    ForEachLevel([this](VXMenuLevel* pLevel) {
        if (!IsOnHotPath(pLevel) && pLevel->window && pLevel->window->IsWindow())
            pLevel->window->Hide();
    });
}

void VXMenu::OpenSubmenu(VXMenuItem* pItem, bool bHotFirst)
{
    // The item must be on the hot path before this is called, since HideOffPathMenus would
    // otherwise hide its submenu right after Show.
    if (!pItem || !pItem->submenu || done)
        return;
    VXMenuWnd* pWnd = pItem->level ? pItem->level->GetWindow() : nullptr;
    if (!pWnd)
        return;
    VXRect rcAnchor = pWnd->GetItemScreenRect(pItem);
    // Two pixels in from either side: an item spanning 100 to 200 gives an anchor from 102 to 198.
    rcAnchor.left += 2;
    rcAnchor.right -= 2;
    HideOffPathMenus();
    pItem->submenu->Show(rcAnchor);
    // Done again, because filling the submenu runs the handler, and the hot path may have changed
    // meanwhile.
    HideOffPathMenus();
    if (bHotFirst) {
        for (const auto& spItem : pItem->submenu->items) {
            if (spItem->IsSelectable()) {
                SetHot(spItem.get(), EAction::None, false, 0);
                break;
            }
        }
    }
}

// Moves the highlight to pItem, or to nothing when null, and then carries out eAction. Timers and
// repainting are touched only when the item changes, but the action runs even on the item already
// hot, which is how Enter works on it. While a hosted control is busy the call does nothing.
void VXMenu::SetHot(VXMenuItem* pItem, EAction eAction, bool bStartOpenTimer, int nRowsBelow)
{
    if (done || AnyControlBusy())
        return;
    if (pItem != hotItem) {
        // Stops a pending opening or scroll meant for the previous item. The hide timer then gives
        // the old submenus c_nHideMs before they vanish.
        KillMenuTimers();
        ::SetTimer(m_hWnd, c_nTimerHide, c_nHideMs, nullptr);
        pendingOpenItem = nullptr;
        pendingScrollItem = nullptr;
        if (pItem && pItem->submenu) {
            // Remembered even when no timer is started; OnTimer compares it with the hot item
            // before opening.
            pendingOpenItem = pItem;
            if (bStartOpenTimer)
                ::SetTimer(m_hWnd, c_nTimerOpen, c_nOpenMs, nullptr);
        }
        if (pItem && (pItem->flags & kVXMenuScrollItem)) {
            pendingScrollItem = pItem;
            ::SetTimer(m_hWnd, c_nTimerScroll, c_nScrollMs, nullptr);
        }
        if (pItem && pItem->level && pItem->level->GetWindow())
            pItem->level->GetWindow()->EnsureItemVisible(pItem, nRowsBelow);
        // Set before the action below, because OpenSubmenu relies on the item being hot.
        hotItem = pItem;
        InvalidateWindows();
    }
    if (!pItem)
        return;
    // The two actions differ only for items with a submenu. Open just shows it; Choose shows it
    // with its first selectable item hot, or picks the item itself when it is choosable. An item
    // without a submenu is chosen either way.
    if (eAction == EAction::Open) {
        if (pItem->submenu)
            OpenSubmenu(pItem, false);
        else
            Choose(pItem);
    } else if (eAction == EAction::Choose) {
        if (pItem->submenu && !(pItem->flags & kVXMenuChoosable))
            OpenSubmenu(pItem, true);
        else
            Choose(pItem);
    }
}

// Expects a reset result, because it adds to what is there. For "Left" under "Panes" under "View",
// the path grows from "Panes\" to "View\Panes\" and then "View\Panes\Left", and the texts and
// values end up in the same outermost-first order.
void VXMenuResult::FillFromItem(const VXMenuItem& item)
{
    for (const VXMenuItem* pAncestor = item.parentItem; pAncestor; pAncestor = pAncestor->parentItem) {
        m_astrTexts.InsertAt(0, pAncestor->text);
        m_anValues.InsertAt(0, pAncestor->value);
        m_strPath = pAncestor->text + CWString(u"\\") + m_strPath;
    }
    m_nId = item.id;
    m_strText = item.text;
    // Holds at most c_nMaxItemText - 1 characters; m_strText keeps the full text.
    m_strItemText = item.text.Left(c_nMaxItemText - 1);
    m_strDataText = item.dataText;
    m_strPath += item.text;
    m_astrTexts.Add(item.text);
    m_anValues.Add(item.value);
    m_nStamp = item.stamp;
}

void VXMenu::Choose(VXMenuItem* pItem)
{
    // A greyed item, a separator or a heading cannot be chosen, by any key or click.
    if (!pItem || !pItem->IsSelectable())
        return;
    // A toggle item does not end the menu: the handler changes it, the window is redrawn at once,
    // and done stays false.
    if (pItem->flags & kVXMenuToggle) {
        if (IsMenuWalkLogOn())
            LogLine(eLogGeneral, u"VXMenu", u"Menu toggled: %s", pItem->text);
        if (handler)
            handler->OnItemToggled(pItem);
        if (VXMenuWnd* pWnd = pItem->level ? pItem->level->GetWindow() : nullptr)
            ::RedrawWindow(pWnd->GetHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
        return;
    }
    KillMenuTimers();
    if (done)
        return;
    // Set before the windows close, so that SetHot, OnKey and Dismiss do nothing if the teardown
    // calls them. The result is filled before closing too, while the item is sure to exist.
    done = true;
    m_result.Reset();
    m_result.m_pLevel = pItem->level;
    m_result.FillFromItem(*pItem);
    CloseLevels();
}

// Ends the menu without a choice, leaving the result that Track reset as it is. With
// bOnlyWhenClicksClose, it also holds back while the current message is an owner click within the
// grace time.
void VXMenu::Dismiss(bool bOnlyWhenClicksClose)
{
    if (keepOpen || (bOnlyWhenClicksClose && !clicksClose))
        return;
    KillMenuTimers();
    if (done)
        return;
    done = true;
    CloseLevels();
}

void VXMenu::StepHot(VXMenuLevel* pLevel, int nStep)
{
    std::vector<VXMenuItem*> apSelectable;
    for (const auto& spItem : pLevel->items) {
        if (spItem->IsSelectable())
            apSelectable.push_back(spItem.get());
    }
    if (apSelectable.empty())
        return;
    const int nCount = static_cast<int>(apSelectable.size());
    const auto it = std::find(apSelectable.begin(), apSelectable.end(), hotItem);
    int nIndex;
    // With nothing hot, a downward step starts before the first item, so +1 lands on index 0. An
    // upward step starts at 0, so -1 wraps to the last.
    if (it == apSelectable.end())
        nIndex = nStep > 0 ? -1 : 0;
    else
        nIndex = static_cast<int>(it - apSelectable.begin());
    int nNew = nIndex + nStep;
    // Single steps wrap and larger ones stop at the ends. With 5 items, +1 from 4 gives 0, and -1
    // from 0 gives (-1 + 5) % 5 = 4, the added count being needed because % keeps the sign. Page
    // Down from 1 gives 11, clamped to 4.
    if (nStep == 1 || nStep == -1)
        nNew = (nNew % nCount + nCount) % nCount;
    else
        nNew = std::clamp(nNew, 0, nCount - 1);
    SetHot(apSelectable[static_cast<size_t>(nNew)], EAction::None, true, 0);
}

void VXMenu::OnKey(UINT nKey)
{
    if (done)
        return;
    // A key takes over from the mouse delay, so a submenu waiting to open by timer no longer does.
    if (m_hWnd)
        ::KillTimer(m_hWnd, c_nTimerOpen);
    VXMenuLevel* pLevel = hotItem ? hotItem->level : GetRoot();
    if (!pLevel)
        return;
    VXMenuWnd* pCurrent = pLevel->GetWindow();
    const bool bSubmenuOpen = hotItem && hotItem->submenu && hotItem->submenu->IsWindowOpen();
    // Left and Right follow the screen, not the nesting, when submenus open to the left. Each case
    // swaps the key so that the switch below can treat Right as going in and Left as going back.
    if (pCurrent && (nKey == VK_LEFT || nKey == VK_RIGHT)) {
        const VXRect rcCurrent = pCurrent->GetWindowRect();
        bool bDecided = false;
        // The open submenu lies to the left: with this window at x 800 and the submenu at 600,
        // Left moves into it.
        if (nKey == VK_LEFT && bSubmenuOpen && hotItem->submenu->GetWindow()->GetWindowRect().left < rcCurrent.left) {
            nKey = VK_RIGHT;
            bDecided = true;
        }
        // This level lies left of its parent and the hot item leads no deeper, so Right returns to
        // the parent.
        if (!bDecided && nKey == VK_RIGHT && pLevel->parentItem && pLevel->parentItem->level &&
            pLevel->parentItem->level->GetWindow() && (!hotItem || !hotItem->submenu) &&
            rcCurrent.left < pLevel->parentItem->level->GetWindow()->GetWindowRect().left) {
            nKey = VK_LEFT;
            bDecided = true;
        }
        // The submenu is still closed, but this level's side is -1, so Left opens it.
        if (!bDecided && nKey == VK_LEFT && hotItem && hotItem->submenu && !bSubmenuOpen && pLevel->side == -1)
            nKey = VK_RIGHT;
    }
    switch (nKey) {
    case VK_RETURN:
        if (hotItem)
            SetHot(hotItem, EAction::Choose, false, 0);
        else
            Dismiss(false);
        return;
    case VK_ESCAPE:
    case VK_LEFT:
        // In a submenu, Escape and Left close just this level. The parent item becomes hot first,
        // so that this level is off the hot path when the others are hidden.
        if (pLevel->parentItem) {
            SetHot(pLevel->parentItem, EAction::None, false, 0);
            if (pLevel->GetWindow())
                pLevel->GetWindow()->Hide();
            HideOffPathMenus();
            return;
        }
        // At the root, Left goes to the owner as a key press and release in menu bar mode.
        // Otherwise it closes the menu, as Escape does.
        if (nKey == VK_LEFT && menuBarMode) {
            ::PostMessageW(owner.GetHwnd(), WM_KEYDOWN, VK_LEFT, 0);
            ::PostMessageW(owner.GetHwnd(), WM_KEYUP, VK_LEFT, 0);
            return;
        }
        Dismiss(false);
        return;
    case VK_RIGHT:
        if (hotItem && hotItem->submenu) {
            OpenSubmenu(hotItem, true);
            return;
        }
        if (menuBarMode) {
            ::PostMessageW(owner.GetHwnd(), WM_KEYDOWN, VK_RIGHT, 0);
            ::PostMessageW(owner.GetHwnd(), WM_KEYUP, VK_RIGHT, 0);
            return;
        }
        // Right picks an item without a submenu only when the stopwatch has run longer than
        // c_nRightChoosesMs; an earlier press restarts it. A held key that repeats faster than
        // that therefore chooses nothing.
        if (hotItem && GetElapsed() > c_nRightChoosesMs)
            Choose(hotItem);
        else
            RestartStopwatch();
        return;
    case VK_UP:
        StepHot(pLevel, -1);
        return;
    case VK_DOWN:
        StepHot(pLevel, 1);
        return;
    case VK_PRIOR:
        StepHot(pLevel, -kMenuPageStep);
        return;
    case VK_NEXT:
        StepHot(pLevel, kMenuPageStep);
        return;
    case VK_HOME:
    case VK_END: {
        VXMenuItem* pFound = nullptr;
        for (const auto& spItem : pLevel->items) {
            if (spItem->flags & kVXMenuScrollItem)
                continue;
            // Home keeps the first item found, while End overwrites it up to the last. Unlike the
            // arrow keys this does not ask whether the item is selectable; Choose refuses it later
            // if it is not.
            if (!pFound || nKey == VK_END)
                pFound = spItem.get();
        }
        if (pFound)
            SetHot(pFound, EAction::None, true, 0);
        return;
    }
    default:
        return;
    }
}

void VXMenu::OnTimer(UINT_PTR nId)
{
    if (nId != c_nTimerHide && nId != c_nTimerOpen && nId != c_nTimerScroll) {
        VXHiddenWnd::OnTimer(nId);
        return;
    }
    // Only the innermost live menu acts; an outer one waits until the inner has closed.
    if (GetCurrentMenu() != this || done)
        return;
    switch (nId) {
    case c_nTimerHide:
        ::KillTimer(m_hWnd, c_nTimerHide);
        HideOffPathMenus();
        break;
    case c_nTimerOpen:
        ::KillTimer(m_hWnd, c_nTimerOpen);
        // The highlight may have moved since the timer was set, so only an item that is still hot
        // opens.
        if (pendingOpenItem && pendingOpenItem == hotItem)
            OpenSubmenu(pendingOpenItem, false);
        break;
    case c_nTimerScroll:
        // This timer is not stopped here, so scrolling repeats until SetHot moves to another item.
        // A scroll item's id is the amount passed to ScrollBy.
        if (pendingScrollItem && pendingScrollItem == hotItem && hotItem->level && hotItem->level->GetWindow())
            hotItem->level->GetWindow()->ScrollBy(hotItem->id);
        break;
    default:
        break;
    }
}

// ---- VXMenuControl

VXMenuControl::~VXMenuControl() = default;

void VXMenuControl::Position(VXMenuWnd* pMenuWnd, const VXRect& rc)
{
    HWND hControl = controlWindow.GetHwnd();
    // Nothing happens when the rectangle is unchanged, so repeated layouts do not disturb the
    // control.
    if (!::IsWindow(hControl) || !pMenuWnd || rc == lastRect)
        return;
    // An empty last rectangle means the control has not been placed yet. Only the first placing
    // moves it into the menu window, gives it the focus and calls OnPlaced, which runs after the
    // size is set.
    const bool bFirst = lastRect == VXRect();
    lastRect = rc;
    if (bFirst) {
        ::SetParent(hControl, pMenuWnd->GetHwnd());
        ::ShowWindow(hControl, SW_SHOW);
        ::SetFocus(hControl);
    }
    ::SetWindowPos(hControl, nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER);
    if (bFirst)
        OnPlaced();
    ::ShowWindow(hControl, SW_SHOW);
}

void VXMenuControl::Detach()
{
    // The reference is reset at the end, so a second call returns here and OnClosed is not
    // reported twice.
    if (!controlWindow.GetHwnd())
        return;
    if (shown)
        OnHidden();
    OnClosed();
    controlWindow.Reset();
}

int VXMenuControl::Show(const VXWndRef& refOwner, int nValue, const VXRect& rcAnchor, int nGraceMs, bool* pDestroyed)
{
    value = nValue;
    shown = true;
    controlWindow = GetControlWindow();
    if (!::IsWindow(controlWindow.GetHwnd()))
        return 0;
    hostMenu = std::make_unique<VXMenu>();
    hostMenu->fixed = true;
    hostMenu->compact = true;
    hostMenu->ownerGraceMs = nGraceMs;
    // The control owns this menu, so it passes false to keep the menu from deleting it.
    hostMenu->SetOwner(refOwner, nullptr)->AddControlItem(this, false);
    VXMenuResult result;
    bool bDestroyed = false;
    hostMenu->Track(result, rcAnchor, &bDestroyed);
    if (pDestroyed)
        *pDestroyed = bDestroyed;
    // If the owner died during the loop, this control may have died with it, so no member is
    // touched from here on.
    if (refOwner.GetHwnd() && !::IsWindow(refOwner.GetHwnd()))
        return 0;
    OnClosed();
    hostMenu.reset();
    // Back to the unplaced state, so that the next Show moves the control into its new menu
    // window.
    lastRect = VXRect();
    return 1;
}

void VXMenuControl::Close()
{
    // Only ends the loop. Show deletes the menu after Track has returned, so this can be called
    // from the control's own handlers while the menu is running.
    if (hostMenu)
        hostMenu->Dismiss(false);
}
