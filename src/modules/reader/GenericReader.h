#pragma once
// Generic readers: a local file through POSIX calls, or an address streamed through
// CHttpStream, where a seek starts a new ranged request at the next read.
// Ruling: a server that ignores the range sends the whole body; the bytes before the
// position are then skipped.
// Thread: the owner's.

#include <memory>
#include <string>

#include "modules/reader/HttpEngine.h"
#include "modules/reader/HttpStream.h"
#include "system/modules/IReaders.h"

class CFileReader final : public IGenericReader {
public:
    explicit CFileReader(const std::string& strPath);
    ~CFileReader() override;

    bool IsOpen() const override { return m_nFd >= 0; }
    int64_t GetPosition() const override { return m_nPosition; }
    int64_t Seek(int64_t nOffset, int nOrigin) override;
    int64_t GetLength() const override;
    int Read(void* pBuffer, int nBytes) override;
    int GetError() const override { return m_nError; }

private:
    int m_nFd = -1;
    int64_t m_nPosition = 0;
    int m_nError = eReaderNoError;
};

class CUrlReader final : public IGenericReader {
public:
    CUrlReader(std::string strUrl, int nTimeoutMs);

    bool IsOpen() const override { return m_bOpen; }
    int64_t GetPosition() const override { return m_nPosition; }
    int64_t Seek(int64_t nOffset, int nOrigin) override;
    int64_t GetLength() const override { return m_nLength; }
    int Read(void* pBuffer, int nBytes) override;
    int GetError() const override { return m_nError; }

private:
    bool StartAt(int64_t nFrom);
    bool SkipTo(int64_t nFrom);

    CCurlHttpEngine m_engine;
    const std::string m_strUrl;
    const int m_nTimeoutMs;
    std::unique_ptr<CHttpStream> m_spStream;
    bool m_bOpen = false;
    int64_t m_nPosition = 0;
    int64_t m_nStreamPosition = 0; // where the running stream's next byte belongs
    int64_t m_nLength = -1;
    int m_nError = eReaderNoError;
};
