/*
 * Shows pages of keys read from a keyboards file as a grid, moves a selection over them and edits
 * a text that a derived class holds. Layout rebuilds m_aKeys from the current page and PlaceKeys
 * gives the keys their rectangles; drawing, arrow moves and presses then work on that list until
 * the next Layout replaces it. A press changes the text through SetText first and only then lets
 * the text choose another page. In the search keyboard SetText leads to ApplySearch, which
 * rewrites the current menu item and lays out the list when other files are found.
 */
#include "ui/fullscreen/DivantaKeyboard.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "library/search/SearchHelper.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBoxDesc.h"
#include "system/tools/Translation.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaNavigationRoller.h"
#include "ui/fullscreen/DivantaSkinItems.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"

namespace {

constexpr char16_t kKeyboardsFile[] = u"Keyboards.xml";
constexpr int kBackspaceCode = 8;
constexpr int kClearCode = -1000;
constexpr int kNoCharacterCode = 32;
constexpr int kKeyTextGap = 4;
constexpr int kTypedKeyAction = 22;
constexpr int kVirtualSpace = 0x20;
constexpr int kVirtualBack = 0x08;

CWString WithoutLast(const CWString& strText)
{
    return strText.GetLength() <= 1 ? CWString() : strText.Left(strText.GetLength() - 1);
}

} // namespace

// ---- Chooser

CDivantaKeyboardChooser::CDivantaKeyboardChooser(CDivantaTheme* pTheme, CDivantaKeyboard* pKeyboard)
    : CDivantaRoller(pTheme, nullptr, 0), m_pKeyboard(pKeyboard)
{
}

void CDivantaKeyboardChooser::BuildEntries(CDivantaRollerItems& aEntries, int& nSelected)
{
    CWStringArray astrNames;
    m_pKeyboard->GetKeyboardSet().GetKeyboardNames(astrNames);
    for (int i = 0; i < astrNames.GetCount(); ++i)
        aEntries.push_back(std::make_unique<CDivantaRollerItem>(i, astrNames[i]));
    nSelected = m_pKeyboard->GetKeyboardSet().GetCurrentChildIndex();
}

// Moving the focus onto a name already switches the keyboard. Layout gets 0 so that the page just
// picked is not replaced at once by the one the text calls for.
void CDivantaKeyboardChooser::OnEntryFocused(CDivantaRollerItem& entry)
{
    // The roller is laid out again as the keyboard is: the entry stays current.
    if (m_pKeyboard->GetKeyboardSet().SelectKeyboard(entry.m_strCaption, true, true))
        (void)m_pKeyboard->Layout(0, m_pKeyboard->GetLayoutRect());
}

// ---- Keyboard

void CDivantaKeyboard::ChooseKeyboard()
{
    CWStringArray astrNames;
    GetKeyboardSet().GetKeyboardNames(astrNames);
    CMessageBoxDesc box;
    box.SetText(Translate(u"Please select the keyboard you would like to use."));
    // The names as the keyboards file gives them; room is kept for Cancel.
    for (int i = 0; i < astrNames.GetCount() && i < CMessageBoxDesc::c_nMaxButtons - 1; ++i)
        (void)box.AddButton(astrNames[i]);
    const CWString strCancel = Translate(u"Cancel");
    (void)box.AddButton(strCancel);
    box.SetCancelText(strCancel);
    const CWString strChosen = box.Show();
    if (strChosen.IsNotEmpty() && strChosen != strCancel && GetKeyboardSet().SelectKeyboard(strChosen, true, true))
        (void)Layout(0, m_rcKeyboard);
}

// m_chooser gets this object before it is fully built, so its constructor may only store the
// pointer. No keys exist until the first Layout.
CDivantaKeyboard::CDivantaKeyboard(CDivantaTheme* pTheme, int nMode)
    : CDivantaScreen(pTheme), m_nMode(nMode), m_chooser(pTheme, this)
{
    (void)LoadKeyboards(FindDataFile(kKeyboardsFile));
}

CDivantaKeyboard::~CDivantaKeyboard() = default;

