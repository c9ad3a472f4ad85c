/*
 * Runs a batch of JPEG rotations on a worker thread and carries the progress back. Thread() posts
 * a message code with the file's index through CThreadNotificationWindow, and
 * ProcessMainThreadMessage turns it into a listener call, so the worker itself does not touch the
 * listener.
 */
#include "ui/main/handlers/ImageRotationThread.h"

#include <sys/stat.h>

#include "system/threads/ThreadNotificationWindow.h"
#include "ui/main/handlers/LosslessJpeg.h"

namespace {

enum ERotationMessage : int { eStarting = 1, eTurned, eFailed, eFinished };

// stat follows symbolic links, so a link to a regular file passes. A missing path or a directory
// gives false, and Thread() then posts eFailed without trying a rotation.
bool IsRegularFile(const CWString& strPath)
{
    struct stat st {};
    return ::stat(strPath.ToUtf8().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

CImageRotationThread::CImageRotationThread(int nAngle, std::vector<SHandlerFile> aFiles,
                                           IImageRotationListener* pListener)
    : m_nAngle(nAngle), m_aFiles(std::move(aFiles)), m_pListener(pListener)
{
}

CImageRotationThread::~CImageRotationThread()
{
    // Called here because the base destructor runs after m_aFiles is gone, while Thread() could
    // still be reading it.
    Stop();
}

int CImageRotationThread::Thread()
{
    for (size_t i = 0; i < m_aFiles.size() && !IsStopRequested(); ++i) {
        CThreadNotificationWindow::Post(this, eStarting, static_cast<LPARAM>(i));
        const CWString& strPath = m_aFiles[i].strPath;
        const bool bTurned = IsRegularFile(strPath) && RotateJPEG(strPath, m_nAngle);
        CThreadNotificationWindow::Post(this, bTurned ? eTurned : eFailed, static_cast<LPARAM>(i));
    }
    CThreadNotificationWindow::Post(this, eFinished, 0);
    return 0;
}

void CImageRotationThread::ProcessMainThreadMessage(int nCode, LPARAM nArgument)
{
    const int nIndex = static_cast<int>(nArgument);
    switch (nCode) {
    case eStarting:
        m_pListener->OnRotationStarting(nIndex, static_cast<int>(m_aFiles.size()));
        break;
    case eTurned:
    case eFailed:
        m_pListener->OnRotationDone(nIndex, nCode == eTurned);
        break;
    case eFinished:
        m_pListener->OnRotationFinished();
        break;
    default:
        break;
    }
}
