/*
 * Carries one rip task from the CD to a file in the library. StartRipping reads the tracks through
 * the ripping control, either into a temporary wave or straight into the final file. A temporary
 * wave may then be normalized, and StartEncoding encodes it or moves it into place.
 * UpdateTrackInfo imports the result and can still turn the task to Failed. The control, the
 * normalizer and the encoder report back by callback, and these callbacks advance the shared
 * `state`, whose numeric order matters because several tests compare it with < and >. The queue
 * hears of each step through TellQueue, Notify or ScheduleAndNotify.
 */
#include "disc/rip/RipTask.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <thread>

#include "core/NumberText.h"
#include "disc/rip/CueSheet.h"
#include "disc/rip/RipQueue.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/base/Time.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"

namespace {

// The cut length leaves four units for an extension such as ".wav": 252 + 4 = 256.
constexpr int kMaxPathUnits = 256;
constexpr int kCutPathUnits = 252;
constexpr int kImportTries = 20;

// The tags a ripped file takes from its CD track.
constexpr const char16_t* kTrackTags[] = {u"Name", u"Artist",  u"Album",  u"Album Artist", u"Genre",
                                          u"Date", u"Track #", u"Disc #", u"Composer",     u"Comment"};

// Takes a path that has no extension yet. One of 252 units stays as it is, since 252 + 4 is not
// over 256; one of 253 is cut to 252.
void CutLongPath(CWString& strPath)
{
    if (strPath.GetLength() + 4 > kMaxPathUnits)
        strPath = strPath.Left(kCutPathUnits);
}

// A file that exists but is empty counts as no output.
bool HasOutput(const CWString& strFile)
{
    return GetFileSizeByName(strFile) > 0;
}

// The result of unlink is dropped on purpose, so a file that is already gone is no error.
void DeleteIfPresent(const CWString& strFile)
{
    if (strFile.IsNotEmpty())
        (void)::unlink(strFile.ToUtf8().c_str());
}

} // namespace

CRipTaskSettings::CRipTaskSettings() : tracks(GetHVDB())
{
}

CRipTask::CRipTask(CRipQueue& queue) : m_queue(queue)
{
}

CRipTask::~CRipTask()
{
    // The control was created with m_messages and the encoder was loaded with this task as its
    // callback. Releasing them in the destructor's body ends them while every member they may call
    // into still exists.
    m_spControl.reset();
    m_spEncoder.reset();
}

// The state is set before the queue is told, so whatever the queue does in answer already sees a
// failed task.
void CRipTask::Fail(int nCode, const CWString& strText)
{
    state = eRipFailed;
    (void)TellQueue(RIP_EVENT_FAILED, nCode, strText);
}

// The return value is the queue's answer. Eject reads it as yes or no; the other callers ignore
// it.
int CRipTask::TellQueue(int nMessage, intptr_t wParam, const CWString& strText)
{
    return m_queue.OnTaskEvent(nMessage, wParam, strText, this);
}

// Prepares the control for a read: read mode first, then analysis and speed, and the drive opened
// last. A control left from an earlier call is used again. On false the caller, StartRipping,
// makes sure the state is Failed, which is why the read mode branch only sends the event.
bool CRipTask::InitCDCopy()
{
    LogLine(eLogGeneral, u"CRipTask::InitCDCopy", u"temp filename=%s", settings.tempFile);
    if (!m_spControl)
        m_spControl = CreateCDRipper(m_messages, drive);
    if (!m_spControl) {
        ShowMessageBox(Translate(u"Cannot create CD Ripping control."), Translate(u"Error"));
        return false;
    }
    if (const int nCode = m_spControl->SetReadMode(settings.readerMode)) {
        (void)TellQueue(RIP_EVENT_FAILED, nCode, GetCDCopyErrorText(nCode));
        return false;
    }
    secureRecord.Reset();
    m_spControl->SetAnalyzeAudio(settings.analyzeAudio);
    m_spControl->SetReadSpeed(settings.readSpeed);
    if (const int nCode = m_spControl->OpenDrive(drive)) {
        const CWString strText =
            settings.readerMode == 3
                ? Translate(u"Failed to access CD drive. Close other applications using the drive and try again.")
                : CWString::FormatNew(u"Open drive failed. %s", GetCDCopyErrorText(nCode));
        Fail(0, strText);
        return false;
    }
    return true;
}

