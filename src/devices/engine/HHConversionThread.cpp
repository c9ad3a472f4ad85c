// The conversion of one file for the device, on its own thread: pictures become JPEG files,
// videos go through the video converter with the mode's container, audio is decoded and
// encoded with the device's encoder, and a DVD gives the title chosen for it (its longest by
// default) as one MPEG program stream. Outputs go to the transfer's temporary folder under
// names reserved on creation, so two conversions never share one.

#include <filesystem>
#include <system_error>

#include "devices/engine/HHCacheSettings.h"
#include "devices/engine/HHImageConversion.h"
#include "devices/engine/HHUploadWorkerThreads.h"
#include "devices/engine/HHVideoConversion.h"
#include "disc/dvd/DVDCopyThread.h"
#include "disc/dvd/DVDRipInfo.h"
#include "platform/base/Time.h"
#include "system/files/DVDPaths.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "tools/convert/AudioConverter.h"
#include "tools/convert/VideoConversionQueue.h"

namespace fs = std::filesystem;

namespace {

// folder + title (+ " (n)") + "." + extension, created empty so no one else takes it; empty
// when none could be made.
CWString ReserveOutputPath(const CWString& strFolder, const CWString& strTitle, const CWString& strExtension)
{
    return ReserveNumberedFile(strFolder + MakeSafePath(strTitle.IsEmpty() ? CWString(u"file") : strTitle, eSafeName),
                               strExtension);
}

void RemoveOutputFile(const CWString& strPath)
{
    std::error_code error;
    fs::remove(fs::path(strPath.ToUtf8()), error);
}

// The title copy's reports, from its own thread: its share of the sectors becomes the file's
// conversion percent.
class CTitleCopyProgress final : public IDVDCopyCallback {
public:
    CTitleCopyProgress(CHHUploadWorker& worker, int nIndex) : m_worker(worker), m_nIndex(nIndex) {}
    void SetStatusCode(int /*nCode*/) override {}
    void OnProgress(float fFraction) override
    {
        (void)m_worker.SetFileProgress(m_nIndex, static_cast<int>(fFraction * 100.0f));
    }
    void OnFinished(int /*nError*/) override {}

private:
    CHHUploadWorker& m_worker;
    int m_nIndex;
};

constexpr int kTitleCopyPollMs = 50;

} // namespace

CHHUploadWorkerConversionThread::CHHUploadWorkerConversionThread(CHHUploadWorker& worker, int nIndex,
                                                                 SHHConversionJob job)
    : CHHUploadStageThread(worker), m_nIndex(nIndex), m_job(std::move(job))
{
    Launch();
}

CHHUploadWorkerConversionThread::~CHHUploadWorkerConversionThread()
{
    (void)Stop(kStageStopTimeoutMs);
}

int CHHUploadWorkerConversionThread::Thread()
{
    CLogScope scope(eLogHandheld, u"CHHUploadWorkerConversionThread::Thread");
    CWString strOutput;
    bool bConverted = false;
    if (m_job.strMediaType == u"Image")
        bConverted = ConvertImage(strOutput);
    else if (m_job.strMediaType == u"Video")
        bConverted = ConvertVideo(strOutput);
    else
        bConverted = ConvertAudio(strOutput);
    if (bConverted) {
        m_result.strOutput = strOutput;
    } else {
        scope.Log(u"Not converted: %s", m_job.strSource);
        if (strOutput.IsNotEmpty())
            RemoveOutputFile(strOutput);
    }
    PostEnd(bConverted);
    return bConverted ? 1 : 0;
}

bool CHHUploadWorkerConversionThread::ConvertImage(CWString& strOutput)
{
    const CHHImageConversionSettings settings(m_job.nImageMode, m_job.nImageWidth, m_job.nImageHeight);
    strOutput = ReserveOutputPath(m_worker.GetTempFolder(), m_job.strTitle, u"jpg");
    return strOutput.IsNotEmpty() && !ShouldStop() && settings.Convert(m_job.strSource, strOutput);
}

