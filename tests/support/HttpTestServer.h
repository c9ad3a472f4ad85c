#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for the network tests. One request
// per connection. Paths:
//   /files/<name>     a fixture; "Range: bytes=N-" gives 206 with the rest (416 past the end)
//   /whole/<name>     the fixture, ignoring Range
//   /slow             a length of 1 MB, 16 bytes, then nothing until the client leaves
//   /status/<code>    that status with a short body
//   /redirect/<name>  302 to /files/<name>
//   /echo             the request's method, header lines and body as the answer
//   any path given to SetAnswer: 200 (or the status given to SetAnswerStatus) with that
//                     answer's header lines and body
//   anything a handler given to SetHandler answers (asked before the paths above)
// Anything else is 404. The last request is kept for the test to look at.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CHttpTestServer {
public:
    struct SRequest {
        std::string strMethod;
        std::string strPath;
        std::string strQuery;                       // from the "?", empty without one
        std::map<std::string, std::string> headers; // names in lower case
        std::string strBody;
    };

    CHttpTestServer();
    ~CHttpTestServer();

    void AddFile(const std::string& strName, const std::string& strContent);
    // strHeaders holds whole header lines, each ending in "\r\n".
    void SetAnswer(const std::string& strPath, const std::string& strBody,
                   const std::string& strHeaders = std::string());
    // The status a path given to SetAnswer is answered with (200 until set).
    void SetAnswerStatus(const std::string& strPath, int nStatus);
    // A handler that answers requests itself: true with the body to send as 200; false leaves
    // the request to the paths above. Called on the server's threads.
    using FHandler = std::function<bool(const SRequest& request, std::string& strBody)>;
    void SetHandler(FHandler fnHandler);
    std::string Url(const std::string& strPath) const;
    SRequest GetLastRequest();
    // Every request so far, in the order they came.
    std::vector<SRequest> GetRequests();
    int GetRequestCount() const { return m_nRequests.load(); }

private:
    void AcceptLoop();
    void Serve(int nFd);
    void Answer(int nFd, const SRequest& request);
    void ServeSlow(int nFd);

    int m_nListenFd = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nRequests{0};
    std::mutex m_lock;
    std::map<std::string, std::string> m_files;
    std::map<std::string, std::pair<std::string, std::string>> m_answers; // path -> body, headers
    std::map<std::string, int> m_answerStatus;
    FHandler m_fnHandler;
    SRequest m_lastRequest;
    std::vector<SRequest> m_requests;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
