/*
 * Builds and runs the rows of native child controls in which a smartlist's rules and modifiers are
 * edited, and turns them back into row texts. A row starts from a rule or modifier, creates its
 * controls on its first layout, and from then on takes the controls as the source: each later
 * layout reads them back, fits the units and value control to the choice made, and places
 * everything. The row arrays own the rows and hand out the ids from which control ids are made.
 * When a rule's drop-down opens, the other rows' text becomes a search whose results narrow the
 * entries offered.
 */
#include "ui/main/editors/SmartlistRuleRows.h"

#include <algorithm>

#include "core/ScopedLock.h"
#include "core/StringMaps.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/search/SearchHelper.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/Edit.h"
#include "platform/controls/Static.h"
#include "platform/controls/Tooltip.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/tools/Translation.h"
#include "ui/main/editors/SortControl.h"

namespace {

constexpr int kMarkWidth = 28;
constexpr int kFieldWidth = 120;
constexpr int kUnitsWidth = 80;
constexpr int kRemoveWidth = 24;
constexpr int kToWidth = 24;
constexpr int kRuleGap = 4;
constexpr int kKindWidth = 170;
// Passed as the limit both when the media types of a search are gathered and when value
// suggestions are gathered.
constexpr int kSuggestionLimit = 1000;
// Used both to join values for display and to split the typed text again, so the two directions
// must share it.
constexpr char16_t kValueSeparator[] = u", ";
constexpr char16_t kMediaTypeField[] = u"Media Type";

struct SMediaTypeFlag {
    const char16_t* m_pszType;
    uint32_t m_nFlag;
};
// Pairs the values of the media type field with the field flags, so that types found in files can
// be tested against a field's own flags.
constexpr SMediaTypeFlag kMediaTypeFlags[] = {
    {u"Audio", FlagAudio}, {u"Image", FlagImage}, {u"Video", FlagVideo}, {u"Data", FlagData}, {u"TV", FlagTV},
};

// A drop list only lets the user pick an entry; the other style also has an edit part for typed
// text. CBS_SORT is left out, so entries keep the order in which they are added, which FillCombo
// depends on.
HWND MakeCombo(HWND hParent, bool bDropList, int nId)
{
    return MakeRowControl(hParent, u"ComboBox", CWString(),
                          WS_TABSTOP | WS_VSCROLL | CBS_AUTOHSCROLL | (bDropList ? CBS_DROPDOWNLIST : CBS_DROPDOWN),
                          nId);
}

// Takes the handle by reference and clears it, so a second call does nothing and a null member
// reliably means that the control does not exist. The IsWindow test covers controls that already
// went down with their host window.
void Destroy(HWND& hWnd)
{
    if (hWnd && ::IsWindow(hWnd))
        ::DestroyWindow(hWnd);
    hWnd = nullptr;
}

void Hide(HWND hWnd)
{
    if (hWnd)
        ::ShowWindow(hWnd, SW_HIDE);
}

// Reads the selected list entry, not the edit part; GetControlText is the one for typed text.
// Without a selection CB_GETCURSEL gives -1 and the result is empty.
CWString ComboSelection(HWND hCombo)
{
    const int nIndex = int(::SendMessageW(hCombo, CB_GETCURSEL, 0, 0));
    if (nIndex < 0)
        return CWString();
    // The length excludes the terminating null, hence the extra character in the buffer.
    const int nLength = int(::SendMessageW(hCombo, CB_GETLBTEXTLEN, WPARAM(nIndex), 0));
    CWString strText;
    if (nLength > 0) {
        ::SendMessageW(hCombo, CB_GETLBTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(strText.GetBuffer(nLength + 1)));
        strText.ReleaseBuffer(nLength);
    }
    return strText;
}

// Replaces the whole list and selects by position in aItems. A text that is not among them gives
// -1, which CB_SETCURSEL takes as clearing the selection.
void FillCombo(HWND hCombo, const CWStringArray& aItems, const CWString& strSelected)
{
    ::SendMessageW(hCombo, CB_RESETCONTENT, 0, 0);
    for (const CWString& strItem : aItems)
        ::SendMessageW(hCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strItem.GetString()));
    const int nIndex = IndexOf(aItems, strSelected, ECase::Sensitive);
    ::SendMessageW(hCombo, CB_SETCURSEL, WPARAM(nIndex), 0);
}

// The entries of a multi-value text.
CWStringArray SplitValues(const CWString& strText)
{
    CWStringArray aValues;
    // Empty entries are dropped, so an empty text gives no values at all instead of a single empty
    // one.
    aValues.Split(strText.View(), kValueSeparator, true, ESplitEmpty::DropAll);
    return aValues;
}

// A mark button without marks shows a space, which is the first entry of the step tables;
// TrimmedMarks turns it back into an empty text.
CWString MarkText(const CWString& strMarks)
{
    return strMarks.IsEmpty() ? CWString(u" ") : strMarks;
}

CWString TrimmedMarks(HWND hButton)
{
    CWString strMarks = GetControlText(hButton);
    strMarks.Trim();
    return strMarks;
}

// A row without a field counts as custom too: it has one free text value and no comparison or
// units.
bool IsCustomField(const CWString& strField)
{
    return strField.IsEmpty() || strField == kRuleFieldCustom;
}

// The media types the search finds (a mask of field flags); all when it finds none.
uint32_t MediaTypesOf(const SRowContext& context, const CWString& strSearch)
{
    if (strSearch.IsEmpty() || !context.pDatabase)
        return FlagAllMedia;
    CMediaInfoArray results(context.pDatabase);
    GetSearchResults(context.pDatabase, strSearch, &results, false, context.pSourceFiles, true, 1, nullptr);
    CLibraryField* pField = nullptr;
    if (CFieldArray* pFields = context.pDatabase->GetFieldArray()) {
        CScopedLock lock(context.pDatabase->GetLock());
        pField = pFields->FindField(kMediaTypeField);
    }
    CWStringArray aTypes;
    CStringSetNoCase setSeen;
    if (!pField || !pField->CollectValues(&results, aTypes, setSeen, kSuggestionLimit))
        return FlagAllMedia;
    // Each type found adds its flag: files of types Audio and TV give FlagAudio | FlagTV.
    uint32_t nMask = 0;
    for (const SMediaTypeFlag& type : kMediaTypeFlags) {
        if (IndexOf(aTypes, type.m_pszType, ECase::Insensitive) >= 0)
            nMask |= type.m_nFlag;
    }
    // Values that match no table entry leave the mask at zero. No library field could pass a test
    // against zero, so that case widens to all media.
    return nMask ? nMask : FlagAllMedia;
}

