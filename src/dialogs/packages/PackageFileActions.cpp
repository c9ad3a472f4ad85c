// The file actions of a package's file entries, folder copies and the version and uninstall
// records (CPackageInstaller, second half).

#include <filesystem>
#include <vector>

#include "automation/plugins/ComRegistration.h"
#include "dialogs/packages/PackageInstaller.h"
#include "dialogs/packages/PackagePaths.h"
#include "platform/registry/RegistryTree.h"
#include "platform/window/Message.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/ipc/FileCommand.h"
#include "system/log/LogScope.h"
#include "system/process/RunProgram.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/xml/XmlDocument.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kUninstallRecordsKey[] = u"Plugins\\Uninstall";

struct SCopyTarget {
    const char16_t* pszCommand;
    const char16_t* pszFolder;
    bool bPackageFolder; // the package's name follows as a folder of its own
};

// Folders are relative to the package base folder. For a package named "Foo", COPY_VISSCRIPTS
// gives "Visualizations/Lumaro/Foo" and COPY_VISSTUDIO gives "Visualizations/Lumaro/";
// CopyIntoFolder evens out the closing slash afterwards.
constexpr SCopyTarget kCopyTargets[] = {
    {u"COPY_PLUGINDIR", u"Plugins/", false},
    {u"COPY_HELPDIR", u"Help/", false},
    {u"COPY_VISUALIZATIONS", u"Visualizations/", true},
    {u"COPY_TRACKINFOS", u"Visualizations/Track Info/", true},
    {u"COPY_VISSTUDIO", u"Visualizations/Lumaro/", false},
    {u"COPY_VISSCRIPTS", u"Visualizations/Lumaro/", true},
};

// Both "Plugins" and "Plugins//" become "Plugins/". An empty text becomes "/", which
// CopyIntoFolder relies on to recognise a refused folder.
CWString WithOneSlash(CWString strFolder)
{
    strFolder.TrimRightSet(u"/");
    return strFolder + u"/";
}

