/*
 * Runs HTTP transfers through an engine taken from the reader module and delivers the body to a
 * file, a string, a buffer or decoded text. The Prepare methods set method, headers and body on
 * the request; a transfer method then builds a sink for its destination and passes it to Perform,
 * which describes the transfer to the engine and copies status, outcome, headers and final address
 * back. Buffer and text downloads are layers over GetToBytes, while file downloads write a side
 * file and rename it after success. Settings stay on the request, so a prepared PUT or POST holds
 * until another Prepare call.
 */
#include "system/net/HttpRequest.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/CoreHooks.h"
#include "core/Crc64.h"
#include "core/Encoding.h"
#include "core/PropertyObject.h"
#include "platform/base/ThreadId.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/files/TextFile.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/ModuleLoader.h"
#include "system/net/SimpleUrl.h"

namespace {

// The marker must have text before it: "://x" has it at position 0 and counts as a local path.
bool IsAddress(const CWString& str)
{
    return str.Find(u"://") > 0;
}

bool RemoveFile(const CWString& strPath)
{
    return unlink(strPath.ToUtf8().c_str()) == 0;
}

// A bare file name has no folder part and passes without a check.
bool MakeFolderOf(const CWString& strPath)
{
    const CWString strFolder = GetPathFolder(strPath);
    return strFolder.IsEmpty() || IsFolderWritable(strFolder, false) != 0;
}

// write may take fewer bytes than asked, so the loop goes on where it stopped: of 10 bytes with 4
// taken, p moves on by 4 and nSize drops to 6. A size of 0 succeeds without a call.
bool WriteAll(int nFd, const void* pData, size_t nSize)
{
    const char* p = static_cast<const char*>(pData);
    while (nSize > 0) {
        const ssize_t n = write(nFd, p, nSize);
        // A signal came before any byte was written, so the same piece is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        nSize -= static_cast<size_t>(n);
    }
    return true;
}

// Cuts at whichever of '?' and '#' comes first: in "a/b#c?d" they are at 5 and 3, so nEnd becomes
// 3 and "a/b" is left. With neither, nEnd stays negative and the address is returned whole.
CWString StripQuery(const CWString& strUrl)
{
    int nEnd = strUrl.Find(u'?');
    const int nHash = strUrl.Find(u'#');
    if (nEnd < 0 || (nHash >= 0 && nHash < nEnd))
        nEnd = nHash;
    return nEnd < 0 ? strUrl : strUrl.Left(nEnd);
}

// Appends without clearing, so callers pass an empty string. After a read error the bytes read so
// far stay in data although the result is false.
bool ReadLocalFile(const CWString& strPath, std::string& data)
{
    std::FILE* pFile = std::fopen(strPath.ToUtf8().c_str(), "rb");
    if (!pFile)
        return false;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pFile)) > 0)
        data.append(buffer, n);
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and
    // must be asked before the stream is closed.
    const bool bOk = !std::ferror(pFile);
    std::fclose(pFile);
    return bOk;
}

} // namespace

// Takes the body into a file descriptor or a byte string, and applies the content check.
class CHttpRequest::CSink final : public IHttpTransferSink {
public:
    // A descriptor of 0 or above wins over the string; -1 selects pData. The sink does not close
    // the descriptor: its creator does, after Perform.
    CSink(CHttpRequest& request, int nFd, std::string* pData) : m_request(request), m_nFd(nFd), m_pData(pData) {}

    bool OnResponse(long nStatus, int64_t nContentLength) override
    {
        m_nContentLength = nContentLength;
        // A resume that the server answered with the whole file starts the file over.
        if (m_nFd >= 0 && m_bResuming && nStatus == 200) {
            // The partial bytes must go before the first body byte arrives, or the whole file
            // would be added behind them.
            if (ftruncate(m_nFd, 0) != 0 || lseek(m_nFd, 0, SEEK_SET) != 0)
                return false;
        }
        return true;
    }

    // A status line starts a new header block and drops the earlier one, so after redirects only
    // the last response's headers remain, while the collected locations are kept.
    void OnHeaderLine(const char* pLine, size_t nSize) override
    {
        std::string strLine(pLine, nSize);
        if (strLine.rfind("HTTP/", 0) == 0) {
            m_strHeaders.clear();
            const size_t nCode = strLine.find(' ');
            // The first digit of the code decides: "HTTP/1.1 302 Found" has its space at 8 and '3'
            // at 9, so its Location line is collected. A following 200 turns that off again.
            m_bRedirect = nCode != std::string::npos && strLine.compare(nCode + 1, 1, "3") == 0;
        } else if (m_bRedirect && strLine.size() > 9 && strncasecmp(strLine.c_str(), "Location:", 9) == 0) {
            // Trims blanks and the line end: "Location: /a\r\n" gives nStart 10 and nEnd 11, which
            // keeps "/a". With blanks only, nEnd falls on the colon, before nStart, and nothing is
            // added.
            const size_t nStart = strLine.find_first_not_of(" \t", 9);
            const size_t nEnd = strLine.find_last_not_of(" \t\r\n");
            if (nStart != std::string::npos && nEnd != std::string::npos && nEnd >= nStart)
                m_aLocations.push_back(strLine.substr(nStart, nEnd - nStart + 1));
        }
        m_strHeaders += strLine;
    }

