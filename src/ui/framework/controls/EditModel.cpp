/*
 * Keeps editable text as a list of items and turns it into positioned glyphs and lines for caret
 * movement, hit testing and scrolling. Text enters through Normalize, and Layout then fills the
 * glyph array, the line rectangles and each item's first and last glyph index. HitTest, GetPosX
 * and EnsureVisible read those arrays, so they answer for the last layout and need a new one after
 * a change. A position is an item index with an offset in that item, and the selection is a caret
 * and an anchor of this kind. Revision numbers tell Layout whether LayoutTyped may reuse most of
 * the previous result.
 */
#include "ui/framework/controls/EditModel.h"

#include <algorithm>
#include <cassert>

#include "platform/window/Window.h"
#include "system/tools/Image.h"
#include "ui/framework/LayoutWnd.h"
#include "ui/framework/SkinMetrics.h"

namespace {

// These replace the outer edges of a line's first and last glyph in a clamped HitTest, so a point
// beyond either end still lands on a glyph.
constexpr int kEditModelReachLeft = -134217727;
constexpr int kEditModelReachRight = 134217727;
constexpr int kEditModelTabSpaces = 4;

// Word movement stops just after one of these. A tab is not among them, so movement runs across
// it.
bool IsEditWordSeparator(char16_t ch)
{
    return ch == u' ' || ch == u'\n' || ch == u'(' || ch == u')' || ch == u'\\';
}

} // namespace

CWString VXEditItem::GetEditableText() const
{
    if (!HasDecoration())
        return text;
    CWString str(label);
    str += trailing;
    return str;
}

// Must agree with the length of GetEditableText, because movement and selection clamp offsets with
// one and index into the other.
int VXEditItem::GetEditableLength() const
{
    return HasDecoration() ? label.GetLength() + trailing.GetLength() : text.GetLength();
}

int VXEditModel::IsEnabled()
{
    const HWND hWnd = GetHostHwnd();
    // A model without a host window counts as enabled.
    return !hWnd || ::IsWindowEnabled(hWnd) ? 1 : 0;
}

HWND VXEditModel::GetHostHwnd()
{
    VXLayoutWnd* pHost = GetHostWindow();
    return pHost ? pHost->GetHwnd() : nullptr;
}

// ---- Items and text

VXEditItem* VXEditModel::GetItem(int nIndex) const
{
    // Any index outside the list gives null, so callers can pass an unchecked position and test
    // the result.
    return nIndex >= 0 && nIndex < GetItemCount() ? m_aItems[static_cast<size_t>(nIndex)].get() : nullptr;
}

int VXEditModel::InsertItem(int nIndex, std::unique_ptr<VXEditItem> spItem)
{
    // An index out of range is pulled in rather than refused: with three items, 10 becomes 3 and
    // appends. The return value is the index really used.
    nIndex = std::clamp(nIndex, 0, GetItemCount());
    m_aItems.insert(m_aItems.begin() + nIndex, std::move(spItem));
    return nIndex;
}

void VXEditModel::RemoveItemAt(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetItemCount())
        m_aItems.erase(m_aItems.begin() + nIndex);
}

void VXEditModel::RemoveAllItems()
{
    m_aItems.clear();
}

bool VXEditModel::HasText() const
{
    return GetItemCount() > 1 || (GetItemCount() == 1 && m_aItems[0]->text.IsNotEmpty());
}

// Brings text to the stored form, in which a line feed alone marks a break. With multiLine,
// "a\r\nb" becomes "a\nb"; without it, "a b". Tabs become four spaces unless allowTabs is set, and
// other control characters become question marks. GetText turns the line feeds back into pairs.
CWString VXEditModel::Normalize(const CWString& strText) const
{
    std::u16string str;
    str.reserve(static_cast<size_t>(strText.GetLength()));
    for (const char16_t ch : strText.View()) {
        if (ch == u'\t' && !allowTabs) {
            str.append(kEditModelTabSpaces, u' ');
        } else if (ch == u'\r') {
            continue;
        } else if (ch == u'\n') {
            str.push_back(multiLine ? u'\n' : u' ');
        } else if ((ch < 0x20 || ch == 0x7F) && ch != u'\t') {
            str.push_back(u'?');
        } else {
            str.push_back(ch);
        }
    }
    return CWString(std::u16string_view(str));
}

int VXEditModel::AppendItem(const CWString& strText, int bKeepEmpty, int nNotifyMode)
{
    const CWString strNormal = Normalize(strText);
    int nIndex = -1;
    if (strNormal.IsNotEmpty() || bKeepEmpty) {
        m_aItems.push_back(std::make_unique<VXEditItem>(this, strNormal));
        nIndex = GetItemCount() - 1;
    }
    // Runs even when no item was added, so that setting an empty text is still reported as a
    // change.
    CommitChange(1, nNotifyMode);
    return nIndex;
}

void VXEditModel::SetText(const CWString& strText, int nNotifyMode)
{
    // RemoveAllItems reports nothing itself; the AppendItem that follows makes the one
    // CommitChange call for the whole replacement.
    RemoveAllItems();
    AppendItem(strText, 0, nNotifyMode);
}

