/*
 * Fetches update information, compares it with the installed versions and starts a separate
 * installer helper when something is offered. CheckForUpdatesNow puts a check thread under the
 * tools core; its Check downloads the text, ParseUpdateInformation fills a CUpdateInfo, and the
 * text is saved to a file whose path the helper receives. aEntries holds what was found, aOffered
 * what is to be installed. ReadInstalledVersions writes the installed versions to the Plugins
 * settings key and MarkNeededUpdates reads them back, so that order must stay. Message boxes of
 * the thread are posted to the UI thread.
 */
#include "dialogs/updates/UpdateCheck.h"

#include <sys/stat.h>

#include <memory>
#include <utility>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/frame/LoaderThread.h"
#include "core/NumberText.h"
#include "platform/window/UiThread.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/folders/VersionInfo.h"
#include "system/log/LogScope.h"
#include "system/net/DownloadJob.h"
#include "system/process/RunProgram.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlDocument.h"
#include "ui/main/handlers/HandlerServices.h"

namespace {

// Used both as the thread's own stop timeout and for the wait in its destructor.
constexpr int kStopTimeoutMs = 5000;
constexpr int kProductNameText = 5;
constexpr int kUpdateAddressString = 3;
constexpr char16_t kPluginsKey[] = u"Plugins";
constexpr int kCheckForNewVersionSetting = 0;
constexpr int kLoaderUpdateCheckAction = 17;
// Our companion modules, which carry the program's own version.
constexpr const char16_t* kModuleNames[] = {u"VXTools", u"VXReader", u"VXImage", u"VXPlayer"};

bool FileExists(const CWString& strPath)
{
    struct stat info {};
    return stat(strPath.ToUtf8().c_str(), &info) == 0;
}

// The text between the markers, trimmed; empty when either is missing.
CWString GetMarkedBlock(const CWString& strText, const char16_t* pszBegin, const char16_t* pszEnd)
{
    const int nBegin = strText.Find(pszBegin);
    if (nBegin < 0)
        return CWString();
    const int nStart = nBegin + static_cast<int>(std::char_traits<char16_t>::length(pszBegin));
    // The search starts behind the begin marker, so an end marker that stands earlier in the text
    // is not taken.
    const int nEnd = strText.Find(pszEnd, nStart);
    if (nEnd < 0)
        return CWString();
    CWString strBlock = strText.Mid(nStart, nEnd - nStart);
    strBlock.Trim();
    return strBlock;
}

// Goes into both lists at once and already marked as needed, because IsEmbeddedFileNewer has made
// the decision that MarkNeededUpdates makes for the XML entries.
void AddDataFileEntry(CUpdateInfo& info, const CWString& strBlock, const CWString& strName,
                      const CWString& strDescription)
{
    CUpdateEntry entry;
    entry.strName = strName;
    entry.strDescription = strDescription;
    // Counts two bytes for each UTF-16 unit and rounds down: 5120 units give 10KB, and fewer than
    // 512 give 0KB.
    entry.strSize = IntToText(2 * strBlock.GetLength() / 1024) + u"KB";
    entry.strContent = strBlock;
    entry.bNeeded = 1;
    info.aEntries.push_back(entry);
    info.aOffered.push_back(entry);
}

int ReadIntAttribute(const CXmlElementView& element, std::string_view svName)
{
    return ParseLeadingInt(element.GetAttribute(svName).View());
}

// Leaves bNeeded alone: whether the entry is needed is decided later, in MarkNeededUpdates, once
// the whole list is read.
CUpdateEntry ReadEntry(const CXmlElementView& element, const CWString& strGroup)
{
    CUpdateEntry entry;
    entry.strName = element.GetAttribute("Name");
    entry.nVersion = ParseVersionNumber(element.GetAttribute("Version"));
    entry.nMinVersion = ParseVersionNumber(element.GetAttribute("MinVersion"));
    entry.bSingleUpdate = ReadIntAttribute(element, "SingleUpdate");
    entry.bRequired = ReadIntAttribute(element, "Required");
    entry.bSilent = ReadIntAttribute(element, "Silent");
    entry.bSpecialHandling = ReadIntAttribute(element, "SpecialHandling");
    entry.strDescription = element.FirstChild("Description").GetData();
    if (entry.strDescription.IsEmpty())
        entry.strDescription = Translate(u"New version.");
    entry.strInfoUrl = element.FirstChild("InfoURL").GetData();
    entry.strSize = element.GetAttribute("Size") + u"KB";
    entry.strType = element.GetAttribute("Type");
    entry.strUrl = element.FirstChild("URL").GetData();
    entry.strGroup = strGroup;
    entry.strSha256 = element.GetAttribute("SHA256");
    return entry;
}

void ReadUpdateXml(CUpdateInfo& info, const CWString& strXml, const CWString& strGroupFilter)
{
    // A text that does not parse, another root name or another format version leaves info as it
    // was, without an error to the caller.
    CXmlDocument document;
    if (!document.Parse(strXml))
        return;
    const CXmlElementView root = document.GetRootView();
    if (!root.NameIs("ZNUpdateInfo")) // names compare ignoring case
        return;
    int nEnd = 0;
    const CWString strVersion = root.GetAttribute("version");
    // Version 1 and 1.0 are both accepted, 1.1 is not.
    if (TextToDouble(strVersion, &nEnd) != 1.0 || nEnd == 0)
        return;
    root.ForEachChild([&](const CXmlElementView& group) {
        const CWString strGroup = group.GetName();
        // An empty filter takes the entries of every group; otherwise only the group of that name
        // counts, in any case.
        if (!strGroupFilter.IsEmpty() && strGroup.CompareNoCase(strGroupFilter.View()) != 0)
            return;
        for (CXmlElementView entry = group.FirstChild("Entry"); entry; entry = entry.NextSibling("Entry"))
            info.aEntries.push_back(ReadEntry(entry, strGroup));
    });
}

void ReportInstallation(int nExitCode)
{
    // Runs on the check's thread. The box is shown later on the UI thread, so the text is captured
    // by value. It does not go through Tell and so appears after an unprompted check too.
    const CWString strResult = GetUpdateInstallResultText(nExitCode);
    LogLine(eLogGeneral, u"CUpdateCheckThread::Thread", u"Installer helper ended with exit code %d: %s", nExitCode,
            strResult);
    (void)PostToUiThread([strResult] { ShowMessageBox(strResult, Translate(u"Check for Updates")); });
}

} // namespace

