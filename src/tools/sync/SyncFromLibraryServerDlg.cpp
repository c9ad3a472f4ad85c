/*
 * Lets the user edit the sync options in a dialog whose choices live in a property list. The row
 * model moves values between three places: the rows, the caller's options and the encoder manager.
 * Opening loads the saved settings and fills the rows from them; while the dialog is open, notices
 * from the list keep the location rows and the options in step. OK reads the rows back, checks the
 * options, takes over the encoder's values and only then saves. Rows are found by a path of
 * translated texts, so filling and reading must build it the same way.
 */
#include "tools/sync/SyncFromLibraryServerDlg.h"

#include <memory>

#include "platform/afx/Wnd.h"
#include "platform/controls/Button.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/net/LibraryServerFinder.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/lists/PropertyList.h"

namespace {

// The texts here are kept in English and translated where they are used; passing an already
// translated text to RowPath would translate it twice.
constexpr char16_t kActionsGroup[] = u"Actions";
constexpr char16_t kLocationsGroup[] = u"File Locations";
constexpr char16_t kConversionGroup[] = u"Audio Conversion";
constexpr char16_t kMergeFilesRow[] = u"Merge files";
constexpr char16_t kMergePlaylistsRow[] = u"Merge playlists";
constexpr char16_t kResetRow[] = u"Reset locations to default...";
constexpr char16_t kConversionRow[] = u"Conversion";
constexpr char16_t kEncoderRow[] = u"Encoder";
constexpr char16_t kEncoderSettingsRow[] = u"Encoder Settings...";
constexpr char16_t kDisabledText[] = u"Disabled (will not be merged)";
// These are display labels in ESyncMediaType order. They are not the "Media Type" values: the
// label is "Images" where the value is "Image".
constexpr const char16_t* kLocationLabels[eSyncMediaTypeCount] = {u"Audio", u"Images", u"Video", u"Data"};
constexpr int kBusyDelayMs = 250;

// The path is the key of a row: untranslated, the first one is "Actions\Merge files". Changing a
// group or label constant therefore changes the display and each lookup together.
CWString RowPath(const char16_t* pszGroup, const char16_t* pszLabel)
{
    return Translate(pszGroup) + u"\\" + Translate(pszLabel);
}

// The names joined by "|", as a choice row lists them.
CWString EncoderChoices(const CEncoderManager& encoders)
{
    // The names are listed in the manager's own order, so the number of the chosen row is also the
    // encoder's index.
    CWString strChoices;
    for (int i = 0; i < encoders.GetEncoderCount(); ++i) {
        if (i > 0)
            strChoices += u"|";
        strChoices += encoders.GetEncoder(i)->GetName();
    }
    return strChoices;
}

void ShowInformation(const char16_t* pszText)
{
    ShowMessageBox(Translate(pszText), Translate(u"Information"));
}

} // namespace

// ---- CSyncOptionRows

CWString CSyncOptionRows::LocationRowPath(int nType)
{
    // The path uses the plain label, not the longer text such as "Audio: D:/Music/" that
    // UpdateLocationRows shows, so it stays the same when the location changes.
    return RowPath(kLocationsGroup, kLocationLabels[nType]);
}

// The mode and the current encoder come from the manager, so its settings must be loaded before
// this call. The three conversion texts must stay in the order of kSyncDontConvert,
// kSyncAlwaysConvert and kSyncConvertIfNecessary (0, 1, 2), because ReadChoices uses the row's
// number as the mode.
void CSyncOptionRows::Fill(VXPropertyList& rows)
{
    rows.ClearRows();
    for (const char16_t* pszGroup : {kActionsGroup, kLocationsGroup, kConversionGroup})
        (void)rows.AddGroupRows(Translate(pszGroup) + u"\\", 0);
    (void)rows.AddRow(CWString(), RowPath(kActionsGroup, kMergeFilesRow), m_options.bMergeFiles ? u"1" : u"0");
    (void)rows.AddRow(CWString(), RowPath(kActionsGroup, kMergePlaylistsRow), m_options.bMergePlaylists ? u"1" : u"0");
    for (int nType = 0; nType < eSyncMediaTypeCount; ++nType)
        (void)rows.AddCheckEditRow(LocationRowPath(nType), m_options.abIncluded[nType] ? 1 : 0,
                                   m_options.astrLocations[nType]);
    (void)rows.AddCommandRow(RowPath(kLocationsGroup, kResetRow));
    (void)rows.AddNumberRow(RowPath(kConversionGroup, kConversionRow), m_encoders.GetConvertMode(),
                            Translate(u"Don't convert audio") + u"|" + Translate(u"Always convert audio") + u"|" +
                                Translate(u"Convert audio if necessary"),
                            nullptr, 1);
    (void)rows.AddNumberRow(RowPath(kConversionGroup, kEncoderRow), m_encoders.GetCurrentIndex(),
                            EncoderChoices(m_encoders), nullptr, 1);
    (void)rows.AddCommandRow(RowPath(kConversionGroup, kEncoderSettingsRow));
    // The options are already the source of the rows here, so nothing is read back; the call only
    // sets the values and labels.
    UpdateLocationRows(rows, false);
}

