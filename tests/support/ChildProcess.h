#pragma once
// Runs part of a test in a forked child process, as a second instance of the program would
// run: for files shared between processes, locks freed when their holder dies, and the like.
// The child runs the body and leaves with its result as exit code, without running the
// test framework's or the program's exit handlers.

#include <sys/types.h>

#include <functional>

// Starts the body in a child process; -1 when no child could be made.
pid_t StartChildProcess(const std::function<int()>& fnBody);

// The child's raw wait status (for WIFEXITED / WIFSIGNALED); a child still running after
// nLimitMs of real time is killed and -1 returned.
int WaitForChildProcess(pid_t nPid, int nLimitMs = 30000);

// Runs the body in a child and waits: its exit code, or -1 when it did not exit normally.
int RunInChildProcess(const std::function<int()>& fnBody);

// Kills and reaps every child that was started and is still running (a test that stopped
// half-way leaves its program running, which would take over the next test's start); the
// number of such children.
int EndLeftoverChildProcesses();
