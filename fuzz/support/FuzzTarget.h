#pragma once
// What every fuzz target defines, and what the targets share.
// Thread: one thread (the fuzzing engine's).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Runs one input through the entry point under test; returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize);

// Inputs made by our own writers: the start of the fuzzing corpus and the replay's first inputs.
std::vector<std::string> MakeFuzzSeeds();

namespace fuzz {

enum class ETools { Without, With };

// Once per process: HALVORA_HOME becomes a fresh temporary folder (removed at exit), and with
// ETools::With the tools module is loaded (string service, translation, analyzers).
void PrepareProcess(ETools eTools);

// The path of a scratch file of that name in the temporary folder.
std::string ScratchPath(const std::string& strName);
// Writes the bytes to that scratch file and returns its path.
std::string WriteScratchFile(const std::string& strName, const uint8_t* pData, size_t nSize);

} // namespace fuzz
