/*
 * Does the side work of a zone's playback: moving the interface when a file starts, working out
 * bookmark and play range, launching outside programs, and counting plays and skips at the end.
 * Many calls into the rest of the program go through one shared set of functions that starts out
 * with defaults, so the code here invokes them without testing for empty ones. JumpOnPlay picks a
 * mode from the request or its start file and then acts on the interface mode. FinishUsage reads
 * the zone's usage figures, so it has to run before the zone resets them.
 */
#include "playback/zones/PlaybackUsage.h"

#include <algorithm>

#include "core/NumberText.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/expressions/Expression.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Time.h"
#include "platform/shell/ProgramLaunch.h"
#include "platform/shell/ShellExecute.h"
#include "platform/window/WinUser.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "system/associations/FileTypeSettings.h"
#include "system/files/FileName.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/process/CommandLine.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kUsageJumpAudioSetting = 22;
constexpr int kUsageJumpVideoSetting = 23;
constexpr int kUsageFullScreenNameText = 6;
constexpr int kUsageShowDisplayCommand = 22009;
constexpr int kUsageRestoreWindowCommand = 30004;
constexpr int kUsageMainWindowUIMode = 0;
constexpr int kUsageDefaultUIMode = -2000;
constexpr int kUsageFullScreenDisplay = -995;
constexpr int kUsageInfoRangeStart = 12;
constexpr int kUsageInfoRangeEnd = 13;
constexpr int kUsageShellOpen = 7;
constexpr int kUsageExternalProgram = 8;
constexpr char16_t kUsageStreamPrefix[] = u"d01o://";

// Gives all ten members a callable function; an empty std::function would throw when called.
SPlaybackUsageServices MakeDefaultUsageServices()
{
    SPlaybackUsageServices services;
    services.fnReadFullScreenSetting = [](const CWString&, int nDefault) { return nDefault; };
    services.fnIsDisplayViewShown = [] { return false; };
    services.fnFullScreenShowsPlayingNow = [] { return false; };
    services.fnShowFullScreenPlayingNow = [] {};
    services.fnFileStarted = [](CMediaFile*) {};
    services.fnReportStoreUsage = [](CMediaFile*, bool, int) {};
    services.fnStartProgram = [](const std::vector<std::string>& aArguments) {
        if (aArguments.empty())
            return false;
        std::string strPath = aArguments.front();
        // A bare name is searched on the path, while one with a slash is used as given. The
        // argument vector keeps the name as it was written.
        if (strPath.find('/') == std::string::npos)
            strPath = FindProgramOnPath(strPath);
        pid_t nPid = 0;
        if (strPath.empty() || SpawnProgram(strPath, aArguments, nPid) != 0)
            return false;
        // Without reaping, the finished child would stay as a zombie; doing it in the background
        // spares the caller the wait.
        ReapProgramInBackground(nPid);
        return true;
    };
    services.fnOpenWithShell = [](const CWString& strVerb, const CWString& strPath) {
        const HINSTANCE hResult = ShellExecuteW(nullptr, strVerb.IsEmpty() ? nullptr : strVerb.GetString(),
                                                strPath.GetString(), nullptr, nullptr, SW_SHOWNORMAL);
        return reinterpret_cast<intptr_t>(hResult) > 32;
    };
    services.fnGetSkinUpdates = [](int&) { return false; };
    services.fnSetSkinUpdates = [](int) {};
    return services;
}

SPlaybackUsageServices& UsageServices()
{
    static SPlaybackUsageServices s_services = MakeDefaultUsageServices();
    return s_services;
}

// An empty source leaves the target as it was, which lets a caller set just some of the functions.
template <typename TFunction>
void KeepUsageServiceDefault(TFunction& fnTarget, TFunction& fnSource)
{
    if (fnSource)
        fnTarget = std::move(fnSource);
}

CWString UsageRecordText(CMediaFile* pRecord, const char16_t* pszField)
{
    return pRecord ? pRecord->GetString(pszField) : CWString();
}

// Finds a playlist entry's record by its key; gives null for key -1, a null zone, or a zone
// without playlist or database, so callers must test the result.
CMediaFile* UsageRecordOf(CPlayerZone* pZone, int nFileKey)
{
    CCurPlaylistDB* pPlaylist = pZone ? pZone->GetCPLDB() : nullptr;
    if (nFileKey == -1 || !pPlaylist || !pPlaylist->GetList().GetDatabase())
        return nullptr;
    return pPlaylist->GetList().GetDatabase()->GetFileMap()->GetFile(nFileKey);
}

