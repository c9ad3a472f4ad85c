/*
 * Edits the folders and naming rules for audio, video, cover art and temporary files. The members
 * are the working copy: LoadSettings fills them from the preferences, FillRows draws the rows from
 * them, row events change them, and OnOK checks them before SaveSettings writes them back. Folder
 * and audio rule rows show their member in the label, so whoever changes such a member must set
 * the label too. The two cover-art choices live in their rows until ReadRows fetches them, which
 * has to happen before the rows are rebuilt or saved. Free functions beside the class handle the
 * clean mode and the check of a browsed folder.
 */
#include "ui/main/options/FileLocationPage.h"

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "library/media/FileImageHelper.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/net/HelpTopics.h"
#include "system/settings/Preferences.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kRecordedLocation[] = u"File Location - Recorded Location";
constexpr char16_t kAudioDirectoryRule[] = u"File Location - Audio Directory Rule";
constexpr char16_t kAudioNameRule[] = u"File Location - Audio Name Rule";
constexpr char16_t kVideoLocation[] = u"File Location - Video Location";
constexpr char16_t kVideoDirectoryRule[] = u"File Location - Video Directory Rule";
constexpr char16_t kVideoNameRule[] = u"File Location - Video Name Rule";
constexpr char16_t kDVDDirectoryRule[] = u"File Location - DVD Directory Rule";
constexpr char16_t kTempLocation[] = u"File Location - Temp Location";
constexpr char16_t kImageFileLocation[] = u"File Location - Image File Location";
constexpr char16_t kImageLocationRule[] = u"File Location - Image File Location Rule";
// The older name of the video location. It is read when kVideoLocation is empty and deleted once
// the value has been stored under the new name.
constexpr char16_t kOlderVideoLocation[] = u"DVDRip - Base Path";
constexpr char16_t kCleanModeSetting[] = u"CD - Online Database Clean Mode";

// Folder rules build paths: their separator is the system's.
constexpr char16_t kDefaultAudioDirectoryRule[] = u"[Artist]/[Album]";
// Used twice: as the default when nothing is stored, and in OnOK in place of a blank rule.
constexpr char16_t kDefaultAudioNameRule[] = u"[Artist] - [Name]";

// Product options that decide which rows exist. OnOK makes its video and cover-art checks under
// the same options, and the DVD row needs the video option as well as its own.
constexpr int kVideoOption = 20;
constexpr int kDVDOption = 43;
constexpr int kCoverArtOption = 135;

constexpr char16_t kAudioGroup[] = u"Ripping, Recording, & Other Audio";
constexpr char16_t kVideoGroup[] = u"Video";
constexpr char16_t kCoverArtGroup[] = u"Cover Art";
constexpr char16_t kTempGroup[] = u"Temporary Files";
// Several of these labels occur in more than one group, such as "Base path" and "Folder rule"
// under both audio and video, so a row is identified by group and label together.
constexpr char16_t kBasePath[] = u"Base path";
constexpr char16_t kFolderRule[] = u"Folder rule";
constexpr char16_t kFilenameRule[] = u"Filename rule";
constexpr char16_t kDVDRule[] = u"DVD ripping folder rule";
constexpr char16_t kLocationRule[] = u"Location rule";
constexpr char16_t kFolder[] = u"Folder";
constexpr char16_t kInsideFile[] = u"Also store image in the file's tag";
constexpr char16_t kPath[] = u"Path";

// The slash passed is "/", whatever the name of the called function suggests.
CWString WithSlash(const CWString& strFolder)
{
    return EnsureTrailingBackslash(strFolder, u'/');
}

CWString UserFolderOr(const CWString& strFolder, const char16_t* pszStandIn)
{
    return strFolder.IsEmpty() ? GetApplicationDataFolder() + pszStandIn : strFolder;
}

CWString DefaultMusicFolder()
{
    CHVFlavor* pFlavor = GetFlavor();
    return UserFolderOr(pFlavor ? pFlavor->GetRecordedFolder() : GetMyMusicFolder(), u"Music/");
}

CWString DefaultCoverArtFolder()
{
    CHVFlavor* pFlavor = GetFlavor();
    return pFlavor ? pFlavor->GetCoverArtFolder() : GetSharedDataFolder() + u"Cover Art/";
}

