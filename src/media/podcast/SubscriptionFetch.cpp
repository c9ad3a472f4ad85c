/*
 * Fetches one document on a thread of its own and posts the outcome to the UI thread, where the
 * owner's callback receives it. The cancel flag is shared with the running transfer, and a weak
 * reference tells the posted task whether the fetch still exists.
 */
#include "media/podcast/SubscriptionFetch.h"

#include "core/ByteBuffer.h"
#include "platform/window/UiThread.h"
#include "system/net/DownloadJob.h"

CSubscriptionFetch::CSubscriptionFetch(const CWString& strUrl, FDone fnDone)
    : m_strUrl(strUrl), m_fnDone(std::move(fnDone))
{
}

CSubscriptionFetch::~CSubscriptionFetch()
{
    // Expired first, so a result already posted finds no owner and returns without touching the
    // deleted object.
    m_spAlive.reset();
    Cancel();
    if (m_thread.joinable())
        m_thread.join();
}

bool CSubscriptionFetch::Start()
{
    if (GetUiThreadId() == 0)
        return false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CSubscriptionFetch::Run()
{
    CDownloadJob job(&m_nCancel);
    CByteBuffer buffer;
    int nResult = job.Download(m_strUrl, buffer);
    // A cancel overrides even a finished transfer, so its bytes are dropped.
    if (m_nCancel.load() != 0)
        nResult = -2;
    std::string strBytes;
    if (nResult == 0)
        strBytes.assign(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    (void)PostToUiThread(
        [wpAlive = std::weak_ptr<int>(m_spAlive), this, nResult, strBytes = std::move(strBytes)]() mutable {
            if (!wpAlive.lock())
                return;
            // The handler may delete the fetch, and with it m_fnDone.
            const FDone fnDone = m_fnDone;
            fnDone(*this, nResult, std::move(strBytes));
        });
}