CWString GetUpdateInstallResultText(int nExitCode)
{
    switch (nExitCode) {
    case eUpdateExitInstalled:
        return Translate(u"The updates were installed.");
    case eUpdateExitNotVerified:
        return Translate(u"The update was not installed: a downloaded file does not match its SHA-256, so it "
                         u"may have been altered.");
    case eUpdateExitNotDownloaded:
        return Translate(u"The update was not installed: it could not be downloaded.");
    case eUpdateExitUnreadable:
        return Translate(u"The update was not installed: the update information could not be read.");
    default:
        // The code is put into the text, as it is the only hint to a failure without a wording of
        // its own.
        return CWString::FormatNew(Translate(u"The update was not installed (installer error %d).").GetString(),
                                   nExitCode);
    }
}

bool IsUpdateAddressAllowed(const CWString& strUrl)
{
    if (strUrl.StartsWith(u"https://", ECase::Insensitive))
        return true;
    for (const char16_t* pszLoopback : {u"http://127.0.0.1:", u"http://127.0.0.1/", u"http://localhost:"})
        if (strUrl.StartsWith(pszLoopback, ECase::Insensitive))
            return true;
    return false;
}

double GetXmlRootVersion(const CWString& strText, const CWString& strRoot)
{
    CXmlDocument document;
    // Text that does not parse or lacks the root counts as version 0.0, which IsEmbeddedFileNewer
    // relies on.
    if (!document.Parse(strText) || !document.FindElement(strRoot))
        return 0.0;
    return TextToDouble(document.GetAttribute(u"version"));
}

bool IsEmbeddedFileNewer(const CWString& strBlock, const CWString& strRoot, const CWString& strFileName)
{
    if (strBlock.IsEmpty())
        return false;
    CWString strPath = FindDataFile(strFileName);
    // Without a data file found by name, the comparison uses the default copy in the install
    // folder.
    if (strPath.IsEmpty())
        strPath = GetInstallFolder() + u"Data/Default Resources/" + strFileName;
    const CWString strInstalled = LoadTextFromFileOrUrl(strPath);
    // Equal versions are not newer: 1.2 against 1.3 is, 1.3 against 1.3 is not. An installed file
    // that cannot be parsed counts as 0.0, so a block with a positive version replaces it.
    // Comparing as float ignores differences below that precision.
    return static_cast<float>(GetXmlRootVersion(strInstalled, strRoot)) <
           static_cast<float>(GetXmlRootVersion(strBlock, strRoot));
}

