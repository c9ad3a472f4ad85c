/*
 * Runs the queue that rips CD tracks into temporary waves and has them encoded, within limits for
 * simultaneous reading, encoding and both together. AddTracks splits a list by drive, and AddDisc
 * makes the tasks of each disc, which carry their own copy of the settings. Start or Continue asks
 * about disk space and long paths, then ProcessQueue starts whatever the limits allow. The tasks
 * report back through OnTaskEvent, ScheduleAndNotify and Notify; the first two can run
 * ProcessQueue again, until nothing is left and the callback gets RIP_EVENT_ALL_DONE. ProcessQueue
 * runs with m_lock held, while questions to the user are asked without it.
 */
#include "disc/rip/RipQueue.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>

#include "app/core/HVCore.h"
#include "disc/rip/RipOptions.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Time.h"
#include "platform/media/SoundPlayer.h"
#include "playback/zones/PlayerCore.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "tools/coverart/CoverArtBackgroundThread.h"
#include "tools/tagging/FilePathRules.h"
#include "ui/main/options/FileLocationPage.h"

namespace {

constexpr int kMaxRulePath = 259;
constexpr int kDeleteTries = 10;
constexpr int kMaxOutputPathUnits = 256;

// The folder itself, or its nearest existing parent: the music folder may not exist yet.
CWString GetExistingFolder(const CWString& strFolder)
{
    CWString strPath = strFolder;
    // Climbs one level per round, the closing slash being cut first so that the last folder name
    // can go. With only /music existing, /music/new/cd ends at /music; the length test stops the
    // climb at the root or at an empty path.
    while (strPath.GetLength() > 1 && !FolderExists(strPath)) {
        strPath.TrimRightSet(u"/");
        strPath = GetPathFolder(strPath);
    }
    return strPath;
}

// The track's folder without its closing slash serves as the drive's name. The max keeps the
// length from becoming -1 for a file name without a folder, which gives an empty name.
CWString DriveOf(const CWString& strFileName)
{
    return GetPathFolder(strFileName).Left(std::max(0, GetPathFolder(strFileName).GetLength() - 1));
}

// May hold up its caller for about a second, ten tries with 100 ms after each failure, and then
// leaves the file where it is.
void DeleteWithRetries(const CWString& strFile)
{
    // Tasks of a disc the user declined never got file names, so an empty name is normal here.
    if (strFile.IsEmpty() || !FileExists(strFile))
        return;
    for (int i = 0; i < kDeleteTries && ::unlink(strFile.ToUtf8().c_str()) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// Before a drive ejects: the zones playing one of its tracks stop when the user agrees.
bool ConfirmEject(const CWString& strDrive)
{
    // Without a player nothing can be playing, so the eject needs no question.
    CHVPlayerCore* pPlayer = GetPlayerCore();
    return !pPlayer ||
           pPlayer->StopZonesPlayingDisc(
               strDrive,
               Translate(u"A track is currently playing on the disc about to be ejected. Continue with the eject?"));
}

// Depends on the order of the enumerators: pending, ripping, normalizing, ready to encode and
// encoding must lie in this range, complete and failed outside it.
bool IsActive(int nState)
{
    return nState >= eRipPending && nState <= eRipEncoding;
}

} // namespace

CRipQueue::CRipQueue(Callback fnCallback, void* pUser) : m_fnCallback(fnCallback), m_pUser(pUser)
{
}

CRipQueue::~CRipQueue()
{
    std::lock_guard lock(m_lock);
    // Set before the tasks are told to stop, so that events arriving from then on return early
    // instead of waiting for the lock or starting further tasks.
    m_bCancelled = true;
    for (auto& spTask : m_aspTasks)
        spTask->Cancel();
    m_aspTasks.clear();
}

// Called for each disc added. The limits, the sound and the log option belong to the whole queue,
// so the values read for the newest disc also govern the tasks already waiting.
void CRipQueue::ReadSettings(const CRipOptionsPage& options)
{
    m_nMaxRipping = options.nMaxRipping;
    m_nMaxEncoding = options.nMaxEncoding;
    m_nMaxCombined = options.nMaxCombined;
    m_strCueTemplate = options.GetCueFilenameTemplate();
    m_bSecureLog = options.bSecureLog;
    m_bEjectAfterRip = GetSettingsHelper().GetInt(kRipEjectId) != 0;
    m_bGetCoverArt = GetSettingsHelper().GetInt(kRipCoverArtId) != 0;
    m_bPlaySound = GetSettingsHelper().GetInt(kRipPlaySoundId) != 0;
    m_strSoundFile = GetSettingsHelper().GetString(kRipSoundFileId);
}

// True only when every track lacks artist, album and genre and still has a name such as "Track 3".
// One filled field, or a name that is empty or begins otherwise, makes the disc count as tagged;
// an empty list raises no question either.
bool CRipQueue::HasNoTagInformation(const CMediaInfoArray& tracks)
{
    if (tracks.GetCount() == 0)
        return false;
    for (int i = 0; i < tracks.GetCount(); ++i) {
        for (const char16_t* pszField : {u"Artist", u"Album", u"Genre"}) {
            if (tracks.GetFieldByNameAt(i, pszField).IsNotEmpty())
                return false;
        }
        if (!tracks.GetFieldByNameAt(i, u"Name").StartsWith(u"Track ", ECase::Sensitive))
            return false;
    }
    return true;
}

// Changes the caller's list: tracks that are already queued are taken out of it. The result is
// true when at least one disc was accepted or when nothing new was left to add.
bool CRipQueue::AddTracks(CMediaInfoArray& list, bool bCueFiles, bool bReset, bool bRetry)
{
    // Has to run before the check for queued tracks, which would otherwise find the failed tasks
    // and drop the very tracks to be tried again.
    if (bRetry)
        PurgeStaleJobs();
    std::vector<CWString> astrDrives;
    {
        std::lock_guard lock(m_lock);
        if (bReset) {
            m_aspTasks.clear();
            m_busyDrives.clear();
        }
        // Goes backwards because removing an entry moves up those behind it.
        for (int i = list.GetCount() - 1; i >= 0; --i) {
            const int nKey = list.GetKeyAt(i);
            // The task's state does not matter: a track that is complete or failed still counts as
            // queued until a reset or a retry removes its task.
            const bool bQueued = std::any_of(m_aspTasks.begin(), m_aspTasks.end(), [&](const auto& spTask) {
                return spTask->settings.tracks.FindKey(nKey) >= 0;
            });
            if (bQueued)
                (void)list.RemoveAt(i);
        }
        if (list.GetCount() == 0)
            return true;
        for (int i = 0; i < list.GetCount(); ++i) {
            const CWString strDrive = DriveOf(list.GetFieldByNameAt(i, u"Filename"));
            if (std::find(astrDrives.begin(), astrDrives.end(), strDrive) == astrDrives.end())
                astrDrives.push_back(strDrive);
        }
        std::erase_if(m_aspTasks, [&](const auto& spTask) {
            return spTask->state == eRipPending &&
                   std::find(astrDrives.begin(), astrDrives.end(), spTask->drive) != astrDrives.end();
        });
    }
    bool bAccepted = false;
    // Outside the lock, because AddDisc may put questions to the user.
    for (const CWString& strDrive : astrDrives) {
        CMediaInfoArray disc(list.GetDatabase());
        for (int i = 0; i < list.GetCount(); ++i) {
            if (DriveOf(list.GetFieldByNameAt(i, u"Filename")) == strDrive)
                disc.Append(list.GetKeyAt(i));
        }
        // AddDisc stands on the left of the || so that it runs for each drive, even after an
        // earlier disc was accepted.
        bAccepted = AddDisc(disc, strDrive, bCueFiles) || bAccepted;
    }
    return bAccepted;
}

// Removes whole jobs in which all tasks are pending or all have failed. A job with two failed
// tracks and one complete stays, as does one that is partly under way.
void CRipQueue::PurgeStaleJobs()
{
    std::lock_guard lock(m_lock);
    // The keys are copied out first because the loop below erases from m_aspTasks.
    std::vector<CWString> astrKeys;
    for (const auto& spTask : m_aspTasks) {
        if (std::find(astrKeys.begin(), astrKeys.end(), spTask->settings.jobKey) == astrKeys.end())
            astrKeys.push_back(spTask->settings.jobKey);
    }
    for (const CWString& strKey : astrKeys) {
        bool bAllPending = true, bAllFailed = true;
        for (const auto& spTask : m_aspTasks) {
            if (spTask->settings.jobKey.CompareNoCase(strKey.View()) != 0)
                continue;
            bAllPending = bAllPending && spTask->state == eRipPending;
            bAllFailed = bAllFailed && spTask->state == eRipFailed;
        }
        if (bAllPending || bAllFailed)
            std::erase_if(m_aspTasks, [&](const auto& spTask) {
                return spTask->settings.jobKey.CompareNoCase(strKey.View()) == 0;
            });
    }
}

// Builds the tasks of one disc apart from the queue and adds them in one go at the end, so a
// folder that cannot be used leaves the queue without a half-added disc. False for a declined disc
// too, although its tasks are added.
bool CRipQueue::AddDisc(CMediaInfoArray& tracks, const CWString& strDrive, bool bCueFiles)
{
    bool bRefuse = false;
    if (HasNoTagInformation(tracks)) {
        const CWString strText = CWString::FormatNew(
            Translate(u"No tag information for the CD in drive %s was found.\r\nDo you still want to rip this CD?")
                .GetString(),
            strDrive);
        bRefuse = AskMessageBox(strText, Translate(u"Confirm Action"), MB_YESNO, IDYES) != IDYES;
    }
    CRipOptionsPage options;
    // Refers to the manager owned by options, which therefore has to live as long as the loop
    // below uses it.
    CEncoderManager& encoders = options.GetEncoders();
    ReadSettings(options);
    // Shared by all the tasks of this disc. The tick count sets a later disc in the same drive
    // apart, which cover art, secure logs and ejecting rely on.
    const CWString strJobKey = CWString::FormatNew(u"%s %u", strDrive, static_cast<unsigned>(GetTickCount()));
    std::vector<std::unique_ptr<CRipTask>> aspNew;
    // With cue files the whole disc becomes one task and one output file; otherwise 12 tracks make
    // 12 tasks.
    const int nTaskCount = bCueFiles ? 1 : tracks.GetCount();
    for (int t = 0; t < nTaskCount; ++t) {
        auto spTask = std::make_unique<CRipTask>(*this);
        CRipTaskSettings& settings = spTask->settings;
        if (bCueFiles)
            settings.tracks.Append(tracks);
        else
            settings.tracks.Append(tracks.GetKeyAt(t));
        // ProcessQueue passes over failed tasks, so those of a declined disc are listed but never
        // started.
        spTask->state = bRefuse ? eRipFailed : eRipPending;
        settings.encoderName = encoders.GetCurrentEncoderName();
        settings.encoderExt = encoders.GetCurrentEncoderExt();
        settings.wavOutput = encoders.IsUncompressedWavOutput() != 0;
        // "Encode on-the-fly while ripping" with an encoder that takes sample buffers.
        settings.bufferInput = encoders.SupportsBufferInput() != 0;
        settings.normalizeLevel = encoders.GetNormalizationEnabled() ? encoders.GetNormalizationLevel() : 0;
        settings.deleteWave = encoders.GetDeleteWaveFiles();
        settings.analyzeAudio = GetSettingsHelper().GetInt(kRipAnalyzeAudioId) != 0;
        settings.jobKey = strJobKey;
        settings.readerMode = options.GetCopyModeForDrive(strDrive);
        settings.readSpeed = options.GetReadSpeedForDrive(strDrive);
        settings.volume = options.nVolume;
        settings.overwrite = options.bOverwrite;
        spTask->drive = strDrive;
        aspNew.push_back(std::move(spTask));
    }
    // A declined disc keeps its tasks, Failed, to show the refusal per track; it gets no files.
    for (auto& spTask : aspNew) {
        if (!bRefuse && !PrepareTaskFiles(*spTask)) {
            ShowMessageBox(Translate(u"The output directory could not be created for one or more files.\r\n\r\n") +
                               Translate(u"Please double-check the output directory in the ripping options."),
                           Translate(u"Information"));
            return false;
        }
    }
    // Taken only now, after the message boxes and the work on the folders.
    std::lock_guard lock(m_lock);
    for (auto& spTask : aspNew)
        m_aspTasks.push_back(std::move(spTask));
    return !bRefuse;
}

// Settles the temporary, final and cue names before the rip starts. Fails when the first track has
// no media file or the final folder cannot be written to; the check of the temporary folder does
// not decide the result.
bool CRipQueue::PrepareTaskFiles(CRipTask& task)
{
    CPropertiesFileLocationDlg rules;
    CWString strAudioFolder = rules.GetRecordedLocation(1);
    CWString strTempFolder = rules.GetTempLocation();
    (void)IsFolderWritable(strTempFolder, false);
    CRipTaskSettings& settings = task.settings;
    CMediaFile* pFirst = settings.tracks.GetFileAt(0);
    if (!pFirst)
        return false;
    const bool bSingle = settings.tracks.GetCount() == 1;
    const CWString strNameRule = rules.GetAudioNameRule();
    CWString strTemp;
    (void)BuildFilePathFromRules(strTempFolder, strTemp, strTempFolder + u"~~~TMP~~~.wav", pFirst, CWString(),
                                 bSingle ? strNameRule : CWString(), u"wav", true, true, kMaxRulePath, false);
    settings.tempFile = strTemp;
    CWString strFinal;
    // The default name of a single track is taken from the temporary file, so that name has to be
    // built first; a whole disc falls back on its album.
    const CWString strDefault = strAudioFolder + (bSingle ? GetPathTitle(strTemp) : task.GetCommonValue(u"Album"));
    (void)BuildFilePathFromRules(strAudioFolder, strFinal, strDefault, pFirst, rules.GetAudioDirectoryRule(),
                                 bSingle ? strNameRule : m_strCueTemplate, CWString(), !bSingle, true, kMaxRulePath,
                                 false);
    // Strips blanks at the end of folder names. One pass takes one blank from each, so "A  /B"
    // becomes "A /B" and then "A/B", and the loop ends when nothing was replaced.
    while (strFinal.Replace(u" /", u"/") > 0) {
    }
    // Still without an extension, which is why IsPathTooLong leaves room for one.
    settings.finalFile = strFinal;
    if (!bSingle) {
        settings.cueFile = strFinal + u".cue";
        // Without overwriting, an existing cue sheet is kept and the new one gets another name.
        if (!settings.overwrite)
            MakeFileNameUnique(settings.cueFile);
    }
    return IsFolderWritable(GetPathFolder(strFinal), true) != 0;
}

// Applies two different measures: the whole path in UTF-16 units and each of its components in
// UTF-8 bytes.
bool CRipQueue::IsPathTooLong(const CWString& strPath)
{
    // The 4 leaves room for a dot and three letters: 252 units pass, 253 do not.
    if (strPath.GetLength() + 4 > kMaxOutputPathUnits)
        return true;
    const std::string strBytes = strPath.ToUtf8();
    size_t nStart = 0;
    while (nStart <= strBytes.size()) {
        // After the last slash find returns npos, which min turns into the end of the text; nStart
        // then lands beyond it and the loop ends.
        const size_t nEnd = std::min(strBytes.find('/', nStart), strBytes.size());
        // The last component gets its extension (up to ".flac") later.
        const size_t nExtra = nEnd == strBytes.size() ? 5 : 0;
        // Counts bytes, as the file system does. With a NAME_MAX of 255 a last component of 250
        // bytes passes and one of 251 does not; 126 umlauts already take 252.
        if (nEnd - nStart + nExtra > NAME_MAX)
            return true;
        nStart = nEnd + 1;
    }
    return false;
}

// Puts one question for all the pending tasks together. True means that the rip may go on, because
// no path is too long or the user accepts it.
bool CRipQueue::CheckPathLengths()
{
    std::vector<CWString> astrLong;
    for (const auto& spTask : m_aspTasks) {
        if (spTask->state == eRipPending && IsPathTooLong(spTask->settings.finalFile))
            astrLong.push_back(spTask->settings.finalFile);
    }
    if (astrLong.empty())
        return true;
    CWString strText = Translate(astrLong.size() == 1
                                     ? u"This file pathname is too long and will be truncated:\n\n"
                                     : u"These file pathnames are too long and will be truncated:\n\n");
    for (const CWString& strName : astrLong)
        strText += strName + u"\n";
    strText += u"\n" + Translate(u"To avoid this truncation, click No and go to the File naming and location\n") +
               Translate(u"settings page and choose a shorter file naming rule.");
    return AskMessageBox(strText, Translate(u"Warning"), MB_YESNO, IDYES) == IDYES;
}

// Estimates from the playing time of the pending tasks whether the temporary and the music folder
// have room. True means go on, either because there is enough or because the user wants to
// continue anyway.
bool CRipQueue::CheckDiskSpace()
{
    int64_t nSeconds = 0;
    for (const auto& spTask : m_aspTasks) {
        if (spTask->state == eRipPending)
            nSeconds += spTask->GetTotalDuration();
    }
    // Without known durations there is nothing to estimate, so no question is asked.
    if (nSeconds < 1)
        return true;
    CPropertiesFileLocationDlg rules;
    const CWString strTemp = rules.GetTempLocation();
    const CWString strAudio = rules.GetRecordedLocation(0);
    CEncoderManager encoders(CWString(), 0, u"Ripping");
    // The rip always reads into the temporary wave first (no control here encodes while reading).
    int64_t nNeed = NeededBytes(nSeconds);
    // Free space that cannot be determined counts as enough, so the user is not warned on a guess.
    const auto HasRoom = [](const CWString& strFolder, int64_t nBytes) {
        int64_t nFree = 0;
        return !GetFreeDiskSpace(strFolder, nFree) || nFree >= nBytes;
    };
    const bool bTempOk = HasRoom(strTemp, nNeed);
    // The same file system, not the same first letters: mount points decide here.
    struct stat stTemp {
    }, stAudio{};
    // The music folder may not exist yet and stat would fail on it, hence its nearest existing
    // parent. If either stat fails, the folders count as separate and both are checked.
    const bool bSameDrive = ::stat(strTemp.ToUtf8().c_str(), &stTemp) == 0 &&
                            ::stat(GetExistingFolder(strAudio).ToUtf8().c_str(), &stAudio) == 0 &&
                            stTemp.st_dev == stAudio.st_dev;
    bool bLibraryOk = true;
    // On a shared file system the check for the temporary wave stands for both folders.
    if (!bSameDrive) {
        // Compressed output is reckoned at half the wave's size: 600 MB of waves ask for 300 MB in
        // the music folder.
        if (encoders.IsUncompressedWavOutput() == 0)
            nNeed /= 2;
        bLibraryOk = HasRoom(GetExistingFolder(strAudio), nNeed);
    }
    if (bTempOk && bLibraryOk)
        return true;
    CWString strText;
    if (!bTempOk) {
        strText = CWString::FormatNew(
            Translate(u"You are low on disk space for the temporary music directory:\n%s").GetString(), strTemp);
        if (!bLibraryOk)
            strText += CWString::FormatNew(
                Translate(u"\nYou are also low on disk space for your music library directory:\n%s").GetString(),
                strAudio);
    } else {
        strText = CWString::FormatNew(
            Translate(u"You are low on disk space for your music library directory:\n%s").GetString(), strAudio);
    }
    strText += Translate(u"\nDo you want to continue anyway?");
    return AskMessageBox(strText, Translate(u"Warning"), MB_YESNO, IDNO) == IDYES;
}

// True while there is work under way. False when the user declined a question, which cancels the
// queue, or when nothing could be started.
bool CRipQueue::Start()
{
    // The questions are asked before the lock is taken: no box waits while it is held.
    if (!CheckDiskSpace() || !CheckPathLengths()) {
        Cancel(true);
        return false;
    }
    std::unique_lock lock(m_lock);
    m_bCancelled = false;
    // Set once and kept by later starts, as GetRate averages from this moment.
    if (m_nStartTime == 0)
        m_nStartTime = static_cast<int64_t>(std::time(nullptr));
    // ProcessQueue answers true when nothing is pending or running any more, so false is the
    // normal case here.
    if (!ProcessQueue())
        return true;
    // Every task failed to start: the rip has ended all the same.
    lock.unlock();
    m_fnCallback(RIP_EVENT_ALL_DONE, 0, CWString(), nullptr, m_pUser);
    return false;
}

// Asks the same questions and schedules in the same way as Start, but leaves the start time alone
// and reports the end through the callback only.
void CRipQueue::Continue()
{
    if (!CheckDiskSpace() || !CheckPathLengths()) {
        Cancel(true);
        return;
    }
    std::unique_lock lock(m_lock);
    m_bCancelled = false;
    if (ProcessQueue()) {
        lock.unlock();
        m_fnCallback(RIP_EVENT_ALL_DONE, 0, CWString(), nullptr, m_pUser);
    }
}

// The caller holds m_lock. Complete and failed tasks are not counted, so four zeros mean an idle
// queue.
CRipQueue::SCounts CRipQueue::CountStates() const
{
    SCounts counts;
    for (const auto& spTask : m_aspTasks) {
        switch (spTask->state) {
        case eRipPending:
            ++counts.nPending;
            break;
        case eRipRipping:
        // Normalizing counts towards the ripping limit and keeps the drive busy, so the next track
        // of that drive waits until it is over.
        case eRipNormalizing:
            ++counts.nRipping;
            if (std::find(counts.astrBusyDrives.begin(), counts.astrBusyDrives.end(), spTask->drive) ==
                counts.astrBusyDrives.end())
                counts.astrBusyDrives.push_back(spTask->drive);
            break;
        case eRipReadyToEncode:
            ++counts.nReady;
            break;
        case eRipEncoding:
            ++counts.nEncoding;
            break;
        default:
            break;
        }
    }
    return counts;
}

// The caller holds m_lock. Passes over the tasks until a pass starts nothing, and returns true
// when no task is pending or running. List order is priority: with all limits at 1, track 1 is
// encoded before track 2 is read, because it comes first in the list.
bool CRipQueue::ProcessQueue()
{
    bool bStarted = true;
    while (!m_bCancelled && !m_aspTasks.empty() && bStarted) {
        bStarted = false;
        for (size_t i = 0; i < m_aspTasks.size() && !m_bCancelled; ++i) {
            CRipTask& task = *m_aspTasks[i];
            // Counted afresh for each task, as the start just before may have used up a limit or a
            // drive.
            const SCounts counts = CountStates();
            if (task.state == eRipReadyToEncode) {
                // Both limits must have room: with a combined limit of 2 and two drives reading, a
                // finished wave waits even if no encoder is running.
                if (counts.nEncoding < m_nMaxEncoding && counts.nRipping + counts.nEncoding < m_nMaxCombined) {
                    (void)task.StartEncoding();
                    // Asks for another pass whatever StartEncoding answered. The task must
                    // therefore leave the ready state even on failure, or the loop would not end;
                    // the same holds for StartRipping and the pending state.
                    bStarted = true;
                }
            } else if (task.state == eRipPending) {
                // A drive reads one track at a time however high the ripping limit is: with a
                // limit of 3 and one drive, a single task is reading.
                const bool bDriveBusy = std::find(counts.astrBusyDrives.begin(), counts.astrBusyDrives.end(),
                                                  task.drive) != counts.astrBusyDrives.end();
                if (counts.nRipping < m_nMaxRipping && !bDriveBusy &&
                    counts.nRipping + counts.nEncoding < m_nMaxCombined) {
                    // A task that could not start has failed: the next one gets its turn.
                    if (task.StartRipping())
                        m_busyDrives[task.drive] = task.settings.jobKey;
                    bStarted = true;
                }
            }
        }
    }
    // Needed even when nothing was started, since the call may have come because a drive's last
    // track has just been read.
    OnDrivesFinished();
    // Counted again, because the starts above may have changed or ended tasks.
    const SCounts counts = CountStates();
    const bool bAllDone = counts.nPending + counts.nRipping + counts.nReady + counts.nEncoding == 0;
    if (bAllDone)
        GetCoverArt();
    return bAllDone;
}

// Looks up covers for jobs in which no task is active any more, so that one lookup covers the
// whole disc. It is called repeatedly, and the handled mark keeps a file from being looked up
// twice.
void CRipQueue::GetCoverArt()
{
    HVDB* pLibrary = GetHVDB();
    if (!m_bGetCoverArt || !pLibrary)
        return;
    CMediaInfoArray files(pLibrary);
    for (const auto& spTask : m_aspTasks) {
        const bool bJobActive = std::any_of(m_aspTasks.begin(), m_aspTasks.end(), [&](const auto& spOther) {
            return spOther->settings.jobKey == spTask->settings.jobKey && IsActive(spOther->state);
        });
        if (bJobActive || spTask->handled)
            continue;
        // Set for failed tasks too, which are then not looked at again.
        spTask->handled = true;
        if (spTask->state != eRipComplete)
            continue;
        // A file the library does not know under its final name is left out.
        if (CMediaFile* pFile = pLibrary->GetMFDB()->FindFile(spTask->settings.finalFile, kSavedInLibrary))
            files.Append(pFile->GetKey());
    }
    if (files.GetCount() > 0)
        CCoverArtLookupThread::Launch(files, false, false);
}

// Deals with drives that have nothing left to read: the sound plays, the secure log is written and
// the drive leaves m_busyDrives, so this happens once per stretch of reading.
void CRipQueue::OnDrivesFinished()
{
    for (auto it = m_busyDrives.begin(); it != m_busyDrives.end();) {
        // Normalizing and encoding do not count here, so the sound can come while the last tracks
        // are still being encoded.
        const bool bReading = std::any_of(m_aspTasks.begin(), m_aspTasks.end(), [&](const auto& spTask) {
            return spTask->drive == it->first && (spTask->state == eRipPending || spTask->state == eRipRipping);
        });
        // Jobs that are still encoding are skipped in there; ProcessQueue calls it once more when
        // all is done.
        if (!bReading)
            GetCoverArt();
        if (!bReading && m_bPlaySound && !m_bCancelled)
            PlayCompletionSound();
        if (!bReading && m_bSecureLog)
            WriteSecureLog(it->second);
        // erase hands back the next entry; it comes last because the log above still needs the job
        // key in this one.
        it = bReading ? std::next(it) : m_busyDrives.erase(it);
    }
}

void CRipQueue::PlayCompletionSound() const
{
    // A bare name is one of the program's sounds; a path is the user's own file.
    const CWString strSound = m_strSoundFile.Find(u'/') >= 0 ? m_strSoundFile : FindDataFile(m_strSoundFile);
    if (!PlaySoundFileToEnd(strSound))
        LogLine(eLogGeneral, u"CRipQueue::PlayCompletionSound", u"cannot play %s", m_strSoundFile);
}

// Puts the events of all the job's tasks into one log, named by the first task that supplies a
// name. The dialog class serves only to collect and write them and is not shown.
void CRipQueue::WriteSecureLog(const CWString& strJobKey)
{
    CSecureRipReportDlg report;
    CWString strLogName;
    for (const auto& spTask : m_aspTasks) {
        if (spTask->settings.jobKey != strJobKey)
            continue;
        if (strLogName.IsEmpty())
            strLogName = spTask->GetSecureLogName();
        report.AppendEvents(spTask->secureRecord);
    }
    // The job is remembered only once its log has been written, so KeepSecureLogs tries again
    // after a failure.
    if (strLogName.IsNotEmpty() && report.HasEvents() && report.WriteLog(strLogName) != 0)
        m_loggedJobs.insert(strJobKey);
}

// True once the drive has no track left to read and no task of this job is marked as ejected,
// which keeps a disc from being ejected twice.
bool CRipQueue::ShouldEject(const CWString& strDrive, const CWString& strJobKey) const
{
    if (!m_bEjectAfterRip)
        return false;
    for (const auto& spTask : m_aspTasks) {
        if (spTask->drive == strDrive && (spTask->state == eRipPending || spTask->state == eRipRipping))
            return false;
        if (spTask->settings.jobKey == strJobKey && spTask->ejected)
            return false;
    }
    return true;
}

// Passes an event on without scheduling anything. The callback runs with m_lock held, so it must
// not wait for another thread that needs the queue.
void CRipQueue::Notify(int nMessage, intptr_t wParam, const CWString& strText, CRipTask* pTask)
{
    if (m_bCancelled)
        return;
    std::lock_guard lock(m_lock);
    m_fnCallback(nMessage, wParam, strText, pTask, m_pUser);
}

// For changes that may let another task start. When that leaves nothing to do, RIP_EVENT_ALL_DONE
// takes the place of nEvent, so the receiver gets one call and not two.
void CRipQueue::ScheduleAndNotify(int nEvent, CRipTask* pTask)
{
    if (m_bCancelled)
        return;
    std::lock_guard lock(m_lock);
    const bool bAllDone = ProcessQueue();
    m_fnCallback(bAllDone ? RIP_EVENT_ALL_DONE : nEvent, 0, CWString(), pTask, m_pUser);
}

// The answer matters for the eject event: 0 tells the task that the user refused. Events that
// arrive after a cancel get 1 and go no further.
int CRipQueue::OnTaskEvent(int nMessage, intptr_t wParam, const CWString& strText, CRipTask* pTask)
{
    if (m_bCancelled)
        return 1;
    // Asked before the lock is taken, as it can show a box; for this event strText holds the
    // drive.
    const int nResult = nMessage == RIP_EVENT_EJECT && !ConfirmEject(strText) ? 0 : 1;
    std::lock_guard lock(m_lock);
    // After an ejected disc, a break by the user or -1 the next task is not started; the error
    // goes to the callback as it is.
    const bool bStopError = nMessage == RIP_CALLBACK_ERROR_RIPPING &&
                            (wParam == kCDCopyEjected || wParam == kCDCopyUserBreak || wParam == -1);
    // These events mean that a task has moved on and may have freed a drive or a limit, so the
    // queue looks for more work.
    if (!bStopError && (nMessage == RIP_CALLBACK_ERROR_RIPPING || nMessage == RIP_CALLBACK_END_RIPPING ||
                        nMessage == RIP_EVENT_TRACK_DONE || nMessage == RIP_EVENT_NORMALIZED)) {
        if (ProcessQueue()) {
            m_fnCallback(RIP_EVENT_ALL_DONE, 0, CWString(), pTask, m_pUser);
            return nResult;
        }
    }
    m_fnCallback(nMessage, wParam, nMessage == RIP_EVENT_PROGRESS ? CWString() : strText, pTask, m_pUser);
    return nResult;
}

// Stops the tasks, deletes unfinished files and then either shows the secure report or writes it
// to the logs.
void CRipQueue::Cancel(bool bShowReport)
{
    CSecureRipReportDlg report;
    {
        std::lock_guard lock(m_lock);
        // IsIdle takes m_lock again while it is held here, so the lock must be one that a thread
        // can take twice. An idle queue is not marked cancelled, and its status text stays
        // "Complete".
        if (!IsIdle()) {
            m_bCancelled = true;
            for (auto& spTask : m_aspTasks)
                spTask->Cancel();
        }
        // Comes after the tasks were told to stop, and runs for an idle queue too, where it clears
        // up after failed tasks.
        DeleteUnfinishedFiles();
        for (const auto& spTask : m_aspTasks)
            report.AppendEvents(spTask->secureRecord);
        // When the report will not be shown, because the caller does not want it or the program is
        // closing, its events are kept in the log files instead.
        if (report.HasReportableEvents() && (!bShowReport || IsShutdownStarted()))
            KeepSecureLogs();
    }
    // Shown without the queue's lock: the dialog waits for the user.
    if (bShowReport && !IsShutdownStarted() && report.HasReportableEvents())
        (void)report.DoModal();
}

// Writes the logs still outstanding. The set makes it one log per job even if several tasks have
// events, and jobs logged when their drive finished are left out.
void CRipQueue::KeepSecureLogs()
{
    std::set<CWString> jobs;
    for (const auto& spTask : m_aspTasks) {
        if (spTask->secureRecord.HasEvents() && !m_loggedJobs.contains(spTask->settings.jobKey))
            jobs.insert(spTask->settings.jobKey);
    }
    for (const CWString& strJobKey : jobs)
        WriteSecureLog(strJobKey);
}

void CRipQueue::DeleteUnfinishedFiles()
{
    for (const auto& spTask : m_aspTasks) {
        if (spTask->state == eRipPending)
            break;
        if (spTask->state == eRipComplete)
            continue;
        // The temporary wave goes only if the settings say that waves are deleted; otherwise the
        // user keeps it even after a cancel.
        if (spTask->settings.deleteWave)
            DeleteWithRetries(spTask->settings.tempFile);
        DeleteWithRetries(spTask->settings.finalFile);
    }
}

// Also true for an empty queue and for one in which all tasks are complete or failed.
bool CRipQueue::IsIdle() const
{
    std::lock_guard lock(m_lock);
    const SCounts counts = CountStates();
    return counts.nPending + counts.nRipping + counts.nReady + counts.nEncoding == 0;
}

// Tells whether the disc is still needed: a drive whose tracks are only being normalized or
// encoded is no longer active.
bool CRipQueue::IsDriveActive(const CWString& strDrive) const
{
    std::lock_guard lock(m_lock);
    return std::any_of(m_aspTasks.begin(), m_aspTasks.end(), [&](const auto& spTask) {
        return spTask->drive == strDrive && (spTask->state == eRipPending || spTask->state == eRipRipping);
    });
}

// Words the status in one of three ways: the queue has ended, several processes may run, or one
// track is handled at a time.
void CRipQueue::GetStatusText(CWString& strFirst, CWString& strSecond)
{
    std::lock_guard lock(m_lock);
    const SCounts counts = CountStates();
    int nFinished = 0;
    // Failed tasks count as processed too. Tasks are counted here, so a disc ripped into one file
    // with a cue sheet adds 1.
    for (const auto& spTask : m_aspTasks)
        nFinished += IsActive(spTask->state) ? 0 : 1;
    const int nAll = static_cast<int>(m_aspTasks.size());
    if (counts.nPending + counts.nRipping + counts.nReady + counts.nEncoding == 0) {
        strFirst = Translate(m_bCancelled ? u"Cancelled" : u"Complete");
        strSecond = CWString::FormatNew(Translate(u"%d tracks processed").GetString(), nFinished);
        return;
    }
    // Two tasks reading and one encoding give "Ripping 2 tracks  Encoding 1 track"; a part with
    // nothing running is left out.
    if (m_nMaxCombined > 1) {
        strFirst.Empty();
        if (counts.nRipping > 0)
            strFirst = CWString::FormatNew(Translate(u"Ripping %d track%s  ").GetString(), counts.nRipping,
                                           CWString(counts.nRipping > 1 ? u"s" : u""));
        if (counts.nEncoding > 0)
            strFirst += CWString::FormatNew(Translate(u"Encoding %d track%s").GetString(), counts.nEncoding,
                                            CWString(counts.nEncoding > 1 ? u"s" : u""));
        strSecond = CWString::FormatNew(Translate(u"%d of %d tracks processed").GetString(), nFinished, nAll);
        return;
    }
    CWString strState;
    bool bFailed = false;
    int nTotal = 0, nComplete = 0;
    for (const auto& spTask : m_aspTasks) {
        // Tracks are counted here, not tasks, so a disc ripped as one file counts with all its
        // tracks.
        const int nTracks = spTask->settings.tracks.GetCount();
        nTotal += nTracks;
        if (spTask->state == eRipComplete)
            nComplete += nTracks;
        if (spTask->state == eRipRipping || spTask->state == eRipNormalizing || spTask->state == eRipEncoding) {
            strFirst = spTask->GetDisplayName();
            strState = spTask->GetStateText();
        } else if (spTask->state == eRipFailed) {
            strFirst = spTask->GetDisplayName();
            bFailed = true;
        }
    }
    // A failure is shown only while no running task has supplied a state.
    if (strState.IsEmpty() && bFailed)
        strState = u"Failed";
    // The current track is the one after those completed: with 3 of 12 complete the text says
    // track 4 of 12. The min keeps it from reading 13 of 12.
    strSecond = CWString::FormatNew(Translate(u"%s track %d of %d").GetString(), strState,
                                    std::min(nComplete + 1, nTotal), nTotal);
}

// Percent of the queue's whole playing time: 300 units done of 1200 give 25. An empty queue, or
// one without known durations, gives 0.
int CRipQueue::GetProgress() const
{
    std::lock_guard lock(m_lock);
    int64_t nDone = 0, nTotal = 0;
    for (const auto& spTask : m_aspTasks) {
        nDone += spTask->doneUnits;
        nTotal += spTask->GetTotalDuration();
    }
    return nTotal == 0 ? 0 : static_cast<int>(nDone * 100 / nTotal);
}

double CRipQueue::GetRate()
{
    std::lock_guard lock(m_lock);
    const int64_t nNow = static_cast<int64_t>(std::time(nullptr));
    // Worked out at most once per clock second; further calls within that second get the same
    // figure.
    if (nNow == m_nRateSecond)
        return m_dRate;
    m_nRateSecond = nNow;
    m_dRate = 0;
    // One process at a time: the speed of the task that is reading, and 0 while none is.
    if (m_nMaxCombined < 2) {
        for (const auto& spTask : m_aspTasks) {
            if (spTask->state == eRipRipping) {
                m_dRate = spTask->speed;
                break;
            }
        }
    } else if (m_nStartTime > 0 && nNow > m_nStartTime) {
        int64_t nDone = 0;
        for (const auto& spTask : m_aspTasks)
            nDone += spTask->doneUnits;
        // With several processes it is the average since Start, over all tasks: 2400 units after
        // 300 seconds give 8. The test above rules out a division by zero in the first second.
        m_dRate = static_cast<double>(nDone) / static_cast<double>(nNow - m_nStartTime);
    }
    return m_dRate;
}

// Appends a file and its state together, so that entries of equal index belong together if the
// caller passes both lists empty. A track without a media file is left out of both, and all the
// tracks of one task share its state text.
void CRipQueue::GetTrackStates(CMediaInfoArray& files, std::vector<CWString>& astrStates) const
{
    std::lock_guard lock(m_lock);
    for (const auto& spTask : m_aspTasks) {
        for (int i = 0; i < spTask->settings.tracks.GetCount(); ++i) {
            if (!spTask->settings.tracks.GetFileAt(i))
                continue;
            files.Append(spTask->settings.tracks.GetKeyAt(i));
            astrStates.push_back(spTask->GetStateText());
        }
    }
}
