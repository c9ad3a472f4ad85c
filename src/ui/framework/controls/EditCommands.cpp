// The editing commands of VXEditModel: typing with auto-complete, deleting, starting and
// ending an edit, change reports, undo and redo, the clipboard, keys and the context menu.

#include <algorithm>

#include "platform/window/Caret.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/ThreadQueue.h"
#include "platform/window/Window.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/EditClipboard.h"
#include "ui/framework/controls/EditModel.h"
#include "ui/framework/LayoutWnd.h"

namespace {

// Texts are compared in blocks of this many units before the last block is walked.
constexpr size_t kEditUndoBlock = 64;

// A function-local static is built on first use, so a tracker can be installed from another file's
// static initialiser without depending on the order in which files are initialised.
FVXEditMenuTracker& EditMenuTracker()
{
    static FVXEditMenuTracker s_fnTracker;
    return s_fnTracker;
}

} // namespace

// Replaces the tracker that ShowContextMenu calls. With an empty one no menu is tracked and no
// command is run.
void SetVXEditMenuTracker(FVXEditMenuTracker fnTracker)
{
    EditMenuTracker() = std::move(fnTracker);
}

// The undo history: snapshot k is kept as the change from snapshot k - 1 (the text between a
// shared prefix and suffix, before and after) plus its selection; the text of the current
// snapshot is kept whole, and moving through the history applies the changes.
class VXEditModel::CUndoHistory {
public:
    // One snapshot, as the change that led to it. From "cat" to "cart" nPrefix is 2, nSuffix is 1,
    // strBefore is empty and strAfter is "r"; selection is the one held when the snapshot was
    // recorded.
    struct SStep {
        int nPrefix = 0;
        int nSuffix = 0;
        CWString strBefore;
        CWString strAfter;
        VXEditSelection selection;
    };

    int GetCount() const { return static_cast<int>(m_aSteps.size()); }
    const CWString& GetCurrentText() const { return m_strCurrent; }

    // Drops the steps after nIndex and appends the snapshot; its index.
    int Record(int nIndex, const CWString& strText, const VXEditSelection& selection)
    {
        // Cutting the list here removes the steps that could still be redone: a change made after
        // an undo starts a new branch.
        m_aSteps.resize(static_cast<size_t>(std::max(nIndex + 1, 0)));
        // With no snapshot left to build on, the change is taken against an empty text, so the
        // first step holds the whole text in strAfter.
        if (nIndex < 0)
            m_strCurrent = CWString();
        const std::u16string_view svOld = m_strCurrent.View();
        const std::u16string_view svNew = strText.View();
        const size_t nMax = std::min(svOld.size(), svNew.size());
        size_t nPrefix = 0;
        while (nPrefix + kEditUndoBlock <= nMax &&
               std::memcmp(svOld.data() + nPrefix, svNew.data() + nPrefix, kEditUndoBlock * sizeof(char16_t)) == 0)
            nPrefix += kEditUndoBlock;
        while (nPrefix < nMax && svOld[nPrefix] == svNew[nPrefix])
            ++nPrefix;
        size_t nSuffix = 0;
        // The suffix may use just what the prefix left of the shorter text, or the two would
        // overlap. From "aa" to "aaa" the prefix takes 2 units, the suffix may take 0, and
        // strAfter is the one added "a".
        const size_t nSuffixMax = nMax - nPrefix;
        while (nSuffix + kEditUndoBlock <= nSuffixMax &&
               std::memcmp(svOld.data() + svOld.size() - nSuffix - kEditUndoBlock,
                           svNew.data() + svNew.size() - nSuffix - kEditUndoBlock,
                           kEditUndoBlock * sizeof(char16_t)) == 0)
            nSuffix += kEditUndoBlock;
        while (nSuffix < nSuffixMax && svOld[svOld.size() - 1 - nSuffix] == svNew[svNew.size() - 1 - nSuffix])
            ++nSuffix;
        SStep& step = m_aSteps.emplace_back();
        step.nPrefix = static_cast<int>(nPrefix);
        step.nSuffix = static_cast<int>(nSuffix);
        // svOld is a view into m_strCurrent, so both pieces are copied out before m_strCurrent is
        // replaced below.
        step.strBefore = CWString(svOld.substr(nPrefix, svOld.size() - nPrefix - nSuffix));
        step.strAfter = CWString(svNew.substr(nPrefix, svNew.size() - nPrefix - nSuffix));
        step.selection = selection;
        m_strCurrent = strText;
        return GetCount() - 1;
    }

