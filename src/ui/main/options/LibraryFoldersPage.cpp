/*
 * Keeps the auto-import setup and an encoder choice in members and shows them as rows, which are
 * rebuilt after a folder change. The constructor loads the members; a folder command edits
 * m_aWatchFolders and calls Rebuild, which copies the other rows' values back before filling the
 * list anew. OnOK does the same copying, then also writes to the encoder section and the import
 * control and starts background processing. GetLibraryServerConversion reads the encoder section
 * alone, so it needs neither rows nor a window.
 */
#include "ui/main/options/LibraryFoldersPage.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "core/Encoding.h"
#include "core/NumberText.h"
#include "library/root/HVDBCore.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/editors/ManageFieldsDlg.h"
#include "ui/main/options/OptionsEncoders.h"

namespace {

constexpr char16_t kFolderValue[] = u"Folder";
constexpr char16_t kConversionRow[] = u"Conversion";
constexpr char16_t kEncoderRow[] = u"Encoder";
constexpr char16_t kEncoderSettingsRow[] = u"Encoder Settings...";
constexpr char16_t kConversionChoices[] = u"Don't convert audio|Always convert audio|Convert audio if necessary";
constexpr char16_t kFixBrokenLinksChoices[] = u"No|Yes|Yes (protect network files)";
constexpr int kServerOptionA = 27;
constexpr int kServerOptionB = 138;

// In list order: the first row, the sorted check boxes, then the choice row.
constexpr std::array<CPropertiesLibraryFoldersDlg::SImportOption, CPropertiesLibraryFoldersDlg::kImportOptionCount>
    kImportOptions = {{
        {u"Run auto-import in background", u"Import - Auto Import Enabled", 1, -1},
        {u"Get cover art", u"Import - Get Cover Art (2)", 1, 55},
        {u"Build thumbnails", u"Import - Build Missing Thumbnails (1)", 0, -1},
        {u"Analyze audio", u"Import - Analyze Audio (1)", 0, 123},
        {u"Update for external changes", u"Import - Update Library For External Changes", 1, -1},
        {u"Fix broken links", u"Import - Fix Broken Links", 2, -1},
    }};
// These two positions must stay the first and last entries of kImportOptions, as the check box
// loop in LoadOptions covers what lies between, 1 to 4. Both rows are added without asking
// IsRowShown, so their product option has to stay -1; otherwise SaveOptions could store 0 for a
// row that is on the page.
constexpr size_t kRunInBackground = 0;
constexpr size_t kFixBrokenLinks = 5;

bool IsRowShown(const CPropertiesLibraryFoldersDlg::SImportOption& option)
{
    return option.nProductOption < 0 || GetProductOption(option.nProductOption);
}

} // namespace

// Encoding keeps a "&" or "=" inside a value from being read as part of the query. Encoder "Opus"
// with settings "128" gives "?codec=Opus&settings=128".
CWString SLibraryServerConversion::MakeQuery() const
{
    if (!bConvert)
        return CWString();
    return u"?codec=" + UrlEncodeUtf8(strEncoder) + u"&settings=" + UrlEncodeUtf8(strSettings);
}

const std::array<CPropertiesLibraryFoldersDlg::SImportOption, CPropertiesLibraryFoldersDlg::kImportOptionCount>&
CPropertiesLibraryFoldersDlg::GetImportOptions()
{
    return kImportOptions;
}

// Translates the group but not strRow or strSub, which callers pass ready for display, because a
// folder name must go in unchanged.
CWString CPropertiesLibraryFoldersDlg::FolderGroupPath(const CWString& strRow, const CWString& strSub)
{
    CWString strPath = Translate(kAutoImportFoldersGroup) + kLibraryFoldersSeparator;
    if (strSub.IsNotEmpty())
        strPath += strSub + kLibraryFoldersSeparator;
    return strPath + strRow;
}

CWString CPropertiesLibraryFoldersDlg::ServerGroupPath(const CWString& strRow)
{
    return Translate(kLibraryServerConversionGroup) + kLibraryFoldersSeparator + strRow;
}

bool CPropertiesLibraryFoldersDlg::HasServerConversion()
{
    return GetProductOption(kServerOptionA) || GetProductOption(kServerOptionB);
}

CPropertiesLibraryFoldersDlg::CPropertiesLibraryFoldersDlg(CSynchronizeDatabase* pImport)
    : m_pImport(pImport), m_spServerEncoders(MakeOptionsEncoderSection(kLibraryServerSection))
{
    // Must precede LoadOptions, because the list has to split row paths at the same character that
    // FolderGroupPath and ServerGroupPath join them with.
    GetRows().SetSeparator(kLibraryFoldersSeparator);
    // Without an import control this object stays empty, so the loop below takes nDefault for the
    // values, and the folder list is empty too.
    CPropertyObject options;
    if (CSynchronizeDatabase* pControl = GetImportControl()) {
        m_aWatchFolders = pControl->LoadWatchFolderEntries();
        options = pControl->LoadImportOptions();
    }
    for (size_t i = 0; i < kImportOptions.size(); ++i)
        m_anImportValues[i] = options.GetInt(kImportOptions[i].pszSetting, kImportOptions[i].nDefault);
    LoadOptions();
}

