#pragma once
// Putting the written files of one library save in place as one group. The record file and
// the stores hold one state together: records without the stores' values (or the reverse)
// are records without names. Before the first rename, a list of the group's files is put on
// disk beside them; a process killed while renaming leaves the list, and the next load
// finishes the group from it before anything is read.
//
// CCommitBehind puts a group in place on a thread of its own while the saver goes on. One
// group at a time: Start waits for the group before it, so an older file never lands over a
// newer one. Wait tells which targets did not reach their place, so that their owners write
// them again; a failure is kept until Wait is asked.
// Thread: one caller at a time (the library's saves run under its lock); the group is
// committed on the object's own threads.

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
    // Waits for the group in flight.
    ~CCommitBehind();
    CCommitBehind(const CCommitBehind&) = delete;
    CCommitBehind& operator=(const CCommitBehind&) = delete;

    // Commits the files behind the caller, once the group before them is in place.
    void Start(std::vector<CWrittenContainer> aFiles, const CWString& strList);
    // Waits for the group in flight; the targets whose files could not be put in place
    // since the last ask.
    [[nodiscard]] std::vector<CWString> Wait();

private:
    void Join();

    std::thread m_thread;
    // The group in flight; only its thread touches these until it is joined.
    std::vector<CWrittenContainer> m_aFiles;
    CWString m_strList;
    std::vector<CWString> m_astrFailed;
};
