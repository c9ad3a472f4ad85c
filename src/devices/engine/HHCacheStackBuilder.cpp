/*
 * Converts a device's audio files ahead of time and files each result in the library's stacks. The
 * constructor fills m_aJobs on the UI thread and then starts the worker, which walks the list,
 * converts into a reserved temporary file and posts the job's index. The UI thread answers each
 * index by stacking that file and deleting the temporary one. A last message hands the builder to
 * the finished hook, which may destroy it. The list does not change size once the thread runs, so
 * a posted index stays valid.
 */
#include "devices/engine/HHCacheStackBuilder.h"

#include <filesystem>
#include <system_error>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "devices/engine/HHCacheSettings.h"
#include "devices/engine/HHDeviceMap.h"
#include "devices/engine/HHUploadWorker.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/log/LogScope.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/Translation.h"
#include "tools/convert/AudioConverter.h"

namespace {

// A converted message carries the job's index in m_aJobs as its argument; the finished message
// carries nothing and is posted last.
constexpr int kConvertedCode = 1;
constexpr int kFinishedCode = 2;
constexpr int kAlwaysConvert = 1;

void RemoveToolsCoreTask(CHHCacheStackBuilder* pBuilder)
{
    // The tools core takes the builder over if it knows it; otherwise it is deleted here. Either
    // way the pointer must not be used after the call.
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools || !pTools->RemoveWorkerThread(pBuilder))
        delete pBuilder;
}

// One hook serves all builders, so a replacement also applies to those already running.
CHHCacheStackBuilder::FinishedHook s_fnFinished = &RemoveToolsCoreTask;

void RemoveTempFile(const CWString& strPath)
{
    // The error_code form keeps a missing file or a failed removal from throwing; the result is
    // ignored on purpose, since cleanup has nothing further to do.
    std::error_code error;
    std::filesystem::remove(std::filesystem::path(strPath.ToUtf8()), error);
}

} // namespace

void CHHCacheStackBuilder::SetFinishedHook(FinishedHook fnHook)
{
    s_fnFinished = fnHook ? fnHook : &RemoveToolsCoreTask;
}

CHHCacheStackBuilder::CHHCacheStackBuilder(CHHDeviceMap* pEngine, const CWString& strDeviceKey)
    : m_strDeviceKey(strDeviceKey), m_progress(Translate(u"Building cache..."))
{
    CLogScope scope(eLogHandheld, u"CHHCacheStackBuilder::CHHCacheStackBuilder");
    CHHManager* pDevice = pEngine && strDeviceKey.IsNotEmpty() ? pEngine->FindManager(strDeviceKey) : nullptr;
    // The thread starts in both cases. With no jobs it skips the loop and goes to its normal end,
    // so the finished hook is reached the same way as after real work.
    if (pDevice)
        ChooseFiles(*pDevice);
    else
        scope.Log(u"No device %s", strDeviceKey);
    (void)Start(THREAD_PRIORITY_LOWEST);
}

CHHCacheStackBuilder::~CHHCacheStackBuilder()
{
    (void)Stop();
    // The stop comes first because the thread may still be setting strOutput. What is left here
    // are files that were converted but whose message was not handled; StackConversion empties
    // strOutput, so a stacked job is not deleted twice.
    for (const SJob& job : m_aJobs)
        if (job.strOutput.IsNotEmpty())
            RemoveTempFile(job.strOutput);
}

