/*
 * Plays a Gallery server for the client tests. Handle turns each request under "/gallery/" into an
 * SCall, merging query and body fields under unwrapped keys, stores it and then answers by the
 * "cmd" field. Tests set the public members first, let the client talk to Url(), and read the
 * stored requests back through Calls or CallsOf. The lock guards only that record, not the
 * settings.
 */
#include "tools/sharing/GalleryFake.h"

#include "tools/sharing/FormParsing.h"

namespace {

// "g2_form[cmd]" -> "cmd".
std::string Unwrapped(const std::string& strKey)
{
    const std::string strPrefix = "g2_form[";
    // Both ends must match, so version 1's plain keys and "g2_controller" pass through unchanged.
    if (strKey.rfind(strPrefix, 0) == 0 && !strKey.empty() && strKey.back() == ']')
        return strKey.substr(strPrefix.size(), strKey.size() - strPrefix.size() - 1);
    return strKey;
}

std::string Answer(const std::string& strLines)
{
    return "#__GR2PROTO__\n" + strLines;
}

} // namespace

CGalleryFake::CGalleryFake()
{
    m_server.SetHandler(
        [this](const CHttpTestServer::SRequest& request, std::string& strBody) { return Handle(request, strBody); });
}

std::string CGalleryFake::Url() const
{
    return m_server.Url("/gallery");
}

std::vector<CGalleryFake::SCall> CGalleryFake::Calls()
{
    // Returns a copy made under the lock, so a test can go through it while further requests
    // arrive.
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_aCalls;
}

std::vector<CGalleryFake::SCall> CGalleryFake::CallsOf(const std::string& strCommand)
{
    std::vector<SCall> aCalls;
    // Goes through Calls() and takes no lock itself. Holding m_lock here would block, as
    // std::mutex cannot be locked twice by one thread.
    for (const SCall& call : Calls())
        if (call.form.count("cmd") && call.form.at("cmd") == strCommand)
            aCalls.push_back(call);
    return aCalls;
}

bool CGalleryFake::Handle(const CHttpTestServer::SRequest& request, std::string& strBody)
{
    const std::string strBase = "/gallery/";
    if (request.strPath.rfind(strBase, 0) != 0)
        return false;
    SCall call;
    call.strScript = request.strPath.substr(strBase.size());
    call.strMethod = request.strMethod;
    call.strQuery = request.strQuery;
    for (const auto& [strKey, strValue] : ParseFormQuery(request.strQuery))
        call.form[Unwrapped(strKey)] = strValue;
    for (const SFormPart& part : ParseFormParts(request)) {
        // The raw name is kept here, wrapper included, so tests can check the exact form and order
        // in which the fields were sent.
        call.aFieldOrder.push_back(part.strName);
        if (part.bFile) {
            call.strFileName = part.strFileName;
            call.strFileBytes = part.strBytes;
            const size_t nType = part.strHeaders.find("Content-Type: ");
            // When this is the last header line there is no '\r' after it; the length then comes
            // out huge and substr stops at the end.
            if (nType != std::string::npos)
                call.strFileType = part.strHeaders.substr(nType + 14, part.strHeaders.find('\r', nType) - nType - 14);
        } else {
            call.form[Unwrapped(part.strName)] = part.strBytes;
        }
    }
    const std::string strCommand = call.form.count("cmd") ? call.form.at("cmd") : std::string();
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        // Stored before the script is checked, so a request to a wrong script is also on record.
        // The lookups in the login branch may add empty keys, but only to the local copy.
        m_aCalls.push_back(call);
    }
    if (call.strScript != "gallery_remote2.php" && call.strScript != "main.php")
        return false;
    if (strCommand == "login") {
        const bool bGood = call.form["uname"] == strUser && call.form["password"] == strPassword;
        // The token line ends in "\r\n" while others end in "\n", so the client has to cope with
        // both.
        strBody = bGood ? Answer("status=0\nstatus_text=Login successful.\r\nAuth_Token=" + strToken + "\r\n")
                        : Answer("status=201\nstatus_text=Password incorrect.\n");
    } else if (strCommand == "fetch-albums-prune") {
        strBody = Answer("status=0\n" + strAlbums);
    } else if (strCommand == "add-item") {
        strBody = bFailUploads ? Answer("status=403\nstatus_text=Upload failed.\n")
                               : Answer("item_name=1\nstatus=0\nstatus_text=Add photo successful.\n");
    } else {
        strBody = Answer("status=101\nstatus_text=Unknown command.\n");
    }
    return true;
}