// An empty path counts as a failed load. The keys in m_aKeys point into the set, so after a reload
// Layout has to run before they are used again.
bool CDivantaKeyboard::LoadKeyboards(const CWString& strPath)
{
    if (strPath.IsNotEmpty() && m_set.Load(strPath))
        return true;
    CLogScope scope(eLogGeneral, u"CDivantaKeyboard::LoadKeyboards");
    scope.Log(u"No keyboards in '%s': only Backspace is shown", strPath);
    return false;
}

// Walks down from the set's current child through pages that have no keys but do have a current
// child. The result can still have an empty key list, when the walk ends at such a page.
VXKeyboard* CDivantaKeyboard::GetPage() const
{
    // The current leaf: the set may end in a keyboard without keys or children.
    VXKeyboard* pPage = m_set.GetCurrentChild();
    while (pPage && pPage->GetKeys().empty() && pPage->GetCurrentChild())
        pPage = pPage->GetCurrentChild();
    return pPage;
}

int CDivantaKeyboard::Layout(int bAutoSwitch, const VXRect& rc)
{
    if (rc.IsRectEmpty()) {
        (void)m_chooser.Update(VXRect(), 1, 1, 1);
        m_aKeys.clear();
        (void)SetRect(VXRect());
        Invalidate();
        return 1;
    }
    // The switch has to come before GetPage, or the keys of the old page would be laid out.
    if (bAutoSwitch)
        (void)ApplyAutoSwitch();
    const VXKeyboard* pPage = GetPage();
    const int nPageKeys = pPage ? int(pPage->GetKeys().size()) : 0;
    CDivantaLayout& layout = GetOwner()->GetLayout();
    const RECT& rcMargins = GetOwner()->GetSkin().GetList().rcMargins;
    HFONT hFont = layout.GetFont(kDivantaMediumFont);
    const int nCell = int(MeasureDivantaText(hFont, CWString(u"W")).cx) + kKeyTextGap +
                      int(rcMargins.left + rcMargins.right);
    m_nColumns = std::max(1, rc.Width() / std::max(1, nCell));
    // Fewer columns are taken when four rows can then hold the page, at one cell a key, with at
    // least four cells to spare: 40 keys give 47 / 4 = 11 columns, 44 cells. A page without keys
    // gives one column, so Backspace fills the row.
    if (const int nPreferred = (nPageKeys + 7) / 4; nPreferred > 0 && nPreferred <= m_nColumns)
        m_nColumns = nPreferred;
    m_rcKeyboard = rc;
    m_nColumnWidth = rc.Width() / m_nColumns;
    const int nOldCount = int(m_aKeys.size());

    int nStrip = m_chooser.GetLineHeight();
    if (nStrip < 0)
        nStrip = rc.Height();
    (void)m_chooser.Update(VXRect(rc.left, rc.top, rc.right, rc.top + nStrip), 1, 1, 1);
    // The keys' own screen starts a gap below the strip, so that the two are not neighbours across.
    const VXRect rcKeys(rc.left, std::min(rc.bottom, rc.top + nStrip + std::max(1, layout.GetMarginListSpacing())),
                        rc.right, rc.bottom);

    m_aKeys.clear();
    // Columns a label needs, rounded up: 82 pixels with margins over columns of 54 give (82 + 53)
    // / 54 = 2. The upper clamp matters to PlaceKeys, which relies on every key fitting into an
    // empty row.
    const auto SpanOf = [&](const CWString& strLabel) {
        const int nWidth = int(MeasureDivantaText(hFont, strLabel).cx) + int(rcMargins.left + rcMargins.right);
        return std::clamp((nWidth + m_nColumnWidth - 1) / std::max(1, m_nColumnWidth), 1, m_nColumns);
    };
    if (pPage)
        for (const VXKeyboardKey& key : pPage->GetKeys()) {
            CDivantaKeyItem item;
            item.nCode = key.eKind == VXKeyboardKey::Type ? (key.strArgument.IsEmpty() ? 0 : int(key.strArgument[0]))
                                                          : kNoCharacterCode;
            item.strLabel = key.strDisplay.IsEmpty() && item.nCode > 0 ? CWString(char16_t(item.nCode))
                                                                       : key.strDisplay;
            item.nSpan = SpanOf(item.strLabel);
            item.pKey = &key;
            m_aKeys.push_back(item);
        }
    // Backspace has no pKey, so PressKey handles it by its code. Being added to any page, it keeps
    // m_aKeys from being empty while the keyboard shows.
    CDivantaKeyItem backspace;
    backspace.nCode = kBackspaceCode;
    backspace.strLabel = Translate(u"Backspace");
    backspace.nSpan = SpanOf(backspace.strLabel);
    m_aKeys.push_back(backspace);
    // With an equal number of keys the selection stays at its index, so a switch between two pages
    // of the same size leaves the user in place.
    if (m_nSelection < 0 || m_nSelection >= int(m_aKeys.size()) || nOldCount != int(m_aKeys.size()))
        m_nSelection = 0;
    (void)SetRect(rcKeys);
    PlaceKeys(rcKeys);
    Invalidate();
    return 1;
}