// Defined here and not in the header, where IOptionsEncoderSection is only declared: unique_ptr
// needs the full type to delete it.
CPropertiesLibraryFoldersDlg::~CPropertiesLibraryFoldersDlg() = default;

// A control passed to the constructor wins. Otherwise the tools core is asked on each call and the
// pointer is not kept, so callers check for null.
CSynchronizeDatabase* CPropertiesLibraryFoldersDlg::GetImportControl() const
{
    if (m_pImport)
        return m_pImport;
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? pTools->GetSynchronizeDatabase(true) : nullptr;
}

void CPropertiesLibraryFoldersDlg::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    LoadOptions();
}

void CPropertiesLibraryFoldersDlg::OnHelp()
{
    (void)OpenHelpTopic(kLibrarySettingsHelpTopic);
}

// Turns the members into rows and reads nothing from the import control. Edits still sitting in
// the rows are lost by ClearRows, so Rebuild calls SaveOptions first.
void CPropertiesLibraryFoldersDlg::LoadOptions()
{
    VXPropertyList& rows = GetRows();
    rows.ClearRows();
    const CWString strOptions = Translate(kAutoImportOptionsGroup);
    (void)rows.AddGroupRows(Translate(kAutoImportFoldersGroup) + kLibraryFoldersSeparator, 0);
    // SaveOptions tests the same pair before reading these rows; the two conditions must stay
    // alike.
    const bool bServer = HasServerConversion() && m_spServerEncoders;
    if (bServer)
        (void)rows.AddGroupRows(Translate(kLibraryServerConversionGroup) + kLibraryFoldersSeparator, 0);

    // Sorts a copy of the names, so row order and m_aWatchFolders order may differ.
    // OnWatchFolderEntry therefore looks an entry up by folder, not by position.
    std::vector<CWString> astrFolders;
    for (const CPropertyObject& entry : m_aWatchFolders)
        astrFolders.push_back(entry.GetString(kFolderValue));
    std::sort(astrFolders.begin(), astrFolders.end(),
              [](const CWString& a, const CWString& b) { return a.CompareNoCase(b.View()) < 0; });
    const CWString strEntries = Translate(kWatchFolderSettingsEntry) + u"|" + Translate(kRemoveWatchFolderEntry);
    for (const CWString& strFolder : astrFolders)
        (void)rows.AddCommandListRow(FolderGroupPath(strFolder), strEntries);
    (void)rows.AddCommandRow(FolderGroupPath(Translate(kAddWatchFolderRow)));

    // "Run auto-import in background" first, the check boxes sorted, "Fix broken links" last.
    (void)rows.AddRow(CWString(), FolderGroupPath(Translate(kImportOptions[kRunInBackground].pszLabel), strOptions),
                      IntToText(m_anImportValues[kRunInBackground]));
    // Sorts positions rather than labels, so that label and value stay together. With English
    // labels and all rows shown, the order becomes 3, 2, 1, 4: Analyze, Build, Get, Update.
    std::vector<size_t> anChecks;
    for (size_t i = kRunInBackground + 1; i < kFixBrokenLinks; ++i) {
        if (IsRowShown(kImportOptions[i]))
            anChecks.push_back(i);
    }
    std::sort(anChecks.begin(), anChecks.end(), [](size_t a, size_t b) {
        return Translate(kImportOptions[a].pszLabel).CompareNoCase(Translate(kImportOptions[b].pszLabel).View()) < 0;
    });
    for (size_t i : anChecks)
        (void)rows.AddRow(CWString(), FolderGroupPath(Translate(kImportOptions[i].pszLabel), strOptions),
                          IntToText(m_anImportValues[i]));
    (void)rows.AddNumberRow(FolderGroupPath(Translate(kImportOptions[kFixBrokenLinks].pszLabel), strOptions),
                            m_anImportValues[kFixBrokenLinks], Translate(kFixBrokenLinksChoices), nullptr, 1);

    if (bServer) {
        (void)rows.AddNumberRow(ServerGroupPath(Translate(kConversionRow)), m_spServerEncoders->GetConvertMode(),
                                Translate(kConversionChoices), nullptr, 1);
        // The names keep the section's order, since the chosen number goes back to
        // SetCurrentIndex. With no current encoder (a negative index) the row holds 0, and the
        // next SaveOptions passes that 0 on.
        CWStringArray astrNames;
        for (const CWString& strName : m_spServerEncoders->GetEncoderNames())
            astrNames.Add(strName);
        (void)rows.AddNumberRow(ServerGroupPath(Translate(kEncoderRow)),
                                std::max(0, m_spServerEncoders->GetCurrentIndex()), astrNames.Join(u"|"), nullptr, 1);
        (void)rows.AddCommandRow(ServerGroupPath(Translate(kEncoderSettingsRow)));
    }
    (void)rows.AddCommandRow(Translate(kManageLibraryFieldsRow));

    CWStringArray astrExpand;
    astrExpand.Add(FolderGroupPath(strOptions));
    CWStringArray astrCollapse;
    astrCollapse.Add(Translate(kLibraryServerConversionGroup));
    rows.LoadRows(&astrExpand, &astrCollapse);
}

