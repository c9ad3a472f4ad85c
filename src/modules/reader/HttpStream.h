#pragma once
// One streaming HTTP GET on a worker thread: body bytes wait in a bounded buffer until the
// reader takes them, so a large response is never held whole in memory. Single use: to read
// from another offset, make a new stream.
// Thread: Start, Read and Stop from the owner's thread; the worker fills the buffer.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "system/modules/IHttpEngine.h"
#include "system/modules/IReaders.h"

class CHttpStream final : private IHttpTransferSink {
public:
    static constexpr size_t c_nBufferLimit = 256 * 1024;
    static constexpr int c_nDefaultTimeoutMs = 60000;

    CHttpStream(IHttpEngine& engine, std::string strUrl, int nTimeoutMs);
    ~CHttpStream();
    CHttpStream(const CHttpStream&) = delete;
    CHttpStream& operator=(const CHttpStream&) = delete;

    // Starts the transfer from byte nFrom and waits for the response; true when a status
    // below 400 arrived.
    bool Start(int64_t nFrom);
    // Waits for bytes; the count, 0 at the end, on failure or once stopped.
    int Read(void* pBuffer, int nBytes);
    // Ends the transfer and the worker.
    void Stop();

    long GetStatus() const;
    // The body length of this response; -1 when unknown.
    int64_t GetContentLength() const;
    // The resource's whole length from "Content-Range" of a 206 answer, else -1.
    int64_t GetRangeTotal() const;
    // The final response's header value by name (no case); empty when absent.
    std::string GetHeader(std::string_view svName) const;
    // An EReaderError once the transfer failed; 0 while it runs or after a clean end.
    int GetError() const;

private:
    bool OnResponse(long nStatus, int64_t nContentLength) override;
    void OnHeaderLine(const char* pLine, size_t nSize) override;
    EDataAnswer OnData(const void* pData, size_t nSize) override;
    bool IsCancelled() override;
    void OnProgress(int64_t, int64_t) override {}
    void Run(int64_t nFrom);

    IHttpEngine& m_engine;
    const std::string m_strUrl;
    const int m_nTimeoutMs;
    std::thread m_worker;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_buffer;
    size_t m_nReadPos = 0;
    std::vector<std::pair<std::string, std::string>> m_aHeaders;
    long m_nStatus = 0;
    int64_t m_nContentLength = -1;
    bool m_bResponse = false;
    bool m_bDone = false;
    bool m_bStop = false;
    int m_nError = eReaderNoError;
};
