/*
 * Carries a rip from its start to its library entry. Start has the installed maker build a copy
 * job that reports back to this object, and BeginRip takes the job over and resets the progress.
 * The job's reports cross to the UI thread as posted calls, each holding a weak reference to
 * m_spAlive, so a call that outlives the helper does nothing. The end report leads to
 * FinishOnUiThread, which settles the output files before it tells the listeners. The maker,
 * finder, notifier and ejector are process-wide and outlast a single helper.
 */
#include "tools/dvdrip/DVDRipHelper.h"

#include <unistd.h>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/UiThread.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/Translation.h"
#include "tools/coverart/CoverArtBackgroundThread.h"

namespace {

// Like the three hooks below, this is a function-local static, made on the first call, so a setter
// works however early it runs. An empty std::function throws when called, so the callers test the
// hook first.
DVDCopyJobMaker& CopyJobMaker()
{
    static DVDCopyJobMaker s_fnMaker;
    return s_fnMaker;
}

DVDTitleFinder& TitleFinder()
{
    static DVDTitleFinder s_fnFinder;
    return s_fnFinder;
}

std::function<bool(const CWString&)>& DriveEjector()
{
    static std::function<bool(const CWString&)> s_fnEject;
    return s_fnEject;
}

std::function<void(int, intptr_t)>& Notifier()
{
    static std::function<void(int, intptr_t)> s_fnNotify;
    return s_fnNotify;
}

void Notify(int nCode, intptr_t nParam)
{
    if (Notifier())
        Notifier()(nCode, nParam);
    else
        (void)SendHVCommandArgs(nCode, nParam);
}

bool EjectRipDrive(const CWString& strDrive)
{
    if (DriveEjector())
        return DriveEjector()(strDrive);
    CHVToolsCore* pTools = GetToolsCore();
    return pTools && pTools->EjectDrive(strDrive, false);
}

} // namespace

CHVDVDRipHelper::CHVDVDRipHelper() : m_sourceFiles(GetHVDB()), m_spAlive(std::make_shared<CHVDVDRipHelper*>(this))
{
}

// Dropping m_spAlive first makes the reports still queued for the UI thread expire. The job was
// given this object as its callback, so it is stopped before the members go.
CHVDVDRipHelper::~CHVDVDRipHelper()
{
    m_spAlive.reset();
    if (m_spJob)
        m_spJob->Stop(true);
}

void CHVDVDRipHelper::SetCopyJobMaker(DVDCopyJobMaker fnMaker)
{
    CopyJobMaker() = std::move(fnMaker);
}

void CHVDVDRipHelper::SetTitleFinder(DVDTitleFinder fnFinder)
{
    TitleFinder() = std::move(fnFinder);
}

int CHVDVDRipHelper::FindTitles()
{
    // Emptied first, so that without a finder GetDrive does not fall back on the drive of an
    // earlier search.
    m_strFoundDrive.Empty();
    return TitleFinder() ? TitleFinder()(m_strFoundDrive) : 0;
}

void CHVDVDRipHelper::SetNotifier(std::function<void(int nCode, intptr_t nParam)> fnNotify)
{
    Notifier() = std::move(fnNotify);
}

void CHVDVDRipHelper::SetDriveEjector(std::function<bool(const CWString& strDrive)> fnEject)
{
    DriveEjector() = std::move(fnEject);
}

// The old job is stopped before the assignment destroys it. A null job is accepted and leaves the
// helper not running; a null source list leaves no entry to copy fields from.
void CHVDVDRipHelper::BeginRip(std::unique_ptr<IDVDCopyJob> spJob, const CMediaInfoArray* pSourceFiles)
{
    if (m_spJob)
        m_spJob->Stop(true);
    m_spJob = std::move(spJob);
    m_sourceFiles.Clear();
    if (pSourceFiles)
        m_sourceFiles.Append(*pSourceFiles);
    m_strStatusText.Empty();
    m_nStatusCode = 0;
    m_fProgress = 0;
    m_bRunning = m_spJob != nullptr;
}

