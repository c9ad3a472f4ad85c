/*
 * Runs the modal dialog that edits one browser category through a working copy, m_item.
 * SchemeItemFromCategory fills the copy, and CategoryFromSchemeItem builds a new category from it,
 * so the category passed in is not changed. Save moves the controls into m_item and Load moves
 * m_item into the controls; the settings that depend on the kind belong to a page object that is
 * replaced when the kind changes. The pages reach the dialog through m_dialog and save early when
 * the enabled states or the copy must follow an edit.
 */
#include "ui/main/editors/ViewSchemeItemDlg.h"

#include <algorithm>
#include <numeric>

#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/expressions/FileColumn.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/search/SortInfo.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/StringHelper.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/ViewColumnArray.h"
#include "ui/framework/kit/BrowseCtrl.h"
#include "ui/main/editors/ExpressionEdit.h"
#include "ui/main/editors/SmartlistEditorDlg.h"
#include "ui/main/editors/SmartlistRuleRows.h"
#include "ui/main/viewsettings/ViewPresets.h"

namespace {

constexpr int kItemRowHeight = 24;
constexpr int kItemLabelWidth = 90;
constexpr int kItemSettingsIndent = 16;
constexpr int kItemRadioWidth = 140;
constexpr int kItemPageListId = 1001;
// The radio buttons count up from this id, so the five kinds take 1101 to 1105. A longer table
// must stay below the grouping check box at 1110.
constexpr int kItemFirstKindId = 1101;
constexpr int kItemGroupingId = 1110;
constexpr char16_t kItemAlbumField[] = u"Album";

// One radio button of the dialog: the category kind it stands for, its own text, and the caption
// the page box shows while that kind is chosen.
struct SItemKindChoice {
    int nKind;
    const char16_t* pszButton;
    const char16_t* pszCaption;
};
constexpr SItemKindChoice kItemKinds[] = {
    {BROWSER_CATEGORY_FIELD, u"Library field", u"Select Field"},
    {BROWSER_CATEGORY_LOCATION, u"File path", u"Select Path"},
    {BROWSER_CATEGORY_PLAYLIST, u"Playlist group", u"Select Playlist"},
    {BROWSER_CATEGORY_FORMULA, u"Expression", u"Expression"},
    {BROWSER_CATEGORY_CUSTOM_LIST, u"Search list", u"Search List"},
};

// Holds the replacement for the search dialog. As a function static it exists from the first call
// on, whatever the order in which other statics are set up.
FSchemeSearchEditor& ItemSearchEditor()
{
    static FSchemeSearchEditor s_fnEditor;
    return s_fnEditor;
}

// The name and the rules go in as the starting values and come back edited. With the built-in
// dialog they change just when it is confirmed.
bool RunItemSearchEditor(HWND hOwner, CWString& strName, CWString& strRules)
{
    if (ItemSearchEditor())
        return ItemSearchEditor()(hOwner, strName, strRules);
    CSmartlistEditorDlg editor(hOwner, strRules, 0, strName, Translate(u"Edit Search"));
    if (editor.DoModal() != 1)
        return false;
    strRules = editor.GetSearch();
    // A name left empty keeps the one passed in, so a search does not lose its name.
    if (!editor.GetEnteredName().IsEmpty())
        strName = editor.GetEnteredName();
    return true;
}

// Answers the text of the selected row, or an empty text when there is no list or no selection
// (LB_GETCURSEL then gives -1).
CWString ItemListSelection(HWND hList)
{
    const int nIndex = hList ? static_cast<int>(::SendMessageW(hList, LB_GETCURSEL, 0, 0)) : -1;
    if (nIndex < 0)
        return CWString();
    const int nLength = static_cast<int>(::SendMessageW(hList, LB_GETTEXTLEN, static_cast<WPARAM>(nIndex), 0));
    // LB_GETTEXT also writes the closing null, hence one extra character. The lower bound turns an
    // error length of -1 into 0 before the cast to an unsigned size.
    std::u16string strText(static_cast<size_t>(std::max(nLength, 0)) + 1, u'\0');
    ::SendMessageW(hList, LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(strText.data()));
    return CWString(strText.c_str());
}

// Replaces the rows and selects one. The rows go in by the order of the array, and callers match a
// row index against their own arrays, so the list must not sort itself. A negative index selects
// the first row.
void FillItemList(HWND hList, const CWStringArray& aTexts, int nSelect)
{
    ::SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    for (const CWString& strText : aTexts)
        ::SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString()));
    ::SendMessageW(hList, LB_SETCURSEL, static_cast<WPARAM>(std::max(nSelect, 0)), 0);
}

// Places a child and then shows it without activating it, so that a layout does not move the
// focus.
void MoveItemRef(VXContainerWnd& container, const VXWndRef& ref, const VXRect& rc)
{
    container.MoveChild(ref, rc);
    if (const HWND hWnd = ref.GetHwnd())
        ::ShowWindow(hWnd, SW_SHOWNA);
}

// The sort text of "Name" ascending (0) or descending (1).
CWString ItemNameSortText(HVDB* pLibrary, int nPreset)
{
    // A temporary category turns the preset number into sort text, which keeps it in the same form
    // as the texts that SaveToString gives for real categories.
    CBrowserCategory category(pLibrary);
    category.SetSortPreset(nPreset);
    return category.GetSort().SaveToString();
}