int ReadInstalledVersions(CUpdateInfo& info)
{
    info.nOwnVersion = CVersionInfo::GetOwnVersion();
    // The result is 1 here as well; callers have to test nOwnVersion to learn that the version is
    // unknown.
    if (info.nOwnVersion == 0)
        return 1;
    CSettingsKey key;
    if (!key.Open(kPluginsKey, kSettingsCreate))
        return 1;
    const CWString strVersion = FormatVersionNumber(info.nOwnVersion);
    (void)key.WriteString(GetProductText(kProductNameText, false), strVersion);
    // The modules carry no version of their own here: one whose .so file exists is recorded with
    // the program's version.
    for (const char16_t* pszModule : kModuleNames)
        if (FileExists(GetInstallFolder() + pszModule + u".so"))
            (void)key.WriteString(pszModule, strVersion);
    return 1;
}

void MarkNeededUpdates(CUpdateInfo& info)
{
    CSettingsKey key;
    if (!key.Open(kPluginsKey))
        return;
    // An entry is matched by name with a recorded value, so one that has no value under the key is
    // not marked. With 5.0 recorded and 5.0 as the program's version, an entry of 5.1 with a
    // minimum of 4.0 is needed; with a minimum of 5.1 it is not.
    for (const CWString& strName : key.GetValueNames()) {
        const uint64_t nInstalled = ParseVersionNumber(key.ReadString(strName));
        for (CUpdateEntry& entry : info.aEntries)
            if (!entry.bSpecialHandling && entry.strName.CompareNoCase(strName.View()) == 0 &&
                nInstalled < entry.nVersion && entry.nMinVersion <= info.nOwnVersion)
                entry.bNeeded = 1;
    }
}

int ParseUpdateInformation(CUpdateInfo& info, const CWString& strText, const CWString& strGroupFilter)
{
    (void)ReadInstalledVersions(info);
    // Without the program's own version nothing can be compared. This is the only case that gives
    // 0.
    if (info.nOwnVersion == 0)
        return 0;
    CWString strAll = strText;
    // Line ends are widened only when the text has no carriage return at all; otherwise existing
    // pairs would become two returns and a line feed.
    if (strAll.Find(u'\r') < 0)
        (void)strAll.Replace(u"\n", u"\r\n");
    // Both lists are emptied, so the same CUpdateInfo can be used for another text.
    info.aEntries.clear();
    info.aOffered.clear();

    const CWString strPdt = GetMarkedBlock(strAll, u"<!-- begin PDT -->", u"<!-- end PDT -->");
    if (IsEmbeddedFileNewer(strPdt, u"PDT", u"PDT.xml"))
        AddDataFileEntry(info, strPdt, u"PDT", Translate(u"Latest portable device information."));
    const CWString strTypes = GetMarkedBlock(strAll, u"<!-- begin file associations -->",
                                             u"<!-- end file associations -->");
    if (IsEmbeddedFileNewer(strTypes, u"FileAssociations", u"FileAssociations.xml"))
        AddDataFileEntry(info, strTypes, Translate(u"Supported file types"),
                         Translate(u"Latest information about supported file types."));

    // The entries before this index are the embedded data files, which are already in aOffered;
    // the loop below starts behind them so as not to offer them twice.
    const size_t nDataFiles = info.aEntries.size();
    const CWString strXml = GetMarkedBlock(strAll, u"<!-- begin update information -->",
                                           u"<!-- end update information -->");
    // Without the markers the whole text is taken as the XML document.
    ReadUpdateXml(info, strXml.IsEmpty() ? strAll : strXml, strGroupFilter);
    MarkNeededUpdates(info);
    for (size_t i = nDataFiles; i < info.aEntries.size(); ++i)
        if (info.aEntries[i].bNeeded)
            info.aOffered.push_back(info.aEntries[i]);
    // The first offered entry that must be installed alone pushes out the rest: of A, B (single)
    // and C only B remains, and the others wait for a later check.
    for (const CUpdateEntry& entry : info.aOffered)
        if (entry.bSingleUpdate) {
            // The copy is needed because the assignment destroys the element that entry refers to.
            // It also invalidates the loop's iterators, hence the break.
            const CUpdateEntry single = entry;
            info.aOffered = {single};
            break;
        }
    return 1;
}

// ---- CUpdateCheckThread

CUpdateCheckThread::CUpdateCheckThread(const CWString& strUrl, FSpecialUpdateEntry fnSpecial, bool bTellUser)
    : m_strUrl(strUrl), m_fnSpecial(std::move(fnSpecial)), m_bTellUser(bTellUser)
{
    // Set before Start, as the thread may run at once; the members it uses are initialized by
    // then.
    m_nStopTimeout = kStopTimeoutMs;
    (void)Start(THREAD_PRIORITY_LOWEST);
}

