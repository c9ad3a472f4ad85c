#pragma once
// Which tests start threads of their own. The optimised test run counts the threads each test
// starts (every pthread_create of the process: ours, std::thread's, GLib's and GStreamer's) and
// leaves one file per such test in the folder that HALVORA_THREAD_TEST_RECORD names; the
// ThreadSanitizer build takes those tests, so a new test that starts a thread cannot miss it.
// A test that hands work to worker threads kept from an earlier test counts as starting one.
// The sanitizer builds start threads through their own runtime and record nothing.

namespace testing {
class TestEventListeners;
}

// Whether this build can count thread starts.
bool CanCountThreadStarts();
// The threads started in this process so far.
unsigned long GetThreadStartCount();
// Adds the recording listener when the environment names a record folder and threads are counted.
void InstallThreadStartRecorder(testing::TestEventListeners& listeners);