// With bReadBack the flow is rows to options to rows; without it the options overwrite what the
// rows hold. Pass false after changing the options in code, or the old row texts would undo the
// change.
void CSyncOptionRows::UpdateLocationRows(VXPropertyList& rows, bool bReadBack)
{
    const CWString strDisabled = Translate(kDisabledText);
    for (int nType = 0; nType < eSyncMediaTypeCount; ++nType) {
        const CWString strPath = LocationRowPath(nType);
        if (bReadBack) {
            int bChecked = 0;
            CWString strText;
            (void)rows.GetCheckEditValue(strPath, bChecked, strText);
            m_options.abIncluded[nType] = bChecked != 0;
            // If the row's text is the disabled text, the location already in the options is kept.
            if (strText != strDisabled)
                m_options.astrLocations[nType] = strText;
        }
        // The row's own text keeps the location, so checking it again brings it back.
        const bool bIncluded = m_options.abIncluded[nType];
        // The value packs the box state first and the location second. The real location goes in
        // even when the type is off; only the label shows the disabled text.
        CWString strValue;
        strValue.AppendCountedInt(bIncluded ? 1 : 0);
        strValue.AppendCountedToken(m_options.astrLocations[nType].View());
        rows.SetRowValueText(strPath, strValue, 0);
        rows.SetRowLabel(strPath, Translate(kLocationLabels[nType]) + u": " +
                                      (bIncluded ? m_options.astrLocations[nType] : strDisabled));
    }
    rows.RefreshRows();
}

// The encoder row is applied to the manager first, because the name, extension and settings copied
// at the end are those of the manager's current encoder.
void CSyncOptionRows::ReadChoices(VXPropertyList& rows)
{
    const int nEncoder = rows.GetRowValueNumber(RowPath(kConversionGroup, kEncoderRow));
    // A number out of range, such as -1 for no choice, leaves the manager's current encoder as it
    // was.
    if (nEncoder >= 0 && nEncoder < m_encoders.GetEncoderCount())
        m_encoders.SetCurrentIndex(nEncoder);
    m_encoders.SetConvertMode(rows.GetRowValueNumber(RowPath(kConversionGroup, kConversionRow)));
    m_options.bMergeFiles = rows.GetRowValueNumber(RowPath(kActionsGroup, kMergeFilesRow)) != 0;
    m_options.bMergePlaylists = rows.GetRowValueNumber(RowPath(kActionsGroup, kMergePlaylistsRow)) != 0;
    UpdateLocationRows(rows, true);
    // The mode is taken from the manager rather than from the row, so the options hold the same
    // mode that the manager saves.
    m_options.nConvertMode = m_encoders.GetConvertMode();
    m_options.strEncoderName = m_encoders.GetCurrentEncoderName();
    m_options.strEncoderExtension = m_encoders.GetCurrentEncoderExt();
    m_options.strEncoderSettings = m_encoders.GetCurrentEncoderSettings();
}

bool CSyncOptionRows::OnCommand(VXPropertyList& rows, const CWString& strPath)
{
    if (strPath.CompareNoCase(RowPath(kConversionGroup, kEncoderSettingsRow)) == 0) {
        // Configure takes no encoder argument, so the encoder chosen in the list is made current
        // first. Without this, a choice not yet read back would open the settings of the previous
        // one.
        const int nEncoder = rows.GetRowValueNumber(RowPath(kConversionGroup, kEncoderRow));
        if (nEncoder >= 0 && nEncoder < m_encoders.GetEncoderCount())
            m_encoders.SetCurrentIndex(nEncoder);
        (void)m_encoders.Configure();
        return true;
    }
    if (strPath.CompareNoCase(RowPath(kLocationsGroup, kResetRow)) == 0) {
        const int nAnswer = AskMessageBox(
            Translate(u"Are you sure you want to reset the file locations to the defaults?"),
            Translate(u"Confirm Reset"), MB_YESNO, IDYES);
        // Only the locations are reset; the include boxes keep their state. Nothing is saved until
        // OK, and the answer No still counts as a handled command.
        if (nAnswer == IDYES) {
            m_options.SetDefaultLocations();
            UpdateLocationRows(rows, false);
        }
        return true;
    }
    return false;
}

// ---- CSyncFromLibraryServerDlg

