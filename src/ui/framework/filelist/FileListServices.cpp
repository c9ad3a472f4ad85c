/*
 * Holds the installed services pointer; while it is null, callers get a static neutral object, so
 * the reference stays usable.
 */
#include "ui/framework/filelist/FileListServices.h"

namespace {
IFileListServices* g_pFileListServicesInstalled = nullptr;
}

IFileListServices& GetFileListServices()
{
    static IFileListServices s_neutral;
    return g_pFileListServicesInstalled ? *g_pFileListServicesInstalled : s_neutral;
}

void SetFileListServices(IFileListServices* pServices)
{
    g_pFileListServicesInstalled = pServices;
}
