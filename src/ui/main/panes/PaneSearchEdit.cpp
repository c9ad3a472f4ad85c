/*
 * Filters a pane's values as the user types and steers the pane from the keyboard while the box
 * has the focus. A text change goes from NotifyChanged to the pane's OnSearchTextChanged, which
 * splits it into words, lets FilterPaneItems set or clear the hidden flag of each item and puts
 * the caret on the best match. The letter menu takes the same path by setting the box's text. The
 * pane owns the box, creating, placing or hiding it during its header layout.
 */
#include "ui/main/panes/PaneSearchEdit.h"

#include <algorithm>
#include <climits>

#include "core/CharCase.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Window.h"
#include "system/modules/IToolsStrings.h"
#include "system/tools/StringHelper.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/EditMenuTracker.h"
#include "ui/framework/SkinMetrics.h"
#include "ui/main/panes/CategoryPaneWnd.h"
#include "ui/main/panes/PanesWnd.h"

namespace {

constexpr int kLetterCount = 26;
constexpr int kListGapBelowBox = 4;

// The first position at which one of the words occurs, or -1 when a word is missing.
int MatchScore(const CWString& strText, const CWStringArray& aWords, const CStringHelper* pHelper)
{
    // INT_MAX means that no word has been searched for yet; it comes back as 0, so an empty word
    // list matches every text.
    int nBest = INT_MAX;
    for (const CWString& strWord : aWords) {
        if (strWord.IsEmpty())
            continue;
        const int nAt = pHelper ? pHelper->Find(strText.View(), strWord.View(), 0, kFindIgnoreCaseBits)
                                : strText.FindNoCase(strWord.View());
        if (nAt < 0)
            return -1;
        // For the words "red" and "blue" in "Blue and red" the positions are 9 and 0, so the score
        // is 0.
        nBest = std::min(nBest, nAt);
    }
    return nBest == INT_MAX ? 0 : nBest;
}

// Tells the rows that a search must not hide: those without text, without a category value or with
// a special one. They are also never the target, since scoring skips them.
bool StaysVisible(const VXViewItem* pItem)
{
    const CBrowserCategoryValue* pValue = CCategoryPaneItem::ValueOf(pItem);
    return pItem->m_strText.IsEmpty() || !pValue || pValue->IsSpecial();
}

} // namespace

VXViewItem* FilterPaneItems(VXItemView& view, const CWStringArray& aWords)
{
    CWStringArray aUsed;
    for (const CWString& strWord : aWords)
        if (!strWord.IsEmpty())
            aUsed.Add(strWord);
    // Empty words are dropped before this count, so a letter among blanks still searches by first
    // letter. Two letters, as in "ab", search anywhere in the text.
    const bool bFirstLetter = aUsed.GetCount() == 1 && aUsed[0].GetLength() == 1;
    const char16_t chLetter = bFirstLetter ? ToLowerUnit(aUsed[0].View()[0]) : u'\0';
    const CStringHelper* pHelper = GetStringHelper();

    VXItemViewUpdate update(view);
    VXViewItem* pTarget = nullptr;
    int nTargetScore = INT_MAX;
    for (VXViewItem* pItem = view.GetFirstItem(); pItem; pItem = view.NextItem(pItem, 1, 0)) {
        bool bVisible = true;
        if (!StaysVisible(pItem)) {
            if (bFirstLetter) {
                bVisible = ToLowerUnit(pItem->m_strText.View()[0]) == chLetter;
                if (bVisible && !pTarget)
                    pTarget = pItem;
            } else {
                const int nScore = MatchScore(pItem->m_strText, aUsed, pHelper);
                bVisible = nScore >= 0;
                // The strict comparison keeps the earlier item on a tie: with scores 3, 0 and 0
                // the second item becomes the target.
                if (bVisible && nScore < nTargetScore) {
                    pTarget = pItem;
                    nTargetScore = nScore;
                }
            }
        }
        // Just the items whose state changes are touched, in both directions, so a shorter text
        // brings values back and a text that changes nothing asks for no new layout.
        if (bVisible != !pItem->IsHidden()) {
            if (bVisible)
                pItem->m_nFlags &= ~kItemHidden;
            else
                pItem->m_nFlags |= kItemHidden;
            view.MarkDirty(kDirtyLayout | kDirtyExpand);
        }
    }
    return pTarget;
}

int GetPaneSearchBoxHeight()
{
    return MeasureWindowText(u"Ag", nullptr, 0, -1).cy + 8;
}

int CPaneSearchEdit::NotifyChanged()
{
    // The pane filters first, then the base class gets its own notification.
    m_pane.OnSearchTextChanged(GetText(0));
    return VXEdit::NotifyChanged();
}

int CPaneSearchEdit::OnKeyDown(UINT nKey, int bCtrl, int bShift)
{
    switch (nKey) {
    case VK_RETURN:
        // With no current item there is nothing to apply, and Enter goes on to the edit's normal
        // handling.
        if (m_pane.SelectCurrentNow())
            return 0;
        break;
    case VK_ESCAPE:
        // A pane shown as a drop-down closes; one in its panes gives the keyboard to them.
        if (CPanesWnd* pPanes = m_pane.GetPanes(); pPanes && !pPanes->CloseDropdown(m_pane.GetIndex()))
            ::SetFocus(pPanes->GetHwnd());
        return 0;
    case VK_UP:
    case VK_DOWN:
        m_pane.MoveCurrent(nKey == VK_UP ? -1 : 1);
        return 0;
    default:
        break;
    }
    return VXEditModel::OnKeyDown(nKey, bCtrl, bShift);
}