CSyncFromLibraryServerDlg::CSyncFromLibraryServerDlg(SLibrarySyncOptions& options, CWnd* pParentWnd)
    : CDialog(kSyncFromLibraryServerDlgId, pParentWnd),
      m_options(options),
      m_encoders(CWString(), kSyncDontConvert, kLibrarySyncEncoderSection),
      m_spRows(MakeVXWnd<VXPropertyList>()),
      m_rowModel(options, m_encoders)
{
}

// Defined here, where VXPropertyList is a complete type; the header only declares its name.
CSyncFromLibraryServerDlg::~CSyncFromLibraryServerDlg() = default;

BOOL CSyncFromLibraryServerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    for (int nId : {kSyncSearchId, IDOK, IDCANCEL})
        SetDlgItemText(nId, Translate(GetDlgItemText(nId)).GetString());
    // The list takes the place and the id the template keeps for it.
    (void)m_spRows->CreateInPlaceOf(VXWndRef::FromHwnd(m_hWnd), kSyncOptionListId, 0);
    // Both loads must come before Fill, which reads the encoder manager and the options. Loading
    // also overwrites the values that the caller's options object came in with.
    m_encoders.LoadSettings();
    m_options.LoadSettings();
    m_rowModel.Fill(*m_spRows);
    // Every group opens: the whole list fits the dialog.
    m_spRows->LoadRows(nullptr, nullptr);
    SetDlgItemText(kSyncAddressId, m_options.strServerAddress.GetString());
    if (CWnd* pAddress = GetDlgItem(kSyncAddressId))
        ::SetFocus(pAddress->m_hWnd);
    LogLine(eLogGeneral, u"CSyncFromLibraryServerDlg", u"Library Sync options shown");
    // FALSE tells the dialog manager to leave the focus where it was set, on the address field.
    return FALSE;
}

BOOL CSyncFromLibraryServerDlg::OnCmdMsg(UINT nID, int nCode)
{
    if (nCode == BN_CLICKED && nID == kSyncSearchId) {
        OnSearch();
        return TRUE;
    }
    return CDialog::OnCmdMsg(nID, nCode);
}

LRESULT CSyncFromLibraryServerDlg::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    // The list reports through this message: wParam holds the kind of notice and lParam the path
    // of the row. Command rows go to the row model; other notices matter only for location rows,
    // whose label depends on their value. The remaining rows are read on OK.
    if (nMessage == WM_VX_PROPERTYNOTIFY) {
        const CWString strPath(reinterpret_cast<const char16_t*>(lParam));
        if (int(wParam) == kVXPropertyNoticeCommand) {
            (void)m_rowModel.OnCommand(*m_spRows, strPath);
        } else {
            for (int nType = 0; nType < eSyncMediaTypeCount; ++nType) {
                if (strPath.CompareNoCase(CSyncOptionRows::LocationRowPath(nType)) == 0) {
                    // One call rereads and relabels all four location rows, so the loop can end at
                    // the first match.
                    m_rowModel.UpdateLocationRows(*m_spRows, true);
                    break;
                }
            }
        }
        return 0;
    }
    return CDialog::WindowProc(nMessage, wParam, lParam);
}

void CSyncFromLibraryServerDlg::OnSearch()
{
    std::unique_ptr<CBusyDisplay> spBusy(
        CreateBusyDisplay(m_hWnd, Translate(u"Attempting to find Quillon..."), kBusyDelayMs));
    CWString strFound;
    if (!FindLocalLibraryServer(strFound) || strFound.IsEmpty())
        ShowInformation(u"Failed to find local Quillon.");
    // Only the first 128 characters of the found address are put into the field.
    strFound = strFound.Left(128);
    SetDlgItemText(kSyncAddressId, strFound.GetString());
    if (spBusy)
        spBusy->Destroy();
}

void CSyncFromLibraryServerDlg::OnOK()
{
    m_options.strServerAddress = GetDlgItemText(kSyncAddressId);
    // The rows are read back before the check, so that it judges the boxes as they stand now.
    m_rowModel.UpdateLocationRows(*m_spRows, true);
    // A refusal returns without calling the base class, which keeps the dialog open with the
    // entries intact. Neither the encoder settings nor the options have been saved at this point.
    if (const char16_t* pszRefusal = m_options.Check()) {
        ShowInformation(pszRefusal);
        return;
    }
    // ReadChoices must precede both saves: it brings the chosen encoder and mode into the manager
    // and the merge choices into the options.
    m_rowModel.ReadChoices(*m_spRows);
    m_encoders.SaveSettings();
    m_options.SaveSettings();
    CDialog::OnOK();
}

// The dialog works directly on the caller's options, and loading and editing change them before OK
// is pressed. When this returns false, the caller must not take their contents as a confirmed
// choice.
bool RunSyncFromLibraryServerDialog(HWND hOwner, SLibrarySyncOptions& options)
{
    CSyncFromLibraryServerDlg dialog(options, hOwner ? CWnd::FromHandle(hOwner) : nullptr);
    return dialog.DoModal() == IDOK;
}
