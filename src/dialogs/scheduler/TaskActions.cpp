/*
 * Carries out the "Play" and "Command Line" task types. Each action reads its settings from its
 * task's text properties at the moment it starts, so edits made before then take effect. Playing
 * collects files from the library, optionally shuffles them and hands them to a zone as one
 * request, while a command line is passed on to RunProgram. InstallTaskActions registers a maker
 * for each type name.
 */
#include "dialogs/scheduler/TaskActions.h"

#include "app/core/HVCore.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "library/storage/MediaFile.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/process/RunProgram.h"

namespace {

int PropertyInt(const CSchedulerTask& task, const CWString& strName)
{
    return ParseLeadingInt(task.GetProperty(strName).View());
}

// Adds the files the task's type asks for. An unknown type, or a playlist without a playlist
// database, leaves the array empty, and Start then plays nothing.
void FillPlayList(const CSchedulerTask& task, HVDB* pDatabase, CMediaInfoArray& files)
{
    const CWString strType = task.GetProperty(kPlayType);
    if (strType == u"All") {
        // The library lock covers the walk over the shared file map and is released at the end of
        // this branch, before any playback begins.
        CScopedLock lock(pDatabase->GetLock());
        CMediaInfoArray::FillFromFileMap(files, pDatabase->GetFileMap(), kSavedInLibrary);
    } else if (strType == u"Playlist") {
        if (CPlaylistsExDB* pPlaylists = pDatabase->GetPLDB())
            (void)pPlaylists->GetPlaylistFiles(PropertyInt(task, kPlayPlaylistId), files);
    } else if (strType == u"Search") {
        (void)GetSearchResults(pDatabase, task.GetProperty(kPlaySearch), &files, false, nullptr, true, kSavedInLibrary,
                               nullptr);
    }
}

} // namespace

// Returns 1 on every path, also when there is no library, zone or file, so the result does not
// tell whether playback started.
int CPlayTaskAction::Start()
{
    HVDB* pDatabase = GetHVDB();
    CHVPlayerCore* pPlayerCore = GetPlayerCore();
    if (!pDatabase || !pPlayerCore)
        return 1;
    CMediaInfoArray files;
    FillPlayList(*m_pTask, pDatabase, files);
    if (PropertyInt(*m_pTask, kPlayShuffleFiles) != 0)
        files.Shuffle(u"Artist");
    // -1 selects whichever zone is current when the task starts, not when it was saved. Any other
    // index outside the present zones gives no zone: with three zones, 4 plays nothing.
    int nZone = PropertyInt(*m_pTask, kPlayZoneIndex);
    if (nZone == -1)
        nZone = pPlayerCore->GetCurrentZone();
    CPlayerZone* pZone = nZone >= 0 && nZone < pPlayerCore->GetZoneCount() ? pPlayerCore->GetZone(nZone) : nullptr;
    if (!pZone || files.GetCount() == 0)
        return 1;
    // Reached only with at least one file, so a search or playlist without matches never sends the
    // zone an empty replacement.
    CPlayRequest request(files, kInsertReplace);
    request.SetCurrent(-1);
    pZone->PlayFiles(request);
    return 1;
}

// Defaults are texts, as properties are; "-1" is the value Start turns into the current zone.
// Other names give an empty text.
CWString CPlayTaskAction::GetDefault(const CWString& strName) const
{
    if (strName == kPlayType)
        return u"All";
    if (strName == kPlayZoneIndex)
        return u"-1";
    return {};
}

// The result of RunProgram is dropped, so 1 is returned even when the program could not be
// launched.
int CCommandLineTaskAction::Start()
{
    SRunProgram run;
    run.m_bShellExecute = true;
    run.m_nPriorityClass = BELOW_NORMAL_PRIORITY_CLASS;
    run.m_strProgram = m_pTask->GetProperty(kCommandLineProgram);
    run.m_strParameters = m_pTask->GetProperty(kCommandLineArguments);
    (void)RunProgram(run);
    return 1;
}

CWString CCommandLineTaskAction::GetDefault(const CWString& strName) const
{
    return strName == kCommandLineDescription ? CWString(u"Command Line") : CWString();
}

// Shows the user's own description, so several command line tasks can be told apart in the list.
CWString CCommandLineTaskAction::GetDescription() const
{
    return m_pTask->GetProperty(kCommandLineDescription);
}

// The makers pass on the task's raw pointer, which Start later reads through, so a task must
// outlive its action.
void InstallTaskActions()
{
    SetTaskActionMaker(kTaskTypePlay, [](CSchedulerTask* pTask) { return std::make_unique<CPlayTaskAction>(pTask); });
    SetTaskActionMaker(kTaskTypeCommandLine,
                       [](CSchedulerTask* pTask) { return std::make_unique<CCommandLineTaskAction>(pTask); });
}
