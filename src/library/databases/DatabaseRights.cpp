#include "library/databases/DatabaseRights.h"

#include <unistd.h>

#include "library/root/HVDB.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr char16_t kLockFileName[] = u"lock.zrd";

} // namespace

CDatabaseRights::CDatabaseRights(HVDB* pDatabase) : m_pDatabase(pDatabase)
{
}

CDatabaseRights::~CDatabaseRights()
{
    ReleaseLock();
}

bool CDatabaseRights::UpdateBeforeLoad(bool bReadOnlyRequested)
{
    CLogScope scope(eLogDatabase, u"CDatabaseRights::UpdateBeforeLoad");
    // A server's library is a download of its own, made anew at every load: no other program
    // shares it, so it takes no lock and needs no copy.
    if (m_pDatabase->IsServerClient()) {
        ReleaseLock();
        m_strSourceFolder.Empty();
        m_bReadOnly = 0;
        return true;
    }
    // Rights of an earlier load are dropped: they are decided anew on the library itself.
    Release();
    if (bReadOnlyRequested) {
        m_bReadOnly = 1;
        WarnReadOnly(Translate(u"This database will be opened in read-only mode.  Any changes will be lost when the "
                               u"program exits."),
                     u"Database Read-Only Warning");
    } else if (!TakeLock()) {
        m_bReadOnly = 1;
        // A folder we may not write in holds no lock of anyone's: it is read-only, not in use.
        const CWString strFolder = m_pDatabase->GetLibraryFolder();
        const CWString strWhy =
            IsFolderReadOnly(strFolder)
                ? CWString::FormatNew(Translate(u"The library folder %s is read-only.\r\n\r\n").GetString(), strFolder)
                : Translate(u"This database is already in use by another user.\r\n\r\n");
        WarnReadOnly(
            strWhy +
                Translate(u"It will be opened in read-only mode.  Any changes will be lost when the program exits."),
            IsFolderReadOnly(strFolder) ? u"Database Read-Only Folder Warning" : u"Database Locked Warning");
    }
    if (IsReadOnly())
        return SwitchToCopy(HVDB::GetReadOnlyFolder());
    if (IsPartyMode())
        return SwitchToCopy(HVDB::GetPartyModeFolder());
    return true;
}

bool CDatabaseRights::TakeLock()
{
    // A new library's folder is made here: its lock is the first file it gets.
    (void)IsFolderWritable(m_pDatabase->GetLibraryFolder(), false);
    m_strLockPath = m_pDatabase->GetLibraryFolder() + kLockFileName;
    if (m_fileLock.Open(m_strLockPath, eDiskFileRead | eDiskFileWrite, eDiskFileShareRead, eDiskFileOpenAlways))
        return true;
    LogLine(eLogGeneral, u"CDatabaseRights::UpdateBeforeLoad", u"Could not create lock file: %d",
            m_fileLock.GetLastError());
    return false;
}

void CDatabaseRights::WarnReadOnly(const CWString& strText, const CWString& strMessageId)
{
    m_pDatabase->CallHost(eHostLengthyOperation, 1);
    ShowMessageBox(strText, Translate(u"Database Read-Only"), strMessageId);
}

bool CDatabaseRights::SwitchToCopy(const CWString& strCopyFolder)
{
    CLogScope scope(eLogDatabase, u"CDatabaseRights::SwitchToCopy");
    const CWString strSource = m_pDatabase->GetLibraryFolder();
    if (IsSameFile(strSource, strCopyFolder))
        return true;
    if (!HVDB::ClearLibraryFolder(strCopyFolder) || !IsFolderWritable(strCopyFolder) ||
        !CopyFolderTree(strSource, strCopyFolder)) {
        scope.Log(u"The library could not be copied to %s", strCopyFolder);
        m_pDatabase->SetLastError(CWString::FormatNew(
            Translate(u"The library could not be copied to %s, so it cannot be opened read-only.").GetString(),
            strCopyFolder));
        return false;
    }
    m_strSourceFolder = strSource;
    m_pDatabase->SetLibraryFolder(strCopyFolder);
    return true;
}

void CDatabaseRights::ReleaseLock()
{
    if (!m_fileLock.IsOpen())
        return;
    // Deleted while still held: a newcomer can never lock the name we are about to drop.
    ::unlink(m_strLockPath.ToUtf8().c_str());
    m_fileLock.Close();
}

void CDatabaseRights::Release()
{
    ReleaseLock();
    if (!m_strSourceFolder.IsEmpty()) {
        m_pDatabase->SetLibraryFolder(m_strSourceFolder);
        m_strSourceFolder.Empty();
    }
    m_bReadOnly = 0;
}
