/*
 * Searches the rows of a list for a text and shows the find bar that drives the search. Typing or
 * pressing a button in the bar ends in VXFindListCtrl::FindIn, which picks a start row, walks on
 * with FindStep, selects what ItemMatches accepts and writes the outcome back to the bar's status.
 * The text and its split words live in the list, so they outlast the bar and MarkFindWords can use
 * them for painting. LayoutHeader creates, places or destroys the bar according to findActive, so
 * a change of that flag needs a layout to take effect.
 */
#include "ui/framework/lists/FindListCtrl.h"

#include <algorithm>
#include <vector>

#include "core/TextCleanup.h"
#include "core/TextFormat.h"
#include "platform/window/Input.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/controls/StaticText.h"
#include "ui/framework/LayoutRect.h"
#include "ui/framework/SkinMetrics.h"

namespace {

constexpr int kFindBarInset = 2;
constexpr int kFindBarExtraHeight = 4;
constexpr int kFindBarGap = 4;

CWString FindBarText(const char16_t* sz)
{
    return Translate(CWString(sz));
}

} // namespace

// ---------------------------------------------------------------------------------------
// VXFindBar

int VXFindBar::GetBarHeight()
{
    // The extra 4 pixels are the inset of 2 above and below that LayoutChildren takes off again.
    // With a text line of 20 and a button of 24 the bar is 28 high and its children get 24.
    return std::max(TextLinesHeightPadded(1), GetSkinItemMinSize(true, u"Frame", u"Button", u"").cy) +
           kFindBarExtraHeight;
}

void VXFindBar::OnCreateChildren()
{
    VXContainerWnd::OnCreateChildren();
    const VXWndRef refSelf = VXWndRef::FromWnd(this);
    // The handler copies this and pfn, because it runs long after the lambda's own arguments are
    // gone.
    const auto button = [&](const char16_t* sz, void (VXFindBar::*pfn)()) {
        auto* pButton = new VXButton();
        pButton->Create(FindBarText(sz), NextFreeChildId(), refSelf);
        const VXWndRef ref = VXWndRef::FromWnd(pButton);
        AddChild(ref);
        AddCommandHandler(ref, [this, pfn] { (this->*pfn)(); });
        return pButton;
    };
    m_pClose = button(u"Close", &VXFindBar::OnClose);
    m_pLabel = new VXStatic();
    m_pLabel->Create(refSelf, FindBarText(u"Find:"), NextFreeChildId());
    AddChild(VXWndRef::FromWnd(m_pLabel));
    m_pEdit = new VXEdit();
    VXEdit::Create(m_pEdit, refSelf, false, static_cast<UINT>(NextFreeChildId()));
    // The list's last text goes in without a notice and before the edit handler is added, so
    // opening the bar does not start a search.
    m_pEdit->SetText(m_list.findText, kVXEditNotifyNone);
    ::ShowWindow(m_pEdit->GetHwnd(), SW_SHOW);
    AddChild(VXWndRef::FromWnd(m_pEdit));
    AddEditHandler(VXWndRef::FromWnd(m_pEdit), [this] { OnFindTextChanged(); });
    m_pNext = button(u"Find Next (F3)", &VXFindBar::OnFindNext);
    m_pPrevious = button(u"Find Previous", &VXFindBar::OnFindPrevious);
    m_pAll = button(u"Find All", &VXFindBar::OnFindAll);
    m_pStatus = new VXStatic();
    m_pStatus->Create(refSelf, CWString(), NextFreeChildId());
    AddChild(VXWndRef::FromWnd(m_pStatus));
}

void VXFindBar::LayoutChildren(VXLayoutRect& area)
{
    // Without the edit box the children have not been made yet, and there is nothing to place.
    if (!m_pEdit)
        return;
    VXRect rc = area.GetArea(1);
    rc = VXRect(rc.left + kFindBarInset, rc.top + kFindBarInset, rc.right - kFindBarInset, rc.bottom - kFindBarInset);
    int x = rc.left;
    const auto place = [&](VXBasicWnd* pWnd, int nWidth) {
        VXWndRef::FromWnd(pWnd).SetRect(VXRect(x, rc.top, x + nWidth, rc.bottom));
        x += nWidth + kFindBarGap;
    };
    const auto ideal = [](VXBasicWnd* pWnd) { return std::max(pWnd->GetIdealSize().cx, 0); };
    place(m_pClose, ideal(m_pClose));
    place(m_pLabel, ideal(m_pLabel));
    const int nEditLeft = x;
    place(m_pEdit, c_nEditWidth);
    // Replaces the advance that place() has just made: the next button starts 228 pixels after the
    // edit box's left side, 8 past its right side instead of the usual gap of 4.
    x = nEditLeft + c_nEditAdvance;
    place(m_pNext, ideal(m_pNext));
    place(m_pPrevious, ideal(m_pPrevious));
    place(m_pAll, ideal(m_pAll));
    // The status text takes what is left of the row; in a narrow list that is 0, not a negative
    // width.
    place(m_pStatus, std::max(rc.right - x, 0));
}

