/*
 * Converts queued videos one after another on a worker thread to Ogg files through GStreamer and
 * reports progress to the records, the library and the converter page. Start copies keys and paths
 * out of the records into m_aJobs, so the worker touches neither the records nor m_files. The
 * worker leaves state texts and finished paths under m_lock and posts an index;
 * ProcessMainThreadMessage picks them up and changes records and database. The file list cannot be
 * changed during a run. The last part connects the queue to the tools core and the job page at
 * start-up.
 */
#include "tools/convert/VideoConversionQueue.h"

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/OptionsDialogRunner.h"
#include "app/core/ToolsCore.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/media/MediaDevices.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileName.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlPropertyHolder.h"
#include "tools/analysis/AudioDecoding.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/options/FileLocationPage.h"

#include <gst/pbutils/encoding-profile.h>

namespace {

// Codes the worker posts to ProcessMainThreadMessage. The argument is the job's index in m_aJobs,
// except for kNotifyRunDone, which sends 0.
constexpr int kNotifyState = 1;
constexpr int kNotifyFileDone = 2;
constexpr int kNotifyRunDone = 3;
constexpr int kNotifyAdd = 4;
// Container, video and audio caps in the order MakeProfile expects them.
constexpr char kProfileText[] = "application/ogg:video/x-theora:audio/x-vorbis";

// uridecodebin ! encodebin ! filesink to an Ogg file of Theora video and Vorbis audio.
class CGstVideoConverter final : public IVideoConverter {
public:
    // Members are destroyed in reverse order, which would release the bus first; this takes the
    // pipeline down before it.
    ~CGstVideoConverter() override { m_spPipeline.reset(); }

    // The extension comes without a dot; ConvertFile adds it.
    CWString GetProfileText(CWString& strExtension) override
    {
        strExtension = u"ogv";
        return CWString::FromUtf8(kProfileText);
    }