CUpdateCheckThread::~CUpdateCheckThread()
{
    // The thread is stopped here, while the members that Check uses still exist.
    Stop(kStopTimeoutMs);
}

void CUpdateCheckThread::SetStopFlag(BOOL bStop)
{
    // A running download watches m_nCancel, not the base class's flag, so both have to be set for
    // a stop to take effect during the transfer.
    m_nCancel.store(bStop ? 1 : 0);
    CThread::SetStopFlag(bStop);
}

// The helper's exit code; -1 when it could not be started or the check was stopped first.
int CUpdateCheckThread::RunUpdateInstaller(const CWString& strUpdateFile)
{
    SRunOptions options;
    options.m_bWait = true;
    // The wait for the helper also watches the thread's wake event, so that a stop does not have
    // to wait for the installation to end.
    options.m_hCancelEvent = GetWakeEvent();
    // The path is put in quotes because the temporary folder's name may contain blanks.
    if (!RunProgramWithOptions(GetInstallFolder() + kPackageInstallerName, u"/Q /Update \"" + strUpdateFile + u"\"",
                               options))
        return -1;
    return options.m_nExitCode;
}

int CUpdateCheckThread::Thread()
{
    const int nResult = Check();
    // A check the tools core holds leaves its running tools when it ends: else the program's
    // exit would still ask to stop it.
    CThread* pSelf = this;
    (void)PostToUiThread([pSelf] {
        if (CHVToolsCore* pTools = GetToolsCore())
            (void)pTools->RemoveWorkerThread(pSelf);
    });
    return nResult;
}

int CUpdateCheckThread::Tell(const CWString& strText)
{
    // A check nobody asked for stays silent, and so does one being stopped; Check therefore needs
    // no separate case for a stop in its failure messages. The constant 0 lets Check return a
    // message and its failure in one statement.
    if (!m_bTellUser || IsStopRequested())
        return 0;
    m_strTold = strText;
    (void)PostToUiThread([strText] { ShowMessageBox(strText, Translate(u"Check for Updates")); });
    return 0;
}

int CUpdateCheckThread::Check()
{
    CLogScope scope(eLogGeneral, u"CUpdateCheckThread::Thread");
    // Tested before the network is used, since without the helper an offered update could not be
    // installed.
    if (!FileExists(GetInstallFolder() + kPackageInstallerName))
        return Tell(Translate(u"Updates cannot be checked: the package installer is not installed beside the "
                              u"program."));
    const CWString strUrl = m_strUrl.IsEmpty() ? GetProductString(kUpdateAddressString) : m_strUrl;
    // Covers both the given address and the product's own, before a request is made.
    if (!IsUpdateAddressAllowed(strUrl)) {
        scope.Log(u"Not fetched: the update address is not https");
        return Tell(CWString::FormatNew(
            Translate(u"Updates were not checked: they are fetched only over https, and %s is not.").GetString(),
            strUrl.GetString()));
    }
    CWString strText;
    // The job gets the address of m_nCancel, which SetStopFlag sets from another thread.
    CDownloadJob job(&m_nCancel);
    if (job.DownloadText(strUrl, strText, 2) != 0 || IsStopRequested())
        return Tell(CWString::FormatNew(Translate(u"Updates could not be checked: %s cannot be reached.").GetString(),
                                        strUrl.GetString()));
    CUpdateInfo info;
    if (!ParseUpdateInformation(info, strText, CWString()) || IsStopRequested())
        return Tell(CWString::FormatNew(
            Translate(u"Updates could not be checked: %s did not answer with update information.").GetString(),
            strUrl.GetString()));
    if (!info.aOffered.empty()) {
        // The file holds the downloaded text as a whole, not just the offered entries, so the
        // helper reads the update information for itself.
        const CWString strPath = GetTempFolder() + kUpdateFileName;
        scope.Log(u"%d updates offered", static_cast<int>(info.aOffered.size()));
        if (SaveTextFile(strText, strPath, eTextFileUtf8)) {
            // Blocks this thread until the helper ends or the check is stopped. Exit codes from 0
            // up are reported to the user; -1 is only logged, and not even that after a stop.
            const int nExitCode = RunUpdateInstaller(strPath);
            if (nExitCode >= 0)
                ReportInstallation(nExitCode);
            else if (!IsStopRequested())
                scope.Log(u"The installer helper could not be started");
        }
    } else {
        // Entries with special handling get their turn only when nothing is offered for
        // installation; MarkNeededUpdates has left them out of the offer.
        if (m_fnSpecial)
            for (const CUpdateEntry& entry : info.aEntries)
                if (entry.bSpecialHandling)
                    m_fnSpecial(entry);
        (void)Tell(
            CWString::FormatNew(Translate(u"%s is up to date.").GetString(), GetProductDisplayName().GetString()));
    }
    // Set when the check has run to its end, with or without an offer; the earlier returns through
    // Tell leave it unset.
    m_nResult.store(1);
    return 1;
}

