/*
 * Registers two mail handlers, one for sending files and one for sending plain text.
 */
#include "tools/sharing/transfer/EmailInstall.h"

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "tools/sharing/transfer/EmailJob.h"
#include "ui/main/commands/FileCommandHelper.h"
#include "ui/main/commands/SendToServices.h"

void InstallEmailSharing()
{
    SetShareFilesHandler(EShareTarget::Mail, [](const CMediaInfoArray& files, int /*nSourcePlaylistId*/) {
        CEmailTask::Launch(files, CWString(), CWString(), false, false);
    });
    // The list is empty by design, so the last flag, false for files, is true here.
    SetMessageMailer([](const CWString& strBody, const CWString& strSubject) {
        CEmailTask::Launch(CMediaInfoArray(GetHVDB()), strBody, strSubject, false, true);
    });
}
