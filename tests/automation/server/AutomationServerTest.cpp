// The automation server over a real socket in the test's home, with calls run on the
// connection's own thread: frames that cannot be read get error replies and the connection
// goes on; the socket is the user's alone; objects and events travel; a client that goes
// releases its objects.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "automation/client/AutomationClient.h"
#include "automation/objects/ZNAutomation.h"
#include "automation/server/AutomationServer.h"
#include "platform/com/WireFrame.h"
#include "support/HalvoraTest.h"

namespace {

// A raw connection that writes frames byte by byte as a faulty client would.
class CRawConnection {
public:
    // The result of the connection is kept and not asserted, because one test expects to be
    // refused.
    explicit CRawConnection(const std::string& strPath)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, strPath.c_str(), sizeof address.sun_path - 1);
        m_bConnected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~CRawConnection() { ::close(m_fd); }

    bool IsConnected() const { return m_bConnected; }
    bool Write(const std::string& strBytes) { return WriteWireFrame(m_fd, strBytes); }
    // A payload with its length in front.
    bool WritePayload(const std::string& strPayload)
    {
        std::string strFrame(4, '\0');
        // The length goes lowest byte first: 258 bytes become 02 01 00 00.
        for (int i = 0; i < 4; ++i)
            strFrame[i] = static_cast<char>(strPayload.size() >> (8 * i));
        return Write(strFrame + strPayload);
    }
    // Blocks until a frame comes. A closed connection or a failed read gives an empty string,
    // which the callers' checks on the reply then catch.
    std::string ReadPayload()
    {
        std::string strPayload;
        return ReadWireFrame(m_fd, strPayload) == EWireReadResult::Frame ? strPayload : std::string();
    }

private:
    int m_fd = -1;
    bool m_bConnected = false;
};

// The tasks of the server, run one after another on a thread of their own, as the UI thread
// would run them.
class CSerialQueue {
public:
    // The thread starts here and loops until a stop is set and the queue is empty.
    CSerialQueue()
        : m_thread([this] {
              for (;;) {
                  std::function<void()> fnTask;
                  {
                      std::unique_lock lock(m_mutex);
                      m_changed.wait(lock, [this] { return m_bStop || !m_aTasks.empty(); });
                      // The stop alone does not end the loop: tasks still queued are run first, so
                      // none that was posted is lost.
                      if (m_aTasks.empty())
                          return;
                      fnTask = std::move(m_aTasks.front());
                      m_aTasks.pop_front();
                  }
                  // Runs without the lock, so that a task may post another one and other threads
                  // can post meanwhile.
                  fnTask();
              }
          })
    {
    }
    ~CSerialQueue()
    {
        {
            // Setting the flag under the lock keeps the thread from missing it between its check
            // and its wait.
            std::lock_guard lock(m_mutex);
            m_bStop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    bool Post(std::function<void()> fnTask)
    {
        {
            std::lock_guard lock(m_mutex);
            m_aTasks.push_back(std::move(fnTask));
        }
        m_changed.notify_all();
        return true;
    }
    // Runs the work on the queue's thread and waits for it.
    void Run(const std::function<void()>& fnWork)
    {
        // As tasks run in order, Run with empty work also serves as a barrier: when it returns,
        // everything posted before has finished. Calling it from a task would wait forever, since
        // the queue's own thread would have to run the work.
        std::promise<void> done;
        Post([&] {
            fnWork();
            done.set_value();
        });
        done.get_future().wait();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_aTasks;
    bool m_bStop = false;
    // Declared last, so that the mutex, condition, queue and flag exist before the thread begins
    // to use them.
    std::thread m_thread;
};

// Polls for what other threads bring about, giving up after 10 seconds; the condition is called on
// the caller's thread and must do its own locking if it needs any.
bool WaitUntilTrue(const std::function<bool()>& fnCondition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fnCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The payload of a frame the writer finished (without its length).
std::string PayloadOf(const CWireWriter& writer)
{
    return writer.Finish().substr(kWireHeaderSize);
}

// Starts a server on a socket in the test's home, with its tasks going to the serial queue in
// place of a UI thread. The queue is declared before the server and so outlives it, which the
// server's posting function relies on.
class AutomationServerThreadTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_strPath = (HomePath() / "automation").string();
        m_spServer = std::make_unique<CAutomationServer>(
            [this] {
                ++m_nRootsMade;
                return CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false));
            },
            [this](std::function<void()> fnTask) { return m_queue.Post(std::move(fnTask)); });
        ASSERT_TRUE(m_spServer->Start(m_strPath));
    }
    void TearDown() override
    {
        m_spServer.reset();
        // Waits for tasks the server posted while it shut down, so that they do not run during the
        // rest of the teardown.
        m_queue.Run([] {});
        CHalvoraTest::TearDown();
    }

