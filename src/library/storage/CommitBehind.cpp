/*
 * Makes the renames of several finished temporary files survive a kill, and runs that work on a
 * background thread. CommitContainerGroup syncs the files, writes the list, renames, then deletes
 * the list; FinishInterruptedCommit repeats the renames from a list that was left behind.
 * CCommitBehind feeds groups to that routine through a queue guarded by one mutex. Run gives up
 * the mutex while a group goes to disk, so callers can queue or ask for failures meanwhile.
 */
#include "library/storage/CommitBehind.h"

#include <fcntl.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include "core/FileDescriptor.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/log/LogScope.h"
#include "system/threads/SimpleWorker.h"

namespace {

// The list names the temporary files by their names in the folder, each ended by a zero byte;
// an empty name ends a whole list. Their targets follow from the names, so that a list can
// only ever do what a save does.
std::string GroupListText(const std::vector<CWrittenContainer>& aFiles)
{
    // Files a.zrd.tmp and b.zrd.tmp give nine bytes and a zero, twice, then one more zero: 21
    // bytes. The double zero at the end is what ReadGroupList takes as proof that the list is
    // whole.
    std::string strText;
    for (const CWrittenContainer& file : aFiles) {
        strText += GetPathFileName(file.GetTempName()).ToUtf8();
        strText += '\0';
    }
    strText += '\0';
    return strText;
}

// A sync of a file does not cover its name in the folder. Syncing the folder makes new and renamed
// entries last through a crash.
bool SyncFolder(const CWString& strFolder)
{
    CFileDescriptor folder(::open(strFolder.ToUtf8().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return folder.IsValid() && ::fsync(folder.Get()) == 0;
}

bool WriteGroupList(const CWString& strList, const std::vector<CWrittenContainer>& aFiles)
{
    const std::string strText = GroupListText(aFiles);
    CFileDescriptor file(::open(strList.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    const bool bWritten = file.IsValid() && WriteAllToFd(file.Get(), strText.data(), strText.size()) &&
                          ::fsync(file.Get()) == 0 && file.Close() == 0;
    return bWritten && SyncFolder(GetPathFolder(strList));
}

// The names of a whole list; none for a list cut short.
std::vector<std::string> ReadGroupList(const CWString& strList)
{
    std::ifstream stream(strList.ToUtf8(), std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // A list cut after its first name ends in a single zero and gives no names. The lone zero byte
    // is the whole list of an empty group.
    if (!strText.ends_with(std::string_view("\0\0", 2)) && strText != std::string_view("\0", 1))
        return {};
    std::vector<std::string> astrNames;
    // The closing zero is left out by the +1: in the 21-byte example the loop stops at position 20
    // instead of adding an empty name.
    for (size_t nStart = 0; nStart + 1 < strText.size();) {
        const size_t nEnd = strText.find('\0', nStart);
        astrNames.push_back(strText.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return astrNames;
}

std::vector<CWString> TargetsOf(const std::vector<CWrittenContainer>& aFiles)
{
    std::vector<CWString> astrTargets;
    for (const CWrittenContainer& file : aFiles)
        astrTargets.push_back(file.GetTarget());
    return astrTargets;
}

} // namespace

std::vector<CWString> CommitContainerGroup(std::vector<CWrittenContainer>& aFiles, const CWString& strList)
{
    if (aFiles.empty())
        return {};
    // Each file waits on the disk: they are synced side by side.
    const int nFiles = static_cast<int>(aFiles.size());
    // Chars, not bools: the workers write neighbouring elements at the same time, and a vector of
    // bools would pack them into shared bytes.
    std::vector<char> abSynced(aFiles.size(), 0);
    CSimpleWorker(std::min(nFiles, GetUsableCoreCount()))
        .Run([&](int i) { abSynced[size_t(i)] = aFiles[size_t(i)].Sync(); }, nFiles - 1);
    const bool bAllSynced = std::find(abSynced.begin(), abSynced.end(), 0) == abSynced.end();
    // The list may only name files whose contents are already on disk, since a later load renames
    // them without checking what they hold. Up to here no target was touched, so every target is
    // told as not replaced.
    if (!bAllSynced || !WriteGroupList(strList, aFiles)) {
        for (CWrittenContainer& file : aFiles)
            file.Discard();
        ::unlink(strList.ToUtf8().c_str());
        return TargetsOf(aFiles);
    }
    // A failed rename does not stop the loop; the other files still go in place and only the
    // failed targets are returned.
    std::vector<CWString> astrFailed;
    for (CWrittenContainer& file : aFiles) {
        if (!file.PutInPlace())
            astrFailed.push_back(file.GetTarget());
    }
    // The renames are on disk before the list that would finish them goes.
    (void)SyncFolder(GetPathFolder(strList));
    ::unlink(strList.ToUtf8().c_str());
    return astrFailed;
}

bool FinishInterruptedCommit(const CWString& strList)
{
    if (!FileExists(strList))
        return false;
    const CWString strFolder = GetPathFolder(strList);
    // A file renamed before the kill no longer exists under its temporary name and is skipped, so
    // this can itself be interrupted and run again.
    for (const std::string& strName : ReadGroupList(strList)) {
        const CWString strTemp = CWString::FromUtf8(strName);
        const std::u16string_view svTarget = SaveTempFileTarget(strTemp.View());
        // Names only, of the save's own files in this folder.
        if (svTarget.empty() || strTemp.Find(u'/') >= 0 || !FileExists(strFolder + strTemp))
            continue;
        // Folder and name are joined without a separator, so the folder text must end in a slash.
        const CWString strTarget = strFolder + CWString(svTarget);
        if (ReplaceFileSafely(strTarget, strFolder + strTemp, 0) != 0)
            LogLine(eLogDatabase, u"FinishInterruptedCommit", u"Put in place: %s", strTarget);
    }
    (void)SyncFolder(strFolder);
    ::unlink(strList.ToUtf8().c_str());
    // True means that a list was found, even if it was cut short and nothing was renamed.
    return true;
}

// The thread must be joined before the members go: destroying a joinable std::thread ends the
// program.
CCommitBehind::~CCommitBehind()
{
    (void)Wait();
}

void CCommitBehind::Start(std::vector<CWrittenContainer> aFiles, const CWString& strList)
{
    if (aFiles.empty())
        return;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_queue.empty(); });
    m_queue.push_back({std::move(aFiles), strList});
    // A running thread finds the new group by itself: it tests the queue and clears m_bRunning
    // under one hold of the mutex, so no group can slip in between.
    if (m_bRunning)
        return;
    // The thread before has ended its work: it takes the mutex no more.
    if (m_thread.joinable())
        m_thread.join();
    // Set before the thread exists, so that a Wait right after Start cannot take the work for
    // finished.
    m_bRunning = true;
    m_thread = std::thread([this] { Run(); });
}

void CCommitBehind::Run()
{
    std::unique_lock lock(m_mutex);
    while (!m_queue.empty()) {
        SGroup group = std::move(m_queue.front());
        m_queue.pop_front();
        // The waiting place is free as soon as the group is taken, not when it is committed; this
        // wakes a Start that waits for it.
        m_changed.notify_all();
        if (m_bFailed) {
            DropLocked(group);
            continue;
        }
        lock.unlock();
        std::vector<CWString> astrFailed = CommitContainerGroup(group.m_aFiles, group.m_strList);
        group.m_aFiles.clear();
        lock.lock();
        if (!astrFailed.empty()) {
            m_bFailed = true;
            std::move(astrFailed.begin(), astrFailed.end(), std::back_inserter(m_astrFailed));
        }
    }
    // The last change under the mutex. Whoever reads false while holding the mutex knows that Run
    // has released it for good, and can join without a deadlock.
    m_bRunning = false;
    m_changed.notify_all();
}

void CCommitBehind::DropLocked(SGroup& group)
{
    for (CWrittenContainer& file : group.m_aFiles) {
        m_astrFailed.push_back(file.GetTarget());
        file.Discard();
    }
}

std::vector<CWString> CCommitBehind::TakeFailedLocked()
{
    // If group A failed while B waits, B is discarded here and its targets join those of A.
    // Clearing the flag lets groups started from now on be committed again.
    if (m_bFailed) {
        for (SGroup& group : m_queue)
            DropLocked(group);
        m_queue.clear();
        m_changed.notify_all();
        m_bFailed = false;
    }
    return std::exchange(m_astrFailed, {});
}

std::vector<CWString> CCommitBehind::TakeFailed()
{
    std::lock_guard lock(m_mutex);
    return TakeFailedLocked();
}

std::vector<CWString> CCommitBehind::Wait()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_bRunning; });
    if (m_thread.joinable())
        m_thread.join();
    return TakeFailedLocked();
}
