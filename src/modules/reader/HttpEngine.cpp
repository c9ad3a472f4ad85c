/*
 * Runs one blocking HTTP transfer per Perform call and feeds the response to the caller's sink as
 * it arrives. Perform takes a pair of handles, sets the options and enters the loop in
 * RunTransfer; curl calls the callbacks from inside that loop, on the same thread, and they pass
 * headers, body and progress on. A callback that ends the transfer on purpose first sets a flag in
 * STransfer, because curl's result code alone does not tell why it ended. OutcomeOf then combines
 * flags and code into the outcome.
 */
#include "modules/reader/HttpEngine.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

#include "modules/reader/CurlHandles.h"
#include "system/modules/ModuleLoader.h"

namespace {

// Without a cancel descriptor this bounds how long an idle poll can overlook a cancel request.
constexpr int c_nPollMs = 20;
// With the sink's cancel descriptor in the poll only the idle time-out needs a look.
constexpr int c_nCancelFdPollMs = 1000;
constexpr long c_nMaxRedirects = 10;
constexpr long c_nUploadBufferBytes = 512L * 1024;

// curl's global set-up has to come before its other calls and must run once for the process,
// however many engines are created and on whichever threads.
void InitCurlOnce()
{
    static std::once_flag s_once;
    std::call_once(s_once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// State of one transfer, shared by the loop and the callbacks. It lives on Perform's stack and
// curl holds a bare pointer to it, so Perform resets the easy handle before returning. No lock is
// needed, as the callbacks run on the thread that drives the loop.
struct STransfer {
    IHttpTransferSink* pSink = nullptr;
    CURL* pEasy = nullptr;
    bool bResponseSent = false;
    bool bSinkFailed = false;
    bool bStoppedOk = false;
    bool bCancelled = false;
    std::chrono::steady_clock::time_point lastActivity;
};

// Called per body chunk; the first chunk of the final response reports the status first.
size_t OnWrite(char* pData, size_t nSize, size_t nCount, void* pContext)
{
    auto& transfer = *static_cast<STransfer*>(pContext);
    const size_t nBytes = nSize * nCount;
    transfer.lastActivity = std::chrono::steady_clock::now();
    if (!transfer.bResponseSent) {
        transfer.bResponseSent = true;
        long nStatus = 0;
        // Stays -1 when the server gave no length, and the sink receives it as such.
        curl_off_t nLength = -1;
        curl_easy_getinfo(transfer.pEasy, CURLINFO_RESPONSE_CODE, &nStatus);
        curl_easy_getinfo(transfer.pEasy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &nLength);
        if (!transfer.pSink->OnResponse(nStatus, nLength)) {
            transfer.bSinkFailed = true;
            return CURL_WRITEFUNC_ERROR;
        }
    }
    const IHttpTransferSink::EDataAnswer nAnswer = transfer.pSink->OnData(pData, nBytes);
    // A sink may wait for its reader; that wait is not the server's silence.
    transfer.lastActivity = std::chrono::steady_clock::now();
    switch (nAnswer) {
    case IHttpTransferSink::eContinue:
        return nBytes;
    // The sink has all it wants. curl can only be stopped early by an error return, so the flag is
    // what lets OutcomeOf report success for the resulting write error.
    case IHttpTransferSink::eStopOk:
        transfer.bStoppedOk = true;
        return CURL_WRITEFUNC_ERROR;
    case IHttpTransferSink::eFail:
        break;
    }
    transfer.bSinkFailed = true;
    return CURL_WRITEFUNC_ERROR;
}

size_t OnReadBody(char* pBuffer, size_t nSize, size_t nCount, void* pContext)
{
    // A return of 0 tells curl that the body has ended; a negative one aborts the transfer. No
    // flag is set for that abort, so it comes out as eHttpNetworkError.
    const std::ptrdiff_t nRead = static_cast<IHttpBodySource*>(pContext)->Read(pBuffer, nSize * nCount);
    return nRead < 0 ? CURL_READFUNC_ABORT : static_cast<size_t>(nRead);
}

size_t OnHeader(char* pData, size_t nSize, size_t nCount, void* pContext)
{
    auto& transfer = *static_cast<STransfer*>(pContext);
    transfer.lastActivity = std::chrono::steady_clock::now();
    // curl passes the header lines of each response, those of followed redirects included, so the
    // sink may see several status lines before the final one. The data is not zero-terminated; the
    // size goes with it.
    transfer.pSink->OnHeaderLine(pData, nSize * nCount);
    return nSize * nCount;
}

int OnProgress(void* pContext, curl_off_t nTotal, curl_off_t nNow, curl_off_t, curl_off_t)
{
    auto& transfer = *static_cast<STransfer*>(pContext);
    transfer.pSink->OnProgress(nNow, nTotal);
    if (transfer.pSink->IsCancelled()) {
        // The flag comes first: the non-zero return makes curl fail the transfer, and only the
        // flag marks that failure as a cancel.
        transfer.bCancelled = true;
        return 1;
    }
    return 0;
}

// Splits the text at line feeds into one list entry per header, trimming carriage returns and
// spaces at each end of line and dropping empty lines. "A: 1\r\nB: 2" gives the entries "A: 1" and
// "B: 2". Null text or text without headers gives a null list, which SetOptions then leaves unset.
CCurlSlistPtr BuildHeaderList(const char* pszHeaders)
{
    CCurlSlistPtr spList;
    if (!pszHeaders)
        return nullptr;
    std::string strAll(pszHeaders);
    size_t nStart = 0;
    while (nStart < strAll.size()) {
        size_t nEnd = strAll.find('\n', nStart);
        if (nEnd == std::string::npos)
            nEnd = strAll.size();
        std::string strLine = strAll.substr(nStart, nEnd - nStart);
        while (!strLine.empty() && (strLine.back() == '\r' || strLine.back() == ' '))
            strLine.pop_back();
        if (!strLine.empty())
            spList.reset(curl_slist_append(spList.release(), strLine.c_str()));
        nStart = nEnd + 1;
    }
    return spList;
}

void SetOptions(CURL* pEasy, const SHttpTransferDesc& desc, STransfer& transfer, curl_slist* pHeaders)
{
    curl_easy_setopt(pEasy, CURLOPT_URL, desc.pszUrl);
    curl_easy_setopt(pEasy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects get the same limit, so a server cannot send the transfer on to another scheme such
    // as file.
    curl_easy_setopt(pEasy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(pEasy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(pEasy, CURLOPT_MAXREDIRS, c_nMaxRedirects);
    curl_easy_setopt(pEasy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(pEasy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its time-outs, which would disturb a process with several
    // threads.
    curl_easy_setopt(pEasy, CURLOPT_NOSIGNAL, 1L);
    // When set, a status of 400 or more ends the transfer with CURLE_HTTP_RETURNED_ERROR and its
    // body does not reach the sink. When the caller wants that body, Perform checks the status
    // itself afterwards.
    curl_easy_setopt(pEasy, CURLOPT_FAILONERROR, desc.bKeepErrorBody ? 0L : 1L);
    curl_easy_setopt(pEasy, CURLOPT_ACCEPT_ENCODING, "");
    // Limits the connection phase only; RunTransfer watches for silence. With 0, curl applies its
    // own default here, while the idle check is off.
    curl_easy_setopt(pEasy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(desc.nTimeoutMs));
    curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, OnWrite);
    curl_easy_setopt(pEasy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(pEasy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(pEasy, CURLOPT_HEADERDATA, &transfer);
    // curl leaves the progress callback uncalled unless this is switched off.
    curl_easy_setopt(pEasy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(pEasy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(pEasy, CURLOPT_XFERINFODATA, &transfer);
    if (pHeaders)
        curl_easy_setopt(pEasy, CURLOPT_HTTPHEADER, pHeaders);
    if (desc.bAllowBareResponse)
        curl_easy_setopt(pEasy, CURLOPT_HTTP09_ALLOWED, 1L);
    // A plain range: a server that ignores it sends the whole body, which the sink handles.
    const std::string strRange = std::to_string(desc.nResumeFrom) + "-";
    // A start at 500 is sent as "500-", from there to the end; a start at 0 sends no range. curl
    // copies the string, so the local may go out of scope.
    if (desc.nResumeFrom > 0)
        curl_easy_setopt(pEasy, CURLOPT_RANGE, strRange.c_str());
    const std::string strMethod = desc.pszMethod ? desc.pszMethod : "GET";
    if (strMethod == "POST" || strMethod == "PUT") {
        curl_easy_setopt(pEasy, CURLOPT_POST, 1L);
        curl_easy_setopt(pEasy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(desc.nBodySize));
        if (desc.pBodySource) {
            curl_easy_setopt(pEasy, CURLOPT_READFUNCTION, OnReadBody);
            curl_easy_setopt(pEasy, CURLOPT_READDATA, desc.pBodySource);
            // Larger pieces: fewer trips through the read callback and the poll loop.
            curl_easy_setopt(pEasy, CURLOPT_UPLOAD_BUFFERSIZE, c_nUploadBufferBytes);
        } else {
            // curl keeps this pointer and makes no copy, so the body must stay valid until Perform
            // returns. Its length comes from the size set above, so it may contain zero bytes.
            curl_easy_setopt(pEasy, CURLOPT_POSTFIELDS, desc.pBody ? desc.pBody : "");
        }
        // PUT is sent through the same path as POST; only the method name is replaced.
        if (strMethod == "PUT")
            curl_easy_setopt(pEasy, CURLOPT_CUSTOMREQUEST, "PUT");
    }
}

// The flags are tested before the code, since a stop asked for by the sink or a cancel reaches
// curl as an error. A cancel wins over the other two.
EHttpOutcome OutcomeOf(CURLcode nCode, const STransfer& transfer)
{
    if (transfer.bCancelled)
        return eHttpCancelled;
    if (transfer.bStoppedOk)
        return eHttpOk;
    if (transfer.bSinkFailed)
        return eHttpSinkError;
    switch (nCode) {
    case CURLE_OK:
        return eHttpOk;
    case CURLE_HTTP_RETURNED_ERROR:
        return eHttpStatusError;
    case CURLE_OPERATION_TIMEDOUT:
        return eHttpTimedOut;
    default:
        return eHttpNetworkError;
    }
}

// Whether the request line, its headers and its whole body have gone out.
bool IsRequestSent(CURL* pEasy, size_t nBodySize)
{
    long nRequestBytes = 0;
    curl_off_t nBodySent = 0;
    curl_easy_getinfo(pEasy, CURLINFO_REQUEST_SIZE, &nRequestBytes);
    curl_easy_getinfo(pEasy, CURLINFO_SIZE_UPLOAD_T, &nBodySent);
    // The request size is 0 until headers have gone out, so a request without a body does not
    // count as sent while still connecting. With a body of 1000 bytes, 600 sent is not enough.
    return nRequestBytes > 0 && nBodySent >= static_cast<curl_off_t>(nBodySize);
}

// Runs the transfer in poll steps: cancel and the idle time-out are checked each step. The
// steps are short unless the sink's cancel descriptor wakes the poll itself.
CURLcode RunTransfer(CURLM* pMulti, CURL* pEasy, STransfer& transfer, int nTimeoutMs, size_t nBodySize)
{
    curl_multi_add_handle(pMulti, pEasy);
    curl_waitfd cancelFd{};
    cancelFd.fd = transfer.pSink->GetCancelFd();
    cancelFd.events = CURL_WAIT_POLLIN;
    // A negative descriptor means the sink has none to wait on, and the short poll step is used.
    const bool bCancelFd = cancelFd.fd >= 0;
    CURLcode nResult = CURLE_OK;
    bool bSentReported = false;
    for (;;) {
        int nRunning = 0;
        if (curl_multi_perform(pMulti, &nRunning) != CURLM_OK) {
            nResult = CURLE_FAILED_INIT;
            break;
        }
        int nQueued = 0;
        // The multi handle drives just this one easy handle, so the first finished message is the
        // end of the transfer.
        if (CURLMsg* pMessage = curl_multi_info_read(pMulti, &nQueued); pMessage && pMessage->msg == CURLMSG_DONE) {
            nResult = pMessage->data.result;
            break;
        }
        if (transfer.pSink->IsCancelled()) {
            transfer.bCancelled = true;
            nResult = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        const auto idle = std::chrono::steady_clock::now() - transfer.lastActivity;
        // Measured from the last header or body chunk or the end of the sink's own work, not from
        // the start, so a long download that keeps moving is not cut off. A time-out of 0 or less
        // disables it.
        if (nTimeoutMs > 0 && idle > std::chrono::milliseconds(nTimeoutMs)) {
            nResult = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        if (!bSentReported && IsRequestSent(pEasy, nBodySize)) {
            // The sink's work may outlast the server's answer: the next step reads it at once.
            bSentReported = true;
            transfer.pSink->OnRequestSent();
            transfer.lastActivity = std::chrono::steady_clock::now();
            continue;
        }
        int nPollMs = c_nPollMs;
        if (bCancelFd) {
            const auto nIdleMs = std::chrono::duration_cast<std::chrono::milliseconds>(idle).count();
            // Sleeps no longer than the idle time left: with a time-out of 5000 and 4700 ms idle,
            // the step is 301 ms. The extra 1 lets the next check find the limit exceeded, and
            // keeps the step above 0, since the idle time has just been found within the limit.
            nPollMs = nTimeoutMs > 0 ? int(std::min<int64_t>(c_nCancelFdPollMs, nTimeoutMs - nIdleMs + 1))
                                     : c_nCancelFdPollMs;
        }
        curl_multi_poll(pMulti, bCancelFd ? &cancelFd : nullptr, bCancelFd ? 1 : 0, nPollMs, nullptr);
    }
    // Each way out of the loop passes here: the easy handle must leave the multi handle before the
    // pair is reused or cleaned up. The connection itself can stay in the multi handle's cache.
    curl_multi_remove_handle(pMulti, pEasy);
    return nResult;
}

} // namespace

// The multi handle holds the connection cache; the easy handle is reset for each transfer.
struct CCurlHttpEngine::SHandles {
    // Declared first, so cleaned up last: after the easy handle, which RunTransfer took out of it.
    CCurlMultiPtr spMulti{curl_multi_init()};
    CCurlEasyPtr spEasy{curl_easy_init()};
};

CCurlHttpEngine::CCurlHttpEngine()
{
    InitCurlOnce();
}

CCurlHttpEngine::~CCurlHttpEngine() = default;

// Hands over the idle pair, leaving m_spIdle empty, or builds a new one. The lock covers only this
// exchange and not the transfer, so a second Perform running meanwhile simply gets its own pair.
std::unique_ptr<CCurlHttpEngine::SHandles> CCurlHttpEngine::TakeHandles()
{
    {
        const std::lock_guard lock(m_idleLock);
        if (m_spIdle) {
            curl_easy_reset(m_spIdle->spEasy.get());
            return std::move(m_spIdle);
        }
    }
    return std::make_unique<SHandles>();
}

void CCurlHttpEngine::KeepHandles(std::unique_ptr<SHandles> spHandles)
{
    const std::lock_guard lock(m_idleLock);
    // One pair is kept at most. When two transfers overlap, the first to finish leaves its pair
    // here and the other's is freed, with its cached connections.
    if (!m_spIdle)
        m_spIdle = std::move(spHandles);
}

SHttpTransferResult CCurlHttpEngine::Perform(const SHttpTransferDesc& desc, IHttpTransferSink& sink)
{
    SHttpTransferResult result;
    if (!desc.pszUrl || !*desc.pszUrl)
        return result;
    std::unique_ptr<SHandles> spHandles = TakeHandles();
    // curl could not create a handle; the incomplete pair is dropped, not kept for the next call.
    if (!spHandles->spEasy || !spHandles->spMulti)
        return result;
    CURL* pEasy = spHandles->spEasy.get();
    STransfer transfer;
    transfer.pSink = &sink;
    transfer.pEasy = pEasy;
    transfer.lastActivity = std::chrono::steady_clock::now();
    const CCurlSlistPtr spHeaders = BuildHeaderList(desc.pszHeaders);
    SetOptions(pEasy, desc, transfer, spHeaders.get());
    const CURLcode nCode = RunTransfer(spHandles->spMulti.get(), pEasy, transfer, desc.nTimeoutMs, desc.nBodySize);
    // Has to be read before the reset further down, and is needed by the checks after it.
    curl_easy_getinfo(pEasy, CURLINFO_RESPONSE_CODE, &result.nStatus);
    result.nOutcome = OutcomeOf(nCode, transfer);
    // The header list and the callbacks' data end with this call: nothing of them stays set.
    curl_easy_reset(pEasy);
    KeepHandles(std::move(spHandles));
    // An empty body never reaches the write callback: report the response all the same.
    if (result.nOutcome == eHttpOk && !transfer.bResponseSent && !sink.OnResponse(result.nStatus, 0))
        result.nOutcome = eHttpSinkError;
    // The error's body has reached the sink; the transfer is a failure all the same.
    if (result.nOutcome == eHttpOk && desc.bKeepErrorBody && result.nStatus >= 400)
        result.nOutcome = eHttpStatusError;
    return result;
}

// Returns null when the caller was built for another interface version; otherwise the caller takes
// over the new engine.
HALVORA_MODULE_ENTRY IHttpEngine* CreateHttpEngine(int nVersion)
{
    if (nVersion != IHttpEngine::c_nInterfaceVersion)
        return nullptr;
    return new CCurlHttpEngine;
}
