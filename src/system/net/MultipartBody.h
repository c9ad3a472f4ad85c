#pragma once
// A multipart/form-data body with a fixed boundary, and its upload. A file part given by its
// path is read while the body is sent, so a large file never sits in memory whole.
// Thread: one owner.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/WString.h"

class CMultipartBody {
public:
    static constexpr const char* c_pszBoundary = "HalvoraFormBoundary3f9a61c27d4e";

    // One stretch of the body: framing and field texts, or a file's bytes read when sent.
    struct SSegment {
        std::string strBytes;
        CWString strPath; // not empty: the file's nFileSize bytes instead of strBytes
        int64_t nFileSize = 0;
    };

    // strParameter is the disposition's rest, e.g. name="title"; texts are sent as UTF-8.
    void AddField(const CWString& strParameter, const CWString& strValue);
    // strType may be empty: then no Content-Type line is written.
    void AddFile(const void* pBytes, size_t nLength, const CWString& strParameter, const CWString& strType);
    // As AddFile with the file's bytes, which are read from the file while the body is sent.
    // False (and nothing added) when it is not a readable regular file.
    bool AddFileFromPath(const CWString& strPath, const CWString& strParameter, const CWString& strType);
    // The closing boundary line; UploadMultipart adds it.
    void Close();

    // The whole body in memory (file parts read now): for checks of small bodies.
    std::string GetBytes() const;
    const std::vector<SSegment>& GetSegments() const { return m_aSegments; }
    int64_t GetLength() const;

private:
    void AddText(const std::string& strText);
    void AddBoundaryLine();
    void AddPartHead(const CWString& strParameter, const CWString& strType);

    std::vector<SSegment> m_aSegments;
};

// Closes the body and POSTs it to the address; the answer's text, empty on failure.
CWString UploadMultipart(const CWString& strUrl, CMultipartBody& body, int nTimeoutMs);
