#include "system/files/ShellFileOperation.h"

#include <sys/stat.h>
#include <unistd.h>

#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/files/FilesDetail.h"
#include "system/files/PathText.h"
#include "system/files/Trash.h"

namespace {

CWString WithoutTrailingSlashes(CWString strPath)
{
    while (strPath.GetLength() > 1 && strPath[strPath.GetLength() - 1] == u'/')
        strPath = strPath.Left(strPath.GetLength() - 1);
    return strPath;
}

} // namespace

CShellFileOperation::CShellFileOperation(UINT nOperation, HWND hOwner, UINT nFlags)
    : m_nOperation(nOperation), m_hOwner(hOwner), m_nFlags(nFlags)
{
}

int CShellFileOperation::Execute(bool* pbAborted)
{
    if (pbAborted)
        *pbAborted = false;
    if (m_aSources.IsEmpty())
        return 0;
    if (m_nOperation != FO_DELETE && m_aDestinations.IsEmpty())
        return 0;
    bool bOk = true;
    for (int i = 0; i < m_aSources.GetCount(); ++i) {
        if (!DoItem(WithoutTrailingSlashes(m_aSources[i]), DestinationFor(i)))
            bOk = false;
    }
    return bOk ? 1 : 0;
}

CWString CShellFileOperation::DestinationFor(int nIndex) const
{
    if (m_nOperation == FO_DELETE)
        return CWString();
    if (m_aDestinations.GetCount() == m_aSources.GetCount() && m_aSources.GetCount() > 1)
        return WithoutTrailingSlashes(m_aDestinations[nIndex]);
    const CWString strDestination = WithoutTrailingSlashes(m_aDestinations[0]);
    if (m_aSources.GetCount() == 1 && !FolderExists(strDestination))
        return strDestination;
    return EnsureTrailingBackslash(strDestination, u'/') + GetPathFileName(WithoutTrailingSlashes(m_aSources[nIndex]));
}

bool CShellFileOperation::DoItem(const CWString& strSource, const CWString& strDestination)
{
    if (strSource.IsEmpty() || !PathExists(strSource))
        return false;
    switch (m_nOperation) {
    case FO_MOVE:
        return MoveItem(strSource, strDestination);
    case FO_COPY:
        return CopyItem(strSource, strDestination);
    case FO_DELETE:
        return DeleteItem(strSource);
    default:
        return false;
    }
}

bool CShellFileOperation::MayWriteTo(const CWString& strDestination) const
{
    if (PathExists(strDestination) && !IsReplacing())
        return false;
    return IsFolderWritable(GetPathFolder(strDestination), false) == 1;
}

bool CShellFileOperation::CopyItem(const CWString& strSource, const CWString& strDestination)
{
    if (!MayWriteTo(strDestination))
        return false;
    const bool bReplace = IsReplacing();
    if (FolderExists(strSource))
        return CopyFolderTree(strSource, strDestination) == 1;
    return CopyFileW(strSource, strDestination, bReplace ? FALSE : TRUE) == TRUE;
}

bool CShellFileOperation::MoveItem(const CWString& strSource, const CWString& strDestination)
{
    const bool bTaken = PathExists(strDestination);
    if (!MayWriteTo(strDestination))
        return false;
    const bool bReplace = IsReplacing();
    if (FolderExists(strSource) && bTaken)
        return MoveFolderTree(strSource, strDestination) == 1;
    return MovePath(strSource, strDestination, bReplace ? EReplace::Yes : EReplace::No).IsOk();
}

bool CShellFileOperation::DeleteItem(const CWString& strSource)
{
    if ((m_nFlags & FOF_ALLOWUNDO) != 0)
        return MoveToTrash(strSource).IsOk();
    struct stat st;
    if (::lstat(strSource.ToUtf8().c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return DeleteFolderTree(strSource) == 1;
    return ::unlink(strSource.ToUtf8().c_str()) == 0;
}