// Rounds to the nearest percent: 0.426 becomes 42.6, plus 0.5 is 43.1, cut to 43, where the cast
// alone would give 42. This holds for fractions from 0 up, as the cast cuts toward zero.
int CHVDVDRipHelper::PercentOf(float fFraction)
{
    return static_cast<int>(fFraction * 100 + 0.5f);
}

void CHVDVDRipHelper::OnProgress(float fFraction)
{
    // The fraction is stored at once for GetProgressText. The percent travels by value, so the
    // posted call needs nothing from the helper but the proof that it still lives.
    m_fProgress = fFraction;
    const int nPercent = PercentOf(fFraction);
    // The copy thread never waits on the UI thread: the notification is posted.
    (void)PostToUiThread([wpAlive = std::weak_ptr<CHVDVDRipHelper*>(m_spAlive), nPercent] {
        if (wpAlive.lock())
            Notify(HVC_DVD_RIP_PROGRESS, nPercent);
    });
}

void CHVDVDRipHelper::OnFinished(int nError)
{
    (void)PostToUiThread([wpAlive = std::weak_ptr<CHVDVDRipHelper*>(m_spAlive), nError] {
        if (const std::shared_ptr<CHVDVDRipHelper*> spAlive = wpAlive.lock())
            (*spAlive)->FinishOnUiThread(nError);
    });
}

void CHVDVDRipHelper::FinishOnUiThread(int nError)
{
    CLogScope scope(eLogGeneral, u"CHVDVDRipHelper::Finished");
    // Cleared before the notification, so a listener that asks IsRunning sees the rip as over.
    m_bRunning = false;
    if (nError != 0) {
        if (m_spJob)
            for (const CWString& strFile : m_spJob->GetWrittenFiles())
                (void)unlink(strFile.ToUtf8().c_str());
    } else if (m_spJob) {
        AddMainFile();
    }
    Notify(nError == 0 ? HVC_DVD_RIP_COMPLETE : HVC_DVD_RIP_FAILED, nError);
}

void CHVDVDRipHelper::AddMainFile()
{
    const CWString strMain = m_spJob->GetMainFile();
    HVDB* pDatabase = GetHVDB();
    // Without an output file on disk or a database the method ends here, and the eject below is
    // skipped too.
    if (strMain.IsEmpty() || access(strMain.ToUtf8().c_str(), F_OK) != 0 || !pDatabase)
        return;
    // Read before AddFile, from the record the library may already hold under this name. That
    // picture wins over the source entry's, and the cover-art lookup starts only when both are
    // empty and the option is on.
    CWString strImage;
    if (CMediaFile* pKnown = pDatabase->GetMFDB()->FindFile(strMain, kSavedInLibrary))
        strImage = pKnown->GetString(kFieldImageFile);
    CMediaInfoArray added(pDatabase);
    CMediaFile* pRecord = nullptr;
    if (pDatabase->GetMFDB()->AddFile(strMain, &added, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew, 0, 0,
                                      0, false) &&
        added.GetCount() > 0)
        pRecord = pDatabase->GetFileMap()->GetFile(added.GetKeyAt(0));
    if (pRecord) {
        CMediaFile* pSource = m_sourceFiles.GetCount() > 0 ? pDatabase->GetFileMap()->GetFile(m_sourceFiles.GetKeyAt(0))
                                                           : nullptr;
        // The first key of m_sourceFiles is the DVD's entry. A record is never copied onto itself.
        if (pSource && pSource != pRecord) {
            const CWString strOwnName = pRecord->GetString(kFieldFilename);
            (void)pRecord->CopyFieldsFrom(pSource, true, true, false);
            // The copy names the ripped file, never the DVD's entry.
            if (pRecord->GetString(kFieldFilename) != strOwnName)
                (void)pRecord->SetString(kFieldFilename, strOwnName, true);
            if (strImage.IsEmpty())
                strImage = pSource->GetString(kFieldImageFile);
        }
        pDatabase->GetPLDB()->OnFileAcquired(pRecord);
        if (strImage.IsNotEmpty())
            (void)pRecord->SetString(kFieldImageFile, strImage, true);
        else if (GetSettingsHelper().GetInt(kRipGetCoverArtOption) != 0)
            CCoverArtBackgroundTask::Launch(added, false, false);
    }
    // Only the drive the rip read from goes out; a copied folder ejects nothing.
    const CWString strDrive = m_spJob->GetSourceDrive();
    if (GetSettingsHelper().GetInt(kRipEjectOption) != 0 && strDrive.IsNotEmpty())
        (void)EjectRipDrive(strDrive);
}