// The member with one trailing "/"; a rooted folder is made when asked.
CWString NormalisedFolder(CWString& strMember, bool bCreate)
{
    // The member itself is rewritten, not just the returned copy, so a later SaveSettings stores
    // the form with the slash.
    strMember = WithSlash(strMember);
    // The answer is dropped because the call is made to create the folder; a failure is not
    // reported here.
    if (bCreate && !strMember.IsEmpty())
        (void)IsFolderWritable(CWString(strMember), false);
    return strMember;
}

void ShowPageMessage(const char16_t* pszText, const char16_t* pszCaption = u"Information")
{
    ShowMessageBox(Translate(pszText), Translate(pszCaption));
}

} // namespace

// The mode is 1 both when the key cannot be opened and when no value has been stored.
int GetCDOnlineDatabaseCleanMode()
{
    CSettingsKey key;
    return key.Open(kPreferencesKeyName) ? key.ReadInt(kCleanModeSetting, 1) : 1;
}

void SetCDOnlineDatabaseCleanMode(int nMode)
{
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName, kSettingsCreate))
        (void)key.WriteInt(kCleanModeSetting, nMode);
}

// Judges the form alone and does not look at the disk: "/music", "D:\Music" and "\\server\share"
// pass, "Music/" and an empty text do not. The length is tested before the second character is
// read.
bool IsAbsolutePath(const CWString& strPath)
{
    return strPath.StartsWith(u"/", ECase::Sensitive) || (strPath.GetLength() > 1 && strPath[1] == u':') ||
           strPath.StartsWith(u"\\\\", ECase::Sensitive);
}

// An empty result means either that nothing was chosen or that the folder was refused, the latter
// after a message. The caller treats both alike and keeps its old folder.
CWString BrowseForValidFolder(HWND hOwner, const CWString& strTitle, const CWString& strFolder)
{
    CWString strChosen = BrowseForFolder(hOwner, strTitle, strFolder, 1);
    if (strChosen.IsEmpty())
        return strChosen;
    // The slash is added again after MakeSafePath, so the result ends in one whatever that call
    // does to the end of the path.
    strChosen = WithSlash(MakeSafePath(WithSlash(strChosen), eSafePath));
    if (!strChosen.IsEmpty() && (!FolderExists(strChosen) || !IsAbsolutePath(strChosen))) {
        ShowPageMessage(u"Invalid directory.");
        return CWString();
    }
    return strChosen;
}

CPropertiesFileLocationDlg::CPropertiesFileLocationDlg()
{
    // Loading here, and not in OnInitialize, lets the location getters answer on an object whose
    // page is never shown.
    LoadSettings();
}

CWString CPropertiesFileLocationDlg::RowPath(const char16_t* pszGroup, const char16_t* pszRow)
{
    return Translate(pszGroup) + kFileLocationSeparator + Translate(pszRow);
}

CWString CPropertiesFileLocationDlg::GetRecordedLocation(int bCreate)
{
    return NormalisedFolder(m_strRecordedLocation, bCreate != 0);
}

CWString CPropertiesFileLocationDlg::GetVideoLocation(int bCreate)
{
    return NormalisedFolder(m_strVideoLocation, bCreate != 0);
}

CWString CPropertiesFileLocationDlg::GetTempLocation()
{
    return NormalisedFolder(m_strTempLocation, true);
}

void CPropertiesFileLocationDlg::LoadSettings()
{
    CSettingsKey key;
    (void)key.Open(kPreferencesKeyName);
    m_strRecordedLocation = key.ReadString(kRecordedLocation, DefaultMusicFolder());
    m_strAudioDirectoryRule = key.ReadString(kAudioDirectoryRule, kDefaultAudioDirectoryRule);
    m_strAudioNameRule = key.ReadString(kAudioNameRule, kDefaultAudioNameRule);
    // Read without a default, so that an empty result shows that nothing is stored under the new
    // name.
    m_strVideoLocation = key.ReadString(kVideoLocation);
    if (m_strVideoLocation.IsEmpty()) {
        m_strVideoLocation = key.ReadString(kOlderVideoLocation, UserFolderOr(GetMyVideosFolder(), u"Video/"));
        // Set when the older value really exists, not when the user's video folder stood in for
        // it. SaveSettings uses the flag to decide whether there is something to delete.
        m_bMigratedVideoLocation = key.ValueExists(kOlderVideoLocation) >= 0;
    }
    m_strVideoDirectoryRule = key.ReadString(kVideoDirectoryRule, u"[Album]");
    m_strVideoNameRule = key.ReadString(kVideoNameRule, u"[Name]");
    m_strDVDDirectoryRule = key.ReadString(kDVDDirectoryRule, u"DVD Movies/[Name]");
    m_strTempLocation = key.ReadString(kTempLocation, GetTempFolder());
    m_strImageFileLocation = key.ReadString(kImageFileLocation, DefaultCoverArtFolder());
    m_nImageLocationRule = key.ReadInt(kImageLocationRule, 0);
    // This choice is kept by CFileImageHelper and not under the key opened above; SaveSettings
    // hands it back the same way.
    m_bSaveImageInsideFile = CFileImageHelper::GetSaveImageInsideFile() ? 1 : 0;
    FillRows();
}

