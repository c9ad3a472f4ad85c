#pragma once
// The text of an edit control, without a window: the characters, the selection (an anchor
// and a caret), the limit, the character rules of the control's styles, word movement and
// its one-level undo; and CEditLayout, the lines a multi-line edit shows.
//
// Undo keeps the text and selection from before the last change; undoing swaps them with
// the current ones, so a second undo redoes. Characters typed one after another at the
// caret make one change.
// Thread: the owning control's thread.

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class EEditCharRule { Any, DigitsOnly };
enum class EEditCase { AsTyped, Upper, Lower };
enum class EEditLines { Single, Multi };
enum class EEditUndo { Keep, Forget };

// What a change did: nothing (refused by a rule), all of it, part of it (the limit cut the
// rest), or nothing because the limit left no room.
enum class EEditResult { Refused, Done, Truncated, Full };

class VXEditText {
public:
    static constexpr int kNoLimit = 0x7FFFFFFE;

    VXEditText() = default;

    void SetLines(EEditLines eLines) { m_eLines = eLines; }
    void SetCharRule(EEditCharRule eRule) { m_eCharRule = eRule; }
    void SetCase(EEditCase eCase) { m_eCase = eCase; }
    // 0 restores the largest limit.
    void SetLimit(int nLimit);
    int GetLimit() const { return m_nLimit; }

    const std::u16string& Text() const { return m_strText; }
    int Length() const { return static_cast<int>(m_strText.size()); }

    int Anchor() const { return m_nAnchor; }
    int Caret() const { return m_nCaret; }
    int SelStart() const { return std::min(m_nAnchor, m_nCaret); }
    int SelEnd() const { return std::max(m_nAnchor, m_nCaret); }
    bool HasSelection() const { return m_nAnchor != m_nCaret; }
    // Both ends clamped to the text; an end inside a CR LF pair moves before it.
    void SetSel(int nAnchor, int nCaret);
    // Moves the caret; bExtend keeps the anchor.
    void MoveCaret(int nPos, bool bExtend);

    // Replaces the whole text (the limit does not apply); the undo record is dropped.
    void SetText(std::u16string_view sv);
    // Replaces the selection with sv (cased, cut to one line for a single-line edit, cut to
    // the limit); the caret ends after the inserted text.
    EEditResult ReplaceSel(std::u16string_view sv, EEditUndo eUndo);
    // A typed character: refused by the character rule; joins the previous typing in the
    // undo record.
    EEditResult TypeChar(char16_t ch);
    // Backspace and Delete: the selection, else the character (a CR LF pair as one) before
    // or after the caret. False when there was nothing to delete.
    bool DeleteBack();
    bool DeleteForward();

    bool CanUndo() const { return m_bCanUndo; }
    bool Undo();
    void EmptyUndo();

    bool IsModified() const { return m_bModified; }
    void SetModified(bool bModified) { m_bModified = bModified; }

    // One character back or forward; a CR LF pair counts as one.
    int PreviousPos(int nPos) const;
    int NextPos(int nPos) const;
    // Word movement: the start of the word before / after nPos, and the word around nPos.
    int PreviousWordStart(int nPos) const;
    int NextWordStart(int nPos) const;
    void WordAround(int nPos, int& nStart, int& nEnd) const;

    static bool IsLineBreak(char16_t ch) { return ch == u'\r' || ch == u'\n'; }

private:
    std::u16string Prepare(std::u16string_view sv) const;
    int ClampPos(int nPos) const;
    void Remember();
    void Replace(int nStart, int nEnd, const std::u16string& str);

    std::u16string m_strText;
    int m_nAnchor = 0;
    int m_nCaret = 0;
    int m_nLimit = kNoLimit;
    EEditLines m_eLines = EEditLines::Single;
    EEditCharRule m_eCharRule = EEditCharRule::Any;
    EEditCase m_eCase = EEditCase::AsTyped;
    bool m_bModified = false;

    bool m_bCanUndo = false;
    bool m_bTyping = false; // the last change was typing that more typing may join
    std::u16string m_strUndoText;
    int m_nUndoAnchor = 0;
    int m_nUndoCaret = 0;
};

// One shown line: its first character, its length without the line break, and the break's
// length (0 for a wrapped line and the last line).
struct SEditLine {
    int nStart = 0;
    int nLength = 0;
    int nBreak = 0;
};

// The lines of a text laid out in a width. A measurer gives, for a run of text, the right
// edge of each character from the run's start.
class CEditLayout {
public:
    using FMeasure = std::function<void(std::u16string_view, std::vector<int>&)>;

    // bWrap breaks lines after the last space that fits (or inside a word longer than the
    // width); without it only line breaks end lines.
    void Layout(std::u16string_view svText, int nWidth, bool bWrap, const FMeasure& fnMeasure);

    int LineCount() const { return static_cast<int>(m_aLines.size()); }
    const SEditLine& Line(int nLine) const { return m_aLines[static_cast<size_t>(nLine)]; }
    // The line holding the character; a position at a wrapped line's end belongs to the next.
    int LineFromChar(int nPos) const;
    // The widest line's width.
    int MaxWidth() const { return m_nMaxWidth; }

private:
    std::vector<SEditLine> m_aLines{SEditLine{}};
    int m_nMaxWidth = 0;
};