// Tells whether the field holds lists, which decides if "Matching" applies to it. A missing
// library or an unknown field counts as no list.
bool IsItemListField(HVDB* pLibrary, const CWString& strField)
{
    if (!pLibrary)
        return false;
    // The field is looked up and read under the library's lock; just a bool leaves this scope, not
    // the pointer.
    CScopedLock lock(pLibrary->GetLock());
    const CLibraryField* pField = pLibrary->GetFieldArray()->FindField(strField);
    return pField && pField->m_nDataType == TypeList;
}

// Builds a trial category on the field and asks it, so the rule for grouping stays in
// CBrowserCategory.
bool CanGroupItemField(HVDB* pLibrary, const CWString& strField)
{
    CBrowserCategory category(pLibrary, BROWSER_CATEGORY_FIELD, strField, CWString(), false, 1);
    return category.CanGroup();
}

// ---- Pages

// A page that is one list filling it.
class CListItemPage : public CViewSchemeItemPage {
public:
    using CViewSchemeItemPage::CViewSchemeItemPage;

    void OnCreateChildren() override
    {
        // LBS_NOTIFY makes the list report selection changes, which OnSelChangeCommand of the
        // field page waits for. LBS_SORT is left out because the pages use row indexes to look
        // into their own arrays.
        m_hList = MakeRowControl(GetHwnd(), u"ListBox", CWString(), WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY,
                                 kItemPageListId);
    }
    void LayoutChildren(VXLayoutRect& area) override
    {
        const VXRect rc = area.GetArea(1);
        PlaceControl(m_hList, rc.left, rc.top, rc.Width(), rc.Height());
    }

protected:
    HWND m_hList = nullptr;
};

// Kind 0: the "Default" fields of the media types, by translated display name.
class CFieldItemPage final : public CListItemPage {
public:
    using CListItemPage::CListItemPage;

    // Rebuilds the field list on every load and selects the item's field without regard to case.
    // An empty field counts as "Album", and a field that is not in the list leaves the first row
    // selected.
    void Load(const SViewSchemeItem& item) override
    {
        CollectFields();
        const CWString strField = item.strValue.IsEmpty() ? CWString(kItemAlbumField) : item.strValue;
        int nSelect = 0;
        for (int i = 0; i < m_aNames.GetCount(); ++i)
            if (m_aNames[i].CompareNoCase(strField.View()) == 0)
                nSelect = i;
        FillItemList(m_hList, m_aShown, nSelect);
    }
    // Stores the internal name, not the translated text in the list. The row index serves for both
    // because the two arrays run in parallel; without a selection the field becomes empty.
    void Save(SViewSchemeItem& item) override
    {
        const int nIndex = static_cast<int>(::SendMessageW(m_hList, LB_GETCURSEL, 0, 0));
        item.strValue = nIndex >= 0 && nIndex < m_aNames.GetCount() ? m_aNames[nIndex] : CWString();
    }

protected:
    void OnSelChangeCommand(UINT nId) override
    {
        // Saving in the middle of a load would copy controls that still show older values over the
        // item being loaded.
        if (nId != kItemPageListId || m_dialog.IsLoading())
            return;
        // Matching follows the chosen field's data type at once.
        m_dialog.Save();
        m_dialog.UpdateEnabledStates();
    }

private:
    // Gathers the fields behind the "Default" columns for the dialog's media types. The names are
    // sorted as pairs and split into two arrays at the end, so a row has the same index in both.
    // Without a library both stay empty.
    void CollectFields()
    {
        m_aNames.RemoveAll();
        m_aShown.RemoveAll();
        HVDB* pLibrary = m_dialog.GetLibrary();
        if (!pLibrary)
            return;
        CViewColumnArray columns(pLibrary);
        columns.BuildColumns(u"Default", false, m_dialog.GetMediaMask());
        std::vector<std::pair<CWString, CWString>> aFields; // display name, internal name
        {
            // The lock covers the field lookups alone. The pairs own their strings, so sorting
            // them needs no lock.
            CScopedLock lock(pLibrary->GetLock());
            for (int i = 0; i < columns.GetColumnCount(); ++i) {
                const CFileColumn* pColumn = columns.GetColumn(i);
                if (!pColumn)
                    continue;
                // Columns that are no library field (pictures, icons) cannot be browsed.
                if (const CLibraryField* pField = pLibrary->GetFieldArray()->FindField(pColumn->GetNameText()))
                    aFields.emplace_back(pField->GetDisplayName(true), pColumn->GetNameText());
            }
        }
        CStringHelper* pStrings = GetStringHelper();
        // The stable sort leaves fields with equal display names in column order. Without a string
        // helper the names are compared by a plain comparison that ignores case.
        std::stable_sort(aFields.begin(), aFields.end(), [pStrings](const auto& a, const auto& b) {
            return (pStrings ? pStrings->Compare(a.first.View(), b.first.View())
                             : a.first.CompareNoCase(b.first.View())) < 0;
        });
        for (const auto& [strShown, strName] : aFields) {
            m_aShown.Add(strShown);
            m_aNames.Add(strName);
        }
    }