// Neither the job nor m_bRunning is cleared here: the end report still needs the job's list of
// written files, and handling that report is what ends the running state.
void CHVDVDRipHelper::StopEngine()
{
    if (m_spJob)
        m_spJob->Stop(true);
}

// The maker runs while an earlier job is still in place, and only BeginRip stops that one, so a
// failed start leaves it untouched. A reason left by the maker is kept; the general text only
// fills an empty one.
bool CHVDVDRipHelper::Start(CWString& strReason)
{
    std::unique_ptr<IDVDCopyJob> spJob = CopyJobMaker() ? CopyJobMaker()(*this, strReason) : nullptr;
    if (!spJob) {
        if (strReason.IsEmpty())
            strReason = Translate(u"The DVD copier is not available.");
        return false;
    }
    CMediaInfoArray source(GetHVDB());
    // Key 0 is a valid entry; a negative key means there is none.
    if (spJob->GetSourceFileKey() >= 0)
        source.Append(spJob->GetSourceFileKey());
    BeginRip(std::move(spJob), &source);
    // The DVD rip page now shows the job's first line and "Starting...".
    Notify(kNotifyDVDRipStarted, 0);
    return true;
}

void CHVDVDRipHelper::GetProgressText(CWString& strFirst, CWString& strSecond)
{
    if (m_spJob && m_spJob->GetProgressText(strFirst, strSecond))
        return;
    strFirst.Format(u"%d%%", PercentOf(m_fProgress.load()));
    strSecond = m_strStatusText;
}

void InstallDVDRipHelper()
{
    CHVToolsCore::SetToolCreator(EHVTool::DVDRipHelper,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CHVDVDRipHelper; });
    // JobServices keeps a bare pointer to this object, so it is static. It stores no helper but
    // asks the tools core on each call; without one it answers as idle: not running, no titles, an
    // empty drive and the progress texts left as they were.
    static struct CToolsCoreDVDRips final : public IDVDRipJobs {
        static CHVDVDRipHelper* Helper()
        {
            CHVToolsCore* pTools = GetToolsCore();
            return pTools ? dynamic_cast<CHVDVDRipHelper*>(pTools->GetDVDRipHelper()) : nullptr;
        }
        bool IsRunning() override { return Helper() && Helper()->IsRunning(); }
        bool Start(CWString& strReason) override
        {
            CHVDVDRipHelper* pHelper = Helper();
            return pHelper && pHelper->Start(strReason);
        }
        void Cancel() override
        {
            if (CHVDVDRipHelper* pHelper = Helper())
                pHelper->Cancel();
        }
        void GetProgressText(CWString& strFirst, CWString& strSecond) override
        {
            if (CHVDVDRipHelper* pHelper = Helper())
                pHelper->GetProgressText(strFirst, strSecond);
        }
        int FindTitles() override { return Helper() ? Helper()->FindTitles() : 0; }
        CWString GetDrive() override { return Helper() ? Helper()->GetDrive() : CWString(); }
    } s_rips;
    JobServices().pDVDRips = &s_rips;
}