// True means the control accepted the read, not that the rip is done. Progress, errors and the end
// come through CRipMessageWnd into HandleEvent, which moves the state on.
bool CRipTask::StartRipping()
{
    LogLine(eLogGeneral, u"CRipTask::StartRipping", u"temp filename=%s", settings.tempFile);
    state = eRipRipping;
    if (!InitCDCopy()) {
        state = eRipFailed;
        return false;
    }
    // No elapsed second equals -1, so the first progress report computes the speed even when it
    // arrives within second 0.
    m_nLastSecond = -1;
    totalUnits = GetTotalDuration();
    m_nStartTick = GetTickCount64();
    speed = 0;
    // This call can clear settings.bufferInput when direct output is not possible. It has to come
    // before the tests of that flag below, which choose the report's name and the target of the
    // read.
    if (settings.bufferInput)
        PrepareDirectOutput();
    if (settings.readerMode == 5) {
        // The file the report names is the one encoding will write: a moved wave gets ".wav" too.
        CWString strLogName = settings.bufferInput && settings.wavOutput
                                  ? settings.finalFile
                                  : settings.finalFile + u"." +
                                        (settings.wavOutput ? CWString(u"wav") : settings.encoderExt);
        if (!settings.overwrite)
            MakeFileNameUnique(strLogName);
        secureRecord.StartTrack(drive, SecureRipDiscTitle(GetCommonValue(u"Album"), GetCommonValue(u"Artist")),
                                static_cast<int>(TextToInt64(GetTrackNumber(0))), GetCommonValue(u"Name"), strLogName,
                                totalUnits);
    }
    (void)TellQueue(RIP_EVENT_STARTED, 0, CWString());
    CWString strLengths;
    // Direct output reads into the final file; otherwise the read fills the temporary wave that
    // StartEncoding takes up later.
    const CWString strTarget = settings.bufferInput ? settings.finalFile : settings.tempFile;
    if (const int nCode = m_spControl->ReadTracks(GetTrackList(), strTarget, strLengths)) {
        const CWString strText = CWString::FormatNew(u"Read track failed. %s", GetCDCopyErrorText(nCode));
        LogLine(eLogGeneral, u"CRipTask::StartRipping", u"failed ReadMultiTracks, msg=%s", strText);
        Fail(nCode, strText);
        return false;
    }
    // With a direct encoder the control decides the finished file's name. It is fetched before the
    // cue sheet is written, because the sheet refers to finalFile.
    if (settings.bufferInput && !settings.wavOutput)
        settings.finalFile = m_spControl->GetOutputFileName();
    // Only a rip of several tracks into one file gets a cue sheet. A failed write does not stop
    // the rip; UpdateTrackInfo checks that the sheet exists before it imports by it.
    if (settings.tracks.GetCount() > 1)
        (void)WriteCueSheet(strLengths);
    return true;
}

// Settles whether one pass can produce the final file. For a wave it completes the name itself.
// For an encoder it may fall back to two passes by clearing bufferInput, and then the read goes to
// the temporary wave and ends in "Ready to encode".
void CRipTask::PrepareDirectOutput()
{
    CutLongPath(settings.finalFile);
    if (settings.wavOutput) {
        // The control's wave is the result.
        settings.finalFile += u".wav";
        if (!settings.overwrite)
            MakeFileNameUnique(settings.finalFile);
        return;
    }
    CEncoderPlugin encoder(settings.encoderName, u"Ripping");
    // The control is asked only if the plug-in has the "Buffer Input" property set. Unlike the
    // control's other calls here, SetDirectEncoder returns 0 for failure.
    if (encoder.GetIntProperty(u"Buffer Input") == 0 ||
        m_spControl->SetDirectEncoder(1, settings.encoderName, settings.finalFile,
                                      encoder.GetProperty(u"Estimated Bitrate"), settings.overwrite) == 0)
        settings.bufferInput = false;
}