    // Parallel arrays: m_aNames[i] is the library name of the field shown as m_aShown[i]. They
    // change together in CollectFields.
    CWStringArray m_aNames;
    CWStringArray m_aShown;
};

// Kind 1: a folder.
class CPathItemPage final : public CViewSchemeItemPage {
public:
    using CViewSchemeItemPage::CViewSchemeItemPage;

    void OnCreateChildren() override
    {
        m_browse = AddBrowseControl(CWString(), VXBrowseCtrl::ModeFolder, CWString());
        // Edits of the path go into the dialog's item as they happen. The handler stays quiet
        // during a load, since setting the path can count as an edit too.
        if (auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(m_browse.GetRegisteredWnd()))
            AddEditHandler(pBrowse->GetEditRef(), [this] {
                if (!m_dialog.IsLoading())
                    m_dialog.Save();
            });
    }
    void LayoutChildren(VXLayoutRect& area) override
    {
        const VXRect rc = area.GetArea(1);
        MoveChild(m_browse, VXRect(rc.left, rc.top, rc.right, rc.top + kItemRowHeight));
    }
    // This kind keeps its folder in strExtra and leaves strValue unused.
    void Load(const SViewSchemeItem& item) override
    {
        if (auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(m_browse.GetRegisteredWnd()))
            pBrowse->SetPath(item.strExtra);
    }
    void Save(SViewSchemeItem& item) override
    {
        if (auto* pBrowse = dynamic_cast<VXBrowseCtrl*>(m_browse.GetRegisteredWnd()))
            item.strExtra = pBrowse->GetPath();
    }

private:
    VXWndRef m_browse;
};

// Kind 2: the playlist groups that are not hidden, by path.
class CPlaylistGroupItemPage final : public CListItemPage {
public:
    using CListItemPage::CListItemPage;

    // The item keeps a group as its ID in decimal text, while the list shows paths. anIDs runs
    // parallel to aPaths, so the index of the matching ID is the row to select; with no match the
    // first row is selected.
    void Load(const SViewSchemeItem& item) override
    {
        CWStringArray aPaths;
        CDynArray<int> anIDs;
        if (CPlaylistsExDB* pPlaylists = Playlists())
            pPlaylists->GetPlaylistPaths(aPaths, false, false, true, anIDs);
        const int64_t nWanted = TextToInt64(item.strExtra);
        int nSelect = 0;
        for (int i = 0; i < anIDs.GetCount(); ++i)
            if (anIDs[i] == nWanted)
                nSelect = i;
        FillItemList(m_hList, aPaths, nSelect);
    }
    // Goes back from the selected path to the group and stores its ID. Without a library, a
    // selection or a group of that path it stores "0".
    void Save(SViewSchemeItem& item) override
    {
        const CWString strPath = ItemListSelection(m_hList);
        CPlaylistsExDB* pPlaylists = Playlists();
        const CRefPtr<CPlaylistEx> spGroup = pPlaylists && !strPath.IsEmpty() ? pPlaylists->GetPlaylistByPath(strPath)
                                                                              : nullptr;
        item.strExtra = IntToText(spGroup ? spGroup->GetID() : 0);
    }

private:
    // Null without a library; both callers check for that.
    CPlaylistsExDB* Playlists() const { return m_dialog.GetLibrary() ? m_dialog.GetLibrary()->GetPLDB() : nullptr; }
};

// Kind 4: a name and an expression.
class CExpressionItemPage final : public CViewSchemeItemPage {
public:
    using CViewSchemeItemPage::CViewSchemeItemPage;

    // The name is a standard edit whose text is read through its window. The expression edit is a
    // kit window and is reached through GetRegisteredWnd instead.
    void OnCreateChildren() override
    {
        m_nameLabel = AddLabel(Translate(u"Name:"));
        m_name = AddStdEdit(CWString(), false, false, false);
        m_expressionLabel = AddLabel(Translate(u"Expression:"));
        m_expression = CreateExpressionEdit(*this, CWString(), u"View Scheme Item Expression");
    }
    void LayoutChildren(VXLayoutRect& area) override
    {
        // With the page's top at 100 the name row spans 100 to 124, and the expression starts at
        // 132 and takes the height that is left. Labels sit 3 pixels lower than their boxes to
        // line up with the text in them.
        const VXRect rc = area.GetArea(1);
        MoveItemRef(*this, m_nameLabel,
                    VXRect(rc.left, rc.top + 3, rc.left + kItemLabelWidth, rc.top + kItemRowHeight));
        MoveItemRef(*this, m_name, VXRect(rc.left + kItemLabelWidth, rc.top, rc.right, rc.top + kItemRowHeight));
        const int y = rc.top + kItemRowHeight + 8;
        MoveItemRef(*this, m_expressionLabel, VXRect(rc.left, y + 3, rc.left + kItemLabelWidth, y + kItemRowHeight));
        MoveItemRef(*this, m_expression, VXRect(rc.left + kItemLabelWidth, y, rc.right, rc.bottom));
    }
    // For this kind strExtra is the name and strValue the expression.
    void Load(const SViewSchemeItem& item) override
    {
        ::SetWindowTextW(m_name.GetHwnd(), item.strExtra.GetString());
        // The expression edit keeps its own text.
        if (VXBasicWnd* pExpression = m_expression.GetRegisteredWnd())
            (void)pExpression->SetWindowText(item.strValue);
    }
    void Save(SViewSchemeItem& item) override
    {
        item.strExtra = GetControlText(m_name.GetHwnd());
        // A name left empty is replaced by a default, so a saved item has something to show.
        if (item.strExtra.IsEmpty())
            item.strExtra = Translate(u"Expression");
        if (const VXBasicWnd* pExpression = m_expression.GetRegisteredWnd())
            item.strValue = pExpression->GetWindowText();
    }

private:
    VXWndRef m_nameLabel;
    VXWndRef m_name;
    VXWndRef m_expressionLabel;
    VXWndRef m_expression;
};

