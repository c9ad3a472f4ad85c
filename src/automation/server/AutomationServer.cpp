/*
 * Serves automation objects to other programs of the same user over a Unix socket. An accept
 * thread makes one connection per client; its reader thread takes a frame, has the call run on the
 * UI thread, waits, and writes the reply. Objects travel as numeric ids from a table shared by the
 * connections, while each connection counts the references its client holds and gives them back
 * when the stream ends. Events take the other way: a sink advised on an object writes them to the
 * client's socket from the thread that raises them. Stop waits for the connections, CloseForExit
 * does not.
 */
#include "automation/server/AutomationServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "automation/client/AutomationPaths.h"
#include "automation/objects/CallOrigin.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/WireFrame.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "system/log/LogScope.h"

namespace {

// Set as the send timeout of each accepted socket, so a client that stops reading cannot block a
// writer, and with it the send lock, without end.
constexpr int kSendTimeoutSeconds = 5;

// The event interface of an object: its connection point's first interface.
HRESULT FindEventPoint(IDispatch* pObject, CComPtr<IConnectionPoint>& spPoint)
{
    CComPtr<IConnectionPointContainer> spContainer = ComQuery<IConnectionPointContainer>(pObject);
    if (!spContainer)
        return CONNECT_E_NOCONNECTION;
    CComPtr<IEnumConnectionPoints> spEnum;
    const HRESULT hr = spContainer->EnumConnectionPoints(ComOut(spEnum));
    if (FAILED(hr) || !spEnum)
        return CONNECT_E_NOCONNECTION;
    IConnectionPoint* pPoint = nullptr;
    ULONG nFetched = 0;
    // Next answers S_OK only when it delivered the one point asked for; an object without any
    // gives S_FALSE and counts as having no events. The pointer arrives with a reference, which
    // Adopt below takes over without adding another.
    if (spEnum->Next(1, &pPoint, &nFetched) != S_OK || nFetched != 1)
        return CONNECT_E_NOCONNECTION;
    spPoint = CComPtr<IConnectionPoint>::Adopt(pPoint);
    return S_OK;
}

// Tells a live server from a leftover file: a socket file whose program has ended refuses the
// connection. The caller has checked the length of the path, so the copy is not cut and the zeroed
// structure ends it.
bool ConnectsToListener(const std::string& strPath)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, strPath.c_str(), sizeof address.sun_path - 1);
    const bool bConnected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bConnected;
}

} // namespace

// The objects handed out over all connections, by id. Ids are never reused; each connection
// counts the references it holds, so one client may call an object another holds (a Cancel
// for a download that another call runs) while only holders release it.
// Thread: the objects' thread (every use runs in a posted task).
class CServerObjects {
public:
    uint32_t Add(IDispatch* pObject)
    {
        // Ids start at 1, which leaves 0 free to mean "no object" in replies and events. The same
        // object added twice gets two ids, each with its own entry.
        const uint32_t nId = m_nNext++;
        m_mapEntries[nId] = SEntry{CComPtr<IDispatch>::Share(pObject), 1};
        return nId;
    }
    // The caller receives a reference of its own, so the object outlives its table entry if that
    // is released during the call.
    HRESULT Find(uint32_t nId, IDispatch** ppObject) const
    {
        auto it = m_mapEntries.find(nId);
        if (it == m_mapEntries.end())
            return E_INVALIDARG;
        *ppObject = it->second.spObject.Get();
        (*ppObject)->AddRef();
        return S_OK;
    }
    // Drops one reference; the object goes (released outside the table) with the last.
    void Release(uint32_t nId)
    {
        auto it = m_mapEntries.find(nId);
        // An unknown id ends here, and so does one with references left: a count of 2 drops to 1
        // and returns, a count of 1 drops to 0 and goes on.
        if (it == m_mapEntries.end() || --it->second.nRefs > 0)
            return;
        // Releasing the object may run code that comes back to this table. The reference is
        // therefore moved out and the entry erased first, so such code finds the map in a settled
        // state.
        CComPtr<IDispatch> spLast = std::move(it->second.spObject);
        m_mapEntries.erase(it);
        spLast.Reset();
    }

private:
    struct SEntry {
        CComPtr<IDispatch> spObject;
        int nRefs;
    };
    std::map<uint32_t, SEntry> m_mapEntries;
    uint32_t m_nNext = 1;
};