    // Stores the block before checking it, so the bytes that decide the content check are part of
    // the result even when the check stops the transfer.
    EDataAnswer OnData(const void* pData, size_t nSize) override
    {
        if (m_nFd >= 0 ? !WriteAll(m_nFd, pData, nSize) : !Append(pData, nSize))
            return eFail;
        // Counted before CheckContent, which compares this total with the announced length.
        m_nReceived += static_cast<int64_t>(nSize);
        return CheckContent(pData, nSize);
    }

    // m_bCancelled is a cancel from the progress callback and ends with this sink; the request's
    // own flags outlive the transfer.
    bool IsCancelled() override { return m_bCancelled || m_request.IsCancelled(); }

    void OnProgress(int64_t nReceived, int64_t nTotal) override
    {
        if (!m_request.m_pfnProgress)
            return;
        bool bCancel = false;
        // 50 of 200 bytes give 0.25; a total of 0 or below counts as unknown and gives -1.
        const double dFraction = nTotal > 0 ? static_cast<double>(nReceived) / static_cast<double>(nTotal) : -1.0;
        m_request.m_pfnProgress(m_request.m_pProgressContext, dFraction, bCancel);
        // Only set, not copied, so a later callback that leaves its flag false cannot take a
        // cancel back.
        if (bCancel)
            m_bCancelled = true;
    }

    void OnRequestSent() override
    {
        if (m_request.m_fnWhileAwaiting)
            m_request.m_fnWhileAwaiting();
    }

    void SetResuming() { m_bResuming = true; }
    const std::string& GetHeaders() const { return m_strHeaders; }
    // The "Location" of each redirect on the way, in order.
    const std::vector<std::string>& GetLocations() const { return m_aLocations; }

private:
    bool Append(const void* pData, size_t nSize)
    {
        if (!m_pData)
            return true;
        m_pData->append(static_cast<const char*>(pData), nSize);
        return true;
    }

    // Gathers the first m_nCheckSize bytes across blocks and decides once. With a size of 100 and
    // two blocks of 60, the first leaves 60 gathered and continues; the second adds 40, reaches
    // 100 and starts the search.
    EDataAnswer CheckContent(const void* pData, size_t nSize)
    {
        const CHttpRequest& request = m_request;
        if (request.m_strMarker8.empty() || m_bCheckDone)
            return eContinue;
        const size_t nWanted = static_cast<size_t>(request.m_nCheckSize);
        // The inner min keeps the unsigned subtraction from wrapping below zero.
        const size_t nTake = std::min(nSize, nWanted - std::min(nWanted, m_checked.size()));
        m_checked.append(static_cast<const char*>(pData), nTake);
        // A body shorter than the check size would not fill it, so with the at-end option the
        // search also runs once the announced length has arrived. An unknown length (-1) does not
        // trigger this.
        const bool bEndsShort = request.m_bCheckAtEnd && m_nContentLength >= 0 && m_nReceived >= m_nContentLength;
        if (m_checked.size() < nWanted && !bEndsShort)
            return eContinue;
        m_bCheckDone = true;
        return HasMarker() ? eContinue : eStopOk;
    }

    // Searches the raw bytes for the UTF-8 form, then for the char16_t units as they lie in
    // memory, so UTF-16 text matches in the machine's own byte order only.
    bool HasMarker() const
    {
        const CHttpRequest& request = m_request;
        if (m_checked.find(request.m_strMarker8) != std::string::npos)
            return true;
        const std::string strMarker16(reinterpret_cast<const char*>(request.m_strMarker16.data()),
                                      request.m_strMarker16.size() * sizeof(char16_t));
        return m_checked.find(strMarker16) != std::string::npos;
    }