void CHHCacheStackBuilder::ChooseFiles(CHHManager& device)
{
    CLogScope scope(eLogHandheld, u"CHHCacheStackBuilder::ChooseFiles");
    const SConversionEncoder* pEncoder = CConversionEncoders::FindEncoder(device.GetConversionEncoderName());
    const int nMode = device.GetAudioConversion().nMode;
    HVDB* pLibrary = GetHVDB();
    // Leaving here keeps m_aJobs empty, which is how a device without an encoder, with stack files
    // off or with conversion mode 0 ends up with nothing to do.
    if (!pEncoder || device.GetUseStackFile() == 0 || nMode == 0 || !pLibrary) {
        scope.Log(u"Nothing to build for %s", device.GetDisplayableName(true));
        return;
    }
    // The device's settings are copied because neither the thread nor the later stacking keeps a
    // reference to the device.
    m_strEncoderName = pEncoder->pszName;
    m_strOutputType = pEncoder->pszOutputType;
    m_strStackLocation = device.GetConversionStackLocation();
    m_strStackRule = device.GetConversionStackRule();
    m_nCoverArtRule = device.GetDescription().GetInt(u"CoverArtTagRule", 0);
    CWStringArray astrSupported;
    (void)device.GetDescription().GetSupportedFileTypeList(astrSupported);
    CMediaInfoArray files(pLibrary);
    (void)GetSearchResults(pLibrary, u"[Media Type]=[Audio]", &files, false, nullptr, true, 1, nullptr);
    CFileStackHelper stacks(pLibrary);
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        // A stack member other than its top is not converted; the top is.
        const int nTop = CFileStackHelper::ReadStackTop(pFile);
        if (nTop != -1 && nTop != pFile->GetKey())
            continue;
        const CWString strType = pFile->GetString(u"File Type");
        // Outside mode 1 a type the device plays is skipped. A "*" in its list covers all types,
        // so such a device gets no jobs unless the mode is 1.
        if (nMode != kAlwaysConvert &&
            (astrSupported.ContainsNoCase(u"*") || astrSupported.ContainsNoCase(strType.View())))
            continue;
        const CWString strPath = pFile->GetString(u"Filename");
        scope.Log(u"Checking %s", strPath);
        // A result other than -1 is an existing suitable file, so a repeated build takes up only
        // what is still lacking.
        if (stacks.FindStackFileOfType(m_strStackLocation, pFile, m_strOutputType, m_strStackRule, true, CWString()) !=
            -1) {
            scope.Log(u"Stack entry (or suitable file) already exists.");
            continue;
        }
        scope.Log(u"No stack entry found");
        // The job keeps the record's key, not its pointer, because the record may have left the
        // library by the time the conversion is stacked. The output starts empty, meaning that
        // there is no file to clean up yet.
        m_aJobs.push_back(SJob{pFile->GetKey(), GetHHConversionSource(pFile), CWString()});
    }
    scope.Log(u"%d files to convert", static_cast<int>(m_aJobs.size()));
}

int CHHCacheStackBuilder::Thread()
{
    CLogScope scope(eLogHandheld, u"CHHCacheStackBuilder::Thread");
    const CHHCacheSettings names(m_strOutputType);
    for (size_t i = 0; i < m_aJobs.size() && !IsStopRequested(); ++i) {
        SJob& job = m_aJobs[i];
        const CWString strStep = CWString::FormatNew(Translate(u"Building cache (%d of %d)").GetString(),
                                                     static_cast<int>(i) + 1, static_cast<int>(m_aJobs.size()));
        scope.Log(u"%s", strStep);
        m_progress.SetText(strStep);
        // A cancel on the page leaves the loop, but the code after it still runs, so the finished
        // message is posted all the same.
        if (m_progress.IsCancelled())
            break;
        // When no name can be reserved the job is passed over and the loop goes on with the next
        // one.
        const CWString strOutput = names.ReserveTempFile(job.source.strTitle);
        if (strOutput.IsEmpty())
            continue;
        scope.Log(u"Creating %s", strOutput);
        SConvertRequest request;
        request.strSource = job.source.strPath;
        request.nStartMs = job.source.nStartMs;
        request.nEndMs = job.source.nEndMs;
        // The request wants the path without "." and extension: "/tmp/Song (1).mp3" with type
        // "mp3" loses 3 + 1 characters and becomes "/tmp/Song (1)".
        request.strOutputBase = strOutput.Left(strOutput.GetLength() - m_strOutputType.GetLength() - 1);
        request.strEncoderName = m_strEncoderName;
        request.bReservedTarget = true;
        // Returning 0 asks the converter to end. Pump calls get 1 even during a stop, so the stop
        // takes effect at the next report of another kind. The page's cancel is not looked at
        // here, only between files.
        const auto Progress = [](int nKind, int, void* pContext) -> int {
            if (nKind == kConvertProgressPump)
                return 1;
            return static_cast<CHHCacheStackBuilder*>(pContext)->IsStopRequested() ? 0 : 1;
        };
        CWString strWritten;
        CWString strError;
        // The reserved file must go here: job.strOutput is still empty, so the destructor would
        // not find it.
        if (ConvertAudioFile(request, Progress, this, strWritten, strError) != kConvertSucceeded) {
            scope.Log(u"Not converted: %s %s", job.source.strPath, strError);
            RemoveTempFile(strOutput);
            continue;
        }
        // The path is set before the message is posted because the UI thread reads it there. After
        // the post the job belongs to the UI thread and must not be touched here.
        job.strOutput = strOutput;
        (void)CThreadNotificationWindow::Post(this, kConvertedCode, static_cast<LPARAM>(i));
    }
    // After a stop the page is not asked to wait for its "Close", which would hold up whoever is
    // stopping the builder.
    if (!IsStopRequested())
        m_progress.Finish(Translate(u"Complete"), Translate(u"Close"), *this);
    (void)CThreadNotificationWindow::Post(this, kFinishedCode, 0);
    return 1;
}