void CRipMessageWnd::SecureRipRecord(int a, int b, int c, long d, long e)
{
    m_task.secureRecord.AddEvent(a, b, c, static_cast<int>(d), static_cast<int>(e));
}

CWString CRipTask::GetSecureLogName() const
{
    // The log name is joined without a separator, so the folder has to come back with its closing
    // slash.
    CWString strName = GetPathFolder(settings.finalFile) + kSecureRipLogName;
    MakeFileNameUnique(strName);
    return strName;
}

// The control's callbacks are turned into event numbers, so that one switch in HandleEvent handles
// them and AfterEvent follows each of them.
void CRipMessageWnd::Error(int nCode, const CWString& strText)
{
    m_task.HandleEvent(RIP_CALLBACK_ERROR_RIPPING, nCode, strText);
}

void CRipMessageWnd::EndRipping()
{
    m_task.HandleEvent(RIP_CALLBACK_END_RIPPING, 0, CWString());
}

void CRipMessageWnd::Progress(int nPercent)
{
    m_task.HandleEvent(RIP_EVENT_PROGRESS, nPercent, CWString());
}

// Progress goes through Notify, which is silent after a cancel; errors and the end go to the
// queue's OnTaskEvent. AfterEvent runs after progress too, but does nothing while the state is
// still Ripping.
void CRipTask::HandleEvent(int nMessage, intptr_t wParam, const CWString& strText)
{
    switch (nMessage) {
    case RIP_EVENT_PROGRESS:
        UpdateProgress(static_cast<int>(wParam));
        m_queue.Notify(RIP_EVENT_PROGRESS, wParam, CWString(), this);
        break;
    case RIP_CALLBACK_ERROR_RIPPING:
        LogLine(eLogGeneral, u"CRipTask::HandleWindowMessages", u"RIP_CALLBACK_ERROR_RIPPING for file %s, code %d",
                settings.tempFile, static_cast<int>(wParam));
        // The hard error is added only to a record that already has events, so a rip that logged
        // none keeps an empty record.
        if (!cancelled && secureRecord.HasEvents())
            secureRecord.AddHardErrorEvent();
        // Only a task still reading becomes Failed here; a state set earlier, by a cancel for
        // example, stands.
        if (state == eRipRipping && !cancelled)
            state = eRipFailed;
        (void)TellQueue(nMessage, wParam, strText);
        break;
    case RIP_CALLBACK_END_RIPPING:
        LogLine(eLogGeneral, u"CRipTask::HandleWindowMessages", u"RIP_CALLBACK_END_RIPPING for file %s",
                settings.tempFile);
        // Normalizing works on the temporary wave, so direct output skips it. The queue learns
        // that reading has ended before the state becomes Normalizing, and the break still leads
        // to AfterEvent, which releases the control while the normalizer works.
        if (state == eRipRipping && settings.normalizeLevel != 0 && !settings.bufferInput) {
            (void)TellQueue(RIP_CALLBACK_END_RIPPING, 0, CWString());
            StartNormalizing();
            break;
        }
        speed = 0;
        if (state == eRipRipping && settings.bufferInput) {
            doneUnits = totalUnits;
            // Complete is set before the import, so that UpdateTrackInfo can replace it with
            // Failed. The other way round, a failed import would be reported as complete.
            state = eRipComplete;
            UpdateTrackInfo();
        } else if (state == eRipRipping) {
            state = eRipReadyToEncode;
        }
        (void)TellQueue(RIP_CALLBACK_END_RIPPING, 0, CWString());
        break;
    default:
        return;
    }
    AfterEvent();
}

// Runs after each handled event and after normalizing. Ejecting comes first because it needs the
// control that is then released. A second call finds no control and changes nothing.
void CRipTask::AfterEvent()
{
    if (state > eRipRipping && m_spControl && !cancelled && m_queue.ShouldEject(drive, settings.jobKey))
        Eject();
    // Reading has ended: the control and its thread go.
    if (state > eRipRipping)
        m_spControl.reset();
}

void CRipTask::Eject()
{
    if (!m_spControl || ejected)
        return;
    // A nonzero answer means yes. After a no, `ejected` stays false; after a yes it blocks a
    // second eject, even if the drive then fails to open.
    if (TellQueue(RIP_EVENT_EJECT, 0, drive) != 0) {
        ejected = true;
        if (m_spControl->OpenDrive(drive) == 0)
            m_spControl->Eject();
    }
}

