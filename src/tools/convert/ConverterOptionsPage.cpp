/*
 * Shows the stored SConvertOptions as rows of a property list and writes them back when the user
 * accepts the page. The constructor loads the options, OnInitialize turns them into rows, and OnOK
 * reads the rows through GetShownOptions, checks the folder and saves. Rows are found by path: the
 * translated group and label form the key for adding a row, reading it and recognising its event.
 * Edits live in the rows alone until OnOK copies them to m_options.
 */
#include "tools/convert/ConverterOptionsPage.h"

#include <filesystem>
#include <system_error>

#include "app/core/OptionsDialogRunner.h"
#include "core/NumberText.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/options/OptionsDlgHelper.h"

namespace {

constexpr char16_t kMoveGroup[] = u"Move to Location";
constexpr char16_t kAfterGroup[] = u"After Converting";
constexpr char16_t kEnableRow[] = u"Enable";
// The "%s" is part of the label and of the row's path; RowPath does not format it.
constexpr char16_t kLocationRow[] = u"Location: %s";
constexpr char16_t kSubdirectoriesRow[] = u"Create Artist/Album subdirectories here";
constexpr char16_t kUpdateRow[] = u"Update database";
constexpr char16_t kTrashRow[] = u"Send original file to the Trash";
constexpr char16_t kSkipRow[] = u"Skip conversions of same file type";
constexpr char16_t kChooseLocationRow[] = u"Choose Location...";

// The location as stored: one trailing "/", characters a file name cannot hold as "_".
CWString StoredLocation(const CWString& strTyped)
{
    CWString strLocation = strTyped;
    strLocation.Trim();
    // A blank entry stays empty instead of becoming "/", because OnOK tests for an empty location.
    if (strLocation.IsEmpty())
        return strLocation;
    strLocation = MakeSafePath(strLocation, eSafePath);
    // Strips repeated slashes so that exactly one is added back: "/music/new//" becomes
    // "/music/new" and is stored as "/music/new/".
    while (strLocation.GetLength() > 1 && strLocation[strLocation.GetLength() - 1] == u'/')
        strLocation = strLocation.Left(strLocation.GetLength() - 1);
    return strLocation + u"/";
}

} // namespace

// Untranslated, the first row's path is "Move to Location\Enable". LoadOptions, GetShownOptions
// and the event handler must all build paths here, or a row is not found again.
CWString CConverterOptionsDlg::RowPath(const char16_t* pszGroup, const char16_t* pszLabel)
{
    return Translate(pszGroup) + u"\\" + Translate(pszLabel);
}

CConverterOptionsDlg::CConverterOptionsDlg() : m_options(SConvertOptions::Load())
{
    m_strLocation = m_options.strLocation;
}

void CConverterOptionsDlg::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    LoadOptions();
    GetRows().LoadRows(nullptr, nullptr);
}

void CConverterOptionsDlg::OnHelp()
{
    (void)OpenHelpTopic(kConverterSettingsHelpTopic);
}

void CConverterOptionsDlg::LoadOptions()
{
    VXPropertyList& rows = GetRows();
    // Starts from an empty list, so a second call does not double the rows. The switches are held
    // as the texts "1" and "0", which GetShownOptions reads back as numbers.
    rows.ClearRows();
    (void)rows.AddGroupRows(Translate(kMoveGroup) + u"\\", 0);
    (void)rows.AddGroupRows(Translate(kAfterGroup) + u"\\", 0);
    (void)rows.AddRow(CWString(), RowPath(kMoveGroup, kEnableRow), IntToText(m_options.bMoveFiles ? 1 : 0));
    (void)rows.AddEditRow(RowPath(kMoveGroup, kLocationRow), m_strLocation);
    (void)rows.AddRow(CWString(), RowPath(kMoveGroup, kSubdirectoriesRow),
                      IntToText(m_options.bCreateSubdirectories ? 1 : 0));
    (void)rows.AddRow(CWString(), RowPath(kAfterGroup, kUpdateRow), IntToText(m_options.bUpdateLibrary ? 1 : 0));
    (void)rows.AddRow(CWString(), RowPath(kAfterGroup, kTrashRow), IntToText(m_options.bDeleteOriginal ? 1 : 0));
    (void)rows.AddRow(CWString(), RowPath(kAfterGroup, kSkipRow), IntToText(m_options.bSkipDuplicates ? 1 : 0));
    (void)rows.AddCommandRow(RowPath(kMoveGroup, kChooseLocationRow));
}