// The jump mode a request's start file asks for.
int UsageJumpModeFor(const CMediaInfoArray* pRequest, int nUIMode)
{
    CMediaFile* pStart = nullptr;
    if (pRequest && pRequest->GetCount() > 0) {
        // A current index outside the request falls back to its first file.
        const int nCurrent = pRequest->GetCurrent();
        pStart = pRequest->GetFileAt(nCurrent >= 0 && nCurrent < pRequest->GetCount() ? nCurrent : 0);
    }
    const CWString strType = UsageRecordText(pStart, kFieldMediaType);
    const bool bAudio = strType == u"Audio";
    const bool bVideo = strType == u"Video" || strType == u"TV";
    // Images are settled before the settings are looked at, so they ask for the display view in
    // every interface mode.
    if (strType == u"Image")
        return kJumpDisplayView;
    if (!bAudio && !bVideo)
        return kJumpNone;
    const SPlaybackUsageServices& services = UsageServices();
    if (nUIMode == kFullScreenUIMode) {
        const CWString strRow = bAudio ? u"Behavior\\Jump on play (audio)" : u"Behavior\\Jump on play (video)";
        return services.fnReadFullScreenSetting(strRow, bAudio ? kJumpNone : kJumpDisplayView);
    }
    return GetSettingsHelper().GetInt(bAudio ? kUsageJumpAudioSetting : kUsageJumpVideoSetting);
}

// A range part in ms: a number, or a time ("1:05", "0:01:05.5") with ":" between its parts.
int64_t UsageRangeMs(CWString strPart)
{
    strPart.Trim();
    // Text without a colon is already in ms. The clamp turns negative numbers into 0 and keeps the
    // cast within int64_t.
    if (strPart.Find(u':') < 0)
        return static_cast<int64_t>(std::clamp(TextToDouble(strPart), 0.0, 1e15));
    CWStringArray aParts;
    aParts.Split(strPart.View(), u":", true, ESplitEmpty::Keep);
    double dSeconds = 0;
    // Each step shifts the sum one place in base 60: "0:01:05.5" goes 0, 1, 65.5 and ends as 65500
    // ms.
    for (int i = 0; i < aParts.GetCount(); ++i)
        dSeconds = dSeconds * 60 + TextToDouble(aParts[i]);
    // The limit of 1e12 seconds matches the 1e15 ms above; adding 0.5 rounds to the nearest ms.
    return static_cast<int64_t>(std::clamp(dSeconds, 0.0, 1e12) * 1000 + 0.5);
}

// Every "d01o://" (any case) becomes "http://".
void UsageStreamToHttp(CWString& strText)
{
    const char16_t* apszSearch[] = {kUsageStreamPrefix};
    const char16_t* apszReplace[] = {u"http://"};
    strText.ReplaceMulti(apszSearch, apszReplace, 1, ECase::Insensitive);
}

int64_t UsageUnixSeconds()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // FILETIME counts steps of 100 ns from 1601, so the difference to the Unix epoch is divided by
    // ten million to get seconds.
    return static_cast<int64_t>((FileTimeToUInt64(now) - kFileTimeUnixEpoch) / 10000000ULL);
}

} // namespace

void AddPlaybackUsageServices(SPlaybackUsageServices services)
{
    SPlaybackUsageServices& merged = UsageServices();
    KeepUsageServiceDefault(merged.fnReadFullScreenSetting, services.fnReadFullScreenSetting);
    KeepUsageServiceDefault(merged.fnIsDisplayViewShown, services.fnIsDisplayViewShown);
    KeepUsageServiceDefault(merged.fnFullScreenShowsPlayingNow, services.fnFullScreenShowsPlayingNow);
    KeepUsageServiceDefault(merged.fnShowFullScreenPlayingNow, services.fnShowFullScreenPlayingNow);
    KeepUsageServiceDefault(merged.fnFileStarted, services.fnFileStarted);
    KeepUsageServiceDefault(merged.fnReportStoreUsage, services.fnReportStoreUsage);
    KeepUsageServiceDefault(merged.fnStartProgram, services.fnStartProgram);
    KeepUsageServiceDefault(merged.fnOpenWithShell, services.fnOpenWithShell);
    KeepUsageServiceDefault(merged.fnGetSkinUpdates, services.fnGetSkinUpdates);
    KeepUsageServiceDefault(merged.fnSetSkinUpdates, services.fnSetSkinUpdates);
}

