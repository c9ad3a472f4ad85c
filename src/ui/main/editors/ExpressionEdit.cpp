/*
 * Extends the kit edit with what an expression author needs: remembered entries, presets,
 * completion, function help and an insert menu. Field names are read from the library under its
 * lock, and functions come from one table shared by all the edits. Create loads the lists and the
 * first text; later the context menu collects a choice, and RunMenuChoice either replaces the text
 * or inserts at the caret as if typed. Recent entries live in memory and reach the settings
 * through SaveRecent, so owners call it when an expression has been used.
 */
#include "ui/main/editors/ExpressionEdit.h"

#include <algorithm>

#include "core/CharCase.h"
#include "core/ScopedLock.h"
#include "core/StringMaps.h"
#include "library/expressions/Expression.h"
#include "library/expressions/ExpressionHelp.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"
#include "ui/framework/ContainerWnd.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/editors/ExpressionEditorDlg.h"

namespace {

constexpr UINT kEditChangeNotice = 0x300; // EN_CHANGE

FExpressionEditorOpener& Opener()
{
    // Being local to the function, the opener is constructed on first use, whatever the order in
    // which other statics are initialised.
    static FExpressionEditorOpener s_fnOpener;
    return s_fnOpener;
}

CWString RecentValueName(const CWString& strName)
{
    return strName + u" - MRU";
}

// The fields an expression may name: shown (not hidden) with a media type, by display name.
std::vector<CWString> ListedFieldNames()
{
    std::vector<CWString> aNames;
    HVDB* pLibrary = GetHVDB();
    if (!pLibrary)
        return aNames;
    // The lock is held while field pointers are collected, sorted and read; the result holds only
    // name strings, so callers can use it after the lock is gone.
    CScopedLock lock(pLibrary->GetLock());
    CDynArray<CLibraryField*> aFields;
    if (CFieldArray* pFields = pLibrary->GetFieldArray())
        pFields->GetFields(aFields, true);
    CFieldArray::SortByDisplayName(aFields);
    for (const CLibraryField* pField : aFields)
        if (pField && !pField->HasFlag(FlagHidden) && (pField->m_nFlags & FlagAllMedia))
            aNames.push_back(pField->GetDisplayName(true));
    return aNames;
}

const CStringMapNoCase<int>& FunctionTable()
{
    // Built once, on the first call, and then shared for the rest of the run.
    static const CStringMapNoCase<int> s_map = [] {
        CStringMapNoCase<int> map;
        BuildExpressionFunctionTable(map);
        return map;
    }();
    return s_map;
}

} // namespace

void SetExpressionEditorOpener(FExpressionEditorOpener fnOpener)
{
    Opener() = std::move(fnOpener);
}

VXWndRef CreateExpressionEdit(VXContainerWnd& container, const CWString& strPresets, const CWString& strRecentName)
{
    auto* pEdit = new CExpressionEdit();
    if (!pEdit->Create(VXWndRef::FromWnd(&container), static_cast<UINT>(container.NextFreeChildId()), strPresets,
                       strRecentName)) {
        VXMessageWnd::DeleteWhenIdle(pEdit);
        return VXWndRef();
    }
    // The reference names the live window, so the container owns it and callers reach it.
    const VXWndRef refEdit = VXWndRef::FromWnd(pEdit);
    container.AddChild(refEdit);
    return refEdit;
}

CExpressionEdit::CExpressionEdit() = default;

CExpressionEdit::~CExpressionEdit()
{
    // The window is destroyed while this class's members still exist and virtual calls still reach
    // its overrides; in the base destructor neither would hold.
    if (IsWindow())
        Destroy();
}

bool CExpressionEdit::Create(const VXWndRef& refParent, UINT nId, const CWString& strPresets,
                             const CWString& strRecentName)
{
    m_aPresets.RemoveAll();
    // Empty parts are kept, so "a||b" gives three presets, the middle one empty.
    if (strPresets.IsNotEmpty())
        m_aPresets.Split(strPresets.View(), u"|", false, ESplitEmpty::Keep);
    LoadRecent(strRecentName);
    m_aCandidates.RemoveAll();
    m_bCandidatesBuilt = false;
    // Set before the window is made, because NotifyChanged puts this id into its notices.
    m_nId = nId;
    if (!VXEdit::Create(this, refParent, false, nId, CWString(kVXEditClassName)))
        return false;
    if (const HWND hParent = refParent.GetHwnd())
        if (auto hFont = reinterpret_cast<HFONT>(::SendMessageW(hParent, WM_GETFONT, 0, 0)))
            SetFont(hFont, false);
    // The latest recent entry wins over the first preset. No notice is sent, so the parent does
    // not take the first fill for an edit by the user.
    if (!m_aRecent.IsEmpty())
        SetText(m_aRecent[0], kVXEditNotifyNone);
    else if (!m_aPresets.IsEmpty())
        SetText(m_aPresets[0], kVXEditNotifyNone);
    return true;
}

