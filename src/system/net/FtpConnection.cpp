/*
 * Speaks FTP over a blocking control socket and sends files over a second socket opened for each
 * store. Open connects, reads the greeting, logs in and switches to binary type; later operations
 * go through Command, which sends one line and reads one reply. Replies must be consumed one for
 * one, since a reply left unread would be taken as the answer to the next command. ReadReply
 * returns 0 when no complete reply came, which fails the callers' tests of the first digit.
 */
#include "system/net/FtpConnection.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

struct SAddrInfoFree {
    void operator()(addrinfo* p) const { freeaddrinfo(p); }
};

// Splits milliseconds into seconds and microseconds: 30500 gives 30 s and 500000 us. A time-out of
// zero means waiting without limit.
void SetSocketTimeout(int nFd, int nTimeoutMs)
{
    timeval tv{};
    tv.tv_sec = nTimeoutMs / 1000;
    tv.tv_usec = (nTimeoutMs % 1000) * 1000;
    (void)setsockopt(nFd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    (void)setsockopt(nFd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

// A socket connected to the address; -1 on a failure.
int ConnectTo(const std::string& strHost, const std::string& strPort, int nTimeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* pList = nullptr;
    if (getaddrinfo(strHost.c_str(), strPort.c_str(), &hints, &pList) != 0)
        return -1;
    std::unique_ptr<addrinfo, SAddrInfoFree> spList(pList);
    for (addrinfo* p = pList; p; p = p->ai_next) {
        const int nFd = socket(p->ai_family, p->ai_socktype | SOCK_CLOEXEC, p->ai_protocol);
        if (nFd < 0)
            continue;
        // Set before connect, because on Linux the send time-out also bounds the connection
        // attempt.
        SetSocketTimeout(nFd, nTimeoutMs);
        if (connect(nFd, p->ai_addr, p->ai_addrlen) == 0)
            return nFd;
        close(nFd);
    }
    return -1;
}

// A name goes into one command line: a line break in it would start another command.
bool IsSafeArgument(const std::string& str)
{
    return str.find_first_of("\r\n") == std::string::npos;
}

// The port of a "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)" reply; -1 when there is none.
int ParsePassivePort(const std::string& strReply)
{
    const size_t nOpen = strReply.find('(');
    if (nOpen == std::string::npos)
        return -1;
    int a[6] = {};
    if (std::sscanf(strReply.c_str() + nOpen + 1, "%d,%d,%d,%d,%d,%d", &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]) != 6)
        return -1;
    if (a[4] < 0 || a[4] > 255 || a[5] < 0 || a[5] > 255)
        return -1;
    // The port comes as a high and a low byte: p1 = 19 and p2 = 137 give 19 * 256 + 137 = 5001.
    return a[4] * 256 + a[5];
}

// The port of a "229 Entering Extended Passive Mode (|||port|)" reply; -1 when there is none.
int ParseExtendedPassivePort(const std::string& strReply)
{
    const size_t nBars = strReply.find("|||");
    if (nBars == std::string::npos)
        return -1;
    // atoi stops at the closing bar, so "(|||50000|)" gives 50000; text without digits gives 0,
    // which the range check refuses.
    const int nPort = std::atoi(strReply.c_str() + nBars + 3);
    return nPort > 0 && nPort < 65536 ? nPort : -1;
}

} // namespace

CFtpConnection::CFtpConnection() = default;

CFtpConnection::~CFtpConnection()
{
    Close();
}

bool CFtpConnection::IsOpen() const
{
    return m_nControl >= 0;
}

void CFtpConnection::Close()
{
    if (m_nControl < 0)
        return;
    (void)Command("QUIT");
    close(m_nControl);
    m_nControl = -1;
    // Bytes left from this connection would otherwise be read as the next one's greeting.
    m_strPending.clear();
}

void CFtpConnection::Fail(const std::string& strWhy)
{
    m_strLastError = strWhy;
}

bool CFtpConnection::Open(const CWString& strHost, int nPort, const CWString& strUser, const CWString& strPassword)
{
    Close();
    m_strHost = strHost.ToUtf8();
    m_nControl = ConnectTo(m_strHost, std::to_string(nPort), m_nTimeoutMs);
    if (m_nControl < 0) {
        Fail("cannot connect to " + m_strHost + ": " + std::strerror(errno));
        return false;
    }
    const int nTrue = 1;
    (void)setsockopt(m_nControl, IPPROTO_TCP, TCP_NODELAY, &nTrue, sizeof(nTrue));
    const std::string strLogin = strUser.IsEmpty() ? std::string("anonymous") : strUser.ToUtf8();
    const std::string strPass = strPassword.ToUtf8();
    // The server speaks first: its greeting must be read before USER is sent, or every later reply
    // would be matched to the wrong command.
    bool bOk = ReadReply() / 100 == 2 && IsSafeArgument(strLogin) && IsSafeArgument(strPass);
    if (bOk) {
        const int nUser = Command("USER " + strLogin);
        // A 2xx reply to USER, such as 230, means no password is wanted; 331 asks for one, and
        // only then is PASS sent.
        bOk = nUser / 100 == 2 || (nUser / 100 == 3 && Command("PASS " + strPass) / 100 == 2);
    }
    bOk = bOk && CommandExpecting("TYPE I", 2);
    if (!bOk) {
        const std::string strWhy = m_strLastError;
        close(m_nControl);
        m_nControl = -1;
        m_strPending.clear();
        m_strLastError = strWhy;
    }
    return bOk;
}

bool CFtpConnection::SendAll(int nFd, const char* pData, size_t nSize)
{
    while (nSize > 0) {
        // MSG_NOSIGNAL turns a broken connection into an error return, where SIGPIPE would by
        // default end the program. send may take only part of the data, hence the loop.
        const ssize_t nSent = send(nFd, pData, nSize, MSG_NOSIGNAL);
        if (nSent <= 0) {
            if (nSent < 0 && errno == EINTR)
                continue;
            return false;
        }
        pData += nSent;
        nSize -= static_cast<size_t>(nSent);
    }
    return true;
}

int CFtpConnection::ReadReply()
{
    // A reply is one line "ddd text", or lines from "ddd-" up to a line "ddd text".
    m_strReply.clear();
    std::string strCode;
    for (;;) {
        const size_t nEnd = m_strPending.find("\r\n");
        if (nEnd == std::string::npos) {
            char buffer[1024];
            const ssize_t nRead = recv(m_nControl, buffer, sizeof(buffer), 0);
            if (nRead < 0 && errno == EINTR)
                continue;
            if (nRead <= 0) {
                Fail(nRead == 0 ? "the server closed the connection" : "no answer from the server");
                return 0;
            }
            m_strPending.append(buffer, static_cast<size_t>(nRead));
            continue;
        }
        std::string strLine = m_strPending.substr(0, nEnd);
        // Whatever follows this line stays in m_strPending for the next pass or the next call,
        // since two replies can arrive in one recv.
        m_strPending.erase(0, nEnd + 2);
        m_strReply += strLine + "\n";
        if (strLine.size() < 3)
            continue;
        if (strCode.empty())
            strCode = strLine.substr(0, 3);
        // With "220-Welcome" and then "220 Ready", the first line sets the code but has a dash in
        // fourth place, so reading goes on; the second ends the reply and 220 is returned.
        if (strLine.compare(0, 3, strCode) == 0 && (strLine.size() == 3 || strLine[3] == ' ')) {
            const int nCode = std::atoi(strCode.c_str());
            if (nCode >= 400)
                Fail(strLine);
            return nCode;
        }
    }
}

int CFtpConnection::Command(const std::string& strLine)
{
    if (m_nControl < 0) {
        Fail("not connected");
        return 0;
    }
    const std::string strSend = strLine + "\r\n";
    if (!SendAll(m_nControl, strSend.data(), strSend.size())) {
        Fail("the connection to the server broke");
        return 0;
    }
    return ReadReply();
}

bool CFtpConnection::CommandExpecting(const std::string& strLine, int nClass)
{
    // Integer division keeps the first digit: 257 / 100 is 2, and the 0 of a failed exchange
    // matches no class used here.
    return Command(strLine) / 100 == nClass;
}

bool CFtpConnection::ChangeDirectory(const CWString& strFolder)
{
    const std::string str = strFolder.ToUtf8();
    return IsSafeArgument(str) && CommandExpecting("CWD " + str, 2);
}

bool CFtpConnection::CreateDirectory(const CWString& strFolder)
{
    const std::string str = strFolder.ToUtf8();
    return IsSafeArgument(str) && CommandExpecting("MKD " + str, 2);
}

// The whole path is tried first, which saves the walk when it exists. Otherwise "a\b//c" is walked
// as a, b and c, the empty level skipped; each one is entered, or made and then entered. A failure
// leaves the server in the last level entered, not back at the start.
bool CFtpConnection::EnterOrCreateFolderPath(const CWString& strPath, CWString& strFailedLevel)
{
    if (strPath.IsEmpty() || ChangeDirectory(strPath))
        return true;
    CWString strLevels = strPath;
    (void)strLevels.ReplaceChar(u'\\', u'/');
    int nFrom = 0;
    while (nFrom <= strLevels.GetLength()) {
        int nSlash = strLevels.Find(u'/', nFrom);
        if (nSlash < 0)
            nSlash = strLevels.GetLength();
        const CWString strLevel = strLevels.Mid(nFrom, nSlash - nFrom);
        nFrom = nSlash + 1;
        if (strLevel.IsEmpty() || ChangeDirectory(strLevel))
            continue;
        if (!CreateDirectory(strLevel) || !ChangeDirectory(strLevel)) {
            strFailedLevel = strLevel;
            return false;
        }
    }
    return true;
}

CWString CFtpConnection::GetCurrentDirectory()
{
    if (!CommandExpecting("PWD", 2))
        return CWString();
    // 257 "<folder>" text; a quote inside the name is doubled.
    const size_t nOpen = m_strReply.find('"');
    if (nOpen == std::string::npos)
        return CWString();
    std::string strFolder;
    // In 257 "/a""b" the doubled quote adds one quote and the next single one ends the name,
    // giving /a"b.
    for (size_t i = nOpen + 1; i < m_strReply.size(); ++i) {
        if (m_strReply[i] != '"') {
            strFolder += m_strReply[i];
            continue;
        }
        if (i + 1 < m_strReply.size() && m_strReply[i + 1] == '"') {
            strFolder += '"';
            ++i;
            continue;
        }
        break;
    }
    return CWString::FromUtf8(strFolder);
}

bool CFtpConnection::DeleteFile(const CWString& strName)
{
    const std::string str = strName.ToUtf8();
    return IsSafeArgument(str) && CommandExpecting("DELE " + str, 2);
}

bool CFtpConnection::Rename(const CWString& strFrom, const CWString& strTo)
{
    const std::string strOld = strFrom.ToUtf8();
    const std::string strNew = strTo.ToUtf8();
    // RNFR must get a 3xx reply, by which the server waits for the new name; RNTO then completes
    // the rename.
    return IsSafeArgument(strOld) && IsSafeArgument(strNew) && CommandExpecting("RNFR " + strOld, 3) &&
           CommandExpecting("RNTO " + strNew, 2);
}

// EPSV is tried first; when its reply is not 229 or holds no usable port, PASV is asked instead.
int CFtpConnection::OpenDataConnection()
{
    int nPort = -1;
    if (Command("EPSV") == 229)
        nPort = ParseExtendedPassivePort(m_strReply);
    if (nPort < 0 && Command("PASV") == 227)
        nPort = ParsePassivePort(m_strReply);
    if (nPort < 0) {
        Fail("the server offers no passive connection: " + m_strLastError);
        return -1;
    }
    // The data goes to the host of the control connection, whatever address the reply names.
    const int nFd = ConnectTo(m_strHost, std::to_string(nPort), m_nTimeoutMs);
    if (nFd < 0)
        Fail("cannot open the data connection");
    return nFd;
}

bool CFtpConnection::Store(const CWString& strName, const Source& fnSource, size_t nBlockSize,
                           const Progress& fnProgress, int64_t& nWritten)
{
    nWritten = 0;
    const std::string strRemote = strName.ToUtf8();
    if (!IsSafeArgument(strRemote) || nBlockSize == 0) {
        Fail("a file name with a line break");
        return false;
    }
    // In passive mode the client makes the connection, so the data socket is opened before STOR
    // names the file.
    const int nData = OpenDataConnection();
    if (nData < 0)
        return false;
    const int nStart = Command("STOR " + strRemote);
    // A 1xx reply means the transfer may begin; after any other reply no data is sent.
    if (nStart / 100 != 1) {
        close(nData);
        return false;
    }
    std::vector<char> aBuffer(nBlockSize);
    bool bOk = true;
    for (;;) {
        const int64_t nRead = fnSource(aBuffer.data(), aBuffer.size());
        if (nRead < 0) {
            Fail("the local file could not be read");
            bOk = false;
            break;
        }
        if (nRead == 0)
            break;
        if (!SendAll(nData, aBuffer.data(), static_cast<size_t>(nRead))) {
            Fail("the data connection broke");
            bOk = false;
            break;
        }
        nWritten += nRead;
        if (fnProgress)
            fnProgress(nWritten);
    }
    // Closing marks the end of the file for the server, which then gives its final reply. That
    // reply is read even after a failed transfer, or the next command would receive it.
    close(nData);
    // The server's word on the stored file comes after the data connection closed.
    const std::string strWhy = m_strLastError;
    const bool bStored = ReadReply() / 100 == 2;
    // The local failure tells more than the server's reply to a cut-off transfer, so its text is
    // put back.
    if (!bOk)
        m_strLastError = strWhy;
    return bOk && bStored;
}