void InstallPlaybackUsageServices(SPlaybackUsageServices services)
{
    UsageServices() = MakeDefaultUsageServices();
    AddPlaybackUsageServices(std::move(services));
}

void ResetPlaybackUsageServices()
{
    UsageServices() = MakeDefaultUsageServices();
}

// The order follows the kJump constants. The array isn't emptied first, so an index equals its
// mode just when the array came in empty.
void FillJumpModeNames(CWStringArray& aNames)
{
    aNames.Add(Translate(u"None"));
    aNames.Add(Translate(u"Playing Now"));
    aNames.Add(Translate(u"Playing Now (if multiple files)"));
    aNames.Add(Translate(u"Display View"));
    aNames.Add(CWString::FormatNew(Translate(u"Display View (even in %s)").GetString(),
                                   GetProductText(kUsageFullScreenNameText).GetString()));
}

void JumpOnPlay(CPlayerZone* pZone, const CMediaInfoArray* pRequest, int nJumpType, int nJumpMode)
{
    const SPlayerZoneServices& zoneServices = GetPlayerZoneServices();
    const SPlaybackUsageServices& services = UsageServices();
    const int nUIMode = zoneServices.fnGetUIMode();
    // The request's own mode counts when the jump type asks for it and the mode isn't negative;
    // otherwise the start file's media type decides.
    const int nMode = nJumpMode >= 0 && nJumpType == kJumpTypeRequestMode ? nJumpMode
                                                                          : UsageJumpModeFor(pRequest, nUIMode);
    if (nJumpType == kJumpTypeNever)
        return;
    bool bPlayingNow = false;
    bool bDisplay = false;
    switch (nMode) {
    case kJumpPlayingNow:
        bPlayingNow = true;
        break;
    case kJumpPlayingNowIfMultiple: {
        CCurPlaylistDB* pPlaylist = pZone ? pZone->GetCPLDB() : nullptr;
        bPlayingNow = pPlaylist && pPlaylist->GetList().GetCount() > 1;
        break;
    }
    case kJumpDisplayView:
        // With the display view already up, neither flag is set and the interface stays as it is.
        bDisplay = !services.fnIsDisplayViewShown();
        break;
    case kJumpDisplayViewAlways:
        bDisplay = true;
        break;
    default:
        break;
    }
    if (bDisplay) {
        if (nUIMode == kUsageMainWindowUIMode || nUIMode == kUsageDefaultUIMode) {
            zoneServices.fnSendCommand(kUsageShowDisplayCommand, 2, 0);
        } else if (nUIMode == kFullScreenUIMode) {
            // Full screen gets a posted command with its own display number, and the window
            // commands below are skipped.
            zoneServices.fnPostCommand(kUsageShowDisplayCommand, kUsageFullScreenDisplay);
            return;
        }
    } else if (bPlayingNow) {
        if (nUIMode == kFullScreenUIMode) {
            if (!services.fnFullScreenShowsPlayingNow())
                services.fnShowFullScreenPlayingNow();
            return;
        }
        // A view file count of exactly 1 leaves the current view in place, yet the restore command
        // below still goes out.
        if (zoneServices.fnGetViewFileCount() != 1)
            zoneServices.fnShowPlayingNowView();
    }
    if (nUIMode != kFullScreenUIMode && !bDisplay && bPlayingNow)
        zoneServices.fnSendCommand(kUsageRestoreWindowCommand, 0, 0);
}

// An explicit "yes" or "no" in the record, in upper or lower case, wins over its kind. Other text,
// an empty one included, leaves the decision to the list of kinds below.
CWString GetBookmark(CMediaFile* pRecord)
{
    CWString strBookmark = UsageRecordText(pRecord, kFieldBookmark);
    if (strBookmark.IsEmpty())
        return strBookmark;
    const CWString strUse = UsageRecordText(pRecord, kFieldUseBookmarking);
    if (strUse.CompareNoCase(u"yes") == 0)
        return strBookmark;
    if (strUse.CompareNoCase(u"no") == 0)
        return CWString();
    const CWString strSubType = UsageRecordText(pRecord, u"Media Sub Type");
    const CWString strFileType = UsageRecordText(pRecord, u"File Type");
    const bool bKeeps = IsDVDFilename(UsageRecordText(pRecord, u"Filename")) ||
                        strSubType.CompareNoCase(u"Podcast") == 0 ||
                        UsageRecordText(pRecord, u"Feed URL").IsNotEmpty() ||
                        UsageRecordText(pRecord, kFieldMediaType).CompareNoCase(u"Video") == 0 ||
                        strFileType.CompareNoCase(u"aa") == 0 || strFileType.CompareNoCase(u"m4b") == 0 ||
                        strSubType.CompareNoCase(u"Audiobook") == 0;
    return bKeeps ? strBookmark : CWString();
}

