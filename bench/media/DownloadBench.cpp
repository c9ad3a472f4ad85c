// A 200 MB download from a loopback server through the download queue (task, job and the UI
// thread's scheduling included) against libcurl's own transfer of it into a file, in the same
// run. Goal: the queue's rate at least 0.9 of curl's. A task transfers on a thread of below-normal
// priority, so curl's transfer runs on a thread of that priority too: on a busy machine the
// two then get the same share of the processor, and the ratio is the queue's own cost.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/download/DownloadQueue.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "support/BenchSupport.h"
#include "support/HttpTestServer.h"
#include "support/TagFixtures.h"
#include "system/threads/Thread.h"
#include "system/threads/ThreadNotificationWindow.h"

namespace {

// A 200 MB song: a tag and MPEG frames, which the library's re-read after the download takes
// as the song it is.
const std::string& DownloadContent()
{
    static const std::string s_strContent = Id3v23Tag(Id3v2TextFrame("TIT2", "Bench Download")) +
                                            MpegFrames(200 * 1024 * 1024 / 417);
    return s_strContent;
}

CHttpTestServer& DownloadServer()
{
    static CHttpTestServer* s_pServer = [] {
        auto* pServer = new CHttpTestServer();
        pServer->AddFile("big.mp3", DownloadContent());
        return pServer;
    }();
    return *s_pServer;
}

size_t WriteToFile(char* pData, size_t nSize, size_t nCount, void* pFile)
{
    return std::fwrite(pData, nSize, nCount, static_cast<FILE*>(pFile));
}

void BM_CurlTransfer(benchmark::State& state)
{
    const std::string strUrl = DownloadServer().Url("/files/big.mp3");
    CBenchFolder folder("halvora-download");
    const std::string strTarget = (folder.GetPath() / "curl.mp3").string();
    for (auto _ : state) {
        // Each run writes a new file, as a download does.
        state.PauseTiming();
        std::filesystem::remove(strTarget);
        state.ResumeTiming();
        CURLcode result = CURLE_FAILED_INIT;
        std::thread transfer([&] {
            (void)setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)),
                              NiceValueForThreadPriority(THREAD_PRIORITY_BELOW_NORMAL));
            FILE* pFile = std::fopen(strTarget.c_str(), "wb");
            CURL* pCurl = curl_easy_init();
            curl_easy_setopt(pCurl, CURLOPT_URL, strUrl.c_str());
            curl_easy_setopt(pCurl, CURLOPT_WRITEFUNCTION, WriteToFile);
            curl_easy_setopt(pCurl, CURLOPT_WRITEDATA, pFile);
            result = curl_easy_perform(pCurl);
            curl_easy_cleanup(pCurl);
            std::fclose(pFile);
        });
        transfer.join();
        if (result != CURLE_OK || std::filesystem::file_size(strTarget) != DownloadContent().size()) {
            state.SkipWithError("curl did not fetch the file");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * DownloadContent().size()));
}
BENCHMARK(BM_CurlTransfer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

class CBenchDownloadFile final : public IDownloadFile {
public:
    CBenchDownloadFile(CMediaFile* pRecord, const CWString& strTarget) : IDownloadFile(pRecord), m_strTarget(strTarget)
    {
    }
    void PrepareTempFilename() override { target = m_strTarget; }
    bool IsValid() override { return false; }

private:
    CWString m_strTarget;
};

class CEndNotify final : public IDownloadNotify {
public:
    void OnComplete(int, const CWString&) override { m_bEnded = m_bOk = true; }
    void OnFailed(int, int) override { m_bEnded = true; }
    bool m_bEnded = false;
    bool m_bOk = false;
};

void BM_QueueDownload(benchmark::State& state)
{
    const std::string strUrl = DownloadServer().Url("/files/big.mp3");
    CBenchFolder home("halvora-download", true);
    if (!AttachUiThread() || !CThreadNotificationWindow::EnsureCreated()) {
        state.SkipWithError("no UI thread");
        return;
    }
    {
        std::filesystem::create_directories(home.GetPath() / "Library");
        CHVDBCore core;
        if (core.LoadLibrary(u"Bench", CWString::FromUtf8((home.GetPath() / "Library").string() + "/"), false, -1) !=
            eLibraryLoaded) {
            state.SkipWithError("no library");
            return;
        }
        const CWString strTarget = CWString::FromUtf8((home.GetPath() / "queue.mp3").string());
        CHVDownloadQueue queue;
        for (auto _ : state) {
            state.PauseTiming();
            std::filesystem::remove(strTarget.ToUtf8());
            state.ResumeTiming();
            CMediaFile* pRecord = nullptr;
            {
                CScopedLock lock(GetHVDB()->GetLock());
                pRecord = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, 0x400);
                (void)pRecord->SetString(u"Filename", CWString::FromUtf8(strUrl), false);
                (void)pRecord->SetString(u"Media Type", u"Audio", false);
            }
            CEndNotify notify;
            if (!queue.AddFile(std::make_unique<CBenchDownloadFile>(pRecord, strTarget), nullptr, &notify)) {
                state.SkipWithError("the queue refused the file");
                return;
            }
            MSG msg;
            while (!notify.m_bEnded && GetMessageW(&msg, nullptr, 0, 0) > 0)
                DispatchMessageW(&msg);
            if (!notify.m_bOk || std::filesystem::file_size(strTarget.ToUtf8()) != DownloadContent().size()) {
                state.SkipWithError("the queue did not fetch the file");
                return;
            }
            queue.RemoveDeadTasks();
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    DetachUiThread();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * DownloadContent().size()));
}
BENCHMARK(BM_QueueDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