// Written beside the target and renamed over it: a failed copy never leaves half a file.
bool CopyFileOver(const fs::path& source, const fs::path& target)
{
    std::error_code error;
    // The result is not checked here: if the folder could not be made, the copy below fails and
    // reports it.
    fs::create_directories(target.parent_path(), error);
    fs::path temporary = target;
    // The temporary name lies in the target's own folder, so the rename stays on one file system
    // and can replace an existing file in one step.
    temporary += ".installing";
    if (!fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error))
        return false;
    // Bits are only added, so an execute bit that came with the source file survives. Any error
    // left here is overwritten by the rename's own result.
    fs::permissions(temporary,
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::add, error);
    fs::rename(temporary, target, error);
    if (error) {
        // This call overwrites the error code, so the failure is returned as a fixed false and not
        // read from it again.
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

HKEY HiveOf(const CWString& strHive)
{
    return strHive == u"HKEY_LOCAL_MACHINE" ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

} // namespace

// m_spDocument is set only while an XML description is loaded, so it selects the format. The
// records are written only after every entry has succeeded; a failing action returns before
// WriteRecords.
int CPackageInstaller::RunFileActions()
{
    const int nResult = m_spDocument ? RunXmlFileActions() : RunIniFileActions();
    if (nResult == 0)
        return 0;
    WriteRecords();
    return 1;
}

void CPackageInstaller::WriteRecords()
{
    if (m_strVersion.IsNotEmpty()) {
        CSettingsKey key;
        if (key.Open(kPluginsKeyName, kSettingsCreate)) {
            (void)key.WriteString(m_strName, m_strVersion);
            // Added after all file steps, so the version entry is the newest one and becomes value
            // "0" in the reversed record below.
            m_aUninstall.Add(u"V" + key.GetPath() + u"\\" + m_strName);
        }
    }
    // Without a version or any recorded step there is nothing to undo, and no record key is
    // created.
    if (m_aUninstall.GetCount() == 0)
        return;
    CSettingsKey record;
    if (!record.Open(CWString(kUninstallRecordsKey) + u"\\" + m_strName, kSettingsCreate))
        return;
    std::vector<CRegistryKeyNode::SNamedValue> aValues;
    for (int i = 0; i < m_aUninstall.GetCount(); ++i) {
        CWString strName;
        strName.SetInt(i);
        // The list is stored backwards, so that undoing from "0" upwards takes back the latest
        // step first. Steps "Fa", "Fb", "Vx" are written as "0" = "Vx", "1" = "Fb", "2" = "Fa".
        // CopyPackageFolder adds a folder before its contents, so reversed the contents come
        // before their folder.
        aValues.push_back({strName, SRegistryValue::FromString(m_aUninstall[m_aUninstall.GetCount() - 1 - i])});
    }
    (void)record.ReplaceAllValues(std::move(aValues));
}

int CPackageInstaller::RunXmlFileActions()
{
    const CXmlElementView actions = m_spDocument->GetRootView().FirstChild("Actions");
    // Declared outside the loop and passed by reference: a "*.*" copy in one entry changes the
    // folder in which the later entries look for their files.
    CWString strFolder = m_strWorkFolder;
    for (CXmlElementView entry = actions.FirstChild("FileEntry"); entry; entry = entry.NextSibling("FileEntry")) {
        const CXmlElementView file = entry.FirstChild("File");
        const CXmlElementView type = entry.FirstChild("FileType");
        const CWString strFileValue = file ? file.GetData() : CWString();
        const bool bUrl = type && type.GetData().CompareNoCase(u"URL") == 0;
        // A URL entry is used as it stands; other values are names below the current folder, which
        // must therefore end in a slash.
        CWString strCurrent = bUrl ? strFileValue : strFolder + strFileValue;
        // The starting path is kept apart because a copy action moves strCurrent on to the
        // installed file, while DELETE_ORIGINAL still has to find the source.
        const CWString strStart = strCurrent;
        for (CXmlElementView action = entry.FirstChild("Action"); action; action = action.NextSibling("Action")) {
            const CXmlElementView command = action.FirstChild("Command");
            const CXmlElementView param = action.FirstChild("Param");
            // The first failing action ends the whole installation; the remaining actions and
            // entries are not run.
            if (!ExecuteFileAction(strCurrent, strFolder, strStart, strFileValue,
                                   command ? command.GetData() : CWString(), param ? param.GetData() : CWString()))
                return 0;
        }
    }
    return 1;
}

int CPackageInstaller::RunIniFileActions()
{
    CWString strFolder = m_strWorkFolder;
    // Entries are numbered from 1 without gaps: with File1, File2 and File4 present, reading stops
    // at the missing File3. A description with no File1 succeeds with nothing to do.
    for (int n = 1;; ++n) {
        const CWString strEntryKey = CWString::FormatNew(u"File%d", n);
        const CWString strValue = ReadIniValue(u"Action", strEntryKey);
        if (strValue.IsEmpty())
            return 1;
        const bool bUrl = strValue.StartsWith(u"URL", ECase::Sensitive);
        // Four characters are dropped, the word "URL" and the one separator after it.
        const CWString strFileValue = bUrl ? strValue.MidFrom(4) : strValue;
        CWString strCurrent = bUrl ? strFileValue : strFolder + strValue;
        const CWString strStart = strCurrent;
        for (int m = 1;; ++m) {
            // The keys are built from the entry's key, such as "File2Action1", and end at the
            // first missing number just like the entries.
            const CWString strAction = ReadIniValue(u"Action", CWString::FormatNew(u"%sAction%d", strEntryKey, m));
            if (strAction.IsEmpty())
                break;
            // Only the first blank separates, so a parameter may contain blanks: "COPY_DIRECTORY
            // Plugins/My Tools" gives the command "COPY_DIRECTORY" and the parameter "Plugins/My
            // Tools". Without a blank the parameter is empty.
            const int nBlank = strAction.Find(u' ');
            const CWString strCommand = nBlank < 0 ? strAction : strAction.Left(nBlank);
            const CWString strParam = nBlank < 0 ? CWString() : strAction.MidFrom(nBlank + 1);
            if (!ExecuteFileAction(strCurrent, strFolder, strStart, strFileValue, strCommand, strParam))
                return 0;
        }
    }
}

// Returns 1 to go on with the next action and 0 to stop the installation. strCurrent and strFolder
// are in-out: the copy actions change them for the actions and entries that follow. A command that
// matches no branch does nothing and counts as done.
int CPackageInstaller::ExecuteFileAction(CWString& strCurrent, CWString& strFolder, const CWString& strStart,
                                         const CWString& strFileValue, const CWString& strCommand,
                                         const CWString& strParam)
{
    CLogScope scope(eLogGeneral, u"CPackageInstaller::ExecuteFileAction");
    scope.Log(u"%s %s", strCommand, strParam);
    if (strCommand.StartsWith(u"COPY_", ECase::Sensitive))
        return CopyIntoFolder(strCurrent, strFolder, strFileValue, strCommand, strParam);
    if (strCommand == u"DELETE") {
        (void)DeleteFileAtPath(strCurrent);
    } else if (strCommand == u"DELETE_ORIGINAL") {
        (void)DeleteFileAtPath(strStart);
    } else if (strCommand == u"DELETE_DIRECTORY") {
        const CWString strTarget = GetPackageBaseFolder() + strParam;
        // Both the parameter's text and the resulting path are tested before anything is removed,
        // because the removal below takes the folder with all its contents.
        if (!IsContainedName(strParam) || !IsInsideFolder(strTarget, GetPackageBaseFolder())) {
            m_strMoreInfo = CWString::FormatNew(u"Folder is outside the program's folders.\r\n%s", strParam);
            return 0;
        }
        std::error_code error;
        // The error is ignored on purpose of the result: a folder that does not exist leaves the
        // action successful.
        fs::remove_all(PathOf(strTarget), error);
    } else if (strCommand == u"REGISTER") {
        if (RegisterComDll(strCurrent) != 1) {
            m_strMoreInfo = CWString::FormatNew(u"Failed to register object.\r\n%s", strCurrent);
            return 0;
        }
    } else if (strCommand == u"RUN" || strCommand == u"EXECUTE") {
        return RunFile(strCurrent, strParam);
    } else if (strCommand == u"INSTALL") {
        // The quotes keep a path that contains blanks together as one argument.
        const CWString strArguments = u"/Q /Install \"" + strCurrent + u"\"";
        if (!RunPackageInstaller(strArguments, true)) {
            m_strMoreInfo = CWString::FormatNew(
                u"Failed to install using Package Installer.\r\nParameters: %s\r\nError: %d", strArguments, errno);
            return 0;
        }
    } else if (strCommand == u"REG_WA_IN" || strCommand == u"REG_WA_DSP" || strCommand == u"REG_WA_VIS" ||
               strCommand == u"REG_WA_PLUGIN" || strCommand == u"REG_PLUGIN") {
        m_strMoreInfo = CWString::FormatNew(u"Failed to register object.\r\n%s", strCurrent);
        return 0;
    } else if (strCommand == u"REGISTRY") {
        WriteRegistryValue(strParam);
    } else if (strCommand == u"CLOSE_HV" || strCommand == u"START_HV" || strCommand == u"RESTART_HV") {
        // With the flag set the command is skipped but still counts as done, so the installation
        // goes on.
        if (!m_nLeaveMainProgramAlone)
            RunMainProgramAction(strCommand);
    } else if (strCommand == u"UPDATE_SERVICELIST") {
        if (FindMainFrameWindow())
            (void)ExecuteZNFileCommand(u"ServiceUpdate", CWString());
    }
    return 1;
}

int CPackageInstaller::CopyIntoFolder(CWString& strCurrent, CWString& strFolder, const CWString& strFileValue,
                                      const CWString& strCommand, const CWString& strParam)
{
    const CWString strBase = GetPackageBaseFolder();
    // The base folder is the default, kept by a COPY_ command that matches neither the table nor
    // the three special cases below.
    CWString strTarget = strBase;
    for (const SCopyTarget& target : kCopyTargets)
        if (strCommand == target.pszCommand)
            strTarget = strBase + target.pszFolder +
                        (target.bPackageFolder ? MakeSafePath(m_strName, eSafeName) : CWString());
    // These two folders are only filled in here; the containment test below is what turns them
    // down.
    if (strCommand == u"COPY_SYSDIR")
        strTarget = GetSystemFolder();
    else if (strCommand == u"COPY_WINDIR")
        strTarget = GetWindowsFolder();
    else if (strCommand == u"COPY_DIRECTORY")
        strTarget = IsContainedName(strParam) ? strBase + strParam : CWString();
    (void)strTarget.Replace(u"\\", u"/");
    strTarget = WithOneSlash(strTarget);
    // A refused COPY_DIRECTORY parameter left an empty text, which WithOneSlash turned into "/".
    // The base folder itself is allowed by the separate comparison, next to anything inside it.
    if (strTarget == u"/" || !(strTarget == strBase || IsInsideFolder(strTarget, strBase))) {
        m_strMoreInfo = CWString::FormatNew(u"Folder is outside the program's folders.\r\n%s", strTarget);
        return 0;
    }
    std::error_code error;
    fs::create_directories(PathOf(strTarget), error);
    // The pattern stands for the entire current folder. strCurrent stays unchanged, while
    // strFolder moves to the target so that later entries name the installed files.
    if (strFileValue.CompareNoCase(u"*.*") == 0) {
        (void)CopyPackageFolder(strFolder, strTarget, false);
        strFolder = strTarget;
        return 1;
    }
    // An entry that names a full path or address is copied under its own file name.
    const bool bFullPath = strCurrent == strFileValue;
    CWString strName = bFullPath ? GetPathFileName(strFileValue) : strFileValue;
    (void)strName.Replace(u"\\", u"/");
    const CWString strCopy = strTarget + strName;
    // The target folder has passed its test already, but the name can bring path parts of its own,
    // so the joined path is tested as well.
    if (!IsContainedName(strName) || !IsInsideFolder(strCopy, strTarget)) {
        m_strMoreInfo = CWString::FormatNew(u"File is outside the program's folders.\r\n%s", strName);
        return 0;
    }
    if (!CopyFileOver(PathOf(strCurrent), PathOf(strCopy))) {
        m_strMoreInfo = CWString::FormatNew(u"Destination file is in use.\r\n%s", strCopy);
        return 0;
    }
    // From here on the entry's actions work on the installed copy: a REGISTER or RUN after the
    // copy uses this path and not the unpacked file.
    strCurrent = strCopy;
    m_aUninstall.Add(u"F" + strCopy);
    return 1;
}

// Copies the tree below strSource, calling itself for each subfolder. Both folders must end in a
// slash because names are simply appended. A file that cannot be copied is left out of the
// uninstall list and the walk goes on.
int CPackageInstaller::CopyPackageFolder(const CWString& strSource, const CWString& strTarget, bool bMove)
{
    std::error_code error;
    fs::create_directories(PathOf(strTarget), error);
    // The listing is collected before anything is copied or removed, so changes made by the loop
    // cannot disturb the directory iteration.
    std::vector<fs::directory_entry> aEntries;
    for (const fs::directory_entry& entry : fs::directory_iterator(PathOf(strSource), error))
        aEntries.push_back(entry);
    for (const fs::directory_entry& entry : aEntries) {
        const CWString strName = CWString::FromUtf8(entry.path().filename().string());
        // Tested before is_directory, which follows links: otherwise a linked folder would be
        // entered and its contents copied.
        if (entry.is_symlink(error))
            continue;
        if (entry.is_directory(error)) {
            const CWString strSubTarget = strTarget + strName + u"/";
            // The folder is noted before its files, which puts it after them once WriteRecords
            // reverses the list.
            m_aUninstall.Add(u"D" + strSubTarget);
            (void)CopyPackageFolder(strSource + strName + u"/", strSubTarget, bMove);
        } else if (CopyFileOver(entry.path(), PathOf(strTarget + strName))) {
            if (bMove)
                fs::remove(entry.path(), error);
            m_aUninstall.Add(u"F" + strTarget + strName);
        }
    }
    if (bMove)
        fs::remove_all(PathOf(strSource), error);
    return 1;
}

int CPackageInstaller::RunFile(const CWString& strCurrent, const CWString& strParam)
{
    SRunOptions options;
    // "DONTWAIT" is a switch for this function and is not passed on; any other parameter becomes
    // the program's arguments, and the program is then waited for.
    options.m_bWait = strParam != u"DONTWAIT";
    const CWString strArguments = options.m_bWait ? strParam : CWString();
    // A false result without an error text still counts as success; only a run that left a message
    // in m_strError fails the action.
    if (RunProgramWithOptions(strCurrent, strArguments, options) || options.m_strError.IsEmpty())
        return 1;
    m_strMoreInfo = options.m_bWait
                        ? CWString::FormatNew(u"Failed to start process.\r\n%s %s\r\nError: %d", strCurrent, strParam,
                                              errno)
                        : CWString::FormatNew(u"Failed to start process.\r\n%s\r\nError: %d", strCurrent, errno);
    return 0;
}

// The parameter has the form hive|key|value name|data. The action has no failure result: a
// parameter with fewer than four parts, or a key that does not open, writes nothing.
void CPackageInstaller::WriteRegistryValue(const CWString& strParam) const
{
    CWString strText = strParam;
    const CProductInfo* pProduct = GetProductInfo();
    (void)strText.Replace(u"[NameWithVersion]", pProduct ? CWString(pProduct->GetNameWithVersion()) : CWString());
    // Empty parts are kept so that the positions hold: in "hive|key||data" the data is still part
    // 3. Parts after the fourth are ignored.
    CWStringArray aParts;
    (void)aParts.Split(strText.View(), u"|", false, ESplitEmpty::Keep);
    if (aParts.GetCount() < 4)
        return;
    CWString strFolder = GetPackageBaseFolder();
    // The closing slash goes because the placeholder is followed by one in the data:
    // "[PROGRAMPATH]/Help" then has a single slash.
    strFolder.TrimRightSet(u"/");
    CWString strData = aParts[3];
    (void)strData.Replace(u"[PROGRAMPATH]", strFolder);
    (void)strData.Replace(u"<PROGRAMPATH>", strFolder);
    if (auto spKey = OpenRegistrySettingsKey(HiveOf(aParts[0]), aParts[1], kSettingsCreate))
        (void)spKey->WriteString(aParts[2], strData);
}

void CPackageInstaller::RunMainProgramAction(const CWString& strCommand) const
{
    // The installer runs inside the main program: closing it closes this program's frame.
    if (strCommand == u"CLOSE_HV") {
        if (HWND hFrame = FindMainFrameWindow())
            ::PostMessageW(hFrame, WM_CLOSE, 0, 0);
        return;
    }
    if (strCommand == u"START_HV" && !IsMainProgramRunning()) {
        CProductInfo* pProduct = GetProductInfo();
        // The program is started from the install folder, unlike the package files, which live
        // below GetPackageBaseFolder. Without product information a fixed file name is used.
        const CWString strProgram = GetInstallFolder() +
                                    (pProduct ? CWString(pProduct->GetProgramFileName()) : CWString(u"halvora"));
        SRunOptions options;
        (void)RunProgramWithOptions(strProgram, CWString(), options);
    }
    // A running program takes a package's files at once: no restart is ever needed.
}