// Kind 5: a name and a list of named searches.
class CSearchListItemPage final : public CViewSchemeItemPage, public VXListEditorHandler {
public:
    using CViewSchemeItemPage::CViewSchemeItemPage;

    void OnCreateChildren() override
    {
        m_nameLabel = AddLabel(Translate(u"Name:"));
        m_name = AddStdEdit(CWString(), false, false, false);
        m_listLabel = AddLabel(Translate(u"Search list:"));
        // The page itself is the handler of the list editor: the editor asks it for the rows and
        // calls it when a button changes them.
        m_list = AddListEditor(this);
        if (auto* pEditor = Editor())
            pEditor->CreateButtons(1, 0, 1, 1);
    }
    void LayoutChildren(VXLayoutRect& area) override
    {
        const VXRect rc = area.GetArea(1);
        MoveItemRef(*this, m_nameLabel,
                    VXRect(rc.left, rc.top + 3, rc.left + kItemLabelWidth, rc.top + kItemRowHeight));
        MoveItemRef(*this, m_name, VXRect(rc.left + kItemLabelWidth, rc.top, rc.right, rc.top + kItemRowHeight));
        const int y = rc.top + kItemRowHeight + 8;
        MoveItemRef(*this, m_listLabel, VXRect(rc.left, y + 3, rc.left + kItemLabelWidth, y + kItemRowHeight));
        MoveItemRef(*this, m_list, VXRect(rc.left + kItemLabelWidth, y, rc.right, rc.bottom));
    }
    void Load(const SViewSchemeItem& item) override
    {
        ::SetWindowTextW(m_name.GetHwnd(), item.strExtra.GetString());
        // The page edits its own copies, and they reach the item in Save. They are set before the
        // list is filled, because the rows come from this page's GetCount and GetText.
        m_aNames = item.aNames;
        m_aRules = item.aRules;
        if (auto* pEditor = Editor())
            pEditor->FillList(1, 0);
    }
    void Save(SViewSchemeItem& item) override
    {
        item.strExtra = GetControlText(m_name.GetHwnd());
        if (item.strExtra.IsEmpty())
            item.strExtra = Translate(u"Search list");
        item.aNames = m_aNames;
        item.aRules = m_aRules;
    }

    // ---- VXListEditorHandler
    int GetCount(VXListEditor*) override { return m_aNames.GetCount(); }
    CWString GetText(VXListEditor*, int nIndex) override
    {
        return nIndex >= 0 && nIndex < m_aNames.GetCount() ? m_aNames[nIndex] : CWString();
    }
    // Opens the search editor on a new, empty search and inserts the result. Cancelling returns
    // false and leaves both arrays as they were.
    bool Add(VXListEditor*, int nInsertIndex, const VXRect&, int& nNewIndex) override
    {
        CWString strName = Translate(u"My Search");
        CWString strRules;
        if (!RunItemSearchEditor(m_dialog.GetHwnd(), strName, strRules))
            return false;
        // A negative index means the end, and larger ones are pulled back to it: with three
        // searches both -1 and 7 give 3. The caller learns the final place through nNewIndex.
        nNewIndex = std::clamp(nInsertIndex < 0 ? m_aNames.GetCount() : nInsertIndex, 0, m_aNames.GetCount());
        m_aNames.InsertAt(nNewIndex, strName);
        m_aRules.InsertAt(nNewIndex, strRules);
        return true;
    }
    bool Edit(VXListEditor*, int nIndex, const VXRect&) override
    {
        if (nIndex < 0 || nIndex >= m_aNames.GetCount())
            return false;
        // The editor works on copies, so cancelling it leaves the entry untouched.
        CWString strName = m_aNames[nIndex];
        CWString strRules = m_aRules[nIndex];
        if (!RunItemSearchEditor(m_dialog.GetHwnd(), strName, strRules))
            return false;
        m_aNames.SetAt(nIndex, strName);
        m_aRules.SetAt(nIndex, strRules);
        return true;
    }
    bool Remove(VXListEditor*, int nIndex, const VXRect&) override
    {
        if (nIndex < 0 || nIndex >= m_aNames.GetCount())
            return false;
        // A name and its rules go together; removing just one would pair the later names with the
        // wrong rules.
        m_aNames.RemoveAt(nIndex);
        m_aRules.RemoveAt(nIndex);
        return true;
    }
    // nTo is the index the entry has after the move. Moving 0 to 2 in A, B, C first leaves B, C
    // and then inserts at 2, giving B, C, A; the range check keeps that insert within the
    // shortened arrays.
    bool Move(VXListEditor*, int nFrom, int nTo) override
    {
        const int nCount = m_aNames.GetCount();
        if (nFrom < 0 || nFrom >= nCount || nTo < 0 || nTo >= nCount)
            return false;
        const CWString strName = m_aNames[nFrom];
        const CWString strRules = m_aRules[nFrom];
        m_aNames.RemoveAt(nFrom);
        m_aRules.RemoveAt(nFrom);
        m_aNames.InsertAt(nTo, strName);
        m_aRules.InsertAt(nTo, strRules);
        return true;
    }

private:
    // Null while the list editor does not exist, so callers test the result.
    VXListEditor* Editor() const { return dynamic_cast<VXListEditor*>(m_list.GetRegisteredWnd()); }