    // Forgets the oldest snapshot. The change that led to the one after it is never walked
    // again (nothing is older to undo to), so it is dropped too.
    void DropOldest()
    {
        if (m_aSteps.empty())
            return;
        m_aSteps.erase(m_aSteps.begin());
        if (!m_aSteps.empty()) {
            m_aSteps.front().strBefore = CWString();
            m_aSteps.front().strAfter = CWString();
        }
    }

    // The snapshot at nTo, one step from nFrom (the current one).
    VXEditSnapshot Step(int nFrom, int nTo)
    {
        const bool bBack = nTo < nFrom;
        // The change between two neighbours is stored with the later one: going back undoes the
        // step being left, going forward applies the step being entered. The two indexes must be
        // neighbours, since one change is applied per call.
        const SStep& step = m_aSteps[static_cast<size_t>(bBack ? nFrom : nTo)];
        const CWString& strOut = bBack ? step.strAfter : step.strBefore;
        const CWString& strIn = bBack ? step.strBefore : step.strAfter;
        const std::u16string_view sv = m_strCurrent.View();
        // Rebuilds the text as prefix, replacement and rest. Going back from "cart" to "cat" keeps
        // "ca", puts in nothing, skips the one unit of "r" and appends "t".
        std::u16string str(sv.substr(0, static_cast<size_t>(step.nPrefix)));
        str.append(strIn.View());
        str.append(sv.substr(static_cast<size_t>(step.nPrefix + strOut.GetLength())));
        m_strCurrent = CWString(std::u16string_view(str));
        return VXEditSnapshot{m_strCurrent, m_aSteps[static_cast<size_t>(nTo)].selection};
    }

private:
    std::vector<SStep> m_aSteps;
    // The history keeps no index of its own: the model's undoIndex names the snapshot this text
    // belongs to. The two must move together, or the next change is computed and applied against
    // the wrong text.
    CWString m_strCurrent;
};

VXEditModel::VXEditModel() : m_spUndo(std::make_unique<CUndoHistory>())
{
}

// Here, where the undo history is a complete type.
VXEditModel::~VXEditModel() = default;

// ---- Typing

CWString VXEditModel::CompleteWord(const CWString& strWord)
{
    // Completes a word when exactly one list entry starts with it, ignoring case; a second match,
    // even a repeated entry, gives an empty result. The typed letters keep their case: "pla" with
    // the entry "Player" gives "player". An entry equal to the word counts as a match but adds
    // nothing.
    std::vector<CWString> aList;
    if (!GetAutoCompleteList(aList) || aList.empty() || strWord.IsEmpty())
        return CWString();
    const int nLength = strWord.GetLength();
    CWString strResult;
    bool bFound = false;
    for (const CWString& strEntry : aList) {
        if (strEntry.GetLength() < nLength)
            continue;
        if (strEntry.Left(nLength).CompareNoCase(strWord.View()) != 0)
            continue;
        if (bFound)
            return CWString();
        bFound = true;
        strResult = strWord;
        strResult += strEntry.MidFrom(nLength);
    }
    return strResult;
}

