#pragma once
// VXEditModel: the text, selection, layout and editing commands of the kit's edit control,
// kept apart from the window so they can be driven and tested without one. The text is an
// ordered list of items; a plain edit holds one item with the whole text, derived controls
// add more, some of them locked tokens that the caret treats as one unit. Positions are
// plain values (item index, offset) and are re-validated after every edit.
//
// Every layout is rebuilt from scratch; glyphs and visual lines stay valid until the next
// Layout. Character widths come from a measurer (the control's fonts by default, a fake in
// tests) and are cached per character until the fonts change.
//
// The undo history keeps at most undoLimit snapshots (a negative limit: every one, for the
// life of the control), dropping the oldest first; each snapshot is kept as the difference
// to its neighbour, so a long typing session in a large text holds only what changed.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/Geometry.h"
#include "ui/framework/WndRef.h"

class VXEditModel;
class VXLayoutWnd;
class VXSkinItem;

// The offset of the caret after a locked item.
inline constexpr int kVXEditEnd = 2147483647;

// Notify modes of AppendItem, SetText and CommitChange.
inline constexpr int kVXEditNotifyNone = 0;
inline constexpr int kVXEditNotifyDelayed = 1;
inline constexpr int kVXEditNotifyNow = 2;

// Selection move modes.
inline constexpr int kVXEditMoveCaret = 1;
inline constexpr int kVXEditMoveAnchor = 2;
inline constexpr int kVXEditMoveBoth = 3;

// Kinds of MoveToStart / MoveToEnd.
inline constexpr int kVXEditText = 0;
inline constexpr int kVXEditWord = 1;
inline constexpr int kVXEditLine = 2;

// Timer of the delayed change report (an id of the control's own).
inline constexpr UINT_PTR kVXEditTimerNotify = 1;

// Context menu commands.
inline constexpr int kVXEditCmdCut = 10000;
inline constexpr int kVXEditCmdCopy = 10001;
inline constexpr int kVXEditCmdPaste = 10002;
inline constexpr int kVXEditCmdDelete = 10003;
inline constexpr int kVXEditCmdUndo = 10004;
inline constexpr int kVXEditCmdRedo = 10005;
inline constexpr int kVXEditCmdSelectAll = 10006;

// The two halves of a character beyond the BMP, which the model keeps as two units.
inline bool IsEditHighSurrogate(char16_t ch)
{
    return ch >= 0xD800 && ch <= 0xDBFF;
}
inline bool IsEditLowSurrogate(char16_t ch)
{
    return ch >= 0xDC00 && ch <= 0xDFFF;
}
// The offset lies between the two halves of one character: the caret never stops there.
inline bool SplitsEditPair(std::u16string_view sv, int nOffset)
{
    return nOffset > 0 && nOffset < static_cast<int>(sv.size()) &&
           IsEditHighSurrogate(sv[static_cast<size_t>(nOffset - 1)]) &&
           IsEditLowSurrogate(sv[static_cast<size_t>(nOffset)]);
}

class VXEditItem {
public:
    VXEditItem(VXEditModel* pOwner, const CWString& strText) : owner(pOwner), text(strText) {}

    bool HasDecoration() const { return label.IsNotEmpty() || trailing.IsNotEmpty(); }
    // What the caret moves over: text, or label and trailing when either is set.
    CWString GetEditableText() const;
    int GetEditableLength() const;

    VXEditModel* owner;
    CWString text;
    CWString label;
    CWString trailing;
    int locked = 0;
    CWString description;
};

struct VXEditPos {
    int item = -1;
    int offset = -1;

    VXEditPos() = default;
    VXEditPos(int nItem, int nOffset) : item(nItem), offset(nOffset) {}
    bool operator==(const VXEditPos&) const = default;
    bool operator<(const VXEditPos& other) const
    {
        return item != other.item ? item < other.item : offset < other.offset;
    }
};

struct VXEditSelection {
    VXEditPos caret;
    VXEditPos anchor;
};

struct VXEditGlyph {
    char16_t ch = 0;
    bool lastOfItem = false;
    bool label = false;
    int line = 0;
    int item = 0;
    int offset = 0;
    int left = 0;
    int right = 0;
    int cx = 0;
    int cy = 0;
};

struct VXEditSnapshot {
    CWString text;
    VXEditSelection selection;
};

// Measures text for the layout: a width and height in pixels.
class IVXEditMeasurer {
public:
    enum class EFont { Normal, Bold };
    virtual ~IVXEditMeasurer() = default;
    virtual SIZE MeasureEditText(std::u16string_view strText, EFont eFont) = 0;
};

// One entry of the edit's context menu; command 0 is a separator.
struct SVXEditMenuEntry {
    int nCommand = 0;
    CWString strText;
    bool bEnabled = true;
};
// Shows a popup menu for the owner at a screen point and returns the chosen command (-1:
// none). The kit's popup menu plugs in here; without one the context menu chooses nothing.
using FVXEditMenuTracker = std::function<int(HWND hOwner, VXPoint ptScreen, const std::vector<SVXEditMenuEntry>&)>;
void SetVXEditMenuTracker(FVXEditMenuTracker fnTracker);