void VXEditModel::Clear()
{
    RemoveAllItems();
    // With bKeepEmpty at 0 the empty string adds no item, so the list stays empty and only the
    // change is reported.
    AppendItem(CWString(), 0, kVXEditNotifyNow);
    if (!editing)
        BeginEdit(VXEditPos(), 0);
}

// Gives the part of one item that the selection covers, or false when there is none. For items of
// length 5, 3 and 4 and a selection from (0, 2) to (2, 1), the ranges are 2 to 5, 0 to 3 and 0 to
// 1.
bool VXEditModel::GetItemSelection(int nItem, int& nStart, int& nEnd) const
{
    const VXEditItem* pItem = GetItem(nItem);
    if (!pItem || IsSelectionEmpty())
        return false;
    // The caret may lie before the anchor, so the two are put in order first.
    const VXEditPos first = std::min(m_selection.caret, m_selection.anchor);
    const VXEditPos last = std::max(m_selection.caret, m_selection.anchor);
    if (nItem < first.item || nItem > last.item)
        return false;
    const int nLength = pItem->GetEditableLength();
    nStart = nItem == first.item ? std::clamp(first.offset, 0, nLength) : 0;
    nEnd = nItem == last.item ? std::clamp(last.offset, 0, nLength) : nLength;
    if (nStart >= nEnd)
        return false;
    // A decorated item is selected as a whole, however little of it is covered.
    if (pItem->HasDecoration()) {
        nStart = 0;
        nEnd = nLength;
    }
    return true;
}

CWString VXEditModel::GetText(int bSelectedOnly) const
{
    // Asking for the selection while it is empty gives the whole text.
    const bool bSelected = bSelectedOnly && !IsSelectionEmpty();
    std::u16string str;
    // Leaves room for the carriage returns added below: 1000 characters reserve 1050 + 16 = 1066.
    if (!bSelected && m_aItems.size() == 1)
        str.reserve(static_cast<size_t>(m_aItems[0]->text.GetLength()) * 21 / 20 + 16);
    for (int i = 0; i < GetItemCount(); ++i) {
        std::u16string_view part = m_aItems[static_cast<size_t>(i)]->text.View();
        if (bSelected) {
            int nStart = 0;
            int nEnd = 0;
            if (!GetItemSelection(i, nStart, nEnd))
                continue;
            // A selection range in a decorated item counts through its label and trailing text,
            // not through text, so it cannot cut this string; the item's text is taken whole.
            if (!m_aItems[static_cast<size_t>(i)]->HasDecoration()) {
                nEnd = std::min<int>(nEnd, static_cast<int>(part.size()));
                part = part.substr(static_cast<size_t>(nStart), static_cast<size_t>(nEnd - nStart));
            }
        }
        if (part.empty())
            continue;
        // Only non-empty parts are joined, so empty items leave no doubled spaces.
        if (!str.empty())
            str.push_back(u' ');
        for (size_t nFrom = 0; nFrom < part.size();) {
            const size_t nBreak = part.find(u'\n', nFrom);
            if (nBreak == std::u16string_view::npos) {
                str.append(part.substr(nFrom));
                break;
            }
            str.append(part.substr(nFrom, nBreak - nFrom)).append(u"\r\n");
            nFrom = nBreak + 1;
        }
    }
    return CWString(std::u16string_view(str));
}

// ---- Fonts and measuring

void VXEditModel::SetFonts(HFONT hFont)
{
    m_fontNormal.Release();
    m_fontUnderline.Release();
    m_fontBold.Release();
    if (hFont) {
        m_fontNormal.CreateDerivedFont(hFont, -1, -1);
        m_fontUnderline.CreateDerivedFont(hFont, -1, 1);
        m_fontBold.CreateDerivedFont(hFont, FW_BOLD, -1);
    }
    // Cached widths, the line height and the current layout all come from the old fonts.
    ClearWidthCache();
}

void VXEditModel::SetMeasurer(IVXEditMeasurer* pMeasurer)
{
    m_pMeasurer = pMeasurer;
    ClearWidthCache();
}

// The first-page pointer refers into the pages and has to go with them. Resetting the laid-out
// revision keeps LayoutTyped from building on glyphs measured the old way.
void VXEditModel::ClearWidthCache()
{
    m_aWidthPages.clear();
    m_pFirstWidthPage = nullptr;
    m_nLineHeight = -1;
    m_nLaidOutRevision = -1;
}

SIZE VXEditModel::MeasureRaw(std::u16string_view strText, IVXEditMeasurer::EFont eFont)
{
    if (m_pMeasurer)
        return m_pMeasurer->MeasureEditText(strText, eFont);
    const HFONT hFont = eFont == IVXEditMeasurer::EFont::Bold ? m_fontBold.GetFont() : m_fontNormal.GetFont();
    const VXSize size = MeasureWindowText(strText, hFont, kTextNoClip, kMeasureUnlimited);
    // Negative sizes are raised to 0 because MeasureChar takes a negative width to mean not yet
    // measured.
    return SIZE{std::max(size.cx, 0), std::max(size.cy, 0)};
}

