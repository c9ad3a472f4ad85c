// Our remote-control plug-in for Linux remotes: it reads the button lines of lircd's socket
// ($LIRC_SOCKET_PATH, else "/var/run/lirc/lircd") and reports each as the code
// "<remote>:<button>" with the milliseconds since the previous one. lircd counts a held
// button's repeats itself; we report every line and leave repeats to the host's anti-repeat.
// Built against the plug-in ABI and the COM headers only; registered as "LIRC".

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/ClassFactory.h"
#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "system/modules/ComPluginAbi.h"
#include "system/modules/RemotePluginAbi.h"

namespace {

constexpr CLSID kLircClsid = {0x6B0E3C51, 0x8D2A, 0x4F17, {0xA4, 0x3E, 0x19, 0x7C, 0x5D, 0x20, 0x8B, 0x61}};
constexpr const IID& kLircEventsIid = IID_IRemotePluginEvents;
// The text form of kLircClsid. Change both together: registration hands out the two forms, and
// DllGetClassObject compares the binary one.
constexpr char kLircClsidText[] = "{6B0E3C51-8D2A-4F17-A43E-197C5D208B61}";
constexpr char kLircControlIidText[] = "{6B0E3C52-8D2A-4F17-A43E-197C5D208B61}";
constexpr char kLircEventsIidText[] = "{6B0E3C53-8D2A-4F17-A43E-197C5D208B61}";
constexpr char kPluginName[] = "LIRC";
constexpr char kDefaultSocket[] = "/var/run/lirc/lircd";
// Bounds the unfinished line that Read carries from one socket read to the next.
constexpr size_t kMaxLine = 1024;

// Counts CLircRemote objects from constructor to destructor; DllCanUnloadNow looks at it.
std::atomic<int> g_nLiveObjects{0};

std::u16string ToUtf16(const std::string& str)
{
    // lircd's names are ASCII; anything else is kept byte by byte.
    return std::u16string(str.begin(), str.end());
}

// Cuts the text to cch - 1 units and always ends it with a zero: with cch 8, "Cannot reach"
// becomes "Cannot " and the zero. A null or empty buffer is left alone, so callers need not check.
void CopyText(const std::string& str, char16_t* psz, uint32_t cch)
{
    if (!psz || cch == 0)
        return;
    const std::u16string strWide = ToUtf16(str);
    const size_t n = std::min<size_t>(strWide.size(), cch - 1);
    std::memcpy(psz, strWide.data(), n * sizeof(char16_t));
    psz[n] = 0;
}

// "<code> <repeat> <button> <remote>": the code text, or empty for any other line.
std::string ParseButtonLine(const std::string& strLine)
{
    // Each array is one larger than the width in the format below, which leaves room for the zero
    // sscanf adds. The line "00f4 00 KEY_UP mceusb" gives "mceusb:KEY_UP"; with fewer than four
    // words the result is empty.
    char szCode[65] = {}, szRepeat[17] = {}, szButton[257] = {}, szRemote[257] = {};
    if (std::sscanf(strLine.c_str(), "%64s %16s %256s %256s", szCode, szRepeat, szButton, szRemote) != 4)
        return {};
    return std::string(szRemote) + ":" + szButton;
}

// The event connection: sinks are called from the reader thread, advised on the host's.
class CLircEventPoint final : public CComObject<IConnectionPoint> {
public:
    explicit CLircEventPoint(IConnectionPointContainer* pContainer) : m_pContainer(pContainer) {}

