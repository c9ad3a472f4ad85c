// The text model of the edit control and its line layout.

#include "platform/controls/EditText.h"

#include "core/CharCase.h"

namespace {

// Holds the edit control's text with its selection and one undo step, and splits a text into
// display lines. Typing, pasting and deleting all end in Replace, which puts the caret behind the
// new text; Remember must run before it to save the state that Undo swaps back. m_bTyping joins
// characters typed in a row into one undo step, and moving the caret or deleting ends the run.
// Positions count UTF-16 units. The lines from CEditLayout are plain index ranges, so a changed
// text has to be laid out again.
bool IsEditTextSpace(char16_t ch)
{
    return ch == u' ' || ch == u'\t' || VXEditText::IsLineBreak(ch);
}

} // namespace

void VXEditText::SetLimit(int nLimit)
{
    // Zero or a negative value means no limit. Text already longer than the new limit is not cut;
    // it only leaves no room for insertions.
    m_nLimit = nLimit <= 0 ? kNoLimit : std::min(nLimit, kNoLimit);
}

int VXEditText::ClampPos(int nPos) const
{
    nPos = std::clamp(nPos, 0, Length());
    // Never between the CR and LF of one line break.
    if (nPos > 0 && nPos < Length() && m_strText[static_cast<size_t>(nPos - 1)] == u'\r' &&
        m_strText[static_cast<size_t>(nPos)] == u'\n')
        --nPos;
    return nPos;
}

void VXEditText::SetSel(int nAnchor, int nCaret)
{
    // The anchor may lie behind the caret, which keeps the direction of the selection. Ending the
    // typing run makes the next typed character start a new undo step.
    m_nAnchor = ClampPos(nAnchor);
    m_nCaret = ClampPos(nCaret);
    m_bTyping = false;
}

void VXEditText::MoveCaret(int nPos, bool bExtend)
{
    m_nCaret = ClampPos(nPos);
    if (!bExtend)
        m_nAnchor = m_nCaret;
    m_bTyping = false;
}

std::u16string VXEditText::Prepare(std::u16string_view sv) const
{
    std::u16string str(sv);
    // A single-line text ends at its first line break: "ab\r\ncd" becomes "ab", and a text
    // starting with a break becomes empty.
    if (m_eLines == EEditLines::Single) {
        const size_t nBreak = str.find_first_of(u"\r\n");
        if (nBreak != std::u16string::npos)
            str.resize(nBreak);
    }
    if (m_eCase != EEditCase::AsTyped) {
        for (auto& ch : str)
            ch = m_eCase == EEditCase::Upper ? ToUpperUnit(ch) : ToLowerUnit(ch);
    }
    return str;
}

void VXEditText::SetText(std::u16string_view sv)
{
    // The limit is not applied here, unlike in ReplaceSel and TypeChar. The old undo state is
    // dropped, so Undo can't bring back the replaced text.
    m_strText = Prepare(sv);
    m_nAnchor = m_nCaret = 0;
    m_bModified = false;
    EmptyUndo();
}

void VXEditText::Remember()
{
    // Overwrites the previous state, as there is just one step. It must run before Replace, which
    // changes the text and both selection ends.
    m_strUndoText = m_strText;
    m_nUndoAnchor = m_nAnchor;
    m_nUndoCaret = m_nCaret;
    m_bCanUndo = true;
}

void VXEditText::Replace(int nStart, int nEnd, const std::u16string& str)
{
    m_strText.replace(static_cast<size_t>(nStart), static_cast<size_t>(nEnd - nStart), str);
    // Collapses the selection behind the inserted text; for a deletion, where str is empty, that
    // is nStart.
    m_nAnchor = m_nCaret = nStart + static_cast<int>(str.size());
    m_bModified = true;
}

EEditResult VXEditText::ReplaceSel(std::u16string_view sv, EEditUndo eUndo)
{
    std::u16string str = Prepare(sv);
    const int nStart = SelStart();
    const int nEnd = SelEnd();
    // The selected text counts as free room because it is about to go: limit 10, length 9 and 3
    // selected give 4. The result is negative when the text is already over the limit, hence the
    // max below.
    const int nRoom = m_nLimit - (Length() - (nEnd - nStart));
    EEditResult eResult = EEditResult::Done;
    if (static_cast<int>(str.size()) > std::max(nRoom, 0)) {
        str.resize(static_cast<size_t>(std::max(nRoom, 0)));
        // A line break is never split in two.
        if (!str.empty() && str.back() == u'\r' && sv.size() > str.size() && sv[str.size()] == u'\n')
            str.pop_back();
        eResult = EEditResult::Truncated;
    }
    // Nothing to insert and nothing to delete: Full if the limit removed it all, Refused if there
    // was no text to begin with. An empty string over a selection goes on and deletes it.
    if (str.empty() && nStart == nEnd)
        return eResult == EEditResult::Truncated ? EEditResult::Full : EEditResult::Refused;
    if (eUndo == EEditUndo::Keep)
        Remember();
    Replace(nStart, nEnd, str);
    m_bTyping = false;
    return eResult;
}

