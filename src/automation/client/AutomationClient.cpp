/*
 * Turns calls on IDispatch objects into request frames on a Unix socket and the replies back into
 * results. CAutomationClient makes the connection, CCore owns the socket and its reader thread,
 * and a CRemoteDispatch stands for one server object by its id. A caller takes a request number,
 * writes a frame under it and blocks in CCore::Call until the reader thread hands over the reply
 * with that number; event frames go to the handler of their cookie instead. Proxies share
 * ownership of the core, so it outlives a closed client for as long as one is held.
 */
#include "automation/client/AutomationClient.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "automation/client/AutomationPaths.h"
#include "platform/com/ComObject.h"
#include "platform/com/WireFrame.h"

extern char** environ;

namespace {

// Only proxies of this library answer it: the way from a dispatch pointer to its id.
constexpr IID kIidRemoteSelf = {0x2F6B1C3D, 0x9A4E, 0x4B7F, {0x8C, 0x21, 0x5D, 0x93, 0x0E, 0x47, 0xA6, 0x18}};

int ConnectTo(const std::string& strPath)
{
    sockaddr_un address = {};
    // The path must fit with its terminating zero: where sun_path has 108 bytes, 107 characters
    // are the most. The copy below leaves the last byte alone, which is already zero from the
    // initialisation.
    if (strPath.empty() || strPath.size() >= sizeof address.sun_path)
        return -1;
    // Close-on-exec keeps the connection from being inherited by programs this process starts.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, strPath.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// One connection, shared by the client and its proxies. m_mutex guards the waiting calls and the
// handlers, m_mutexSend only the writing of frames, so a slow write does not keep the reader
// thread from completing other calls.
class CAutomationClient::CCore : public std::enable_shared_from_this<CCore> {
public:
    explicit CCore(int fd) : m_fd(fd) {}
    ~CCore() { ::close(m_fd); }

    void Start()
    {
        // The thread works on a bare this and holds no share of the core, so the core has to live
        // until ReadLoop ends.
        m_thread = std::thread([this] { ReadLoop(); });
    }
    // Shutting the socket down wakes the reader out of its read. The descriptor itself is closed
    // only in the destructor, so its number cannot be reused while a thread still works with it. A
    // thread cannot join itself, hence the check of the thread id.
    void Close()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
            m_thread.join();
    }
    // Turns false when the reader loop ends; a failed write alone does not change it.
    bool IsOpen() const { return !m_bClosed.load(); }

    // Threads asking at once get different numbers: 1, 2, 3 and so on, back to 0 after 4294967295.
    uint32_t NextRequest() { return m_nNextRequest++; }
    // Sends the frame and waits for the reply to its request; an error frame's HRESULT (or
    // RPC_E_DISCONNECTED) when there is none.
    HRESULT Call(uint32_t nRequest, const std::string& strFrame, std::string& strReply);

    CComPtr<IDispatch> MakeProxy(uint32_t nId);
    void SetEventHandler(uint32_t nCookie, FAutomationEventHandler fnHandler)
    {
        std::lock_guard lock(m_mutex);
        m_mapHandlers[nCookie] = std::move(fnHandler);
    }
    void RemoveEventHandler(uint32_t nCookie)
    {
        std::lock_guard lock(m_mutex);
        m_mapHandlers.erase(nCookie);
    }

private:
    void ReadLoop();
    void DeliverEvent(CWireReader& reader);

    const int m_fd;
    std::thread m_thread;
    std::atomic<uint32_t> m_nNextRequest{1};
    std::atomic<bool> m_bClosed{false};
    std::mutex m_mutex;
    std::mutex m_mutexSend;
    // The calls in flight by request number. Destroying an entry without a value breaks its
    // promise, and that wakes the caller too.
    std::map<uint32_t, std::promise<std::string>> m_mapWaiting;
    std::map<uint32_t, FAutomationEventHandler> m_mapHandlers;
};

// An object of the server: its calls go over the connection.
class CRemoteDispatch final : public CComObject<IDispatch> {
public:
    CRemoteDispatch(std::shared_ptr<CAutomationClient::CCore> spCore, uint32_t nId)
        : m_spCore(std::move(spCore)), m_nId(nId)
    {
    }
    // Blocks the thread that drops the last reference until the server has answered or the
    // connection ends. The outcome is ignored, as a destructor has nobody to report it to.
    ~CRemoteDispatch() override
    {
        if (!m_spCore->IsOpen())
            return;
        const uint32_t nRequest = m_spCore->NextRequest();
        CWireWriter writer(eWireRelease, nRequest);
        writer.U32(m_nId);
        std::string strReply;
        (void)m_spCore->Call(nRequest, writer.Finish(), strReply);
    }

