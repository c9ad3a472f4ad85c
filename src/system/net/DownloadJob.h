#pragma once
// One download of an address over its own CHttpRequest: into a file (a temporary one when no
// path is given), a buffer, a text or an XML document.
// Results: 0 success, -2 cancelled, -3 failed while the network is down, -1 any other failure;
// the text form adds -5 (the file could not be read), the XML form -4 (it does not parse).
// Thread: a job runs on one thread at a time; Cancel from any other thread.

#include <atomic>
#include <functional>

#include "core/Forward.h"
#include "core/WString.h"
#include "system/Forward.h"
#include "system/net/HttpRequest.h"

class CDownloadJob {
public:
    // pCancelWord (may be null) cancels the transfer when it turns non-zero.
    explicit CDownloadJob(const std::atomic<int>* pCancelWord = nullptr,
                          int nTimeoutMs = CHttpRequest::c_nDefaultTimeoutMs);
    explicit CDownloadJob(const CWString& strTitle);

    void SetShowProgress(int nShow) { m_nShowProgress = nShow; }
    int GetShowProgress() const { return m_nShowProgress; }
    void SetDelayDisplay(int nDelay) { m_nDelayDisplay = nDelay; }
    int GetDelayDisplay() const { return m_nDelayDisplay; }
    void SetTitle(const CWString& strTitle) { m_strTitle = strTitle; }
    const CWString& GetTitle() const { return m_strTitle; }
    // Receives (fraction done, or -1 when unknown; cancel flag to set).
    void SetProgressCallback(std::function<void(double, bool&)> fnProgress) { m_fnProgress = std::move(fnProgress); }

    // Into strPath, or "<temp folder>VX Download (<thread id>).dat" when it is empty; nMode 1
    // makes the name unique first, 2 resumes a partial file. The folder is created. On success
    // strPath holds the file's path.
    int Download(const CWString& strUrl, CWString& strPath, int nMode = 0);
    int Download(const CWString& strUrl, CByteBuffer& buffer);
    // Through the job's temporary file, read as text (0 detected, 1 ANSI, 2 UTF-8) and deleted.
    int DownloadText(const CWString& strUrl, CWString& strText, int nMode = 0);
    int DownloadToText(const CWString& strUrl, CWString& strText, int nMode = 0)
    {
        return DownloadText(strUrl, strText, nMode);
    }
    int DownloadXml(const CWString& strUrl, CXmlDocument& document);

    // Cancels the running transfer and waits, in 10 ms steps, until the job is idle.
    void Cancel();
    bool IsBusy() const { return m_bBusy.load(std::memory_order_acquire); }
    // The address the last download ended at, its redirects followed.
    const CWString& GetFinalUrl() const { return m_request.GetFinalUrl(); }

private:
    int ResultOf(bool bOk, const CWString& strUrl) const;
    static void OnProgress(void* pContext, double dFraction, bool& bCancel);

    CHttpRequest m_request;
    int m_nShowProgress = 0;
    int m_nDelayDisplay = 1;
    CWString m_strTitle = u"Vantrel Download";
    std::function<void(double, bool&)> m_fnProgress;
    std::atomic<bool> m_bBusy{false};
};