// Fills rows from left to right in list order. Keys of one row get exactly the same top, by which
// MoveVertically tells the rows apart.
void CDivantaKeyboard::PlaceKeys(const VXRect& rcKeys)
{
    const RECT& rcMargins = GetOwner()->GetSkin().GetList().rcMargins;
    CDivantaLayout& layout = GetOwner()->GetLayout();
    const int nHeight = int(rcMargins.top + rcMargins.bottom) + layout.GetTextHeight(kDivantaMediumFont);
    const int nSpacing = layout.GetMarginListSpacing();
    int nColumn = 0;
    int y = rcKeys.top;
    for (CDivantaKeyItem& key : m_aKeys) {
        // In 11 columns a key of span 2 at column 10 would end at 12, so it starts the next row.
        if (nColumn > 0 && nColumn + key.nSpan > m_nColumns) {
            nColumn = 0;
            y += nHeight + nSpacing;
        }
        const int x = rcKeys.left + nColumn * m_nColumnWidth;
        // The spacing comes off the key's right side and the column grid stays even: column 3 at
        // 54 pixels with spacing 3 runs from 162 to 213, counted from the left edge.
        key.rect = VXRect(x, y, x + key.nSpan * m_nColumnWidth - nSpacing, y + nHeight);
        nColumn += key.nSpan;
    }
}

int CDivantaKeyboard::GetPreferredHeight() const
{
    const RECT& rcMargins = GetOwner()->GetSkin().GetList().rcMargins;
    CDivantaLayout& layout = GetOwner()->GetLayout();
    const int nRow = int(rcMargins.top + rcMargins.bottom) + layout.GetTextHeight(kDivantaMediumFont);
    return 4 * nRow + 3 * layout.GetMarginListSpacing() + m_chooser.GetLineHeight();
}

// An index past either end becomes the nearest key. Sound and repaint come only with a real
// change, which is also what 1 reports.
int CDivantaKeyboard::SetSelection(int nIndex)
{
    if (m_aKeys.empty())
        return 0;
    nIndex = std::clamp(nIndex, 0, int(m_aKeys.size()) - 1);
    if (nIndex == m_nSelection)
        return 0;
    m_nSelection = nIndex;
    GetOwner()->PlaySound(eDivantaSoundSelect);
    Invalidate();
    return 1;
}

int CDivantaKeyboard::MoveVertically(int nRows)
{
    if (m_nSelection < 0 || m_nSelection >= int(m_aKeys.size()))
        return 0;
    // The rows' tops, in order; the row above the first is the last (the keys wrap vertically).
    std::vector<int> anTops;
    for (const CDivantaKeyItem& key : m_aKeys)
        if (anTops.empty() || anTops.back() != key.rect.top)
            anTops.push_back(key.rect.top);
    const VXRect& rcFrom = m_aKeys[size_t(m_nSelection)].rect;
    const int nRow = int(std::find(anTops.begin(), anTops.end(), rcFrom.top) - anTops.begin());
    const int nCount = int(anTops.size());
    // The double remainder keeps the row in range for negative steps: up from row 0 of 4 gives (-1
    // + 4) % 4 = 3.
    const int nTarget = anTops[size_t(((nRow + nRows) % nCount + nCount) % nCount)];
    const int nCentre = (rcFrom.left + rcFrom.right) / 2;
    int nBest = m_nSelection;
    int nBestDistance = INT_MAX;
    for (int i = 0; i < int(m_aKeys.size()); ++i) {
        const VXRect& rc = m_aKeys[size_t(i)].rect;
        // A key in the target row that spans the old key's centre wins with 0; otherwise the
        // nearest centre does. Keys of other rows get INT_MAX, which cannot beat the starting
        // value.
        const int nDistance = rc.top != nTarget                          ? INT_MAX
                              : nCentre >= rc.left && nCentre < rc.right ? 0
                                                                         : std::abs((rc.left + rc.right) / 2 - nCentre);
        if (nDistance < nBestDistance) {
            nBest = i;
            nBestDistance = nDistance;
        }
    }
    (void)SetSelection(nBest);
    return 1;
}