const CWStringArray& CExpressionEdit::GetCandidates()
{
    if (!m_bCandidatesBuilt)
        RebuildCandidates();
    return m_aCandidates;
}

void CExpressionEdit::RebuildCandidates()
{
    // Marked as built even when no library is open; the list then holds functions only and stays
    // so until Create clears the mark.
    m_bCandidatesBuilt = true;
    m_aCandidates.RemoveAll();
    // Candidates have the form in which they are written in an expression: "[Name]" for a field,
    // and the name with its opening parenthesis for a function.
    for (const CWString& strName : ListedFieldNames())
        m_aCandidates.Add(u"[" + strName + u"]");
    for (const auto& node : FunctionTable())
        m_aCandidates.Add(node.m_key + u"(");
}

// ---- The recent list

int CExpressionEdit::LoadRecent(const CWString& strName)
{
    // The name is kept even if nothing is stored under it yet, as SaveRecent writes to the same
    // value later.
    m_strRecentName = strName;
    m_aRecent.RemoveAll();
    if (strName.IsEmpty())
        return 1;
    CSettingsKey key;
    if (OpenSettingsKey(kExpressionEditSettingsKey, key)) {
        // Another version or a damaged value loads as an empty list.
        if (!m_aRecent.LoadCounted(key.ReadString(RecentValueName(strName))))
            m_aRecent.RemoveAll();
    }
    return 1;
}

int CExpressionEdit::SaveRecent(bool bAddCurrent, bool bAddEmpty)
{
    if (bAddCurrent) {
        const CWString strText = GetText(0);
        if (strText.IsNotEmpty() || bAddEmpty) {
            // Removing first keeps the entry unique and gives it the spelling just used: adding
            // "abc" to "X", "ABC" leaves "abc", "X".
            m_aRecent.RemoveValue(strText.View(), ECase::Insensitive);
            m_aRecent.InsertAt(0, strText);
        }
    }
    // Without a name the list still changes in memory but is not stored.
    if (m_strRecentName.IsEmpty())
        return 1;
    CSettingsKey key;
    if (OpenSettingsKey(kExpressionEditSettingsKey, key, kSettingsCreate))
        key.WriteString(RecentValueName(m_strRecentName), m_aRecent.SaveCounted());
    return 1;
}

void CExpressionEdit::ClearRecent()
{
    m_aRecent.RemoveAll();
    // Writes the empty list over the stored one; passing false keeps the current text from being
    // added again.
    SaveRecent(false, false);
}

// ---- Completion and help

int CExpressionEdit::GetAutoCompleteList(std::vector<CWString>& aList)
{
    const CWStringArray& aCandidates = GetCandidates();
    aList.assign(aCandidates.begin(), aCandidates.end());
    return 1;
}

CWString CExpressionEdit::GetFunctionHelpAt(const CWString& strLine, int nColumn)
{
    for (const auto& node : FunctionTable()) {
        const CWString strCall = node.m_key + u"(";
        const int nStart = strLine.FindNoCase(strCall.View());
        // Both ends count as inside. For "Left(" at column 0 the range is 0 to 5, so the place
        // just after the parenthesis still shows the help and column 6 does not.
        if (nStart < 0 || nColumn < nStart || nColumn > nStart + strCall.GetLength())
            continue;
        // A function without help text does not end the search; a later one in the table may still
        // match.
        if (CWString strHelp = FormatExpressionFunctionHelp(node.m_key, node.m_value); strHelp.IsNotEmpty())
            return strHelp;
    }
    return CWString();
}

CWString CExpressionEdit::GetToolTipText(VXPoint pt)
{
    // The text's offset of the point, then its line and column.
    const VXEditPos pos = HitTest(VXPoint(pt.x + scrollX, pt.y + scrollY), true);
    // The hit gives an item and an offset within it, so the lengths of the items before it are
    // added: with a first item of 10 characters, offset 3 in the second is 13 in the text.
    int nOffset = 0;
    for (int n = 0; n < pos.item && n < GetItemCount(); ++n)
        nOffset += GetItem(n)->text.GetLength();
    nOffset += std::max(pos.offset, 0);
    const std::u16string_view svText = GetText(0).View();
    const std::u16string strText(svText);
    // The search starts one before the offset, so a pointer at a line's end stays on that line. In
    // "ab\ncd" offset 2 finds no break and gives line "ab", column 2; offset 4 finds the break at
    // 2 and gives line "cd", column 1.
    const size_t nLineStart = nOffset > 0 ? strText.rfind(u'\n', static_cast<size_t>(nOffset - 1))
                                          : std::u16string::npos;
    const size_t nFirst = nLineStart == std::u16string::npos ? 0 : nLineStart + 1;
    // The last line has no break after it; find then returns npos and the minimum cuts it to the
    // text's length.
    const size_t nEnd = std::min(strText.find(u'\n', nFirst), strText.size());
    const CWString strLine(std::u16string_view(strText).substr(nFirst, nEnd - nFirst));
    if (CWString strHelp = GetFunctionHelpAt(strLine, nOffset - static_cast<int>(nFirst)); strHelp.IsNotEmpty())
        return strHelp;
    return VXEdit::GetToolTipText(pt);
}