void VXFindBar::OnClose()
{
    m_list.findActive = 0;
    // The layout below reaches LayoutHeader, which destroys this bar because findActive is now 0.
    // The bar has to outlive that call, since m_list is still read through it afterwards.
    CKeepAlive keep(this);
    m_list.RecalcLayout(1);
    if (m_list.findActive && m_list.GetFindBar() && m_list.GetFindBar()->GetEdit())
        ::SetFocus(m_list.GetFindBar()->GetEdit()->GetHwnd());
}

void VXFindBar::OnFindNext()
{
    m_list.FindIn(VXFindListCtrl::c_nFindNext);
}

void VXFindBar::OnFindPrevious()
{
    m_list.FindIn(VXFindListCtrl::c_nFindPrevious);
}

void VXFindBar::OnFindAll()
{
    m_list.FindIn(VXFindListCtrl::c_nFindAll);
}

// Searches again on each edit. The typed mode starts at the selected row itself, so a longer text
// keeps the current match as long as it still fits.
void VXFindBar::OnFindTextChanged()
{
    m_list.findText = m_pEdit->GetText(0);
    m_list.FindIn(VXFindListCtrl::c_nFindTyped);
}

void VXFindBar::SetStatus(const CWString& strText)
{
    if (m_pStatus)
        m_pStatus->SetWindowText(strText);
}

CWString VXFindBar::GetStatus() const
{
    return m_pStatus ? m_pStatus->GetWindowText() : CWString();
}

// ---------------------------------------------------------------------------------------
// VXFindListCtrl

VXFindListCtrl::~VXFindListCtrl()
{
    // The window goes while this class's part of the object still exists; from a base destructor,
    // virtual calls would no longer reach the overrides here.
    if (VXSkinWnd::GetHwnd() && ::IsWindow(VXSkinWnd::GetHwnd()))
        Destroy();
}

void VXFindListCtrl::SplitFindText(const CWString& strText, CWStringArray& words)
{
    words.RemoveAll();
    words.Split(strText.View(), u" ", false, ESplitEmpty::DropAll);
}

int VXFindListCtrl::ItemMatches(VXViewItem* pItem, const CWString& strText)
{
    return MatchesPrefix(strText, pItem);
}

void VXFindListCtrl::DestroyFindBar()
{
    if (!m_spFindBar)
        return;
    // The window may already be gone, so it is checked before Destroy; the object is released in
    // either case.
    if (m_spFindBar->GetHwnd() && ::IsWindow(m_spFindBar->GetHwnd()))
        m_spFindBar->Destroy();
    m_spFindBar.reset();
}

void VXFindListCtrl::OnDestroying()
{
    DestroyFindBar();
    VXToolTipListCtrl::OnDestroying();
}

int VXFindListCtrl::LayoutHeader(VXRect& rcArea)
{
    if (!findActive) {
        DestroyFindBar();
        return 1;
    }
    if (!m_spFindBar) {
        m_spFindBar = MakeVXWnd<VXFindBar>(*this);
        if (!VXWnd::Create(m_spFindBar.get(), WS_EX_CONTROLPARENT, u"Vantrel Control Class", u"",
                           WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, nullptr, true, true, VXRect(),
                           VXWndRef::FromWnd(this))) {
            // The list is laid out without a bar. findActive stays set, so the next layout tries
            // again.
            m_spFindBar.reset();
            return 1;
        }
        m_spFindBar->keyboardNavigation = true;
    }
    const int nHeight = VXFindBar::GetBarHeight();
    const VXRect rcBar(rcArea.left, rcArea.bottom - nHeight, rcArea.right, rcArea.bottom);
    // The bar is cut from the bottom of the area: with a bottom of 300 and a bar of 28, the bar
    // covers 272 to 300 and the rows end at 272.
    rcArea.bottom -= nHeight;
    VXWndRef::FromWnd(m_spFindBar.get()).SetRect(rcBar);
    VXLayoutRect area;
    area.InitFromSize(rcBar.Width(), rcBar.Height());
    m_spFindBar->LayoutChildren(area);
    return 1;
}

// Gives the row after or before pItem, or null when the walk is over. Past an end it continues
// once at the other end and sets bWrapped; a second time, or in the find-all mode, it stops there.
// The caller keeps bWrapped through the whole search.
VXViewItem* VXFindListCtrl::FindStep(VXViewItem* pItem, int nMode, int& bWrapped)
{
    VXViewItem* pNext = nMode == c_nFindPrevious ? PrevItem(pItem, 1, 0) : NextItem(pItem, 1, 0);
    if (pNext == GetRoot())
        pNext = nullptr;
    if (pNext)
        return pNext;
    if (nMode == c_nFindAll || bWrapped)
        return nullptr;
    bWrapped = 1;
    return nMode == c_nFindPrevious ? GetLastItem(1) : GetFirstItem();
}

