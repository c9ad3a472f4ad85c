/*
 * Starts, lists and stops import jobs and keeps the folder watch thread in step with the
 * auto-import setting. The import calls build a settings object and pass it to Import, which wraps
 * it in a job, lists it in m_aJobs and starts it; OnProcessFinished takes it out again. m_lock
 * guards the job list and the watch thread, and public calls nest while holding it, so it has to
 * be a recursive mutex. The watch entry and option calls translate between the import's own types
 * and plain property objects and leave the jobs alone.
 */
#include "tools/import/SynchronizeDatabase.h"

#include <algorithm>
#include <new>

#include "app/core/ToolsCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "tools/import/ImportServices.h"
#include "tools/import/SynchronizeDatabaseProcess.h"
#include "tools/import/WatchFoldersThread.h"

namespace {

CImportFolderSettingsArray ToImportFolders(const std::vector<CPropertyObject>& aEntries)
{
    CImportFolderSettingsArray aFolders;
    for (const CPropertyObject& entry : aEntries) {
        aFolders.push_back(std::make_unique<CImportFolderSettings>());
        aFolders.back()->CopyFrom(entry);
    }
    return aFolders;
}

std::vector<CPropertyObject> ToEntries(const CImportFolderSettingsArray& aFolders)
{
    std::vector<CPropertyObject> aEntries;
    // Copies just the base part of each entry. Nothing is lost, because CImportFolderSettings adds
    // no fields of its own.
    for (const auto& spFolder : aFolders)
        aEntries.emplace_back(*spFolder);
    return aEntries;
}

} // namespace

CSynchronizeDatabaseImpl::CSynchronizeDatabaseImpl() = default;

CSynchronizeDatabaseImpl::~CSynchronizeDatabaseImpl()
{
    // The jobs and the watch thread hold a pointer to this object, so they must be gone before its
    // members are.
    StopJobs(-1, true);
}

// Stops nothing and refuses nothing: unlike the folder and auto-import calls, a path import starts
// beside whatever is already running.
int CSynchronizeDatabaseImpl::ImportPath(const CWStringArray& astrPaths, bool bBackground, bool bPlayWhenDone,
                                         bool bWaitForFinish)
{
    std::lock_guard lock(m_lock);
    auto spSettings = std::make_unique<CImportSettings>();
    spSettings->SetFromPaths(astrPaths, bBackground, bPlayWhenDone, bWaitForFinish);
    return Import(std::move(spSettings));
}

int CSynchronizeDatabaseImpl::ImportFolder(bool bSilent)
{
    std::lock_guard lock(m_lock);
    // A background run gives way to the user's import; after this, a job of any other kind still
    // blocks it. A return of 0 means nothing was started.
    StopJobsLocked(kImportKindAutoBackground);
    if (IsImportRunning(bSilent))
        return 0;
    const auto& fnAsk = GetImportServices().fnAskForFolder;
    CImportFolderSettings entry;
    if (!fnAsk || !fnAsk(entry))
        return 0;
    // A background run may have started while the dialog was open.
    StopJobsLocked(kImportKindAutoBackground);
    // The dialog may have put the folder on the watch list.
    MatchWatchThreadToSetting();
    auto spSettings = std::make_unique<CImportSettings>();
    spSettings->SetFromFolder(entry);
    return Import(std::move(spSettings));
}

int CSynchronizeDatabaseImpl::ImportAutoImport(bool bBackground)
{
    std::lock_guard lock(m_lock);
    CLogScope scope(eLogImport, u"CSynchronizeDatabase::ImportAutoImport");
    // A foreground or folder run covers the folders, but may have passed a change already:
    // the folders are looked at once more when it ends.
    if (bBackground && IsForegroundRunning()) {
        // One flag stands for any number of requests, so several changes during a foreground run
        // lead to a single later run.
        m_bRunAfterForeground = true;
        return 0;
    }
    scope.Log(u"Stopping current auto-import processing");
    // For a background request this finds nothing, since a foreground run has already led to the
    // return above. It matters when a foreground auto-import replaces an earlier one.
    StopJobsLocked(kImportKindAutoForeground);
    StopJobsLocked(kImportKindAutoBackground);
    // After both stops only path and folder imports can be left. They block a foreground request,
    // while a background one starts beside a path import.
    if (!bBackground && IsImportRunning(false))
        return 0;
    scope.Log(u"Creating job");
    auto spSettings = std::make_unique<CImportSettings>();
    spSettings->Load(bBackground);
    scope.Log(u"Running job");
    return Import(std::move(spSettings));
}

