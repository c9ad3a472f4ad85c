/*
 * Builds a multipart/form-data body as a list of segments, either text in memory or files named by
 * path, and posts it without loading the files whole. The Add methods append in call order; the
 * segment sizes are summed for the Content-length header, and a reader then walks the same list
 * while the body is sent. List and files must therefore stay unchanged from the sum to the end of
 * the upload.
 */
#include "system/net/MultipartBody.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/PropertyObject.h"
#include "system/modules/IHttpEngine.h"
#include "system/net/HttpRequest.h"

namespace {

// Reads the segments in order; a file is opened when its turn comes and must still hold the
// bytes its size promised, or the upload fails rather than send a short body.
class CSegmentReader final : public IHttpBodySource {
public:
    // Keeps a reference: the segment list must outlive the reader.
    explicit CSegmentReader(const std::vector<CMultipartBody::SSegment>& aSegments) : m_aSegments(aSegments) {}
    CSegmentReader(const CSegmentReader&) = delete;
    CSegmentReader& operator=(const CSegmentReader&) = delete;
    ~CSegmentReader() { CloseFile(); }

    // Fills the buffer across segments. It returns less than nSize only when the list ends, 0 once
    // nothing is left and -1 when a file fails. With the text "abc" and a 5-byte file, a read of 4
    // gives "abc" and one file byte, the next read the other 4.
    std::ptrdiff_t Read(void* pBuffer, size_t nSize) override
    {
        auto* pOut = static_cast<char*>(pBuffer);
        size_t nDone = 0;
        while (nDone < nSize && m_nSegment < m_aSegments.size()) {
            const CMultipartBody::SSegment& segment = m_aSegments[m_nSegment];
            if (segment.strPath.IsEmpty()) {
                const size_t nTake = std::min(nSize - nDone, segment.strBytes.size() - m_nOffset);
                std::copy_n(segment.strBytes.data() + m_nOffset, nTake, pOut + nDone);
                nDone += nTake;
                m_nOffset += nTake;
                if (m_nOffset == segment.strBytes.size())
                    NextSegment();
                continue;
            }
            // The descriptor stays open between calls, so reading goes on at m_nOffset without a
            // seek.
            if (m_nFd < 0 && (m_nFd = open(segment.strPath.ToUtf8().c_str(), O_RDONLY | O_CLOEXEC)) < 0)
                return -1;
            // Capped at the size noted when the file was added: bytes appended to it since are not
            // sent, which keeps the announced total true.
            const auto nLeft = static_cast<size_t>(segment.nFileSize - static_cast<int64_t>(m_nOffset));
            const ssize_t nRead = read(m_nFd, pOut + nDone, std::min(nSize - nDone, nLeft));
            if (nRead < 0 && errno == EINTR)
                continue;
            if (nRead <= 0 && nLeft > 0)
                return -1;
            nDone += static_cast<size_t>(nRead);
            m_nOffset += static_cast<size_t>(nRead);
            if (static_cast<int64_t>(m_nOffset) == segment.nFileSize) {
                CloseFile();
                NextSegment();
            }
        }
        return static_cast<std::ptrdiff_t>(nDone);
    }

private:
    void NextSegment()
    {
        ++m_nSegment;
        m_nOffset = 0;
    }
    void CloseFile()
    {
        if (m_nFd >= 0)
            (void)close(m_nFd);
        m_nFd = -1;
    }

    const std::vector<CMultipartBody::SSegment>& m_aSegments;
    size_t m_nSegment = 0;
    size_t m_nOffset = 0;
    int m_nFd = -1;
};

} // namespace

// Joins neighbouring texts into one segment; a new one starts only at the beginning or after a
// file, which is known by its non-empty path.
void CMultipartBody::AddText(const std::string& strText)
{
    if (m_aSegments.empty() || !m_aSegments.back().strPath.IsEmpty())
        m_aSegments.emplace_back();
    m_aSegments.back().strBytes += strText;
}