// Widths are cached in pages of 256 by the high byte of the character: 0x4E2D is slot 0x2D of page
// 0x4E. Growing the page list moves only the owning pointers, so m_pFirstWidthPage stays valid.
SIZE VXEditModel::MeasureChar(char16_t ch)
{
    const size_t nPage = ch >> 8;
    if (m_aWidthPages.size() <= nPage)
        m_aWidthPages.resize(nPage + 1);
    std::unique_ptr<SIZE[]>& spPage = m_aWidthPages[nPage];
    if (!spPage) {
        spPage = std::make_unique<SIZE[]>(256);
        for (int i = 0; i < 256; ++i)
            spPage[i] = SIZE{-1, -1};
        if (nPage == 0)
            m_pFirstWidthPage = spPage.get();
    }
    SIZE& size = spPage[ch & 0xFF];
    if (size.cx < 0)
        size = MeasureRaw(std::u16string_view(&ch, 1), IVXEditMeasurer::EFont::Normal);
    return size;
}

int VXEditModel::GetLineHeight()
{
    if (m_nLineHeight < 0)
        m_nLineHeight = MeasureRaw(u"AyWI", IVXEditMeasurer::EFont::Normal).cy;
    return m_nLineHeight;
}

// ---- Layout

void VXEditModel::StartLine(int nLineHeight)
{
    // The new line hangs from the bottom of the previous one, which PlaceWord may have made
    // taller. The previous line must therefore be complete before this is called.
    const int nTop = m_arcLines.empty() ? m_rcTextArea.top : m_arcLines.back().bottom;
    m_arcLines.emplace_back(m_rcTextArea.left, nTop, m_rcTextArea.right, nTop + nLineHeight);
    m_nPen = m_rcTextArea.left;
    m_bLinePlaced = false;
}

// Gives the pending glyphs, from nWordStart to the end of the array, their place at the pen on the
// last line. An empty range changes nothing, so m_bLinePlaced still tells whether the line holds
// anything.
void VXEditModel::PlaceWord(size_t nWordStart, int nItem)
{
    const int nLine = static_cast<int>(m_arcLines.size()) - 1;
    VXRect& rcLine = m_arcLines.back();
    for (size_t i = nWordStart; i < m_aGlyphs.size(); ++i) {
        VXEditGlyph& glyph = m_aGlyphs[i];
        glyph.line = nLine;
        glyph.item = nItem;
        glyph.left = m_nPen;
        glyph.right = m_nPen + glyph.cx;
        m_nPen = glyph.right;
        rcLine.bottom = std::max(rcLine.bottom, rcLine.top + glyph.cy);
        m_bLinePlaced = true;
    }
}

