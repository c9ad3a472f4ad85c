/*
 * Listens on a loopback socket and answers one request per connection, so that network code can be
 * tried against real sockets. The constructor starts an accept thread, which gives each connection
 * a thread of its own; that thread reads the request, records it and then picks an answer. The
 * files, fixed answers, handler and recorded requests are shared between those threads and the
 * test under one mutex. The destructor ends the accept loop first and joins the connection threads
 * after it.
 */
#include "support/HttpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstring>

namespace {

void SendAll(int nFd, const std::string& str)
{
    // send may take only part of the bytes, so the loop goes on from nDone until all are gone. An
    // error drops the rest without telling the caller.
    size_t nDone = 0;
    while (nDone < str.size()) {
        // MSG_NOSIGNAL turns a write to a client that has left into an error; without it SIGPIPE
        // would end the whole test process.
        const ssize_t n = send(nFd, str.data() + nDone, str.size() - nDone, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        nDone += static_cast<size_t>(n);
    }
}

std::string Lower(std::string str)
{
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char& ch : str)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return str;
}

std::string Response(int nStatus, const std::string& strReason, const std::string& strBody,
                     const std::string& strExtraHeaders = std::string())
{
    // The blank line follows strExtraHeaders directly, so each extra header has to bring its own
    // "\r\n". Content-Length counts the bytes of strBody.
    return "HTTP/1.1 " + std::to_string(nStatus) + " " + strReason +
           "\r\nContent-Length: " + std::to_string(strBody.size()) + "\r\nConnection: close\r\n" + strExtraHeaders +
           "\r\n" + strBody;
}

// Reads the head and a Content-Length body; false when the client left early.
bool ReadRequest(int nFd, CHttpTestServer::SRequest& request)
{
    std::string data;
    char buffer[4096];
    size_t nHeadEnd = std::string::npos;
    // Searches all the data again after each recv, so an end of head split between two reads is
    // still found.
    while ((nHeadEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = recv(nFd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<size_t>(n));
    }
    const std::string strHead = data.substr(0, nHeadEnd);
    size_t nLineEnd = strHead.find("\r\n");
    const std::string strFirst = strHead.substr(0, nLineEnd);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, which gives the target "/a?b=1"; it is
    // then cut into the path "/a" and the query "?b=1".
    const size_t nSpace1 = strFirst.find(' ');
    const size_t nSpace2 = strFirst.find(' ', nSpace1 + 1);
    request.strMethod = strFirst.substr(0, nSpace1);
    request.strPath = strFirst.substr(nSpace1 + 1, nSpace2 - nSpace1 - 1);
    const size_t nQuery = request.strPath.find('?');
    request.strQuery = nQuery == std::string::npos ? std::string() : request.strPath.substr(nQuery);
    // Must come after strQuery is taken. Without a "?" nQuery is npos and the whole path stays.
    request.strPath = request.strPath.substr(0, nQuery);
    // nLineEnd stands on the "\r\n" before the next header line. The last line has none after it,
    // so nNext becomes npos and ends the loop.
    while (nLineEnd != std::string::npos && nLineEnd < strHead.size()) {
        const size_t nNext = strHead.find("\r\n", nLineEnd + 2);
        const std::string strLine = strHead.substr(nLineEnd + 2, nNext == std::string::npos ? std::string::npos
                                                                                            : nNext - nLineEnd - 2);
        const size_t nColon = strLine.find(':');
        if (nColon != std::string::npos) {
            size_t nValue = nColon + 1;
            while (nValue < strLine.size() && strLine[nValue] == ' ')
                ++nValue;
            // Lower-case names let the later lookups of "content-length" and "range" work however
            // the client wrote them. A repeated header keeps its last value.
            request.headers[Lower(strLine.substr(0, nColon))] = strLine.substr(nValue);
        }
        nLineEnd = nNext;
    }
    // The reads for the head may already have brought part of the body, so only the missing bytes
    // are received below.
    request.strBody = data.substr(nHeadEnd + 4);
    const auto it = request.headers.find("content-length");
    const size_t nLength = it == request.headers.end() ? 0 : std::stoul(it->second);
    while (request.strBody.size() < nLength) {
        const ssize_t n = recv(nFd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        request.strBody.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

} // namespace

CHttpTestServer::CHttpTestServer()
{
    m_nListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then reads back the number that Url
    // needs.
    address.sin_port = 0;
    bind(m_nListenFd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_nListenFd, 16);
    socklen_t nLength = sizeof address;
    getsockname(m_nListenFd, reinterpret_cast<sockaddr*>(&address), &nLength);
    m_nPort = ntohs(address.sin_port);
    // Started last, since the loop uses the listening socket at once.
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

CHttpTestServer::~CHttpTestServer()
{
    m_bStop = true;
    // Wakes the acceptor out of a blocking accept4, which m_bStop alone would not do. The
    // descriptor is closed only after the join, so the loop cannot meet a reused number.
    shutdown(m_nListenFd, SHUT_RDWR);
    m_acceptor.join();
    close(m_nListenFd);
    for (std::thread& thread : m_threads)
        thread.join();
}

void CHttpTestServer::AddFile(const std::string& strName, const std::string& strContent)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_files[strName] = strContent;
}

void CHttpTestServer::SetAnswer(const std::string& strPath, const std::string& strBody, const std::string& strHeaders)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers[strPath] = {strBody, strHeaders};
}

void CHttpTestServer::SetAnswerStatus(const std::string& strPath, int nStatus)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Takes effect only for a path that also has an entry in m_answers.
    m_answerStatus[strPath] = nStatus;
}

std::string CHttpTestServer::Url(const std::string& strPath) const
{
    return "http://127.0.0.1:" + std::to_string(m_nPort) + strPath;
}

CHttpTestServer::SRequest CHttpTestServer::GetLastRequest()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lastRequest;
}

std::vector<CHttpTestServer::SRequest> CHttpTestServer::GetRequests()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_requests;
}