int CSynchronizeDatabaseImpl::Import(std::unique_ptr<CImportSettings> spSettings)
{
    std::lock_guard lock(m_lock);
    CLogScope scope(eLogImport, u"CSynchronizeDatabase::Import");
    scope.Log(u"Creating processor");
    auto spJob = std::make_unique<CSynchronizeDatabaseProcess>(std::move(spSettings), this);
    // The job can leave the list and be destroyed during Process, so from then on this pointer may
    // only be compared until the list is seen to hold it.
    CSynchronizeDatabaseProcess* pJob = spJob.get();
    m_aJobs.push_back(std::move(spJob));
    scope.Log(u"Process");
    // Cleared first, so that a summary found here afterwards cannot be an earlier import's.
    m_strWaitedSummary.Empty();
    const int nResult = pJob->Process();
    // A waiting import's finish came while it waited: it runs now, unless the job went meanwhile.
    const bool bListed = std::any_of(m_aJobs.begin(), m_aJobs.end(), [&](const auto& sp) { return sp.get() == pJob; });
    if (bListed && pJob->TakeDeferredFinish()) {
        // The summary is taken before the finish is delivered, because handling the finish can
        // destroy the job.
        m_strWaitedSummary = pJob->GetSummaryText();
        pJob->ProcessMainThreadMessage(kImportFinishedMessage, 0);
    }
    return nResult;
}

int CSynchronizeDatabaseImpl::StartBackgroundProcessing()
{
    std::lock_guard lock(m_lock);
    CLogScope scope(eLogImport, u"CSynchronizeDatabase::StartBackgroundProcessing");
    if (!IsAutoImportEnabled()) {
        // Turning the setting off ends the watching here; jobs already running are left to finish.
        m_spWatchThread.reset();
        return 1;
    }
    scope.Log(u"Auto import enabled, starting processing");
    scope.Log(u"Starting background import");
    ImportAutoImport(true);
    scope.Log(u"Starting watch thread");
    // The old thread is destroyed before the new one is built; assigning straight away would have
    // both alive for a moment.
    m_spWatchThread.reset();
    m_spWatchThread = std::make_unique<CWatchFoldersThread>(this);
    return 1;
}

// The caller holds m_lock. A kind of -1 matches every job. Since OnProcessFinished does not find a
// stopped job, stopping one neither matches the watch thread to the setting nor starts a postponed
// run.
void CSynchronizeDatabaseImpl::StopJobsLocked(int nKind)
{
    // Runs from the end so that an erase leaves the indexes still to come unchanged.
    for (int i = static_cast<int>(m_aJobs.size()) - 1; i >= 0; --i) {
        if (nKind != -1 && m_aJobs[i]->GetKind() != nKind)
            continue;
        // Taken out first: the job's stop delivers its pending finish, which must not find it.
        std::unique_ptr<CSynchronizeDatabaseProcess> spJob = std::move(m_aJobs[i]);
        m_aJobs.erase(m_aJobs.begin() + i);
        spJob.reset();
    }
}

int CSynchronizeDatabaseImpl::StopJobs(int nKind, bool bStopWatchThread)
{
    std::lock_guard lock(m_lock);
    StopJobsLocked(nKind);
    if (bStopWatchThread)
        m_spWatchThread.reset();
    return 1;
}