// WAV output is finished within this call, by moving the wave and importing it. With an encoder,
// true only means that encoding has started, and VXEncoder_Finished or VXEncoder_Failure carries
// on from there.
bool CRipTask::StartEncoding()
{
    CutLongPath(settings.finalFile);
    state = eRipEncoding;
    if (settings.wavOutput) {
        CWString strName = settings.finalFile + u".wav";
        if (!settings.overwrite)
            MakeFileNameUnique(strName);
        // With overwrite off the name has just been made unique, so replacing matters only when
        // overwrite is on. A move that leaves an empty file counts as failed, and the remains are
        // deleted.
        if (!MovePath(settings.tempFile, strName, EReplace::Yes) || !HasOutput(strName)) {
            state = eRipFailed;
            DeleteIfPresent(strName);
            return false;
        }
        // The import reads settings.finalFile, so the full name with ".wav" must be stored before
        // UpdateTrackInfo runs.
        settings.finalFile = strName;
        doneUnits = totalUnits;
        UpdateTrackInfo();
        if (state == eRipFailed)
            return false;
        state = eRipComplete;
        (void)TellQueue(RIP_EVENT_TRACK_DONE, 0, CWString());
        return true;
    }
    m_spEncoder = std::make_unique<CEncoderPlugin>(settings.encoderName, u"Ripping");
    // 0 means started. A plug-in that cannot be loaded gives -1 and takes the same failure path as
    // one that refuses to start.
    const int nCode = m_spEncoder->Load(this)
                          ? m_spEncoder->StartEncoding(settings.tempFile, settings.finalFile, settings.overwrite)
                          : -1;
    if (nCode != 0) {
        m_spEncoder.reset();
        Fail(nCode, CWString::FormatNew(u"Error %d starting encoder plug-in.", nCode));
        return false;
    }
    // The plug-in settles the name it writes to. It is stored at once because VXEncoder_Failure
    // deletes settings.finalFile.
    settings.finalFile = m_spEncoder->GetProperty(u"Destination Filename");
    LogLine(eLogGeneral, u"CRipTask::StartEncoding", u"Encoder successfully started converting %s to %s",
            settings.tempFile, settings.finalFile);
    return true;
}

void CRipTask::VXEncoder_Finished(IVXEncoder* /*pEncoder*/)
{
    LogLine(eLogGeneral, u"CRipTask::VXEncoder_Finished", u"Encoder finished for file %s", settings.tempFile);
    // The name has to be read while the plug-in still exists, since the reset below destroys it.
    const CWString strFinal = m_spEncoder ? m_spEncoder->GetProperty(u"Destination Filename") : settings.finalFile;
    // The encode thread has returned from its last call: the plug-in can go.
    m_spEncoder.reset();
    if (cancelled)
        return;
    // An encoding that failed stays Failed: its output is neither imported nor reported twice,
    // and the rip goes on with the next track.
    if (state == eRipFailed) {
        m_queue.ScheduleAndNotify(RIP_EVENT_STATE_CHANGED, this);
        return;
    }
    settings.finalFile = strFinal;
    if (settings.deleteWave && !settings.wavOutput)
        DeleteIfPresent(settings.tempFile);
    // The state is still Encoding during the import. If it comes back as Failed, the import went
    // wrong and must not be overwritten with Complete.
    UpdateTrackInfo();
    doneUnits = totalUnits;
    if (state != eRipFailed)
        state = eRipComplete;
    // A failed import has been reported already.
    m_queue.ScheduleAndNotify(state == eRipComplete ? RIP_EVENT_TRACK_DONE : RIP_EVENT_STATE_CHANGED, this);
}

