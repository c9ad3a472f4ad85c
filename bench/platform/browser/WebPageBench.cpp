// The embedded browser's first paint: from Navigate to the first frame after a local 50 KB
// page has loaded, with the engine warm (its thread, display connection and web process up).
// Goal: under 300 ms. Needs an X display for GTK (DISPLAY); without one the run is skipped.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>

#include "platform/browser/WebPage.h"

namespace {

// Runs the page's events on the benchmark's thread.
class CEventQueue {
public:
    void Post(std::function<void()> fnTask)
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(fnTask));
        m_ready.notify_one();
    }

    // Runs tasks until the condition holds; false after the time limit.
    bool RunUntil(const std::function<bool()>& fnDone, std::chrono::seconds limit = std::chrono::seconds(20))
    {
        const auto tmEnd = std::chrono::steady_clock::now() + limit;
        while (!fnDone()) {
            std::unique_lock lock(m_mutex);
            if (!m_ready.wait_until(lock, tmEnd, [this] { return !m_tasks.empty(); }))
                return false;
            auto fnTask = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            fnTask();
        }
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
};

class CFirstPaint : public IWebPageEvents {
public:
    void OnDocumentComplete(const CWString&) override { m_bLoaded = true; }
    void OnFrame() override
    {
        if (m_bLoaded)
            m_bPainted = true;
    }
    void Reset() { m_bLoaded = m_bPainted = false; }
    bool IsPainted() const { return m_bPainted; }

private:
    bool m_bLoaded = false;
    bool m_bPainted = false;
};

std::string MakeFiftyKilobytePage()
{
    std::string strPage = "<html><head><title>Bench</title></head><body style='font-family:sans-serif'>";
    for (int i = 0; strPage.size() < 50 * 1024; ++i)
        strPage += "<p>Paragraph " + std::to_string(i) + " of the benchmark page, with <b>some</b> <a href='#" +
                   std::to_string(i) + "'>links</a> and text to lay out.</p>\n";
    return strPage + "</body></html>";
}

} // namespace

static void BM_WebPageFirstPaintOfLocalPage(benchmark::State& state)
{
    std::string strWhy;
    if (!CWebPage::IsEngineAvailable(&strWhy)) {
        state.SkipWithError(("the browser engine cannot run here: " + strWhy).c_str());
        return;
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("halvora-web-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "page.html") << MakeFiftyKilobytePage();
    const CWString strPage = CWString::FromUtf8((folder / "page.html").string());

    CEventQueue queue;
    CFirstPaint events;
    SWebPageOptions options;
    options.nWidth = 1024;
    options.nHeight = 768;
    std::unique_ptr<CWebPage> spPage = CWebPage::Create(
        &events, options, [&queue](std::function<void()> fnTask) { queue.Post(std::move(fnTask)); });
    // Warm: the first load starts the web process.
    spPage->Navigate(strPage);
    if (!queue.RunUntil([&] { return events.IsPainted(); })) {
        state.SkipWithError("the warm-up page never painted");
        return;
    }
    const CWString strUrl = WebAddressOfPath(strPage);
    int nLoad = 0;
    for (auto _ : state) {
        events.Reset();
        const auto tmStart = std::chrono::steady_clock::now();
        // A new address each time: a load of the page, not a repaint of the one shown.
        spPage->Navigate(strUrl + CWString::FromUtf8("?" + std::to_string(++nLoad)));
        if (!queue.RunUntil([&] { return events.IsPainted(); })) {
            state.SkipWithError("the page never painted");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - tmStart).count());
    }
    spPage.reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WebPageFirstPaintOfLocalPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