// The row of the id in a row array, or null.
template <typename TRows>
auto FindRowWithId(const TRows& aRows, int nId) -> decltype(aRows.front().get())
{
    // Ids are not positions: removing a row leaves a gap in the ids, so the rows have to be
    // searched.
    for (const auto& spRow : aRows) {
        if (spRow->GetId() == nId)
            return spRow.get();
    }
    return nullptr;
}

// Removes the row of the id; false when there is none.
template <typename TRows>
bool RemoveRowWithId(TRows& aRows, int nId)
{
    const auto it = std::find_if(aRows.begin(), aRows.end(),
                                 [nId](const auto& spRow) { return spRow->GetId() == nId; });
    if (it == aRows.end())
        return false;
    // Erasing the owning pointer runs the row's destructor, which destroys its windows.
    aRows.erase(it);
    return true;
}

// The id of a new row: ids count on, and once the id range is used up the lowest id that no
// row holds is taken again; -1 when every id is held. nSkip is an id no row may take.
template <typename TRows>
int TakeRowId(const TRows& aRows, int& nNextId, int nSkip)
{
    // With nSkip 122 and 122 next in line, the counter moves to 123 and that id is handed out.
    if (nNextId == nSkip)
        ++nNextId;
    if (nNextId < kRowIdRange)
        return nNextId++;
    // The counter stays at the end of the range from here on, so every later call searches for a
    // gap. The skipped id has to be tested again, since the counter's step over it does not apply
    // here.
    for (int nId = 0; nId < kRowIdRange; ++nId) {
        if (nId != nSkip && !FindRowWithId(aRows, nId))
            return nId;
    }
    return -1;
}