// ---- Entries the program handles itself

void HandleSpecialUpdateEntry(const CUpdateEntry& entry)
{
    // Called from Check, so this runs on the check's thread and not on the UI thread. Entries of
    // other names are ignored.
    if (entry.strName.CompareNoCase(kStoreDataUpdateEntry) != 0)
        return;
    CHVToolsCore* pTools = GetToolsCore();
    CStoreManagerTool* pStores = pTools ? pTools->GetStoreManager(true) : nullptr;
    if (!pStores)
        return;
    // The first part of the version is the store data's latest version.
    const int nLatest = static_cast<int>((entry.nVersion >> 48) & 0xFFFF);
    // The first part sits in the top 16 bits: 0x0007000100000000 shifted right by 48 gives 7.
    LogLine(eLogGeneral, u"CUpdateCheckThread::Thread", u"Store data: latest version %d", nLatest);
    pStores->UpdateStoreData(kStoreDataUpdateStore, nLatest, entry.strUrl);
}

// ---- Start-up

void CheckForUpdatesIfDue()
{
    // "Startup - Check For New Version": counted tokens, whether to check and the interval in days.
    CWString strSetting = GetSettingsHelper().GetString(kCheckForNewVersionSetting);
    // Each read removes its token from the text, so the next one finds the days. The order of the
    // two reads is the order in the setting.
    if (strSetting.ReadCountedInt(ETokenRead::Remove) != 1)
        return;
    const int nDays = strSetting.ReadCountedInt(ETokenRead::Remove);
    // Asked only after the setting has allowed the check, so a switched-off check does not touch
    // the interval.
    if (!CheckIntervalElapsed(u"UpdatedCheckForUpdates", nDays, true))
        return;
    CheckForUpdatesNow();
}

void CheckForUpdatesNow(bool bTellUser)
{
    CWString strUrl;
    {
        // The inner block closes the key before a message box can hold up this function. If the
        // key cannot be opened, strUrl stays empty and is treated as no address.
        CSettingsKey key;
        if (key.Open(kPreferencesKeyName))
            strUrl = key.ReadString(kUpdateAddressSetting, GetProductString(kUpdateAddressString));
    }
    if (strUrl.IsEmpty()) {
        LogLine(eLogGeneral, u"CheckForUpdatesNow", u"No update address: nothing to check");
        if (bTellUser)
            ShowMessageBox(CWString::FormatNew(Translate(u"Updates cannot be checked: no update address is set (the "
                                                         u"setting \"%s\").")
                                                   .GetString(),
                                               kUpdateAddressSetting),
                           Translate(u"Check for Updates"));
        return;
    }
    LogLine(eLogGeneral, u"CheckForUpdatesNow", u"Checking for updates");
    // The tools core keeps the check with its other workers and stops it at shutdown.
    (void)PostToUiThread([strUrl, bTellUser] {
        // The tools core takes over the object when AddWorkerThread succeeds. If there is no core
        // or it refuses, the pointer is wrapped and handed to StopAndDelete, so that the check
        // does not run on without an owner.
        auto* pCheck = new CUpdateChecker(strUrl, HandleSpecialUpdateEntry, bTellUser);
        CHVToolsCore* pTools = GetToolsCore();
        if (!pTools || !pTools->AddWorkerThread(pCheck, u"Update Check"))
            CThread::StopAndDelete(std::unique_ptr<CThread>(pCheck));
    });
}

void InstallUpdateCheck()
{
    // Help > "Check for Updates...": at once, whatever the interval.
    SetHandlerToolOpener(EHandlerTool::UpdateCheck, [](const std::vector<SHandlerFile>&) {
        // Passing true makes the result visible, including the message that the program is up to
        // date.
        CheckForUpdatesNow(true);
        return true;
    });
    AddLoaderActionHook([](int nAction) {
        // The hook receives the loader's other actions as well and ignores them.
        if (nAction == kLoaderUpdateCheckAction)
            CheckForUpdatesIfDue();
    });
}