// Marks the task Failed and removes the partial output, but does not run the scheduler.
// VXEncoder_Finished does that when it finds the Failed state.
void CRipTask::VXEncoder_Failure(IVXEncoder* /*pEncoder*/, int /*nCode*/, const char16_t* pszMessage)
{
    LogLine(eLogGeneral, u"CRipTask::VXEncoder_Failure", u"Encoder failed for file %s: %s", settings.tempFile,
            CWString(pszMessage ? pszMessage : u""));
    if (cancelled)
        return;
    state = eRipFailed;
    DeleteIfPresent(settings.finalFile);
    m_queue.Notify(RIP_EVENT_FAILED, -1, u"Encoding failed", this);
}

void CRipTask::OnEncoderProgress(IVXEncoder* /*pEncoder*/, int nPercent)
{
    m_queue.Notify(RIP_EVENT_PROGRESS, nPercent, CWString(), this);
}

void CRipTask::StartNormalizing()
{
    state = eRipNormalizing;
    m_queue.Notify(RIP_EVENT_STATE_CHANGED, 0, CWString(), this);
    m_spNormalizer = std::make_unique<CWaveNormalizerThread>(
        settings.tempFile, settings.normalizeLevel,
        [this](CWaveNormalizerThread::EReport eReport, int nPercent) { OnNormalizerReport(eReport, nPercent); });
    // A thread that never began sends no report, so the failure is reported by hand; otherwise the
    // task would stay in Normalizing.
    if (!m_spNormalizer->Begin())
        OnNormalizerReport(CWaveNormalizerThread::eNormalizeFailure, 0);
}

// Reports that arrive after a cancel are dropped, because Cancel has already set the final state
// and told the queue. Success and failure both end in AfterEvent.
void CRipTask::OnNormalizerReport(CWaveNormalizerThread::EReport eReport, int nPercent)
{
    if (cancelled)
        return;
    if (eReport == CWaveNormalizerThread::eNormalizeProgress) {
        m_queue.Notify(RIP_EVENT_PROGRESS, nPercent, CWString(), this);
        return;
    }
    speed = 0;
    if (eReport == CWaveNormalizerThread::eNormalizeFailure) {
        state = eRipFailed;
        m_queue.Notify(RIP_EVENT_FAILED, 0, u"Failed normalization", this);
    } else {
        // The normalized wave is encoded, or moved into place for WAV output, as after reading.
        state = eRipReadyToEncode;
        (void)TellQueue(RIP_EVENT_NORMALIZED, 0, CWString());
    }
    AfterEvent();
}

// The flag is set first, so that normalizer and encoder callbacks arriving during the shutdown
// return early instead of importing or changing the state. A task that is pending, complete or
// failed keeps its state; one in between, such as "Ready to encode", becomes Failed with an empty
// text.
void CRipTask::Cancel()
{
    cancelled = true;
    m_spNormalizer.reset();
    if (state != eRipPending && state != eRipComplete && state != eRipFailed) {
        secureRecord.AddCancelEvent();
        state = eRipFailed;
        m_queue.Notify(RIP_EVENT_FAILED, 0, CWString(), this);
    }
    if (m_spControl) {
        m_spControl->Abort(0);
        m_spControl->Stop();
    }
    m_spEncoder.reset();
}

// Speed is units done per elapsed second, recomputed only when the second changes: 50 percent of
// 300 units after 10 seconds gives 150 / 10 = 15. The products are plain int, so totalUnits must
// stay below about 21 million.
void CRipTask::UpdateProgress(int nPercent)
{
    const int nSeconds = static_cast<int>((GetTickCount64() - m_nStartTick) / 1000);
    if (nSeconds != m_nLastSecond) {
        m_nLastSecond = nSeconds;
        speed = nSeconds < 1 ? 0 : static_cast<double>(nPercent * totalUnits / 100) / nSeconds;
    }
    doneUnits = 0;
    int nPart = totalUnits;
    // With two passes, reading fills the first half and encoding the second. For 301 units the
    // half is 150: reading at 50 percent gives 75, encoding at 50 percent gives 151 + 75 = 226,
    // and at 100 percent exactly 301. Starting from total minus half keeps the odd unit from being
    // lost.
    if (!settings.bufferInput) {
        const int nHalf = totalUnits / 2;
        if (state >= eRipEncoding)
            doneUnits = totalUnits - nHalf;
        nPart = nHalf;
    }
    doneUnits += nPercent * nPart / 100;
}

