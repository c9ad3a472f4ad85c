// A 50 MB photo uploaded as multipart/form-data to a loopback server that reads and drops the
// body: the program's upload (UploadMultipart with the file part streamed from disk, through the
// reader module's engine) against the same upload by libcurl's own mime API, in the same run.
// Goals: peak resident memory at most 8 MB above curl's; rate at least 0.8 of curl's.
// Both report "peak_extra_rss_mb" (the peak resident size during the upload above the size
// before it) and bytes per second.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/BenchSupport.h"
#include "system/net/HttpRequest.h"
#include "system/net/MultipartBody.h"

namespace fs = std::filesystem;

namespace {

// 52,428,800 bytes. PhotoPath writes the file in whole chunks of 1 MiB, so keep this a multiple of
// 1 MiB; otherwise the file is shorter than the size MeasureUploads reports.
constexpr size_t kPhotoBytes = 50u * 1024 * 1024;

// Answers every request with "ok" after reading its body to the end in small pieces.
class CDiscardServer {
public:
    // The port is left at 0, so the kernel picks a free one and getsockname reads it back for
    // Url(). The thread starts last, when the socket already listens and m_nPort is set, so a
    // client can connect as soon as the constructor returns.
    CDiscardServer()
    {
        m_nListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t nLength = sizeof(address);
        (void)bind(m_nListen, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        (void)listen(m_nListen, 8);
        (void)getsockname(m_nListen, reinterpret_cast<sockaddr*>(&address), &nLength);
        m_nPort = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CDiscardServer()
    {
        // The flag stops Serve between two connections, and the shutdown wakes it when it is
        // blocked in accept. Both must come before the join, which would otherwise wait for a
        // connection that never comes.
        m_bStop = true;
        (void)shutdown(m_nListen, SHUT_RDWR);
        (void)close(m_nListen);
        m_thread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_nPort) + "/upload"; }

private:
    // Runs on m_thread and takes one connection at a time, with one request on each.
    void Serve()
    {
        while (!m_bStop) {
            const int nFd = accept(m_nListen, nullptr, nullptr);
            if (nFd < 0)
                return;
            std::string strHead;
            char buffer[16384];
            size_t nBodyLeft = 0;
            bool bHead = true;
            for (;;) {
                const ssize_t nRead = read(nFd, buffer, sizeof(buffer));
                if (nRead <= 0)
                    break;
                // The head may arrive in several reads, so it is collected until the blank line
                // that ends it; from then on the bytes are only counted, and the body is not kept.
                if (bHead) {
                    strHead.append(buffer, static_cast<size_t>(nRead));
                    const size_t nEnd = strHead.find("\r\n\r\n");
                    if (nEnd == std::string::npos)
                        continue;
                    bHead = false;
                    // Each of the three spellings is 16 characters long with its colon and space,
                    // hence the + 16 below. A request with none of them counts as having no body.
                    size_t nLength = 0;
                    for (const char* pszName : {"Content-Length: ", "Content-length: ", "content-length: "}) {
                        const size_t nAt = strHead.find(pszName);
                        if (nAt != std::string::npos)
                            nLength = std::stoull(strHead.substr(nAt + 16));
                    }
                    // The read that completes the head may carry the start of the body. With nEnd
                    // at 196 and 16,384 bytes collected, 16,184 belong to the body; a
                    // Content-Length of 52,429,000 then leaves 52,412,816 to read.
                    const size_t nHave = strHead.size() - nEnd - 4;
                    nBodyLeft = nLength > nHave ? nLength - nHave : 0;
                } else {
                    // The minimum keeps the unsigned count from wrapping below zero if more
                    // arrives than was announced.
                    nBodyLeft -= std::min(nBodyLeft, static_cast<size_t>(nRead));
                }
                // The client keeps its connection open while it waits for the answer, so the end
                // of the body has to be found by count; another read here would block both sides.
                if (!bHead && nBodyLeft == 0)
                    break;
            }
            const char szAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
            (void)write(nFd, szAnswer, sizeof(szAnswer) - 1);
            (void)close(nFd);
        }
    }

    int m_nListen = -1;
    int m_nPort = 0;
    // Written by the destroying thread and read by Serve, hence atomic.
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

CBenchFolder& UploadBenchFolder()
{
    static CBenchFolder s_folder("halvora-upload");
    return s_folder;
}

const std::string& PhotoPath()
{
    // Made on the first call only. One chunk of varied bytes is written 50 times, so making the
    // file needs 1 MiB of buffer, not 50.
    static const std::string s_strPath = [] {
        const fs::path path = UploadBenchFolder().GetPath() / "photo.jpg";
        std::ofstream out(path, std::ios::binary);
        std::vector<char> chunk(1024 * 1024);
        for (size_t i = 0; i < chunk.size(); ++i)
            chunk[i] = static_cast<char>((i * 2654435761u) >> 13);
        for (size_t n = 0; n < kPhotoBytes / chunk.size(); ++n)
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        return path.string();
    }();
    return s_strPath;
}

// Returns the number of a line such as "VmRSS:   20480 kB": stol skips the blanks before it and
// stops at the unit. A missing field gives 0.
long StatusKb(const char* pszField)
{
    std::ifstream in("/proc/self/status");
    for (std::string strLine; std::getline(in, strLine);)
        if (strLine.rfind(pszField, 0) == 0)
            return std::stol(strLine.substr(std::string(pszField).size()));
    return 0;
}

// The peak is reset, the upload runs, and the new peak above the size before it is reported.
template <typename TUpload>
void MeasureUploads(benchmark::State& state, TUpload fnUpload)
{
    // Fetched before the loop, so that making the file on first use counts neither in the time nor
    // in the memory.
    const std::string strPath = PhotoPath();
    CDiscardServer server;
    double dPeakExtraMb = 0;
    for (auto _ : state) {
        // Writing 5 sets the kernel's peak (VmHWM) back to the current resident size; without it,
        // an earlier, higher peak would hide this upload's. The temporary stream is closed at the
        // end of the statement, so the reset is done before the size is read.
        std::ofstream("/proc/self/clear_refs") << "5";
        const long nBefore = StatusKb("VmRSS:");
        if (!fnUpload(server.Url(), strPath)) {
            state.SkipWithError("the upload failed");
            break;
        }
        // The worst iteration counts. From 20,480 kB before to a peak of 26,624 kB is 6 MB. The
        // server runs in this process, so its memory is included for both uploads alike.
        dPeakExtraMb = std::max(dPeakExtraMb, static_cast<double>(StatusKb("VmHWM:") - nBefore) / 1024.0);
    }
    state.counters["peak_extra_rss_mb"] = dPeakExtraMb;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kPhotoBytes));
}

void BM_UploadMultipartStreamed(benchmark::State& state)
{
    InstallHttpUrlLoader();
    MeasureUploads(state, [](const std::string& strUrl, const std::string& strPath) {
        // The body is built anew for each upload, inside the timing, as the curl row builds its
        // mime parts.
        CMultipartBody body;
        body.AddField(u"name=\"title\"", u"Photo");
        if (!body.AddFileFromPath(CWString::FromUtf8(strPath), u"name=\"photo\"; filename=\"photo.jpg\"",
                                  u"image/jpeg"))
            return false;
        return UploadMultipart(CWString::FromUtf8(strUrl), body, 60000) == u"ok";
    });
}
BENCHMARK(BM_UploadMultipartStreamed)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Returning less than the full size would make curl fail the transfer; without a callback, curl
// would print the answer to stdout.
size_t DropAnswer(char*, size_t nSize, size_t nCount, void*)
{
    return nSize * nCount;
}

void BM_UploadCurlMime(benchmark::State& state)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    MeasureUploads(state, [](const std::string& strUrl, const std::string& strPath) {
        CURL* pEasy = curl_easy_init();
        curl_mime* pMime = curl_mime_init(pEasy);
        curl_mimepart* pField = curl_mime_addpart(pMime);
        curl_mime_name(pField, "title");
        curl_mime_data(pField, "Photo", CURL_ZERO_TERMINATED);
        curl_mimepart* pFile = curl_mime_addpart(pMime);
        curl_mime_name(pFile, "photo");
        // Curl reads the file from disk while sending and takes "photo.jpg", the last part of the
        // path, as the file name.
        curl_mime_filedata(pFile, strPath.c_str());
        curl_mime_type(pFile, "image/jpeg");
        // An empty value removes the header. Curl could otherwise send "Expect: 100-continue" and
        // wait a while for an interim answer, which the server does not give.
        curl_slist* pHeaders = curl_slist_append(nullptr, "Expect:");
        curl_easy_setopt(pEasy, CURLOPT_URL, strUrl.c_str());
        curl_easy_setopt(pEasy, CURLOPT_MIMEPOST, pMime);
        curl_easy_setopt(pEasy, CURLOPT_HTTPHEADER, pHeaders);
        curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, DropAnswer);
        const bool bOk = curl_easy_perform(pEasy) == CURLE_OK;
        // The handle only refers to the header list and the mime parts, so both must live until
        // the transfer has ended.
        curl_slist_free_all(pHeaders);
        curl_mime_free(pMime);
        curl_easy_cleanup(pEasy);
        return bOk;
    });
}
BENCHMARK(BM_UploadCurlMime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
