/*
 * Lets the user pick library fields from a list with check boxes, then edits those fields in one
 * file at a time, by replacing a text or by tidying the value. The shared base dialog builds the
 * rows, restores the stored ticks and collects the chosen fields; the two derived dialogs add
 * their own controls, settings and edit step. Work falls in two phases: a modal run, in which OK
 * copies the controls into members, and then calls per file that read only those members. Small
 * adapters keep the dialog object alive between the phases, and the installer at the end registers
 * them as factories with the library tools.
 */
#include "tools/tagging/FieldToolDlgs.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "core/DynArray.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListView.h"
#include "platform/window/Message.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "system/modules/FieldNames.h"
#include "system/net/HelpTopics.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/library/LibraryToolDialogs.h"

namespace {

constexpr char16_t kFilenameNameField[] = u"Filename (name)";
constexpr char16_t kFilenamePathField[] = u"Filename (path)";

// Ties a stored value to its default and its check box. The table drives loading in OnInitDialog
// and saving in OnOK, but OnOK fills m_options box by box, so a new row also needs a line there to
// have an effect.
struct SCleanSetting {
    const char16_t* pszName;
    int nDefault;
    int nControlId;
};
// The six options, in the order OK stores them.
constexpr SCleanSetting kCleanSettings[] = {
    {u"Clean Properties - Capitalization", 1, kCleanCapitalizationId},
    {u"Clean Properties - Underscores", 1, kCleanUnderscoresId},
    {u"Clean Properties - White Spaces", 1, kCleanWhiteSpacesId},
    {u"Clean Properties - Single Space", 1, kCleanSingleSpaceId},
    {u"Clean Properties - Move Articles", 0, kCleanMoveArticlesId},
};
constexpr char16_t kCaseStyleSetting[] = u"Clean Properties - Capitalization Type";
// The position in this array is what the combo box selects, what the settings store and what goes
// into m_nCaseStyle. Reordering the entries would change the meaning of choices already saved.
constexpr const char16_t* kCaseStyles[] = {u"Title Case", u"Upper Case All Words", u"Upper Case First Word Only",
                                           u"Upper Case All Letters", u"Lower Case All Letters"};

// A control missing from the template counts as unchecked, and so does a box in the indeterminate
// state, since only BST_CHECKED passes.
bool IsDlgChecked(const CWnd& dialog, int nId)
{
    const CWnd* pBox = dialog.GetDlgItem(nId);
    return pBox && pBox->SendMessage(BM_GETCHECK) == BST_CHECKED;
}

void SetDlgChecked(const CWnd& dialog, int nId, bool bChecked)
{
    if (CWnd* pBox = dialog.GetDlgItem(nId))
        pBox->SendMessage(BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED);
}

// Covers the whole name and its two parts, without regard to case, so that cleaning can hold back
// all three when renaming is not allowed.
bool IsFileNameField(const CWString& strField)
{
    return strField.CompareNoCase(kFieldFilename) == 0 || strField.CompareNoCase(kFilenameNameField) == 0 ||
           strField.CompareNoCase(kFilenamePathField) == 0;
}

void ShowFieldToolMessage(const char16_t* pszText)
{
    ShowMessageBox(Translate(pszText), Translate(u"Information"));
}

// The dialogs behind the library tools' interfaces.
class CFindReplaceDlg final : public IFindAndReplaceDialog {
public:
    explicit CFindReplaceDlg(bool bCanRename) : m_bCanRename(bCanRename) {}
    bool DoModal(HWND hOwner) override
    {
        // Each run gets a fresh dialog, which also starts the replacement count at zero again.
        m_spDialog = std::make_unique<CFindReplaceFieldsDlg>(GetHVDB(), m_bCanRename, CWnd::FromHandle(hOwner));
        return m_spDialog->DoModal() == IDOK;
    }
    void ReplaceInRecord(CMediaFile* pRecord) override { m_spDialog->ApplyToFile(pRecord); }
    CWString GetFindText() override { return m_spDialog->GetFindText(); }
    CWString GetReplaceText() override { return m_spDialog->GetReplaceText(); }
    int GetReplaceCount() override { return m_spDialog->GetReplaceCount(); }

private:
    bool m_bCanRename;
    std::unique_ptr<CFindReplaceFieldsDlg> m_spDialog;
};

// Follows the same two phases as CFindReplaceDlg: DoModal creates the dialog and keeps it, and
// ApplyToRecord then works with the options that OK left in it.
class CCleanPropertiesRun final : public IRecordEditDialog {
public:
    explicit CCleanPropertiesRun(bool bCanRename) : m_bCanRename(bCanRename) {}
    bool DoModal(HWND hOwner) override
    {
        m_spDialog = std::make_unique<CCleanPropertiesDlg>(GetHVDB(), m_bCanRename, CWnd::FromHandle(hOwner));
        return m_spDialog->DoModal() == IDOK;
    }
    void ApplyToRecord(CMediaFile* pRecord) override { m_spDialog->ApplyToFile(pRecord); }

private:
    bool m_bCanRename;
    std::unique_ptr<CCleanPropertiesDlg> m_spDialog;
};

} // namespace