    uint32_t GetId() const { return m_nId; }

    HRESULT GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo)
            return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return DISP_E_BADINDEX; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override
    {
        if (!rgszNames || !rgDispId || cNames == 0)
            return E_INVALIDARG;
        const uint32_t nRequest = m_spCore->NextRequest();
        CWireWriter writer(eWireGetIds, nRequest);
        writer.U32(m_nId);
        writer.Text(CWString(rgszNames[0]));
        std::string strReply;
        HRESULT hr = m_spCore->Call(nRequest, writer.Finish(), strReply);
        if (FAILED(hr))
            return hr;
        CWireReader reader(strReply.data(), strReply.size());
        // Two results are kept apart here: the one from Call tells whether a reply came, this one
        // is the server's own answer. IsGood is asked after both reads, so a reply that is too
        // short gives E_UNEXPECTED.
        hr = reader.I32();
        rgDispId[0] = reader.I32();
        return reader.IsGood() ? hr : E_UNEXPECTED;
    }
    HRESULT Invoke(DISPID nId, REFIID, LCID, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult, EXCEPINFO* pExcepInfo,
                   UINT*) override;

protected:
    // Hands out the IDispatch pointer, because GetObjectId casts the void pointer back through
    // exactly that type.
    void* QueryExtraInterface(REFIID riid) override
    {
        return riid == kIidRemoteSelf ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    std::shared_ptr<CAutomationClient::CCore> m_spCore;
    const uint32_t m_nId;
};

HRESULT CRemoteDispatch::Invoke(DISPID nId, REFIID, LCID, WORD wFlags, DISPPARAMS* pParams, VARIANT* pResult,
                                EXCEPINFO* pExcepInfo, UINT*)
{
    const uint32_t nRequest = m_spCore->NextRequest();
    CWireWriter writer(eWireInvoke, nRequest);
    writer.U32(m_nId);
    writer.I32(nId);
    writer.U16(wFlags);
    const UINT nArgs = pParams ? pParams->cArgs : 0;
    writer.U32(nArgs);
    // With three arguments, i = 0 takes rgvarg[2], the first in call order, and i = 2 takes
    // rgvarg[0]. An argument that cannot be written ends the call before anything is sent.
    for (UINT i = 0; i < nArgs; ++i) {
        // Call order on the wire; DISPPARAMS holds the arguments last-first.
        const HRESULT hr = writer.Variant(pParams->rgvarg[nArgs - 1 - i], &CAutomationClient::GetObjectId);
        if (FAILED(hr))
            return hr;
    }
    std::string strReply;
    HRESULT hr = m_spCore->Call(nRequest, writer.Finish(), strReply);
    if (FAILED(hr))
        return hr;
    CWireReader reader(strReply.data(), strReply.size());
    hr = reader.I32();
    CVariant result;
    auto spCore = m_spCore;
    // Objects in the result arrive as ids and become proxies on the same connection; Detach passes
    // the new reference on to the variant. The value is kept in a local until the whole reply has
    // been read, so a broken reply leaves pResult untouched.
    const HRESULT hrValue = reader.Variant(result, [spCore](uint32_t nObject, IDispatch** pp) {
        *pp = spCore->MakeProxy(nObject).Detach();
        return S_OK;
    });
    const CWString strError = reader.Text();
    if (FAILED(hrValue) || !reader.IsGood())
        return E_UNEXPECTED;
    if (hr == DISP_E_EXCEPTION && pExcepInfo) {
        *pExcepInfo = {};
        pExcepInfo->bstrDescription = AllocSysString(strError);
    }
    // Ownership moves to the caller. The old content is overwritten without being cleared, so
    // pResult should come in empty.
    if (pResult)
        *pResult = result.Detach();
    return hr;
}

// Registers the request before sending it, because the reply can arrive before the write returns.
// The closed flag is tested under the lock ReadLoop holds when it sets the flag and clears the
// map: a call either sees the flag or has its entry cleared, and so never waits on a connection
// already gone.
HRESULT CAutomationClient::CCore::Call(uint32_t nRequest, const std::string& strFrame, std::string& strReply)
{
    std::future<std::string> future;
    {
        std::lock_guard lock(m_mutex);
        if (m_bClosed)
            return RPC_E_DISCONNECTED;
        future = m_mapWaiting[nRequest].get_future();
    }
    bool bSent = false;
    {
        std::lock_guard lock(m_mutexSend);
        bSent = WriteWireFrame(m_fd, strFrame);
    }
    // No reply can be expected for a frame that was not sent, so the entry is taken out again.
    if (!bSent) {
        std::lock_guard lock(m_mutex);
        m_mapWaiting.erase(nRequest);
        return RPC_E_DISCONNECTED;
    }
    // A future_error here is the broken promise left when ReadLoop clears the map.
    try {
        strReply = future.get();
    } catch (const std::future_error&) {
        return RPC_E_DISCONNECTED;
    }
    CWireReader reader(strReply.data(), strReply.size());
    if (reader.GetKind() == eWireError)
        return static_cast<HRESULT>(reader.I32());
    return S_OK;
}

void CAutomationClient::CCore::ReadLoop()
{
    for (;;) {
        std::string strPayload;
        const EWireReadResult eResult = ReadWireFrame(m_fd, strPayload);
        if (eResult == EWireReadResult::Closed)
            break;
        if (eResult == EWireReadResult::TooLarge)
            continue;
        CWireReader reader(strPayload.data(), strPayload.size());
        if (reader.GetKind() == eWireEvent) {
            DeliverEvent(reader);
            continue;
        }
        // The value is set and the entry erased under one lock; the waiting future keeps the value
        // alive after its promise is gone.
        std::lock_guard lock(m_mutex);
        auto it = m_mapWaiting.find(reader.GetRequest());
        if (it == m_mapWaiting.end())
            continue; // an error about a frame nobody waits for
        it->second.set_value(strPayload);
        m_mapWaiting.erase(it);
    }
    std::lock_guard lock(m_mutex);
    m_bClosed = true;
    m_mapWaiting.clear(); // the waiting calls learn the connection is gone
}

// Runs on the reader thread, the one that completes waiting calls, so a handler that itself waits
// for a reply would hold up the thread that has to deliver it.
void CAutomationClient::CCore::DeliverEvent(CWireReader& reader)
{
    const uint32_t nCookie = reader.U32();
    const DISPID nId = reader.I32();
    const uint32_t nArgs = reader.U32();
    std::vector<CVariant> aArgs;
    for (uint32_t i = 0; i < nArgs && reader.IsGood(); ++i) {
        CVariant arg;
        // No resolver is given, so no proxies are made for event arguments. One unreadable
        // argument drops the whole event.
        if (FAILED(reader.Variant(arg, {})))
            return;
        aArgs.push_back(arg);
    }
    // The handler is copied under the lock and called outside it, so it may add or remove handlers
    // without a deadlock. An event already copied can therefore still run just after its handler
    // was removed.
    FAutomationEventHandler fnHandler;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_mapHandlers.find(nCookie);
        if (it == m_mapHandlers.end())
            return;
        fnHandler = it->second;
    }
    fnHandler(nId, aArgs);
}

