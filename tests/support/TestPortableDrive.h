#pragma once
// The test device plug-in (built by the tests as a library of its own): it records on which
// threads it was made, called and deleted, can fail its start, block a call until released,
// and answers the files of a folder. The tests reach its state through the exported
// TestPortableDriveControl.

#include <atomic>
#include <cstdint>

inline constexpr int kTestCommandBlock = 9001; // blocks until bRelease
inline constexpr char kTestControlEntry[] = "TestPortableDriveControl";

struct STestPortableDriveControl {
    std::atomic<int> nFailInitialize{0};
    std::atomic<bool> bRelease{false};
    std::atomic<bool> bBlocking{false};
    std::atomic<uint64_t> nCreateThread{0};
    std::atomic<uint64_t> nCallThread{0};
    std::atomic<uint64_t> nDeleteThread{0};
    std::atomic<int> nAlive{0};
    std::atomic<int> nCalls{0};
    std::atomic<int> nAborts{0};
    std::atomic<int> nLastCommand{0};

    void Reset()
    {
        nFailInitialize = 0;
        bRelease = false;
        bBlocking = false;
        nCreateThread = nCallThread = nDeleteThread = 0;
        nCalls = nAborts = nLastCommand = 0;
    }
};

using TestPortableDriveControlEntry = STestPortableDriveControl* (*)();