// Filters the library's fields in their given order and returns their names. Without a database or
// a field array the result is empty, which gives a dialog with no rows.
CWStringArray GetFieldToolFields(HVDB* pDatabase, bool bCleaning, bool bAllowFilename)
{
    CWStringArray aFields;
    CFieldArray* pFieldArray = pDatabase ? pDatabase->GetFieldArray() : nullptr;
    if (!pFieldArray)
        return aFields;
    CDynArray<CLibraryField*> apFields;
    pFieldArray->GetFields(apFields, true);
    for (CLibraryField* pField : apFields) {
        const int nEdit = pField->m_nEditType;
        if (nEdit != EditStandard && nEdit != EditLargeValue && nEdit != EditFilename && nEdit != EditFiveStars)
            continue;
        const CWString& strName = pField->m_strName;
        if (bCleaning && (strName.CompareNoCase(kFieldFileType) == 0 || strName.CompareNoCase(kFieldMediaType) == 0))
            continue;
        // Cleaning treats the name and path parts as file names too; find and replace tests for
        // "Filename" alone.
        const bool bFileName = bCleaning ? IsFileNameField(strName) : strName.CompareNoCase(kFieldFilename) == 0;
        if (bFileName && !bAllowFilename)
            continue;
        aFields.Add(strName);
    }
    return aFields;
}

// ---- The field list

CFieldChoiceDlg::CFieldChoiceDlg(UINT nTemplateId, HVDB* pDatabase, bool bCleaning, bool bAllowFilename,
                                 CWnd* pParentWnd)
    : CDialog(nTemplateId, pParentWnd),
      m_pDatabase(pDatabase),
      m_aRowFields(GetFieldToolFields(pDatabase, bCleaning, bAllowFilename))
{
}

// Fills the list so that row i always stands for m_aRowFields[i]; the check, collect and
// select-all code relies on that shared index. The derived dialogs call this first and then set up
// their own controls.
BOOL CFieldChoiceDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    // The text already on each control is the key for its translation, so this should run once per
    // window, before anything else changes the texts.
    for (int nId : {kFieldToolSelectAllId, kFieldToolSelectNoneId, kFieldToolHelpId, IDOK, IDCANCEL})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    CWnd* pList = GetDlgItem(kFieldToolListId);
    if (!pList)
        return TRUE;
    pList->SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT,
                       LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT);
    RECT rcList{};
    ::GetClientRect(pList->m_hWnd, &rcList);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // Leaves room for a vertical scroll bar, so that its appearance does not make the column wider
    // than the view. With a client width of 300 and a scroll bar of 17 the column gets 300 - 17 -
    // 2 = 281 pixels.
    column.cx = rcList.right - rcList.left - ::GetSystemMetrics(SM_CXVSCROLL) - 2;
    pList->SendMessage(LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    CSettingsKey key;
    (void)key.Open(kPreferencesKeyName);
    // Reverses the join in StoreChosenFields: "Artist|Album" gives two names. Dropping empty parts
    // makes an empty setting an empty array, which CCleanPropertiesDlg::IsCheckedAtStart depends
    // on.
    CWStringArray aStored;
    (void)aStored.Split(key.ReadString(GetFieldsSetting()).View(), u"|", false, ESplitEmpty::DropAll);
    CFieldArray* pFields = m_pDatabase ? m_pDatabase->GetFieldArray() : nullptr;
    for (int i = 0; i < m_aRowFields.GetCount(); ++i) {
        CLibraryField* pField = pFields ? pFields->FindField(m_aRowFields[i]) : nullptr;
        // Only the visible text is translated; the stored and processed name stays the one in
        // m_aRowFields. A field that cannot be found shows that name instead.
        const CWString strText = pField ? pField->GetDisplayName(true) : m_aRowFields[i];
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<LPWSTR>(strText.GetString());
        pList->SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        // The state message addresses an existing row, so the tick can be set only after the
        // insertion.
        SetRowChecked(i, IsCheckedAtStart(m_aRowFields[i], aStored));
    }
    return TRUE;
}