// Rebuilds the rows from the members. A cover-art choice that ReadRows has not fetched yet is
// lost, so call that first once the rows can have been changed.
void CPropertiesFileLocationDlg::FillRows()
{
    VXPropertyList& rows = GetRows();
    // Set before rows are added, because RowPath joins group and label with this separator.
    rows.SetSeparator(kFileLocationSeparator);
    rows.ClearRows();
    const CWString strSeparator = kFileLocationSeparator;
    const auto addGroup = [&](const char16_t* pszGroup) {
        (void)rows.AddGroupRows(Translate(pszGroup) + strSeparator, 0);
    };
    // The path keeps the fixed row name while the label shows the folder, so events still find the
    // row after the folder has changed.
    const auto addCommand = [&](const CWString& strPath, const CWString& strLabel) {
        rows.AddCommandRow(strPath);
        rows.SetRowLabel(strPath, strLabel);
    };

    addGroup(kAudioGroup);
    addCommand(RowPath(kAudioGroup, kBasePath), m_strRecordedLocation);
    const CWString strCustom = Translate(u"Custom...");
    // The entries are divided by "|". The last one must be the same translation that ChooseRule
    // compares with, or it would be stored as a rule itself.
    rows.AddCommandListRow(RowPath(kAudioGroup, kFolderRule),
                           u"[Artist]/[Album]|[Genre]/[Artist]/[Album]|[Artist] - [Album]|" + strCustom);
    rows.SetRowLabel(RowPath(kAudioGroup, kFolderRule), Translate(u"Folder rule: ") + m_strAudioDirectoryRule);
    rows.AddCommandListRow(RowPath(kAudioGroup, kFilenameRule),
                           u"[Artist] - [Name]|[Artist] - [Album] - [Name]|[Artist] - [Album] - [Track #] - [Name]|"
                           u"[Artist] - [Track #] - [Name]|[Track #] - [Name]|" +
                               strCustom);
    rows.SetRowLabel(RowPath(kAudioGroup, kFilenameRule), Translate(u"Filename rule: ") + m_strAudioNameRule);

    if (GetProductOption(kVideoOption)) {
        addGroup(kVideoGroup);
        addCommand(RowPath(kVideoGroup, kBasePath), m_strVideoLocation);
        rows.AddEditRow(RowPath(kVideoGroup, kFolderRule), m_strVideoDirectoryRule);
        rows.AddEditRow(RowPath(kVideoGroup, kFilenameRule), m_strVideoNameRule);
        if (GetProductOption(kDVDOption))
            rows.AddEditRow(RowPath(kVideoGroup, kDVDRule), m_strDVDDirectoryRule);
    }
    if (GetProductOption(kCoverArtOption)) {
        addGroup(kCoverArtGroup);
        const CWString strRulePath = RowPath(kCoverArtGroup, kLocationRule);
        // The value is the position in this list: 0 is the specified folder, 1 the file's folder
        // as Folder.jpg, 2 the file's folder.
        rows.AddNumberRow(strRulePath, m_nImageLocationRule,
                          Translate(u"In a specified folder|In the same folder as the file (as Folder.jpg)|"
                                    u"In the same folder as the file"),
                          nullptr, 1);
        rows.SetRowLabel(strRulePath, VXPropertyList::c_pszNoLabel);
        const CWString strFolderPath = RowPath(kCoverArtGroup, kFolder);
        // The folder matters for rule 0 alone. A change of the rule refills the rows, which makes
        // this row come and go.
        if (m_nImageLocationRule == 0)
            rows.AddCommandRow(strFolderPath);
        rows.SetRowLabel(strFolderPath, Translate(u"Folder: ") + m_strImageFileLocation);
        rows.AddNumberRow(RowPath(kCoverArtGroup, kInsideFile), m_bSaveImageInsideFile, CWString());
    }
    addGroup(kTempGroup);
    addCommand(RowPath(kTempGroup, kPath), m_strTempLocation);
    rows.LoadRows(nullptr, nullptr);
}

