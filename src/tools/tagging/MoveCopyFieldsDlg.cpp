/*
 * Copies, moves or swaps the text of two fields in a file, with a dialog to choose the fields and
 * the action. The dialog fills its lists from the database's fields, restores the last choice, and
 * on OK stores the new choice in members and settings. An adapter keeps the dialog object alive
 * after it closes, so that the same choice can be applied to one record after another. The change
 * itself is made by a free function that needs no dialog, only a file, two field names and an
 * action number.
 */
#include "tools/tagging/MoveCopyFieldsDlg.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "core/DynArray.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/controls/ComboBox.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"
#include "tools/library/LibraryToolDialogs.h"

namespace {

constexpr char16_t kMoveCopySourceSetting[] = u"Move Copy Fields - Source";
constexpr char16_t kMoveCopyDestinationSetting[] = u"Move Copy Fields - Destination";
constexpr char16_t kMoveCopyActionSetting[] = u"Move Copy Fields - Action";
// The order must follow EMoveCopyAction: the position in the list is used directly as the action
// number, in the settings too.
constexpr const char16_t* kMoveCopyActions[] = {u"Copy (leaves source)", u"Move (clears source)", u"Flip-flop"};

void AddComboText(CWnd* pCombo, const CWString& strText)
{
    if (pCombo)
        pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strText.GetString()));
}

// Returns an empty text when the control is missing or nothing is selected (CB_GETCURSEL then
// gives -1). MoveCopyFieldsInFile takes an empty name as nothing to do.
CWString SelectedComboText(const CWnd* pCombo)
{
    const int nIndex = pCombo ? int(pCombo->SendMessage(CB_GETCURSEL)) : -1;
    const int nLength = nIndex >= 0 ? int(pCombo->SendMessage(CB_GETLBTEXTLEN, WPARAM(nIndex))) : 0;
    if (nLength <= 0)
        return CWString();
    // CB_GETLBTEXTLEN leaves out the terminating null that CB_GETLBTEXT writes, hence the extra
    // unit; c_str() below then drops it from the result.
    std::u16string strText(size_t(nLength) + 1, u'\0');
    pCombo->SendMessage(CB_GETLBTEXT, WPARAM(nIndex), reinterpret_cast<LPARAM>(strText.data()));
    return CWString(strText.c_str());
}

// The dialog behind the library tool's interface; it keeps the choice for the run.
class CMoveCopyFieldsRun final : public IRecordEditDialog {
public:
    bool DoModal(HWND hOwner) override
    {
        // Held in a member, not on the stack, because ApplyToRecord reads the choice from it after
        // the window has closed. A new run replaces the previous dialog and its choice.
        m_spDialog = std::make_unique<CTrackInfoMoveCopyFieldsDlg>(GetHVDB(), CWnd::FromHandle(hOwner));
        return m_spDialog->DoModal() == IDOK;
    }
    void ApplyToRecord(CMediaFile* pRecord) override
    {
        if (m_spDialog)
            (void)m_spDialog->ApplyToFile(pRecord);
    }

private:
    std::unique_ptr<CTrackInfoMoveCopyFieldsDlg> m_spDialog;
};

} // namespace

// With source "A" and destination "B", copy leaves "A" and "A", move leaves an empty source and
// "A", and flip-flop leaves "B" and "A". Names are compared without case, so "name" and "Name"
// count as one field. An action number outside the enum changes nothing.
void MoveCopyFieldsInFile(CMediaFile* pFile, const CWString& strSource, const CWString& strDestination, int nAction)
{
    // One field is its own source and destination: a move would only empty it.
    if (!pFile || strSource.IsEmpty() || strDestination.IsEmpty() ||
        strSource.CompareNoCase(strDestination.View()) == 0 || nAction < eMoveCopyCopy || nAction > eMoveCopyFlip)
        return;
    const CWString strSourceValue = pFile->GetString(strSource);
    // Read before the first write, since the destination is overwritten in all three actions and
    // flip-flop still needs its old value.
    const CWString strDestinationValue = pFile->GetString(strDestination);
    (void)pFile->SetString(strDestination, strSourceValue, true);
    if (nAction == eMoveCopyMove)
        (void)pFile->SetString(strSource, CWString(), true);
    else if (nAction == eMoveCopyFlip)
        (void)pFile->SetString(strSource, strDestinationValue, true);
}

CTrackInfoMoveCopyFieldsDlg::CTrackInfoMoveCopyFieldsDlg(HVDB* pDatabase, CWnd* pParentWnd)
    : CDialog(kMoveCopyFieldsDlgId, pParentWnd), m_pDatabase(pDatabase)
{
}

BOOL CTrackInfoMoveCopyFieldsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (int nId : {IDOK, IDCANCEL, 9})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    CWnd* pSource = GetDlgItem(kMoveCopySourceId);
    CWnd* pDestination = GetDlgItem(kMoveCopyDestinationId);
    CWnd* pAction = GetDlgItem(kMoveCopyActionId);
    CDynArray<CLibraryField*> apFields;
    // Without a database the two field lists stay empty, but the dialog still opens.
    if (CFieldArray* pFields = m_pDatabase ? m_pDatabase->GetFieldArray() : nullptr)
        pFields->GetFields(apFields, true);
    for (CLibraryField* pField : apFields) {
        // A field that can't be edited is offered as a source only, because its value can be read
        // but it is no target for writing. Other edit types appear in neither list.
        const int nEdit = pField->m_nEditType;
        // Field names are added untranslated, unlike the actions, because OnOK reads the chosen
        // text back and uses it as the field's name.
        if (nEdit == EditStandard || nEdit == EditLargeValue || nEdit == EditFiveStars || nEdit == EditCannotEdit)
            AddComboText(pSource, pField->m_strName);
        if (nEdit == EditStandard || nEdit == EditLargeValue || nEdit == EditFiveStars)
            AddComboText(pDestination, pField->m_strName);
    }
    for (const char16_t* pszAction : kMoveCopyActions)
        AddComboText(pAction, Translate(pszAction));
    // Selects the first entry everywhere before the saved choice is applied, so a saved field that
    // no longer exists leaves a valid selection.
    for (CWnd* pCombo : {pSource, pDestination, pAction})
        if (pCombo)
            pCombo->SendMessage(CB_SETCURSEL, 0);
    CSettingsKey key;
    (void)key.Open(kPreferencesKeyName);
    const CWString strSource = key.ReadString(kMoveCopySourceSetting, u"Name");
    const CWString strDestination = key.ReadString(kMoveCopyDestinationSetting, u"Name");
    // The first entry that begins with the saved name; none keeps the selection.
    if (pSource)
        pSource->SendMessage(CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(strSource.GetString()));
    if (pDestination)
        pDestination->SendMessage(CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(strDestination.GetString()));
    // A stored number outside the list is pulled to the nearest action: 7 becomes 2 and -1 becomes
    // 0.
    const int nAction = std::clamp(key.ReadInt(kMoveCopyActionSetting, eMoveCopyCopy), 0, int(eMoveCopyFlip));
    if (pAction)
        pAction->SendMessage(CB_SETCURSEL, WPARAM(nAction));
    return TRUE;
}

// The 1 says only that there was a file; it is also returned when the action changed nothing, as
// with equal source and destination.
int CTrackInfoMoveCopyFieldsDlg::ApplyToFile(CMediaFile* pFile) const
{
    if (!pFile)
        return 0;
    MoveCopyFieldsInFile(pFile, m_strSource, m_strDestination, m_nAction);
    return 1;
}

void CTrackInfoMoveCopyFieldsDlg::OnOK()
{
    // Taken from the controls now, because ApplyToFile runs after the window is gone and uses only
    // the members.
    m_strSource = SelectedComboText(GetDlgItem(kMoveCopySourceId));
    m_strDestination = SelectedComboText(GetDlgItem(kMoveCopyDestinationId));
    const CWnd* pAction = GetDlgItem(kMoveCopyActionId);
    // No selection (-1) is clamped to 0, which is copy, the action that leaves the source alone.
    m_nAction = pAction ? std::clamp(int(pAction->SendMessage(CB_GETCURSEL)), 0, int(eMoveCopyFlip)) : eMoveCopyCopy;
    CSettingsKey key;
    // Saving is optional for the run: if the key can't be opened, the members still hold the
    // choice.
    if (key.Open(kPreferencesKeyName, kSettingsCreate)) {
        (void)key.WriteString(kMoveCopySourceSetting, m_strSource);
        (void)key.WriteString(kMoveCopyDestinationSetting, m_strDestination);
        (void)key.WriteInt(kMoveCopyActionSetting, m_nAction);
        (void)key.Flush();
    }
    EndDialog(IDOK);
}

void InstallMoveCopyFieldsDialog()
{
    // Starts from the registered set, so that replacing this one entry keeps the others. The
    // function stored here makes a fresh adapter at each call, so no choice carries over between
    // them except through the settings.
    SLibraryToolDialogs dialogs = GetLibraryToolDialogs();
    dialogs.fnMoveCopyFields = []() -> std::unique_ptr<IRecordEditDialog> {
        return std::make_unique<CMoveCopyFieldsRun>();
    };
    SetLibraryToolDialogs(std::move(dialogs));
}