EEditResult VXEditText::TypeChar(char16_t ch)
{
    if (m_eCharRule == EEditCharRule::DigitsOnly && !(ch >= u'0' && ch <= u'9'))
        return EEditResult::Refused;
    // A carriage return is stored as the pair CR LF and so takes two units of the limit. The
    // digits rule above has already refused it in a digits-only edit.
    const std::u16string str = ch == u'\r' ? std::u16string(u"\r\n") : Prepare(std::u16string_view(&ch, 1));
    if (str.empty())
        return EEditResult::Refused;
    const int nStart = SelStart();
    const int nEnd = SelEnd();
    // Unlike ReplaceSel, a character that doesn't fit leaves the selected text in place.
    if (Length() - (nEnd - nStart) + static_cast<int>(str.size()) > m_nLimit)
        return EEditResult::Full;
    // A character that continues a run keeps the state saved at the run's start, so Undo removes
    // the whole run. Typing over a selection starts a new step, because the selected text has to
    // be saved.
    const bool bJoin = m_bTyping && !HasSelection();
    if (!bJoin)
        Remember();
    Replace(nStart, nEnd, str);
    m_bTyping = true;
    return EEditResult::Done;
}

bool VXEditText::DeleteBack()
{
    if (!HasSelection()) {
        if (m_nCaret == 0)
            return false;
        // Without a selection, the character before the caret is selected and then deleted, with
        // CR LF taken as one. Since Remember runs after that, Undo brings the character back
        // selected.
        int nFrom = m_nCaret - 1;
        if (nFrom > 0 && m_strText[static_cast<size_t>(nFrom)] == u'\n' &&
            m_strText[static_cast<size_t>(nFrom - 1)] == u'\r')
            --nFrom;
        m_nAnchor = nFrom;
    }
    Remember();
    Replace(SelStart(), SelEnd(), {});
    m_bTyping = false;
    return true;
}

bool VXEditText::DeleteForward()
{
    if (!HasSelection()) {
        if (m_nCaret >= Length())
            return false;
        // The mirror image of DeleteBack: the anchor moves past the next character, or past both
        // halves of a CR LF pair.
        int nTo = m_nCaret + 1;
        if (m_strText[static_cast<size_t>(m_nCaret)] == u'\r' && nTo < Length() &&
            m_strText[static_cast<size_t>(nTo)] == u'\n')
            ++nTo;
        m_nAnchor = nTo;
    }
    Remember();
    Replace(SelStart(), SelEnd(), {});
    m_bTyping = false;
    return true;
}

bool VXEditText::Undo()
{
    if (!m_bCanUndo)
        return false;
    // Swapping instead of copying keeps the undone state, so a second Undo restores the change.
    // m_bCanUndo therefore stays set.
    std::swap(m_strText, m_strUndoText);
    std::swap(m_nAnchor, m_nUndoAnchor);
    std::swap(m_nCaret, m_nUndoCaret);
    m_bModified = true;
    m_bTyping = false;
    return true;
}

void VXEditText::EmptyUndo()
{
    m_bCanUndo = false;
    m_bTyping = false;
    m_strUndoText.clear();
}

int VXEditText::PreviousPos(int nPos) const
{
    nPos = std::clamp(nPos, 0, Length());
    // Steps over CR LF as a whole: in "a\r\nb", position 3 goes back to 1. At 0 the result stays
    // 0.
    const bool bPair = nPos >= 2 && m_strText.compare(static_cast<size_t>(nPos - 2), 2, u"\r\n") == 0;
    return std::max(0, nPos - (bPair ? 2 : 1));
}

int VXEditText::NextPos(int nPos) const
{
    nPos = std::clamp(nPos, 0, Length());
    // At the text's end the comparison sees an empty string, finds no pair, and the result stays
    // at Length().
    const bool bPair = m_strText.compare(static_cast<size_t>(nPos), 2, u"\r\n") == 0;
    return std::min(Length(), nPos + (bPair ? 2 : 1));
}

int VXEditText::PreviousWordStart(int nPos) const
{
    nPos = std::clamp(nPos, 0, Length());
    // Spaces before the position are skipped first, then the word: in "ab cd", both 5 and 4 lead
    // to 3, and 3 leads to 0.
    while (nPos > 0 && IsEditTextSpace(m_strText[static_cast<size_t>(nPos - 1)]))
        --nPos;
    while (nPos > 0 && !IsEditTextSpace(m_strText[static_cast<size_t>(nPos - 1)]))
        --nPos;
    return nPos;
}

int VXEditText::NextWordStart(int nPos) const
{
    nPos = std::clamp(nPos, 0, Length());
    // Goes past the rest of the word and the spaces behind it: in "ab  cd", position 0 leads to 4.
    while (nPos < Length() && !IsEditTextSpace(m_strText[static_cast<size_t>(nPos)]))
        ++nPos;
    while (nPos < Length() && IsEditTextSpace(m_strText[static_cast<size_t>(nPos)]))
        ++nPos;
    return nPos;
}

