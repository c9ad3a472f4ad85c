/*
 * Owns a media graph and a message-only window, and carries graph events to the owner's sink on
 * the window's thread. Create connects the two: the graph's notification posts a registered
 * message, the window procedure passes it to OnDXEvent, and that drains the event queue into sink
 * calls. Reset, Create and the destructor all go through Release. Since a sink call may release or
 * even destroy this object, OnDXEvent keeps a shared SHandling that outlives it and takes over the
 * graph and window until the call returns. Create must succeed before rendering, running or
 * seeking does anything.
 */
#include "playback/directshow/DShowFilterGraph.h"

#include <thread>

#include "core/Hash.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "platform/window/WinUser.h"
#include "playback/directshow/DShowFileRenderer.h"
#include "playback/directshow/FilterOperations.h"
#include "system/files/FileName.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

namespace {

// The kit's notification class has the kit's own procedure; this window needs its own.
constexpr const char16_t* kFilterGraphNotifyClass = u"Vantrel Graph Notification Class";
constexpr const char16_t* kFilterGraphNotifyTitle = u"Vantrel Notification Window";
// REFERENCE_TIME counts units of 100 ns, so 25,000,000 units divided by 10,000 are 2,500 ms.
constexpr REFERENCE_TIME kFilterGraphUnitsPerMs = 10000;

// Blocks the calling thread, so no window messages are handled meanwhile.
void FilterGraphSleep(int nMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(nMs));
}

} // namespace

// Made by the outermost OnDXEvent and shared with nested ones. It must not refer back to the graph
// object, which may already be gone when the last reference ends.
struct CDShowFilterGraph::SHandling {
    // Tells a running OnDXEvent that it may no longer touch any member of the graph object.
    bool bReleased = false;
    // What a release during the handling leaves for its end.
    std::unique_ptr<CMediaGraph> spGraph;
    // Declared after the graph and therefore destroyed before it, the same order in which Release
    // drops the two.
    std::unique_ptr<CDShowFilterGraphNotifyWindow> spNotifyWindow;
};

// Finds its object through the window's user data and its graph through m_pGraph. The second link
// can be cut on its own, which lets the window outlive the graph object.
class CDShowFilterGraph::CDShowFilterGraphNotifyWindow {
public:
    explicit CDShowFilterGraphNotifyWindow(CDShowFilterGraph* pGraph) : m_pGraph(pGraph) {}
    ~CDShowFilterGraphNotifyWindow()
    {
        if (m_hWnd) {
            // Cleared first because DestroyWindow sends messages to the procedure; with no pointer
            // stored they go to the default handling instead of a half-destroyed object.
            SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
            DestroyWindow(m_hWnd);
        }
    }
    CDShowFilterGraphNotifyWindow(const CDShowFilterGraphNotifyWindow&) = delete;
    CDShowFilterGraphNotifyWindow& operator=(const CDShowFilterGraphNotifyWindow&) = delete;

    bool Create()
    {
        WNDCLASSW wc{};
        // The class is registered once and then found by later windows; registering the same name
        // again would fail.
        if (!GetClassInfoW(nullptr, kFilterGraphNotifyClass, &wc)) {
            wc.lpfnWndProc = &CDShowFilterGraphNotifyWindow::WndProc;
            wc.lpszClassName = kFilterGraphNotifyClass;
            if (!RegisterClassW(&wc))
                return false;
        }
        m_hWnd = CreateWindowExW(0, kFilterGraphNotifyClass, kFilterGraphNotifyTitle, 0, 0, 0, 0, 0, HWND_MESSAGE,
                                 nullptr, nullptr, nullptr);
        if (!m_hWnd)
            return false;
        // Messages sent during CreateWindowExW arrive before this line, which is why WndProc has
        // to accept a null pointer.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        return true;
    }
    HWND GetHwnd() const { return m_hWnd; }
    void DetachGraph() { m_pGraph = nullptr; }