    HRESULT GetConnectionInterface(IID* pIID) override
    {
        *pIID = kLircEventsIid;
        return S_OK;
    }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override
    {
        *ppCPC = m_pContainer;
        // The returned pointer carries a reference that the caller must release.
        m_pContainer->AddRef();
        return S_OK;
    }
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override
    {
        void* pEvents = nullptr;
        // The reference from QueryInterface is the one the list keeps; Unadvise or ReleaseSinks
        // gives it back.
        if (!pUnkSink || FAILED(pUnkSink->QueryInterface(kLircEventsIid, &pEvents)) || !pEvents)
            return CONNECT_E_CANNOTCONNECT;
        std::lock_guard lock(m_mutex);
        // Cookies count up from 1, so a removed one is not handed out again until the counter
        // wraps. A sink advised twice gets two cookies and two calls for each code.
        m_aSinks.push_back({static_cast<IRemotePluginEvents*>(pEvents), m_nNextCookie});
        *pdwCookie = m_nNextCookie++;
        return S_OK;
    }
    HRESULT Unadvise(DWORD dwCookie) override
    {
        // The sink is unlinked under the lock but released after it: Release may run the sink's
        // own code, and a call from there back into this object would block on the held mutex.
        IRemotePluginEvents* pSink = nullptr;
        {
            std::lock_guard lock(m_mutex);
            for (auto it = m_aSinks.begin(); it != m_aSinks.end(); ++it) {
                if (it->nCookie == dwCookie) {
                    pSink = it->pSink;
                    m_aSinks.erase(it);
                    break;
                }
            }
        }
        if (!pSink)
            return CONNECT_E_NOCONNECTION;
        pSink->Release();
        return S_OK;
    }
    HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    void Fire(const std::u16string& strCode, int32_t nElapsedMs)
    {
        // A snapshot, with a reference on each sink, lets OnCode run without the mutex, so a sink
        // may call Advise or Unadvise from inside it. A sink removed meanwhile can still get this
        // one code, but its object stays alive until the Release below.
        std::vector<IRemotePluginEvents*> aSinks;
        {
            std::lock_guard lock(m_mutex);
            for (const SSink& sink : m_aSinks) {
                sink.pSink->AddRef();
                aSinks.push_back(sink.pSink);
            }
        }
        for (IRemotePluginEvents* pSink : aSinks) {
            (void)pSink->OnCode(strCode.c_str(), nElapsedMs);
            pSink->Release();
        }
    }
    void ReleaseSinks()
    {
        // The swap empties the list under the lock, so each reference is given back once and the
        // Release calls run outside it.
        std::vector<SSink> aSinks;
        {
            std::lock_guard lock(m_mutex);
            aSinks.swap(m_aSinks);
        }
        for (const SSink& sink : aSinks)
            sink.pSink->Release();
    }

private:
    struct SSink {
        IRemotePluginEvents* pSink;
        DWORD nCookie;
    };
    // Held without AddRef: the plug-in owns a reference to this point, and a counted one back
    // would keep both alive for good.
    IConnectionPointContainer* m_pContainer; // the plug-in, which outlives its point's use
    std::mutex m_mutex;
    std::vector<SSink> m_aSinks;
    DWORD m_nNextCookie = 1;
};

class CLircRemote final : public CComObject<IRemotePlugin, IConnectionPointContainer> {
public:
    CLircRemote() : m_pPoint(new CLircEventPoint(this)) { ++g_nLiveObjects; }

    HRESULT Start(int32_t* pnError, char16_t* pszError, uint32_t cchError) override
    {
        // Makes a second Start a restart: the old reader is joined and its descriptors are closed
        // before Connect overwrites them.
        Stop();
        const char* pszPath = std::getenv("LIRC_SOCKET_PATH");
        // A variable that is set but empty counts as unset.
        const std::string strPath = pszPath && *pszPath ? pszPath : kDefaultSocket;
        const int nError = Connect(strPath);
        if (pnError)
            *pnError = nError;
        if (nError != 0) {
            CopyText("Cannot reach lircd at " + strPath + ": " + std::strerror(nError), pszError, cchError);
            return E_FAIL;
        }
        // Started only once both descriptors are in place, since the reader uses them without a
        // lock.
        m_thread = std::thread([this] { Read(); });
        return S_OK;
    }
    HRESULT Stop() override
    {
        if (m_thread.joinable()) {
            // An eventfd takes an 8-byte integer; a count of 1 makes it readable, which wakes the
            // poll in Read that has no timeout.
            const uint64_t nOne = 1;
            (void)!write(m_nStopEvent, &nOne, sizeof(nOne));
            // The join comes before the closing below; otherwise the reader could still use a
            // closed descriptor, or one whose number had been given to another file.
            m_thread.join();
        }
        // The -1 marks a closed descriptor, so Stop can be called repeatedly, without a Start, or
        // by Connect when only one of the two was opened.
        for (int* pnFile : {&m_nSocket, &m_nStopEvent}) {
            if (*pnFile >= 0)
                close(*pnFile);
            *pnFile = -1;
        }
        return S_OK;
    }
    HRESULT Configure() override { return S_OK; }

    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        if (!ppCP)
            return E_POINTER;
        *ppCP = nullptr;
        if (riid != kLircEventsIid)
            return CONNECT_E_NOCONNECTION;
        m_pPoint->AddRef();
        *ppCP = m_pPoint;
        return S_OK;
    }

protected:
    ~CLircRemote() override
    {
        // The order matters: once Stop has joined the reader, no Fire can be running, and only
        // then may the sinks and the point be released.
        Stop();
        m_pPoint->ReleaseSinks();
        m_pPoint->Release();
        --g_nLiveObjects;
    }

private:
    // 0 when connected; else the errno.
    int Connect(const std::string& strPath)
    {
        sockaddr_un address{};
        // The test is >= because the zero at the end needs a place too: with the 108 bytes of
        // Linux, 107 characters fit and 108 do not.
        if (strPath.size() >= sizeof(address.sun_path))
            return ENAMETOOLONG;
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, strPath.c_str(), strPath.size() + 1);
        m_nSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_nStopEvent = eventfd(0, EFD_CLOEXEC);
        if (m_nSocket < 0 || m_nStopEvent < 0 ||
            connect(m_nSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
            // Saved before Stop, whose close calls may change errno. EIO stands in for a zero,
            // because 0 would tell Start that the connection is up.
            const int nError = errno ? errno : EIO;
            Stop();
            return nError;
        }
        return 0;
    }

