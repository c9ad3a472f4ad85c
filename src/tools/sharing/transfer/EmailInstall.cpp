#include "tools/sharing/transfer/EmailInstall.h"

#include "tools/sharing/transfer/EmailJob.h"
#include "ui/main/commands/SendToServices.h"

void InstallEmailSharing()
{
    SetShareFilesHandler(EShareTarget::Mail, [](const CMediaInfoArray& files, int /*nSourcePlaylistId*/) {
        CEmailTask::Launch(files, CWString(), CWString(), false, false);
    });
}