    CHttpRequest& m_request;
    // Borrowed; -1 when the body goes to m_pData.
    int m_nFd;
    std::string* m_pData;
    std::string m_strHeaders;
    std::vector<std::string> m_aLocations;
    // Whether the response whose headers are arriving has a 3xx status.
    bool m_bRedirect = false;
    // The start of the body, at most m_nCheckSize bytes.
    std::string m_checked;
    int64_t m_nContentLength = -1;
    // Body bytes of this transfer alone; what a resumed file already held is not counted.
    int64_t m_nReceived = 0;
    bool m_bResuming = false;
    bool m_bCheckDone = false;
    bool m_bCancelled = false;
};

// The engine may come back null; Perform tests for it, so a request can still be built and set up.
CHttpRequest::CHttpRequest()
    : m_spEngine(CModuleLoader::CreateInterface<IHttpEngine>(HALVORA_READER_MODULE, HALVORA_HTTP_ENGINE_ENTRY))
{
}

CHttpRequest::~CHttpRequest() = default;

CWString CHttpRequest::GetDisplayTitle(const CWString& strSource) const
{
    if (!m_display.strTitle.IsEmpty())
        return m_display.strTitle;
    return IsAddress(strSource) ? CWString(u"Internet resource") : CWString(u"Local resource");
}

// Keeps the marker in both encodings for HasMarker. An empty 8-bit form is the off switch that
// CheckContent reads, which is why a size of 0 or below clears it too.
void CHttpRequest::SetContentCheck(const CWString& strMarker, int nCheckSize, bool bAtEnd)
{
    m_strMarker8 = strMarker.ToUtf8();
    m_strMarker16.assign(strMarker.GetString(), static_cast<size_t>(strMarker.GetLength()));
    m_nCheckSize = nCheckSize > 0 ? nCheckSize : 0;
    m_bCheckAtEnd = bAtEnd;
    if (m_nCheckSize == 0)
        m_strMarker8.clear();
}

// Copies the body, so the caller's memory may go after the call; a null pBody means an empty body
// whatever nLength says. Header lines set earlier are replaced, so SetHeaders has to come after
// this call.
void CHttpRequest::PreparePut(const void* pBody, size_t nLength)
{
    // Perform passes on any source still set, so one left from an earlier stream must go.
    m_pBodySource = nullptr;
    m_strMethod = "PUT";
    m_body.assign(static_cast<const char*>(pBody ? pBody : ""), pBody ? nLength : 0);
    m_strHeaders = u"Content-Type: text/xml\r\nAccept-Encoding: gzip";
}

// Any type other than PUT becomes POST. INFO_HEADERS replaces the default pair as a whole; the two
// are not merged.
void CHttpRequest::PreparePost(const CPropertyObject& options, const void* pBody, size_t nLength)
{
    m_pBodySource = nullptr;
    const CWString strType = options.GetString(u"HTTPREQUEST_TYPE", u"POST");
    m_strMethod = strType.CompareNoCase(u"PUT") == 0 ? "PUT" : "POST";
    m_body.assign(static_cast<const char*>(pBody ? pBody : ""), pBody ? nLength : 0);
    if (options.HasProperty(u"INFO_HEADERS"))
        m_strHeaders = options.GetString(u"INFO_HEADERS");
    else
        m_strHeaders = u"Content-Type: text/xml\r\nAccept-Encoding: gzip";
}

// PreparePost clears the body source, so it has to run before the source is set. A null source
// leaves an empty body of length 0.
void CHttpRequest::PreparePostStream(const CPropertyObject& options, IHttpBodySource* pSource, int64_t nLength)
{
    PreparePost(options, nullptr, 0);
    m_pBodySource = pSource;
    m_nBodySourceLength = pSource ? nLength : 0;
}

// Header lines are kept, both those from SetHeaders and those of an earlier PUT or POST.
void CHttpRequest::PrepareGet()
{
    m_pBodySource = nullptr;
    m_strMethod = "GET";
    m_body.clear();
}

// Asked by Perform before the engine starts and through the sink while it runs. The acquire load
// pairs with the release store in SetCancel on another thread.
bool CHttpRequest::IsCancelled() const
{
    if (m_bCancel.load(std::memory_order_acquire))
        return true;
    return m_pCancelWord && m_pCancelWord->load(std::memory_order_acquire) != 0;
}

void CHttpRequest::SetProgress(ProgressFn pfnProgress, void* pContext)
{
    m_pfnProgress = pfnProgress;
    m_pProgressContext = pContext;
}

namespace {

// Queries carry tokens and keys: the log gets the address without them.
CWString UrlWithoutQuery(const CWString& strUrl)
{
    const int nQuery = strUrl.Find(u'?');
    return nQuery < 0 ? strUrl : strUrl.Left(nQuery);
}

} // namespace

