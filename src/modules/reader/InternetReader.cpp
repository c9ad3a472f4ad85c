/*
 * Puts the module's reader interface over CHttpStream: Open builds a new stream for an HTTP
 * address, Read and GetHeader pass through to it, and header names and values are converted
 * between UTF-16 and UTF-8 on the way.
 */
#include "modules/reader/InternetReader.h"

#include <strings.h>

#include "core/WString.h"
#include "system/modules/ModuleLoader.h"

bool IsHttpAddress(std::string_view svUrl)
{
    const auto starts = [svUrl](std::string_view svScheme) {
        return svUrl.size() > svScheme.size() && strncasecmp(svUrl.data(), svScheme.data(), svScheme.size()) == 0;
    };
    return starts("http://") || starts("https://");
}

std::string ToUtf8(std::u16string_view sv)
{
    return CWString(sv).ToUtf8();
}

CInternetReader::CInternetReader(std::string strUrl) : m_strUrl(std::move(strUrl))
{
}

CInternetReader::~CInternetReader()
{
    Close();
}

int CInternetReader::Open()
{
    Close();
    if (!IsHttpAddress(m_strUrl))
        return 0;
    m_spStream = std::make_unique<CHttpStream>(m_engine, m_strUrl, CHttpStream::c_nDefaultTimeoutMs);
    m_bOpen = m_spStream->Start(0);
    return m_bOpen ? 1 : 0;
}

int CInternetReader::Read(void* pBuffer, int nBytes)
{
    if (!m_bOpen || !pBuffer)
        return 0;
    return m_spStream->Read(pBuffer, nBytes);
}

std::u16string CInternetReader::GetHeader(std::u16string_view svName) const
{
    if (!m_spStream)
        return std::u16string();
    return std::u16string(CWString::FromUtf8(m_spStream->GetHeader(ToUtf8(svName))).View());
}

void CInternetReader::Close()
{
    // The stream object is kept, so GetHeader still answers after Close, while Read is shut off by
    // m_bOpen.
    m_bOpen = false;
    if (m_spStream)
        m_spStream->Stop();
}

HALVORA_MODULE_ENTRY IInternetReader* CreateInternetReader(int nVersion, std::u16string_view svUrl)
{
    if (nVersion != IInternetReader::c_nInterfaceVersion)
        return nullptr;
    // The caller takes over the raw pointer.
    return new CInternetReader(ToUtf8(svUrl));
}