SConvertOptions CConverterOptionsDlg::GetShownOptions() const
{
    const VXPropertyList& rows = GetRows();
    SConvertOptions options;
    options.bMoveFiles = rows.GetRowValueNumber(RowPath(kMoveGroup, kEnableRow)) != 0;
    CWString strTyped;
    (void)rows.GetRowValueText(RowPath(kMoveGroup, kLocationRow), strTyped);
    options.strLocation = StoredLocation(strTyped);
    options.bCreateSubdirectories = rows.GetRowValueNumber(RowPath(kMoveGroup, kSubdirectoriesRow)) != 0;
    options.bUpdateLibrary = rows.GetRowValueNumber(RowPath(kAfterGroup, kUpdateRow)) != 0;
    options.bDeleteOriginal = rows.GetRowValueNumber(RowPath(kAfterGroup, kTrashRow)) != 0;
    options.bSkipDuplicates = rows.GetRowValueNumber(RowPath(kAfterGroup, kSkipRow)) != 0;
    return options;
}

// Returning 0 refuses the OK and keeps the dialog open; 1 accepts it. The folder is checked only
// with moving switched on, so an unused location is stored unchecked.
int CConverterOptionsDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    const SConvertOptions options = GetShownOptions();
    if (options.bMoveFiles) {
        if (options.strLocation.IsEmpty()) {
            ShowMessageBox(Translate(u"Please choose the folder converted files are moved to."),
                           Translate(u"Converter"));
            return 0;
        }
        // The result is ignored because create_directories also returns false for a folder that
        // already exists. The error code and the folder test below decide instead.
        std::error_code error;
        (void)std::filesystem::create_directories(options.strLocation.ToUtf8(), error);
        if (error || !std::filesystem::is_directory(options.strLocation.ToUtf8())) {
            const CWString strReason = CWString::FromUtf8(error ? error.message() : "it is not a folder");
            ShowMessageBox(CWString::FormatNew(Translate(u"The folder \"%s\" cannot be made: %s").GetString(),
                                               options.strLocation, strReason),
                           Translate(u"Converter"));
            return 0;
        }
    }
    if (!options.Save())
        LogLine(eLogGeneral, u"CConverterOptionsDlg::OnOK", u"The converter settings could not be stored");
    // The next ChooseLocation starts from the location accepted here.
    m_options = options;
    return 1;
}

int CConverterOptionsDlg::OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath)
{
    if (nEvent == kVXPropertyNoticeCommand &&
        strPath.CompareNoCase(RowPath(kMoveGroup, kChooseLocationRow).View()) == 0)
        ChooseLocation();
    return 1;
}

// Starts at the stored location, not at what was typed since.
void CConverterOptionsDlg::ChooseLocation()
{
    const CWString strChosen = BrowseForFolder(GetHwnd(), Translate(u"Select Converted File Folder"),
                                               m_options.strLocation, 1);
    // An empty result leaves the typed location alone. A chosen folder only changes the row; OnOK
    // brings it into its stored form and saves it.
    if (strChosen.IsNotEmpty())
        GetRows().SetRowValueText(RowPath(kMoveGroup, kLocationRow), strChosen, 1);
}

void InstallConverterOptionsPage()
{
    RegisterOptionsPage(kConverterOptionsCreateId, [](const COptionsDlgHelper&) {
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CConverterOptionsDlg>().release());
    });
}