// Adds an item's glyphs from offset nFrom, holding each word back without a place until its end is
// known, so that it can move to the next line whole. Returns true only when it stops after the
// glyph at nStopAfter; -1 never matches and runs to the item's end.
bool VXEditModel::LayoutItem(int nItem, int nLineHeight, int nFrom, int nStopAfter)
{
    const VXEditItem& item = *m_aItems[static_cast<size_t>(nItem)];
    // The first item laid out also gets a glyph for the end of the text.
    const bool bFinalGlyph = nItem == 0;
    const bool bLastItem = nItem == GetItemCount() - 1;
    // Label, text and trailing text in one run (plain items use their text as it is).
    std::u16string strJoined;
    std::u16string_view svChars = item.text.View();
    if (item.HasDecoration()) {
        strJoined.append(item.label.View()).append(item.text.View()).append(item.trailing.View());
        svChars = strJoined;
    }
    const int nLength = static_cast<int>(svChars.size());
    const int nCount = nLength + (bFinalGlyph ? 1 : 0);
    const int nLabelLength = item.label.GetLength();
    const int nSpaceWidth = MeasureChar(u' ').cx;

    int& nFirstGlyph = m_anItemFirstGlyph[static_cast<size_t>(nItem)];
    // LayoutItemsFrom may already have recorded the gap glyph as the item's first, and a restart
    // from LayoutTyped keeps the earlier value, so only an unset index is filled in.
    if (nFirstGlyph < 0)
        nFirstGlyph = static_cast<int>(m_aGlyphs.size());
    size_t nWordStart = m_aGlyphs.size();
    int nWordWidth = 0;
    for (int k = nFrom; k < nCount; ++k) {
        const char16_t ch = k < nLength ? svChars[static_cast<size_t>(k)] : char16_t(0);
        const bool bLabel = k < nLabelLength;
        const bool bLastGlyph = k == nCount - 1;

        SIZE size{0, 0};
        if (ch == u'\t') {
            size = MeasureChar(u' ');
            size.cx = nSpaceWidth * kEditModelTabSpaces;
        } else if (ch == 0 || ch == u'\n') {
            size = SIZE{0, 0};
        } else if (IsEditHighSurrogate(ch) && k + 1 < nLength &&
                   IsEditLowSurrogate(svChars[static_cast<size_t>(k + 1)])) {
            // A character beyond the BMP is measured whole; its second unit takes no width.
            size = MeasureRaw(svChars.substr(static_cast<size_t>(k), 2),
                              bLabel ? IVXEditMeasurer::EFont::Bold : IVXEditMeasurer::EFont::Normal);
        } else if (IsEditLowSurrogate(ch) && k > 0 && IsEditHighSurrogate(svChars[static_cast<size_t>(k - 1)])) {
            size = SIZE{0, 0};
        } else if (bLabel) {
            // Label characters are measured in bold each time, since the width cache holds the
            // normal font only.
            size = MeasureRaw(std::u16string_view(&ch, 1), IVXEditMeasurer::EFont::Bold);
        } else if (ch < 256 && m_pFirstWidthPage && m_pFirstWidthPage[ch].cx >= 0) {
            size = m_pFirstWidthPage[ch];
        } else {
            size = MeasureChar(ch);
        }

        // With the right edge at 100, the pen at 80, 15 of pending word and a glyph of 8, the sum
        // of 103 is too wide, so a new line starts and the pending word goes there. If the line is
        // still empty, the word alone is too long and is split here. A single glyph wider than the
        // area stays on its empty line, which avoids a blank line before it.
        if (multiLine && m_nPen + nWordWidth + size.cx > m_rcTextArea.right) {
            if (nWordStart < m_aGlyphs.size() && !m_bLinePlaced) {
                PlaceWord(nWordStart, nItem);
                nWordStart = m_aGlyphs.size();
                nWordWidth = 0;
                StartLine(nLineHeight);
            } else if (m_bLinePlaced) {
                StartLine(nLineHeight);
            }
        }
        const bool bBreak = ch == u'\n';
        // A line feed that ends the last item has no glyph after it to hold the caret, so it goes
        // onto the new line itself. In item 0 the final glyph plays that part instead, and this
        // case does not arise.
        if (bBreak && bLastGlyph && bLastItem) {
            PlaceWord(nWordStart, nItem);
            nWordStart = m_aGlyphs.size();
            nWordWidth = 0;
            StartLine(nLineHeight);
        }

        VXEditGlyph& glyph = m_aGlyphs.emplace_back();
        glyph.ch = ch;
        glyph.label = bLabel;
        glyph.item = nItem;
        glyph.offset = k;
        glyph.cx = size.cx;
        glyph.cy = size.cy;
        nWordWidth += size.cx;

        // A space closes the word it follows and is placed with it, so its width counts when
        // deciding whether the word fits.
        if (ch == u' ' || bLastGlyph || bBreak) {
            PlaceWord(nWordStart, nItem);
            nWordStart = m_aGlyphs.size();
            nWordWidth = 0;
            if (bBreak && !(bLastGlyph && bLastItem))
                StartLine(nLineHeight);
            // Tested only where a word ends, so nStopAfter has to be such an offset; LayoutTyped
            // passes a line feed's. By then a fresh line has been started, which the splice there
            // relies on.
            if (k == nStopAfter)
                return true;
        }
    }
    if (nCount > 0) {
        m_aGlyphs.back().lastOfItem = true;
        m_anItemLastGlyph[static_cast<size_t>(nItem)] = static_cast<int>(m_aGlyphs.size()) - 1;
    } else if (static_cast<size_t>(nFirstGlyph) < m_aGlyphs.size()) {
        // An empty item shows its caret at its gap.
        m_anItemLastGlyph[static_cast<size_t>(nItem)] = nFirstGlyph;
    } else {
        // With neither characters nor a gap the item has no glyph at all, and the -1 sends GetPosX
        // to its fallback.
        nFirstGlyph = -1;
    }
    return false;
}

// Expects nItem to be laid out already, and continues with the gap after it and the items that
// follow.
void VXEditModel::LayoutItemsFrom(int nItem, int nLineHeight)
{
    for (int i = nItem; i < GetItemCount(); ++i) {
        if (i > nItem)
            LayoutItem(i, nLineHeight, 0, -1);
        // The gap before the next item (there is none after the last).
        if (m_nPen != m_rcTextArea.left && i + 1 < GetItemCount()) {
            // The gap belongs to the next item and is recorded as its first glyph; its zero ch is
            // how LayoutTyped and GetPosX recognise it. At the left edge no gap is made, so an
            // item that opens a line is not indented.
            VXEditGlyph& glyph = m_aGlyphs.emplace_back();
            glyph.line = static_cast<int>(m_arcLines.size()) - 1;
            glyph.item = i + 1;
            glyph.left = m_nPen;
            glyph.right = m_nPen + gapWidth;
            glyph.cx = gapWidth;
            glyph.cy = nLineHeight;
            m_nPen += gapWidth;
            m_bLinePlaced = true;
            m_anItemFirstGlyph[static_cast<size_t>(i + 1)] = static_cast<int>(m_aGlyphs.size()) - 1;
        }
    }
}