// Replaces the selection with the text, then may append a completion. Returns 0 with nothing
// changed, the selection included, when the text is empty or the control is disabled or read-only;
// otherwise it commits with a delayed notification and returns 1.
int VXEditModel::InsertText(const CWString& strText)
{
    if (strText.IsEmpty() || !IsEnabled() || readOnly)
        return 0;
    const CWString strInsert = Normalize(strText);
    // Typing into plain text without a selection changes only the caret's paragraph.
    smallChange = IsSelectionEmpty() && strInsert.Find(u'\n') < 0;
    // The line and scroll position are noted before the text changes, while the caret still has
    // its place in the old layout.
    if (smallChange) {
        GetPosX(m_selection.caret, &changeLine);
        changeScroll = VXPoint(scrollX, scrollY);
    }
    if (!IsSelectionEmpty())
        DeleteSelection(0);

    // A locked item takes no typed text. The text becomes an item of its own, before the locked
    // one when the caret is at offset 0 and after it otherwise.
    VXEditItem* pItem = GetItem(m_selection.caret.item);
    if (pItem && pItem->locked) {
        smallChange = false;
        const int nIndex = InsertItem(m_selection.caret.item + (m_selection.caret.offset == 0 ? 0 : 1),
                                      std::make_unique<VXEditItem>(this, strInsert));
        SetSelectionPos(VXEditPos(nIndex, strInsert.GetLength()), kVXEditMoveBoth);
        CommitChange(0, kVXEditNotifyDelayed);
        return 1;
    }

    // Without an item at the caret the text starts out empty, and the first item is created
    // further down.
    const CWString strOld = pItem ? pItem->GetEditableText() : CWString();
    const int nOffset = pItem ? std::clamp(m_selection.caret.offset, 0, strOld.GetLength()) : 0;
    CWString strNew = strOld.Left(nOffset);
    strNew += strInsert;
    strNew += strOld.MidFrom(nOffset);

    int nAdded = 0;
    // Completion is tried just when the text goes in at the end of the item. The word starts after
    // the last separator, or at the item's start when there is none: if a comma separates,
    // "rock,ja" looks up "ja" from offset 5. Typing a separator leaves an empty word, which
    // CompleteWord turns down.
    if (pItem && nOffset == strOld.GetLength()) {
        const CWString strSeparators = GetWordSeparators();
        int nWordStart = 0;
        for (int i = strNew.GetLength() - 1; i >= 0 && strSeparators.IsNotEmpty(); --i) {
            if (strSeparators.Find(strNew[i]) >= 0) {
                nWordStart = i + 1;
                break;
            }
        }
        const CWString strCompletion = CompleteWord(strNew.MidFrom(nWordStart));
        if (strCompletion.IsNotEmpty()) {
            CWString strCompleted = strNew.Left(nWordStart);
            strCompleted += strCompletion;
            if (strCompleted.GetLength() > strNew.GetLength()) {
                nAdded = strCompleted.GetLength() - strNew.GetLength();
                strNew = strCompleted;
            }
        }
    }

    if (!pItem) {
        m_aItems.push_back(std::make_unique<VXEditItem>(this, strNew));
        SetSelectionPos(VXEditPos(GetItemCount() - 1, strNew.GetLength()), kVXEditMoveBoth);
    } else {
        // The hint describes a plain insertion into an item whose layout is up to date. A
        // completion, decoration or stale layout rules it out, because the old lines then can't be
        // related to the new text by this one insertion. CommitChange fills in the revision left
        // at -1 here.
        if (smallChange && nAdded == 0 && !pItem->HasDecoration() && m_nLaidOutRevision == m_nRevision)
            m_typedHint = STypedHint{m_selection.caret.item, nOffset, strInsert.GetLength(), -1};
        pItem->text = strNew;
        SetSelectionPos(VXEditPos(m_selection.caret.item, nOffset + strInsert.GetLength()), kVXEditMoveBoth);
    }
    // The added part is left selected, with the caret after what was typed, so the next typed
    // character replaces it. Typing "c" after "ab" with the entry "abcdef" adds 3 units: the caret
    // is at 3 and the anchor at 6.
    if (nAdded > 0) {
        smallChange = false;
        SetSelectionPos(VXEditPos(m_selection.caret.item, m_selection.caret.offset + nAdded), kVXEditMoveAnchor);
    }
    CommitChange(0, kVXEditNotifyDelayed);
    return 1;
}

// ---- Deleting

int VXEditModel::DeleteChar(VXEditPos& pos, int nDirection)
{
    // Deletes one character or item at pos, forward when nDirection is above 0 and backward
    // otherwise, and moves pos to where the caret belongs. Returns 0 when there was nothing to do,
    // so that DeleteSelection can move the position instead. It does not commit; the callers do
    // that once the whole deletion is finished.
    VXEditItem* pItem = GetItem(pos.item);
    if (!pItem)
        return 0;
    const int nLength = pItem->GetEditableLength();
    // Removing the last item would leave the caret no item to stand in, so an empty one takes its
    // place.
    const auto keepOneItem = [&] {
        if (m_aItems.empty()) {
            m_aItems.push_back(std::make_unique<VXEditItem>(this, CWString()));
            pos = VXEditPos(0, 0);
        }
    };
    if (nDirection > 0) {
        // At the end of a non-empty item nothing is deleted: the position steps to the start of
        // the next item, and that counts as done. Items are not joined.
        if (pos.offset >= nLength && nLength > 0) {
            if (pos.item + 1 >= GetItemCount())
                return 0;
            pos = VXEditPos(pos.item + 1, 0);
            return 1;
        }
        if (pos.offset >= nLength || pItem->locked) {
            if (pItem->text.IsEmpty() || pItem->locked) {
                // After the removal the same index names the item that followed, so pos stays
                // there at offset 0, or goes to the end of the text when the removed item was the
                // last.
                RemoveItemAt(pos.item);
                pos.offset = 0;
                if (!IsPosValid(pos))
                    pos = GetTextEnd();
            } else if (pos.item + 1 < GetItemCount()) {
                pos = VXEditPos(pos.item + 1, 0);
            }
            keepOneItem();
            return 1;
        }
        CWString strText = pItem->GetEditableText();
        // A pair of units forming one character is deleted whole. With a pair at offsets 3 and 4
        // and the caret at 3, offset 4 would split it, so the end becomes 5.
        const int nEnd = SplitsEditPair(strText.View(), pos.offset + 1) ? pos.offset + 2 : pos.offset + 1;
        strText.ReplaceRange(pos.offset, nEnd, u"");
        pItem->text = strText;
        return 1;
    }
    if (pos.offset <= 0 || pItem->locked) {
        // Backward, an item goes as a whole when it is empty and not the first, or when it is
        // locked and the caret stands past its start. At the start of a non-empty item the result
        // is 0 and the text stays.
        if ((pos.item > 0 && nLength == 0) || (pos.offset > 0 && pItem->locked)) {
            RemoveItemAt(pos.item);
            pos = pos.item > 0 ? VXEditPos(pos.item - 1, ItemEndOffset(pos.item - 1)) : VXEditPos(0, 0);
            keepOneItem();
            return 1;
        }
        return 0;
    }
    CWString strText = pItem->GetEditableText();
    const int nOffset = std::min(pos.offset, nLength);
    // The same pair rule backward: from offset 5, offset 4 would split the pair, so deletion
    // starts at 3.
    const int nStart = SplitsEditPair(strText.View(), nOffset - 1) ? nOffset - 2 : nOffset - 1;
    strText.ReplaceRange(nStart, nOffset, u"");
    pItem->text = strText;
    pos.offset = nStart;
    return 1;
}