    // Builds the pipeline in a local pointer and hands it to the members only after it has
    // started, so a failed Start leaves IsRunning false and frees what it made.
    bool Start(const CWString& strInput, const CWString& strOutput, const CWString& strProfile) override
    {
        if (!EnsureMediaInitialized())
            return false;
        GstEncodingProfile* pProfile = MakeProfile(strProfile.ToUtf8());
        if (!pProfile)
            return false;
        CGstPipelinePtr spPipeline(gst_pipeline_new("video-conversion"));
        GstElement* pDecode = gst_element_factory_make("uridecodebin", nullptr);
        GstElement* pEncode = gst_element_factory_make("encodebin", nullptr);
        GstElement* pSink = gst_element_factory_make("filesink", nullptr);
        gchar* pszUri = gst_filename_to_uri(strInput.ToUtf8().c_str(), nullptr);
        // Until the elements are in the bin nothing owns them, so they are released by hand here.
        // g_free accepts a null URI.
        if (!pDecode || !pEncode || !pSink || !pszUri) {
            for (GstElement* pElement : {pDecode, pEncode, pSink})
                if (pElement)
                    gst_object_unref(pElement);
            g_free(pszUri);
            gst_encoding_profile_unref(pProfile);
            return false;
        }
        g_object_set(pDecode, "uri", pszUri, nullptr);
        g_free(pszUri);
        g_object_set(pEncode, "profile", pProfile, nullptr);
        // encodebin keeps its own hold on the profile, so the reference from MakeProfile is given
        // up.
        gst_encoding_profile_unref(pProfile);
        g_object_set(pSink, "location", strOutput.ToUtf8().c_str(), nullptr);
        // The bin owns the three elements from here on; an early return below frees them with the
        // pipeline.
        gst_bin_add_many(GST_BIN(spPipeline.get()), pDecode, pEncode, pSink, nullptr);
        if (!gst_element_link(pEncode, pSink))
            return false;
        // uridecodebin has no pads until it has looked into the file, so the decoder cannot be
        // linked here like the sink. The handler must be connected before the pipeline plays, or
        // the first pads could be missed. pEncode stays valid because the same pipeline owns both
        // elements.
        g_signal_connect(pDecode, "pad-added", G_CALLBACK(OnDecodedPad), pEncode);
        if (gst_element_set_state(spPipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
            return false;
        m_spBus.reset(gst_element_get_bus(spPipeline.get()));
        m_spPipeline = std::move(spPipeline);
        m_bComplete = false;
        m_bSucceeded = false;
        return true;
    }

    // Turns false only after IsComplete has seen the end or Cancel was called, so IsComplete has
    // to be polled.
    bool IsRunning() override { return m_spPipeline && !m_bComplete; }

    // Takes messages off the bus without waiting, so no GLib main loop is needed. The first
    // end-of-stream or error message decides the result for good; with neither there, the
    // conversion goes on.
    bool IsComplete() override
    {
        while (m_spBus && !m_bComplete) {
            CGstMessagePtr spMessage(
                gst_bus_pop_filtered(m_spBus.get(), GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR)));
            if (!spMessage)
                break;
            m_bComplete = true;
            m_bSucceeded = GST_MESSAGE_TYPE(spMessage.get()) == GST_MESSAGE_EOS;
            if (!m_bSucceeded)
                LogError(spMessage.get());
            // The file is whole once the pipeline is down.
            m_spPipeline.reset();
        }
        return m_bComplete;
    }

    // The part done, from 0 to 1: 30 s of 120 s gives 0.25. While position or duration is unknown
    // it is -1, which ConvertFile does not show. A cancelled conversion also gives 1, so the
    // outcome must be asked of Succeeded.
    double GetProgress() override
    {
        gint64 nPosition = 0;
        gint64 nDuration = 0;
        if (!m_spPipeline || !gst_element_query_position(m_spPipeline.get(), GST_FORMAT_TIME, &nPosition) ||
            !gst_element_query_duration(m_spPipeline.get(), GST_FORMAT_TIME, &nDuration) || nDuration <= 0)
            return m_bComplete ? 1.0 : -1.0;
        return static_cast<double>(nPosition) / static_cast<double>(nDuration);
    }

    bool Succeeded() override { return m_bComplete && m_bSucceeded; }

    void Cancel() override
    {
        m_spPipeline.reset();
        m_bComplete = true;
        m_bSucceeded = false;
    }

private:
    // "container:video:audio", with the raw video's restriction as an optional fourth part;
    // null when the text is not of that form.
    static GstEncodingProfile* MakeProfile(const std::string& strText)
    {
        std::vector<std::string> astrParts;
        // Cuts at each colon; the last part runs to the end of the text. The profile above gives
        // three parts, and two neighbouring colons would give an empty one.
        for (size_t nFrom = 0;;) {
            const size_t nColon = strText.find(':', nFrom);
            astrParts.push_back(
                strText.substr(nFrom, nColon == std::string::npos ? std::string::npos : nColon - nFrom));
            if (nColon == std::string::npos)
                break;
            nFrom = nColon + 1;
        }
        if (astrParts.size() < 3 || astrParts.size() > 4)
            return nullptr;
        // With three parts the fourth caps stay null, which means no restriction on the raw video.
        CGstCapsPtr aspCaps[4];
        for (size_t i = 0; i < astrParts.size(); ++i) {
            aspCaps[i].reset(gst_caps_from_string(astrParts[i].c_str()));
            if (!aspCaps[i])
                return nullptr;
        }
        // The container takes over the two stream profiles added to it, so only the container is
        // returned and later released. The profiles hold their own references to the caps, which
        // are let go on return.
        GstEncodingContainerProfile* pContainer = gst_encoding_container_profile_new("container", nullptr,
                                                                                     aspCaps[0].get(), nullptr);
        (void)gst_encoding_container_profile_add_profile(
            pContainer,
            GST_ENCODING_PROFILE(gst_encoding_video_profile_new(aspCaps[1].get(), nullptr, aspCaps[3].get(), 0)));
        (void)gst_encoding_container_profile_add_profile(
            pContainer, GST_ENCODING_PROFILE(gst_encoding_audio_profile_new(aspCaps[2].get(), nullptr, nullptr, 0)));
        return GST_ENCODING_PROFILE(pContainer);
    }

    // A missing encoder or muxer for the profile ends up here.
    static void LogError(GstMessage* pMessage)
    {
        // The parsed error is a copy owned here. g_clear_error frees it and accepts null.
        GError* pError = nullptr;
        gst_message_parse_error(pMessage, &pError, nullptr);
        LogLine(eLogEncoders, u"CGstVideoConverter::IsComplete", u"Video conversion failed: %s",
                CWString::FromUtf8(pError ? pError->message : "unknown error"));
        g_clear_error(&pError);
    }

    // Each decoded stream asks encodebin for a pad of its caps; streams it has none for stay
    // unlinked.
    static void OnDecodedPad(GstElement*, GstPad* pPad, gpointer pData)
    {
        auto* pEncode = static_cast<GstElement*>(pData);
        // Runs on a GStreamer streaming thread, so it uses only the pad and encodebin and no
        // members of the converter.
        CGstCapsPtr spCaps(gst_pad_query_caps(pPad, nullptr));
        GstPad* pSink = nullptr;
        g_signal_emit_by_name(pEncode, "request-pad", spCaps.get(), &pSink);
        if (!pSink)
            return;
        (void)gst_pad_link(pPad, pSink);
        // request-pad returned a reference of our own; the pad itself stays with encodebin.
        gst_object_unref(pSink);
    }

    CGstPipelinePtr m_spPipeline;
    CGstBusPtr m_spBus;
    bool m_bComplete = false;
    bool m_bSucceeded = false;
};

CWString FileTitleOf(const CWString& strPath)
{
    // Without a "/" ReverseFind gives -1, so the name starts at 0. Only the last extension goes,
    // "/v/trip.day1.avi" giving "trip.day1", and a name such as ".clip" keeps its leading dot.
    const CWString strName = strPath.MidFrom(strPath.ReverseFind(u'/') + 1);
    const int nDot = strName.ReverseFind(u'.');
    return nDot > 0 ? strName.Left(nDot) : strName;
}

} // namespace

// Null when a needed GStreamer element is not installed; ConvertFile then reports the file as
// "Failed".
std::unique_ptr<IVideoConverter> CreateVideoConverter()
{
    if (!MediaFactoryExists(u"encodebin") || !MediaFactoryExists(u"uridecodebin"))
        return nullptr;
    return std::make_unique<CGstVideoConverter>();
}

// An empty fnMaker selects the GStreamer converter, and an empty folder lets Start ask the file
// location settings.
CVideoConversionQueue::CVideoConversionQueue(HVDB* pDatabase, VideoConverterMaker fnMaker,
                                             const CWString& strOutputFolder)
    : m_pDatabase(pDatabase),
      m_files(pDatabase),
      m_fnMakeConverter(fnMaker ? std::move(fnMaker) : VideoConverterMaker(&CreateVideoConverter)),
      m_strOutputFolder(strOutputFolder)
{
    // Pending states of a stopped run still reach the records.
    m_bDeliverOnStop = true;
}

// The worker runs this class's Thread and uses its members, so it is stopped here, before they are
// destroyed.
CVideoConversionQueue::~CVideoConversionQueue()
{
    (void)Stop();
}

bool CVideoConversionQueue::Enqueue(const CMediaInfoArray& files)
{
    if (IsConverting())
        return false;
    for (int i = 0; i < files.GetCount(); ++i)
        SetRecordState(files.GetKeyAt(i), u"In Queue");
    m_files.Append(files);
    // Repeated files once (by key, the first entry kept), missing records out.
    for (int i = m_files.GetCount() - 1; i >= 0; --i) {
        const int nKey = m_files.GetKeyAt(i);
        if (!m_files.GetFileAt(i) || m_files.FindKey(nKey) < i)
            (void)m_files.RemoveAt(i);
    }
    return true;
}

bool CVideoConversionQueue::ClearFiles()
{
    if (IsConverting())
        return false;
    m_files.Clear();
    // Zero brings GetStatusText back to its "to convert" text.
    m_nCurrent = 0;
    return true;
}

bool CVideoConversionQueue::RemoveFile(int nKey)
{
    return !IsConverting() && m_files.RemoveKey(nKey) > 0;
}

// Before a run it gives "1 file to convert" or "3 files to convert". m_nCurrent keeps its last
// value after a run, so the "Processing" text stays until Start or ClearFiles resets it.
CWString CVideoConversionQueue::GetStatusText() const
{
    const int nCount = m_files.GetCount();
    if (!IsConverting() && m_nCurrent == 0)
        return CWString::FormatNew(Translate(u"%d file%s to convert").GetString(), nCount, nCount == 1 ? u"" : u"s");
    return CWString::FormatNew(Translate(u"Processing %d of %d files").GetString(), m_nCurrent.load(), nCount);
}

void CVideoConversionQueue::DropMissingFiles()
{
    for (int i = m_files.GetCount() - 1; i >= 0; --i)
        if (!m_files.GetFileAt(i))
            (void)m_files.RemoveAt(i);
}

BOOL CVideoConversionQueue::Start(int nPriority, BOOL bRestart)
{
    // The worker reads m_aJobs without a lock, so the jobs must not be rebuilt during a run.
    if (IsConverting())
        return CThread::Start(nPriority, bRestart);
    // The loop below uses each record without a null check, so entries whose record has gone must
    // leave first.
    DropMissingFiles();
    CWString strFolder = m_strOutputFolder;
    if (strFolder.IsEmpty())
        strFolder = CPropertiesFileLocationDlg().GetVideoLocation(TRUE);
    if (strFolder.IsNotEmpty() && strFolder[strFolder.GetLength() - 1] != u'/')
        strFolder += u"/";
    m_aJobs.clear();
    for (int i = 0; i < m_files.GetCount(); ++i) {
        CMediaFile* pRecord = m_files.GetFileAt(i);
        SJob job;
        job.nKey = m_files.GetKeyAt(i);
        job.strInput = pRecord->GetString(kFieldFilename);
        job.strOutputBase = strFolder + MakeSafePath(FileTitleOf(job.strInput), eSafeName);
        m_aJobs.push_back(job);
    }
    {
        // One slot for each job, made before the thread starts, because the worker writes them by
        // job index.
        std::lock_guard lock(m_lock);
        m_astrStates.assign(m_aJobs.size(), CWString());
        m_astrAdded.assign(m_aJobs.size(), CWString());
    }
    m_nCurrent = 0;
    return CThread::Start(nPriority, bRestart);
}

// Stores the text before posting, since the message carries only the index. The main thread reads
// whatever is there when it arrives, so a newer text may have replaced an older one.
void CVideoConversionQueue::PostState(int nIndex, const CWString& strText)
{
    {
        std::lock_guard lock(m_lock);
        m_astrStates[size_t(nIndex)] = strText;
    }
    (void)CThreadNotificationWindow::Post(this, kNotifyState, nIndex);
}

int CVideoConversionQueue::Thread()
{
    const int nCount = static_cast<int>(m_aJobs.size());
    for (int i = 0; i < nCount && !IsStopRequested(); ++i)
        PostState(i, u"Converting...");
    for (int i = 0; i < nCount && !IsStopRequested(); ++i) {
        m_nCurrent = i + 1;
        PostState(i, ConvertFile(m_aJobs[size_t(i)], i));
        (void)CThreadNotificationWindow::Post(this, kNotifyFileDone, i);
    }
    // m_nCurrent counts the files begun. Stopped in the second of five it is 2: ConvertFile has
    // already answered for index 1, and 2 to 4 are marked here. After a full run it equals nCount
    // and nothing is marked.
    for (int i = m_nCurrent; i < nCount; ++i)
        PostState(i, u"Canceled");
    (void)CThreadNotificationWindow::Post(this, kNotifyRunDone, 0);
    return 0;
}

// Converts one file by polling the converter until it ends or a stop is requested, and returns the
// final state text for Thread to post.
CWString CVideoConversionQueue::ConvertFile(const SJob& job, int nIndex)
{
    std::unique_ptr<IVideoConverter> spConverter = m_fnMakeConverter ? m_fnMakeConverter() : nullptr;
    if (!spConverter)
        return u"Failed";
    CWString strExtension;
    const CWString strProfile = spConverter->GetProfileText(strExtension);
    CWString strOutput = job.strOutputBase + u"." + strExtension;
    // May change strOutput, which is the final path from here on: the converter writes it, a
    // failure removes it and the library receives it.
    MakeFileNameUnique(strOutput);
    bool bStarted = spConverter->Start(job.strInput, strOutput, strProfile) && spConverter->IsRunning();
    int nShown = -1;
    while (bStarted && !spConverter->IsComplete() && !IsStopRequested()) {
        const double dProgress = spConverter->GetProgress();
        const int nPercent = static_cast<int>(std::lround(dProgress * 100.0));
        // Posts only when the whole percentage changes: 0.251 and 0.254 both round to 25 and give
        // one message. Negative progress means unknown.
        if (dProgress >= 0.0 && nPercent != nShown) {
            nShown = nPercent;
            CXmlPropertyHolder bag;
            bag.SetString(u"Text", CWString::FormatNew(u"%d%%", nPercent));
            bag.SetInt(u"ProgressPercentage", nPercent);
            PostState(nIndex, bag.ToXml());
        }
        (void)WaitForWakeOrExit(kVideoConversionPollMs);
    }
    // Read once, so that cancelling, the fate of the file and the returned text agree even if a
    // stop arrives later. A stop seen here also wins over a conversion that has just finished.
    const bool bStopped = IsStopRequested();
    if (bStopped)
        spConverter->Cancel();
    const bool bSucceeded = bStarted && !bStopped && spConverter->Succeeded();
    // The converter goes first, so its pipeline no longer holds the output when the file is
    // removed or announced.
    spConverter.reset();
    if (bSucceeded) {
        std::lock_guard lock(m_lock);
        m_astrAdded[size_t(nIndex)] = strOutput;
    } else {
        // Nothing of a failed or stopped conversion stays.
        (void)::unlink(strOutput.ToUtf8().c_str());
    }
    // Posted after the path was stored, because the handler reads it from m_astrAdded, and before
    // Thread posts the "Completed" state.
    if (bSucceeded)
        (void)CThreadNotificationWindow::Post(this, kNotifyAdd, nIndex);
    return bStopped ? u"Canceled" : (bSucceeded ? u"Completed" : u"Failed");
}

void CVideoConversionQueue::SetRecordState(int nKey, const CWString& strText)
{
    CMediaFileMap* pMap = m_pDatabase ? m_pDatabase->GetFileMap() : nullptr;
    CMediaFile* pRecord = pMap ? pMap->GetFile(nKey) : nullptr;
    // The record may have been removed since the file was queued; its state is then dropped.
    if (!pRecord)
        return;
    pRecord->CPropertyObject::SetString(kConvertStatusField, strText);
    (void)PostHVCommandArgs(kNotifyConvertFileChanged, nKey);
}

void CVideoConversionQueue::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    // A negative argument becomes a huge index, so the size checks below cover it too. An index
    // outside the lists reads as empty text and changes nothing.
    const auto nIndex = static_cast<size_t>(nArgument);
    switch (nCode) {
    case kNotifyState: {
        CWString strText;
        {
            // The text is copied out so that the lock is not held while the record changes and
            // commands are posted.
            std::lock_guard lock(m_lock);
            strText = nIndex < m_astrStates.size() ? m_astrStates[nIndex] : CWString();
        }
        // The worker leaves the words to translate here; a progress bag stays as it is.
        if (nIndex < m_aJobs.size())
            SetRecordState(m_aJobs[nIndex].nKey,
                           strText.IsNotEmpty() && strText[0] == u'<' ? strText : Translate(strText));
        break;
    }
    case kNotifyAdd: {
        CWString strOutput;
        {
            std::lock_guard lock(m_lock);
            strOutput = nIndex < m_astrAdded.size() ? m_astrAdded[nIndex] : CWString();
        }
        // The path is empty unless the conversion succeeded, so only complete files enter the
        // library.
        if (strOutput.IsNotEmpty() && m_pDatabase && m_pDatabase->GetMFDB())
            (void)m_pDatabase->GetMFDB()->AddFile(strOutput, nullptr, kSavedInLibrary, kListModeNone, false, false,
                                                  kAnalyzeNew, 0, 0, 0, false);
        break;
    }
    case kNotifyFileDone:
        (void)PostHVCommandArgs(kNotifyConvertChanged);
        break;
    case kNotifyRunDone:
        (void)PostHVCommandArgs(kNotifyConvertFinished);
        break;
    default:
        break;
    }
}