// Lays out only the paragraph that was typed in, keeps the lines above and moves the old ones
// below. Each false return comes before the glyphs or lines are touched, so Layout can still do
// the full pass.
bool VXEditModel::LayoutTyped(const VXRect& rcTextArea, int nLineHeight)
{
    const STypedHint hint = m_typedHint;
    // The hint serves one layout only and is dropped even when it turns out unusable.
    m_typedHint = STypedHint();
    // The hint must describe the single change made since the last layout, with the same text area
    // and number of items; otherwise the old glyph indexes do not match the text.
    if (hint.nItem < 0 || hint.nRevision != m_nRevision || m_nLaidOutRevision != hint.nRevision - 1 || !multiLine ||
        !(rcTextArea == m_rcTextArea) || m_anItemFirstGlyph.size() != m_aItems.size())
        return false;
    const VXEditItem* pItem = GetItem(hint.nItem);
    if (!pItem || pItem->locked || pItem->HasDecoration())
        return false;
    const int nFirst = m_anItemFirstGlyph[static_cast<size_t>(hint.nItem)];
    const int nLast = m_anItemLastGlyph[static_cast<size_t>(hint.nItem)];
    if (nFirst < 0 || nLast < nFirst)
        return false;
    // The glyph index of the item's offset 0, past the gap glyph if there is one.
    const int nBase = nFirst + (hint.nItem > 0 && m_aGlyphs[static_cast<size_t>(nFirst)].ch == 0 ? 1 : 0);
    const int nOldLength = pItem->text.GetLength() - hint.nDelta;
    // Item 0 has one glyph more than characters, for the end of the text: glyphs 0 to 10 stand for
    // an old length of 10. Any other count means the glyphs cannot be mapped to offsets.
    if (nLast - nBase + 1 - (hint.nItem == 0 ? 1 : 0) != nOldLength || hint.nOffset > nOldLength)
        return false;

    // The paragraph starts on the line after the line feed before the change: a fresh line
    // with nothing pending, the same state the full pass has there.
    int nRestart = -1;
    for (int i = nBase + hint.nOffset - 1; i >= nBase; --i) {
        if (m_aGlyphs[static_cast<size_t>(i)].ch == u'\n') {
            nRestart = i + 1;
            break;
        }
    }
    // A change in the item's first paragraph has no line feed before it and is left to the full
    // pass.
    if (nRestart < 0)
        return false;
    // It ends at the line feed after the change; what follows is the old layout moved.
    int nOldBreak = -1;
    // The bound leaves out a line feed that is the item's last character; in that case the rest of
    // the item is laid out again.
    for (int i = nBase + hint.nOffset; i < nBase + nOldLength - 1; ++i) {
        if (m_aGlyphs[static_cast<size_t>(i)].ch == u'\n') {
            nOldBreak = i;
            break;
        }
    }

    const size_t nOldLineAfter = nOldBreak >= 0
                                     ? static_cast<size_t>(m_aGlyphs[static_cast<size_t>(nOldBreak)].line) + 1
                                     : 0;
    if (nOldBreak >= 0) {
        // Copied before the arrays are cut below, which would drop the part to be reused.
        m_aSuffixGlyphs.assign(m_aGlyphs.begin() + nOldBreak + 1, m_aGlyphs.end());
        m_arcSuffixLines.assign(m_arcLines.begin() + static_cast<std::ptrdiff_t>(nOldLineAfter), m_arcLines.end());
    }
    const int nRestartLine = m_aGlyphs[static_cast<size_t>(nRestart)].line;
    m_aGlyphs.resize(static_cast<size_t>(nRestart));
    m_arcLines.resize(static_cast<size_t>(nRestartLine));
    StartLine(nLineHeight);

    // The same line feed counted in the new text: at old offset 20, with one character typed, it
    // is now at 21.
    const int nStopAfter = nOldBreak >= 0 ? nOldBreak - nBase + hint.nDelta : -1;
    if (!LayoutItem(hint.nItem, nLineHeight, nRestart - nBase, nStopAfter)) {
        // Later items must lose their old indexes first, as LayoutItem keeps any first index that
        // is already set.
        for (size_t i = static_cast<size_t>(hint.nItem) + 1; i < m_aItems.size(); ++i) {
            m_anItemFirstGlyph[i] = -1;
            m_anItemLastGlyph[i] = -1;
        }
        LayoutItemsFrom(hint.nItem, nLineHeight);
        return true;
    }
    // Splice the old layout after the paragraph: lines and glyph indexes move, and offsets
    // in the changed item shift by the typed length.
    const int nLineShift = static_cast<int>(m_arcLines.size()) - 1 - static_cast<int>(nOldLineAfter);
    const int nTopShift = m_arcLines.back().top - (m_arcSuffixLines.empty() ? 0 : m_arcSuffixLines.front().top);
    const int nIndexShift = static_cast<int>(m_aGlyphs.size()) - (nOldBreak + 1);
    // The fresh line only served to find the shifts; the first moved line takes its place.
    m_arcLines.pop_back();
    for (VXRect rc : m_arcSuffixLines) {
        rc.top += nTopShift;
        rc.bottom += nTopShift;
        m_arcLines.push_back(rc);
    }
    const size_t nSpliced = m_aGlyphs.size();
    m_aGlyphs.insert(m_aGlyphs.end(), m_aSuffixGlyphs.begin(), m_aSuffixGlyphs.end());
    for (size_t i = nSpliced; i < m_aGlyphs.size(); ++i) {
        VXEditGlyph& glyph = m_aGlyphs[i];
        glyph.line += nLineShift;
        // Offsets count within an item, so glyphs of later items keep theirs.
        if (glyph.item == hint.nItem)
            glyph.offset += hint.nDelta;
    }
    // The changed item's first glyph lies before the splice and stays where it is; its last glyph
    // and the indexes of later items move.
    for (size_t i = static_cast<size_t>(hint.nItem); i < m_aItems.size(); ++i) {
        if (i > static_cast<size_t>(hint.nItem) && m_anItemFirstGlyph[i] >= 0)
            m_anItemFirstGlyph[i] += nIndexShift;
        if (m_anItemLastGlyph[i] >= 0)
            m_anItemLastGlyph[i] += nIndexShift;
    }
    // The end of the layout is the old one, so the pen returns to where it stood after it. Without
    // this the next comparison would start from the paragraph's end.
    m_nPen = m_nLaidOutPen;
    return true;
}