    // The same text gives the same message number each time, so the poster and the window
    // procedure agree without storing it.
    static UINT GetEventMessage() { return RegisterWindowMessageW(kFilterGraphEventMessage); }

private:
    static LRESULT CALLBACK WndProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
    {
        auto* pWindow = reinterpret_cast<CDShowFilterGraphNotifyWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        // A message posted before the release may still arrive after it; with the graph detached
        // it is swallowed with 0.
        if (pWindow && nMessage == GetEventMessage())
            return pWindow->m_pGraph ? pWindow->m_pGraph->OnDXEvent() : 0;
        return DefWindowProcW(hWnd, nMessage, wParam, lParam);
    }

    // Not owned; null once the graph object has let go of the window.
    CDShowFilterGraph* m_pGraph;
    HWND m_hWnd = nullptr;
};

CDShowFilterGraph::CDShowFilterGraph() = default;

CDShowFilterGraph::~CDShowFilterGraph()
{
    Release();
}

HWND CDShowFilterGraph::GetNotifyWindow() const
{
    return m_spNotifyWindow ? m_spNotifyWindow->GetHwnd() : nullptr;
}

// The window is part of being ready because without it no event would reach the sink.
bool CDShowFilterGraph::IsReady() const
{
    return m_spGraph && m_spGraph->IsValid() && m_spNotifyWindow;
}

// Cuts all callbacks first, then either destroys the graph and window or hands them to the
// handling in progress. Handing them over empties both members, so the teardown at the end finds
// nothing to do. Calling it again is harmless for the same reason.
void CDShowFilterGraph::Release()
{
    if (m_spGraph) {
        // Stops new messages and frames before anything is taken apart, as the owner of the sinks
        // may itself be going away.
        m_spGraph->SetEventNotify(nullptr);
        m_spGraph->DetachFrameSinks();
    }
    if (m_spNotifyWindow)
        m_spNotifyWindow->DetachGraph();
    if (m_spHandling) {
        m_spHandling->bReleased = true;
        if (m_spGraph)
            m_spGraph->Stop();
        // Kept until the handling in progress has returned.
        if (!m_spHandling->spGraph)
            m_spHandling->spGraph = std::move(m_spGraph);
        if (!m_spHandling->spNotifyWindow)
            m_spHandling->spNotifyWindow = std::move(m_spNotifyWindow);
    }
    m_spNotifyWindow.reset();
    if (m_spGraph)
        RemoveAllFilters(m_spGraph.get());
    m_spGraph.reset();
    m_strVideoRenderer.Empty();
}

// The result is the constant 1 and says nothing about the outcome. The sink pointer stays as it
// was.
int CDShowFilterGraph::Reset()
{
    Release();
    return 1;
}

// May be called from inside a sink call. Dropping the old handling matters then: it is marked
// released, and with it still set the new graph's OnDXEvent would leave its loop at once and
// deliver nothing.
bool CDShowFilterGraph::Create(CDShowGraphEventSink* pSink)
{
    Reset();
    // A release from inside a handling left that handling its own reference.
    m_spHandling.reset();
    m_pSink = pSink;
    try {
        m_spGraph = std::make_unique<CMediaGraph>();
        // Held locally until its window exists, so IsReady cannot become true with a window that
        // failed to create.
        auto spWindow = std::make_unique<CDShowFilterGraphNotifyWindow>(this);
        if (!m_spGraph->IsValid() || !spWindow->Create()) {
            Reset();
            return false;
        }
        m_spNotifyWindow = std::move(spWindow);
        const HWND hWnd = m_spNotifyWindow->GetHwnd();
        const UINT nMessage = CDShowFilterGraphNotifyWindow::GetEventMessage();
        // The lambda copies the handle and message number and does not capture this, so it cannot
        // reach a destroyed object. Posting returns at once and leaves the handling to the thread
        // that owns the window.
        m_spGraph->SetEventNotify([hWnd, nMessage] { PostMessageW(hWnd, nMessage, 0, 0); });
        return IsReady();
    } catch (...) {
        Reset();
        return false;
    }
}

// The name the graph gives the renderer is stored in m_strVideoRenderer and lasts until the next
// release.
bool CDShowFilterGraph::AddRenderlessVmr9(IMediaFrameSink* pFrameSink)
{
    if (!IsReady())
        return false;
    return SUCCEEDED(m_spGraph->AddFrameRenderer(u"Video Mixing Renderer 9", pFrameSink, &m_strVideoRenderer));
}