// Both window limits count from the range's start, not from each other. With "60000-180000" and a
// window of 10000 to 30000, the start becomes 70000 and the end 60000 + 30000 = 90000. A window
// end of 200000 would give 260000 and is cut back to 180000.
SPlaybackRange GetPlaybackRange(CMediaFile* pRecord, int nWindowStartMs, int nWindowEndMs)
{
    const CWString strRange = UsageRecordText(pRecord, kFieldPlaybackRange);
    const int nDash = strRange.Find(u'-');
    // Text without a dash is a start alone, and its end stays open at 0.
    const int64_t nRangeStart = UsageRangeMs(nDash < 0 ? strRange : strRange.Left(nDash));
    const int64_t nRangeEnd = nDash < 0 ? 0 : UsageRangeMs(strRange.MidFrom(nDash + 1));
    SPlaybackRange range{nRangeStart, nRangeEnd};
    if (nWindowStartMs > 0)
        range.nStartMs += nWindowStartMs;
    if (nWindowEndMs > 0) {
        range.nEndMs = std::max<int64_t>(nRangeStart, 0) + nWindowEndMs;
        // An open range end is 0, so it must be left out here or the minimum would wipe the
        // window's end.
        if (nRangeEnd > 0)
            range.nEndMs = std::min(range.nEndMs, nRangeEnd);
    }
    return range;
}

void SendPlayingRange(CPlayerZone* pZone)
{
    VXPlaybackEngine* pEngine = pZone ? pZone->GetPlaybackEngine(true) : nullptr;
    if (!pEngine)
        return;
    const SPlaybackRange range = GetPlaybackRange(UsageRecordOf(pZone, pZone->GetUsage().nFileKey),
                                                  pZone->GetWindowStart(), pZone->GetWindowEnd());
    pEngine->SetInfo(kUsageInfoRangeStart, CWString::FormatNew(u"%lld", static_cast<long long>(range.nStartMs)));
    pEngine->SetInfo(kUsageInfoRangeEnd, CWString::FormatNew(u"%lld", static_cast<long long>(range.nEndMs)));
}

bool IsExternalProgramFile(const CFileName& fileName)
{
    const std::unique_ptr<CFileTypeSettings> spType = GetFileTypeSettingsArray()->GetSettingsForFile(
        fileName.GetPackedName());
    if (!spType)
        return false;
    const int nType = spType->GetInt(u"Playback Type");
    return nType == kUsageShellOpen || nType == kUsageExternalProgram;
}

bool RunExternalProgram(CMediaFile* pRecord, const CFileName& fileName)
{
    CLogScope scope(eLogPlayback, u"RunExternalProgram");
    if (!pRecord || fileName.GetPath().IsEmpty())
        return false;
    CWString strPacked = fileName.GetPackedName();
    // The array's size counts the terminating null, hence the minus 1: 8 - 1 = 7 characters are
    // replaced.
    if (strPacked.StartsWith(kUsageStreamPrefix, ECase::Insensitive))
        strPacked.ReplaceRange(0, int(std::size(kUsageStreamPrefix)) - 1, u"http://");
    // The lookup uses the rewritten name, so a stream is matched as an http address.
    const std::unique_ptr<CFileTypeSettings> spType = GetFileTypeSettingsArray()->GetSettingsForFile(strPacked);
    if (!spType)
        return false;
    const SPlaybackUsageServices& services = UsageServices();
    if (spType->GetInt(u"Playback Type") == kUsageExternalProgram) {
        // The argument text is split first and each argument expanded alone, so a value of
        // the record (a title with quotes or blanks) stays one argument and never a command.
        std::vector<std::string> aArguments{spType->GetString(u"External Program Executable").ToUtf8()};
        if (aArguments.front().empty())
            return false;
        CExpression expression(pRecord->GetDatabase());
        for (CWString strArgument : SplitCommandLine(spType->GetString(u"External Program Arguments"))) {
            expression.SetExpression(strArgument);
            strArgument = expression.Evaluate(pRecord);
            // The prefix is replaced after evaluation, because it may come from a field of the
            // record as well as from the setting.
            UsageStreamToHttp(strArgument);
            aArguments.push_back(strArgument.ToUtf8());
        }
        scope.Log(u"starting '%s'", CWString::FromUtf8(aArguments.front()));
        return services.fnStartProgram(aArguments);
    }
    const CWString strPath = fileName.GetPath();
    // The verbs are tried in turn, and the first one that succeeds ends the chain: the default,
    // then open, then edit.
    return services.fnOpenWithShell(CWString(), strPath) || services.fnOpenWithShell(u"open", strPath) ||
           services.fnOpenWithShell(u"edit", strPath);
}

