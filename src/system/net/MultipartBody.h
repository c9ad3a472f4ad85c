#pragma once
// A multipart/form-data body with a fixed boundary, and its upload. Thread: one owner.

#include <cstddef>
#include <string>

#include "core/WString.h"

class CMultipartBody {
public:
    static constexpr const char* c_pszBoundary = "HalvoraFormBoundary3f9a61c27d4e";

    // strParameter is the disposition's rest, e.g. name="title"; texts are sent as UTF-8.
    void AddField(const CWString& strParameter, const CWString& strValue);
    // strType may be empty: then no Content-Type line is written.
    void AddFile(const void* pBytes, size_t nLength, const CWString& strParameter, const CWString& strType);
    // The closing boundary line; UploadMultipart adds it.
    void Close();

    const std::string& GetBytes() const { return m_body; }

private:
    void AddBoundaryLine();

    std::string m_body;
};

// Closes the body and POSTs it to the address; the answer's text, empty on failure.
CWString UploadMultipart(const CWString& strUrl, CMultipartBody& body, int nTimeoutMs);
