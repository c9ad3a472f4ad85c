#pragma once
// The reader module's readers, program side. Null when the reader module is missing.
// Thread: any; each reader belongs to the thread that uses it.

#include <memory>

#include "core/WString.h"
#include "system/modules/IReaders.h"

// A reader of an http or https address (not yet opened).
std::unique_ptr<IInternetReader> CreateInternetReader(const CWString& strUrl);
// A reader of a local file or an address, opened at once (check IsOpen and GetError).
std::unique_ptr<IGenericReader> CreateGenericReader(const CWString& strPathOrUrl, int nTimeoutMs = 60000);