int VXFindListCtrl::FindIn(int nMode)
{
    // An empty text ends the search: with no find words left, MarkFindWords puts nothing in bold.
    if (findText.IsEmpty()) {
        SelectAll(0);
        findWords.RemoveAll();
        if (m_spFindBar)
            m_spFindBar->SetStatus(CWString());
        return 0;
    }
    int bWrapped = 0;
    VXViewItem* pSelected = GetFirstSelectedItem(0);
    VXViewItem* pStart = nullptr;
    if (nMode == c_nFindAll) {
        pStart = GetFirstItem();
    } else if (pSelected) {
        // Next and previous start beyond the selected row, or they would find the same match
        // again. If that first step already wraps, bWrapped is set before the loop begins and the
        // walk cannot wrap a second time.
        pStart = nMode == c_nFindTyped ? pSelected : FindStep(pSelected, nMode, bWrapped);
    }
    if (!pStart)
        pStart = nMode == c_nFindPrevious ? GetLastItem(1) : GetFirstItem();
    SplitFindText(findText, findWords);

    VXItemList matches;
    for (VXViewItem* p = pStart; p;) {
        if (ItemMatches(p, findText)) {
            matches.push_back(p);
            // The other modes want one match, so the walk ends at the first.
            if (nMode != c_nFindAll)
                break;
        }
        VXViewItem* pPassed = p;
        // The step is taken before the row is released, because it starts from that row. The start
        // row is kept, as its pointer ends the loop below.
        p = FindStep(p, nMode, bWrapped);
        // Virtual rows: the record of a row walked past goes at once.
        if (pPassed != pStart && (matches.empty() || matches.back() != pPassed))
            ReleaseIdleRow(pPassed);
        // Back at the start after wrapping, so each row has been tried. If the selected row is the
        // sole match, Find Next comes round to it and selects it again.
        if (p == pStart)
            break;
    }
    OnFindDone();
    SetSelection(matches, 0, 1, 0, 0);
    if (!matches.empty() && !IsItemInView(matches.front(), 1)) {
        // For a match under a parent row, the parent is brought into view first, then the match
        // itself.
        if (VXViewItem* pParent = matches.front()->m_pParent; pParent && pParent != GetRoot())
            EnsureItemVisible(pParent, 0, 2);
        EnsureItemVisible(matches.front(), 1, 0);
    }
    if (m_spFindBar) {
        CWString strStatus;
        // No match takes precedence over wrapping, and wrapping over the count. A single match
        // found without wrapping leaves the status empty.
        if (matches.empty())
            strStatus = FindBarText(u"No matches found");
        else if (bWrapped)
            strStatus = FindBarText(nMode == c_nFindPrevious ? u"Reached top of list, continued from bottom"
                                                             : u"Reached end of list, continued from top");
        else if (matches.size() > 1)
            strStatus = CWString::FormatNew(
                FindBarText(u"Found %s").GetString(),
                FormatCount(static_cast<int64_t>(matches.size()), CWString(u"match"), CWString(u"es")).GetString());
        m_spFindBar->SetStatus(strStatus);
    }
    if (const HWND hWnd = GetHwnd())
        ::InvalidateRect(hWnd, nullptr, TRUE);
    return 0;
}

CWString VXFindListCtrl::MarkFindWords(const CWString& strText) const
{
    const int nLength = strText.GetLength();
    std::vector<bool> abMarked(static_cast<size_t>(nLength), false);
    for (int i = 0; i < findWords.GetCount(); ++i) {
        const CWString strWord = findWords.GetAt(i);
        if (strWord.IsEmpty())
            continue;
        // Going on from nAt + 1 also finds overlapping hits: "ana" in "banana" is found at 1 and
        // 3, which marks characters 1 to 5 and gives one bold run. The search works on the raw
        // text, so a word such as "amp" cannot hit inside an escaped "&".
        for (int nAt = strText.FindNoCase(strWord.View()); nAt >= 0; nAt = strText.FindNoCase(strWord.View(), nAt + 1))
            std::fill(abMarked.begin() + nAt, abMarked.begin() + nAt + strWord.GetLength(), true);
    }
    // Runs of marked and unmarked text, each escaped on its own.
    CWString strOut;
    for (int nRun = 0; nRun < nLength;) {
        const bool bBold = abMarked[static_cast<size_t>(nRun)];
        int nEnd = nRun;
        while (nEnd < nLength && abMarked[static_cast<size_t>(nEnd)] == bBold)
            ++nEnd;
        CWString strRun = strText.Mid(nRun, nEnd - nRun);
        EscapeHtmlEntities(strRun);
        if (bBold)
            strOut += u"<b>";
        strOut += strRun;
        if (bBold)
            strOut += u"</b>";
        nRun = nEnd;
    }
    return strOut;
}
