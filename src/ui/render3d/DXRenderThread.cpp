/*
 * Passes one frame at a time from the caller of Present to a reading thread, and the pixels back
 * through a store shared under its lock. Present fills a single slot; Thread takes it, waits for
 * the device, reads into a private buffer and has Publish swap that into the store. The slot stays
 * marked until Publish clears it, so the next Present has to wait until nPresented has caught up
 * with nSubmitted.
 */
#include "ui/render3d/DXRenderThread.h"

#include "core/Stopwatch.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

CDXRenderThread::CDXRenderThread(std::unique_ptr<CRenderReadBackContext> spContext, SDXFrameStore* pStore)
    : m_spContext(std::move(spContext)), m_pStore(pStore)
{
    m_bNotify = false;
    Start(THREAD_PRIORITY_NORMAL);
}

CDXRenderThread::~CDXRenderThread()
{
    // Stopped here, while the members the thread body uses still exist.
    Stop();
}

void CDXRenderThread::Present(const SRenderFrame& frame)
{
    {
        std::lock_guard lock(m_pStore->lock);
        m_pending = frame;
        m_bPending = true;
        ++m_pStore->nSubmitted;
    }
    m_pStore->presented.notify_all();
}

void CDXRenderThread::SetStopFlag(BOOL bStop)
{
    CThread::SetStopFlag(bStop);
    {
        // Taken so that the body cannot miss the stop between its look and its wait.
        std::lock_guard lock(m_pStore->lock);
    }
    m_pStore->presented.notify_all();
}

bool CDXRenderThread::TakeFrame(SRenderFrame* pFrame)
{
    std::unique_lock lock(m_pStore->lock);
    m_pStore->presented.wait(lock, [this] { return m_bPending || IsStopRequested(); });
    // A stop wins over a pending frame; the slot stays marked so that Thread can discard it.
    if (IsStopRequested())
        return false;
    *pFrame = m_pending;
    return true;
}

void CDXRenderThread::Publish(bool bRead, const SRenderFrame& frame)
{
    {
        std::lock_guard lock(m_pStore->lock);
        if (bRead) {
            // A swap instead of a copy keeps the lock short, and the old buffer serves the next
            // read.
            m_pStore->anPixels.swap(m_anReading);
            m_pStore->nWidth = frame.nWidth;
            m_pStore->nHeight = frame.nHeight;
        }
        m_bPending = false;
        // Counted after a failed read too, so waiters go on while the store keeps its older
        // picture.
        m_pStore->nPresented = m_pStore->nSubmitted;
    }
    m_pStore->presented.notify_all();
}

bool CDXRenderThread::TimeFrame(SRenderFrame& frame)
{
    if (!m_spContext->WaitFrame(frame))
        return false;
    const CStopwatch now;
    std::lock_guard lock(m_pStore->lock);
    m_pStore->dDrawMs = double(now.m_nStartCount - frame.nStartCount) * now.m_dMsPerTick;
    ++m_pStore->nTimed;
    return true;
}

int CDXRenderThread::Thread()
{
    const bool bBound = m_spContext->Bind();
    if (!bBound)
        LogLine(eLogGeneral, u"CDXRenderThread", u"the read-back context cannot be made current; frames are not shown");
    SRenderFrame frame;
    while (TakeFrame(&frame)) {
        m_anReading.resize(size_t(frame.nWidth) * size_t(frame.nHeight));
        // Without a bound context nothing is waited for, and a frame whose wait failed is not
        // read.
        Publish(bBound && TimeFrame(frame) && m_spContext->ReadFrame(frame, m_anReading.data()), frame);
    }
    // A frame handed over and not read is dropped; nobody waits for it.
    {
        std::lock_guard lock(m_pStore->lock);
        if (m_bPending && bBound)
            m_spContext->DiscardFrame(m_pending);
        m_bPending = false;
        m_pStore->nPresented = m_pStore->nSubmitted;
    }
    m_pStore->presented.notify_all();
    if (bBound)
        m_spContext->Unbind();
    return 1;
}
