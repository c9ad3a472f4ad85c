#pragma once
// A small FTP server on 127.0.0.1 (an ephemeral port) for the upload tests. It keeps its files
// and folders in memory, starting with the empty folder "/", answers passive transfers (EPSV
// and PASV), and records every command line it got (the PASS line with its argument hidden).
// Commands: USER PASS TYPE PWD CWD MKD DELE RNFR RNTO EPSV PASV STOR QUIT. A login is refused
// when SetLogin names another user or password. Failures are injected by name: a STOR of a
// path set with FailStore is refused with 451 once its first data came.
// Clients are served one connection at a time, each on its own thread.

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class CFtpTestServer {
public:
    CFtpTestServer();
    ~CFtpTestServer();
    CFtpTestServer(const CFtpTestServer&) = delete;
    CFtpTestServer& operator=(const CFtpTestServer&) = delete;

    int GetPort() const { return m_nPort; }
    // Empty user: any login is taken.
    void SetLogin(const std::string& strUser, const std::string& strPassword);
    // A STOR to this full path ("/a/b.jpg") fails midway.
    void FailStore(const std::string& strPath);
    // A MKD of this full path is refused.
    void FailMakeFolder(const std::string& strPath);
    void AddFile(const std::string& strPath, const std::string& strContent);
    // A folder ("/a") that is there from the start.
    void AddFolder(const std::string& strPath);

    // Full path -> content.
    std::map<std::string, std::string> GetFiles();
    std::set<std::string> GetFolders();
    std::vector<std::string> GetCommands();

private:
    struct SSession;
    void AcceptLoop();
    void Serve(int nFd);
    // One command; false ends the session.
    bool Handle(SSession& session, const std::string& strVerb, const std::string& strArgument);
    std::string Resolve(const std::string& strCurrent, const std::string& strPath) const;
    int OpenPassive(SSession& session);

    int m_nListenFd = -1;
    int m_nPort = 0;
    std::atomic<bool> m_bStop{false};
    std::mutex m_lock;
    std::string m_strUser;
    std::string m_strPassword;
    std::set<std::string> m_failStores;
    std::set<std::string> m_failFolders;
    std::map<std::string, std::string> m_files;
    std::set<std::string> m_folders{"/"};
    std::vector<std::string> m_commands;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};