int CDivantaKeyboard::HandleAction(int nAction, int nParam)
{
    switch (nAction) {
    case eDivantaActionActivate:
        return m_nSelection >= 0 && m_nSelection < int(m_aKeys.size()) ? PressKey(m_aKeys[size_t(m_nSelection)]) : 1;
    case kTypedKeyAction:
        return TypeRealKey(nParam);
    case 1:
        // The focus may leave at the left edge, never at the right.
        return m_nSelection > 0 ? SetSelection(m_nSelection - 1), 1 : 0;
    case 2:
        return (void)SetSelection(m_nSelection + 1), 1;
    case eDivantaActionUp:
        return MoveVertically(-1);
    case eDivantaActionDown:
        return MoveVertically(1);
    default:
        return 0;
    }
}

// key is an element of m_aKeys, which Layout clears, so each branch returns after Layout without
// reading key again.
int CDivantaKeyboard::PressKey(const CDivantaKeyItem& key)
{
    GetOwner()->PlaySound(eDivantaSoundEnter);
    if (key.pKey) {
        switch (key.pKey->eKind) {
        case VXKeyboardKey::Switch:
            if (VXKeyboard* pPage = GetPage(); pPage && pPage->SelectKeyboard(key.pKey->strArgument, true, true))
                (void)Layout(0, m_rcKeyboard);
            return 1;
        case VXKeyboardKey::Choose:
            ChooseKeyboard();
            return 1;
        case VXKeyboardKey::Type: {
            const CWString strArgument = key.pKey->strArgument;
            // The whole argument is added, which may be longer than the one character in nCode.
            // ApplyAutoSwitch follows because it looks at the last character of the new text.
            SetText(GetText() + strArgument);
            if (ApplyAutoSwitch())
                (void)Layout(0, m_rcKeyboard);
            return 1;
        }
        }
    }
    if (key.nCode == kClearCode) {
        SetText(CWString());
        return 1;
    }
    if (key.nCode <= 0)
        return 1;
    SetText(key.nCode == kBackspaceCode ? WithoutLast(GetText()) : GetText() + CWString(char16_t(key.nCode)));
    if (ApplyAutoSwitch())
        (void)Layout(0, m_rcKeyboard);
    return 1;
}

// Virtual-key codes of letters and digits equal their upper-case ASCII characters, so the code is
// the character. A 0 tells that the key was not used.
int CDivantaKeyboard::TypeRealKey(int nVirtualKey)
{
    const bool bLetter = nVirtualKey >= 'A' && nVirtualKey <= 'Z';
    if (bLetter || (nVirtualKey >= '0' && nVirtualKey <= '9') || nVirtualKey == kVirtualSpace) {
        char16_t ch = char16_t(nVirtualKey);
        // GetKeyState is negative while Shift is down; without Shift, 65 becomes 65 - 65 + 97 =
        // 97, 'a'.
        if (bLetter && GetKeyState(VK_SHIFT) >= 0)
            ch = char16_t(ch - 'A' + 'a');
        SetText(GetText() + CWString(ch));
        return 1;
    }
    if (nVirtualKey == kVirtualBack) {
        const CWString strText = GetText();
        // A field's "=" stays: the real Backspace only takes back what was typed after it.
        if (strText.CompareEnd(u"=", ECase::Sensitive) != 0)
            SetText(WithoutLast(strText));
        return 1;
    }
    return 0;
}

// An empty text counts as ending in a space, so a word's first letter and its later letters can
// have different pages. The result compares pages, since a selection may succeed and leave the
// same page current.
int CDivantaKeyboard::ApplyAutoSwitch()
{
    VXKeyboard* pOld = GetPage();
    if (!pOld)
        return 0;
    const CWString strText = GetText();
    const bool bAfterSpace = strText.IsEmpty() || strText[strText.GetLength() - 1] == u' ';
    const CWString& strName = bAfterSpace ? pOld->GetSwitchAfterSpace() : pOld->GetSwitchAfterInput();
    if (strName.IsNotEmpty())
        (void)pOld->SelectKeyboard(strName, true, true);
    return GetPage() != pOld ? 1 : 0;
}