// The folder list is not read from the rows, as commands have already changed m_aWatchFolders.
// Without bStore the encoder section still takes the encoder and mode from the rows; what OK adds
// there is the call to Save.
void CPropertiesLibraryFoldersDlg::SaveOptions(bool bStore)
{
    VXPropertyList& rows = GetRows();
    const CWString strOptions = Translate(kAutoImportOptionsGroup);
    // A row its product option hides reads as 0.
    for (size_t i = 0; i < kImportOptions.size(); ++i)
        m_anImportValues[i] = IsRowShown(kImportOptions[i]) ? rows.GetRowValueNumber(FolderGroupPath(
                                                                  Translate(kImportOptions[i].pszLabel), strOptions))
                                                            : 0;
    if (HasServerConversion() && m_spServerEncoders) {
        // An encoder out of range leaves the current one.
        m_spServerEncoders->SetCurrentIndex(rows.GetRowValueNumber(ServerGroupPath(Translate(kEncoderRow))));
        m_spServerEncoders->SetConvertMode(rows.GetRowValueNumber(ServerGroupPath(Translate(kConversionRow))));
        if (bStore)
            m_spServerEncoders->Save();
    }
    if (!bStore)
        return;
    CLogScope scope(eLogImport, u"CPropertiesLibraryFoldersDlg::SaveOptions");
    // The encoder section is already saved by now, so a missing import control leaves out just the
    // auto-import part.
    CSynchronizeDatabase* pImport = GetImportControl();
    if (!pImport)
        return;
    if (!pImport->SaveWatchFolderEntries(m_aWatchFolders))
        scope.Log(u"The auto-import folders could not be stored");
    CPropertyObject options;
    for (size_t i = 0; i < kImportOptions.size(); ++i)
        options.SetInt(kImportOptions[i].pszSetting, m_anImportValues[i]);
    if (!pImport->SaveImportOptions(options))
        scope.Log(u"The auto-import options could not be stored");
    scope.Log(u"Stored %d auto-import folders", static_cast<int>(m_aWatchFolders.size()));
    // A folder added or removed is watched, or no longer, at once.
    (void)pImport->StartBackgroundProcessing();
}

int CPropertiesLibraryFoldersDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    SaveOptions(true);
    return 1;
}

// Folder entries arrive as their own kind of notice, with the entry name last in the path; plain
// commands are told apart by comparing whole paths.
int CPropertiesLibraryFoldersDlg::OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath)
{
    if (nEvent == kVXPropertyNoticeCommandListEntry) {
        OnWatchFolderEntry(strPath);
        return 1;
    }
    if (nEvent != kVXPropertyNoticeCommand)
        return 1;
    if (strPath.CompareNoCase(FolderGroupPath(Translate(kAddWatchFolderRow)).View()) == 0)
        AddWatchFolder();
    else if (strPath.CompareNoCase(ServerGroupPath(Translate(kEncoderSettingsRow)).View()) == 0)
        ConfigureServerEncoder();
    else if (strPath.CompareNoCase(Translate(kManageLibraryFieldsRow).View()) == 0)
        OpenManageLibraryFields();
    return 1;
}

void CPropertiesLibraryFoldersDlg::AddWatchFolder()
{
    // Null in the EditWatchFolder call stands for having no entry to start from. If it returns
    // false, the list stays as it was.
    CSynchronizeDatabase* pImport = GetImportControl();
    CPropertyObject entry;
    if (!pImport || !pImport->EditWatchFolder(nullptr, entry))
        return;
    LogLine(eLogImport, u"CPropertiesLibraryFoldersDlg::AddWatchFolder", u"Added %s", entry.GetString(kFolderValue));
    m_aWatchFolders.push_back(entry);
    Rebuild();
}