    VXWndRef m_nameLabel;
    VXWndRef m_name;
    VXWndRef m_listLabel;
    VXWndRef m_list;
    // Parallel arrays: m_aRules[i] is the search text of m_aNames[i], so inserts, removals and
    // moves must touch both.
    CWStringArray m_aNames;
    CWStringArray m_aRules;
};

// Makes the page object for a kind; its window comes later through CreatePage. Kinds without a
// case of their own get the library field page.
VXWndPtr<CViewSchemeItemPage> MakeItemPage(CViewSchemeItemDlg& dialog, int nKind)
{
    switch (nKind) {
    case BROWSER_CATEGORY_LOCATION:
        return MakeVXWnd<CPathItemPage>(dialog, nKind);
    case BROWSER_CATEGORY_PLAYLIST:
        return MakeVXWnd<CPlaylistGroupItemPage>(dialog, nKind);
    case BROWSER_CATEGORY_FORMULA:
        return MakeVXWnd<CExpressionItemPage>(dialog, nKind);
    case BROWSER_CATEGORY_CUSTOM_LIST:
        return MakeVXWnd<CSearchListItemPage>(dialog, nKind);
    default:
        return MakeVXWnd<CFieldItemPage>(dialog, BROWSER_CATEGORY_FIELD);
    }
}

} // namespace

// ---- The item and the category

SViewSchemeItem SchemeItemFromCategory(const CBrowserCategory& category)
{
    SViewSchemeItem item;
    item.nKind = category.GetKind();
    item.strExtra = category.GetExtra();
    // A search list has names and rules where the other kinds have a field or an expression, so
    // just one of the two parts is filled.
    if (item.nKind == BROWSER_CATEGORY_CUSTOM_LIST)
        category.GetCustomList(item.aNames, item.aRules);
    else
        item.strValue = category.GetField();
    item.bGrouping = category.GetGrouping();
    // The size is brought into the range that ParseSchemeItemGroupSize also keeps to, so a stored
    // size outside it does not reach the edit field.
    item.nGroupSize = std::clamp(category.GetGroupSize(), 1, kMaxSchemeItemGroupSize);
    item.nMatching = category.GetPrefixFlag();
    item.strSort = category.GetSort().SaveToString();
    return item;
}

// The reverse of SchemeItemFromCategory: makes a new category that the caller owns. The sort text
// is parsed against the given library first, because Init takes a CSortInfo.
std::unique_ptr<CBrowserCategory> CategoryFromSchemeItem(HVDB* pLibrary, const SViewSchemeItem& item)
{
    auto spCategory = std::make_unique<CBrowserCategory>(pLibrary);
    CSortInfo sort(pLibrary);
    (void)sort.LoadFromString(item.strSort);
    const bool bSearchList = item.nKind == BROWSER_CATEGORY_CUSTOM_LIST;
    // nMatching is the row of the "Matching" drop-down, which is -1 when nothing is selected; that
    // counts as 0, "Match any".
    spCategory->Init(pLibrary, &sort, item.nKind, bSearchList ? CWString() : item.strValue, item.strExtra,
                     item.bGrouping, item.nGroupSize, std::max(item.nMatching, 0));
    if (bSearchList)
        spCategory->SetCustomList(item.aNames, item.aRules);
    return spCategory;
}

// Turns typed text into a size from 1 to kMaxSchemeItemGroupSize. " 12 " gives 12 if the maximum
// allows it; an empty text, "0", "-5" and "3x" give 1.
int ParseSchemeItemGroupSize(const CWString& strText)
{
    CWString strTrimmed = strText;
    strTrimmed.Trim();
    const std::u16string_view text = strTrimmed.View();
    // Longer texts go straight to the maximum, so the loop sees at most 12 digits and nValue
    // cannot overflow.
    if (text.empty() || text.size() > 12)
        return text.empty() ? 1 : kMaxSchemeItemGroupSize;
    // One leading sign is skipped here and applied after the loop; a sign on its own counts as no
    // number.
    size_t i = text[0] == u'-' || text[0] == u'+' ? 1 : 0;
    if (i == text.size())
        return 1;
    long long nValue = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return 1;
        nValue = nValue * 10 + (text[i] - u'0');
    }
    if (text[0] == u'-')
        nValue = -nValue;
    return static_cast<int>(std::clamp<long long>(nValue, 1, kMaxSchemeItemGroupSize));
}