// ---- Start-up

namespace {

// Looked up afresh on each call. Null without a tools core or when its helper is of another type;
// the job methods then do nothing or answer false, 0 or an empty text.
CVideoConvertQueue* ProgramQueue()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? dynamic_cast<CVideoConvertQueue*>(pTools->GetConvertHelper()) : nullptr;
}

// The converter page's jobs, over the tools core's queue.
class CProgramConvertJobs final : public IConvertJobs {
public:
    bool IsRunning() override
    {
        CVideoConvertQueue* pQueue = ProgramQueue();
        return pQueue && pQueue->IsConverting();
    }
    int GetFileCount() override
    {
        CVideoConvertQueue* pQueue = ProgramQueue();
        return pQueue ? pQueue->GetFileCount() : 0;
    }
    CWString GetStatusText() override
    {
        CVideoConvertQueue* pQueue = ProgramQueue();
        return pQueue ? pQueue->GetStatusText() : CWString();
    }
    void AddFiles(const CMediaInfoArray& files) override
    {
        if (CVideoConvertQueue* pQueue = ProgramQueue())
            (void)pQueue->Enqueue(files);
    }
    void Start() override
    {
        if (CVideoConvertQueue* pQueue = ProgramQueue())
            (void)pQueue->Start();
    }
    void Stop() override
    {
        if (CVideoConvertQueue* pQueue = ProgramQueue())
            (void)pQueue->Stop();
    }
    void ClearFiles() override
    {
        if (CVideoConvertQueue* pQueue = ProgramQueue())
            (void)pQueue->ClearFiles();
    }
    void ChooseFormat(HWND) override
    {
        ShowMessageBox(Translate(u"Videos are converted to Ogg (Theora video, Vorbis audio)."),
                       Translate(u"Information"));
    }
    void ShowOutputOptions(HWND hParent) override
    {
        SOptionsRequest request;
        // The video folder in the file location settings is the one Start uses when the queue was
        // made without a folder.
        request.hParent = hParent;
        request.nPageMask = kOptionsPageFileLocation;
        request.nStartPage = kOptionsPageFileLocation;
        (void)RunOptionsDialog(request);
    }
};

} // namespace

void InstallVideoConversionQueue()
{
    // Static because JobServices keeps a plain pointer to it. It holds no queue itself, so it can
    // be installed before the tools core has made one.
    static CProgramConvertJobs s_jobs;
    CHVToolsCore::SetToolCreator(EHVTool::ConvertHelper,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CVideoConvertQueue(GetHVDB()); });
    JobServices().pConversions = &s_jobs;
}