void CPaneSearchEdit::ShowContextMenu(VXPoint ptScreen)
{
    std::vector<SVXEditMenuEntry> aEntries;
    // The letters take the ids 1001 to 1026, next to 1000 for "Clear", so one range test below
    // separates them from the standard edit commands.
    for (int i = 0; i < kLetterCount; ++i)
        aEntries.push_back(SVXEditMenuEntry{kPaneSearchLetter + i, CWString(std::u16string(1, u'A' + i)), true});
    aEntries.push_back(SVXEditMenuEntry{kPaneSearchClear, Translate(u"Clear"), true});
    aEntries.push_back(SVXEditMenuEntry{});
    const std::vector<SVXEditMenuEntry> aStandard = BuildContextMenu();
    aEntries.insert(aEntries.end(), aStandard.begin(), aStandard.end());
    const int nCommand = TrackVXEditMenu(GetHwnd(), ptScreen, aEntries);
    if (nCommand == kPaneSearchClear || (nCommand >= kPaneSearchLetter && nCommand < kPaneSearchLetter + kLetterCount))
        RunLetterCommand(nCommand);
    else if (nCommand > 0)
        RunMenuCommand(nCommand);
}

void CPaneSearchEdit::RunLetterCommand(int nCommand)
{
    // Id 1003 is 2 past the first letter and gives "C".
    const CWString strText = nCommand == kPaneSearchClear
                                 ? CWString()
                                 : CWString(std::u16string(1, u'A' + (nCommand - kPaneSearchLetter)));
    // Notifying at once sends the new text through NotifyChanged, so the list is filtered exactly
    // as if the letter had been typed.
    SetText(strText, kVXEditNotifyNow);
}

// ---- The pane's side

int CCategoryPaneWnd::LayoutHeader(VXRect& rcArea)
{
    // The box has to take its strip first: it moves the top of rcArea down, and the base class
    // lays out its header in what is left.
    UpdateSearchBox(rcArea);
    return CKeyedTreeListCtrl::LayoutHeader(rcArea);
}

void CCategoryPaneWnd::UpdateSearchBox(VXRect& rcArea)
{
    // Alignment 3 is the drop-down row; panes docked at an edge get no box however many values
    // they hold.
    const bool bNeeded = GetItemCount() > kPaneSearchBoxThreshold && m_pPanes && m_pPanes->GetAlignment() == 3;
    if (!bNeeded) {
        if (m_spSearchEdit && m_spSearchEdit->IsWindow())
            ::ShowWindow(m_spSearchEdit->GetHwnd(), SW_HIDE);
        m_aSearchWords.RemoveAll();
        return;
    }
    if (!m_spSearchEdit) {
        auto spEdit = MakeVXWnd<CPaneSearchEdit>(*this);
        spEdit->cueText = Translate(u"Search");
        // The member is set after a successful creation, so a failure leaves it null and the next
        // layout tries again.
        if (!VXEdit::Create(spEdit.get(), VXWndRef::FromWnd(this), false, 0))
            return;
        m_spSearchEdit = std::move(spEdit);
    }
    const int nHeight = GetPaneSearchBoxHeight();
    ::SetWindowPos(m_spSearchEdit->GetHwnd(), nullptr, rcArea.left, rcArea.top, rcArea.Width(), nHeight,
                   SWP_NOZORDER | SWP_SHOWWINDOW);
    // With a box 24 high, an area starting at 0 now starts at 28. The minimum keeps the top from
    // passing the bottom in a very low pane.
    rcArea.top = std::min(rcArea.bottom, rcArea.top + nHeight + kListGapBelowBox);
}

void CCategoryPaneWnd::OnSearchTextChanged(const CWString& strText)
{
    // Runs of blanks give no empty words: " red  car " becomes "red" and "car".
    m_aSearchWords.Split(strText.View(), u" ", false, ESplitEmpty::DropAll);
    VXViewItem* pTarget = FilterPaneItems(*this, m_aSearchWords);
    SetScrollPosition(-1, 0);
    // Without a match the caret stays where it was.
    if (pTarget) {
        SetCaretItem(pTarget, 0, 1);
        EnsureItemVisible(pTarget, 0, 0);
    }
    ::InvalidateRect(GetHwnd(), nullptr, FALSE);
}

bool CCategoryPaneWnd::SelectCurrentNow()
{
    VXViewItem* pCaret = GetCaretItem();
    if (!pCaret)
        return false;
    SelectItem(pCaret, 0, 1, 1);
    // Calling the timer's handler directly applies the selection now instead of waiting for the
    // timer.
    OnSelectionTimer();
    return true;
}

void CCategoryPaneWnd::MoveCurrent(int nStep)
{
    VXViewItem* pCaret = GetCaretItem();
    // Without a current item both directions start at the first one. Past either end there is no
    // next item and the caret stays.
    VXViewItem* pNext = !pCaret ? GetFirstItem() : nStep < 0 ? PrevItem(pCaret, 0, 1) : NextItem(pCaret, 0, 1);
    if (pNext)
        SetCaretItem(pNext, 0, 1);
}