// Results are reset first, so the getters describe this call even when it ends before the engine
// runs: a missing engine leaves eHttpNetworkError with status 0, a flag already set gives
// eHttpCancelled.
bool CHttpRequest::Perform(const CWString& strUrl, CSink& sink, int64_t nResumeFrom)
{
    m_strFinalUrl = strUrl;
    m_strResponseHeaders.Empty();
    m_nStatus = 0;
    m_nOutcome = eHttpNetworkError;
    if (!m_spEngine) {
        LogLine(eLogReader, u"CHttpRequest::Perform", u"No HTTP engine for %s", UrlWithoutQuery(strUrl));
        return false;
    }
    if (IsCancelled()) {
        m_nOutcome = eHttpCancelled;
        return false;
    }
    // The description holds bare pointers into these two strings, so they must live until the
    // engine returns.
    const std::string strUrl8 = strUrl.ToUtf8();
    const std::string strHeaders8 = m_strHeaders.ToUtf8();
    SHttpTransferDesc desc;
    desc.pszUrl = strUrl8.c_str();
    desc.pszMethod = m_strMethod.c_str();
    desc.pszHeaders = strHeaders8.c_str();
    desc.pBody = m_body.data();
    // For a streamed body the size is the length promised to PreparePostStream, as m_body is empty
    // then.
    desc.nBodySize = m_pBodySource ? static_cast<size_t>(m_nBodySourceLength) : m_body.size();
    desc.pBodySource = m_pBodySource;
    desc.nTimeoutMs = m_nTimeoutMs;
    desc.nResumeFrom = nResumeFrom;
    desc.bKeepErrorBody = m_bKeepErrorBody;
    const SHttpTransferResult result = m_spEngine->Perform(desc, sink);
    m_nStatus = result.nStatus;
    m_nOutcome = result.nOutcome;
    m_strResponseHeaders = CWString::FromUtf8(sink.GetHeaders());
    // A redirect may name a relative address, so each one is resolved against the address reached
    // so far; the order matters.
    for (const std::string& strLocation : sink.GetLocations())
        m_strFinalUrl = ResolveUrlReference(m_strFinalUrl, CWString::FromUtf8(strLocation));
    if (m_nOutcome != eHttpOk)
        LogLine(eLogReader, u"CHttpRequest::Perform", u"%s failed: outcome %d, status %d", UrlWithoutQuery(strUrl),
                static_cast<int>(m_nOutcome), static_cast<int>(m_nStatus));
    return m_nOutcome == eHttpOk;
}

// A local path does not pass through Perform, so status, outcome and headers keep the values of
// the last transfer.
bool CHttpRequest::GetToBytes(const CWString& strUrl, std::string& strBytes)
{
    strBytes.clear();
    if (!IsAddress(strUrl))
        return ReadLocalFile(strUrl, strBytes);
    CSink sink(*this, -1, &strBytes);
    return Perform(strUrl, sink);
}

// The buffer is cleared only once the bytes are there, so a failed load leaves its old content.
bool CHttpRequest::GetToBuffer(const CWString& strUrl, CByteBuffer& buffer)
{
    std::string data;
    if (!GetToBytes(strUrl, data))
        return false;
    buffer.Clear();
    // An empty body is a success; skipping Append for it leaves null to mean a failed append.
    return data.empty() || buffer.Append(data.size(), data.data(), data.size()) != nullptr;
}

// DownloadText comes back to GetToBuffer on this same request, so a local path works here too.
bool CHttpRequest::GetToText(const CWString& strUrl, CWString& strText, int nMode)
{
    return DownloadText(*this, strUrl, nMode, strText);
}