// "Auto-Import Folders<sep><folder><sep><entry>": anything else, or a folder not listed,
// changes nothing.
void CPropertiesLibraryFoldersDlg::OnWatchFolderEntry(const CWString& strPath)
{
    const CWString strGroup = Translate(kAutoImportFoldersGroup) + kLibraryFoldersSeparator;
    if (!strPath.StartsWith(strGroup.View(), ECase::Insensitive))
        return;
    // Keeping empty parts makes the count exact: once the group is cut off, a folder entry has two
    // parts, the folder and the entry name. The "Add Folder..." row's path would have one and be
    // turned away.
    CWStringArray astrParts;
    (void)astrParts.Split(strPath.MidFrom(strGroup.GetLength()).View(), kLibraryFoldersSeparator, false,
                          ESplitEmpty::Keep);
    if (astrParts.GetCount() != 2)
        return;
    const auto itEntry = std::find_if(m_aWatchFolders.begin(), m_aWatchFolders.end(),
                                      [&](const CPropertyObject& entry) {
                                          return entry.GetString(kFolderValue).CompareNoCase(astrParts[0].View()) == 0;
                                      });
    if (itEntry == m_aWatchFolders.end())
        return;
    if (astrParts[1].CompareNoCase(Translate(kRemoveWatchFolderEntry).View()) == 0) {
        // erase invalidates itEntry, so it must not be used after this.
        m_aWatchFolders.erase(itEntry);
        Rebuild();
        return;
    }
    if (astrParts[1].CompareNoCase(Translate(kWatchFolderSettingsEntry).View()) != 0)
        return;
    CSynchronizeDatabase* pImport = GetImportControl();
    // The edit goes to a separate object, and the old entry is replaced only on success. The new
    // one lands at the end of the vector, which does not show because the rows are sorted.
    CPropertyObject edited;
    if (!pImport || !pImport->EditWatchFolder(&*itEntry, edited))
        return;
    m_aWatchFolders.erase(itEntry);
    m_aWatchFolders.push_back(edited);
    Rebuild();
}

// Nested folders go first so that they get no rows. SaveOptions must run before LoadOptions, which
// clears the rows; the other way round, unsaved option edits would be replaced by the members' old
// values.
void CPropertiesLibraryFoldersDlg::Rebuild()
{
    if (CSynchronizeDatabase* pImport = GetImportControl())
        pImport->RemoveNestedWatchFolderEntries(m_aWatchFolders);
    SaveOptions(false);
    LoadOptions();
}

void CPropertiesLibraryFoldersDlg::ConfigureServerEncoder()
{
    if (!m_spServerEncoders)
        return;
    // Takes over the encoder chosen in the row first, so that Configure works on that one and not
    // on the one set earlier.
    m_spServerEncoders->SetCurrentIndex(GetRows().GetRowValueNumber(ServerGroupPath(Translate(kEncoderRow))));
    if (!m_spServerEncoders->Configure(GetHwnd()))
        ShowInformationBox(u"The current encoder is not configurable.");
}

// Returns the default result, meaning no conversion, when the mode is 0 ("Don't convert audio"),
// when no encoder is current or when the type equals the encoder's extension. If that extension is
// "mp3", type "MP3" is left alone and "flac" is converted; strFileType must be written like the
// extension, apart from case.
SLibraryServerConversion CPropertiesLibraryFoldersDlg::GetLibraryServerConversion(const CWString& strFileType) const
{
    SLibraryServerConversion conversion;
    if (!m_spServerEncoders || m_spServerEncoders->GetConvertMode() == 0 || m_spServerEncoders->GetCurrentIndex() < 0)
        return conversion;
    // A file already in the encoder's format goes as it is.
    if (strFileType.CompareNoCase(m_spServerEncoders->GetCurrentExtension().View()) == 0)
        return conversion;
    conversion.bConvert = true;
    conversion.strEncoder =
        m_spServerEncoders->GetEncoderNames()[static_cast<size_t>(m_spServerEncoders->GetCurrentIndex())];
    conversion.strSettings = m_spServerEncoders->GetCurrentSettings();
    conversion.strExtension = m_spServerEncoders->GetCurrentExtension();
    return conversion;
}

void CPropertiesLibraryFoldersDlg::OpenManageLibraryFields()
{
    HVDB* pLibrary = GetHVDB();
    if (!pLibrary)
        return;
    CLogScope scope(eLogGeneral, u"CPropertiesLibraryFoldersDlg::OnOptionsTreeCtrlEvent");
    scope.Log(u"Manage Library Fields");
    // The result goes to the log alone; no row is built from the library fields, so no Rebuild
    // follows.
    const bool bChanged = RunManageLibraryFields(*pLibrary, VXWndRef::FromWnd(this));
    scope.Log(u"Manage Library Fields closed, changed: %d", bChanged ? 1 : 0);
}