void VXEditModel::Layout(const VXRect& rcTextArea)
{
    int nLineHeight = GetLineHeight();
    if (nLineHeight < 0)
        nLineHeight = rcTextArea.Height();
    // Tried before m_rcTextArea is overwritten, because LayoutTyped compares the new area with the
    // old one.
    if (LayoutTyped(rcTextArea, nLineHeight)) {
        m_nLaidOutRevision = m_nRevision;
        m_nLaidOutPen = m_nPen;
        return;
    }
    m_rcTextArea = rcTextArea;
    m_aGlyphs.clear();
    m_arcLines.clear();
    m_anItemFirstGlyph.assign(m_aItems.size(), -1);
    m_anItemLastGlyph.assign(m_aItems.size(), -1);
    // Even an empty model gets one line, which gives the caret a height and a place.
    StartLine(nLineHeight);
    if (!m_aItems.empty()) {
        LayoutItem(0, nLineHeight, 0, -1);
        LayoutItemsFrom(0, nLineHeight);
    }
    m_nLaidOutRevision = m_nRevision;
    m_nLaidOutPen = m_nPen;
    if (IsCentred() && !multiLine && !m_aItems.empty()) {
        // Half of the space left after the text: an area ending at 200 and a pen at 120 move the
        // glyphs by 40. Text that fills or exceeds the area is not moved, so its start stays
        // reachable.
        const int nShift = (rcTextArea.right - m_nPen) / 2;
        if (nShift > 0) {
            for (VXEditGlyph& glyph : m_aGlyphs) {
                glyph.left += nShift;
                glyph.right += nShift;
            }
        }
    }
    if (!multiLine && m_arcLines.size() == 1) {
        // Moving the line rectangle is enough, since GetPosX takes its y from the line: a line of
        // 16 in an area of 30 moves down by 7.
        const int nShift = (rcTextArea.Height() - nLineHeight) / 2;
        if (nShift > 0) {
            m_arcLines[0].top += nShift;
            m_arcLines[0].bottom += nShift;
        }
    }
}

int VXEditModel::FindLine(int y) const
{
    // The search needs the lines in rising order, as StartLine stacks them. A bottom edge is
    // exclusive, so a y equal to it belongs to the next line.
    const auto it = std::upper_bound(m_arcLines.begin(), m_arcLines.end(), y,
                                     [](int nY, const VXRect& rc) { return nY < rc.bottom; });
    if (it == m_arcLines.end() || y < it->top)
        return -1;
    return static_cast<int>(it - m_arcLines.begin());
}

VXEditPos VXEditModel::GetTextEnd() const
{
    if (m_aItems.empty())
        return VXEditPos(0, 0);
    return VXEditPos(GetItemCount() - 1, ItemEndOffset(GetItemCount() - 1));
}

// Turns a point in window coordinates into a text position by adding the scroll offsets. With
// bClamp, points outside the text are drawn to the nearest line or end; without it, a miss gives a
// default VXEditPos.
VXEditPos VXEditModel::HitTest(VXPoint pt, bool bClamp) const
{
    if (m_aItems.empty() || m_arcLines.empty())
        return VXEditPos();
    const int nClientX = pt.x;
    int x = pt.x + scrollX;
    int y = pt.y + scrollY;
    if (bClamp) {
        if (y >= m_arcLines.back().bottom)
            y = m_arcLines.back().CenterPoint().y;
        else if (y < m_arcLines.front().top)
            y = m_arcLines.front().CenterPoint().y;
    }
    if (!multiLine && bClamp && !m_aGlyphs.empty()) {
        const VXEditGlyph& last = m_aGlyphs.back();
        if (x >= last.right && y >= m_arcLines[static_cast<size_t>(last.line)].top)
            return GetTextEnd();
        // Compares the unscrolled x, so a point left of the area means the start of the text even
        // when the view is scrolled.
        if (nClientX < m_rcTextArea.left)
            return VXEditPos(0, 0);
    }

    const int nLine = FindLine(y);
    if (nLine >= 0) {
        // Works because glyphs are stored in line order.
        const auto itFirst = std::lower_bound(m_aGlyphs.begin(), m_aGlyphs.end(), nLine,
                                              [](const VXEditGlyph& g, int n) { return g.line < n; });
        auto itEnd = itFirst;
        while (itEnd != m_aGlyphs.end() && itEnd->line == nLine)
            ++itEnd;
        for (auto it = itFirst; it != itEnd; ++it) {
            const int nLeft = bClamp && it == itFirst ? kEditModelReachLeft : it->left;
            const int nRight = bClamp && it + 1 == itEnd ? kEditModelReachRight : it->right;
            if (x < nLeft || x >= nRight)
                continue;
            // A glyph from 10 to 18 has its middle at 14: x = 14 gives the position before it, 15
            // the one after.
            const bool bRightHalf = x > (it->left + it->right) / 2;
            const VXEditItem* pItem = GetItem(it->item);
            // A locked item has no positions inside, only its start and its end.
            if (pItem && pItem->locked)
                return VXEditPos(it->item, bRightHalf ? kVXEditEnd : 0);
            // A glyph without width, such as a line feed or the final one, never gives the
            // position after itself.
            return VXEditPos(it->item, it->offset + (bRightHalf && it->cx > 0 ? 1 : 0));
        }
    }
    return bClamp ? GetTextEnd() : VXEditPos();
}