// With a selection the direction plays no part. Without one, a single character goes in that
// direction, or the caret just moves when DeleteChar finds nothing to delete. The caller commits
// the change.
void VXEditModel::DeleteSelection(int nDirection)
{
    ValidateSelection();
    if (m_selection.caret == m_selection.anchor) {
        VXEditPos pos = m_selection.caret;
        if (!DeleteChar(pos, nDirection))
            MoveChar(pos, nDirection);
        m_selection.caret = pos;
    } else {
        const VXEditPos first = std::min(m_selection.caret, m_selection.anchor);
        VXEditPos later = std::max(m_selection.caret, m_selection.anchor);
        // Works backward from the later end, so the position of the earlier end stays valid while
        // text and items after it go. A step that can't delete moves back instead, which carries
        // the loop across item boundaries.
        while (first < later) {
            VXEditItem* pItem = GetItem(later.item);
            // A run of plain characters goes at once: the same as deleting them one by one.
            if (pItem && !pItem->locked && !pItem->HasDecoration() && later.offset > 0) {
                const int nEnd = std::min(later.offset, pItem->text.GetLength());
                // In the item where the selection starts, deletion stops at the selection's first
                // offset; in items after it, it runs down to 0.
                const int nStart = later.item == first.item ? std::clamp(first.offset, 0, nEnd) : 0;
                if (nStart < nEnd) {
                    pItem->text.ReplaceRange(nStart, nEnd, u"");
                    later.offset = nStart;
                    continue;
                }
            }
            const VXEditPos before = later;
            if (!DeleteChar(later, -1) && !MoveChar(later, -1))
                break;
            // A step that leaves the position unchanged would repeat forever, so the loop ends
            // there.
            if (later == before)
                break;
        }
        m_selection.caret = later;
    }
    m_selection.anchor = m_selection.caret;
    ValidateSelection();
    EnsureVisible(m_selection.caret);
}

// ---- Editing state

void VXEditModel::DestroyHostCaret()
{
    if (const HWND hWnd = GetHostHwnd()) {
        HideCaret(hWnd);
        DestroyCaret();
    }
}