// Without the cover-art option its rows do not exist, so both members keep what LoadSettings gave
// them.
void CPropertiesFileLocationDlg::ReadRows()
{
    // The command rows' labels always show the members (the row events set both).
    if (GetProductOption(kCoverArtOption)) {
        m_nImageLocationRule = GetRows().GetRowValueNumber(RowPath(kCoverArtGroup, kLocationRule));
        m_bSaveImageInsideFile = GetRows().GetRowValueNumber(RowPath(kCoverArtGroup, kInsideFile)) ? 1 : 0;
    }
    // Trimming turns a folder made of blanks into an empty one, so that the checks in OnOK catch
    // it.
    m_strRecordedLocation.Trim();
    m_strVideoLocation.Trim();
    m_strTempLocation.Trim();
    m_strImageFileLocation.Trim();
}

void CPropertiesFileLocationDlg::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    FillRows();
}

void CPropertiesFileLocationDlg::OnHelp()
{
    (void)OpenHelpTopic(kFileLocationHelpTopic);
}

// The checks run before anything is stored: a return of 0 comes after a message and leaves the
// settings as they were. Just the first failure is reported.
int CPropertiesFileLocationDlg::OnOK(WPARAM, LPARAM)
{
    ReadRows();
    if (m_strRecordedLocation.IsEmpty()) {
        ShowPageMessage(u"Output file location cannot be empty");
        return 0;
    }
    // Tested under the product option because without it the user has no row in which to fill the
    // gap.
    if (GetProductOption(kVideoOption) && m_strVideoLocation.IsEmpty()) {
        ShowPageMessage(u"Video file location cannot be empty");
        return 0;
    }
    if (m_strTempLocation.IsEmpty()) {
        ShowPageMessage(u"Temporary file location cannot be empty");
        return 0;
    }
    // With rules 1 and 2 the folder is not used and its row is not shown, so it may be empty.
    if (GetProductOption(kCoverArtOption) && m_nImageLocationRule == 0 && m_strImageFileLocation.IsEmpty()) {
        ShowPageMessage(u"Specified track image location cannot be empty");
        return 0;
    }
    if (m_strAudioNameRule.IsEmpty()) {
        ShowPageMessage(u"You left the track naming template blank. The default template will be used.", u"Warning");
        // A blank name rule does not stop OK; it is replaced, and the default is what gets stored.
        m_strAudioNameRule = kDefaultAudioNameRule;
    }
    (void)GetRecordedLocation(1);
    // Must follow the call above, which has put the slash on the member and asked for the folder:
    // "/srv/music" is stored as "/srv/music/".
    SaveSettings();
    return 1;
}

void CPropertiesFileLocationDlg::SaveSettings()
{
    CSettingsKey key;
    if (!key.Open(kPreferencesKeyName, kSettingsCreate))
        return;
    (void)key.WriteString(kRecordedLocation, m_strRecordedLocation);
    (void)key.WriteString(kAudioDirectoryRule, m_strAudioDirectoryRule);
    (void)key.WriteString(kAudioNameRule, m_strAudioNameRule);
    // The older value goes only after the new one has been written. If the write fails, both it
    // and the flag stay, and a later save can try again.
    if (key.WriteString(kVideoLocation, m_strVideoLocation) && m_bMigratedVideoLocation) {
        (void)key.DeleteValue(kOlderVideoLocation);
        m_bMigratedVideoLocation = false;
    }
    (void)key.WriteString(kVideoDirectoryRule, m_strVideoDirectoryRule);
    (void)key.WriteString(kVideoNameRule, m_strVideoNameRule);
    (void)key.WriteString(kDVDDirectoryRule, m_strDVDDirectoryRule);
    (void)key.WriteString(kTempLocation, m_strTempLocation);
    (void)key.WriteInt(kImageLocationRule, m_nImageLocationRule);
    // Under another rule the stored folder is left alone, so it is still there when the user
    // returns to rule 0.
    if (m_nImageLocationRule == 0)
        (void)key.WriteString(kImageFileLocation, m_strImageFileLocation);
    CFileImageHelper::SetSaveImageInsideFile(m_bSaveImageInsideFile != 0);
}