// A list view keeps its check boxes as state images: 1 is unchecked and 2 is checked. Without the
// list control the state is 0, which reads as unchecked.
bool CFieldChoiceDlg::IsRowChecked(int nRow) const
{
    const CWnd* pList = GetDlgItem(kFieldToolListId);
    const auto nState = pList ? UINT(pList->SendMessage(LVM_GETITEMSTATE, WPARAM(nRow), LVIS_STATEIMAGEMASK)) : 0U;
    return nState == INDEXTOSTATEIMAGEMASK(2);
}

void CFieldChoiceDlg::SetRowChecked(int nRow, bool bChecked)
{
    LVITEMW item{};
    // The mask limits the change to the check box and leaves the row's selection and focus alone.
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(bChecked ? 2 : 1);
    if (CWnd* pList = GetDlgItem(kFieldToolListId))
        pList->SendMessage(LVM_SETITEMSTATE, WPARAM(nRow), reinterpret_cast<LPARAM>(&item));
}

BOOL CFieldChoiceDlg::OnCmdMsg(UINT nID, int nCode)
{
    // Both buttons share the loop: the comparison inside it yields true for "all" and false for
    // "none".
    if (nCode == BN_CLICKED && (nID == kFieldToolSelectAllId || nID == kFieldToolSelectNoneId)) {
        for (int i = 0; i < m_aRowFields.GetCount(); ++i)
            SetRowChecked(i, nID == kFieldToolSelectAllId);
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == kFieldToolHelpId) {
        (void)OpenHelpTopic(kFieldToolHelpTopic);
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

BOOL CFieldChoiceDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader && pHeader->code == NM_DBLCLK && pHeader->idFrom == UINT_PTR(kFieldToolListId)) {
        const CWnd* pList = GetDlgItem(kFieldToolListId);
        // Searching from -1 starts before the first row, so this finds the first selected one. The
        // result is -1 when nothing is selected, and the double click then changes nothing.
        const int nRow = pList ? int(pList->SendMessage(LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)) : -1;
        if (nRow >= 0)
            SetRowChecked(nRow, !IsRowChecked(nRow));
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

bool CFieldChoiceDlg::CollectChosenFields()
{
    // OK can be pressed again after a refused attempt, so the fields gathered by the earlier one
    // must go first.
    m_aChosen.RemoveAll();
    CFieldArray* pFields = m_pDatabase ? m_pDatabase->GetFieldArray() : nullptr;
    for (int i = 0; i < m_aRowFields.GetCount(); ++i) {
        // A field that went meanwhile is left out.
        if (IsRowChecked(i) && pFields && pFields->FindField(m_aRowFields[i]))
            m_aChosen.Add(m_aRowFields[i]);
    }
    if (m_aChosen.IsEmpty())
        ShowFieldToolMessage(u"Please select the fields to process.");
    return !m_aChosen.IsEmpty();
}

// Writes m_aChosen, so CollectChosenFields must have succeeded before. If the key cannot be
// opened, the choice still holds for this run and is just not remembered.
void CFieldChoiceDlg::StoreChosenFields()
{
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName, kSettingsCreate)) {
        (void)key.WriteString(GetFieldsSetting(), m_aChosen.Join(u"|", -1, false, nullptr));
        (void)key.Flush();
    }
}

// ---- Find and replace

CFindReplaceFieldsDlg::CFindReplaceFieldsDlg(HVDB* pDatabase, bool bAllowFilename, CWnd* pParentWnd)
    : CFieldChoiceDlg(kFindReplaceFieldsDlgId, pDatabase, false, bAllowFilename, pParentWnd)
{
}

BOOL CFindReplaceFieldsDlg::OnInitDialog()
{
    CFieldChoiceDlg::OnInitDialog();
    SetDlgItemText(kMatchCaseId, Translate(GetDlgItemText(kMatchCaseId)).GetString());
    return TRUE;
}