// ---- The context menu

void CExpressionEdit::BuildMenu(VXMenuLevel& root)
{
    if (m_strRecentName.IsNotEmpty()) {
        VXMenuLevel* pRecent = root.AddSubmenu(Translate(u"Recent"));
        // The entry is passed both as the label and as the item's data text; the data text is what
        // RunMenuChoice receives.
        for (const CWString& strEntry : m_aRecent)
            pRecent->AddItem(kExpressionMenuEntry, strEntry, 0, 0, strEntry);
        if (m_aRecent.IsEmpty())
            pRecent->AddItem(0, Translate(u"No Recent Entries"), kVXMenuDisabled);
        pRecent->AddSeparator();
        pRecent->AddItem(kExpressionMenuClearRecent, Translate(u"Clear Recent List"));
    }
    if (!m_aPresets.IsEmpty()) {
        VXMenuLevel* pPresets = root.AddSubmenu(Translate(u"Preset"));
        for (const CWString& strPreset : m_aPresets)
            pPresets->AddItem(kExpressionMenuEntry, strPreset, 0, 0, strPreset);
    }
    root.AddSeparator();
    VXMenuLevel* pFields = root.AddSubmenu(Translate(u"Insert Field"));
    for (const CWString& strName : ListedFieldNames())
        pFields->AddItem(kExpressionMenuField, u"[" + strName + u"]", 0, 0, u"[" + strName + u"]");
    VXMenuLevel* pFunctions = root.AddSubmenu(Translate(u"Insert Function"));
    for (const auto& node : FunctionTable()) {
        CWString strDescription;
        CWStringArray aParameters;
        CWStringArray aExamples;
        int nHidden = 0;
        GetExpressionFunctionHelp(node.m_value, strDescription, aParameters, aExamples, &nHidden);
        // Hidden functions are missing from this menu only; RebuildCandidates does not ask for the
        // mark, so they are still offered as completions.
        if (nHidden)
            continue;
        VXMenuItem* pItem = pFunctions->AddItem(kExpressionMenuFunction, node.m_key + u"(...)", 0, 0,
                                                node.m_key + u"()");
        pItem->tooltip = FormatExpressionFunctionHelp(node.m_key, node.m_value);
    }
    // The functions were added in the table's order, so they are sorted here for the reader.
    pFunctions->SortItems(false);
    root.AddSeparator();
    if (!m_bNoEditor) {
        root.AddItem(kExpressionMenuEditor, Translate(u"Expression Editor..."));
        root.AddSeparator();
    }
}

void CExpressionEdit::ShowContextMenu(VXPoint ptScreen)
{
    if (!IsEnabled() || !IsWindow())
        return;
    POINT ptClient = ptScreen.ToPOINT();
    ::ScreenToClient(m_hWnd, &ptClient);
    const VXEditPos pos = HitTest(VXPoint(ptClient.x + scrollX, ptClient.y + scrollY), true);
    // Without a selection the caret moves to the clicked point, so an insertion lands there; an
    // existing selection is left for the menu's commands to work on.
    if (IsSelectionEmpty())
        SetSelectionPos(pos, kVXEditMoveBoth);
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(this), nullptr);
    BuildMenu(*pRoot);
    for (const SVXEditMenuEntry& entry : BuildContextMenu()) {
        if (entry.nCommand == 0)
            pRoot->AddSeparator();
        else
            pRoot->AddItem(entry.nCommand, entry.strText, entry.bEnabled ? 0 : kVXMenuDisabled);
    }
    VXMenuResult result;
    // The menu, and the Expression Editor it may open, take the keys for a while: that is no
    // leaving of the edit (an in-place editor would close under them). Where the focus went
    // once they are done is looked at afterwards.
    menuShowing = 1;
    menu.TrackAt(result, ptScreen.x, ptScreen.y);
    // Messages run while the menu is up, so the window may be gone when it closes; the check after
    // the chosen command is there for the same reason.
    if (!IsWindow())
        return;
    const auto* pChosen = static_cast<const VXMenuItem*>(result.m_pItem);
    // The edit's own commands go to the kit edit and other positive ids to RunMenuChoice; an id of
    // 0 runs nothing.
    if (result.m_nId >= kVXEditCmdCut && result.m_nId <= kVXEditCmdSelectAll)
        RunMenuCommand(result.m_nId);
    else if (result.m_nId > 0)
        RunMenuChoice(result.m_nId, pChosen ? pChosen->dataText : CWString());
    if (!IsWindow())
        return;
    menuShowing = 0;
    // A menu closed without a click elsewhere hands the keys back to the window it rose over,
    // or to no one shown: they come back here.
    HWND hFocus = ::GetFocus();
    if (!hFocus || !::IsWindowVisible(hFocus) || hFocus == ::GetAncestor(m_hWnd, GA_ROOT)) {
        ::SetFocus(m_hWnd);
        hFocus = ::GetFocus();
    }
    // The focus ended up outside the edit and its children, so the leaving is reported now that
    // menuShowing is clear.
    if (hFocus != m_hWnd && !(hFocus && ::IsChild(m_hWnd, hFocus)))
        OnKillFocus(VXWndRef::FromHwnd(hFocus));
}