bool CDShowFilterGraph::RenderFile(const CWString& strFile)
{
    if (!IsReady())
        return false;
    // The renderer lives only for this call; the filters it added stay in the graph.
    CDShowFileRenderer renderer(CFileName(strFile), m_spGraph.get(), 0);
    renderer.m_bMuteAudio = true;
    // Known before rendering, so no audio output is ever opened for a muted graph.
    m_spGraph->SetAudioMuted(renderer.m_bMuteAudio);
    const HRESULT hr = renderer.RenderFile();
    if (FAILED(hr))
        return false;
    if (renderer.m_bMuteAudio)
        MuteGraphAudio(m_spGraph.get());
    // Transform filters are added whether or not the stream needs them, so some can remain without
    // a connection.
    RemoveUnconnectedFilters(m_spGraph.get());
    return true;
}

// A failed first start costs at least a second, since both pauses of 500 ms block the caller. No
// result is returned; a second failure shows only as the missing success line in the log.
void CDShowFilterGraph::Run()
{
    CLogScope scope(eLogPlayback, u"CDShowFilterGraph::Run");
    if (!IsReady())
        return;
    scope.Log(u"Running graph");
    HRESULT hr = m_spGraph->Run();
    if (FAILED(hr)) {
        scope.Log(u"Graph failed to run, hr=0x%x -- retry now", static_cast<unsigned>(hr));
        EMediaState eState = EMediaState::Stopped;
        m_spGraph->GetState(500, eState);
        FilterGraphSleep(500);
        m_spGraph->Stop();
        FilterGraphSleep(500);
        hr = m_spGraph->Run();
    }
    if (SUCCEEDED(hr))
        scope.Log(u"Graph succeeded");
}

bool CDShowFilterGraph::SetCurrentPosition()
{
    CLogScope scope(eLogPlayback, u"CDShowFilterGraph::SetCurrentPosition");
    if (!IsReady())
        return false;
    try {
        // Anything but S_OK, including the success code S_FALSE, counts as not seekable.
        if (m_spGraph->CheckCanSeek() != S_OK)
            return false;
        EMediaState eState = EMediaState::Stopped;
        m_spGraph->GetState(100, eState);
        REFERENCE_TIME nEarliest = 0;
        REFERENCE_TIME nLatest = 0;
        m_spGraph->GetAvailable(nEarliest, nLatest);
        REFERENCE_TIME nTarget = 0;
        scope.Log(u"Earliest seekable time: %d ms, Latest time %d ms, Seek to %d",
                  static_cast<int>(nEarliest / kFilterGraphUnitsPerMs),
                  static_cast<int>(nLatest / kFilterGraphUnitsPerMs), static_cast<int>(nTarget));
        REFERENCE_TIME nDuration = 0;
        m_spGraph->GetDuration(nDuration);
        // With the target at 0 this rejects a duration of 0, which is also what remains if
        // GetDuration writes nothing.
        if (nDuration <= nTarget)
            return false;
        // Keeps the target inside the seekable range: if the earliest position is 50,000,000, the
        // target 0 becomes 50,000,000, which is 5 seconds.
        if (nTarget > nLatest)
            nTarget = nLatest;
        else if (nTarget < nEarliest)
            nTarget = nEarliest;
        const HRESULT hr = m_spGraph->SetPosition(nTarget, CMediaGraph::ESeek::KeyFrame);
        scope.Log(u"SetPositions returned %#x", static_cast<unsigned>(hr));
        return SUCCEEDED(hr);
    } catch (...) {
        scope.Log(u"An exception was caught.");
        return false;
    }
}

