#pragma once
// Putting the written files of one library save in place as one group. The record file and
// the stores hold one state together: records without the stores' values (or the reverse)
// are records without names. Before the first rename, a list of the group's files is put on
// disk beside them; a process killed while renaming leaves the list, and the next load
// finishes the group from it before anything is read.
//
// CCommitBehind puts groups in place on a thread of its own while the saver goes on, one
// after another in the order they were started, so that an older file never lands over a
// newer one; at most one group waits behind the one in flight (a slow disk holds the saver
// back). Once a group fails, the groups started before the failure was taken (TakeFailed or
// Wait) are dropped unput: they were written without what the failed group held, and their
// owners write every target again. Wait waits for every group; both tell which targets did
// not reach their place.
// Thread: one caller at a time (the library's saves run under its lock); the groups are
// committed on the object's own threads.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/WString.h"
#include "library/storage/ContainerFile.h"

// Puts every file of the group in place, or none when any could not reach the disk; the
// targets that were not replaced. strList names the group's list, in the files' folder.
[[nodiscard]] std::vector<CWString> CommitContainerGroup(std::vector<CWrittenContainer>& aFiles,
                                                         const CWString& strList);
// Finishes the group a killed save left half in place, from its list (when the list is whole:
// else no file of it was renamed yet), and removes the list. False when there was none.
bool FinishInterruptedCommit(const CWString& strList);

class CCommitBehind {
public:
    CCommitBehind() = default;
    // Waits for the groups in flight.
    ~CCommitBehind();
    CCommitBehind(const CCommitBehind&) = delete;
    CCommitBehind& operator=(const CCommitBehind&) = delete;

    // Commits the files behind the caller, after the groups started before them.
    void Start(std::vector<CWrittenContainer> aFiles, const CWString& strList);
    // Without waiting: the targets known so far not to have reached their place since the
    // last ask; after a failure, the groups still waiting are dropped and their targets told.
    [[nodiscard]] std::vector<CWString> TakeFailed();
    // Waits for every group started; the targets that did not reach their place since the
    // last ask.
    [[nodiscard]] std::vector<CWString> Wait();

private:
    struct SGroup {
        std::vector<CWrittenContainer> m_aFiles;
        CWString m_strList;
    };
    void Run();
    // Under the mutex: deletes the group's files and tells its targets as failed.
    void DropLocked(SGroup& group);
    std::vector<CWString> TakeFailedLocked();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::thread m_thread;
    // Guarded by the mutex: the groups not yet begun, whether the thread is at work, whether
    // a group failed since the last ask, and the targets not put in place.
    std::deque<SGroup> m_queue;
    bool m_bRunning = false;
    bool m_bFailed = false;
    std::vector<CWString> m_astrFailed;
};