// Imports the finished file into the library and copies the CD's tags to the new records. It
// returns nothing: failure shows as state Failed, already reported to the queue, so callers test
// the state afterwards.
void CRipTask::UpdateTrackInfo()
{
    const bool bCue = settings.tracks.GetCount() > 1 && settings.cueFile.IsNotEmpty() && FileExists(settings.cueFile);
    const CWString strImport = bCue ? settings.cueFile : settings.finalFile;
    int nTry = 0;
    // An existing file costs no wait. Otherwise the calling thread sleeps at most 19 times, about
    // 1.9 seconds, before giving up.
    while (!HasOutput(settings.finalFile) && ++nTry < kImportTries)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    HVDB* pLibrary = GetHVDB();
    if (!pLibrary || !HasOutput(settings.finalFile)) {
        LogLine(eLogGeneral, u"CRipTask::UpdateTrackInfo", u"failed import!!, filename=%s", settings.finalFile);
        // A rip whose file never appeared did not succeed.
        state = eRipFailed;
        (void)TellQueue(RIP_EVENT_FAILED, 0, u"import failed");
        return;
    }
    CMediaInfoArray added(pLibrary);
    bool bAdded = pLibrary->GetMFDB()->AddFile(strImport, &added, kSavedInLibrary, kListModeAppend, bCue, false,
                                               kAnalyzeNew, 0, 0, 0, false);
    // A library that cannot split the image by its cue sheet still gets the image.
    if (bCue && added.GetCount() == 0)
        bAdded = pLibrary->GetMFDB()->AddFile(settings.finalFile, &added, kSavedInLibrary, kListModeAppend, false,
                                              false, kAnalyzeNew, 0, 0, 0, false);
    LogLine(eLogGeneral, u"CRipTask::UpdateTrackInfo", u"GetMFDB().AddFile returned %d, final filename=%s",
            bAdded ? 1 : 0, strImport);
    // Records and CD tracks are paired by position, so the import must return them in the order of
    // settings.tracks. An image imported as a single record gets the tags of the first track only.
    for (int z = 0; z < added.GetCount(); ++z) {
        CMediaFile* pRecord = added.GetFileAt(z);
        if (pRecord)
            pLibrary->GetPLDB()->OnFileAcquired(pRecord);
        CMediaFile* pTrack = z < settings.tracks.GetCount() ? settings.tracks.GetFileAt(z) : nullptr;
        if (!pRecord || !pTrack)
            continue;
        // A record that covers just part of an image has a range; the task's own track takes it
        // over, so both point to the same part.
        const CWString strRange = pRecord->GetString(u"Playback Range");
        if (strRange.IsNotEmpty())
            (void)pTrack->SetString(u"Playback Range", strRange, false);
        // Tags that are empty on the CD track are skipped, so they do not wipe what the record
        // already holds.
        for (const char16_t* pszField : kTrackTags) {
            const CWString strValue = pTrack->GetString(pszField);
            if (strValue.IsNotEmpty())
                (void)pRecord->SetString(pszField, strValue, true);
        }
        LogLine(eLogGeneral, u"CRipTask::UpdateTrackInfo", u"did UpdateFromMediaFileInfo, MF_ARTIST=%s, MF_NAME=%s",
                pRecord->GetString(u"Artist"), pRecord->GetString(u"Name"));
    }
    (void)PostHVCommandArgs(HVC_UPDATE_VIEW, 6);
}

CWString CRipTask::GetStateText() const
{
    // Indexed by the state's number, so the texts must keep the order of the states, with Failed
    // last. A number outside the range gives an empty text.
    static const char16_t* const kStates[] = {u"Pending",  u"Ripping",  u"Normalizing", u"Ready to encode",
                                              u"Encoding", u"Complete", u"Failed"};
    return state >= 0 && state <= eRipFailed ? Translate(kStates[state]) : CWString();
}

// Case is ignored and the first track's spelling wins: "Abba" and "ABBA" give "Abba", while any
// real difference gives "Various".
CWString CRipTask::GetCommonValue(const CWString& strField) const
{
    const CWString strFirst = settings.tracks.GetFieldByNameAt(0, strField);
    for (int i = 1; i < settings.tracks.GetCount(); ++i) {
        if (settings.tracks.GetFieldByNameAt(i, strField).CompareNoCase(strFirst.View()) != 0)
            return u"Various";
    }
    return strFirst;
}