    void Read()
    {
        // Keeps the bytes after the last newline, so a line split over two reads is put together
        // again.
        std::string strPending;
        // Lives outside the loop, as a reply may span several reads.
        bool bInReply = false;
        for (;;) {
            pollfd afds[2] = {{m_nSocket, POLLIN, 0}, {m_nStopEvent, POLLIN, 0}};
            // Sleeps without a timeout until lircd sends something or Stop signals; a signal
            // handler's interruption just starts the wait again.
            if (poll(afds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // Tested before the socket, so a stop wins even while button lines keep coming.
            if (afds[1].revents)
                return;
            char achBuffer[512];
            const ssize_t nRead = read(m_nSocket, achBuffer, sizeof(achBuffer));
            if (nRead <= 0)
                return; // lircd went away: the plug-in stays started but silent
            strPending.append(achBuffer, static_cast<size_t>(nRead));
            size_t nEnd = 0;
            while ((nEnd = strPending.find('\n')) != std::string::npos) {
                const std::string strLine = strPending.substr(0, nEnd);
                strPending.erase(0, nEnd + 1);
                // Replies to commands ("BEGIN" ... "END") are no buttons.
                if (strLine == "BEGIN")
                    bInReply = true;
                else if (strLine == "END")
                    bInReply = false;
                else if (!bInReply)
                    Report(ParseButtonLine(strLine));
            }
            // All complete lines are gone by now, so this measures only an unfinished one and
            // keeps a sender without newlines from growing the buffer.
            if (strPending.size() > kMaxLine)
                strPending.clear();
        }
    }

    void Report(const std::string& strCode)
    {
        // Lines that are no button also leave m_lastCode untouched, so they do not shorten the
        // next interval.
        if (strCode.empty())
            return;
        const auto now = std::chrono::steady_clock::now();
        // The first code has no predecessor and reports the largest value, as does any gap above
        // it (about 24.8 days). Two codes 250 ms apart report 250.
        int32_t nElapsedMs = INT32_MAX;
        if (m_bHadCode) {
            const auto nMs = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastCode).count();
            nElapsedMs = nMs > INT32_MAX ? INT32_MAX : static_cast<int32_t>(nMs);
        }
        // Touched only on the reader thread, so no lock is needed. Stop does not reset it: the
        // first code after a restart is measured from the last one before.
        m_bHadCode = true;
        m_lastCode = now;
        m_pPoint->Fire(ToUtf16(strCode), nElapsedMs);
    }

    CLircEventPoint* m_pPoint;
    int m_nSocket = -1;
    int m_nStopEvent = -1;
    std::thread m_thread;
    bool m_bHadCode = false;
    std::chrono::steady_clock::time_point m_lastCode;
};

CStaticClassFactory<CLircRemote> g_factory;

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID* pClsid, const IID* pIid,
                                                                            void** ppv)
{
    if (!pClsid || !(*pClsid == kLircClsid))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(*pIid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer(const SComPluginRegistrar* pRegistrar)
{
    // A smaller cbSize means a structure without all the fields used below, so it is refused
    // before any of them is read.
    if (!pRegistrar || pRegistrar->cbSize < sizeof(SComPluginRegistrar))
        return E_INVALIDARG;
    void* pContext = pRegistrar->pContext;
    const char* pszCategory = "RemoteControl";
    // The chain stops at the first call that fails, and the result is then E_FAIL.
    const bool bDone = pRegistrar->RegisterClass(pContext, &kLircClsid) &&
                       pRegistrar->SetEntryText(pContext, pszCategory, kPluginName, "CLSID", kLircClsidText) &&
                       pRegistrar->SetEntryText(pContext, pszCategory, kPluginName, "IID", kLircControlIidText) &&
                       pRegistrar->SetEntryText(pContext, pszCategory, kPluginName, "EIID", kLircEventsIidText) &&
                       pRegistrar->SetEntryText(pContext, pszCategory, kPluginName, "Path",
                                                pRegistrar->pszModulePath) &&
                       pRegistrar->SetEntryText(pContext, pszCategory, kPluginName, "Version", "1.0") &&
                       pRegistrar->SetEntryText(pContext, pszCategory, kPluginName, "Company", "Halvora") &&
                       pRegistrar->SetEntryText(pContext, pszCategory, kPluginName, "URL", "https://www.lirc.org/") &&
                       pRegistrar->SetEntryInt(pContext, pszCategory, kPluginName, "Configurable", 0) &&
                       pRegistrar->SetEntryInt(pContext, pszCategory, kPluginName, "IVersion", 2);
    return bDone ? S_OK : E_FAIL;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return g_nLiveObjects == 0 ? S_OK : S_FALSE;
}
