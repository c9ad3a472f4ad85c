/*
 * Holds the one installed services pointer and answers with a shared neutral instance while it is
 * null, so callers need no check.
 */
#include "ui/framework/filelist/FileListCellServices.h"

namespace {

IFileListCellServices* g_pFileListCellServices = nullptr;

} // namespace

IFileListCellServices& GetFileListCellServices()
{
    static IFileListCellServices s_neutral;
    return g_pFileListCellServices ? *g_pFileListCellServices : s_neutral;
}

void SetFileListCellServices(IFileListCellServices* pServices)
{
    g_pFileListCellServices = pServices;
}