// Returns 1 when every event was recognised, or when there is no graph or sink, and 0 after an
// unknown event, a private event with a foreign id or an exception. One such event is enough to
// make the whole drain return 0.
LRESULT CDShowFilterGraph::OnDXEvent()
{
    CLogScope scope(eLogPlayback, u"CDShowFilterGraphNotifyWindow::OnDXEvent");
    if (!m_spGraph || !m_pSink)
        return 1;
    try {
        // A nested call (a sink that pumps messages) shares the outer handling.
        std::shared_ptr<SHandling> spHandling = m_spHandling ? m_spHandling : std::make_shared<SHandling>();
        // Must be read before the next line sets the member, or the outer call would take itself
        // for a nested one and never clear it.
        const bool bOuter = !m_spHandling;
        m_spHandling = spHandling;
        const uint32_t nTimeShiftId = HashString(kTimeShiftEventsId, false);
        LRESULT nResult = 1;
        HRESULT hrResult = 0;
        bool bEnded = false;
        SMediaEvent event;
        // The flag is tested first and through the local pointer: after a release m_spGraph is
        // empty, and this object may no longer exist.
        while (!spHandling->bReleased && m_spGraph->GetEvent(event)) {
            scope.Log(u"Event: %d (0x%02x), %d, %d", static_cast<int>(event.nCode), static_cast<unsigned>(event.nCode),
                      static_cast<int>(event.nParam1), static_cast<int>(event.nParam2));
            // Events queued behind the end are still taken out and logged, but cause no further
            // sink calls.
            if (bEnded)
                continue;
            switch (event.nCode) {
            case EC_COMPLETE:
                hrResult = static_cast<HRESULT>(event.nParam1);
                bEnded = true;
                break;
            case EC_USERABORT:
                hrResult = 0;
                bEnded = true;
                break;
            case EC_ERRORABORT:
                // Kept in a local, so the code counts only if an end follows in this same drain;
                // EC_COMPLETE or EC_USERABORT would replace it.
                hrResult = static_cast<HRESULT>(event.nParam1);
                break;
            case EC_STREAM_ERROR_STOPPED:
                m_pSink->OnStreamErrorStopped(event.nParam1);
                hrResult = 0;
                bEnded = true;
                break;
            case EC_VIDEO_SIZE_CHANGED:
                m_pSink->OnVideoSizeChanged();
                break;
            case EC_OPENING_FILE:
                if (event.nParam1 == 1)
                    m_pSink->OnOpeningFile();
                break;
            case EC_BUFFERING_DATA:
                if (event.nParam1 == 1)
                    m_pSink->OnBufferingStarted(0);
                else
                    m_pSink->OnBufferingEnded();
                break;
            case EC_SNDDEV_IN_ERROR:
            case EC_SNDDEV_OUT_ERROR:
                m_pSink->OnAudioDeviceLost(event.nParam1, event.nParam2);
                scope.Log(u"Audio device lost. Param1 %d, Param2 %d", static_cast<int>(event.nParam1),
                          static_cast<int>(event.nParam2));
                // hrResult is left alone, so it is 0 unless an earlier event of this drain set it.
                bEnded = true;
                break;
            case EC_WMT_EVENT:
                // The sink takes the second parameter first. Its answer stays in hrResult until a
                // later event overwrites it.
                hrResult = m_pSink->OnWindowsMediaEvent(event.nParam2, event.nParam1);
                break;
            case kTimeShiftEvent:
                // The parameter is pointer-sized and the hash has 32 bits, so only the low half is
                // compared; a hash of 0x90000000 still matches if it arrives sign-extended.
                if (static_cast<uint32_t>(event.nParam2) == nTimeShiftId)
                    hrResult = m_pSink->OnTimeShiftEvent();
                else
                    nResult = 0;
                break;
            case kTimeShiftValueEvent:
                if (static_cast<uint32_t>(event.nParam2) == nTimeShiftId)
                    m_pSink->OnTimeShiftValue(event.nParam1);
                else
                    nResult = 0;
                break;
            default:
                scope.Log(u"Unhandled DX event: 0x%02x", static_cast<unsigned>(event.nCode));
                nResult = 0;
                break;
            }
        }
        // Called after the loop so that an owner that releases the graph here does so with the
        // queue already empty.
        if (bEnded && !spHandling->bReleased)
            m_pSink->OnGraphEnded(hrResult);
        // Only touch this object when no sink call released it.
        if (bOuter && !spHandling->bReleased)
            m_spHandling.reset();
        return nResult;
        // spHandling, when the last owner, releases what a sink call handed it here.
    } catch (...) {
        scope.Log(u"Unknown exception caught.");
        return 0;
    }
}