// Sets the function that takes the place of the built-in search dialog for the search list page.
// An empty function brings the built-in dialog back.
void SetSchemeSearchEditor(FSchemeSearchEditor fnEditor)
{
    ItemSearchEditor() = std::move(fnEditor);
}

// ---- CViewSchemeItemPage

bool CViewSchemeItemPage::CreatePage(const VXWndRef& refParent)
{
    // The extended style added after creation lets Tab move into the page's own controls; without
    // it the dialog's keyboard navigation would treat the page as one control.
    if (!VXWnd::CreateWithClass(this, VXBrowseCtrl::c_pszClassName, refParent))
        return false;
    ::SetWindowLongW(GetHwnd(), GWL_EXSTYLE, ::GetWindowLongW(GetHwnd(), GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    return true;
}

// ---- CViewSchemeItemDlg

CViewSchemeItemDlg::CViewSchemeItemDlg(HVDB* pLibrary, const CBrowserCategory* pCategory, uint32_t nMediaMask)
    : m_pLibrary(pLibrary), m_nMediaMask(nMediaMask)
{
    // Without a category, or with an empty one, the item keeps its defaults and sorts by name
    // ascending.
    if (pCategory && pCategory->GetKind() != BROWSER_CATEGORY_EMPTY)
        m_item = SchemeItemFromCategory(*pCategory);
    else
        m_item.strSort = ItemNameSortText(pLibrary, 0);
    // The names and texts of the sort choices are parallel: a row of the "Sorting" drop-down is an
    // index into both. The two directions of "Name" come first, then the presets.
    m_aSortNames.Add(Translate(u"Ascending"));
    m_aSortTexts.Add(ItemNameSortText(pLibrary, 0));
    m_aSortNames.Add(Translate(u"Descending"));
    m_aSortTexts.Add(ItemNameSortText(pLibrary, 1));
    CWStringArray aNames;
    CWStringArray aValues;
    GetAllSortPresets(aNames, aValues);
    for (int i = 0; i < aNames.GetCount(); ++i) {
        m_aSortNames.Add(aNames[i]);
        m_aSortTexts.Add(aValues[i]);
    }
    // A sort that matches no choice gets a row of its own; without it the drop-down would have
    // nothing to select for this item.
    if (!m_item.strSort.IsEmpty() && IndexOf(m_aSortTexts, m_item.strSort, ECase::Sensitive) < 0) {
        m_aSortNames.Add(Translate(u"(Custom)"));
        m_aSortTexts.Add(m_item.strSort);
    }
}

CViewSchemeItemDlg::~CViewSchemeItemDlg()
{
    // The window is destroyed here, while the members its handlers and pages use still exist.
    if (IsWindow())
        Destroy();
}

int CViewSchemeItemDlg::DoModal(const VXWndRef& refOwner)
{
    return VXPopupWnd::DoModal(refOwner, VXSize(0, 0)) == IDOK ? 1 : 0;
}

// Builds a new category from m_item on each call. Ask for it after DoModal answered 1: switching
// kinds writes into m_item as well, so the item can differ from the start even when the dialog was
// cancelled.
std::unique_ptr<CBrowserCategory> CViewSchemeItemDlg::GetCategory() const
{
    return CategoryFromSchemeItem(m_pLibrary, m_item);
}

CWString CViewSchemeItemDlg::GetTitle()
{
    return Translate(u"View Scheme Item");
}

HWND CViewSchemeItemDlg::GetKindButton(int nKind) const
{
    for (const auto& [nButtonKind, button] : m_aKindButtons)
        if (nButtonKind == nKind)
            return button.GetHwnd();
    return nullptr;
}

void CViewSchemeItemDlg::InitDialog()
{
    // LayoutContent finds the labels by their index in m_aLabels, so the order of these calls
    // counts: 0 "Type", 1 "Settings", 2 "Sorting", 3 "Matching", 4 "Grouping Size".
    m_aLabels.push_back(AddHeading(Translate(u"Type"), true));
    int nId = kItemFirstKindId;
    for (const SItemKindChoice& choice : kItemKinds) {
        // Just the first button is a tab stop and starts the group. BS_RADIOBUTTON does not check
        // itself on a click, so ChooseKind sets the marks.
        const DWORD dwStyle = BS_RADIOBUTTON | (nId == kItemFirstKindId ? WS_TABSTOP | WS_GROUP : 0);
        const VXWndRef button = VXWndRef::FromHwnd(
            MakeRowControl(GetHwnd(), u"Button", Translate(choice.pszButton), dwStyle, nId++));
        m_aKindButtons.emplace_back(choice.nKind, button);
        AddCommandHandler(button, [this, nKind = choice.nKind] { ChooseKind(nKind); });
    }
    m_pageBox = AddGroupBox(CWString());
    m_aLabels.push_back(AddHeading(Translate(u"Settings"), true));
    m_aLabels.push_back(AddLabel(Translate(u"Sorting:")));
    m_sorting = AddStdComboBox();
    m_aLabels.push_back(AddLabel(Translate(u"Matching:")));
    m_matching = AddStdComboBox();
    m_grouping = VXWndRef::FromHwnd(MakeRowControl(GetHwnd(), u"Button", Translate(u"Grouping (i.e. A-C, D-F, etc.)"),
                                                   WS_TABSTOP | BS_AUTOCHECKBOX, kItemGroupingId));
    // A click on the check box changes just which controls are enabled; its state enters m_item at
    // the next Save.
    AddCommandHandler(m_grouping, [this] { UpdateEnabledStates(); });
    m_aLabels.push_back(AddLabel(Translate(u"Grouping Size: ")));
    m_groupSize = AddStdEdit(CWString(), false, false, false);
    // The rows must keep the order of m_aSortNames, because Save uses the selected row as an index
    // into m_aSortTexts.
    for (const CWString& strName : m_aSortNames)
        ::SendMessageW(m_sorting.GetHwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strName.GetString()));
    // The row number is the stored value: 0 matches any, 1 matches all.
    for (const char16_t* pszText : {u"Match any", u"Match all"})
        ::SendMessageW(m_matching.GetHwnd(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Translate(pszText).GetString()));
    VXSimpleFrameDlg::InitDialog();
    // Load comes after the controls exist, since it writes to them and creates the first page.
    Load();
    CLogScope scope(eLogGeneral, u"CViewSchemeItemDlg");
    scope.Log(u"View scheme item open on kind %d", m_item.nKind);
}

// Stacks the dialog from top to bottom, with y as the running upper edge: the type band with radio
// buttons and page box, then the settings rows.
void CViewSchemeItemDlg::LayoutContent(VXLayoutRect& area)
{
    const VXRect rc = area.GetArea(1);
    const int nLeft = rc.left;
    const int nRight = rc.right;
    int y = rc.top;
    MoveItemRef(*this, m_aLabels[0], VXRect(nLeft, y, nRight, y + kItemRowHeight));
    y += kItemRowHeight;
    // The radio buttons at the left of the band, the page box filling the rest.
    const int nRadioWidth = kItemRadioWidth;
    int yRadio = y + 8;
    for (const auto& [nKind, button] : m_aKindButtons) {
        MoveItemRef(*this, button, VXRect(nLeft, yRadio, nLeft + nRadioWidth, yRadio + kItemRowHeight));
        yRadio += kItemRowHeight;
    }
    const VXRect rcBox(nLeft + nRadioWidth + 24, y, nRight, y + kViewSchemeItemBandHeight);
    MoveChild(m_pageBox, rcBox);
    // The page lies inside the box with a margin of 10 pixels, and 22 at the top for the caption.
    // The rectangle is kept because a page created later must be placed without a new layout.
    m_rcPage = VXRect(rcBox.left + 10, rcBox.top + 22, rcBox.right - 10, rcBox.bottom - 10);
    PlacePage();
    y += kViewSchemeItemBandHeight + 8;
    MoveItemRef(*this, m_aLabels[1], VXRect(nLeft, y, nRight, y + kItemRowHeight));
    y += kItemRowHeight;
    const int xLabel = nLeft + kItemSettingsIndent;
    const int xBox = xLabel + 110;
    // Pairs the label's index in m_aLabels with its drop-down. A row takes 28 pixels, 24 for the
    // controls and 4 as the gap.
    for (const auto& [nLabel, box] : {std::pair{2, m_sorting}, std::pair{3, m_matching}}) {
        MoveItemRef(*this, m_aLabels[size_t(nLabel)], VXRect(xLabel, y + 3, xBox, y + kItemRowHeight));
        MoveItemRef(*this, box, VXRect(xBox, y, nRight, y + kItemRowHeight));
        y += kItemRowHeight + 4;
    }
    MoveItemRef(*this, m_grouping, VXRect(xLabel, y, nRight, y + kItemRowHeight));
    y += kItemRowHeight + 4;
    MoveItemRef(*this, m_aLabels[4], VXRect(xLabel, y + 3, xBox, y + kItemRowHeight));
    MoveItemRef(*this, m_groupSize, VXRect(xBox, y, xBox + 100, y + kItemRowHeight));
    y += kItemRowHeight + 8;
    // Moves the top of the area below the last row, so that what follows starts there.
    area.GetArea(1).top = y;
}

// Runs from the layout and from Load, because either may come first. It does nothing until there
// are both a page window and a rectangle with a size.
void CViewSchemeItemDlg::PlacePage()
{
    if (!m_spPage || !m_spPage->GetHwnd() || m_rcPage.Width() <= 0 || m_rcPage.Height() <= 0)
        return;
    ::MoveWindow(m_spPage->GetHwnd(), m_rcPage.left, m_rcPage.top, m_rcPage.Width(), m_rcPage.Height(), TRUE);
}

// Answers the kind of the checked radio button; with none checked the item's kind stays as it is.
int CViewSchemeItemDlg::CheckedKind() const
{
    for (const auto& [nKind, button] : m_aKindButtons)
        if (::SendMessageW(button.GetHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED)
            return nKind;
    return m_item.nKind;
}

// The marks are set first because Save reads the kind from them. Save then clears the old kind's
// values, and Load builds the page of the new kind. Choosing the present kind again saves and
// reloads the same page.
void CViewSchemeItemDlg::ChooseKind(int nKind)
{
    for (const auto& [nButtonKind, button] : m_aKindButtons)
        ::SendMessageW(button.GetHwnd(), BM_SETCHECK, nButtonKind == nKind ? BST_CHECKED : BST_UNCHECKED, 0);
    Save();
    Load();
}

void CViewSchemeItemDlg::Save()
{
    // The kind is read first, as it decides whether the page may save. The values that belong to a
    // kind are then cleared, because a page writes just the ones it uses.
    m_item.nKind = CheckedKind();
    m_item.strValue.Empty();
    m_item.strExtra.Empty();
    m_item.aNames.RemoveAll();
    m_item.aRules.RemoveAll();
    // The page of another kind goes unsaved: a category never keeps another kind's values.
    if (m_spPage && m_spPage->GetKind() == m_item.nKind)
        m_spPage->Save(m_item);
    // Without a selection the index is -1 and the sort of the item is kept.
    const int nSort = static_cast<int>(::SendMessageW(m_sorting.GetHwnd(), CB_GETCURSEL, 0, 0));
    if (nSort >= 0 && nSort < m_aSortTexts.GetCount())
        m_item.strSort = m_aSortTexts[nSort];
    m_item.nMatching = static_cast<int>(::SendMessageW(m_matching.GetHwnd(), CB_GETCURSEL, 0, 0));
    m_item.bGrouping = ::SendMessageW(m_grouping.GetHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    m_item.nGroupSize = ParseSchemeItemGroupSize(GetControlText(m_groupSize.GetHwnd()));
}

void CViewSchemeItemDlg::Load()
{
    // While this is set, the pages' edit and selection handlers do not save; otherwise they would
    // overwrite m_item with controls that are not filled yet.
    m_bLoading = true;
    for (const auto& [nKind, button] : m_aKindButtons)
        ::SendMessageW(button.GetHwnd(), BM_SETCHECK, nKind == m_item.nKind ? BST_CHECKED : BST_UNCHECKED, 0);
    // The caption of the page box follows the kind and is set through the box's skin item, if it
    // has one.
    for (const SItemKindChoice& choice : kItemKinds)
        if (choice.nKind == m_item.nKind)
            if (VXSkinItem* pBox = m_pageBox.GetItem())
                pBox->SetString(u"Text", Translate(choice.pszCaption));
    // A library field starts on "Album".
    if (m_item.nKind == BROWSER_CATEGORY_FIELD && m_item.strValue.IsEmpty())
        m_item.strValue = kItemAlbumField;
    // A page of the same kind is kept and just filled again. Otherwise the old window is destroyed
    // before the new page object replaces its owner.
    if (!m_spPage || m_spPage->GetKind() != m_item.nKind) {
        if (m_spPage && m_spPage->GetHwnd())
            m_spPage->Destroy();
        m_spPage = MakeItemPage(*this, m_item.nKind);
        // Without a window there is no page at all, so the tests of m_spPage here, in Save and in
        // PlacePage are enough.
        if (!m_spPage->CreatePage(VXWndRef::FromWnd(this)))
            m_spPage.reset();
    }
    if (m_spPage) {
        m_spPage->Load(m_item);
        PlacePage();
    }
    ::SendMessageW(m_sorting.GetHwnd(), CB_SETCURSEL,
                   static_cast<WPARAM>(IndexOf(m_aSortTexts, m_item.strSort, ECase::Sensitive)), 0);
    ::SendMessageW(m_matching.GetHwnd(), CB_SETCURSEL, static_cast<WPARAM>(m_item.nMatching), 0);
    ::SendMessageW(m_grouping.GetHwnd(), BM_SETCHECK, m_item.bGrouping ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SetWindowTextW(m_groupSize.GetHwnd(), IntToText(m_item.nGroupSize).GetString());
    m_bLoading = false;
    UpdateEnabledStates();
    ::InvalidateRect(GetHwnd(), nullptr, TRUE);
}

// Works from the kind and field in m_item, so a page that changes them must save before calling
// this.
void CViewSchemeItemDlg::UpdateEnabledStates()
{
    const int nKind = m_item.nKind;
    const bool bFieldKind = nKind == BROWSER_CATEGORY_FIELD;
    // Matching applies where an entry can be met in several ways: playlist groups, expressions,
    // search lists, and library fields that hold lists.
    const bool bMatching = nKind == BROWSER_CATEGORY_PLAYLIST || nKind == BROWSER_CATEGORY_FORMULA ||
                           nKind == BROWSER_CATEGORY_CUSTOM_LIST ||
                           (bFieldKind && IsItemListField(m_pLibrary, m_item.strValue));
    ::EnableWindow(m_matching.GetHwnd(), bMatching);
    ::EnableWindow(m_sorting.GetHwnd(), nKind != BROWSER_CATEGORY_CUSTOM_LIST);
    ::EnableWindow(m_grouping.GetHwnd(), bFieldKind && CanGroupItemField(m_pLibrary, m_item.strValue));
    // Read from the button itself, because a click on it gets here without a Save.
    const bool bChecked = ::SendMessageW(m_grouping.GetHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    ::EnableWindow(m_groupSize.GetHwnd(), bChecked && bFieldKind);
}

void CViewSchemeItemDlg::OnOK()
{
    // The controls must be read before the base class ends the dialog, since GetCategory works
    // from m_item alone.
    Save();
    VXSimpleFrameDlg::OnOK();
}