// One client. The reader thread reads frames and hands each call to the UI thread; replies
// and events are written under the send lock. The object tables are the UI thread's.
class CServerConnection : public std::enable_shared_from_this<CServerConnection> {
public:
    CServerConnection(int fd, const FAutomationRootMaker& fnMakeRoot, const FAutomationPoster& fnPoster,
                      std::shared_ptr<CServerObjects> spObjects)
        : m_fd(fd), m_fnMakeRoot(fnMakeRoot), m_fnPoster(fnPoster), m_spObjects(std::move(spObjects))
    {
    }
    // The connection owns the descriptor and closes it only with its last reference. Until then
    // the number cannot be given to another file while a thread or a sink may still write to it.
    ~CServerConnection() { ::close(m_fd); }

    void Start()
    {
        // The thread holds a reference to its connection, so the object stays alive until the loop
        // has ended, even when the server has let go of it. Because of shared_from_this the
        // connection has to be owned by a shared_ptr before this call.
        m_thread = std::thread([spSelf = shared_from_this()] { spSelf->ReadLoop(); });
    }
    // Ends the stream; the reader sees the end and releases the objects.
    void Shutdown() { ::shutdown(m_fd, SHUT_RDWR); }
    void Join()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    // At exit: a connection that ended is joined, one still running is let go.
    void JoinOrLetGo()
    {
        if (!m_thread.joinable())
            return;
        // A reader still running may be waiting for a call on the UI thread; joining it from there
        // would block both. A detached thread keeps its connection alive through its own
        // reference.
        if (IsFinished())
            m_thread.join();
        else
            m_thread.detach();
    }
    bool IsFinished() const { return m_bFinished.load(); }

    // Called by the reader thread for replies and by event sinks for events; the lock keeps their
    // frames from mixing. A failed write may have left part of a frame in the stream, after which
    // the client could not find the next one, so the connection stays dead from then on.
    bool Send(const std::string& strFrame)
    {
        std::lock_guard lock(m_mutexSend);
        if (m_bDead)
            return false;
        if (!WriteWireFrame(m_fd, strFrame))
            m_bDead = true;
        return !m_bDead;
    }

private:
    class CEventSink;

    void ReadLoop();
    void Answer(const std::string& strPayload);
    std::string Handle(CWireReader& reader);
    std::string HandleInvoke(CWireReader& reader);
    std::string HandleAdvise(CWireReader& reader);
    std::string HandleUnadvise(CWireReader& reader);
    uint32_t AddObject(IDispatch* pObject);
    HRESULT FindObject(uint32_t nId, IDispatch** ppObject);
    void ReleaseAll();
    // Runs the work on the UI thread and waits for its reply frame.
    std::string OnUiThread(std::function<std::string()> fnWork, uint32_t nRequest);

    // An error frame carries the HRESULT and then a text. Request 0 is used where no request
    // number could be read.
    static std::string ErrorFrame(uint32_t nRequest, HRESULT hr, const CWString& strText)
    {
        CWireWriter writer(eWireError, nRequest);
        writer.I32(hr);
        writer.Text(strText);
        return writer.Finish();
    }

    const int m_fd;
    FAutomationRootMaker m_fnMakeRoot;
    FAutomationPoster m_fnPoster;
    // Has to be joined or detached before the connection is destroyed: destroying a std::thread
    // that is still joinable ends the program.
    std::thread m_thread;
    // Set as the last step of the read loop. A join after it is short, but the posted release of
    // the objects may still be waiting in the UI thread's queue.
    std::atomic<bool> m_bFinished{false};
    std::mutex m_mutexSend;
    // Guarded by m_mutexSend; once true it is not reset.
    bool m_bDead = false;