class VXEditModel {
public:
    VXEditModel();
    VXEditModel(const VXEditModel&) = delete;
    VXEditModel& operator=(const VXEditModel&) = delete;
    virtual ~VXEditModel();

    // ---- Virtual operations; derived controls change behaviour here.
    virtual CWString GetCueText() { return cueText; }
    virtual VXWndRef GetWindowRef() { return VXWndRef(); }
    virtual VXLayoutWnd* GetHostWindow() { return nullptr; }
    virtual void Redraw(int /*nNow*/) {}
    virtual int IsCueBold(const CWString& /*strText*/) { return 0; }
    virtual int IsEnabled();
    virtual int IsCentred() { return centred; }
    virtual int ShowsGoButton() { return 0; }
    virtual int ShowsClearButton() { return 1; }
    virtual int ShowsDropButton() { return 0; }
    virtual int NewItemOnEdit() { return 0; }
    virtual int GetNotifyDelay() { return 10; }
    virtual void ShowContextMenu(VXPoint ptScreen);
    virtual int OnCommit(const CWString& /*strText*/) { return 1; }
    virtual int OnEnter() { return 1; }
    virtual int OnLockedItemClick(int /*nItem*/, VXPoint /*pt*/) { return 1; }
    virtual int OnKeyDown(UINT nKey, int bCtrl, int bShift);
    virtual int OnGoButton() { return 1; }
    virtual int OnDropButton() { return 1; }
    virtual int OnChanged() { return 1; }
    virtual int NotifyChanged() { return 1; }
    virtual int OnLayoutDone() { return 1; }
    virtual int GetAutoCompleteList(std::vector<CWString>& /*aList*/) { return 0; }
    virtual CWString GetWordSeparators() { return CWString(); }
    virtual int PrepareScrollBar(VXRect& /*rcLayout*/) { return 1; }
    virtual int UpdateScrollBar() { return 1; }
    // Lays out again after a change: the host window's layout, or the text area's alone.
    virtual void RelayoutHost();
    // Down in a single-line control with a menu button opens its menu; false without one.
    virtual bool OpenMenuButtonMenu() { return false; }

    // ---- Items and text
    int AppendItem(const CWString& strText, int bKeepEmpty, int nNotifyMode);
    void SetText(const CWString& strText, int nNotifyMode);
    void Clear();
    CWString GetText(int bSelectedOnly) const;
    int GetItemCount() const { return static_cast<int>(m_aItems.size()); }
    VXEditItem* GetItem(int nIndex) const;
    // Inserts an item (owned from now on) at the index (clamped); its index.
    int InsertItem(int nIndex, std::unique_ptr<VXEditItem> spItem);
    void RemoveAllItems();
    bool HasText() const;
    // Tabs, carriage returns, line feeds in single-line mode and control characters.
    CWString Normalize(const CWString& strText) const;

    // ---- Layout (content coordinates; the scroll offsets map them to the client area)
    void Layout(const VXRect& rcTextArea);
    VXEditPos HitTest(VXPoint pt, bool bClamp) const;
    // The x and the visual line of a position.
    VXPoint GetPosX(const VXEditPos& pos, int* pnLine = nullptr) const;
    void EnsureVisible(const VXEditPos& pos);
    int GetLineHeight();
    bool MoveChar(VXEditPos& pos, int nDirection) const;
    void MoveToStart(int nKind, VXEditPos& pos) const;
    void MoveToEnd(int nKind, VXEditPos& pos) const;
    // The selected offsets [start, end) inside one item; false when none of it is selected.
    bool GetItemSelection(int nItem, int& nStart, int& nEnd) const;
    const std::vector<VXEditGlyph>& GetGlyphs() const { return m_aGlyphs; }
    const std::vector<VXRect>& GetVisualLines() const { return m_arcLines; }
    const VXRect& GetTextArea() const { return m_rcTextArea; }

    // ---- Selection
    const VXEditSelection& GetSelection() const { return m_selection; }
    void SetSelectionPos(const VXEditPos& pos, int nMode);
    bool IsSelectionEmpty() const;
    bool IsPosValid(const VXEditPos& pos) const { return pos.item >= 0 && pos.item < GetItemCount(); }
    void ValidateSelection();
    VXEditPos GetTextEnd() const;

    // ---- Editing commands
    int InsertText(const CWString& strText);
    int DeleteChar(VXEditPos& pos, int nDirection);
    void DeleteSelection(int nDirection);
    int BeginEdit(VXEditPos pos, int nSelectAll);
    void EndEdit(int bCommit);
    void CommitChange(int bCommit, int nNotifyMode);
    void Undo();
    void Redo();
    // Records the text and the selection as the newest snapshot (dropped while an undo step
    // runs), after the ones up to the current; always 1.
    int PushUndo(const CWString& strText);
    int GetUndoCount() const;
    bool CanUndo() const;
    bool CanRedo() const;
    void SelectAll();
    void Copy();
    void Cut();
    void DeleteKey();
    void Paste();
    // The context menu's command.
    void RunMenuCommand(int nCommand);
    std::vector<SVXEditMenuEntry> BuildContextMenu() const;
    // The delayed change report is due (the window's timer 1).
    void OnNotifyTimer();
    // A change still waiting for its delayed report is reported now.
    void ReportPendingChange();

