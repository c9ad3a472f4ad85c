#pragma once
// Hooks of the stack check and the stacked copies for headless tests: the check's report is
// normally opened with the desktop's program for text files, and a stack drive's free space
// is normally read from the file system. An empty hook restores the normal behaviour.
// Thread: set them before the stack operations run.

#include <cstdint>
#include <functional>

#include "core/WString.h"

using StackReportOpener = std::function<void(const CWString& strPath)>;
void SetStackReportOpener(StackReportOpener fnOpener);

// Free bytes of the file system of the folder; -1 when unknown.
using StackFreeSpaceReader = std::function<int64_t(const CWString& strFolder)>;
void SetStackFreeSpaceReader(StackFreeSpaceReader fnReader);