// A group mark's tooltip, shown while the mouse rests on the mark.
void AddMarkTip(const SRowContext& context, HWND hMark, const CWString& strTip)
{
    if (!context.hToolTip || !hMark)
        return;
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    // TTF_IDISHWND makes uId the mark's window handle, and TTF_SUBCLASS lets the tooltip watch the
    // mouse over that window itself, so the host need not relay messages.
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = context.hHost;
    info.uId = reinterpret_cast<UINT_PTR>(hMark);
    info.lpszText = const_cast<LPWSTR>(strTip.GetString());
    ::SendMessageW(context.hToolTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

// The tooltip window may be gone before the rows are, hence the IsWindow test.
void RemoveMarkTip(const SRowContext& context, HWND hMark)
{
    if (!context.hToolTip || !hMark || !::IsWindow(context.hToolTip))
        return;
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    // A tool is identified by its host and uId together, so both must equal what AddMarkTip
    // passed.
    info.hwnd = context.hHost;
    info.uId = reinterpret_cast<UINT_PTR>(hMark);
    ::SendMessageW(context.hToolTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

} // namespace

// ---- Controls

HWND MakeRowControl(HWND hParent, const char16_t* pszClass, const CWString& strText, DWORD dwStyle, int nId)
{
    RegisterStandardControls();
    // The size is a placeholder until PlaceControl runs. For a child window the menu argument
    // carries the control id; the id is widened to pointer size before the cast. Labels, which
    // need no id of their own, pass -1.
    const HWND hWnd = ::CreateWindowExW(0, pszClass, strText.GetString(), WS_CHILD | WS_VISIBLE | dwStyle, 0, 0, 10, 10,
                                        hParent, reinterpret_cast<HMENU>(static_cast<intptr_t>(nId)), nullptr, nullptr);
    // A new control would otherwise draw in the system font. The stock font is shared and must not
    // be deleted.
    if (hWnd)
        ::SendMessageW(hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), 0);
    return hWnd;
}

// Measures the font that MakeRowControl gives its controls, using a memory device context so that
// no window is needed. If the context or the metrics can't be had, 16 is returned.
int RowControlLineHeight()
{
    constexpr int kFallbackLineHeight = 16;
    HDC hDC = CreateCompatibleDC(nullptr);
    if (!hDC)
        return kFallbackLineHeight;
    HGDIOBJ hOld = SelectObject(hDC, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW metrics{};
    const bool bMeasured = GetTextMetricsW(hDC, &metrics) != FALSE && metrics.tmHeight > 0;
    // The previous font goes back in before the context is deleted, as GDI expects of selected
    // objects.
    SelectObject(hDC, hOld);
    DeleteDC(hDC);
    return bMeasured ? static_cast<int>(metrics.tmHeight) : kFallbackLineHeight;
}

// Also shows the control, so it undoes an earlier Hide. The width is kept at 1 or more because a
// narrow area can make the computed remainder zero or negative.
void PlaceControl(HWND hWnd, int x, int y, int cx, int cy)
{
    if (hWnd)
        ::SetWindowPos(hWnd, nullptr, x, y, std::max(cx, 1), cy, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

CWString GetControlText(HWND hWnd)
{
    if (!hWnd)
        return CWString();
    const int nLength = ::GetWindowTextLengthW(hWnd);
    CWString strText;
    if (nLength > 0) {
        ::GetWindowTextW(hWnd, strText.GetBuffer(nLength + 1), nLength + 1);
        // The reported length can exceed the text actually copied, so the string length is taken
        // from the terminator.
        strText.ReleaseBuffer();
    }
    return strText;
}

// Gives the first match, or -1. FillCombo hands the -1 straight to the combo box as "no
// selection".
int IndexOf(const CWStringArray& aItems, const CWString& strItem, ECase eCase)
{
    for (int i = 0; i < aItems.GetCount(); ++i) {
        if (eCase == ECase::Sensitive ? aItems[i] == strItem : aItems[i].CompareNoCase(strItem) == 0)
            return i;
    }
    return -1;
}

// ---- Marks

const CWStringArray& GetOpenMarkSteps()
{
    // Built once, on the first call. The leading space stands for no mark, and clicking walks
    // through the entries in this order.
    static const CWStringArray s_aSteps = [] {
        CWStringArray aSteps;
        for (const char16_t* psz : {u" ", u"(", u"[", u"((", u"([", u"[("})
            aSteps.Add(psz);
        return aSteps;
    }();
    return s_aSteps;
}

const CWStringArray& GetCloseMarkSteps()
{
    // Each entry closes the opening entry at the same position, with the brackets in reverse
    // order: "([" is matched by "])".
    static const CWStringArray s_aSteps = [] {
        CWStringArray aSteps;
        for (const char16_t* psz : {u" ", u")", u"]", u"))", u"])", u")]"})
            aSteps.Add(psz);
        return aSteps;
    }();
    return s_aSteps;
}

// Steps one entry on or back and wraps at the ends. An unknown text counts as the blank first
// entry.
CWString StepMark(const CWStringArray& aSteps, const CWString& strCurrent, bool bBack)
{
    const int nCount = aSteps.GetCount();
    const int nIndex = std::max(0, IndexOf(aSteps, strCurrent, ECase::Sensitive));
    // Going back adds nCount - 1 instead of subtracting 1, which keeps the remainder from going
    // negative: with six steps, back from 0 gives (0 + 5) % 6 = 5.
    return aSteps[(nIndex + (bBack ? nCount - 1 : 1)) % nCount];
}

// ---- Context

CWString SRowContext::FieldText(const CWString& strName) const
{
    // aFieldNames and aFieldTexts run in parallel, so a position in one is valid in the other. A
    // name that is not listed is shown as it is.
    const int nIndex = IndexOf(aFieldNames, strName, ECase::Sensitive);
    return nIndex >= 0 ? aFieldTexts[nIndex] : strName;
}

CWString SRowContext::FieldName(const CWString& strText) const
{
    // The reverse of FieldText; a text that is not listed is taken as the name itself, and an
    // empty selection therefore stays empty.
    const int nIndex = IndexOf(aFieldTexts, strText, ECase::Sensitive);
    return nIndex >= 0 ? aFieldNames[nIndex] : strText;
}

// Fills two parallel arrays, internal names and translated texts, which must stay in step. Without
// a database just the custom and playlists entries remain.
void BuildRuleFieldList(HVDB* pDatabase, CWStringArray& aNames, CWStringArray& aTexts)
{
    std::vector<std::pair<CWString, CWString>> aFields;
    aFields.emplace_back(Translate(kRuleFieldPlaylists), kRuleFieldPlaylists);
    if (CFieldArray* pFields = pDatabase ? pDatabase->GetFieldArray() : nullptr) {
        CScopedLock lock(pDatabase->GetLock());
        for (int i = 0; i < pFields->GetCount(); ++i) {
            const CLibraryField* pField = pFields->GetAt(i);
            if (pField && !pField->HasFlag(FlagHidden))
                aFields.emplace_back(pField->GetDisplayName(true), pField->m_strName);
        }
    }
    // Sorting pairs by display text keeps each name with its text. The custom entry is added after
    // the sort, so it is always at index 0; the modifier rows rely on that to leave it out.
    std::sort(aFields.begin(), aFields.end(),
              [](const auto& a, const auto& b) { return a.first.CompareNoCase(b.first) < 0; });
    aNames.RemoveAll();
    aTexts.RemoveAll();
    aNames.Add(kRuleFieldCustom);
    aTexts.Add(Translate(kRuleFieldCustom));
    for (const auto& [strText, strName] : aFields) {
        aNames.Add(strName);
        aTexts.Add(strText);
    }
}

// Picks the control for a rule's value: a plain edit box, a combo box for one value, or a combo
// box whose text may hold several values. The playlists and boolean fields are settled first,
// whatever the comparison.
int GetValueControlKind(HVDB* pDatabase, const CWString& strField, int nComparison)
{
    if (strField == kRuleFieldPlaylists)
        return kValueControlMulti;
    if (IsBooleanRuleField(strField))
        return kValueControlDropDown;
    const int nType = GetRuleFieldType(pDatabase, strField);
    // Fields without a known type, numbers and dates are typed in; only the remaining types go on
    // to depend on the comparison.
    if (nType < 0 || (nType >= TypeInteger && nType <= TypePercentage) || nType == TypeDate)
        return kValueControlEdit;
    // The equality and any/all comparisons take several values, the ordering ones take one value
    // per control, and the others take free text.
    switch (nComparison) {
    case eRuleIs:
    case eRuleIsNot:
    case eRuleIsAny:
    case eRuleIsAll:
    case eRuleIsNotAny:
        return kValueControlMulti;
    case eRuleGreater:
    case eRuleGreaterOrEqual:
    case eRuleLess:
    case eRuleLessOrEqual:
    case eRuleInRange:
        return kValueControlDropDown;
    default:
        return kValueControlEdit;
    }
}

// ---- Rule rows

CSmartlistRuleControlSet::CSmartlistRuleControlSet(int nId, const CSmartlistRule& rule, const SRowContext& context)
    : m_nId(nId), m_rule(rule), m_context(context)
{
}

// The tips are removed first, while the mark handles that identify them are still set; Destroy
// clears the handles.
CSmartlistRuleControlSet::~CSmartlistRuleControlSet()
{
    RemoveMarkTip(m_context, m_hOpenMark);
    RemoveMarkTip(m_context, m_hCloseMark);
    for (HWND* phWnd : {&m_hField, &m_hComparison, &m_hValue, &m_hSecondValue, &m_hTo, &m_hUnitsLabel, &m_hUnits,
                        &m_hRemove, &m_hOpenMark, &m_hCloseMark})
        Destroy(*phWnd);
}

// Makes the controls that last as long as the row. The value controls are left to
// EnsureValueControls, as their kind changes with field and comparison. Each control id is a base
// for its role plus the row id, so row 3's field combo is kRuleFieldIdBase + 3.
void CSmartlistRuleControlSet::CreateControls()
{
    const HWND hHost = m_context.hHost;
    m_hOpenMark = MakeRowControl(hHost, u"Button", MarkText(m_strOpenMarks), WS_TABSTOP, kRuleOpenMarkIdBase + m_nId);
    m_hField = MakeCombo(hHost, true, kRuleFieldIdBase + m_nId);
    m_hComparison = MakeCombo(hHost, true, kRuleComparisonIdBase + m_nId);
    m_hTo = MakeRowControl(hHost, u"Static", Translate(u" to "), SS_CENTER, -1);
    m_hUnitsLabel = MakeRowControl(hHost, u"Static", Translate(u"units"), SS_LEFT, -1);
    m_hUnits = MakeCombo(hHost, true, kRuleUnitsIdBase + m_nId);
    m_hCloseMark = MakeRowControl(hHost, u"Button", MarkText(m_strCloseMarks), WS_TABSTOP,
                                  kRuleCloseMarkIdBase + m_nId);
    m_hRemove = MakeRowControl(hHost, u"Button", u"X", WS_TABSTOP, kRuleRemoveIdBase + m_nId);
    AddMarkTip(m_context, m_hOpenMark, Translate(u"Use '(' to -OR- rules and '[' to -AND- rules"));
    AddMarkTip(m_context, m_hCloseMark, Translate(u"Use ')' or ']' to group the rules"));
    FillCombo(m_hField, m_context.aFieldTexts, m_context.FieldText(m_strField));
}

// Copies what the user has set into the members before a repeated layout. It must run before any
// control is refilled or destroyed, or the input would be lost.
void CSmartlistRuleControlSet::ReadControls(int nReason)
{
    // Taken before m_strField is overwritten. While the row was custom its comparison combo was
    // hidden, so its selection is not read and the earlier comparison stands.
    const bool bWasCustom = IsCustomField(m_strField);
    m_strField = GetField();
    if (!bWasCustom)
        m_nComparison = GetComparison();
    // Values entered for the previous field are dropped when the field changes; for other reasons
    // they are kept.
    if (nReason == kRowFieldChanged)
        m_aValues.RemoveAll();
    else
        m_aValues = GetValues();
    // m_bUnitsListed still describes the previous layout, which is the one that filled the units
    // combo.
    m_strUnits = m_bUnitsListed ? ComboSelection(m_hUnits) : CWString();
    m_strOpenMarks = TrimmedMarks(m_hOpenMark);
    m_strCloseMarks = TrimmedMarks(m_hCloseMark);
}

void CSmartlistRuleControlSet::FillComparisons(const CDynArray<int>& anOffered)
{
    CWStringArray aNames;
    for (const int n : anOffered)
        aNames.Add(Translate(GetComparisonName(n)));
    // Entries are translated, so the selected comparison is matched by its translated name as
    // well; FindComparison maps the text back.
    FillCombo(m_hComparison, aNames, Translate(GetComparisonName(m_nComparison)));
}

// Two or more units give a combo box, a single one gives a label, and none leaves the label empty.
// The current unit is kept if it is still offered, else the first one is taken. PlaceControls
// reads m_bUnitsListed and m_strUnits to decide which to show.
void CSmartlistRuleControlSet::ShowUnits(const CWStringArray& aUnits)
{
    if (aUnits.GetCount() >= 2) {
        CWString strUnit = m_strUnits;
        if (IndexOf(aUnits, strUnit, ECase::Sensitive) < 0)
            strUnit = aUnits[0];
        FillCombo(m_hUnits, aUnits, strUnit);
        m_strUnits = strUnit;
        m_bUnitsListed = 1;
        Hide(m_hUnitsLabel);
    } else {
        m_bUnitsListed = 0;
        Hide(m_hUnits);
        m_strUnits = aUnits.GetCount() == 1 ? aUnits[0] : CWString();
        ::SetWindowTextW(m_hUnitsLabel, m_strUnits.GetString());
    }
}

// Makes the value controls fit the field and comparison, then writes m_aValues into them. The
// values must have been read beforehand, because the old controls may be destroyed here.
void CSmartlistRuleControlSet::EnsureValueControls(bool bFieldChanged)
{
    const int nKind = IsCustomField(m_strField) ? kValueControlEdit
                                                : GetValueControlKind(m_context.pDatabase, m_strField, m_nComparison);
    // An edit box and a combo box are different window classes, so a new kind needs a new window.
    // A field change also replaces the control, which discards the old field's suggestions. The
    // second control goes too, so that both are of the same kind.
    if (!m_hValue || bFieldChanged || nKind != m_nValueKind) {
        Destroy(m_hValue);
        Destroy(m_hSecondValue);
        m_nValueKind = nKind;
        m_hValue = nKind == kValueControlEdit
                       ? MakeRowControl(m_context.hHost, u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                                        kRuleValueIdBase + m_nId)
                       : MakeCombo(m_context.hHost, false, kRuleValueIdBase + m_nId);
    }
    // The second control exists only for a range. Other methods test m_hSecondValue to know
    // whether the row shows one.
    const bool bRange = !IsCustomField(m_strField) && m_nComparison == eRuleInRange;
    if (bRange && !m_hSecondValue) {
        m_hSecondValue = nKind == kValueControlEdit
                             ? MakeRowControl(m_context.hHost, u"Edit", CWString(),
                                              WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kRuleSecondValueIdBase + m_nId)
                             : MakeCombo(m_context.hHost, false, kRuleSecondValueIdBase + m_nId);
    } else if (!bRange) {
        Destroy(m_hSecondValue);
    }
    CWString strFirst;
    // A range puts one value in each control, so 3 and 5 are shown apart; a multi-value control
    // shows Rock and Jazz as "Rock, Jazz".
    if (bRange || m_nValueKind != kValueControlMulti)
        strFirst = m_aValues.GetCount() > 0 ? m_aValues[0] : CWString();
    else
        strFirst = m_aValues.Join(kValueSeparator);
    ::SetWindowTextW(m_hValue, strFirst.GetString());
    if (m_hSecondValue)
        ::SetWindowTextW(m_hSecondValue, (m_aValues.GetCount() > 1 ? m_aValues[1] : CWString()).GetString());
}

// The first call takes the state from the rule and creates the controls; later calls read the
// state from the controls, so edits survive a resize. The order matters: comparison first, then
// units, then value controls, then placing, as each step depends on the ones before.
void CSmartlistRuleControlSet::Layout(const RECT& rcArea, int nReason)
{
    m_rcArea = rcArea;
    const bool bFirst = !m_bInitialised;
    if (bFirst) {
        m_strField = m_rule.m_strField;
        m_nComparison = m_rule.m_nComparison;
        m_aValues = m_rule.m_aValues;
        m_strUnits = m_rule.m_strUnits;
        m_strOpenMarks = m_rule.GetOpenMarks();
        m_strCloseMarks = m_rule.GetCloseMarks();
        CreateControls();
    } else {
        ReadControls(nReason);
    }
    const bool bFieldChanged = nReason == kRowFieldChanged;
    if (!IsCustomField(m_strField)) {
        const CDynArray<int> anOffered = GetComparisonKinds(m_context.pDatabase, m_strField);
        // A comparison that the field does not offer is replaced by the first one offered, or by
        // eRuleIs if the list is empty.
        if (std::find(anOffered.begin(), anOffered.end(), m_nComparison) == anOffered.end())
            m_nComparison = anOffered.GetCount() ? anOffered[0] : eRuleIs;
        // A plain layout leaves the comparison list alone, since its entries depend on the field.
        if (bFirst || bFieldChanged || nReason == kRowComparisonChanged)
            FillComparisons(anOffered);
        const CWStringArray aUnits = GetFieldUnits(m_context.pDatabase, m_strField, m_nComparison);
        // A rule may spell its unit in another case. The list's own spelling is taken over here,
        // because ShowUnits compares case-sensitively and would fall back to the first unit: "mb"
        // becomes "MB" if that is how it is listed.
        if (bFirst && aUnits.GetCount() >= 2 && IndexOf(aUnits, m_strUnits, ECase::Insensitive) >= 0)
            m_strUnits = aUnits[IndexOf(aUnits, m_strUnits, ECase::Insensitive)];
        ShowUnits(aUnits);
    }
    EnsureValueControls(bFieldChanged);
    PlaceControls(rcArea);
    m_bInitialised = 1;
}

void CSmartlistRuleControlSet::Relayout(int nReason)
{
    // The same rectangle is used again, so a change within one row does not move the others.
    Layout(m_rcArea, nReason);
}

// Works inwards from both ends: x moves right, xEnd moves left, and the value gets what is left.
// In an area from 0 to 800 the remove button is at 776, the close mark at 744, and a custom value
// runs from 156 to 740.
void CSmartlistRuleControlSet::PlaceControls(const RECT& rcArea)
{
    const int y = rcArea.top;
    const int cy = rcArea.bottom - rcArea.top;
    int x = rcArea.left;
    int xEnd = rcArea.right - kRemoveWidth;
    PlaceControl(m_hRemove, xEnd, y, kRemoveWidth, cy);
    xEnd -= kRuleGap + kMarkWidth;
    PlaceControl(m_hCloseMark, xEnd, y, kMarkWidth, cy);
    xEnd -= kRuleGap;
    PlaceControl(m_hOpenMark, x, y, kMarkWidth, cy);
    x += kMarkWidth + kRuleGap;
    PlaceControl(m_hField, x, y, kFieldWidth, cy);
    x += kFieldWidth + kRuleGap;
    // A custom row has no second value control by now, as EnsureValueControls drops it, so the
    // single value can take all the room.
    if (IsCustomField(m_strField)) {
        for (HWND hWnd : {m_hComparison, m_hUnits, m_hUnitsLabel, m_hTo})
            Hide(hWnd);
        PlaceControl(m_hValue, x, y, xEnd - x, cy);
        return;
    }
    // Computed once and shared by all rows, so the comparison columns line up. It allows 6 pixels
    // per character of the longest translated name plus 30: 20 characters give 150.
    static int s_cxComparison = [] {
        int cxWidest = 0;
        for (int i = 0; i < kSmartlistComparisonCount; ++i)
            cxWidest = std::max(cxWidest, Translate(GetComparisonName(i)).GetLength() * 6);
        return cxWidest + 30;
    }();
    PlaceControl(m_hComparison, x, y, s_cxComparison, cy);
    x += s_cxComparison + kRuleGap;
    if (m_bUnitsListed) {
        xEnd -= kUnitsWidth;
        PlaceControl(m_hUnits, xEnd, y, kUnitsWidth, cy);
        xEnd -= kRuleGap;
        Hide(m_hUnitsLabel);
    } else if (m_strUnits.IsNotEmpty()) {
        xEnd -= kUnitsWidth;
        PlaceControl(m_hUnitsLabel, xEnd, y, kUnitsWidth, cy);
        xEnd -= kRuleGap;
    } else {
        Hide(m_hUnitsLabel);
    }
    if (m_hSecondValue) {
        // Both values get equal widths after the "to" label and two gaps are taken off. From x =
        // 300 to xEnd = 632 that is (332 - 24 - 8) / 2 = 150, and the second value starts at 482.
        const int cxValue = (xEnd - x - kToWidth - 2 * kRuleGap) / 2;
        PlaceControl(m_hValue, x, y, cxValue, cy);
        PlaceControl(m_hTo, x + cxValue + kRuleGap, y, kToWidth, cy);
        PlaceControl(m_hSecondValue, x + cxValue + kToWidth + 2 * kRuleGap, y, cxValue, cy);
    } else {
        Hide(m_hTo);
        PlaceControl(m_hValue, x, y, xEnd - x, cy);
    }
}

int CSmartlistRuleControlSet::GetComparison() const
{
    // A custom row's comparison combo is not in use, so a fixed answer replaces its selection.
    return IsCustomField(GetField()) ? eRuleIs : FindComparison(ComboSelection(m_hComparison));
}

CWString CSmartlistRuleControlSet::GetField() const
{
    // Before the controls exist the stored field is the answer; afterwards the selected text is
    // mapped back to the internal name.
    return m_hField ? m_context.FieldName(ComboSelection(m_hField)) : m_strField;
}

// Single and range values are returned as typed, even if empty, so that the position tells the
// lower from the upper value. Only a multi-value control without a second one is split at the
// separator.
CWStringArray CSmartlistRuleControlSet::GetValues() const
{
    CWStringArray aValues;
    const CWString strFirst = GetControlText(m_hValue);
    if (IsCustomField(GetField()) || m_nValueKind != kValueControlMulti || m_hSecondValue) {
        aValues.Add(strFirst);
        if (m_hSecondValue)
            aValues.Add(GetControlText(m_hSecondValue));
        return aValues;
    }
    return SplitValues(strFirst);
}

// Reads the controls directly instead of the members, so the result matches the screen even if no
// layout has run since the last edit.
SRuleRowText CSmartlistRuleControlSet::GetRowText() const
{
    SRuleRowText row;
    row.strField = GetField();
    row.nComparison = GetComparison();
    row.aValues = GetValues();
    // Only a unit that was chosen from a list adds a suffix; a lone unit shown as a label adds
    // none.
    if (!IsCustomField(row.strField) &&
        GetFieldUnits(m_context.pDatabase, row.strField, row.nComparison).GetCount() >= 2)
        row.strUnitSuffix = GetUnitSuffix(ComboSelection(m_hUnits));
    row.strOpenMarks = TrimmedMarks(m_hOpenMark);
    row.strCloseMarks = TrimmedMarks(m_hCloseMark);
    row.bHasValueControl = m_hValue != nullptr;
    // These come from the rule the row was made from, not from the controls, so edits in the row
    // do not change them.
    row.strRuleText = m_rule.m_strText;
    row.aReadPlaylistPaths = m_rule.m_aValues;
    row.anReadPlaylistIDs = m_rule.m_anPlaylistIDs;
    return row;
}

void CSmartlistRuleControlSet::CycleGroupMark(bool bOpen)
{
    HWND hMark = bOpen ? m_hOpenMark : m_hCloseMark;
    // The raw text is passed untrimmed, because a blank button holds the space that the step table
    // lists. Only the button changes here; the members follow at the next layout.
    const CWString strNext = StepMark(bOpen ? GetOpenMarkSteps() : GetCloseMarkSteps(), GetControlText(hMark), false);
    ::SetWindowTextW(hMark, strNext.GetString());
}

void CSmartlistRuleControlSet::CycleGroupMarkBack(bool bOpen)
{
    HWND hMark = bOpen ? m_hOpenMark : m_hCloseMark;
    const CWString strNext = StepMark(bOpen ? GetOpenMarkSteps() : GetCloseMarkSteps(), GetControlText(hMark), true);
    ::SetWindowTextW(hMark, strNext.GetString());
}

// Fills a list just before it opens. With kRowFieldChanged it is the field list, narrowed to the
// media types that strMediaTypeRules finds; with kRowValueDropDown it is the value list, taken
// from the files that strOtherRules finds.
void CSmartlistRuleControlSet::FillDropDown(int nReason, const CWString& strOtherRules,
                                            const CWString& strMediaTypeRules)
{
    if (nReason == kRowFieldChanged) {
        const uint32_t nMask = MediaTypesOf(m_context, strMediaTypeRules);
        CWStringArray aTexts;
        for (int i = 0; i < m_context.aFieldNames.GetCount(); ++i) {
            CLibraryField* pField = nullptr;
            if (CFieldArray* pFields = m_context.pDatabase ? m_context.pDatabase->GetFieldArray() : nullptr) {
                CScopedLock lock(m_context.pDatabase->GetLock());
                pField = pFields->FindField(m_context.aFieldNames[i]);
            }
            // Entries without a library field, such as the custom one, have no flags to test and
            // stay listed.
            if (!pField || (pField->m_nFlags & nMask) != 0)
                aTexts.Add(m_context.aFieldTexts[i]);
        }
        FillCombo(m_hField, aTexts, m_context.FieldText(GetField()));
        return;
    }
    const CWString strField = GetField();
    // An edit box has no list to fill, and a custom row has no field to take suggestions from.
    if (nReason != kRowValueDropDown || IsCustomField(strField) || m_nValueKind == kValueControlEdit)
        return;
    CWStringArray aChoices;
    if (strField == kRuleFieldPlaylists) {
        CPlaylistsExDB* pPlaylists = m_context.pDatabase ? m_context.pDatabase->GetPLDB() : nullptr;
        CDynArray<int> anIDs;
        CWStringArray aPaths;
        if (pPlaylists)
            pPlaylists->GetPlaylistPaths(aPaths, true, true, false, anIDs);
        for (int i = 0; i < aPaths.GetCount(); ++i) {
            // Ids and paths run in parallel. The playlist being edited is left out of its own
            // choices; a path without an id is kept.
            if (i >= anIDs.GetCount() || anIDs[i] != m_context.nEditedPlaylistID)
                aChoices.Add(aPaths[i]);
        }
        std::sort(aChoices.begin(), aChoices.end(), [](const CWString& a, const CWString& b) { return a < b; });
    } else if (IsBooleanRuleField(strField)) {
        aChoices.Add(Translate(u"True"));
        aChoices.Add(Translate(u"False"));
    } else if (m_context.pDatabase) {
        CMediaInfoArray files(m_context.pDatabase);
        // The search text leaves this row out, so the suggestions are not limited to the value it
        // already holds.
        GetSearchResults(m_context.pDatabase, strOtherRules, &files, false, m_context.pSourceFiles, true, 1, nullptr);
        CLibraryField* pField = nullptr;
        if (CFieldArray* pFields = m_context.pDatabase->GetFieldArray()) {
            CScopedLock lock(m_context.pDatabase->GetLock());
            pField = pFields->FindField(strField);
        }
        CStringSetNoCase setSeen;
        if (pField)
            pField->CollectValues(&files, aChoices, setSeen, kSuggestionLimit);
        std::sort(aChoices.begin(), aChoices.end(),
                  [](const CWString& a, const CWString& b) { return a.CompareNoCase(b) < 0; });
    }
    // Blank values and the empty-value entry are filtered out first, so the entry appears once, at
    // the top, and only in multi-value lists of fields other than playlists.
    const CWString strEmpty = Translate(kRuleEmptyValue);
    CWStringArray aShown;
    for (const CWString& strChoice : aChoices) {
        if (strChoice.IsNotEmpty() && strChoice != strEmpty)
            aShown.Add(strChoice);
    }
    if (m_nValueKind == kValueControlMulti && strField != kRuleFieldPlaylists)
        aShown.InsertAt(0, strEmpty);
    // Resetting a combo box with an edit part also clears its text, so the typed text is saved
    // here and put back after the filling.
    const CWString strText = GetControlText(m_hValue);
    ::SendMessageW(m_hValue, CB_RESETCONTENT, 0, 0);
    for (const CWString& strChoice : aShown)
        ::SendMessageW(m_hValue, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strChoice.GetString()));
    ::SetWindowTextW(m_hValue, strText.GetString());
}

// ---- Rule row array

CSmartlistRuleControlSetArray::CSmartlistRuleControlSetArray(const SRowContext& context, CSmartlistRules& rules)
    : m_context(context)
{
    // Rows are created in rule order, which is also their order on screen; their windows come with
    // the first layout.
    for (const auto& spRule : rules.m_aRules)
        AddRow(*spRule);
}

CSmartlistRuleControlSet* CSmartlistRuleControlSetArray::AddRow(const CSmartlistRule& rule)
{
    // Row 122's field would take the id of the editor's Apply button.
    const int nId = TakeRowId(m_aRows, m_nNextId, kEditorApplyButtonId - kRuleFieldIdBase);
    // With no free id there can be no distinct control ids, so no row is added and callers get
    // null.
    if (nId < 0)
        return nullptr;
    m_aRows.push_back(std::make_unique<CSmartlistRuleControlSet>(nId, rule, m_context));
    return m_aRows.back().get();
}

// For a rule that belongs to no rule list: the array takes ownership and keeps it for its own
// lifetime. Removing the row does not release the rule.
CSmartlistRuleControlSet* CSmartlistRuleControlSetArray::AddRow(std::unique_ptr<CSmartlistRule> spRule)
{
    m_aOwnRules.push_back(std::move(spRule));
    return AddRow(*m_aOwnRules.back());
}

bool CSmartlistRuleControlSetArray::RemoveRowById(int nId)
{
    return RemoveRowWithId(m_aRows, nId);
}

CSmartlistRuleControlSet* CSmartlistRuleControlSetArray::FindRow(int nId) const
{
    return FindRowWithId(m_aRows, nId);
}

// An array without rows first gets an empty rule, so there is always one row to edit. Returns the
// height used, including the spacing after the last row: three rows give 3 * (nRowHeight +
// kRowSpacing).
int CSmartlistRuleControlSetArray::LayoutRows(const RECT& rcArea, int nRowHeight)
{
    if (m_aRows.empty())
        AddRow(std::make_unique<CSmartlistRule>());
    int y = rcArea.top;
    for (const auto& spRow : m_aRows) {
        spRow->Layout(RECT{rcArea.left, y, rcArea.right, y + nRowHeight}, kRowLayoutPlain);
        y += nRowHeight + kRowSpacing;
    }
    return y - rcArea.top;
}

// Gives what LayoutRows would return without laying anything out; an empty array counts as one row
// because LayoutRows would add it.
int CSmartlistRuleControlSetArray::GetTotalHeight(int nRowHeight) const
{
    return int(std::max<size_t>(1, m_aRows.size())) * (nRowHeight + kRowSpacing);
}

void CSmartlistRuleControlSetArray::OnRuleChanged(int nId, int nReason)
{
    // An id whose row is gone is ignored.
    if (CSmartlistRuleControlSet* pRow = FindRow(nId))
        pRow->Relayout(nReason);
}

void CSmartlistRuleControlSetArray::OnBeforeShowDropDown(int nId, int nReason)
{
    CSmartlistRuleControlSet* pRow = FindRow(nId);
    if (!pRow)
        return;
    // ComposeText leaves out a row by position, and positions differ from ids once a row has been
    // removed.
    const int nIndex = int(
        std::find_if(m_aRows.begin(), m_aRows.end(), [pRow](const auto& spRow) { return spRow.get() == pRow; }) -
        m_aRows.begin());
    // Both texts leave out the opened row; the second is composed with the media type restriction
    // set.
    pRow->FillDropDown(nReason, ComposeText(nIndex, false), ComposeText(nIndex, true));
}

std::vector<SRuleRowText> CSmartlistRuleControlSetArray::GetRowTexts() const
{
    std::vector<SRuleRowText> aTexts;
    for (const auto& spRow : m_aRows)
        aTexts.push_back(spRow->GetRowText());
    return aTexts;
}

CWString CSmartlistRuleControlSetArray::ComposeText(int nLeaveOut, bool bMediaTypeOnly) const
{
    return ComposeRulesText(m_context.pDatabase, GetRowTexts(), nLeaveOut, bMediaTypeOnly);
}

// ---- Modifier rows

namespace {

// What a kind needs is known to CSmartlistModifier, so a temporary one without values is made just
// to ask it. HasValue does the same.
int ValueKindOf(int nKind)
{
    return CSmartlistModifier(nKind, CWStringArray()).m_nValueKind;
}

bool HasValue(int nKind)
{
    return CSmartlistModifier(nKind, CWStringArray()).m_bHasValue != 0;
}

} // namespace

CSmartlistModifierControlSet::CSmartlistModifierControlSet(int nId, const CSmartlistModifier& modifier,
                                                           const SRowContext& context)
    : m_nId(nId),
      m_context(context),
      m_nKind(modifier.m_nKind),
      m_aValues(modifier.m_aValues),
      m_strUnits(modifier.m_strUnits)
{
}

CSmartlistModifierControlSet::~CSmartlistModifierControlSet()
{
    // The sort control is not in this list: m_spSort owns it and releases it with the row.
    for (HWND* phWnd : {&m_hKind, &m_hValue, &m_hUnitsLabel, &m_hUnits, &m_hRemove})
        Destroy(*phWnd);
}

// After this exactly one kind of value control is in use, m_spSort for sorting or m_hValue for the
// rest. It looks at m_nKind, which must therefore be up to date. Devices are picked from a list;
// the other combo boxes also accept typed text.
void CSmartlistModifierControlSet::CreateValueControl(int nValueKind)
{
    DestroyValueControl();
    m_nValueKind = nValueKind;
    const int nId = kModifierValueIdBase + m_nId;
    if (m_nKind == eModifySortBy)
        m_spSort = std::make_unique<CSortControl>(m_context.hHost, nId);
    else if (nValueKind == kModifierValuePlain)
        m_hValue = MakeRowControl(m_context.hHost, u"Edit", CWString(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, nId);
    else
        m_hValue = MakeCombo(m_context.hHost, nValueKind == kModifierValueDevice, nId);
}

void CSmartlistModifierControlSet::DestroyValueControl()
{
    Destroy(m_hValue);
    m_spSort.reset();
}

HWND CSmartlistModifierControlSet::GetValueWindow() const
{
    return m_spSort ? m_spSort->GetWindow() : m_hValue;
}

// Creates the fixed controls on the first call and reads them back on later ones, then rebuilds
// the value control if needed, refills it and places the row. The reason is not used, as a changed
// kind is found by comparing the combo box with m_nKind.
void CSmartlistModifierControlSet::Layout(const RECT& rcArea, int /*nReason*/)
{
    const HWND hHost = m_context.hHost;
    if (!m_bInitialised) {
        m_hKind = MakeCombo(hHost, true, kModifierKindIdBase + m_nId);
        CWStringArray aKinds;
        for (int i = 0; i < kSmartlistModifierCount; ++i)
            aKinds.Add(GetModifierName(i));
        FillCombo(m_hKind, aKinds, GetModifierName(m_nKind));
        m_hUnitsLabel = MakeRowControl(hHost, u"Static", Translate(u"units"), SS_LEFT, -1);
        m_hUnits = MakeCombo(hHost, true, kModifierUnitsIdBase + m_nId);
        m_hRemove = MakeRowControl(hHost, u"Button", u"X", WS_TABSTOP, kModifierRemoveIdBase + m_nId);
    } else {
        const int nKind = GetKind();
        m_aValues = GetRowText().aValues;
        // m_nKind is still the previous kind here, and the units combo still lists that kind's
        // units, so this has to come before the kind is updated.
        if (GetModifierUnits(m_nKind).GetCount() >= 2)
            m_strUnits = ComboSelection(m_hUnits);
        // The unit is cleared so that the new kind starts from its default. The value control is
        // destroyed even if the new kind uses the same sort of control, while the values read
        // above are carried over.
        if (nKind != m_nKind) {
            m_nKind = nKind;
            m_strUnits.Empty();
            DestroyValueControl();
        }
    }
    // A kind without a value must not keep values left from the kind before it.
    if (!HasValue(m_nKind))
        m_aValues.RemoveAll();
    const int nValueKind = ValueKindOf(m_nKind);
    if (!GetValueWindow() || nValueKind != m_nValueKind)
        CreateValueControl(nValueKind);
    // A window that does not know CB_GETCOUNT answers 0, so the count alone would let an edit box
    // through; the value kind rules it out.
    if (m_hValue && ::SendMessageW(m_hValue, CB_GETCOUNT, 0, 0) >= 0 && nValueKind != kModifierValuePlain) {
        CWStringArray aFields;
        // Index 0 is the custom entry, which is no real field. Playlists can stand anywhere in the
        // sorted list, so it is left out by name.
        for (int i = 1; i < m_context.aFieldNames.GetCount(); ++i) {
            if (m_context.aFieldNames[i] != kRuleFieldPlaylists)
                aFields.Add(m_context.aFieldNames[i]);
        }
        const CWStringArray aChoices = GetModifierChoices(m_nKind, aFields, m_context.aDeviceNames);
        ::SendMessageW(m_hValue, CB_RESETCONTENT, 0, 0);
        for (const CWString& strChoice : aChoices)
            ::SendMessageW(m_hValue, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strChoice.GetString()));
    }
    // The sort control takes the first value whole, without splitting or joining.
    if (m_spSort)
        m_spSort->SetSortText(m_aValues.GetCount() > 0 ? m_aValues[0] : CWString());
    else
        ::SetWindowTextW(m_hValue, m_aValues.Join(kValueSeparator).GetString());

    const CWStringArray aUnits = GetModifierUnits(m_nKind);
    const int cy = rcArea.bottom - rcArea.top;
    // A sort row is taller than the others, but the controls placed below are held to the height
    // of one ordinary rule row.
    const int cyLine = m_nKind == eModifySortBy ? std::min(cy, kRuleRowHeight) : cy;
    // The room of a rule row's marks is left free on both sides, so the kind combo lines up with
    // the field column and the value ends where a rule's value area does.
    int x = rcArea.left + kMarkWidth + kRuleGap;
    int xEnd = rcArea.right - kRemoveWidth;
    PlaceControl(m_hRemove, xEnd, rcArea.top, kRemoveWidth, cyLine);
    xEnd -= kRuleGap + kMarkWidth + kRuleGap;
    PlaceControl(m_hKind, x, rcArea.top, kKindWidth, cyLine);
    x += kKindWidth + kRuleGap;
    if (aUnits.GetCount() >= 2) {
        // A unit that is not offered falls back to the first one, or to the second for
        // eModifyLimitTime.
        CWString strUnit = IndexOf(aUnits, m_strUnits, ECase::Sensitive) >= 0
                               ? m_strUnits
                               : aUnits[m_nKind == eModifyLimitTime ? 1 : 0];
        FillCombo(m_hUnits, aUnits, strUnit);
        m_strUnits = strUnit;
        xEnd -= kUnitsWidth;
        PlaceControl(m_hUnits, xEnd, rcArea.top, kUnitsWidth, cyLine);
        xEnd -= kRuleGap;
        Hide(m_hUnitsLabel);
    } else if (aUnits.GetCount() == 1) {
        m_strUnits = aUnits[0];
        ::SetWindowTextW(m_hUnitsLabel, m_strUnits.GetString());
        xEnd -= kUnitsWidth;
        PlaceControl(m_hUnitsLabel, xEnd, rcArea.top, kUnitsWidth, cyLine);
        xEnd -= kRuleGap;
        Hide(m_hUnits);
    } else {
        Hide(m_hUnits);
        Hide(m_hUnitsLabel);
    }
    if (HasValue(m_nKind))
        PlaceControl(GetValueWindow(), x, rcArea.top, xEnd - x, cyLine);
    else
        Hide(GetValueWindow());
    m_bInitialised = 1;
}

int CSmartlistModifierControlSet::GetHeight(int nRowHeight) const
{
    // Asks the combo box for the kind, not m_nKind: the array needs the height before the row's
    // Layout has taken over a new choice.
    return GetKind() == eModifySortBy ? kSortRowHeight : nRowHeight;
}

int CSmartlistModifierControlSet::GetKind() const
{
    return m_hKind ? FindModifierKind(ComboSelection(m_hKind)) : m_nKind;
}

// Reads the controls as they stand. A kind without a value returns just the kind, and an empty
// text gives no value, unlike in rule rows, where an empty value is kept.
SModifierRowText CSmartlistModifierControlSet::GetRowText() const
{
    SModifierRowText row;
    row.nKind = GetKind();
    if (!HasValue(row.nKind))
        return row;
    const CWString strText = m_spSort ? m_spSort->GetSortText() : GetControlText(m_hValue);
    if (ValueKindOf(row.nKind) == kModifierValueList)
        row.aValues = SplitValues(strText);
    else if (strText.IsNotEmpty())
        row.aValues.Add(strText);
    if (GetModifierUnits(row.nKind).GetCount() >= 2)
        row.strUnitSuffix = GetUnitSuffix(ComboSelection(m_hUnits));
    return row;
}

// ---- Modifier row array

CSmartlistModifierControlSetArray::CSmartlistModifierControlSetArray(const SRowContext& context) : m_context(context)
{
}

CSmartlistModifierControlSet* CSmartlistModifierControlSetArray::AddRow(const CSmartlistModifier& modifier)
{
    // No modifier id has to be skipped, and -1 matches none. The id is taken before anything is
    // stored, so a failure leaves both arrays unchanged.
    const int nId = TakeRowId(m_aRows, m_nNextId, -1);
    if (nId < 0)
        return nullptr;
    m_aModifiers.push_back(std::make_unique<CSmartlistModifier>(modifier));
    m_aRows.push_back(std::make_unique<CSmartlistModifierControlSet>(nId, *m_aModifiers.back(), m_context));
    return m_aRows.back().get();
}

bool CSmartlistModifierControlSetArray::RemoveRowById(int nId)
{
    return RemoveRowWithId(m_aRows, nId);
}

CSmartlistModifierControlSet* CSmartlistModifierControlSetArray::FindRow(int nId) const
{
    return FindRowWithId(m_aRows, nId);
}

int CSmartlistModifierControlSetArray::LayoutRows(const RECT& rcArea, int nRowHeight)
{
    // As with rules, an empty array gets one row, here of the kind that modifies nothing.
    if (m_aRows.empty())
        AddRow(CSmartlistModifier(eModifyNothing, CWStringArray()));
    int y = rcArea.top;
    for (const auto& spRow : m_aRows) {
        // The height is asked per row because sort rows differ, and before Layout because it
        // determines the rectangle passed to it.
        const int cy = spRow->GetHeight(nRowHeight);
        spRow->Layout(RECT{rcArea.left, y, rcArea.right, y + cy}, kRowLayoutPlain);
        y += cy + kRowSpacing;
    }
    return y - rcArea.top;
}

int CSmartlistModifierControlSetArray::GetTotalHeight(int nRowHeight) const
{
    // Stands for the eModifyNothing row that LayoutRows would add, which has the ordinary height.
    if (m_aRows.empty())
        return nRowHeight + kRowSpacing;
    int nTotal = 0;
    for (const auto& spRow : m_aRows)
        nTotal += spRow->GetHeight(nRowHeight) + kRowSpacing;
    return nTotal;
}

std::vector<SModifierRowText> CSmartlistModifierControlSetArray::GetRowTexts() const
{
    // The texts are in screen order from top to bottom, one for each row, including rows that
    // modify nothing.
    std::vector<SModifierRowText> aTexts;
    for (const auto& spRow : m_aRows)
        aTexts.push_back(spRow->GetRowText());
    return aTexts;
}
