#include "support/FtpTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>

namespace {

void SendLine(int nFd, const std::string& strLine)
{
    const std::string str = strLine + "\r\n";
    size_t nDone = 0;
    while (nDone < str.size()) {
        // send may take just part of the text, hence the loop; MSG_NOSIGNAL turns a client that
        // has gone into an error instead of a SIGPIPE that would end the test process.
        const ssize_t n = send(nFd, str.data() + nDone, str.size() - nDone, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        nDone += static_cast<size_t>(n);
    }
}

// A listening socket on 127.0.0.1; its port in nPort.
int Listen(int& nPort)
{
    const int nFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof(addr);
    // The port in addr is still 0, so the system picks a free one, and getsockname reads back
    // which.
    if (bind(nFd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(nFd, 8) != 0 ||
        getsockname(nFd, reinterpret_cast<sockaddr*>(&addr), &nLength) != 0) {
        close(nFd);
        return -1;
    }
    nPort = ntohs(addr.sin_port);
    return nFd;
}

// Waits for a connection up to 10 s; -1 when none came.
int AcceptWithin(int nListenFd)
{
    pollfd pfd{nListenFd, POLLIN, 0};
    if (poll(&pfd, 1, 10000) <= 0)
        return -1;
    return accept4(nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
}

std::string Upper(std::string str)
{
    for (char& ch : str)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return str;
}

} // namespace

// One per control connection, living in Serve and used by its thread alone, so it needs no lock. A
// socket of -1 means none, and strCurrent has no trailing slash except as the root.
struct CFtpTestServer::SSession {
    int nControl = -1;
    int nPassive = -1;
    std::string strCurrent = "/";
    std::string strUser;
    std::string strRenameFrom;
    bool bLoggedIn = false;
};

CFtpTestServer::CFtpTestServer()
{
    m_nListenFd = Listen(m_nPort);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

CFtpTestServer::~CFtpTestServer()
{
    m_bStop = true;
    shutdown(m_nListenFd, SHUT_RDWR);
    close(m_nListenFd);
    // The acceptor is the one thread that adds to m_threads, so it has to end before the list is
    // walked.
    m_acceptor.join();
    for (std::thread& thread : m_threads)
        thread.join();
}

void CFtpTestServer::SetLogin(const std::string& strUser, const std::string& strPassword)
{
    std::lock_guard lock(m_lock);
    // An empty user name lets anyone in. PASS reads these, so a change affects later logins only.
    m_strUser = strUser;
    m_strPassword = strPassword;
}

void CFtpTestServer::FailStore(const std::string& strPath)
{
    std::lock_guard lock(m_lock);
    // Compared with the resolved path, so give it absolute and without a trailing slash, as
    // /music/a.mp3.
    m_failStores.insert(strPath);
}

void CFtpTestServer::FailMakeFolder(const std::string& strPath)
{
    std::lock_guard lock(m_lock);
    m_failFolders.insert(strPath);
}

void CFtpTestServer::AddFile(const std::string& strPath, const std::string& strContent)
{
    std::lock_guard lock(m_lock);
    m_files[strPath] = strContent;
}

void CFtpTestServer::AddFolder(const std::string& strPath)
{
    std::lock_guard lock(m_lock);
    m_folders.insert(strPath);
}

std::map<std::string, std::string> CFtpTestServer::GetFiles()
{
    std::lock_guard lock(m_lock);
    return m_files;
}

std::set<std::string> CFtpTestServer::GetFolders()
{
    std::lock_guard lock(m_lock);
    return m_folders;
}

std::vector<std::string> CFtpTestServer::GetCommands()
{
    std::lock_guard lock(m_lock);
    return m_commands;
}

void CFtpTestServer::AcceptLoop()
{
    while (!m_bStop) {
        pollfd pfd{m_nListenFd, POLLIN, 0};
        if (poll(&pfd, 1, 100) <= 0)
            continue;
        const int nFd = accept4(m_nListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (nFd < 0)
            continue;
        m_threads.emplace_back([this, nFd] { Serve(nFd); });
    }
}

std::string CFtpTestServer::Resolve(const std::string& strCurrent, const std::string& strPath) const
{
    // From /music, a.mp3 becomes /music/a.mp3, and an empty path gives /music/, which the loop
    // cuts back to /music. Two dots stay a plain name.
    std::string strFull = !strPath.empty() && strPath[0] == '/'
                              ? strPath
                              : (strCurrent == "/" ? "/" : strCurrent + "/") + strPath;
    while (strFull.size() > 1 && strFull.back() == '/')
        strFull.pop_back();
    return strFull;
}

int CFtpTestServer::OpenPassive(SSession& session)
{
    if (session.nPassive >= 0)
        close(session.nPassive);
    int nPort = 0;
    session.nPassive = Listen(nPort);
    return nPort;
}

void CFtpTestServer::Serve(int nFd)
{
    SSession session;
    session.nControl = nFd;
    SendLine(nFd, "220 test server ready");
    std::string strPending;
    char buffer[4096];
    bool bGoOn = true;
    while (bGoOn && !m_bStop) {
        // A recv can bring half a line or several, so the lines already waiting are used up before
        // the socket is read again.
        const size_t nEnd = strPending.find("\r\n");
        if (nEnd == std::string::npos) {
            pollfd pfd{nFd, POLLIN, 0};
            if (poll(&pfd, 1, 100) == 0)
                continue;
            const ssize_t n = recv(nFd, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            strPending.append(buffer, static_cast<size_t>(n));
            continue;
        }
        const std::string strLine = strPending.substr(0, nEnd);
        strPending.erase(0, nEnd + 2);
        const size_t nSpace = strLine.find(' ');
        const std::string strVerb = Upper(strLine.substr(0, nSpace));
        const std::string strArgument = nSpace == std::string::npos ? std::string() : strLine.substr(nSpace + 1);
        {
            // The inner block frees m_lock before Handle, which takes it again.
            std::lock_guard lock(m_lock);
            m_commands.push_back(strVerb == "PASS" ? "PASS ***" : strLine);
        }
        bGoOn = Handle(session, strVerb, strArgument);
    }
    if (session.nPassive >= 0)
        close(session.nPassive);
    close(nFd);
}

bool CFtpTestServer::Handle(SSession& session, const std::string& strVerb, const std::string& strArgument)
{
    const int nFd = session.nControl;
    if (strVerb == "QUIT") {
        SendLine(nFd, "221 bye");
        return false;
    }
    if (strVerb == "USER") {
        session.strUser = strArgument;
        SendLine(nFd, "331 password please");
        return true;
    }
    if (strVerb == "PASS") {
        std::lock_guard lock(m_lock);
        session.bLoggedIn = m_strUser.empty() || (session.strUser == m_strUser && strArgument == m_strPassword);
        SendLine(nFd, session.bLoggedIn ? "230 logged in" : "530 login incorrect");
        return true;
    }
    if (!session.bLoggedIn) {
        SendLine(nFd, "530 please log in");
        return true;
    }
    // A unique_lock, since STOR has to release it for the transfer; the other commands hold it to
    // the end.
    std::unique_lock lock(m_lock);
    const std::string strPath = Resolve(session.strCurrent, strArgument);
    if (strVerb == "TYPE") {
        SendLine(nFd, "200 type set");
    } else if (strVerb == "PWD") {
        SendLine(nFd, "257 \"" + session.strCurrent + "\" is the current folder");
    } else if (strVerb == "CWD") {
        if (m_folders.count(strPath) != 0) {
            session.strCurrent = strPath;
            SendLine(nFd, "250 folder changed");
        } else {
            SendLine(nFd, "550 no such folder");
        }
    } else if (strVerb == "MKD") {
        // Cut at the last slash but keep at least one character: /a/b gives /a, and /a gives / and
        // not an empty string.
        const std::string strParent = strPath.substr(0, std::max<size_t>(1, strPath.rfind('/')));
        if (m_failFolders.count(strPath) != 0 || m_folders.count(strPath) != 0 || m_folders.count(strParent) == 0) {
            SendLine(nFd, "550 cannot create the folder");
        } else {
            m_folders.insert(strPath);
            SendLine(nFd, "257 \"" + strPath + "\" created");
        }
    } else if (strVerb == "DELE") {
        SendLine(nFd, m_files.erase(strPath) != 0 ? "250 deleted" : "550 no such file");
    } else if (strVerb == "RNFR") {
        // A failed RNFR also clears an earlier name, so RNTO cannot move a file chosen before.
        session.strRenameFrom = m_files.count(strPath) != 0 ? strPath : std::string();
        SendLine(nFd, session.strRenameFrom.empty() ? "550 no such file" : "350 ready for the new name");
    } else if (strVerb == "RNTO") {
        if (session.strRenameFrom.empty()) {
            SendLine(nFd, "503 RNFR first");
        } else {
            // Moved, not copied: a rename of a large upload costs the server nothing.
            std::string strContent = std::move(m_files[session.strRenameFrom]);
            // Erased before the store below, so a rename to the same name keeps the file.
            m_files.erase(session.strRenameFrom);
            m_files[strPath] = std::move(strContent);
            session.strRenameFrom.clear();
            SendLine(nFd, "250 renamed");
        }
    } else if (strVerb == "EPSV") {
        SendLine(nFd, "229 Entering Extended Passive Mode (|||" + std::to_string(OpenPassive(session)) + "|)");
    } else if (strVerb == "PASV") {
        const int nPort = OpenPassive(session);
        // The port goes out as two bytes: 50000 is 195 and 80, as 195 * 256 + 80.
        SendLine(nFd, "227 Entering Passive Mode (127,0,0,1," + std::to_string(nPort / 256) + "," +
                          std::to_string(nPort % 256) + ")");
    } else if (strVerb == "STOR") {
        const bool bFail = m_failStores.count(strPath) != 0;
        // Released for the transfer, which can wait 10 s for the client; otherwise the test's
        // getters and other sessions would stand still. bFail was read before for that reason.
        lock.unlock();
        if (session.nPassive < 0) {
            SendLine(nFd, "425 use EPSV or PASV first");
            return true;
        }
        SendLine(nFd, "150 send the data");
        const int nData = AcceptWithin(session.nPassive);
        close(session.nPassive);
        session.nPassive = -1;
        std::string strData;
        char buffer[65536];
        for (ssize_t n; nData >= 0 && (n = recv(nData, buffer, sizeof(buffer), 0)) > 0;) {
            strData.append(buffer, static_cast<size_t>(n));
            // Stops after the first piece, so the client sees the transfer break midway.
            if (bFail && strData.size() > 0)
                break;
        }
        if (nData >= 0)
            close(nData);
        // Nothing is stored on failure, so an earlier file at the path keeps its content.
        if (bFail || nData < 0) {
            SendLine(nFd, "451 transfer aborted");
            return true;
        }
        lock.lock();
        // Stored before 226 goes out, so a client that has the reply finds the file in GetFiles.
        m_files[strPath] = std::move(strData);
        SendLine(nFd, "226 stored");
    } else {
        SendLine(nFd, "502 not implemented");
    }
    return true;
}