// Starts an edit at pos, or at the stored caret when pos is not valid. A negative nSelectAll means
// the selectAllOnFocus setting. Returns 1 when the edit started; a disabled or read-only control
// just takes the focus and returns 0.
int VXEditModel::BeginEdit(VXEditPos pos, int nSelectAll)
{
    if (nSelectAll < 0)
        nSelectAll = selectAllOnFocus;
    // Read before EndEdit clears it. An edit already under way is committed and restarted, and
    // then the selection is not widened to the whole text.
    const bool bWasEditing = editing != 0;
    EndEdit(1);
    const HWND hWnd = GetHostHwnd();
    if (!IsEnabled() || readOnly) {
        if (hWnd)
            SetFocus(hWnd);
        Redraw(0);
        return 0;
    }
    // Set before SetFocus, which sends its focus messages before it returns, so handlers run from
    // there find the edit already under way. The caret is created after the focus has moved, since
    // a thread's message queue has a single caret that belongs with the focused window.
    editing = 1;
    if (hWnd) {
        SetFocus(hWnd);
        CreateCaret(hWnd, nullptr, 1, GetLineHeight());
    }
    if (IsPosValid(pos)) {
        SetSelectionPos(pos, kVXEditMoveBoth);
        Redraw(0);
    } else {
        const int nCount = GetItemCount();
        pos = VXEditPos(0, 0);
        if (nCount > 0 && NewItemOnEdit() && m_aItems.back()->text.IsNotEmpty())
            pos = VXEditPos(nCount, 0);
        else if (nCount > 0 && pos.item >= nCount)
            pos = VXEditPos(nCount - 1, 0);
        // A stored caret that is still valid is kept, which is how Undo, Redo and the menu
        // commands come back to the selection they set.
        if (!IsPosValid(m_selection.caret)) {
            m_selection.caret = pos;
            m_selection.anchor = pos;
        }
        VXEditItem* pItem = GetItem(m_selection.caret.item);
        // There has to be an item to type into: one is inserted when the caret has none, or when
        // NewItemOnEdit asks for a fresh one and the present item holds text.
        if (!pItem || (NewItemOnEdit() && pItem->text.IsNotEmpty())) {
            const int nIndex = InsertItem(std::max(m_selection.caret.item, 0),
                                          std::make_unique<VXEditItem>(this, CWString()));
            m_selection.caret = VXEditPos(nIndex, 0);
            m_selection.anchor = m_selection.caret;
            CommitChange(0, kVXEditNotifyNow);
        }
    }
    if (nSelectAll && !bWasEditing)
        SelectAll();
    ValidateSelection();
    if (!IsPosValid(m_selection.caret)) {
        EndEdit(1);
        return 0;
    }
    Redraw(1);
    SetCaretFromSelection();
    // CreateCaret makes a hidden caret, so it is shown once it stands at its place. The flag is
    // tested again because the calls above may have ended the edit.
    if (hWnd && editing)
        ShowCaret(hWnd);
    return 1;
}

void VXEditModel::EndEdit(int bCommit)
{
    if (captured) {
        // Cleared first, because ReleaseCapture sends WM_CAPTURECHANGED before it returns.
        captured = 0;
        const HWND hWnd = GetHostHwnd();
        if (hWnd && GetCapture() == hWnd)
            ReleaseCapture();
    }
    if (editing) {
        DestroyHostCaret();
        editing = 0;
    }
    // CommitChange calls back with bCommit 0, which ends the recursion; by then editing is already
    // cleared.
    if (bCommit)
        CommitChange(1, kVXEditNotifyNow);
}

// Moves the system caret to the selection's caret, centred on its visual line and shifted by the
// scroll position. With a line centre at 50, a line height of 16 and scrollY 10, its top is at 50
// - 8 - 10 = 32. Without an edit, a window or laid-out lines it does nothing.
void VXEditModel::SetCaretFromSelection()
{
    if (!editing || !GetHostHwnd())
        return;
    int nLine = 0;
    const VXPoint pt = GetPosX(m_selection.caret, &nLine);
    if (m_arcLines.empty())
        return;
    const VXRect& rcLine = m_arcLines[static_cast<size_t>(std::clamp<int>(nLine, 0, m_arcLines.size() - 1))];
    SetCaretPos(pt.x - scrollX, rcLine.CenterPoint().y - GetLineHeight() / 2 - scrollY);
}

// Every text change ends here: the text is laid out again, recorded for undo and reported if it
// differs from the last reported text. bCommit also ends the edit and passes the text to OnCommit,
// before the text is compared, so OnCommit runs for unchanged text too.
void VXEditModel::CommitChange(int bCommit, int nNotifyMode)
{
    CWString strText;
    if (bCommit) {
        EndEdit(0);
        ValidateSelection();
        strText = GetText(0);
        OnCommit(strText);
    } else {
        strText = GetText(0);
    }
    if (editing && m_aItems.empty()) {
        DestroyHostCaret();
        editing = 0;
    }
    // The new revision marks the present layout as out of date, and a typing hint is stamped with
    // it. The hint and smallChange must last through RelayoutHost and are cleared right after, so
    // they can't be applied to a later change.
    ++m_nRevision;
    if (m_typedHint.nItem >= 0)
        m_typedHint.nRevision = m_nRevision;
    RelayoutHost();
    smallChange = false;
    m_typedHint = STypedHint();
    PushUndo(strText);

    const HWND hWnd = GetHostHwnd();
    // Typing sets lastNotified at once while its report still waits for the timer. A commit
    // straight after therefore finds equal texts, and here it sends the waiting report early
    // instead of losing it.
    if (strText.Compare(lastNotified.View()) == 0) {
        // A change still waiting for its delayed report goes out now when asked for at once.
        if (m_bNotifyPending && nNotifyMode == kVXEditNotifyNow)
            OnNotifyTimer();
        return;
    }
    // A new change drops the waiting timer, so under continued typing the delay runs from the
    // latest change.
    if (hWnd)
        KillTimer(hWnd, kVXEditTimerNotify);
    m_bNotifyPending = false;
    // Stored before the handlers run, so a commit of the same text made from inside one of them
    // does not report it again.
    lastNotified = strText;
    // With some other mode the text counts as reported and no handler is called.
    if (nNotifyMode != kVXEditNotifyDelayed && nNotifyMode != kVXEditNotifyNow)
        return;
    // OnChanged runs at once in both modes; just NotifyChanged can be delayed. Without a window
    // there is no timer to wait for, so it is called directly.
    OnChanged();
    if (nNotifyMode == kVXEditNotifyNow || !hWnd)
        NotifyChanged();
    else
        m_bNotifyPending = SetTimer(hWnd, kVXEditTimerNotify, static_cast<UINT>(std::max(GetNotifyDelay(), 0)),
                                    nullptr) != 0;
}