int CDivantaKeyboard::OnActiveChanged()
{
    // Draw marks the selected key only while the keyboard is active, so a focus change needs a
    // repaint.
    Invalidate();
    return 1;
}

void CDivantaKeyboard::Invalidate() const
{
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
}

void CDivantaKeyboard::Draw(HDC hdc)
{
    if (GetRect().IsRectEmpty())
        return;
    m_chooser.Draw(hdc);
    const CDivantaStyle& style = GetOwner()->GetStyle();
    for (int i = 0; i < int(m_aKeys.size()); ++i)
        m_aKeys[size_t(i)].Draw(hdc, style, i == m_nSelection && IsActive());
}

void CDivantaKeyItem::Draw(HDC hdc, const CDivantaStyle& style, bool bSelected) const
{
    (void)DrawListItem(style, hdc, strLabel, bSelected, rect.ToRECT(), RECT{-1, -1, -1, -1});
}

// ---- Search keyboard

void CDivantaSearchKeyboard::SetText(const CWString& strText)
{
    m_strValue = strText;
    (void)ApplySearch(1);
}

// Resets the members only: the current item's caption and the list stay until the next
// ApplySearch.
void CDivantaSearchKeyboard::Clear()
{
    m_strValue.Empty();
    m_strField.Empty();
    m_strMediaType.Empty();
}

// Value "abc", field "Artist" and media type "Audio" give [Artist]="abc" [Media Type]=[Audio].
// Without a field the value goes in unescaped, so typed search syntax takes effect.
CWString CDivantaSearchKeyboard::MakeSearchText(const CWString& strValue, const CWString& strField,
                                                const CWString& strMediaType)
{
    CWString strSearch = strValue;
    if (strField.IsNotEmpty()) {
        CWString strEscaped = strValue;
        CZNSearchHelper::EscapeSearchText(strEscaped);
        strSearch = CWString::FormatNew(u"[%s]=\"%s\"", strField, strEscaped);
    }
    if (strMediaType.IsNotEmpty())
        strSearch += CWString::FormatNew(u" [Media Type]=[%s]", strMediaType);
    return strSearch;
}

int CDivantaSearchKeyboard::ApplySearch(int bNavigation)
{
    CDivantaMenuItem& item = GetDivantaCurrentItem();
    const CWString strSearch = MakeSearchText(m_strValue, m_strField, m_strMediaType);
    if (strSearch == item.GetCaption(0))
        return 0;
    // The list is laid out again only when the search finds other files: typing on keeps the
    // user's place while the same albums match.
    const auto FoundHash = [](const CWString& strText) {
        CMediaInfoArray files(GetHVDB());
        CDivantaMenuList::CollectSearchFiles(files, strText);
        return files.GetHash(false);
    };
    // The old caption is still in place here; after SetCaption the earlier result could no longer
    // be found. A changed text thus costs two searches.
    const uint64_t nOldHash = FoundHash(item.GetCaption(0));
    CWStringArray astrPath = item.GetPath();
    if (astrPath.GetCount() > 0) {
        CWString strShown = m_strValue;
        (void)strShown.DeleteThroughChar(u'=');
        astrPath[astrPath.GetCount() - 1] = Translate(u"Search") + u": " + strShown + u"_";
        (void)item.SetPath(item.GetKind(), astrPath);
    }
    item.SetCaption(0, strSearch);
    LogLine(eLogGeneral, u"CDivantaSearchKeyboard::ApplySearch", u"The level searches '%s'", strSearch);
    CDivantaTheme& theme = *GetOwner();
    CDivantaLayout& layout = theme.GetLayout();
    if (bNavigation)
        (void)theme.GetNavigationRoller().PlaceIn(layout.GetItemRect(u"NavigationRoller"), 1, 1, 1);
    if (FoundHash(strSearch) != nOldHash)
        (void)theme.GetMenuList().Layout(layout.GetItemRect(u"View"));
    else
        Invalidate();
    return 1;
}