    // A root id from a GetRoot request on the raw connection.
    static uint32_t RawRoot(CRawConnection& raw)
    {
        EXPECT_TRUE(raw.Write(CWireWriter(eWireGetRoot, 1).Finish()));
        const std::string strReply = raw.ReadPayload();
        CWireReader reader(strReply.data(), strReply.size());
        // A reply carries the request's kind with the reply bit added, then the result code, then
        // the object id; the reader moves forward, so they must be read in this order.
        EXPECT_EQ(eWireGetRoot | eWireReply, reader.GetKind());
        EXPECT_EQ(S_OK, reader.I32());
        return reader.U32();
    }

    CSerialQueue m_queue;
    std::string m_strPath;
    std::unique_ptr<CAutomationServer> m_spServer;
    std::atomic<int> m_nRootsMade{0};
};

TEST_F(AutomationServerThreadTest, TheSocketIsTheUsersAloneAndASecondServerDoesNotTakeIt)
{
    struct stat st = {};
    ASSERT_EQ(0, ::stat(m_strPath.c_str(), &st));
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    // The first server still listens on the path, so the second start has to fail and leave it
    // alone.
    CAutomationServer second([] { return CComPtr<IDispatch>(); });
    EXPECT_FALSE(second.Start(m_strPath));
}

TEST_F(AutomationServerThreadTest, AfterTheCloseForExitNothingAnswersAndTheServerSpendsNoTime)
{
    // Stays open through the close, so the server has a live connection as well as its listener to
    // deal with.
    CRawConnection before(m_strPath);
    ASSERT_TRUE(before.IsConnected());
    m_spServer->CloseForExit();
    EXPECT_FALSE(CRawConnection(m_strPath).IsConnected());
    // A listener that kept waiting on the closed socket would take a core until the process ends.
    const auto processSeconds = [] {
        timespec ts = {};
        (void)::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
    };
    // Processor time counts the work of all threads, not the sleep: one thread spinning through
    // the 300 ms would add about 0.3 s, well over the 0.1 allowed.
    const double dBefore = processSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LT(processSeconds() - dBefore, 0.1);
}