// With nothing stored, no row starts checked, unlike in the cleaning dialog.
bool CFindReplaceFieldsDlg::IsCheckedAtStart(const CWString& strField, const CWStringArray& aStored) const
{
    return aStored.ContainsNoCase(strField.View());
}

// Returning without EndDialog keeps the dialog open for a correction. The settings are written
// only after both checks pass, so a refused OK leaves the stored fields as they were.
void CFindReplaceFieldsDlg::OnOK()
{
    if (!CollectChosenFields())
        return;
    m_strFind = GetDlgItemText(kFindWhatId);
    m_strReplace = GetDlgItemText(kReplaceWithId);
    m_bMatchCase = IsDlgChecked(*this, kMatchCaseId);
    if (m_strFind.IsEmpty()) {
        ShowFieldToolMessage(u"Please enter something to search for.");
        return;
    }
    StoreChosenFields();
    EndDialog(IDOK);
}

int CFindReplaceFieldsDlg::ReplaceInText(CWString& strValue, const CWString& strFind, const CWString& strReplace,
                                         bool bMatchCase)
{
    if (strFind.IsEmpty())
        return 0;
    if (bMatchCase) {
        const char16_t* apszSearch[] = {strFind.GetString()};
        const char16_t* apszReplace[] = {strReplace.GetString()};
        return strValue.ReplaceMulti(apszSearch, apszReplace, 1, ECase::Sensitive);
    }
    // Positions found in the lower-case copy are used to cut the original value, so both must have
    // the same length, character for character.
    CWString strLowerValue = strValue;
    strLowerValue.MakeLower();
    CWString strLowerFind = strFind;
    strLowerFind.MakeLower();
    CWString strResult;
    int nCount = 0;
    int nFrom = 0;
    // Takes "Abc ABC" with "abc" to "x" like this: the hit at 0 gives "x" and nFrom 3, the hit at
    // 4 adds the blank and "x", and nFrom 7 ends the search with "x x" and a count of 2. Inserted
    // text is never searched, so replacing "a" with "aa" ends too.
    for (int nAt = strLowerValue.Find(strLowerFind.View()); nAt >= 0;
         nAt = strLowerValue.Find(strLowerFind.View(), nFrom)) {
        strResult += strValue.Mid(nFrom, nAt - nFrom) + strReplace;
        nFrom = nAt + strLowerFind.GetLength();
        ++nCount;
    }
    if (nCount > 0)
        strValue = strResult + strValue.MidFrom(nFrom);
    return nCount;
}

// Needs the members OnOK has filled. A null file is skipped by the loop condition.
void CFindReplaceFieldsDlg::ApplyToFile(CMediaFile* pFile)
{
    for (int i = 0; pFile && i < GetChosenFields().GetCount(); ++i) {
        const CWString& strField = GetChosenFields()[i];
        CWString strValue = pFile->GetString(strField);
        const int nCount = ReplaceInText(strValue, m_strFind, m_strReplace, m_bMatchCase);
        // A field without a match is not written at all, so it stays untouched in the file.
        if (nCount == 0)
            continue;
        // The total runs on over all files handled since this dialog object was created.
        m_nReplaceCount += nCount;
        (void)pFile->SetString(strField, strValue, true);
    }
}

void CFindReplaceFieldsDlg::ShowResult() const
{
    ShowInformationBox(u"'%s' was replaced %d time(s) with '%s'", m_strFind, m_nReplaceCount, m_strReplace);
}

// ---- Clean properties

CCleanPropertiesDlg::CCleanPropertiesDlg(HVDB* pDatabase, bool bAllowFilename, CWnd* pParentWnd)
    : CFieldChoiceDlg(kCleanPropertiesDlgId, pDatabase, true, bAllowFilename, pParentWnd)
{
    // This tool moves "The" alone.
    m_options.m_bOnlyTheArticle = true;
}