VXPoint VXEditModel::GetPosX(const VXEditPos& pos, int* pnLine) const
{
    const auto fallBack = [&] {
        if (pnLine)
            *pnLine = 0;
        return VXPoint(m_arcLines.empty() ? m_rcTextArea.left : m_arcLines.front().left, 0);
    };
    if (!IsPosValid(pos) || static_cast<size_t>(pos.item) >= m_anItemFirstGlyph.size())
        return fallBack();
    const int nFirst = m_anItemFirstGlyph[static_cast<size_t>(pos.item)];
    const int nLast = m_anItemLastGlyph[static_cast<size_t>(pos.item)];
    if (nFirst < 0 || nLast < 0)
        return fallBack();
    // Glyphs of an item have consecutive offsets after its gap glyph.
    const bool bGap = m_aGlyphs[static_cast<size_t>(nFirst)].ch == 0 && nFirst != nLast;
    int nIndex = nFirst;
    // Offset 0 of an item with a gap is shown before the gap. Otherwise the gap is skipped: with
    // the gap at glyph 12, offset 3 is glyph 12 + 1 + 3 = 16.
    if (!(bGap && pos.offset == 0)) {
        // Summed in 64 bits so that a very large offset cannot overflow before it is limited to
        // the last glyph.
        const long long nCandidate = static_cast<long long>(nFirst) + (bGap ? 1 : 0) + std::max(pos.offset, 0);
        nIndex = static_cast<int>(std::min<long long>(nCandidate, nLast));
    }
    const VXEditGlyph& glyph = m_aGlyphs[static_cast<size_t>(nIndex)];
    // Only the item's last glyph may stand for a larger offset; the caret then goes to its right
    // edge.
    if (glyph.offset != pos.offset && !(glyph.lastOfItem && glyph.offset <= pos.offset))
        return fallBack();
    const VXEditItem* pItem = GetItem(pos.item);
    bool bAfter = pos.offset > glyph.offset;
    if (pItem && pItem->locked)
        bAfter = pos.offset == kVXEditEnd;
    if (pnLine)
        *pnLine = glyph.line;
    return VXPoint(bAfter ? glyph.right : glyph.left, m_arcLines[static_cast<size_t>(glyph.line)].top);
}

// Scrolls just far enough to show the position, and needs a current layout.
void VXEditModel::EnsureVisible(const VXEditPos& pos)
{
    int nLine = 0;
    const int x = GetPosX(pos, &nLine).x;
    const int e = GetPosX(GetTextEnd()).x;
    const VXRect& rc = m_rcTextArea;
    const int nOldX = scrollX;
    const int nOldY = scrollY;
    scrollX = std::min(scrollX, x - rc.left);
    scrollX = std::max(scrollX, x - rc.right);
    scrollX = std::max(scrollX, 0);
    // Comes last so that the view does not run past the end of the text. In an area from 0 to 100,
    // a caret at 130 needs a scroll of 30, and text ending at 150 allows up to 50.
    scrollX = std::min(scrollX, std::max(0, rc.left + e - rc.right));
    if (!multiLine) {
        scrollY = 0;
    } else if (!m_arcLines.empty()) {
        const VXRect& rcLine = m_arcLines[static_cast<size_t>(std::clamp<int>(nLine, 0, m_arcLines.size() - 1))];
        // Keeps a line's height free above and below the caret line. In an area from 0 to 100, a
        // line from 160 to 176 with m = 16 limits scrollY to between 92 and 144.
        int m = GetLineHeight();
        if (rc.Height() < rcLine.Height())
            m = rcLine.Height() - rc.Height();
        scrollY = std::min(scrollY, std::max(0, rcLine.top - m));
        scrollY = std::max(scrollY, rc.top + m + rcLine.bottom - rc.bottom);
        scrollY = std::max(scrollY, 0);
    }
    if (scrollX != nOldX || scrollY != nOldY)
        UpdateScrollBar();
}

// ---- Movement

int VXEditModel::ItemEndOffset(int nItem) const
{
    const VXEditItem* pItem = GetItem(nItem);
    if (!pItem)
        return 0;
    return pItem->locked ? kVXEditEnd : pItem->GetEditableLength();
}

