/*
 * Keeps the one pointer through which the file lists reach their neighbours, together with the
 * defaults that need more than the header includes. SetFileListOpsServices stores the pointer and
 * GetFileListOpsServices hands out what it points to, or a plain base-class instance while it is
 * null, so callers get a usable reference either way.
 */
#include "ui/framework/filelist/FileListOpsServices.h"

#include "playback/zones/PlayerZone.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileOperations.h"

namespace {

// Not owned: an installed object must stay alive until another one, or null, replaces it.
IFileListOpsServices* g_pFileListOpsServices = nullptr;

// Reads the tools core's installed delete dialog, which it keeps for its own kind.
class CFileListOpsToolsAccess : public CHVToolsCore {
public:
    static DeleteFilesDialog DeleteDialog() { return GetDeleteFilesDialog(); }
};

} // namespace

DeleteFilesDialog IFileListOpsServices::GetDeleteFilesDialog()
{
    return CFileListOpsToolsAccess::DeleteDialog();
}

CMediaFile* IFileListOpsServices::GetNowPlayingFile(CPlayerZone* pZone)
{
    return pZone ? pZone->GetNowPlayingFile(true) : nullptr;
}

bool IFileListOpsServices::AskReplaceFile(const CWString& strTarget)
{
    return AskReplaceFileBox(strTarget);
}

void IFileListOpsServices::ReportErrors(const CWString& strCaption, const CWStringArray& aErrors)
{
    if (aErrors.IsEmpty())
        return;
    CWString strText;
    for (const auto& strLine : aErrors) {
        // The break goes in front of a line only once there is text: "a" and "b" give "a\nb", with
        // none at the end.
        if (strText.IsNotEmpty())
            strText += u"\n";
        strText += strLine;
    }
    ShowMessageBox(strText, Translate(strCaption));
}

IFileListOpsServices& GetFileListOpsServices()
{
    static IFileListOpsServices s_neutral;
    return g_pFileListOpsServices ? *g_pFileListOpsServices : s_neutral;
}

void SetFileListOpsServices(IFileListOpsServices* pServices)
{
    g_pFileListOpsServices = pServices;
}