void CPropertiesFileLocationDlg::BrowseForRowFolder(CWString& strMember, const CWString& strPath,
                                                    const CWString& strLabelPrefix)
{
    const CWString strChosen = BrowseForValidFolder(GetHwnd(), Translate(u"Select folder"), strMember);
    if (strChosen.IsEmpty())
        return;
    strMember = strChosen;
    // The row has no value of its own for the folder, so the new one is shown by writing the
    // label, with the same prefix that FillRows used.
    GetRows().SetRowLabel(strPath, strLabelPrefix + strMember);
    GetRows().RefreshRows();
}

void CPropertiesFileLocationDlg::ChooseRule(const CWString& strEntry, CWString& strRule, const CWString& strTitle,
                                            const CWString& strPrompt, const CWString& strRowPath,
                                            const CWString& strLabelPrefix)
{
    if (strEntry == Translate(u"Custom...")) {
        // The dialog works on a copy, so the rule stays as it was unless the user confirms with
        // OK.
        CWString strText = strRule;
        if (AskForText(strText, strPrompt, strTitle, strRule) == IDOK)
            strRule = strText;
    } else {
        strRule = strEntry;
    }
    // Written after a cancelled dialog too, where it simply shows the unchanged rule again.
    GetRows().SetRowLabel(strRowPath, strLabelPrefix + strRule);
    GetRows().RefreshRows();
}

int CPropertiesFileLocationDlg::OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath)
{
    const auto is = [&strPath](const char16_t* pszGroup, const char16_t* pszRow) {
        return strPath.CompareNoCase(RowPath(pszGroup, pszRow).View()) == 0;
    };
    switch (nEvent) {
    case kVXPropertyNoticeCommand:
        if (is(kAudioGroup, kBasePath))
            BrowseForRowFolder(m_strRecordedLocation, strPath, CWString());
        else if (is(kVideoGroup, kBasePath))
            BrowseForRowFolder(m_strVideoLocation, strPath, CWString());
        else if (is(kCoverArtGroup, kFolder))
            BrowseForRowFolder(m_strImageFileLocation, strPath, Translate(u"Folder: "));
        else if (is(kTempGroup, kPath))
            BrowseForRowFolder(m_strTempLocation, strPath, CWString());
        break;
    // Edited texts go straight into their members, which is why ReadRows does not fetch them.
    case kVXPropertyNoticeEdited:
        if (is(kVideoGroup, kDVDRule))
            (void)GetRows().GetRowValueText(strPath, m_strDVDDirectoryRule);
        else if (is(kVideoGroup, kFolderRule))
            (void)GetRows().GetRowValueText(strPath, m_strVideoDirectoryRule);
        else if (is(kVideoGroup, kFilenameRule))
            (void)GetRows().GetRowValueText(strPath, m_strVideoNameRule);
        break;
    case kVXPropertyNoticeChanged:
        if (is(kCoverArtGroup, kLocationRule)) {
            // The new rule is so far in the row alone, and FillRows draws from the member. Without
            // this call a change from 0 to 1 would be drawn back as 0.
            ReadRows();
            FillRows();
        }
        break;
    case kVXPropertyNoticeCommandListEntry: {
        const CWString strFolderRow = RowPath(kAudioGroup, kFolderRule);
        const CWString strNameRow = RowPath(kAudioGroup, kFilenameRule);
        // The entry is the text after the last separator: the folder rule's path, the separator
        // and "[Artist]/[Album]" give "[Artist]/[Album]". This needs a separator of one character
        // that occurs in no entry.
        const int nLast = strPath.ReverseFind(kFileLocationSeparator[0]);
        const CWString strEntry = nLast >= 0 ? strPath.MidFrom(nLast + 1) : CWString();
        // The separator is part of the prefix, so just the entries below the row match, not the
        // row's own path.
        if (strPath.StartsWith((strFolderRow + kFileLocationSeparator).View(), ECase::Sensitive))
            ChooseRule(strEntry, m_strAudioDirectoryRule, Translate(u"Directory Rule"),
                       Translate(u"What rule would you like to use for naming directories?"), strFolderRow,
                       Translate(u"Folder rule: "));
        else if (strPath.StartsWith((strNameRow + kFileLocationSeparator).View(), ECase::Sensitive))
            ChooseRule(strEntry, m_strAudioNameRule, Translate(u"Name Rule"),
                       Translate(u"What rule would you like to use for naming files?"), strNameRow,
                       Translate(u"Filename rule: "));
        break;
    }
    default:
        break;
    }
    return 1;
}