// With a live host window the whole window is laid out again; otherwise the text alone is laid out
// in its last area.
void VXEditModel::RelayoutHost()
{
    if (VXLayoutWnd* pHost = GetHostWindow(); pHost && pHost->IsWindow())
        pHost->RecalcLayout(true);
    else
        Layout(m_rcTextArea);
}

void VXEditModel::OnNotifyTimer()
{
    // Cleared before the report, so a commit made by the receiver does not send the same report
    // twice. The timer is stopped because a window timer repeats until it is killed.
    m_bNotifyPending = false;
    if (const HWND hWnd = GetHostHwnd())
        KillTimer(hWnd, kVXEditTimerNotify);
    NotifyChanged();
}

void VXEditModel::ReportPendingChange()
{
    if (m_bNotifyPending)
        OnNotifyTimer();
}

// ---- Undo

int VXEditModel::PushUndo(const CWString& strText)
{
    // RestoreSnapshot and the BeginEdit after it commit as well; recording those would cut off the
    // steps that can still be redone.
    if (inUndo)
        return 1;
    undoIndex = m_spUndo->Record(undoIndex, strText, m_selection);
    // A negative limit means no limit. Each dropped snapshot moves the others down by one, so the
    // index follows: with a limit of 3, the fourth snapshot is recorded at 3 and ends at 2.
    while (undoLimit >= 0 && m_spUndo->GetCount() > undoLimit) {
        m_spUndo->DropOldest();
        --undoIndex;
        undoTrimmed = 1;
    }
    return 1;
}

int VXEditModel::GetUndoCount() const
{
    return m_spUndo->GetCount();
}

bool VXEditModel::CanUndo() const
{
    // Snapshot 0 is the oldest state held, so at index 0 there is nothing to undo to.
    return !readOnly && undoIndex - 1 >= 0 && undoIndex - 1 < m_spUndo->GetCount();
}

bool VXEditModel::CanRedo() const
{
    return !readOnly && undoIndex + 1 >= 0 && undoIndex + 1 < m_spUndo->GetCount();
}

// Replaces the items with the text of a neighbouring snapshot. It leaves inUndo set, and the
// caller must clear it after its own BeginEdit, whose commit must not be recorded either.
void VXEditModel::RestoreSnapshot(int nIndex)
{
    inUndo = 1;
    const VXEditSnapshot snapshot = m_spUndo->Step(undoIndex, nIndex);
    undoIndex = nIndex;
    RemoveAllItems();
    AppendItem(snapshot.text, 0, kVXEditNotifyNow);
    // The selection is put back after the text, since ValidateSelection has to check it against
    // the restored items.
    m_selection = snapshot.selection;
    ValidateSelection();
}

void VXEditModel::Undo()
{
    if (!CanUndo())
        return;
    RestoreSnapshot(undoIndex - 1);
    if (undoIndex == 0)
        SelectAll();
    // The 0 keeps BeginEdit from selecting the whole text over the restored selection.
    BeginEdit(VXEditPos(), 0);
    inUndo = 0;
}

void VXEditModel::Redo()
{
    if (!CanRedo())
        return;
    RestoreSnapshot(undoIndex + 1);
    BeginEdit(VXEditPos(), 0);
    inUndo = 0;
}

// Sets the anchor directly and then moves the caret alone to the end, so the selection runs
// forward from the first position.
void VXEditModel::SelectAll()
{
    m_selection.anchor = VXEditPos(0, 0);
    SetSelectionPos(GetTextEnd(), kVXEditMoveCaret);
    EnsureVisible(m_selection.anchor);
    EnsureVisible(m_selection.caret);
    Redraw(0);
}

// ---- Clipboard

void VXEditModel::Copy()
{
    PutEditTextOnClipboard(GetHostHwnd(), GetText(1));
}

