// Downloads through automation, with the objects on a UI thread of the test's own: a slow
// download that one client runs ends promptly when a second client cancels it, and the
// download mode is kept.

#include <chrono>
#include <future>
#include <thread>

#include "automation/client/AutomationClient.h"
#include "automation/objects/ZNAutomation.h"
#include "automation/server/AutomationServer.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"

namespace {

// A thread that is the program's UI thread: it runs posted tasks in its message loop.
class CTestUiThread {
public:
    // The constructor returns once the new thread has said whether it is attached, so IsAttached
    // has its final answer before a test asks.
    CTestUiThread()
    {
        std::promise<bool> attached;
        std::future<bool> ready = attached.get_future();
        m_thread = std::thread([&attached] {
            const bool bAttached = AttachUiThread();
            // The promise is a local of the constructor, which may return once the value is set,
            // so the thread goes on with its own bAttached.
            attached.set_value(bAttached);
            if (!bAttached)
                return;
            MSG msg;
            // GetMessageW gives 0 for the quit message and -1 for an error; either ends the loop.
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            DetachUiThread();
        });
        m_bAttached = ready.get();
    }
    ~CTestUiThread()
    {
        // PostQuitMessage ends the loop of the thread that calls it, so the call is posted instead
        // of made here. Without an attachment the thread leaves its function by itself and the
        // join needs no message.
        if (m_bAttached)
            PostToUiThread([] { PostQuitMessage(0); });
        m_thread.join();
    }
    bool IsAttached() const { return m_bAttached; }
    // Blocks until the work is done, which keeps the references captured by the task valid. Called
    // on the UI thread itself, it would wait for a task that cannot start.
    void Run(const std::function<void()>& fnWork)
    {
        std::promise<void> done;
        PostToUiThread([&] {
            fnWork();
            done.set_value();
        });
        done.get_future().wait();
    }

private:
    std::thread m_thread;
    bool m_bAttached = false;
};

class InternetAutomationThreadTest : public CHalvoraTest {};

TEST_F(InternetAutomationThreadTest, ASecondClientCancelsASlowDownloadPromptly)
{
    // Declared first and so destroyed last: the message loop is still running when the servers and
    // clients below go.
    CTestUiThread ui;
    ASSERT_TRUE(ui.IsAttached());
    CHttpTestServer http;
    const std::string strSocket = (HomePath() / "automation").string();
    {
        CAutomationServer server([] { return CComPtr<IDispatch>::Adopt(new CZNAutomation(false, false)); });
        ASSERT_TRUE(server.Start(strSocket));

        CAutomationClient first;
        CAutomationClient second;
        ASSERT_TRUE(first.Connect(strSocket));
        ASSERT_TRUE(second.Connect(strSocket));
        CComPtr<IDispatch> spRoot;
        ASSERT_EQ(S_OK, first.GetRoot(spRoot));
        CVariant internet;
        ASSERT_EQ(S_OK, InvokeByName(spRoot.Get(), u"GetInternet", DISPATCH_METHOD, {}, &internet));
        ASSERT_EQ(VT_DISPATCH, internet.vt);
        EXPECT_EQ(S_OK, InvokeByName(internet.pdispVal, u"DownloadMode", DISPATCH_PROPERTYPUT,
                                     {CVariant(MakeVariantI4(5))}, nullptr));
        CVariant mode;
        EXPECT_EQ(S_OK, InvokeByName(internet.pdispVal, u"DownloadMode", DISPATCH_PROPERTYGET, {}, &mode));
        EXPECT_EQ(5, mode.lVal);

        const CWString strTarget = CWString::FromUtf8((HomePath() / "slow.bin").string());
        const auto start = std::chrono::steady_clock::now();
        // The call comes back when the download ends, so it runs on a thread of its own while this
        // one cancels.
        std::future<CVariant> download = std::async(std::launch::async, [&] {
            CVariant result;
            EXPECT_EQ(S_OK, InvokeByName(internet.pdispVal, u"DownloadToFile", DISPATCH_METHOD,
                                         {CVariant(MakeVariantBstr(CWString::FromUtf8(http.Url("/slow")))),
                                          CVariant(MakeVariantBstr(strTarget))},
                                         &result));
            return result;
        });
        // Once the server is sending, the second client cancels through the same object.
        ASSERT_TRUE([&] {
            // A cancel sent before the request arrived would not meet a running download; the
            // deadline keeps a request that never comes from hanging the loop.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (http.GetRequestCount() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return http.GetRequestCount() > 0;
        }());
        // The first client's proxy supplies the id, and the second connection asks for that id, so
        // both proxies stand for one server object.
        CComPtr<IDispatch> spSame = second.GetObjectById(CAutomationClient::GetObjectId(internet.pdispVal));
        ASSERT_TRUE(spSame);
        EXPECT_EQ(S_OK, InvokeByName(spSame.Get(), u"Cancel", DISPATCH_METHOD, {}, nullptr));
        ASSERT_EQ(std::future_status::ready, download.wait_for(std::chrono::seconds(5)));
        const CVariant result = download.get();
        EXPECT_EQ(VT_I4, result.vt);
        EXPECT_EQ(0, result.lVal);
        // The clock started before the request was made, so the five seconds cover its arrival,
        // the cancel and the answer together.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        // The proxies are let go before their connections close, and the server stops on the UI
        // thread while its loop still runs.
        spSame.Reset();
        internet = CVariant();
        spRoot.Reset();
        first.Close();
        second.Close();
        ui.Run([&] { server.Stop(); });
    }
}

} // namespace