void CHHCacheStackBuilder::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    // The index is checked against the list before use. The finished hook may delete this object,
    // so nothing may follow that call.
    if (nCode == kConvertedCode && nArgument >= 0 && static_cast<size_t>(nArgument) < m_aJobs.size())
        StackConversion(m_aJobs[static_cast<size_t>(nArgument)]);
    else if (nCode == kFinishedCode)
        s_fnFinished(this);
}

// The converted file becomes a stack member of its source; the temporary file goes.
void CHHCacheStackBuilder::StackConversion(SJob& job)
{
    CLogScope scope(eLogHandheld, u"CHHCacheStackBuilder::StackConversion");
    HVDB* pLibrary = GetHVDB();
    // The source is looked up again by key. If it or the library is gone, no record is made and
    // only the temporary file is removed below.
    CMediaFile* pSource = pLibrary ? pLibrary->GetFileMap()->GetFile(job.nFileKey) : nullptr;
    // This record stands for the temporary file only while tags are written and the copy is made;
    // it is removed from the library again at the end of the block.
    CMediaFile* pRecord = pSource ? pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedBurnOrUpload) : nullptr;
    if (pRecord) {
        (void)pRecord->CopyFieldsFrom(pSource, false, false, false);
        (void)pRecord->SetString(u"Filename", job.strOutput, false);
        (void)pRecord->SetString(u"File Type", m_strOutputType, false);
        // The converted file is the track alone.
        (void)pRecord->ClearField(u"Playback Range", false);
        // The kept copy carries the library's tags and its own length and format.
        if (pSource->WriteTagsToFile(job.strOutput, m_nCoverArtRule, pRecord) == 0)
            scope.Log(u"The tags could not be written into %s", job.strOutput);
        for (const char16_t* pszDate : {u"Date Modified", u"Date Created", u"Date Imported"})
            (void)pRecord->SetString(pszDate, pSource->GetString(pszDate), false);
        CFileStackHelper stacks(pLibrary);
        int nCopyKey = -1;
        if (stacks.AddCopyToStack(m_strStackLocation, pRecord, pSource, m_strStackRule, nCopyKey) != 0) {
            // The stacked copy has a record of its own, found by nCopyKey. The tag and dates have
            // to be set on that one, as pRecord is about to be removed.
            if (CMediaFile* pCopy = pLibrary->GetFileMap()->GetFile(nCopyKey)) {
                (void)pCopy->SetString(u"Stack Tag", kHHConversionStackTag, false);
                for (const char16_t* pszDate : {u"Date Modified", u"Date Created", u"Date Imported"})
                    (void)pCopy->SetString(pszDate, pSource->GetString(pszDate), false);
            }
            m_nStacked.fetch_add(1);
        } else {
            scope.Log(u"File failed to be added to stack");
        }
        (void)pLibrary->GetMFDB()->RemoveFileAbsolute(pRecord, kRemoveFromLibrary, false);
    }
    // This runs whether or not the stacking worked, so a failure leaves no file behind. The
    // emptied path tells the destructor that this job is done.
    scope.Log(u"Deleting temp file %s", job.strOutput);
    RemoveTempFile(job.strOutput);
    job.strOutput.Empty();
}