int CRipTask::GetTotalDuration() const
{
    int nTotal = 0;
    for (int i = 0; i < settings.tracks.GetCount(); ++i)
        nTotal += static_cast<int>(TextToInt64(settings.tracks.GetFieldByNameAt(i, u"Duration")));
    return nTotal;
}

// The two digits before ".cda" take precedence over the tag, so an edited tag cannot make the
// control read another track. "Track07.cda" has 11 units, so the two at index 5 are "07", giving
// 7. A value outside 1 to 99 leaves the tag's number in place.
CWString CRipTask::GetTrackNumber(int nIndex) const
{
    int nNumber = static_cast<int>(TextToInt64(settings.tracks.GetFieldByNameAt(nIndex, u"Track #")));
    const CWString strName = settings.tracks.GetFieldByNameAt(nIndex, u"Filename");
    if (strName.GetLength() >= 6 && strName.CompareEnd(u".cda", ECase::Insensitive) == 0) {
        const int nFromName = static_cast<int>(TextToInt64(strName.Mid(strName.GetLength() - 6, 2)));
        if (nFromName >= 1 && nFromName <= 99)
            nNumber = nFromName;
    }
    return CWString::FormatNew(u"%d", nNumber);
}

CWString CRipTask::GetTrackList() const
{
    CWString strList;
    for (int i = 0; i < settings.tracks.GetCount(); ++i) {
        if (i > 0)
            strList += u",";
        strList += GetTrackNumber(i);
    }
    return strList;
}

// Text for display, built from the "Track #" tags and not from the disc's file names. The set
// sorts the numbers and drops duplicates, so 3, 1, 2, 5, 8, 7 gives "1-3,5,7-8".
CWString CRipTask::GetTrackRanges() const
{
    std::set<int64_t> numbers;
    for (int i = 0; i < settings.tracks.GetCount(); ++i)
        numbers.insert(TextToInt64(settings.tracks.GetFieldByNameAt(i, u"Track #")));
    CWString strRanges;
    for (auto it = numbers.begin(); it != numbers.end();) {
        int64_t nLast = *it;
        auto next = std::next(it);
        // Moves `next` past the run of consecutive numbers. The outer loop then goes on from
        // there, so no number is written twice.
        while (next != numbers.end() && *next == nLast + 1)
            nLast = *next++;
        if (strRanges.IsNotEmpty())
            strRanges += u",";
        strRanges += nLast == *it ? CWString::FormatNew(u"%d", static_cast<int>(*it))
                                  : CWString::FormatNew(u"%d-%d", static_cast<int>(*it), static_cast<int>(nLast));
        it = next;
    }
    return strRanges;
}

// A single track shows its name. Several show the first track's album and the ranges, as in "Album
// - Tracks 1-3,5", or just "Tracks 1-3,5" without an album.
CWString CRipTask::GetDisplayName() const
{
    if (settings.tracks.GetCount() == 1)
        return settings.tracks.GetFieldByNameAt(0, u"Name");
    const CWString strAlbum = settings.tracks.GetFieldByNameAt(0, u"Album");
    return CWString::FormatNew(u"%sTracks %s", strAlbum.IsEmpty() ? CWString() : strAlbum + u" - ", GetTrackRanges());
}

// The entries follow the order and numbering of GetTrackList, which is what ReadTracks was given,
// so they line up with the lengths from that read.
bool CRipTask::WriteCueSheet(const CWString& strLengths) const
{
    std::vector<SCueTrack> aTracks;
    for (int i = 0; i < settings.tracks.GetCount(); ++i)
        aTracks.push_back({settings.tracks.GetFieldByNameAt(i, u"Name"), settings.tracks.GetFieldByNameAt(i, u"Artist"),
                           settings.tracks.GetFieldByNameAt(i, u"Album"),
                           static_cast<int>(TextToInt64(GetTrackNumber(i)))});
    return WriteCueSheetFile(settings.cueFile, settings.finalFile, aTracks, strLengths);
}
