#pragma once
// CSubscriptionFetch: the document of a subscription fetched on a thread of its own, so the
// window keeps painting and answering while a slow server takes its time. The bytes come back
// on the UI thread.
// Thread: made, cancelled and deleted on the UI thread; the transfer on its own thread.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/WString.h"

class CSubscriptionFetch {
public:
    // fnDone runs on the UI thread with CDownloadJob's result (0 success, -2 cancelled) and the
    // bytes, unless the fetch is deleted before. It may delete the fetch.
    using FDone = std::function<void(CSubscriptionFetch& fetch, int nResult, std::string strBytes)>;
    CSubscriptionFetch(const CWString& strUrl, FDone fnDone);
    // Cancels the transfer and waits for its thread.
    ~CSubscriptionFetch();
    CSubscriptionFetch(const CSubscriptionFetch&) = delete;
    CSubscriptionFetch& operator=(const CSubscriptionFetch&) = delete;

    // False when no UI thread takes the result (the fetch then never reports).
    bool Start();
    // Ends the transfer; fnDone still comes, with -2.
    void Cancel() { m_nCancel.store(1); }
    const CWString& GetUrl() const { return m_strUrl; }

private:
    void Run();

    CWString m_strUrl;
    FDone m_fnDone;
    std::atomic<int> m_nCancel{0};
    std::shared_ptr<int> m_spAlive = std::make_shared<int>(0);
    std::thread m_thread;
};