bool CHHUploadWorkerConversionThread::ConvertVideo(CWString& strOutput)
{
    // A DVD gives its chosen title; other videos go through the video converter.
    if (IsDVDFilename(m_job.strSource))
        return CopyDVDTitle(strOutput);
    const SHHVideoConversion* pConversion = FindHHVideoConversion(m_job.nVideoMode);
    if (!pConversion)
        return false;
    // A mode this machine cannot write is the file's error, with what it lacks.
    if (const CWString strMissing = FindMissingHHVideoElements(*pConversion); strMissing.IsNotEmpty()) {
        LogLine(eLogHandheld, u"CHHUploadWorkerConversionThread::ConvertVideo",
                u"Video conversion mode %d cannot be written here: no %s", m_job.nVideoMode, strMissing);
        return false;
    }
    std::unique_ptr<IVideoConverter> spConverter = CreateVideoConverter();
    if (!spConverter) {
        LogLine(eLogHandheld, u"CHHUploadWorkerConversionThread::ConvertVideo", u"No video converter");
        return false;
    }
    strOutput = ReserveOutputPath(m_worker.GetTempFolder(), m_job.strTitle, pConversion->pszExtension);
    if (strOutput.IsEmpty() ||
        !spConverter->Start(m_job.strSource, strOutput, CWString::FromUtf8(pConversion->pszProfile)))
        return false;
    int nLastPercent = -1;
    while (!spConverter->IsComplete()) {
        if (ShouldStop()) {
            spConverter->Cancel();
            return false;
        }
        const int nPercent = static_cast<int>(spConverter->GetProgress() * 100.0);
        if (nPercent >= 0 && nPercent != nLastPercent) {
            (void)m_worker.SetFileProgress(m_nIndex, nPercent);
            nLastPercent = nPercent;
        }
        // The converter runs in real time: its poll does not follow the transfer's clock.
        (void)WaitForWakeOrExit(kVideoConversionPollMs);
    }
    return spConverter->Succeeded();
}

bool CHHUploadWorkerConversionThread::CopyDVDTitle(CWString& strOutput)
{
    const CWString strVmgIfo = GetDVDIfoFilename(GetDVDPathFromFilename(m_job.strSource).GetFolder());
    if (strVmgIfo.IsEmpty())
        return false;
    CDVDRipInfo info;
    if (!info.Load(m_job.strDVDRipInfo) || info.Titles.empty())
        (void)info.ScanDisc(strVmgIfo);
    strOutput = ReserveOutputPath(m_worker.GetTempFolder(), m_job.strTitle, u"mpg");
    SDVDTitleJob title;
    if (strOutput.IsEmpty() || !MakeDVDTitleJob(info, strVmgIfo, strOutput, title))
        return false;
    CTitleCopyProgress progress(m_worker, m_nIndex);
    CDVDCopyThread copy(progress, m_job.strTitle, CWString());
    if (!copy.AddTitleJob(title))
        return false;
    // The copy's run stays registered until it is stopped: its state tells when the body ended.
    while (copy.GetThreadState() > 0) {
        if (ShouldStop())
            copy.Stop(false);
        Sleep(kTitleCopyPollMs);
    }
    copy.Stop(true);
    if (copy.GetCopyResult() != kDVDCopySuccess)
        LogLine(eLogHandheld, u"CHHUploadWorkerConversionThread::CopyDVDTitle", u"%s", copy.GetErrorText());
    return copy.GetCopyResult() == kDVDCopySuccess;
}

bool CHHUploadWorkerConversionThread::ConvertAudio(CWString& strOutput)
{
    const SConversionEncoder* pEncoder = CConversionEncoders::FindEncoder(m_job.strEncoderName);
    if (!pEncoder)
        return false;
    strOutput = ReserveOutputPath(m_worker.GetTempFolder(), m_job.strTitle, pEncoder->pszOutputType);
    if (strOutput.IsEmpty())
        return false;
    SConvertRequest request;
    request.strSource = m_job.strAudioPath;
    request.nStartMs = m_job.nStartMs;
    request.nEndMs = m_job.nEndMs;
    request.strOutputBase = strOutput.Left(strOutput.GetLength() - CWString(pEncoder->pszOutputType).GetLength() - 1);
    request.strEncoderName = m_job.strEncoderName;
    request.bReservedTarget = true;
    const auto Progress = [](int nKind, int nPercent, void* pContext) -> int {
        auto* pThis = static_cast<CHHUploadWorkerConversionThread*>(pContext);
        if (nKind == kConvertProgressPump)
            return 1;
        if (nPercent >= 0)
            (void)pThis->m_worker.SetFileProgress(pThis->m_nIndex, nPercent);
        return pThis->ShouldStop() ? 0 : 1;
    };
    CWString strWritten;
    CWString strError;
    const int nResult = ConvertAudioFile(request, Progress, this, strWritten, strError);
    if (nResult != kConvertSucceeded)
        LogLine(eLogHandheld, u"CHHUploadWorkerConversionThread::ConvertAudio", u"%s", strError);
    return nResult == kConvertSucceeded;
}

void CHHUploadWorkerConversionThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    if (nCode == kStageEndCode)
        (void)m_worker.NotifyConversionFinished(m_nIndex, this, nArgument != 0, m_result);
}