void VXEditText::WordAround(int nPos, int& nStart, int& nEnd) const
{
    nPos = std::clamp(nPos, 0, Length());
    // At the end of a word (or of the text) the word before counts.
    if (nPos == Length() || (nPos > 0 && IsEditTextSpace(m_strText[static_cast<size_t>(nPos)]) &&
                             !IsEditTextSpace(m_strText[static_cast<size_t>(nPos - 1)])))
        nPos = std::max(nPos - 1, 0);
    // Reached only with an empty text, which has no character to look at.
    if (nPos >= Length()) {
        nStart = nEnd = nPos;
        return;
    }
    // The first character decides the kind, and the range grows both ways while the kind stays the
    // same. A position within a run of spaces therefore selects the spaces.
    const bool bSpace = IsEditTextSpace(m_strText[static_cast<size_t>(nPos)]);
    nStart = nEnd = nPos;
    while (nStart > 0 && IsEditTextSpace(m_strText[static_cast<size_t>(nStart - 1)]) == bSpace)
        --nStart;
    while (nEnd < Length() && IsEditTextSpace(m_strText[static_cast<size_t>(nEnd)]) == bSpace)
        ++nEnd;
}

// Each pass handles one paragraph. At least one line is added even for an empty text, and a text
// ending in a break gets an empty last line for the caret. "a\r\nb" gives start 0, length 1, break
// 2 and start 3, length 1, break 0.
void CEditLayout::Layout(std::u16string_view svText, int nWidth, bool bWrap, const FMeasure& fnMeasure)
{
    m_aLines.clear();
    m_nMaxWidth = 0;
    std::vector<int> anEnds;
    const int nLength = static_cast<int>(svText.size());
    int nPos = 0;
    while (true) {
        int nParagraphEnd = nPos;
        while (nParagraphEnd < nLength && !VXEditText::IsLineBreak(svText[static_cast<size_t>(nParagraphEnd)]))
            ++nParagraphEnd;
        int nBreak = 0;
        if (nParagraphEnd < nLength)
            nBreak = svText.substr(static_cast<size_t>(nParagraphEnd), 2) == u"\r\n" ? 2 : 1;
        const std::u16string_view svParagraph = svText.substr(static_cast<size_t>(nPos),
                                                              static_cast<size_t>(nParagraphEnd - nPos));
        anEnds.clear();
        // The paragraph is measured once; the width of a part is the difference of two ends. Thus
        // nBase, the end of the character before the line, is subtracted below.
        fnMeasure(svParagraph, anEnds);
        int nLineStart = 0; // within the paragraph
        const int nCount = static_cast<int>(svParagraph.size());
        while (bWrap && nWidth > 0 && nCount > nLineStart) {
            const int nBase = nLineStart > 0 ? anEnds[static_cast<size_t>(nLineStart - 1)] : 0;
            int nFit = nLineStart;
            while (nFit < nCount && anEnds[static_cast<size_t>(nFit)] - nBase <= nWidth)
                ++nFit;
            if (nFit == nCount)
                break;
            // Spaces at the break stay on the line; the line ends after the last space.
            int nCut = nFit;
            while (nCut < nCount && svParagraph[static_cast<size_t>(nCut)] == u' ')
                ++nCut;
            if (nCut == nFit) {
                // Goes back to just after the last space that fits. With 10 pixels per character
                // and a width of 50, "abc defg" has nFit 5, in the middle of the second word, and
                // the cut moves to 4: "abc " and "defg".
                int nSpace = nFit;
                while (nSpace > nLineStart && svParagraph[static_cast<size_t>(nSpace - 1)] != u' ')
                    --nSpace;
                nCut = nSpace > nLineStart ? nSpace : std::max(nFit, nLineStart + 1);
            }
            // The spaces reached the paragraph's end, so the rest stays together and is added
            // below as the last line.
            if (nCut >= nCount)
                break;
            m_aLines.push_back(SEditLine{nPos + nLineStart, nCut - nLineStart, 0});
            m_nMaxWidth = std::max(m_nMaxWidth, std::min(anEnds[static_cast<size_t>(nFit - 1)] - nBase, nWidth));
            nLineStart = nCut;
        }
        const int nBase = nLineStart > 0 ? anEnds[static_cast<size_t>(nLineStart - 1)] : 0;
        const int nEndWidth = nCount > 0 ? anEnds[static_cast<size_t>(nCount - 1)] : 0;
        m_aLines.push_back(SEditLine{nPos + nLineStart, nCount - nLineStart, nBreak});
        m_nMaxWidth = std::max(m_nMaxWidth, nEndWidth - nBase);
        if (nBreak == 0)
            break;
        nPos = nParagraphEnd + nBreak;
    }
}

int CEditLayout::LineFromChar(int nPos) const
{
    // The last line that starts at or before nPos.
    auto it = std::upper_bound(m_aLines.begin(), m_aLines.end(), nPos,
                               [](int n, const SEditLine& line) { return n < line.nStart; });
    if (it == m_aLines.begin())
        return 0;
    return static_cast<int>(it - m_aLines.begin()) - 1;
}