void CExpressionEdit::RunMenuChoice(int nCode, const CWString& strData)
{
    const CWString strText = GetText(0);
    switch (nCode) {
    case kExpressionMenuEntry:
        SetText(strData, kVXEditNotifyNow);
        break;
    case kExpressionMenuField:
        // If the whole text is selected, the field is appended instead of wiping the expression:
        // "[Name]" plus "[Album]" becomes "[Name][Album]". A partial selection is replaced by the
        // insertion.
        if (strText.IsNotEmpty() && GetText(1) == strText)
            SetSelectionPos(GetTextEnd(), kVXEditMoveBoth);
        InsertAsTyped(strData, false);
        break;
    case kExpressionMenuFunction:
        // Unlike a field, a function does not replace even a partial selection; it goes to the end
        // of the text.
        if (!IsSelectionEmpty())
            SetSelectionPos(GetTextEnd(), kVXEditMoveBoth);
        InsertAsTyped(strData, true);
        break;
    case kExpressionMenuEditor: {
        // The editor is given only the name of the recent list, so the list in memory is stored
        // first for it to be found there.
        SaveRecent(false, false);
        CWString strExpression = strText;
        const CWString strPresets = m_aPresets.Join(u"|");
        const bool bConfirmed = Opener() ? Opener()(strExpression, strPresets, m_strRecentName, VXWndRef::FromWnd(this))
                                         : RunExpressionEditor(strExpression, strPresets, m_strRecentName,
                                                               VXWndRef::FromWnd(this));
        // A cancelled editor leaves the text alone, and the edit's window may have been destroyed
        // while the dialog ran.
        if (bConfirmed && IsWindow())
            SetText(strExpression, kVXEditNotifyNow);
        break;
    }
    case kExpressionMenuClearRecent:
        ClearRecent();
        break;
    default:
        break;
    }
}

void CExpressionEdit::InsertAsTyped(const CWString& strText, bool bCaretInside)
{
    if (!editing && IsWindow()) {
        // Editing starts at the caret: the selection is put back so the text replaces it.
        const VXEditSelection selection = m_selection;
        BeginEdit(selection.caret, 0);
        // The anchor goes first and collapses the selection to one point, then the caret alone
        // moves and spans it again. In the opposite order the selection would be lost and the text
        // inserted beside it.
        SetSelectionPos(selection.anchor, kVXEditMoveBoth);
        SetSelectionPos(selection.caret, kVXEditMoveCaret);
    }
    InsertText(strText);
    if (bCaretInside) {
        // Moves the caret back over the closing parenthesis: after inserting "Left()" at the start
        // it goes from offset 6 to 5, ready for the arguments.
        VXEditPos pos = m_selection.caret;
        MoveChar(pos, -1);
        SetSelectionPos(pos, kVXEditMoveBoth);
        Redraw(1);
    }
}

int CExpressionEdit::NotifyChanged()
{
    // Posted rather than sent, so the parent handles the change after the current edit step has
    // returned. The notice has the shape of a standard edit control's: id and code in wParam,
    // window handle in lParam.
    if (IsWindow())
        if (const HWND hParent = ::GetParent(m_hWnd))
            ::PostMessageW(hParent, WM_COMMAND, MAKEWPARAM(m_nId, kEditChangeNotice), reinterpret_cast<LPARAM>(m_hWnd));
    return VXEdit::NotifyChanged();
}
