#pragma once
// CCommitBehind: puts the written files of one library save in place on a thread of its own
// while the saver goes on. One group at a time: Start waits for the group before it, so an
// older file never lands over a newer one. Wait tells which targets did not reach their
// place, so that their owners write them again; a failure is kept until Wait is asked.
// Thread: one caller at a time (the library's saves run under its lock); the group is
// committed on the object's own threads.

#include <thread>
#include <vector>

#include "core/WString.h"
#include "library/storage/ContainerFile.h"

class CCommitBehind {
public:
    CCommitBehind() = default;
    // Waits for the group in flight.
    ~CCommitBehind();
    CCommitBehind(const CCommitBehind&) = delete;
    CCommitBehind& operator=(const CCommitBehind&) = delete;

    // Commits the files behind the caller, once the group before them is in place.
    void Start(std::vector<CWrittenContainer> aFiles);
    // Waits for the group in flight; the targets whose files could not be put in place
    // since the last ask.
    [[nodiscard]] std::vector<CWString> Wait();

private:
    void Join();

    std::thread m_thread;
    // The group in flight; only its thread touches the two until it is joined.
    std::vector<CWrittenContainer> m_aFiles;
    std::vector<CWString> m_astrFailed;
};
