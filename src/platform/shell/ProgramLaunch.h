#pragma once
// Starting a program: posix_spawn with an argument vector, never a shell.
// Thread: any.

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// A regular file that we may execute.
bool IsExecutableProgram(const std::string& strPath);
// The executable of that name in a PATH folder; empty when there is none.
std::string FindProgramOnPath(const std::string& strName);
// Starts the program in a new process group, with an empty signal mask and the usual signals
// at their defaults. 0, or the errno value of the failure.
int SpawnProgram(const std::string& strPath, const std::vector<std::string>& aArguments, pid_t& nPid);
// Waits for the process on a thread of its own so that it leaves no zombie, then runs
// fnEnded there (when given); false when no thread could be started.
bool ReapProgramInBackground(pid_t nPid, std::function<void()> fnEnded = {});
// Waits for the process to end; its wait status.
int ReapProgram(pid_t nPid);
