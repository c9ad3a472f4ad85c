/*
 * Carries an HTTP body from an engine's callbacks to a blocking reader. Start launches the worker,
 * whose Run calls the engine; the engine reports back through OnHeaderLine, OnResponse and OnData,
 * and Read takes out what OnData stored. The state both threads use is guarded by m_lock, and one
 * condition variable serves the waits of both sides, so it is signalled with notify_all. Stop
 * raises a flag that ends the waits of OnData and Read, then joins the worker.
 */
#include "modules/reader/HttpStream.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// A cancelled transfer counts as a clean end; network and sink errors leave the switch and share
// the last return.
int ErrorOf(EHttpOutcome nOutcome)
{
    switch (nOutcome) {
    case eHttpOk:
    case eHttpCancelled:
        return eReaderNoError;
    case eHttpStatusError:
        return eReaderStatusError;
    case eHttpTimedOut:
        return eReaderTimedOut;
    case eHttpNetworkError:
    case eHttpSinkError:
        break;
    }
    return eReaderNetworkError;
}

std::string Trim(std::string_view sv)
{
    while (!sv.empty() && (sv.front() == ' ' || sv.front() == '\t'))
        sv.remove_prefix(1);
    while (!sv.empty() && (sv.back() == ' ' || sv.back() == '\t' || sv.back() == '\r' || sv.back() == '\n'))
        sv.remove_suffix(1);
    return std::string(sv);
}

} // namespace

CHttpStream::CHttpStream(IHttpEngine& engine, std::string strUrl, int nTimeoutMs)
    : m_engine(engine), m_strUrl(std::move(strUrl)), m_nTimeoutMs(nTimeoutMs)
{
}

CHttpStream::~CHttpStream()
{
    Stop();
}

bool CHttpStream::Start(int64_t nFrom)
{
    // A finished worker stays joinable until Stop, and assigning over a joinable std::thread would
    // end the process.
    if (m_worker.joinable())
        return false;
    m_worker = std::thread([this, nFrom] { Run(nFrom); });
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return m_bResponse || m_bDone; });
    return m_bResponse && m_nStatus < 400 && m_nError == eReaderNoError;
}

void CHttpStream::Run(int64_t nFrom)
{
    SHttpTransferDesc desc;
    desc.pszUrl = m_strUrl.c_str();
    desc.nTimeoutMs = m_nTimeoutMs;
    desc.nResumeFrom = nFrom;
    // Runs without m_lock, since the callbacks take it themselves and it is not recursive.
    const SHttpTransferResult result = m_engine.Perform(desc, *this);
    std::lock_guard lock(m_lock);
    m_bDone = true;
    if (result.nStatus != 0)
        m_nStatus = result.nStatus;
    // An outcome that arrives after Stop is not recorded as an error.
    if (!m_bStop)
        m_nError = ErrorOf(result.nOutcome);
    m_changed.notify_all();
}

int CHttpStream::Read(void* pBuffer, int nBytes)
{
    if (nBytes <= 0)
        return 0;
    std::unique_lock lock(m_lock);
    // The end and a stop wake the reader too; bytes still buffered are handed out before it sees
    // 0.
    m_changed.wait(lock, [this] { return m_nReadPos < m_buffer.size() || m_bDone || m_bStop; });
    const size_t nCount = std::min(static_cast<size_t>(nBytes), m_buffer.size() - m_nReadPos);
    if (nCount == 0)
        return 0;
    std::memcpy(pBuffer, m_buffer.data() + m_nReadPos, nCount);
    m_nReadPos += nCount;
    // Drop what was read once it is the larger part, so the buffer stays bounded.
    if (m_nReadPos * 2 >= m_buffer.size()) {
        // With 1000 bytes buffered, reading 300 erases nothing (600 < 1000); 300 more give 1200 >=
        // 1000, so 600 go and 400 stay, now at position 0.
        m_buffer.erase(0, m_nReadPos);
        m_nReadPos = 0;
    }
    m_changed.notify_all();
    return static_cast<int>(nCount);
}

void CHttpStream::Stop()
{
    {
        // The lock must be free again before the join, because the worker needs it to finish.
        std::lock_guard lock(m_lock);
        m_bStop = true;
        m_changed.notify_all();
    }
    if (m_worker.joinable())
        m_worker.join();
}

long CHttpStream::GetStatus() const
{
    std::lock_guard lock(m_lock);
    return m_nStatus;
}

int64_t CHttpStream::GetContentLength() const
{
    std::lock_guard lock(m_lock);
    return m_nContentLength;
}

int64_t CHttpStream::GetRangeTotal() const
{
    if (GetStatus() != 206)
        return -1;
    // "bytes 100-199/1000": the number after the slash; "*" means unknown.
    const std::string strRange = GetHeader("Content-Range");
    const size_t nSlash = strRange.rfind('/');
    if (nSlash == std::string::npos || nSlash + 1 >= strRange.size())
        return -1;
    int64_t nTotal = 0;
    for (size_t i = nSlash + 1; i < strRange.size(); ++i) {
        const char ch = strRange[i];
        // The limit is tested before the step, so ten times nTotal plus 9 still fits in int64_t.
        if (ch < '0' || ch > '9' || nTotal > (INT64_MAX - 9) / 10)
            return -1;
        nTotal = nTotal * 10 + (ch - '0');
    }
    return nTotal;
}

std::string CHttpStream::GetHeader(std::string_view svName) const
{
    std::lock_guard lock(m_lock);
    for (const auto& [strName, strValue] : m_aHeaders) {
        if (strName.size() == svName.size() && strncasecmp(strName.data(), svName.data(), svName.size()) == 0)
            return strValue;
    }
    return std::string();
}

int CHttpStream::GetError() const
{
    std::lock_guard lock(m_lock);
    return m_nError;
}

bool CHttpStream::OnResponse(long nStatus, int64_t nContentLength)
{
    std::lock_guard lock(m_lock);
    m_nStatus = nStatus;
    m_nContentLength = nContentLength;
    m_bResponse = true;
    m_changed.notify_all();
    return nStatus < 400;
}

void CHttpStream::OnHeaderLine(const char* pLine, size_t nSize)
{
    const std::string_view svLine(pLine, nSize);
    std::lock_guard lock(m_lock);
    // Each response on the way (redirects too) starts with a status line: keep the last one's.
    if (svLine.starts_with("HTTP/")) {
        m_aHeaders.clear();
        return;
    }
    // Only the first colon splits, so a value with colons of its own, such as a URL, stays whole.
    const size_t nColon = svLine.find(':');
    if (nColon == std::string_view::npos)
        return;
    m_aHeaders.emplace_back(Trim(svLine.substr(0, nColon)), Trim(svLine.substr(nColon + 1)));
}

IHttpTransferSink::EDataAnswer CHttpStream::OnData(const void* pData, size_t nSize)
{
    std::unique_lock lock(m_lock);
    // Waits until the unread part is below the limit, not until nSize fits: the block is then
    // appended whole, so the unread part can pass the limit by almost one block.
    m_changed.wait(lock, [this] { return m_buffer.size() - m_nReadPos < c_nBufferLimit || m_bStop; });
    if (m_bStop)
        return eFail;
    m_buffer.append(static_cast<const char*>(pData), nSize);
    m_changed.notify_all();
    return eContinue;
}

bool CHttpStream::IsCancelled()
{
    std::lock_guard lock(m_lock);
    return m_bStop;
}
