#pragma once
// CFtpConnection: one logged-in FTP control connection (passive mode, binary transfers), the
// program's counterpart of an internet connection handle of the FTP service. Every command
// waits for the server's reply; a reply of 400 or above, a closed connection or a time-out is
// a failure whose text (the server's last reply line, or what went wrong) GetLastError gives.
// Stores go through a caller's source so that the caller sees every block as it is written.
// Ruling: the login is sent as given; an empty user name logs in as "anonymous". The reply
// texts never carry the password: the PASS command is not kept anywhere.
// Thread: the owner's; one command at a time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/WString.h"

class CFtpConnection {
public:
    // Reads up to nMax bytes into the buffer: the count, 0 at the end, -1 on a failure.
    using Source = std::function<int64_t(char* pBuffer, size_t nMax)>;
    // Told the total written so far after every block that went out.
    using Progress = std::function<void(int64_t nWritten)>;

    CFtpConnection();
    ~CFtpConnection();
    CFtpConnection(const CFtpConnection&) = delete;
    CFtpConnection& operator=(const CFtpConnection&) = delete;

    // Connects and logs in; false (and closed) on any failure.
    bool Open(const CWString& strHost, int nPort, const CWString& strUser, const CWString& strPassword);
    bool IsOpen() const;
    void Close();

    bool ChangeDirectory(const CWString& strFolder);
    bool CreateDirectory(const CWString& strFolder);
    // Enters the folder path ("/" or "\\" between levels), level by level, making each level
    // that is missing. False with the level that could be neither entered nor made.
    bool EnterOrCreateFolderPath(const CWString& strPath, CWString& strFailedLevel);
    // The server's current folder ("/" form); empty on a failure.
    CWString GetCurrentDirectory();
    bool DeleteFile(const CWString& strName);
    bool Rename(const CWString& strFrom, const CWString& strTo);
    // Stores a file from the source in blocks of nBlockSize bytes. The bytes the server took
    // are nWritten; false when the source failed, the data connection broke or the server
    // refused the file (nWritten then says how far it got).
    bool Store(const CWString& strName, const Source& fnSource, size_t nBlockSize, const Progress& fnProgress,
               int64_t& nWritten);

    // The reason of the last failure.
    const std::string& GetLastError() const { return m_strLastError; }
    // The socket time-out of every wait, in milliseconds (default 30 s).
    void SetTimeout(int nMilliseconds) { m_nTimeoutMs = nMilliseconds; }

private:
    // Sends one command line and reads the whole reply; its code, 0 on a failure.
    int Command(const std::string& strLine);
    int ReadReply();
    bool CommandExpecting(const std::string& strLine, int nClass);
    // Opens the passive data connection; -1 on a failure.
    int OpenDataConnection();
    bool SendAll(int nFd, const char* pData, size_t nSize);
    void Fail(const std::string& strWhy);

    int m_nControl = -1;
    std::string m_strHost;
    std::string m_strPending; // received past the last reply
    std::string m_strReply;   // the last reply's text lines
    std::string m_strLastError;
    int m_nTimeoutMs = 30000;
};