BOOL CCleanPropertiesDlg::OnInitDialog()
{
    CFieldChoiceDlg::OnInitDialog();
    CSettingsKey key;
    (void)key.Open(kPreferencesKeyName);
    for (const SCleanSetting& setting : kCleanSettings) {
        SetDlgItemText(setting.nControlId, Translate(GetDlgItemText(setting.nControlId)).GetString());
        SetDlgChecked(*this, setting.nControlId, key.ReadInt(setting.pszName, setting.nDefault) != 0);
    }
    if (CWnd* pStyles = GetDlgItem(kCleanCaseStyleId)) {
        for (const char16_t* pszStyle : kCaseStyles)
            pStyles->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Translate(pszStyle).GetString()));
        // A negative stored number becomes 0, since -1 would tell the combo box to clear its
        // selection.
        const int nStyle = std::max(key.ReadInt(kCaseStyleSetting, 1), 0);
        pStyles->SendMessage(CB_SETCURSEL, WPARAM(nStyle));
    }
    return TRUE;
}

// An empty stored list, as before the first use, checks every row.
bool CCleanPropertiesDlg::IsCheckedAtStart(const CWString& strField, const CWStringArray& aStored) const
{
    return aStored.IsEmpty() || aStored.ContainsNoCase(strField.View());
}

void CCleanPropertiesDlg::OnOK()
{
    if (!CollectChosenFields())
        return;
    const CWnd* pStyles = GetDlgItem(kCleanCaseStyleId);
    // CB_GETCURSEL gives -1 when nothing is selected; that falls back to the first style.
    const int nStyle = pStyles ? std::max(int(pStyles->SendMessage(CB_GETCURSEL)), 0) : 0;
    // The value -1 marks capitalization as switched off. The style picked in the combo box is
    // still saved below, so it is there again when the box is next ticked.
    m_options.m_nCaseStyle = IsDlgChecked(*this, kCleanCapitalizationId) ? nStyle : -1;
    m_options.m_bUnderscoresToSpaces = IsDlgChecked(*this, kCleanUnderscoresId);
    m_options.m_bTrimBlanksAndDashes = IsDlgChecked(*this, kCleanWhiteSpacesId);
    m_options.m_bSingleSpacing = IsDlgChecked(*this, kCleanSingleSpaceId);
    m_options.m_bMoveArticle = IsDlgChecked(*this, kCleanMoveArticlesId);
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName, kSettingsCreate)) {
        for (const SCleanSetting& setting : kCleanSettings)
            (void)key.WriteInt(setting.pszName, IsDlgChecked(*this, setting.nControlId) ? 1 : 0);
        (void)key.WriteInt(kCaseStyleSetting, nStyle);
        (void)key.Flush();
    }
    StoreChosenFields();
    EndDialog(IDOK);
}

CWString CCleanPropertiesDlg::CleanFieldValue(const CWString& strField, const CWString& strValue,
                                              const SCleanUpNameOptions& options)
{
    CWString strName = strValue;
    CWString strExtension;
    const int nDot = strValue.ReverseFind(u'.');
    // Only these two names have their extension split off. "My_Song.MP3" is cut at 7 into
    // "My_Song" and ".mp3", and only the first part is cleaned; in other fields a dot is ordinary
    // text and the whole value goes through the cleaning.
    if (nDot >= 0 && (strField.CompareNoCase(kFieldFilename) == 0 || strField.CompareNoCase(kFilenameNameField) == 0)) {
        strExtension = strValue.MidFrom(nDot);
        strExtension.MakeLower();
        strName = strValue.Left(nDot);
    }
    CleanUpName(strName, options);
    return strName + strExtension;
}

void CCleanPropertiesDlg::ApplyToFile(CMediaFile* pFile)
{
    // Unlike find and replace, this writes each chosen field back even when the cleaning changed
    // nothing.
    for (int i = 0; pFile && i < GetChosenFields().GetCount(); ++i) {
        const CWString& strField = GetChosenFields()[i];
        (void)pFile->SetString(strField, CleanFieldValue(strField, pFile->GetString(strField), m_options), true);
    }
}

void InstallFieldToolDialogs()
{
    // Starts from the dialogs already registered and changes two entries, so that the factories of
    // other tools survive the call that sets the whole structure.
    SLibraryToolDialogs dialogs = GetLibraryToolDialogs();
    dialogs.fnFindAndReplace = [](bool bCanRename) -> std::unique_ptr<IFindAndReplaceDialog> {
        return std::make_unique<CFindReplaceDlg>(bCanRename);
    };
    dialogs.fnCleanProperties = [](bool bCanRename) -> std::unique_ptr<IRecordEditDialog> {
        return std::make_unique<CCleanPropertiesRun>(bCanRename);
    };
    SetLibraryToolDialogs(std::move(dialogs));
}
