/*
 * Runs HTTP transfers through one request object and turns their outcome into result codes.
 * DownloadXml builds on DownloadText, which builds on the file form of Download; a non-zero code
 * is passed up unchanged. Both Download forms hold the busy flag while they run and clear an
 * earlier cancel before starting. Cancel sets the request's flag and then polls the busy flag.
 */
#include "system/net/DownloadJob.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "core/ByteBuffer.h"
#include "platform/base/ThreadId.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/net/NetworkInfo.h"
#include "system/xml/XmlDocument.h"

namespace {

// Marks the job busy for one operation.
class CBusyScope {
public:
    // The release stores pair with the acquire load in IsBusy: a thread that sees the job turn
    // idle also sees what the transfer wrote.
    explicit CBusyScope(std::atomic<bool>& bBusy) : m_bBusy(bBusy) { m_bBusy.store(true, std::memory_order_release); }
    ~CBusyScope() { m_bBusy.store(false, std::memory_order_release); }

private:
    std::atomic<bool>& m_bBusy;
};

CWString DefaultDownloadPath()
{
    return CWString::FormatNew(u"%sVX Download (%d).dat", GetTempFolder(), static_cast<int>(GetCurrentThreadId()));
}

} // namespace

CDownloadJob::CDownloadJob(const std::atomic<int>* pCancelWord, int nTimeoutMs)
{
    m_request.SetCancelWord(pCancelWord);
    m_request.SetTimeout(nTimeoutMs);
    // The callback gets this address back, so the job must stay where it is; its atomic member
    // already rules out copying and moving.
    m_request.SetProgress(OnProgress, this);
}

CDownloadJob::CDownloadJob(const CWString& strTitle) : CDownloadJob()
{
    m_strTitle = strTitle;
}

void CDownloadJob::OnProgress(void* pContext, double dFraction, bool& bCancel)
{
    auto* pJob = static_cast<CDownloadJob*>(pContext);
    if (pJob->m_fnProgress)
        pJob->m_fnProgress(dFraction, bCancel);
}

int CDownloadJob::ResultOf(bool bOk, const CWString& strUrl) const
{
    if (bOk)
        return 0;
    // Cancellation is tested first, so a transfer cancelled while the network is down gives -2,
    // not -3.
    if (m_request.GetOutcome() == eHttpCancelled)
        return -2;
    // An address on this machine fails for reasons of its own, network or none.
    if (!IsNetworkAlive() && !IsLocalHostUrl(strUrl))
        return -3;
    return -1;
}

int CDownloadJob::Download(const CWString& strUrl, CWString& strPath, int nMode)
{
    CBusyScope busy(m_bBusy);
    m_request.SetCancel(false);
    CWString strTarget = strPath.IsEmpty() ? DefaultDownloadPath() : strPath;
    const CWString strFolder = GetPathFolder(strTarget);
    if (!strFolder.IsEmpty() && !IsFolderWritable(strFolder, false))
        return -1;
    if (nMode == 1)
        MakeFileNameUnique(strTarget);
    const bool bOk = nMode == 2 ? m_request.DownloadResumable(strUrl, strTarget)
                                : m_request.GetToFile(strUrl, strTarget);
    if (bOk)
        strPath = strTarget;
    return ResultOf(bOk, strUrl);
}

int CDownloadJob::Download(const CWString& strUrl, CByteBuffer& buffer)
{
    CBusyScope busy(m_bBusy);
    m_request.SetCancel(false);
    return ResultOf(m_request.GetToBuffer(strUrl, buffer), strUrl);
}

int CDownloadJob::DownloadText(const CWString& strUrl, CWString& strText, int nMode)
{
    strText.Empty();
    CWString strPath;
    // The 0 is the file mode of Download; this method's own nMode only picks the text decoding.
    const int nResult = Download(strUrl, strPath, 0);
    if (nResult != 0)
        return nResult;
    CByteBuffer buffer;
    const bool bRead = ReadFileBytes(strPath, buffer);
    // Deleted before the read result is checked, so that the temporary file also goes after a
    // failed read.
    unlink(strPath.ToUtf8().c_str());
    if (!bRead)
        return -5;
    strText = DecodeDownloadedText(buffer, nMode);
    return 0;
}

int CDownloadJob::DownloadXml(const CWString& strUrl, CXmlDocument& document)
{
    CWString strText;
    const int nResult = DownloadText(strUrl, strText, 0);
    if (nResult != 0)
        return nResult;
    return document.Parse(strText) ? 0 : -4;
}

// Must not be called on the thread running the download: the flag clears only when Download
// returns, so the wait would never end.
void CDownloadJob::Cancel()
{
    m_request.SetCancel(true);
    while (IsBusy())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
