// The engine's cookies, on a private X server: a page of a loopback server sets three cookies
// (one on a deeper path); deleting two of them by name for the server's host leaves the third,
// as the server sees it in the next request's Cookie header, and a deletion for another host
// deletes nothing. Before any page was made the engine is not even loaded to answer.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/browser/WebPage.h"
#include "platform/window/DisplayTestSupport.h"
#include "support/HttpTestServer.h"

namespace {

// The page's events and the tasks posted to this thread, run as the test waits.
class CCookiePageOwner : public IWebPageEvents {
public:
    void OnDocumentComplete(const CWString& strUrl) override { m_strLoaded = strUrl.ToUtf8(); }

    FWebTaskPoster Poster()
    {
        return [this](std::function<void()> fnTask) {
            const std::lock_guard lock(m_mutex);
            m_aTasks.push_back(std::move(fnTask));
            m_posted.notify_all();
        };
    }
    // Runs posted tasks until the condition holds; false after half a minute.
    bool RunUntil(const std::function<bool()>& fnDone)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!fnDone()) {
            std::unique_lock lock(m_mutex);
            if (!m_posted.wait_until(lock, end, [this] { return !m_aTasks.empty(); }))
                return false;
            std::function<void()> fnTask = std::move(m_aTasks.front());
            m_aTasks.pop_front();
            lock.unlock();
            fnTask();
        }
        return true;
    }
    bool Load(CWebPage& page, const std::string& strUrl)
    {
        m_strLoaded.clear();
        page.Navigate(CWString::FromUtf8(strUrl));
        return RunUntil([&] { return m_strLoaded == strUrl; });
    }
    int Delete(const std::string& strHost, const std::vector<CWString>& astrNames)
    {
        int nDeleted = -1;
        CWebPage::DeleteCookies(
            CWString::FromUtf8(strHost), astrNames, [&](int n) { nDeleted = n; }, Poster());
        return RunUntil([&] { return nDeleted >= 0; }) ? nDeleted : -1;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_posted;
    std::deque<std::function<void()>> m_aTasks;
    std::string m_strLoaded;
};

std::string CookieHeaderOf(CHttpTestServer& server, const std::string& strQuery)
{
    for (const CHttpTestServer::SRequest& request : server.GetRequests())
        if (request.strQuery == strQuery)
            return request.headers.count("cookie") ? request.headers.at("cookie") : std::string("(none)");
    return "(no request)";
}

// The child's checks; the first one failing is told on stderr.
bool NamedCookiesGoAndOthersStay(const std::string& strDataFolder)
{
    CCookiePageOwner owner;
    auto fnFail = [](const std::string& strWhat) {
        std::fprintf(stderr, "%s\n", strWhat.c_str());
        return false;
    };
    if (owner.Delete("127.0.0.1", {u"u2"}) != 0)
        return fnFail("a process without pages deleted cookies");
    CHttpTestServer server;
    server.SetAnswer("/login", "<html><body>in</body></html>",
                     "Content-Type: text/html\r\nSet-Cookie: u2=token; Path=/\r\n"
                     "Set-Cookie: yn=1; Path=/account\r\nSet-Cookie: keep=1; Path=/\r\n");
    server.SetAnswer("/account/echo", "<html><body>echo</body></html>", "Content-Type: text/html\r\n");
    SWebPageOptions options;
    options.strDataFolder = CWString::FromUtf8(strDataFolder);
    const std::unique_ptr<CWebPage> spPage = CWebPage::Create(&owner, options, owner.Poster());
    if (!spPage)
        return fnFail("no page");
    if (!owner.Load(*spPage, server.Url("/login")) || !owner.Load(*spPage, server.Url("/account/echo?before")))
        return fnFail("the pages did not load");
    const std::string strBefore = CookieHeaderOf(server, "?before");
    if (strBefore.find("u2=token") == std::string::npos || strBefore.find("yn=1") == std::string::npos ||
        strBefore.find("keep=1") == std::string::npos)
        return fnFail("the cookies were not set: " + strBefore);

    if (const int n = owner.Delete("partner.example", {u"u2", u"yn"}); n != 0)
        return fnFail("another host's deletion deleted " + std::to_string(n));
    if (const int n = owner.Delete("127.0.0.1", {u"u2", u"yn", u"sh"}); n != 2)
        return fnFail("deleted " + std::to_string(n) + " of the two named cookies");
    if (!owner.Load(*spPage, server.Url("/account/echo?after")))
        return fnFail("the page did not load again");
    const std::string strAfter = CookieHeaderOf(server, "?after");
    if (strAfter != "keep=1")
        return fnFail("after the deletion the page sent: " + strAfter);
    return true;
}

TEST(WebPageCookiesTest, TheNamedCookiesOfTheHostAreDeletedAndTheOthersStay)
{
#if defined(HALVORA_SANITIZE_THREAD)
    GTEST_SKIP() << "WebKit and GTK are not built for ThreadSanitizer: their own threads would report races";
#endif
    std::string strWhy;
    const std::unique_ptr<CXvfbServer> spDisplay = CXvfbServer::StartForSuite(strWhy);
    if (!spDisplay)
        GTEST_SKIP() << "no X server for the browser engine: " << strWhy;
    char szFolder[] = "/tmp/halvora-cookies-XXXXXX";
    ASSERT_NE(mkdtemp(szFolder), nullptr);
    // In a child of its own, forked here so that it shares this X server: the browser thread
    // serves until its process ends.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(std::_Exit(NamedCookiesGoAndOthersStay(szFolder) ? 0 : 1), testing::ExitedWithCode(0), "");
    std::filesystem::remove_all(szFolder);
}

} // namespace