bool CHttpRequest::GetToFile(const CWString& strUrl, const CWString& strPath)
{
    // Into a sibling file first, so a failed transfer leaves an existing file untouched.
    const CWString strPart = strPath + u".part";
    if (strPath.IsEmpty() || !MakeFolderOf(strPath))
        return false;
    const int nFd = open(strPart.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (nFd < 0)
        return false;
    CSink sink(*this, nFd, nullptr);
    bool bOk = Perform(strUrl, sink);
    // close stands first so that it runs after a failed transfer as well; its own result counts
    // because a write error may surface only there.
    bOk = close(nFd) == 0 && bOk;
    // Both names lie in one folder, so rename replaces an existing target in one step.
    if (bOk && rename(strPart.ToUtf8().c_str(), strPath.ToUtf8().c_str()) == 0)
        return true;
    RemoveFile(strPart);
    return false;
}

// The length of the ".dat" file is the resume point: with 4096 bytes on disk the engine is asked
// to go on from 4096, and if the answer is 200 the sink empties the file first.
bool CHttpRequest::DownloadResumable(const CWString& strSource, const CWString& strTarget, int /*nFlag*/)
{
    if (strTarget.IsEmpty() || !MakeFolderOf(strTarget))
        return false;
    const CWString strDat = strTarget + u".dat";
    // No O_TRUNC, to keep what is already there; O_APPEND puts each write at the file's end, also
    // after the sink has cut it to 0.
    const int nFd = open(strDat.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (nFd < 0)
        return false;
    const off_t nHave = lseek(nFd, 0, SEEK_END);
    CSink sink(*this, nFd, nullptr);
    if (nHave > 0)
        sink.SetResuming();
    bool bOk = Perform(strSource, sink, nHave > 0 ? nHave : 0);
    bOk = close(nFd) == 0 && bOk;
    if (bOk && rename(strDat.ToUtf8().c_str(), strTarget.ToUtf8().c_str()) == 0)
        return true;
    RemoveFile(strDat);
    return false;
}

void CHttpRequest::GetResumeFileName(const CFileName& address, CWString& strLocalFile)
{
    strLocalFile.Empty();
    const CWString strUrl = address.GetPath();
    if (strUrl.IsEmpty())
        return;
    // Named after the address so a later attempt finds the same partial file.
    const std::string strUrl8 = strUrl.ToUtf8();
    // The checksum covers the whole address while the readable name is cut at the query:
    // "x/f.zip?v=1" and "x/f.zip?v=2" share the name f.zip but differ in the prefix.
    const uint64_t nCrc = CCrc64Table::Shared().Compute(strUrl8.data(), strUrl8.size());
    CWString strName = GetPathFileName(StripQuery(strUrl));
    strName = MakeSafePath(strName, eSafeName);
    const CWString strTarget = GetTempFolder() +
                               CWString::FormatNew(u"%016llx ", static_cast<unsigned long long>(nCrc)) + strName;
    // The method is static, so it uses a request of its own with the default time-out, no extra
    // headers and no cancel flag.
    CHttpRequest request;
    if (request.DownloadResumable(strUrl, strTarget))
        strLocalFile = strTarget;
}

CWString CHttpRequest::DownloadToTempFile(const CWString& strPathOrUrl)
{
    CWString strTemp;
    MakeUniqueFileName(strTemp, u"Download", u"dat", true, true);
    if (strTemp.IsEmpty() || !MakeFolderOf(strTemp))
        return CWString();
    if (IsAddress(strPathOrUrl))
        return GetToFile(strPathOrUrl, strTemp) ? strTemp : CWString();
    std::string data;
    // An empty local file counts as nothing read, whereas a successful download with an empty body
    // still returns its file.
    if (!ReadLocalFile(strPathOrUrl, data) || data.empty())
        return CWString();
    const int nFd = open(strTemp.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (nFd < 0)
        return CWString();
    const bool bOk = WriteAll(nFd, data.data(), data.size());
    if (close(nFd) == 0 && bOk)
        return strTemp;
    RemoveFile(strTemp);
    return CWString();
}

bool DownloadText(CHttpRequest& request, const CWString& strUrl, int nMode, CWString& strText)
{
    strText.Empty();
    CByteBuffer buffer;
    if (!request.GetToBuffer(strUrl, buffer))
        return false;
    strText = DecodeDownloadedText(buffer, nMode);
    return true;
}

// Only mode 1 is decided here; other values go on to DecodeTextFileBytes unchanged.
CWString DecodeDownloadedText(const CByteBuffer& buffer, int nMode)
{
    if (nMode == 1)
        return AnsiToWide(std::string_view(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength()));
    return DecodeTextFileBytes(buffer.GetData(), buffer.GetLength(), nMode);
}

// A file that cannot be read leaves the buffer as it was; an empty one succeeds and clears it.
bool ReadFileBytes(const CWString& strPath, CByteBuffer& buffer)
{
    std::string data;
    if (!ReadLocalFile(strPath, data))
        return false;
    buffer.Clear();
    return data.empty() || buffer.Append(data.size(), data.data(), data.size()) != nullptr;
}

namespace {

// A request per call, so loads share no settings or cancel state.
bool LoadUrlThroughHttp(const CWString& strUrl, CByteBuffer& buffer)
{
    CHttpRequest request;
    return request.GetToBuffer(strUrl, buffer);
}

} // namespace

// Changes one entry in a copy of the present hooks and installs that, so the other hooks stay as
// they were.
void InstallHttpUrlLoader()
{
    SCoreHooks hooks = GetCoreHooks();
    hooks.pfnLoadUrl = LoadUrlThroughHttp;
    InstallCoreHooks(hooks);
}