void CMultipartBody::AddBoundaryLine()
{
    AddText(std::string("--") + c_pszBoundary + "\r\n");
}

// The parameter goes in as written, so it has to be the full text, such as name="title". The blank
// line at the end parts the head from the content.
void CMultipartBody::AddPartHead(const CWString& strParameter, const CWString& strType)
{
    AddBoundaryLine();
    std::string strHead = "Content-Disposition: form-data; " + strParameter.ToUtf8() + "\r\n";
    if (!strType.IsEmpty())
        strHead += "Content-Type: " + strType.ToUtf8() + "\r\n";
    AddText(strHead + "\r\n");
}

void CMultipartBody::AddField(const CWString& strParameter, const CWString& strValue)
{
    AddPartHead(strParameter, CWString());
    AddText(strValue.ToUtf8() + "\r\n");
}

// Copies the bytes; null gives a part with empty content.
void CMultipartBody::AddFile(const void* pBytes, size_t nLength, const CWString& strParameter, const CWString& strType)
{
    AddPartHead(strParameter, strType);
    AddText(pBytes ? std::string(static_cast<const char*>(pBytes), nLength) + "\r\n" : std::string("\r\n"));
}

// The checks come before anything is appended, so a false result leaves the body as it was.
bool CMultipartBody::AddFileFromPath(const CWString& strPath, const CWString& strParameter, const CWString& strType)
{
    struct stat info = {};
    if (strPath.IsEmpty() || stat(strPath.ToUtf8().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        access(strPath.ToUtf8().c_str(), R_OK) != 0)
        return false;
    AddPartHead(strParameter, strType);
    // An empty file needs no segment: its part is the head and the line end.
    if (info.st_size > 0) {
        SSegment file;
        file.strPath = strPath;
        file.nFileSize = info.st_size;
        m_aSegments.push_back(std::move(file));
    }
    AddText("\r\n");
    return true;
}

void CMultipartBody::Close()
{
    AddBoundaryLine();
}

int64_t CMultipartBody::GetLength() const
{
    int64_t nLength = 0;
    for (const SSegment& segment : m_aSegments)
        nLength += segment.strPath.IsEmpty() ? static_cast<int64_t>(segment.strBytes.size()) : segment.nFileSize;
    return nLength;
}

// A file that fails to read gives an empty string, not a partial body.
std::string CMultipartBody::GetBytes() const
{
    std::string strAll(static_cast<size_t>(GetLength()), '\0');
    CSegmentReader reader(m_aSegments);
    const std::ptrdiff_t nRead = reader.Read(strAll.data(), strAll.size());
    strAll.resize(nRead < 0 ? 0 : static_cast<size_t>(nRead));
    return strAll;
}

// Close adds to the body, so a body serves one call. An empty result means a failed transfer or an
// empty answer.
CWString UploadMultipart(const CWString& strUrl, CMultipartBody& body, int nTimeoutMs)
{
    body.Close();
    // Measured after Close, so that the last line is counted too.
    const int64_t nLength = body.GetLength();
    CPropertyObject options;
    options.SetString(u"HTTPREQUEST_TYPE", u"POST");
    // No "Expect: 100-continue": servers that do not answer it would stall every large upload.
    options.SetString(u"INFO_HEADERS",
                      CWString::FormatNew(u"Content-Type: multipart/form-data; boundary=%s\r\nAccept-Encoding: "
                                          u"gzip\r\nContent-length: %lld\r\nExpect:",
                                          CWString::FromUtf8(CMultipartBody::c_pszBoundary),
                                          static_cast<long long>(nLength)));
    CSegmentReader reader(body.GetSegments());
    CHttpRequest request;
    request.SetTimeout(nTimeoutMs);
    request.PreparePostStream(options, &reader, nLength);
    CWString strText;
    if (!DownloadText(request, strUrl, 0, strText))
        return CWString();
    return strText;
}
