/*
 * Joins the runtime folder and the block's name into one key and derives the per-user
 * shared-memory name from it.
 */
#include "system/ipc/SharedMemoryName.h"

#include "platform/base/SharedMemory.h"
#include "system/folders/Folders.h"
#include "system/threads/NamedMutex.h"

std::string GetUserSharedMemoryName(const CWString& strName)
{
    const CWString strKey = GetRuntimeFolder() + u"|" + strName;
    return MakeUserSharedMemoryName(GetNamedMutexFileName(strKey).ToUtf8());
}