    // The UI thread's.
    std::shared_ptr<CServerObjects> m_spObjects;
    // The references this client holds, by object id.
    std::map<uint32_t, int> m_mapHeld;
    // nPointCookie is the number the object's connection point gave out. The map's key is the
    // number the client knows, which also marks its event frames.
    struct SAdvise {
        CComPtr<IConnectionPoint> spPoint;
        DWORD nPointCookie;
    };
    std::map<uint32_t, SAdvise> m_mapAdvises;
    // Starts at 1, since 0 in an advise reply means that no connection was made.
    uint32_t m_nNextCookie = 1;
};

// A sink that writes the events it receives to its connection; once the connection is gone
// it answers RPC_E_DISCONNECTED, so the object drops it.
class CServerConnection::CEventSink final : public CComObject<IDispatch> {
public:
    // The reference to the connection is weak because the object holds the sink for as long as it
    // is advised; a strong one would let that object keep a closed connection and its socket
    // alive.
    CEventSink(std::weak_ptr<CServerConnection> wpConnection, const IID& iidEvents, uint32_t nCookie)
        : m_wpConnection(std::move(wpConnection)), m_iidEvents(iidEvents), m_nCookie(nCookie)
    {
    }

    HRESULT GetTypeInfoCount(UINT* pctinfo) override
    {
        if (pctinfo)
            *pctinfo = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return DISP_E_BADINDEX; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID nId, REFIID, LCID, WORD, DISPPARAMS* pParams, VARIANT*, EXCEPINFO*, UINT*) override
    {
        std::shared_ptr<CServerConnection> spConnection = m_wpConnection.lock();
        if (!spConnection)
            return RPC_E_DISCONNECTED;
        CWireWriter writer(eWireEvent, 0);
        writer.U32(m_nCookie);
        writer.I32(nId);
        const UINT nArgs = pParams ? pParams->cArgs : 0;
        writer.U32(nArgs);
        // DISPPARAMS holds its arguments last to first, and the frame carries them first to last.
        // With three arguments the loop reads rgvarg[2], rgvarg[1], rgvarg[0].
        for (UINT i = 0; i < nArgs; ++i) {
            // Objects do not travel with events.
            const HRESULT hr = writer.Variant(pParams->rgvarg[nArgs - 1 - i], [](IDispatch*) { return 0u; });
            if (FAILED(hr))
                return hr;
        }
        return spConnection->Send(writer.Finish()) ? S_OK : RPC_E_DISCONNECTED;
    }

protected:
    void* QueryExtraInterface(REFIID riid) override
    {
        // A connection point commonly asks a sink for its own event interface before it accepts
        // it. Events arrive through Invoke, so the IDispatch pointer serves for that id too.
        return riid == m_iidEvents ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    std::weak_ptr<CServerConnection> m_wpConnection;
    const IID m_iidEvents;
    const uint32_t m_nCookie;
};

// Answer returns only after the reply was sent, so the requests of one client run one after
// another in the order they came.
void CServerConnection::ReadLoop()
{
    for (;;) {
        std::string strPayload;
        uint32_t nDropped = 0;
        const EWireReadResult eResult = ReadWireFrame(m_fd, strPayload, &nDropped);
        if (eResult == EWireReadResult::Closed)
            break;
        // An oversized frame does not end the connection. Its payload was not parsed, so the error
        // goes out under request 0 and reading continues with the next frame.
        if (eResult == EWireReadResult::TooLarge) {
            Send(ErrorFrame(
                0, E_INVALIDARG,
                CWString::FormatNew(u"A frame of %u bytes is over the limit of %u", nDropped, kWireMaxPayload)));
            continue;
        }
        Answer(strPayload);
    }
    {
        // Taking the lock waits for an event that is being written. Sinks that send later get
        // false and answer RPC_E_DISCONNECTED.
        std::lock_guard lock(m_mutexSend);
        m_bDead = true;
    }
    // The objects and sinks go on the UI thread; a root made for this client may end the
    // program that it started.
    auto spSelf = shared_from_this();
    // The release is posted and not waited for, so this thread can end while the UI thread is
    // busy. The captured reference keeps the connection and its maps alive until the task has run.
    const bool bPosted = m_fnPoster([spSelf] { spSelf->ReleaseAll(); });
    if (!bPosted)
        LogLine(eLogSDK, u"CAutomationServer::Connection", u"No UI thread to release a closed connection's objects");
    m_bFinished = true;
}

void CServerConnection::Answer(const std::string& strPayload)
{
    CWireReader reader(strPayload.data(), strPayload.size());
    if (!reader.IsGood()) {
        Send(ErrorFrame(0, E_INVALIDARG, u"The frame is cut short"));
        return;
    }
    // Echo is answered right here on the reader thread, so it gets its reply even while the UI
    // thread is busy. The rest of the payload goes back unchanged.
    if (reader.GetKind() == eWireEcho) {
        CWireWriter writer(static_cast<EWireKind>(eWireEcho | eWireReply), reader.GetRequest());
        const std::string strRest = reader.Rest();
        writer.Bytes(strRest.data(), strRest.size());
        Send(writer.Finish());
        return;
    }
    const uint32_t nRequest = reader.GetRequest();
    // The copy continues after the header that was already read. It sits behind a pointer because
    // the lambda is const while Handle has to advance the reader.
    auto spReader = std::make_shared<CWireReader>(reader);
    auto spSelf = shared_from_this();
    Send(OnUiThread([spSelf, spReader] { return spSelf->Handle(*spReader); }, nRequest));
}

// Blocks the calling reader thread until the posted work has delivered its frame. It must not be
// called on the UI thread, which would then wait for a task that only it can run.
std::string CServerConnection::OnUiThread(std::function<std::string()> fnWork, uint32_t nRequest)
{
    auto spPromise = std::make_shared<std::promise<std::string>>();
    std::future<std::string> future = spPromise->get_future();
    const bool bPosted = m_fnPoster([spPromise, fnWork = std::move(fnWork)] {
        CRemoteAutomationCallScope remote;
        spPromise->set_value(fnWork());
    });
    if (!bPosted)
        return ErrorFrame(nRequest, E_UNEXPECTED, u"The program is ending");
    try {
        return future.get();
    } catch (const std::future_error&) {
        // The task was dropped unrun: the UI thread is gone.
        return ErrorFrame(nRequest, E_UNEXPECTED, u"The program is ending");
    }
}

// Runs on the UI thread and returns the frame to send, success or failure alike. Fields are read
// first and IsGood is asked once after them, so a request that is cut short does not reach an
// object.
std::string CServerConnection::Handle(CWireReader& reader)
{
    const uint32_t nRequest = reader.GetRequest();
    const auto eReply = static_cast<EWireKind>(reader.GetKind() | eWireReply);
    switch (reader.GetKind()) {
    case eWireGetRoot: {
        // Each request makes a new root. The table's reference keeps it alive after spRoot goes;
        // without a root the reply holds E_FAIL and id 0.
        CComPtr<IDispatch> spRoot = m_fnMakeRoot ? m_fnMakeRoot() : nullptr;
        CWireWriter writer(eReply, nRequest);
        writer.I32(spRoot ? S_OK : E_FAIL);
        writer.U32(spRoot ? AddObject(spRoot.Get()) : 0);
        return writer.Finish();
    }
    case eWireGetIds: {
        const uint32_t nObject = reader.U32();
        const CWString strName = reader.Text();
        if (!reader.IsGood())
            return ErrorFrame(nRequest, E_INVALIDARG, u"The frame is cut short");
        CComPtr<IDispatch> spObject;
        // A failed lookup is not an error frame here: it travels as the reply's HRESULT, together
        // with DISPID_UNKNOWN.
        HRESULT hr = FindObject(nObject, ComOut(spObject));
        DISPID nId = DISPID_UNKNOWN;
        if (SUCCEEDED(hr))
            hr = GetDispatchId(spObject.Get(), strName, &nId);
        CWireWriter writer(eReply, nRequest);
        writer.I32(hr);
        writer.I32(nId);
        return writer.Finish();
    }
    case eWireInvoke:
        return HandleInvoke(reader);
    case eWireRelease: {
        const uint32_t nObject = reader.U32();
        if (!reader.IsGood())
            return ErrorFrame(nRequest, E_INVALIDARG, u"The frame is cut short");
        // The client's own count is asked, not the shared table: an id that another client holds
        // can be called, but releasing it from here gives E_INVALIDARG. With a count of 1 the
        // entry goes, and a second release of the same id fails.
        auto it = m_mapHeld.find(nObject);
        const bool bFound = it != m_mapHeld.end();
        if (bFound) {
            if (--it->second == 0)
                m_mapHeld.erase(it);
            m_spObjects->Release(nObject);
        }
        CWireWriter writer(eReply, nRequest);
        writer.I32(bFound ? S_OK : E_INVALIDARG);
        return writer.Finish();
    }
    case eWireAdvise:
        return HandleAdvise(reader);
    case eWireUnadvise:
        return HandleUnadvise(reader);
    default:
        return ErrorFrame(nRequest, E_INVALIDARG, CWString::FormatNew(u"Unknown frame kind %d", int(reader.GetKind())));
    }
}

// Reads the whole request, runs the call, and writes the HRESULT, the result and the error text in
// that order. Nothing is invoked until each argument has been read and the frame has ended exactly
// where it should.
std::string CServerConnection::HandleInvoke(CWireReader& reader)
{
    const uint32_t nRequest = reader.GetRequest();
    const uint32_t nObject = reader.U32();
    const DISPID nId = reader.I32();
    const WORD wFlags = reader.U16();
    const uint32_t nArgs = reader.U32();
    // Each argument takes at least its two type bytes: a count past that is a lie.
    if (!reader.IsGood() || nArgs > kWireMaxPayload / 2)
        return ErrorFrame(nRequest, E_INVALIDARG, u"The frame is cut short");
    // The vector is allocated before the first argument is read, which is why the count from the
    // frame is limited above.
    std::vector<CVariant> aArgs(nArgs);
    for (auto& arg : aArgs) {
        // An argument that is an object arrives as an id and is looked up in the shared table; the
        // reference this adds belongs to the argument and goes with it.
        const HRESULT hr = reader.Variant(arg, [this](uint32_t nId2, IDispatch** pp) { return FindObject(nId2, pp); });
        if (FAILED(hr))
            return ErrorFrame(nRequest, hr,
                              hr == DISP_E_BADVARTYPE ? u"An argument's type cannot travel" : u"A bad argument");
    }
    if (!reader.AtEnd())
        return ErrorFrame(nRequest, E_INVALIDARG, u"The frame has bytes past its arguments");
    CComPtr<IDispatch> spObject;
    // The reference in spObject keeps the target alive to the end of the call, even if its id is
    // released while the call runs.
    HRESULT hr = FindObject(nObject, ComOut(spObject));
    if (FAILED(hr))
        return ErrorFrame(nRequest, hr, CWString::FormatNew(u"No object has the id %u", nObject));
    CVariant result;
    EXCEPINFO excep = {};
    if (SUCCEEDED(hr))
        hr = InvokeDispatch(spObject.Get(), nId, wFlags, aArgs.data(), nArgs, &result, &excep);
    CWireWriter writer(static_cast<EWireKind>(eWireInvoke | eWireReply), nRequest);
    // A call that ran and failed still gets an invoke reply with its HRESULT. Error frames are for
    // requests that were not carried out and for results that cannot be written.
    writer.I32(hr);
    // An object in the result gets a new id that this client now holds and has to release; a null
    // object travels as 0.
    const HRESULT hrResult = writer.Variant(result, [this](IDispatch* p) { return AddObject(p); });
    // The text is copied before ClearExcepInfo frees the strings it comes from, and the clearing
    // stands before the early return so that both paths free them.
    const CWString strError = StringFromBstr(excep.bstrDescription);
    ClearExcepInfo(&excep);
    if (FAILED(hrResult))
        return ErrorFrame(nRequest, hrResult, u"The result's type cannot travel");
    writer.Text(strError);
    return writer.Finish();
}

std::string CServerConnection::HandleAdvise(CWireReader& reader)
{
    const uint32_t nRequest = reader.GetRequest();
    const uint32_t nObject = reader.U32();
    if (!reader.IsGood())
        return ErrorFrame(nRequest, E_INVALIDARG, u"The frame is cut short");
    CComPtr<IDispatch> spObject;
    HRESULT hr = FindObject(nObject, ComOut(spObject));
    CComPtr<IConnectionPoint> spPoint;
    if (SUCCEEDED(hr))
        hr = FindEventPoint(spObject.Get(), spPoint);
    IID iidEvents = IID_NULL;
    if (SUCCEEDED(hr))
        hr = spPoint->GetConnectionInterface(&iidEvents);
    uint32_t nCookie = 0;
    if (SUCCEEDED(hr)) {
        // The sink needs its number before Advise, since the object may raise events as soon as it
        // is connected. A failed Advise uses the number up: if 1 fails, the reply holds 0 and the
        // next try gets 2.
        nCookie = m_nNextCookie++;
        CComPtr<IUnknown> spSink = CComPtr<IUnknown>::Adopt(new CEventSink(weak_from_this(), iidEvents, nCookie));
        DWORD nPointCookie = 0;
        // The connection point takes its own reference to the sink; the local one ends with this
        // block.
        hr = spPoint->Advise(spSink.Get(), &nPointCookie);
        if (SUCCEEDED(hr))
            m_mapAdvises[nCookie] = SAdvise{spPoint, nPointCookie};
        else
            nCookie = 0;
    }
    CWireWriter writer(static_cast<EWireKind>(eWireAdvise | eWireReply), nRequest);
    writer.I32(hr);
    writer.U32(nCookie);
    return writer.Finish();
}

std::string CServerConnection::HandleUnadvise(CWireReader& reader)
{
    const uint32_t nRequest = reader.GetRequest();
    (void)reader.U32(); // the object: the cookie names the connection point
    const uint32_t nCookie = reader.U32();
    if (!reader.IsGood())
        return ErrorFrame(nRequest, E_INVALIDARG, u"The frame is cut short");
    HRESULT hr = CONNECT_E_NOCONNECTION;
    // Only this connection's own advises are searched, so a cookie of another client is unknown
    // here. The entry goes whatever Unadvise answers, and that answer is passed on to the client.
    if (auto it = m_mapAdvises.find(nCookie); it != m_mapAdvises.end()) {
        hr = it->second.spPoint->Unadvise(it->second.nPointCookie);
        m_mapAdvises.erase(it);
    }
    CWireWriter writer(static_cast<EWireKind>(eWireUnadvise | eWireReply), nRequest);
    writer.I32(hr);
    return writer.Finish();
}

uint32_t CServerConnection::AddObject(IDispatch* pObject)
{
    if (!pObject)
        return 0;
    // The table's first reference is booked to this client at once; the two counts have to move
    // together, or ReleaseAll would give back too few or too many.
    const uint32_t nId = m_spObjects->Add(pObject);
    ++m_mapHeld[nId];
    return nId;
}

HRESULT CServerConnection::FindObject(uint32_t nId, IDispatch** ppObject)
{
    return m_spObjects->Find(nId, ppObject);
}

void CServerConnection::ReleaseAll()
{
    // Unadvise before the objects go.
    for (auto& [nCookie, advise] : m_mapAdvises)
        (void)advise.spPoint->Unadvise(advise.nPointCookie);
    m_mapAdvises.clear();
    std::map<uint32_t, int> mapHeld;
    // The map is emptied before the first release, so code that runs while an object goes does not
    // find references that are already being returned.
    mapHeld.swap(m_mapHeld);
    for (const auto& [nId, nRefs] : mapHeld)
        for (int i = 0; i < nRefs; ++i)
            m_spObjects->Release(nId);
}

// ---- CAutomationServer

class CAutomationServer::CImpl {
public:
    // An empty poster stands for the real UI thread's queue.
    CImpl(FAutomationRootMaker fnMakeRoot, FAutomationPoster fnPoster)
        : m_fnMakeRoot(std::move(fnMakeRoot)),
          m_fnPoster(fnPoster ? std::move(fnPoster) : FAutomationPoster(&PostToUiThread))
    {
    }

