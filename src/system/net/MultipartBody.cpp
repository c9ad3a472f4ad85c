#include "system/net/MultipartBody.h"

#include "core/ByteBuffer.h"
#include "core/PropertyObject.h"
#include "system/net/HttpRequest.h"

void CMultipartBody::AddBoundaryLine()
{
    m_body += "--";
    m_body += c_pszBoundary;
    m_body += "\r\n";
}

void CMultipartBody::AddField(const CWString& strParameter, const CWString& strValue)
{
    AddBoundaryLine();
    m_body += "Content-Disposition: form-data; " + strParameter.ToUtf8() + "\r\n\r\n" + strValue.ToUtf8() + "\r\n";
}

void CMultipartBody::AddFile(const void* pBytes, size_t nLength, const CWString& strParameter, const CWString& strType)
{
    AddBoundaryLine();
    m_body += "Content-Disposition: form-data; " + strParameter.ToUtf8() + "\r\n";
    if (!strType.IsEmpty())
        m_body += "Content-Type: " + strType.ToUtf8() + "\r\n";
    m_body += "\r\n";
    if (pBytes)
        m_body.append(static_cast<const char*>(pBytes), nLength);
    m_body += "\r\n";
}

void CMultipartBody::Close()
{
    AddBoundaryLine();
}

CWString UploadMultipart(const CWString& strUrl, CMultipartBody& body, int nTimeoutMs)
{
    body.Close();
    CPropertyObject options;
    options.SetString(u"HTTPREQUEST_TYPE", u"POST");
    options.SetString(
        u"INFO_HEADERS",
        CWString::FormatNew(
            u"Content-Type: multipart/form-data; boundary=%s\r\nAccept-Encoding: gzip\r\nContent-length: %d",
            CWString::FromUtf8(CMultipartBody::c_pszBoundary), static_cast<int>(body.GetBytes().size())));
    CHttpRequest request;
    request.SetTimeout(nTimeoutMs);
    request.PreparePost(options, body.GetBytes().data(), body.GetBytes().size());
    CWString strText;
    if (!DownloadText(request, strUrl, 0, strText))
        return CWString();
    return strText;
}