// Destroys the job when it is still listed, so the caller must not use pJob after a return of 1.
int CSynchronizeDatabaseImpl::OnProcessFinished(CSynchronizeDatabaseProcess* pJob)
{
    std::lock_guard lock(m_lock);
    const auto it = std::find_if(m_aJobs.begin(), m_aJobs.end(), [&](const auto& sp) { return sp.get() == pJob; });
    // The job was already taken out by StopJobsLocked. Only its address has been compared, so
    // nothing is read from it.
    if (it == m_aJobs.end())
        return 0;
    std::unique_ptr<CSynchronizeDatabaseProcess> spJob = std::move(*it);
    m_aJobs.erase(it);
    spJob.reset();
    MatchWatchThreadToSetting();
    // Example: a change arrives during a folder import and sets the flag. If a path import ends
    // first, the folder job is still listed and the flag stays; when the folder job ends, the
    // background run starts.
    if (m_bRunAfterForeground && !IsForegroundRunning()) {
        m_bRunAfterForeground = false;
        ImportAutoImport(true);
    }
    return 1;
}

void CSynchronizeDatabaseImpl::MatchWatchThreadToSetting()
{
    const bool bEnabled = IsAutoImportEnabled();
    // A thread that still watches the current list is kept; one that watches something else is
    // replaced.
    if (bEnabled && (!m_spWatchThread || !m_spWatchThread->WatchesTheList()))
        m_spWatchThread = std::make_unique<CWatchFoldersThread>(this);
    else if (!bEnabled)
        m_spWatchThread.reset();
}

// Counts jobs of every kind, background ones included, so callers stop the kinds that should give
// way before asking.
bool CSynchronizeDatabaseImpl::IsImportRunning(bool bSilent) const
{
    std::lock_guard lock(m_lock);
    if (m_aJobs.empty())
        return false;
    if (!bSilent)
        ShowMessageBox(
            Translate(CWString(u"There is already an import process running.\r\n\r\n")) +
                Translate(CWString(u"Please wait for that process to finish before attempting another import.")),
            Translate(CWString(u"Information")));
    return true;
}

// Path imports do not count, even those not run in the background, so they do not postpone an
// auto-import.
bool CSynchronizeDatabaseImpl::IsForegroundRunning() const
{
    return IsJobRunning(kImportKindAutoForeground) || IsJobRunning(kImportKindFolder);
}

bool CSynchronizeDatabaseImpl::IsJobRunning(int nKind) const
{
    std::lock_guard lock(m_lock);
    return std::any_of(m_aJobs.begin(), m_aJobs.end(),
                       [&](const auto& spJob) { return nKind == -1 || spJob->GetKind() == nKind; });
}

bool CSynchronizeDatabaseImpl::GetWaitedImportProgress(int& nTaken, int& nFound) const
{
    std::lock_guard lock(m_lock);
    const auto it = std::find_if(m_aJobs.begin(), m_aJobs.end(),
                                 [](const auto& spJob) { return spJob->IsWaitedFor(); });
    // Both outputs stay untouched when no job is being waited for.
    if (it == m_aJobs.end())
        return false;
    (*it)->GetAddingProgress(nTaken, nFound);
    return true;
}

int CSynchronizeDatabaseImpl::SetIgnoreFolderChanges(bool bIgnore)
{
    std::lock_guard lock(m_lock);
    // Applies to the watch thread that exists now; the wish is not stored here for a later one.
    if (m_spWatchThread)
        m_spWatchThread->SetIgnoreChanges(bIgnore);
    return 1;
}

std::vector<CPropertyObject> CSynchronizeDatabaseImpl::LoadWatchFolderEntries()
{
    return ToEntries(LoadWatchFolders());
}

void CSynchronizeDatabaseImpl::RemoveNestedWatchFolderEntries(std::vector<CPropertyObject>& aEntries)
{
    CImportFolderSettingsArray aFolders = ToImportFolders(aEntries);
    (void)RemoveNestedWatchFolders(aFolders);
    // The caller's list is replaced by the pruned one, so positions in it may have shifted.
    aEntries = ToEntries(aFolders);
}

bool CSynchronizeDatabaseImpl::SaveWatchFolderEntries(std::vector<CPropertyObject>& aEntries)
{
    CImportFolderSettingsArray aFolders = ToImportFolders(aEntries);
    const bool bSaved = SaveWatchFolders(aFolders);
    // Hands back the list as pruned for saving, so the caller's view agrees with what was written.
    aEntries = ToEntries(aFolders);
    return bSaved;
}

