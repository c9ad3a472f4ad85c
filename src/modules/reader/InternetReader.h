#pragma once
// The internet reader: one address streamed through CHttpStream.
// Thread: the owner's.

#include <memory>
#include <string>

#include "modules/reader/HttpEngine.h"
#include "modules/reader/HttpStream.h"
#include "system/modules/IReaders.h"

class CInternetReader final : public IInternetReader {
public:
    explicit CInternetReader(std::string strUrl);
    ~CInternetReader() override;

    int Open() override;
    int Read(void* pBuffer, int nBytes) override;
    std::u16string GetHeader(std::u16string_view svName) const override;
    void Close() override;

private:
    CCurlHttpEngine m_engine;
    const std::string m_strUrl;
    std::unique_ptr<CHttpStream> m_spStream;
    bool m_bOpen = false;
};

// True for an "http://" or "https://" address (scheme in any case).
bool IsHttpAddress(std::string_view svUrl);
// UTF-16 in, UTF-8 out, for the module's side of the boundary.
std::string ToUtf8(std::u16string_view sv);
