#pragma once
// An HTTP request over the reader module's engine: GET into a file, a buffer or a text, PUT and
// POST bodies, extra headers, a content check, resumable downloads and cancel. Without the
// reader module every transfer fails cleanly. Local paths (no "://") are read from disk where
// a path or an address is accepted.
// Rulings: the time-out limits connecting and each wait for data (a large download may take
// longer in total); the response-header text is that of the final response; a server that
// ignores the resume range sends the whole file, which then replaces the partial one.
// Thread: one request per thread at a time; SetCancel from any thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Forward.h"
#include "core/WString.h"
#include "system/Forward.h"
#include "system/modules/IHttpEngine.h"

class CHttpRequest {
public:
    static constexpr int c_nDefaultTimeoutMs = 60000;

    // Display options: kept for the progress display, which the request itself never shows.
    struct SDisplayOptions {
        int nShowProgress = 0;
        int nDelayMs = 4000;
        int nAllowCancel = 0;
        void* hOwner = nullptr;
        CWString strTitle;
    };

    CHttpRequest();
    ~CHttpRequest();
    CHttpRequest(const CHttpRequest&) = delete;
    CHttpRequest& operator=(const CHttpRequest&) = delete;

    // False when the reader module is missing: every transfer then fails.
    bool IsAvailable() const { return m_spEngine != nullptr; }

    void SetTimeout(int nTimeoutMs) { m_nTimeoutMs = nTimeoutMs; }
    int GetTimeout() const { return m_nTimeoutMs; }
    // Extra request header lines ("Name: value", separated by "\r\n").
    void SetHeaders(const CWString& strHeaders) { m_strHeaders = strHeaders; }
    const CWString& GetHeaders() const { return m_strHeaders; }
    SDisplayOptions& DisplayOptions() { return m_display; }
    // The progress title: the set title, else "Internet resource" or "Local resource".
    CWString GetDisplayTitle(const CWString& strSource) const;

    // Once nCheckSize bytes arrived (or, with bAtEnd, a shorter response ended), the bytes are
    // searched for the marker as 8-bit and then as UTF-16 text; without it, reading stops and
    // what arrived is the result. An empty marker turns the check off.
    void SetContentCheck(const CWString& strMarker, int nCheckSize, bool bAtEnd);

    // PUT of the body with "Content-Type: text/xml" and "Accept-Encoding: gzip".
    void PreparePut(const void* pBody, size_t nLength);
    // Method from "HTTPREQUEST_TYPE" (POST or PUT, default POST) and header lines from
    // "INFO_HEADERS"; without INFO_HEADERS the two headers of PreparePut are added.
    void PreparePost(const CPropertyObject& options, const void* pBody, size_t nLength);
    // As PreparePost, with a body of nLength bytes read from the source while it is sent; the
    // source must outlive the transfer.
    void PreparePostStream(const CPropertyObject& options, IHttpBodySource* pSource, int64_t nLength);
    // Back to a plain GET without a body.
    void PrepareGet();

    // With the flag, an answer of 400 or above still delivers its body (the transfer fails).
    void SetKeepErrorBody(bool bKeep) { m_bKeepErrorBody = bKeep; }

    // A set flag makes a running transfer end promptly, with failure; it stays set until cleared.
    void SetCancel(bool bCancel) { m_bCancel.store(bCancel, std::memory_order_release); }
    bool IsCancelled() const;
    // Also cancels when the word turns non-zero (a caller's cancel flag; may be null).
    void SetCancelWord(const std::atomic<int>* pCancelWord) { m_pCancelWord = pCancelWord; }
    // Called with the fraction done (0 to 1, or -1 when the length is unknown); setting the
    // flag cancels.
    using ProgressFn = void (*)(void* pContext, double dFraction, bool& bCancel);
    void SetProgress(ProgressFn pfnProgress, void* pContext);
    // Work run once per transfer while the answer is awaited, once the request has gone out
    // (a transfer that fails before never runs it); null for none.
    void SetWhileAwaiting(std::function<void()> fnWork) { m_fnWhileAwaiting = std::move(fnWork); }

    // GET (or the prepared method) of the address into the file, the buffer or the text. The
    // file is replaced only on success. Text: nMode 0 detected, 1 ANSI, 2 UTF-8.
    bool GetToFile(const CWString& strUrl, const CWString& strPath);
    bool GetToBuffer(const CWString& strUrl, CByteBuffer& buffer);
    // The same bytes as GetToBuffer, kept in the string they arrive in (no second copy).
    bool GetToBytes(const CWString& strUrl, std::string& strBytes);
    bool GetToText(const CWString& strUrl, CWString& strText, int nMode = 0);

    // Downloads into strTarget through strTarget + ".dat", resuming from that file's length;
    // the ".dat" file is removed on failure. nFlag is accepted and unused.
    bool DownloadResumable(const CWString& strSource, const CWString& strTarget, int nFlag = 0);
    // Downloads the address (resumable) into a temporary file named after it; empty on failure.
    static void GetResumeFileName(const CFileName& address, CWString& strLocalFile);
    // Copies a local file or downloads an address into a new unique temporary ".dat" file and
    // returns its path; empty when nothing could be read.
    CWString DownloadToTempFile(const CWString& strPathOrUrl);

    // After a transfer: the final response's header text, HTTP status and outcome.
    const CWString& GetResponseHeaders() const { return m_strResponseHeaders; }
    // The address the last transfer ended at, its redirects followed.
    const CWString& GetFinalUrl() const { return m_strFinalUrl; }
    long GetStatus() const { return m_nStatus; }
    EHttpOutcome GetOutcome() const { return m_nOutcome; }

private:
    class CSink;
    bool Perform(const CWString& strUrl, CSink& sink, int64_t nResumeFrom = 0);

    std::unique_ptr<IHttpEngine> m_spEngine;
    int m_nTimeoutMs = c_nDefaultTimeoutMs;
    std::function<void()> m_fnWhileAwaiting;
    CWString m_strHeaders;
    CWString m_strFinalUrl;
    std::string m_strMethod = "GET";
    std::string m_body;
    IHttpBodySource* m_pBodySource = nullptr;
    int64_t m_nBodySourceLength = 0;
    std::string m_strMarker8;
    std::u16string m_strMarker16;
    int m_nCheckSize = 0;
    bool m_bCheckAtEnd = false;
    bool m_bKeepErrorBody = false;
    std::atomic<bool> m_bCancel{false};
    const std::atomic<int>* m_pCancelWord = nullptr;
    ProgressFn m_pfnProgress = nullptr;
    void* m_pProgressContext = nullptr;
    SDisplayOptions m_display;
    CWString m_strResponseHeaders;
    long m_nStatus = 0;
    EHttpOutcome m_nOutcome = eHttpNetworkError;
};

// Performs the request for the address and decodes the answer (0 detected, 1 ANSI, 2 UTF-8);
// false when the transfer failed.
bool DownloadText(CHttpRequest& request, const CWString& strUrl, int nMode, CWString& strText);

// The text of downloaded bytes: nMode 1 ANSI, 2 UTF-8, else detected as text files are.
CWString DecodeDownloadedText(const CByteBuffer& buffer, int nMode);
// A local file's bytes; false when it cannot be read.
bool ReadFileBytes(const CWString& strPath, CByteBuffer& buffer);

// Makes core load addresses through HTTP (start-up calls this once).
void InstallHttpUrlLoader();