void VXEditModel::Cut()
{
    // Copying comes first, as DeleteKey removes the text. On a read-only control DeleteKey does
    // nothing and the copy remains.
    Copy();
    DeleteKey();
}

void VXEditModel::DeleteKey()
{
    if (readOnly)
        return;
    DeleteSelection(1);
    CommitChange(0, kVXEditNotifyNow);
}

void VXEditModel::Paste()
{
    CWString strText = GetEditTextFromClipboard(GetHostHwnd());
    // A single-line control takes the text up to its first line break: "one\r\ntwo" pastes "one".
    // When the text starts with a break nothing is left, and InsertText returns before it touches
    // the selection.
    if (!multiLine) {
        const std::u16string_view sv = strText.View();
        const size_t nBreak = sv.find_first_of(u"\r\n");
        if (nBreak != std::u16string_view::npos)
            strText = CWString(sv.substr(0, nBreak));
    }
    InsertText(strText);
}

// ---- Keys

void VXEditModel::MoveLines(int nLines, int nSelectMode)
{
    if (m_arcLines.empty())
        return;
    int nLine = 0;
    const VXPoint pt = GetPosX(m_selection.caret, &nLine);
    const int nTarget = std::clamp<int>(nLine + nLines, 0, static_cast<int>(m_arcLines.size()) - 1);
    const VXPoint ptClient(pt.x - scrollX, m_arcLines[static_cast<size_t>(nTarget)].CenterPoint().y - scrollY);
    const VXEditPos pos = HitTest(ptClient, true);
    if (IsPosValid(pos))
        SetSelectionPos(pos, nSelectMode);
}

int VXEditModel::OnKeyDown(UINT nKey, int bCtrl, int bShift)
{
    // With Shift the caret moves alone and the anchor stays, which extends the selection; without
    // it both move and the selection collapses.
    const int nExtend = bShift ? kVXEditMoveCaret : kVXEditMoveBoth;
    const auto moveCaret = [&](const VXEditPos& pos) {
        SetSelectionPos(pos, nExtend);
        ValidateSelection();
        SetCaretFromSelection();
        Redraw(0);
        return 1;
    };
    VXEditPos pos = m_selection.caret;
    switch (nKey) {
    case VK_RETURN:
        if (multiLine)
            InsertText(CWString(u"\n"));
        else if (IsPosValid(m_selection.caret))
            OnEnter();
        return 0;
    case VK_ESCAPE:
        // Shift+Escape empties the text and keeps or starts an edit; plain Escape commits the text
        // as it stands and ends the edit.
        if (bShift) {
            SetText(CWString(), kVXEditNotifyNow);
            if (!editing)
                BeginEdit(VXEditPos(), -1);
        } else {
            EndEdit(1);
        }
        return 0;
    case VK_LEFT:
    case VK_RIGHT: {
        const bool bLeft = nKey == VK_LEFT;
        if (bCtrl) {
            if (bLeft)
                MoveToStart(kVXEditWord, pos);
            else
                MoveToEnd(kVXEditWord, pos);
            return moveCaret(pos);
        }
        // Without Shift, an arrow goes to the anchor when the anchor lies on the arrow's side:
        // with the anchor at 2 and the caret at 7, Left goes to 2.
        if (!IsSelectionEmpty() && !bShift) {
            const VXEditPos& anchor = m_selection.anchor;
            if (bLeft ? anchor < pos : pos < anchor)
                return moveCaret(anchor);
        }
        MoveChar(pos, bLeft ? -1 : 1);
        return moveCaret(pos);
    }
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        if (multiLine && editing) {
            // The arrow keys move one visual line, Page Up and Page Down a fixed eight, whatever
            // the window's height.
            const int nStep = nKey == VK_UP || nKey == VK_DOWN ? 1 : 8;
            MoveLines(nKey == VK_UP || nKey == VK_PRIOR ? -nStep : nStep, nExtend);
            ValidateSelection();
            SetCaretFromSelection();
            Redraw(0);
            return 1;
        }
        if (nKey == VK_DOWN) {
            // The text is committed and the caret removed before the menu opens; once a menu was
            // opened, the edit is taken up again.
            EndEdit(1);
            if (OpenMenuButtonMenu() && !editing)
                BeginEdit(VXEditPos(), 0);
            return 1;
        }
        return 1;
    case VK_HOME:
    case VK_END: {
        // Home and End stay within the visual line just in multi-line mode without Ctrl; otherwise
        // they go to the ends of the whole text.
        const int nKind = multiLine && !bCtrl ? kVXEditLine : kVXEditText;
        if (nKey == VK_HOME)
            MoveToStart(nKind, pos);
        else
            MoveToEnd(nKind, pos);
        return moveCaret(pos);
    }
    case VK_DELETE:
        if (bShift)
            Cut();
        else
            DeleteKey();
        return 1;
    case VK_BACK:
        if (!readOnly) {
            DeleteSelection(-1);
            // Backspace delays its notification as typing does, while DeleteKey reports at once.
            CommitChange(0, kVXEditNotifyDelayed);
        }
        return 1;
    case VK_INSERT:
        if (bCtrl) {
            Copy();
            return 1;
        }
        if (bShift) {
            Paste();
            return 1;
        }
        return 0;
    default:
        break;
    }
    if (!bCtrl)
        return 0;
    // The virtual-key codes of letters are their capital letters, so these cases hold with and
    // without Shift.
    switch (nKey) {
    case 'A':
        SelectAll();
        return 1;
    case 'C':
        Copy();
        return 1;
    case 'V':
        Paste();
        return 1;
    case 'X':
        Cut();
        return 1;
    case 'Z':
        Undo();
        return 1;
    case 'Y':
        Redo();
        return 1;
    default:
        return 0;
    }
}