TEST_F(AutomationServerThreadTest, FramesThatCannotBeReadGetErrorRepliesAndTheConnectionGoesOn)
{
    CRawConnection raw(m_strPath);
    ASSERT_TRUE(raw.IsConnected());
    // A valid root lets the cases below fail for the one fault each of them carries.
    const uint32_t nRoot = RawRoot(raw);
    ASSERT_NE(0u, nRoot);

    // Builds an invoke payload. The argument count is given apart from the argument bytes, so a
    // case can make the two disagree.
    auto invoke = [&](uint32_t nObject, uint32_t nArgs, const std::string& strArgBytes) {
        CWireWriter writer(eWireInvoke, 9);
        writer.U32(nObject);
        writer.I32(14); // IVersion
        writer.U16(DISPATCH_PROPERTYGET);
        writer.U32(nArgs);
        writer.Bytes(strArgBytes.data(), strArgBytes.size());
        return PayloadOf(writer);
    };
    struct SCase {
        const char* pszWhy;
        std::string strPayload;
        HRESULT hrExpected;
    };
    // The length is given because the bytes include zeros, at which a plain C string would end.
    const std::string strBadType("\x77\x00", 2);
    // The type 0x4003 is VT_BYREF with VT_I4, followed by a four-byte value.
    const std::string strByRef("\x03\x40\x01\x00\x00\x00", 6);
    // The first argument announces a BSTR of length 5 and brings no text; the second case claims
    // three arguments and brings none. The stale id is one this connection was not given.
    const SCase kCases[] = {
        {"an argument cut short", invoke(nRoot, 1, std::string("\x08\x00\x05\x00\x00\x00", 6)), E_INVALIDARG},
        {"an argument count past the bytes", invoke(nRoot, 3, std::string()), E_INVALIDARG},
        {"an unknown VARIANT type", invoke(nRoot, 1, strBadType), DISP_E_BADVARTYPE},
        {"a VARIANT by reference", invoke(nRoot, 1, strByRef), DISP_E_BADVARTYPE},
        {"a stale object id", invoke(nRoot + 1000, 0, std::string()), E_INVALIDARG},
        {"a header cut short", std::string("\x03\x01", 2), E_INVALIDARG},
        {"an unknown kind", std::string("\x33\x01\x00\x00\x00", 5), E_INVALIDARG},
    };
    // All cases share one connection, so each reply also shows that the fault before it did not
    // end the connection or shift the frame boundaries.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhy);
        ASSERT_TRUE(raw.WritePayload(c.strPayload));
        const std::string strReply = raw.ReadPayload();
        CWireReader reader(strReply.data(), strReply.size());
        EXPECT_EQ(eWireError, reader.GetKind());
        EXPECT_EQ(c.hrExpected, reader.I32());
        EXPECT_FALSE(reader.Text().IsEmpty());
    }
    // A frame over 16 MiB is read past and answered; then calls work as before.
    std::string strHuge(4 + kWireMaxPayload + 1, 'x');
    // The length is one over the limit, 16777217 or 0x01000001, written as 01 00 00 01 over the
    // first four characters.
    for (int i = 0; i < 4; ++i)
        strHuge[i] = static_cast<char>((kWireMaxPayload + 1) >> (8 * i));
    ASSERT_TRUE(raw.Write(strHuge));
    const std::string strTooLarge = raw.ReadPayload();
    EXPECT_EQ(eWireError, CWireReader(strTooLarge.data(), strTooLarge.size()).GetKind());

    // This works only if the server consumed the whole oversized payload; leftover characters
    // would be taken for the length of the next frame.
    ASSERT_TRUE(raw.WritePayload(invoke(nRoot, 0, std::string())));
    const std::string strReply = raw.ReadPayload();
    CWireReader reader(strReply.data(), strReply.size());
    EXPECT_EQ(eWireInvoke | eWireReply, reader.GetKind());
    EXPECT_EQ(S_OK, reader.I32());
    CVariant result;
    EXPECT_EQ(S_OK, reader.Variant(result, {}));
    EXPECT_EQ(VT_I4, result.vt);
    // A new root answers 2 for IVersion until a client sets another value.
    EXPECT_EQ(2, result.lVal);
}

TEST_F(AutomationServerThreadTest, ObjectsTravelAndAClientThatGoesReleasesThem)
{
    // The count covers the whole process, so the test compares with its value at the start and not
    // with zero.
    const int nRootsBefore = CZNAutomation::GetRootCount();
    {
        CAutomationClient client;
        ASSERT_TRUE(client.Connect(m_strPath));
        CComPtr<IDispatch> spRoot;
        ASSERT_EQ(S_OK, client.GetRoot(spRoot));
        CVariant version;
        ASSERT_EQ(S_OK, InvokeByName(spRoot.Get(), u"GetVersion", DISPATCH_METHOD, {}, &version));
        // The result is itself an object on the server, and the next call goes to it over the same
        // connection.
        ASSERT_EQ(VT_DISPATCH, version.vt);
        CVariant text;
        EXPECT_EQ(S_OK, InvokeByName(version.pdispVal, u"Version", DISPATCH_PROPERTYGET, {}, &text));
        EXPECT_EQ(VT_BSTR, text.vt);
        // The server's error code reaches the caller unchanged, not as a general failure of the
        // connection.
        EXPECT_EQ(DISP_E_UNKNOWNNAME, InvokeByName(spRoot.Get(), u"NoSuchMember", DISPATCH_METHOD, {}, nullptr));
        EXPECT_EQ(S_OK,
                  InvokeByName(spRoot.Get(), u"IVersion", DISPATCH_PROPERTYPUT, {CVariant(MakeVariantI4(7))}, nullptr));
        CVariant ivers;
        EXPECT_EQ(S_OK, InvokeByName(spRoot.Get(), u"IVersion", DISPATCH_PROPERTYGET, {}, &ivers));
        EXPECT_EQ(7, ivers.lVal);
        // Over the socket the address-giving member answers 0.
        CVariant address;
        EXPECT_EQ(S_OK,
                  InvokeByName(spRoot.Get(), u"CreateInterface", DISPATCH_METHOD,
                               {CVariant(MakeVariantBstr(u"IVisRedrawHelper")), CVariant(MakeVariantI4(0))}, &address));
        EXPECT_EQ(0, address.lVal);
        EXPECT_EQ(nRootsBefore + 1, CZNAutomation::GetRootCount());
        // The connection ends while the client still holds the root.
        client.Close();
    }
    // The server learns of the closed connection on its own threads and releases the root later,
    // so the count is polled.
    EXPECT_TRUE(WaitUntilTrue([&] { return CZNAutomation::GetRootCount() == nRootsBefore; }));
}