    bool Start(const std::string& strPath);
    void Stop();
    void AcceptLoop();
    bool IsPeerAllowed(int fd) const;

    FAutomationRootMaker m_fnMakeRoot;
    FAutomationPoster m_fnPoster;
    std::string m_strPath;
    int m_fdListen = -1;
    // A pipe that ends the accept thread: AcceptLoop polls [0], Stop writes to [1]. -1 marks an
    // end that is not open.
    int m_afdWake[2] = {-1, -1};
    std::thread m_thread;
    // Guards m_aConnections, which the accept thread fills while other threads count or stop the
    // connections.
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<CServerConnection>> m_aConnections;
    std::shared_ptr<CServerObjects> m_spObjects = std::make_shared<CServerObjects>();
};

bool CAutomationServer::CImpl::Start(const std::string& strPath)
{
    sockaddr_un address = {};
    // The path has to fit with its closing zero. On Linux sun_path has 108 bytes, so 107
    // characters pass and 108 are refused.
    if (strPath.empty() || strPath.size() >= sizeof address.sun_path)
        return false;
    // Asked before the unlink below, which would otherwise take the socket file away from a
    // running server and leave it unreachable.
    if (ConnectsToListener(strPath)) {
        LogLine(eLogSDK, u"CAutomationServer::Start", u"Another program answers at %s", CWString::FromUtf8(strPath));
        return false;
    }
    ::unlink(strPath.c_str()); // a socket left by a program that ended
    m_fdListen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, strPath.c_str(), sizeof address.sun_path - 1);
    // The steps run in this order and stop at the first failure. The file mode is narrowed to the
    // owner before listen, and until listen no client can connect.
    if (m_fdListen < 0 || ::bind(m_fdListen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(strPath.c_str(), 0600) != 0 || ::listen(m_fdListen, 16) != 0 || ::pipe2(m_afdWake, O_CLOEXEC) != 0) {
        LogLine(eLogSDK, u"CAutomationServer::Start", u"Cannot listen at %s: %s", CWString::FromUtf8(strPath),
                CWString::FromUtf8(std::strerror(errno)));
        Stop();
        return false;
    }
    // Set only once the server listens, so the Stop on the failure path above does not unlink a
    // file at this path.
    m_strPath = strPath;
    m_thread = std::thread([this] { AcceptLoop(); });
    LogLine(eLogSDK, u"CAutomationServer::Start", u"Listening at %s", CWString::FromUtf8(strPath));
    return true;
}

bool CAutomationServer::CImpl::IsPeerAllowed(int fd) const
{
    ucred credentials = {};
    socklen_t nSize = sizeof credentials;
    // The kernel supplies these credentials, not the client. A failed query counts as a refusal.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &nSize) != 0)
        return false;
    return credentials.uid == ::geteuid();
}

void CAutomationServer::CImpl::AcceptLoop()
{
    for (;;) {
        pollfd afd[2] = {{m_fdListen, POLLIN, 0}, {m_afdWake[0], POLLIN, 0}};
        if (::poll(afd, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The wake pipe is looked at before the listener, so a stop wins over a client that is
        // waiting. The byte stays unread, as the thread ends here.
        if (afd[1].revents)
            return;
        const int fd = ::accept4(m_fdListen, nullptr, nullptr, SOCK_CLOEXEC);
        // A socket that no longer listens stays readable: waiting again would spin.
        if (fd < 0 && errno == EINVAL)
            return;
        if (fd < 0)
            continue;
        if (!IsPeerAllowed(fd)) {
            LogLine(eLogSDK, u"CAutomationServer::Accept", u"Closed a connection of another user");
            ::close(fd);
            continue;
        }
        const timeval timeout = {kSendTimeoutSeconds, 0};
        (void)::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        auto spConnection = std::make_shared<CServerConnection>(fd, m_fnMakeRoot, m_fnPoster, m_spObjects);
        // Held to the end of this pass, so Stop cannot take a connection from the list before its
        // thread has started.
        std::lock_guard lock(m_mutex);
        // Finished connections leave the list here.
        std::erase_if(m_aConnections, [](const auto& sp) {
            if (!sp->IsFinished())
                return false;
            // A finished reader has at most its last steps to go, so this join is short. It is
            // needed before the list drops what may be the last reference.
            sp->Join();
            return true;
        });
        m_aConnections.push_back(spConnection);
        spConnection->Start();
    }
}

void CAutomationServer::CImpl::Stop()
{
    // The accept thread is woken and joined first; after that no connection can be added behind
    // the swap below.
    if (m_afdWake[1] >= 0)
        (void)!::write(m_afdWake[1], "x", 1);
    if (m_thread.joinable())
        m_thread.join();
    std::vector<std::shared_ptr<CServerConnection>> aConnections;
    {
        // The list is taken out under the lock and worked through without it. The tasks run below
        // may ask for the connection count, which takes the same lock.
        std::lock_guard lock(m_mutex);
        aConnections.swap(m_aConnections);
    }
    for (const auto& sp : aConnections)
        sp->Shutdown();
    // A connection may wait for a call that the UI thread has yet to run: on the UI thread,
    // run its tasks meanwhile.
    for (const auto& sp : aConnections) {
        // On another thread this loop is skipped and Join alone waits, while the UI thread runs
        // the pending calls itself. The short sleep keeps the wait from using a full core.
        while (!sp->IsFinished() && IsUiThread()) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sp->Join();
    }
    // Setting the descriptors to -1 and clearing the path makes a second Stop harmless, such as
    // the destructor's after an explicit one.
    for (int& fd : m_afdWake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    if (m_fdListen >= 0)
        ::close(m_fdListen);
    m_fdListen = -1;
    if (!m_strPath.empty())
        ::unlink(m_strPath.c_str());
    m_strPath.clear();
}

CAutomationServer::CAutomationServer(FAutomationRootMaker fnMakeRoot, FAutomationPoster fnPoster)
    : m_spImpl(std::make_unique<CImpl>(std::move(fnMakeRoot), std::move(fnPoster)))
{
}

CAutomationServer::~CAutomationServer()
{
    Stop();
}

bool CAutomationServer::Start(const std::string& strSocketPath)
{
    return m_spImpl->Start(strSocketPath);
}

void CAutomationServer::Stop()
{
    m_spImpl->Stop();
}

void CAutomationServer::CloseForExit()
{
    CImpl& impl = *m_spImpl;
    // Shutting the listener down wakes the poll, and accept4 then fails with EINVAL, which ends
    // AcceptLoop without the wake pipe.
    if (impl.m_fdListen >= 0)
        ::shutdown(impl.m_fdListen, SHUT_RDWR);
    // The listener sees its socket closed and ends at once; it runs no calls to wait for.
    if (impl.m_thread.joinable() && impl.m_thread.get_id() != std::this_thread::get_id())
        impl.m_thread.join();
    if (!impl.m_strPath.empty())
        ::unlink(impl.m_strPath.c_str());
    std::lock_guard lock(impl.m_mutex);
    for (const auto& sp : impl.m_aConnections)
        sp->Shutdown();
    // The process ends without waiting for connections, but leaves none of their threads unjoined.
    for (const auto& sp : impl.m_aConnections)
        sp->JoinOrLetGo();
}

bool CAutomationServer::IsRunning() const
{
    return m_spImpl->m_fdListen >= 0;
}

size_t CAutomationServer::GetConnectionCount() const
{
    std::lock_guard lock(m_spImpl->m_mutex);
    // Finished connections stay in the list until the next client is accepted or the server stops,
    // so they are left out of the count.
    size_t nCount = 0;
    for (const auto& sp : m_spImpl->m_aConnections)
        nCount += sp->IsFinished() ? 0 : 1;
    return nCount;
}

namespace {
std::unique_ptr<CAutomationServer> s_spProgramServer;
}

CAutomationServer* GetAutomationServer()
{
    return s_spProgramServer.get();
}

bool StartProgramAutomationServer(FAutomationRootMaker fnMakeRoot)
{
    // A server that already runs is kept and counts as success; the new root maker is then
    // dropped.
    if (s_spProgramServer)
        return true;
    auto spServer = std::make_unique<CAutomationServer>(std::move(fnMakeRoot));
    // The server becomes the program's only after it listens. A failed one is destroyed on return,
    // so a later call can try again.
    if (!spServer->Start(GetAutomationSocketPath()))
        return false;
    s_spProgramServer = std::move(spServer);
    return true;
}

void CloseProgramAutomationServerForExit()
{
    // The server object itself stays, so a pointer from GetAutomationServer remains valid after
    // the close.
    if (s_spProgramServer)
        s_spProgramServer->CloseForExit();
}