// ---- Context menu

std::vector<SVXEditMenuEntry> VXEditModel::BuildContextMenu() const
{
    // The enabled states are taken once, when the menu is built, and ShowContextMenu tests the
    // choice against this same list.
    const bool bSelection = !IsSelectionEmpty();
    const bool bWritable = !readOnly;
    const bool bClipboardText = IsClipboardFormatAvailable(CF_UNICODETEXT) != 0 ||
                                IsClipboardFormatAvailable(CF_TEXT) != 0;
    const auto entry = [](int nCommand, const char16_t* pszText, bool bEnabled) {
        // The string is translated whole, so the tab and the shortcut after it are part of the
        // text that is looked up.
        return SVXEditMenuEntry{nCommand, Translate(CWString(pszText)), bEnabled};
    };
    return {
        entry(kVXEditCmdCut, u"Cut\tCtrl+X", bSelection && bWritable),
        entry(kVXEditCmdCopy, u"Copy\tCtrl+C", bSelection),
        entry(kVXEditCmdPaste, u"Paste\tCtrl+V", bClipboardText && bWritable),
        entry(kVXEditCmdDelete, u"Delete\tDel", bSelection && bWritable),
        SVXEditMenuEntry{},
        entry(kVXEditCmdUndo, u"Undo\tCtrl+Z", CanUndo()),
        entry(kVXEditCmdRedo, u"Redo\tCtrl+Y", CanRedo()),
        SVXEditMenuEntry{},
        entry(kVXEditCmdSelectAll, u"Select All", true),
    };
}

void VXEditModel::RunMenuCommand(int nCommand)
{
    switch (nCommand) {
    case kVXEditCmdCut:
        Copy();
        if (!readOnly) {
            DeleteSelection(1);
            CommitChange(0, kVXEditNotifyNow);
        }
        break;
    case kVXEditCmdCopy:
        Copy();
        break;
    case kVXEditCmdPaste:
        Paste();
        break;
    case kVXEditCmdDelete:
        DeleteKey();
        break;
    case kVXEditCmdUndo:
        Undo();
        break;
    case kVXEditCmdRedo:
        Redo();
        break;
    case kVXEditCmdSelectAll:
        SelectAll();
        break;
    // An unknown command returns here, so it does not start an edit.
    default:
        return;
    }
    // ShowContextMenu may have ended the edit while the menu was up, so it is resumed. The 0 keeps
    // the selection the command left.
    if (!editing)
        BeginEdit(VXEditPos(), 0);
}

void VXEditModel::ShowContextMenu(VXPoint ptScreen)
{
    if (!IsEnabled())
        return;
    const HWND hWnd = GetHostHwnd();
    const std::vector<SVXEditMenuEntry> aEntries = BuildContextMenu();
    int nCommand = -1;
    menuShowing = 1;
    if (const FVXEditMenuTracker& fnTracker = EditMenuTracker())
        nCommand = fnTracker(hWnd, ptScreen, aEntries);
    menuShowing = 0;
    // The focus may have moved while the menu was up. The edit is then committed before the
    // command runs, and RunMenuCommand starts it again.
    const HWND hFocus = GetFocus();
    if (editing && (!hWnd || hFocus != hWnd))
        EndEdit(1);
    const auto it = std::find_if(aEntries.begin(), aEntries.end(),
                                 [nCommand](const SVXEditMenuEntry& e) { return e.nCommand == nCommand; });
    // The choice must be an entry of the list that was shown, with a command other than 0 and
    // enabled. The -1 that remains without a tracker leads to no command.
    if (it != aEntries.end() && it->nCommand != 0 && it->bEnabled)
        RunMenuCommand(nCommand);
}