// shared_from_this needs a core that is already held by a shared_ptr, as the one from Connect is.
CComPtr<IDispatch> CAutomationClient::CCore::MakeProxy(uint32_t nId)
{
    return CComPtr<IDispatch>::Adopt(new CRemoteDispatch(shared_from_this(), nId));
}

// ---- CAutomationClient

CAutomationClient::CAutomationClient() = default;

CAutomationClient::~CAutomationClient()
{
    Close();
}

// The earlier connection is closed first, so it is lost even when the new one fails; proxies from
// it then answer RPC_E_DISCONNECTED.
bool CAutomationClient::Connect(const std::string& strSocketPath)
{
    Close();
    const int fd = ConnectTo(strSocketPath);
    if (fd < 0)
        return false;
    m_spCore = std::make_shared<CCore>(fd);
    m_spCore->Start();
    return true;
}

bool CAutomationClient::ConnectOrStart(std::chrono::milliseconds patience)
{
    const std::string strSocket = GetAutomationSocketPath();
    if (Connect(strSocket))
        return true;
    const std::string strProgram = ReadAutomationRecord();
    if (strProgram.empty())
        return false;
    std::string strSwitch = "/Automation";
    char* apszArgs[] = {const_cast<char*>(strProgram.c_str()), strSwitch.data(), nullptr};
    // The program runs on its own: it does not write into the caller's output.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t nPid = 0;
    const int nError = posix_spawn(&nPid, strProgram.c_str(), &actions, nullptr, apszArgs, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (nError != 0)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    // Tries about every 50 ms, so a patience of 1000 ms gives some 20 attempts, and a patience of
    // 0 none after the start. When time runs out the started program is left running.
    while (std::chrono::steady_clock::now() < deadline) {
        if (Connect(strSocket))
            return true;
        // The program ended before it listened.
        int nStatus = 0;
        // With WNOHANG the call returns 0 while the program still runs, and its process id once it
        // has ended, which also collects its exit status.
        if (waitpid(nPid, &nStatus, WNOHANG) == nPid)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The core's Close joins the reader before this share is dropped, since destroying a thread object
// that is still joinable ends the process.
void CAutomationClient::Close()
{
    if (m_spCore)
        m_spCore->Close();
    m_spCore.reset();
}

bool CAutomationClient::IsConnected() const
{
    return m_spCore && m_spCore->IsOpen();
}

HRESULT CAutomationClient::GetRoot(CComPtr<IDispatch>& spRoot)
{
    if (!m_spCore)
        return RPC_E_DISCONNECTED;
    const uint32_t nRequest = m_spCore->NextRequest();
    CWireWriter writer(eWireGetRoot, nRequest);
    std::string strReply;
    HRESULT hr = m_spCore->Call(nRequest, writer.Finish(), strReply);
    if (FAILED(hr))
        return hr;
    CWireReader reader(strReply.data(), strReply.size());
    hr = reader.I32();
    const uint32_t nId = reader.U32();
    // Id 0 stands for no object, so a success that carries it is turned into E_FAIL, while a
    // failure code from the server is kept.
    if (FAILED(hr) || nId == 0)
        return FAILED(hr) ? hr : E_FAIL;
    spRoot = m_spCore->MakeProxy(nId);
    return S_OK;
}

// The returned bytes are not compared; success says only that a reply came back that was no error
// frame.
HRESULT CAutomationClient::Echo(const std::string& strBytes)
{
    if (!m_spCore)
        return RPC_E_DISCONNECTED;
    const uint32_t nRequest = m_spCore->NextRequest();
    CWireWriter writer(eWireEcho, nRequest);
    writer.Bytes(strBytes.data(), strBytes.size());
    std::string strReply;
    return m_spCore->Call(nRequest, writer.Finish(), strReply);
}

HRESULT CAutomationClient::Advise(IDispatch* pObject, FAutomationEventHandler fnHandler, uint32_t* pnCookie)
{
    const uint32_t nObject = GetObjectId(pObject);
    if (!m_spCore || nObject == 0)
        return E_INVALIDARG;
    const uint32_t nRequest = m_spCore->NextRequest();
    CWireWriter writer(eWireAdvise, nRequest);
    writer.U32(nObject);
    std::string strReply;
    HRESULT hr = m_spCore->Call(nRequest, writer.Finish(), strReply);
    if (FAILED(hr))
        return hr;
    CWireReader reader(strReply.data(), strReply.size());
    hr = reader.I32();
    const uint32_t nCookie = reader.U32();
    if (SUCCEEDED(hr)) {
        m_spCore->SetEventHandler(nCookie, std::move(fnHandler));
        if (pnCookie)
            *pnCookie = nCookie;
    }
    return hr;
}

HRESULT CAutomationClient::Unadvise(IDispatch* pObject, uint32_t nCookie)
{
    if (!m_spCore)
        return RPC_E_DISCONNECTED;
    // Removed before the server is asked, so later events find no handler even when the request
    // fails.
    m_spCore->RemoveEventHandler(nCookie);
    const uint32_t nRequest = m_spCore->NextRequest();
    CWireWriter writer(eWireUnadvise, nRequest);
    writer.U32(GetObjectId(pObject));
    writer.U32(nCookie);
    std::string strReply;
    HRESULT hr = m_spCore->Call(nRequest, writer.Finish(), strReply);
    if (FAILED(hr))
        return hr;
    CWireReader reader(strReply.data(), strReply.size());
    return reader.I32();
}

CComPtr<IDispatch> CAutomationClient::GetObjectById(uint32_t nId)
{
    return m_spCore && nId != 0 ? m_spCore->MakeProxy(nId) : nullptr;
}

uint32_t CAutomationClient::GetObjectId(IDispatch* pObject)
{
    void* pv = nullptr;
    if (!pObject || FAILED(pObject->QueryInterface(kIidRemoteSelf, &pv)) || !pv)
        return 0;
    auto* pRemote = static_cast<CRemoteDispatch*>(static_cast<IDispatch*>(pv));
    const uint32_t nId = pRemote->GetId();
    // QueryInterface added a reference, which is given back once the id has been read.
    pRemote->Release();
    return nId;
}

HRESULT InvokeByName(IDispatch* pObject, const CWString& strMember, WORD wFlags, const std::vector<CVariant>& aArgs,
                     VARIANT* pResult)
{
    DISPID nId = DISPID_UNKNOWN;
    HRESULT hr = GetDispatchId(pObject, strMember, &nId);
    if (FAILED(hr))
        return hr;
    return InvokeDispatch(pObject, nId, wFlags, aArgs.data(), static_cast<UINT>(aArgs.size()), pResult);
}