    // ---- Fonts and measuring
    // The three fonts made from the control's font; clears the width cache.
    void SetFonts(HFONT hFont);
    HFONT GetNormalFont() const { return m_fontNormal.GetFont(); }
    HFONT GetUnderlineFont() const { return m_fontUnderline.GetFont(); }
    HFONT GetBoldFont() const { return m_fontBold.GetFont(); }
    // Tests: a fake measurer (not owned); null goes back to the fonts.
    void SetMeasurer(IVXEditMeasurer* pMeasurer);
    void ClearWidthCache();

    int gapWidth = 0;
    int editing = 0;
    int menuShowing = 0;
    int scrollX = 0;
    int scrollY = 0;
    int captured = 0;
    VXSkinItem* menuButton = nullptr;
    VXSkinItem* clearButton = nullptr;
    VXSkinItem* goButton = nullptr;
    VXSkinItem* dropButton = nullptr;
    int menuButtonVisible = 0;
    int clearButtonOn = 0;
    int showCue = 1;
    int cueFormat = 5;
    int undoIndex = -1;
    int inUndo = 0;
    // The most snapshots kept; negative keeps every one. undoTrimmed is set once one was dropped.
    int undoLimit = -1;
    int undoTrimmed = 0;
    int multiLine = 0;
    int allowTabs = 0;
    int selectAllOnFocus = 1;
    int readOnly = 0;
    COLORREF textColor = static_cast<COLORREF>(-1);
    COLORREF selectedTextColor = static_cast<COLORREF>(-1);
    COLORREF cueColor = static_cast<COLORREF>(-1);
    COLORREF hoverColor = static_cast<COLORREF>(-1);
    COLORREF backgroundColor = static_cast<COLORREF>(-1);
    COLORREF selectionBackgroundColor = static_cast<COLORREF>(-1);
    CWString cueText;
    CWString lastNotified;
    int centred = 0;

protected:
    HWND GetHostHwnd();
    // Set by typing during its relayout: only the paragraph of the caret changed, which
    // stood on changeLine with the scroll offsets changeScroll.
    bool smallChange = false;
    int changeLine = 0;
    VXPoint changeScroll;
    void SetCaretFromSelection();

    VXEditSelection m_selection;
    VXRect m_rcTextArea;

private:
    class CUndoHistory;

    SIZE MeasureChar(char16_t ch);
    SIZE MeasureRaw(std::u16string_view strText, IVXEditMeasurer::EFont eFont);
    // Lays out an item's glyphs from an offset; true when it stopped after the line feed at
    // nStopAfter.
    bool LayoutItem(int nItem, int nLineHeight, int nFrom, int nStopAfter);
    void LayoutItemsFrom(int nItem, int nLineHeight);
    // After typing: lays out again only the paragraph that changed; false when the whole
    // layout has to be made.
    bool LayoutTyped(const VXRect& rcTextArea, int nLineHeight);
    void PlaceWord(size_t nWordStart, int nItem);
    void StartLine(int nLineHeight);
    int ItemEndOffset(int nItem) const;
    int FindLine(int y) const;
    void MoveToLineEdge(VXEditPos& pos, bool bRight) const;
    void RemoveItemAt(int nIndex);
    void RestoreSnapshot(int nIndex);
    CWString CompleteWord(const CWString& strWord);
    void MoveLines(int nLines, int nSelectMode);
    void DestroyHostCaret();

    std::vector<std::unique_ptr<VXEditItem>> m_aItems;
    std::vector<VXEditGlyph> m_aGlyphs;
    std::vector<VXRect> m_arcLines;
    // The first and last glyph of each item (-1: none), for positions without a search.
    std::vector<int> m_anItemFirstGlyph;
    std::vector<int> m_anItemLastGlyph;
    int m_nPen = 0;
    bool m_bLinePlaced = false;
    CGdiObjectHolder m_fontNormal;
    CGdiObjectHolder m_fontUnderline;
    CGdiObjectHolder m_fontBold;
    IVXEditMeasurer* m_pMeasurer = nullptr;
    // Widths of the normal font by character: pages of 256 made on first use.
    std::vector<std::unique_ptr<SIZE[]>> m_aWidthPages;
    const SIZE* m_pFirstWidthPage = nullptr;
    int m_nLineHeight = -1;
    bool m_bNotifyPending = false;
    // Text revisions: every commit makes one; the layout knows the one it shows.
    int m_nRevision = 0;
    int m_nLaidOutRevision = -1;
    int m_nLaidOutPen = 0;
    // What typing changed: characters inserted into one item at an offset.
    struct STypedHint {
        int nItem = -1;
        int nOffset = 0;
        int nDelta = 0;
        int nRevision = -1;
    };
    STypedHint m_typedHint;
    std::vector<VXEditGlyph> m_aSuffixGlyphs;
    std::vector<VXRect> m_arcSuffixLines;
    std::unique_ptr<CUndoHistory> m_spUndo;
};