void CHttpTestServer::AcceptLoop()
{
    while (!m_bStop) {
        const int nFd = accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (nFd < 0)
            return;
        // m_threads needs no lock: only this loop adds to it, and the destructor walks it after
        // joining the acceptor.
        m_threads.emplace_back([this, nFd] { Serve(nFd); });
    }
}

void CHttpTestServer::Serve(int nFd)
{
    SRequest request;
    if (ReadRequest(nFd, request)) {
        {
            // Recorded and counted before the answer goes out, so a client that has its answer
            // finds its request here.
            std::lock_guard<std::mutex> guard(m_lock);
            m_lastRequest = request;
            m_requests.push_back(request);
        }
        ++m_nRequests;
        Answer(nFd, request);
    }
    shutdown(nFd, SHUT_WR);
    close(nFd);
}

void CHttpTestServer::SetHandler(FHandler fnHandler)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_fnHandler = std::move(fnHandler);
}

void CHttpTestServer::Answer(int nFd, const SRequest& request)
{
    const std::string& strPath = request.strPath;
    auto StartsWith = [&](const char* psz) { return strPath.rfind(psz, 0) == 0; };
    // Matched before the handler and the fixed answers, so neither can take over this path.
    if (strPath == "/slow")
        return ServeSlow(nFd);
    std::unique_lock<std::mutex> guard(m_lock);
    // The handler is copied under the lock and called without it, so it may call the server's own
    // setters without a deadlock. An empty function counts as no handler.
    if (const FHandler fnHandler = m_fnHandler) {
        guard.unlock();
        std::string strBody;
        if (fnHandler(request, strBody))
            return SendAll(nFd, Response(200, "OK", strBody, "Content-Type: text/xml; charset=utf-8\r\n"));
        guard.lock();
    }
    const auto itAnswer = m_answers.find(strPath);
    if (itAnswer != m_answers.end()) {
        // Copied before the unlock, because SetAnswer may replace the entry while the bytes are
        // being sent.
        const auto [strBody, strHeaders] = itAnswer->second;
        const auto itStatus = m_answerStatus.find(strPath);
        const int nStatus = itStatus == m_answerStatus.end() ? 200 : itStatus->second;
        guard.unlock();
        return SendAll(nFd, Response(nStatus, nStatus == 200 ? "OK" : "Status", strBody, strHeaders));
    }
    guard.unlock();
    if (strPath == "/echo") {
        std::string strBody = request.strMethod + "\n";
        for (const auto& [strName, strValue] : request.headers)
            strBody += strName + ": " + strValue + "\n";
        return SendAll(nFd, Response(200, "OK", strBody + "\n" + request.strBody));
    }
    if (StartsWith("/status/")) {
        const int nStatus = std::stoi(strPath.substr(8));
        return SendAll(nFd, Response(nStatus, "Status", "error body"));
    }
    if (StartsWith("/redirect/"))
        return SendAll(nFd, Response(302, "Found", "", "Location: /files/" + strPath.substr(10) + "\r\n"));
    const bool bFiles = StartsWith("/files/");
    if (!bFiles && !StartsWith("/whole/"))
        return SendAll(nFd, Response(404, "Not Found", "missing"));
    std::string strContent;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_files.find(strPath.substr(7));
        if (it == m_files.end())
            return SendAll(nFd, Response(404, "Not Found", "missing"));
        strContent = it->second;
    }
    const auto itRange = request.headers.find("range");
    if (!bFiles || itRange == request.headers.end() || itRange->second.rfind("bytes=", 0) != 0)
        return SendAll(nFd, Response(200, "OK", strContent, "X-Fixture: " + strPath.substr(7) + "\r\n"));
    // stoul stops at the "-", so "bytes=100-" gives 100. A file of 250 bytes is then answered with
    // "bytes 100-249/250" and its last 150 bytes; an end given in the header is not looked at.
    const size_t nFrom = std::stoul(itRange->second.substr(6));
    // An offset equal to the size is refused too, which also keeps size() - 1 below from wrapping
    // on an empty file.
    if (nFrom >= strContent.size())
        return SendAll(nFd, Response(416, "Range Not Satisfiable", ""));
    const std::string strRange = "Content-Range: bytes " + std::to_string(nFrom) + "-" +
                                 std::to_string(strContent.size() - 1) + "/" + std::to_string(strContent.size()) +
                                 "\r\n";
    SendAll(nFd, Response(206, "Partial Content", strContent.substr(nFrom), strRange));
}

void CHttpTestServer::ServeSlow(int nFd)
{
    SendAll(nFd, "HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\nConnection: close\r\n\r\n0123456789abcdef");
    // Waits for the client to leave (or the server to stop); never sends the rest.
    while (!m_bStop) {
        // The 10 ms limit lets the loop notice m_bStop soon, so the destructor's join does not
        // wait for the client. Bytes that arrive are dropped.
        pollfd entry{nFd, POLLIN, 0};
        if (poll(&entry, 1, 10) > 0) {
            char ch;
            if (recv(nFd, &ch, 1, 0) <= 0)
                return;
        }
    }
}