bool CSynchronizeDatabaseImpl::EditWatchFolder(const CPropertyObject* pEntry, CPropertyObject& result)
{
    const auto& fnEdit = GetImportServices().fnEditWatchFolder;
    if (!fnEdit)
        return false;
    // Stays null for a new entry, which is how the service tells adding from editing.
    std::unique_ptr<CImportFolderSettings> spEntry;
    if (pEntry) {
        spEntry = std::make_unique<CImportFolderSettings>();
        spEntry->CopyFrom(*pEntry);
    }
    CImportFolderSettings edited;
    if (!fnEdit(spEntry.get(), edited))
        return false;
    // Written only once the user has confirmed, so a cancelled edit leaves the result as it was.
    result.CopyFrom(edited);
    return true;
}

// The options carry the same names as the stored values, so SaveImportOptions can take them back
// unchanged. Load reads the watch list too, which is not used here.
CPropertyObject CSynchronizeDatabaseImpl::LoadImportOptions()
{
    CImportSettings settings;
    (void)settings.Load(false);
    CPropertyObject options;
    options.SetInt(kImportAutoImportEnabled, settings.m_bAutoImportEnabled ? 1 : 0);
    options.SetInt(kImportFixBrokenLinks, settings.m_nFixBrokenLinks);
    options.SetInt(kImportUpdateForExternalChanges, settings.m_bUpdateForExternalChanges ? 1 : 0);
    options.SetInt(kImportGetCoverArt, settings.m_bGetCoverArt ? 1 : 0);
    options.SetInt(kImportBuildMissingThumbnails, settings.m_bBuildMissingThumbnails ? 1 : 0);
    options.SetInt(kImportAnalyzeAudio, settings.m_bAnalyzeAudio ? 1 : 0);
    return options;
}

bool CSynchronizeDatabaseImpl::SaveImportOptions(const CPropertyObject& options)
{
    CImportSettings settings;
    // A library whose options were never written has no key yet.
    if (!settings.m_key.Open(GetImportLibrarySettingsPath(), kSettingsCreate))
        return false;
    (void)settings.Load(false);
    // An option the caller leaves out keeps its loaded value: given only a link value of 0, the
    // five switches are written back as they were. With a newly created key they become the
    // defaults, such as cover art 1 and thumbnails 0. This is why the key must be open before
    // Load.
    settings.m_bAutoImportEnabled = options.GetInt(kImportAutoImportEnabled, settings.m_bAutoImportEnabled) != 0;
    settings.m_nFixBrokenLinks = options.GetInt(kImportFixBrokenLinks, settings.m_nFixBrokenLinks);
    settings.m_bUpdateForExternalChanges = options.GetInt(kImportUpdateForExternalChanges,
                                                          settings.m_bUpdateForExternalChanges) != 0;
    settings.m_bGetCoverArt = options.GetInt(kImportGetCoverArt, settings.m_bGetCoverArt) != 0;
    settings.m_bBuildMissingThumbnails = options.GetInt(kImportBuildMissingThumbnails,
                                                        settings.m_bBuildMissingThumbnails) != 0;
    settings.m_bAnalyzeAudio = options.GetInt(kImportAnalyzeAudio, settings.m_bAnalyzeAudio) != 0;
    return settings.Save();
}

int CSynchronizeDatabaseImpl::GetJobCount() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_aJobs.size());
}

bool CSynchronizeDatabaseImpl::HasWatchThread() const
{
    std::lock_guard lock(m_lock);
    return m_spWatchThread != nullptr;
}

void InstallImportTools()
{
    // Only registers how to make the tool; none is created yet. A failed allocation gives a null
    // tool instead of an exception.
    CHVToolsCore::SetToolCreator(EHVTool::SynchronizeDatabase, [](CHVToolsCore&, intptr_t) -> CHVTool* {
        return new (std::nothrow) CSynchronizeDatabaseImpl;
    });
}