void StartUsage(CPlayerZone* pZone, CMediaFile* pRecord)
{
    (void)pZone;
    if (pRecord)
        UsageServices().fnFileStarted(pRecord);
}

bool CountsAsPlayed(bool bCompleted, int nSecondsPlayed, int nDurationSeconds)
{
    // For 200 seconds the half is 100, so 99 is a skip and 100 a play. The test for more than 0
    // keeps an unplayed file of 0 or 1 second, whose half is 0, from counting as played.
    return bCompleted || (nSecondsPlayed > 0 && nSecondsPlayed >= nDurationSeconds / 2);
}

void FinishUsage(CPlayerZone* pZone, int nFileKey, bool bCompleted)
{
    if (!pZone)
        return;
    pZone->GetPlaybackEngine(true);
    const SZoneUsage& usage = pZone->GetUsage();
    CMediaFile* pRecord = UsageRecordOf(pZone, nFileKey);
    if (!pRecord)
        return;
    const CWString strType = pRecord->GetString(kFieldMediaType);
    // Images and data files aren't counted. A stopped file that never started counts as neither
    // play nor skip, while a completed one is counted even without the started flag.
    if (strType == u"Image" || strType == u"Data" || (!bCompleted && !usage.bStarted))
        return;
    const SPlaybackUsageServices& services = UsageServices();
    const bool bPlayed = CountsAsPlayed(bCompleted, usage.nSecondsPlayed, usage.nDurationSeconds);
    const CWString strNow = CWString::FormatNew(u"%lld", static_cast<long long>(UsageUnixSeconds()));
    if (bPlayed) {
        pRecord->SetInt64(kFieldNumberPlays, pRecord->GetInt64(kFieldNumberPlays) + 1, true);
        pRecord->SetString(kFieldLastPlayed, strNow, true);
    } else {
        pRecord->SetInt64(kFieldSkipCount, pRecord->GetInt64(kFieldSkipCount) + 1, true);
        pRecord->SetString(kFieldLastSkipped, strNow, true);
    }
    // The playlist is told the played verdict, the store the completed flag: a file stopped at two
    // thirds is true for the first and false for the second.
    if (pZone->GetZoneMode() == kZoneModeAutomaticPlaylist)
        pZone->OnAutomaticPlaylistFileFinished(nFileKey, bPlayed);
    if (strType == u"Audio")
        pRecord->ClearField(kFieldUsageReportingInfo, true);
    services.fnReportStoreUsage(pRecord, bCompleted, usage.nSecondsPlayed);
    // A stop after 45 seconds drops the bookmark and one after 60 keeps it. Completion clears it
    // even for a DVD, which is spared just the short-play rule.
    const bool bShort = usage.nSecondsPlayed < kBookmarkMinimumSeconds &&
                        !IsDVDFilename(pRecord->GetString(u"Filename"));
    if (bCompleted || bShort)
        pRecord->ClearField(kFieldBookmark, true);
}

// The value found is saved before updates are set to 0, and the destructor puts it back, so the
// object's lifetime marks the pause.
CSkinUpdateSuspension::CSkinUpdateSuspension()
{
    const SPlaybackUsageServices& services = UsageServices();
    m_bEngine = services.fnGetSkinUpdates(m_nSaved);
    if (m_bEngine)
        services.fnSetSkinUpdates(0);
    else
        m_nSaved = 1;
}

CSkinUpdateSuspension::~CSkinUpdateSuspension()
{
    if (m_bEngine)
        UsageServices().fnSetSkinUpdates(m_nSaved);
}
