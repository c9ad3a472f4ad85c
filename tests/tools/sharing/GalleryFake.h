#pragma once
// A loopback Gallery server speaking both dialects of the remote protocol: version 1 at
// "/gallery/gallery_remote2.php", version 2 at "/gallery/main.php". It accepts one login, lists
// its albums and records every request with its decoded form keys (the "g2_form[...]" wrapper
// taken off) and uploaded file. Thread: set up before use; the records under their lock.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/HttpTestServer.h"

class CGalleryFake {
public:
    struct SCall {
        std::string strScript; // "gallery_remote2.php" or "main.php"
        std::string strMethod;
        std::string strQuery;
        std::map<std::string, std::string> form; // query and body keys, unwrapped
        std::vector<std::string> aFieldOrder;    // the body's part names as sent
        std::string strFileName;
        std::string strFileType;
        std::string strFileBytes;
    };

    CGalleryFake();
    std::string Url() const; // "http://127.0.0.1:port/gallery"

    std::string strUser = "ann & co";
    std::string strPassword = "p ss&word";
    std::string strToken = "a1b2c3";
    // The album list's lines after the status.
    std::string strAlbums = "album.name.1=trips\nalbum.title.1=Trips\nalbum.perms.write.1=true\n"
                            "album.name.2=locked\nalbum.title.2=Locked\nalbum.perms.write.2=false\n";
    bool bFailUploads = false;

    std::vector<SCall> Calls();
    std::vector<SCall> CallsOf(const std::string& strCommand);

private:
    bool Handle(const CHttpTestServer::SRequest& request, std::string& strBody);

    CHttpTestServer m_server;
    std::mutex m_lock;
    std::vector<SCall> m_aCalls;
};