// Moves one character and returns false, with pos unchanged, at either end of the text. The end of
// one item and the start of the next are separate positions, so crossing between them takes a step
// of its own.
bool VXEditModel::MoveChar(VXEditPos& pos, int nDirection) const
{
    const VXEditItem* pItem = GetItem(pos.item);
    if (!pItem)
        return false;
    const int nLength = pItem->GetEditableLength();
    if (nDirection > 0) {
        if (pos.offset < nLength) {
            pos.offset = pItem->locked ? kVXEditEnd : pos.offset + 1;
            // A surrogate pair is passed in one move, so the caret does not stop between its two
            // units.
            if (!pItem->locked && SplitsEditPair(pItem->GetEditableText().View(), pos.offset))
                ++pos.offset;
            return true;
        }
        if (pos.item + 1 >= GetItemCount())
            return false;
        pos = VXEditPos(pos.item + 1, 0);
        return true;
    }
    if (pos.offset > 0) {
        // An offset beyond the text is first brought back to its end, so that the step counts from
        // a real character.
        pos.offset = pItem->locked ? 0 : std::min(pos.offset, nLength) - 1;
        pos.offset = std::max(pos.offset, 0);
        if (!pItem->locked && SplitsEditPair(pItem->GetEditableText().View(), pos.offset))
            --pos.offset;
        return true;
    }
    if (pos.item == 0)
        return false;
    pos = VXEditPos(pos.item - 1, ItemEndOffset(pos.item - 1));
    return true;
}

void VXEditModel::MoveToLineEdge(VXEditPos& pos, bool bRight) const
{
    int nLine = 0;
    GetPosX(pos, &nLine);
    if (m_arcLines.empty())
        return;
    const VXRect& rc = m_arcLines[static_cast<size_t>(nLine)];
    // HitTest adds the scroll offsets, so they are taken off here. On a line that ends in a line
    // feed, the right edge gives the position before it.
    const VXEditPos hit = HitTest(VXPoint((bRight ? rc.right : rc.left) - scrollX, rc.CenterPoint().y - scrollY), true);
    if (IsPosValid(hit))
        pos = hit;
}

void VXEditModel::MoveToStart(int nKind, VXEditPos& pos) const
{
    if (nKind == kVXEditText) {
        pos = VXEditPos(0, 0);
        return;
    }
    if (nKind == kVXEditLine) {
        MoveToLineEdge(pos, false);
        return;
    }
    const VXEditItem* pItem = GetItem(pos.item);
    if (!pItem)
        return;
    if (pos.offset <= 0 || pItem->locked) {
        if (pos.item > 0)
            pos = VXEditPos(pos.item - 1, ItemEndOffset(pos.item - 1));
        return;
    }
    const CWString strText = pItem->GetEditableText();
    // Stepping back once before the test guarantees movement from a word's start. In "foo bar",
    // offset 7 goes to 4, and 4 goes to 0.
    int nOffset = std::min(pos.offset, strText.GetLength()) - 1;
    while (nOffset > 0 && !IsEditWordSeparator(strText[nOffset - 1]))
        --nOffset;
    pos.offset = std::max(nOffset, 0);
}

void VXEditModel::MoveToEnd(int nKind, VXEditPos& pos) const
{
    if (nKind == kVXEditText) {
        pos = GetTextEnd();
        return;
    }
    if (nKind == kVXEditLine) {
        MoveToLineEdge(pos, true);
        return;
    }
    const VXEditItem* pItem = GetItem(pos.item);
    if (!pItem)
        return;
    const CWString strText = pItem->GetEditableText();
    const int nLength = strText.GetLength();
    if (pos.offset >= nLength || pItem->locked) {
        if (pos.item + 1 < GetItemCount())
            pos = VXEditPos(pos.item + 1, 0);
        return;
    }
    // Stops after the separator, which is the start of the next word: in "foo bar", 0 goes to 4,
    // and 4 goes to 7, the end of the text.
    int nOffset = std::max(pos.offset, 0) + 1;
    while (nOffset < nLength && !IsEditWordSeparator(strText[nOffset - 1]))
        ++nOffset;
    pos.offset = nOffset;
}

// ---- Selection

bool VXEditModel::IsSelectionEmpty() const
{
    // Two invalid ends count as no selection even when they differ.
    return m_selection.caret == m_selection.anchor ||
           (!IsPosValid(m_selection.caret) && !IsPosValid(m_selection.anchor));
}

void VXEditModel::SetSelectionPos(const VXEditPos& pos, int nMode)
{
    // The caret is set first because kVXEditMoveBoth copies the anchor from it.
    if (nMode & kVXEditMoveCaret)
        m_selection.caret = pos;
    if (nMode == kVXEditMoveAnchor)
        m_selection.anchor = pos;
    else if (nMode == kVXEditMoveBoth)
        m_selection.anchor = m_selection.caret;
    // Moving the anchor alone does not scroll the view.
    if (nMode & kVXEditMoveCaret)
        EnsureVisible(m_selection.caret);
}

// Each invalid end goes to the start of the text on its own, so a still valid one is kept, and the
// selection may then reach from the start to it.
void VXEditModel::ValidateSelection()
{
    if (!IsPosValid(m_selection.caret))
        m_selection.caret = VXEditPos(0, 0);
    if (!IsPosValid(m_selection.anchor))
        m_selection.anchor = VXEditPos(0, 0);
}