TEST_F(AutomationServerThreadTest, EventsReachTwoSocketSinksWhileAThirdConnectionIsGone)
{
    CComPtr<IDispatch> spShared;
    // Made on the queue's thread, where the server's tasks use it as well.
    m_queue.Run([&] { spShared = CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false)); });
    // The fixture's server must let go of the path first, or the new one could not start on it.
    // The new one hands the same root to every connection, so one notification concerns all three
    // sinks.
    m_spServer.reset();
    m_spServer = std::make_unique<CAutomationServer>(
        [&] { return spShared; }, [this](std::function<void()> fnTask) { return m_queue.Post(std::move(fnTask)); });
    ASSERT_TRUE(m_spServer->Start(m_strPath));

    std::mutex mutex;
    std::condition_variable changed;
    // There are lists for the first two clients only; the third must be closed before any event
    // fires.
    std::vector<std::string> aHeard[2];
    CAutomationClient clients[3];
    CComPtr<IDispatch> aspRoots[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(clients[i].Connect(m_strPath));
        ASSERT_EQ(S_OK, clients[i].GetRoot(aspRoots[i]));
        uint32_t nCookie = 0;
        ASSERT_EQ(S_OK, clients[i].Advise(
                            aspRoots[i].Get(),
                            [&, i](DISPID, const std::vector<CVariant>& aArgs) {
                                std::lock_guard lock(mutex);
                                aHeard[i].push_back(StringFromBstr(aArgs.at(1).bstrVal).ToUtf8() + " " +
                                                    StringFromBstr(aArgs.at(2).bstrVal).ToUtf8());
                                changed.notify_all();
                            },
                            &nCookie));
    }
    // All three connections must be counted before one is closed, or the later wait for 2 could be
    // met too early.
    ASSERT_TRUE(WaitUntilTrue([&] { return m_spServer->GetConnectionCount() == 3; }));
    // The objects' thread is busy while the third client dies: its sink is still advised when
    // the events fire.
    std::promise<void> release;
    // A std::function needs a callable that can be copied, which a plain future is not; a shared
    // one can be captured.
    std::shared_future<void> released = release.get_future().share();
    size_t nSinksAfter = 0;
    // The task holds the queue until the release, so anything the server posts for the closed
    // connection waits behind it. It uses locals by reference, so the test must wait for it before
    // they go.
    m_queue.Post([&, released] {
        released.wait();
        auto* pRoot = static_cast<CZNAutomation*>(spShared.Get());
        // Three notifications give two events. The top byte comes out less one: 3 is heard as 2,
        // and 0 as -1.
        pRoot->OnNotification(34004, (3 << 24) | 0x40);
        pRoot->OnNotification(34004, 0x08);
        pRoot->OnNotification(34004, 0x12);
        nSinksAfter = pRoot->GetSinkCount();
    });
    clients[2].Close();
    // The count falls while the queue is still held, so the connection is known to be gone before
    // the events fire.
    ASSERT_TRUE(WaitUntilTrue([&] { return m_spServer->GetConnectionCount() == 2; }));
    release.set_value();
    // Once this returns the notifying task has finished, and nSinksAfter can be read without a
    // lock.
    m_queue.Run([] {});

    std::unique_lock lock(mutex);
    // Firing the events does not mean they have arrived: they still travel over the sockets, so
    // the test waits for both clients.
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return aHeard[0].size() >= 2 && aHeard[1].size() >= 2; }));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ((std::vector<std::string>{"HVC: NOTIFY_TRACK_CHANGE 2", "HVC: NOTIFY_EQ_CHANGED -1"}), aHeard[i]);
    // The sinks take the same mutex, so it is not held while the roots are let go.
    lock.unlock();
    // The dead connection's sink was dropped at the first event.
    EXPECT_EQ(2u, nSinksAfter);
    for (auto& sp : aspRoots)
        sp.Reset();
    // The test's own reference is dropped on the thread that made the object.
    m_queue.Run([&] { spShared.Reset(); });
}

} // namespace
