/*
 * Talks to a Gallery server in either of two protocol dialects, chosen by a flag fixed at
 * construction that decides the script name, the form keys and where the command goes. A login has
 * to come first: it builds the script address and sets the logged-in flag, without which the album
 * list and the picture upload return 0 at once. Login and album list are plain address requests,
 * while a picture travels as a multipart body. Answers are read as text, and "status=0" anywhere
 * in one counts as success.
 */
#include "tools/sharing/photosites/GalleryRemoteClient.h"
#include "tools/sharing/photosites/ServiceFiles.h"

#include "core/Encoding.h"
#include "system/files/FileOps.h"
#include "system/files/TextFile.h"
#include "system/log/LogScope.h"
#include "system/net/MultipartBody.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kGalleryUploadTimeoutMs = 60000;
// Already carries the "?", so whatever follows it in an address has to start with "&". Version 1
// addresses get their "?" where they are put together.
constexpr char16_t kRemoteController[] = u"?g2_controller=remote.GalleryRemote";

// Ignores case and matches anywhere in the text, so the status line need not stand at a fixed
// place in the answer.
bool Contains(const CWString& strText, std::u16string_view svPart)
{
    return strText.FindNoCase(svPart) >= 0;
}

// The answer's lines without carriage returns; empty lines dropped.
CWStringArray ResponseLines(const CWString& strResponse)
{
    // Lines may end in CR LF; splitting at LF alone would leave the CR at the end of tokens, album
    // names and titles.
    CWString strText = strResponse;
    strText.Remove(u'\r');
    CWStringArray astrLines;
    astrLines.Split(strText.View(), u"\n", false, ESplitEmpty::DropAll);
    return astrLines;
}

CWString AfterLast(const CWString& strLine, char16_t ch)
{
    // Without ch the search gives -1, the +1 turns that into 0, and the whole line comes back.
    return strLine.MidFrom(strLine.ReverseFind(ch) + 1);
}

} // namespace

void ShowGalleryStatus(const CWString& strText)
{
    LogLine(eLogGeneral, u"Gallery", u"%s", strText);
}

CWString CGalleryRemoteClient::Key(const char16_t* pszName) const
{
    return m_bVersion2 ? u"g2_form[" + CWString(pszName) + u"]" : CWString(pszName);
}

void CGalleryRemoteClient::SetScriptUrl(const CWString& strBaseUrl)
{
    m_strScriptUrl = strBaseUrl;
    // Base addresses with and without a closing slash give the same result: "host/photos" and
    // "host/photos/" both end as "host/photos/main.php" in version 2. The empty test must stay
    // first, because an empty text has no last character to index.
    if (m_strScriptUrl.IsEmpty() || m_strScriptUrl[m_strScriptUrl.GetLength() - 1] != u'/')
        m_strScriptUrl += u"/";
    m_strScriptUrl += m_bVersion2 ? u"main.php" : u"gallery_remote2.php";
}

CWString CGalleryRemoteClient::ParseAuthToken(const CWString& strResponse)
{
    CWString strToken;
    // A later token line replaces an earlier one. Cutting at the first "=" keeps any further ones
    // in the value: "Auth_Token=ab=c" gives "ab=c".
    for (const CWString& strLine : ResponseLines(strResponse))
        if (strLine.Find(u"Auth_Token=") >= 0)
            strToken = strLine.MidFrom(strLine.Find(u'=') + 1);
    return strToken;
}

int CGalleryRemoteClient::Login(const CWString& strBaseUrl, const CWString& strUserName, const CWString& strPassword)
{
    if (strUserName.IsEmpty() || strBaseUrl.IsEmpty() || strPassword.IsEmpty())
        return 0;
    ShowGalleryStatus(u"Attempting Login to Gallery");
    SetScriptUrl(strBaseUrl);
    // Cleared before the request, so a failed repeat login cannot leave an earlier success
    // standing.
    m_bLoggedIn = 0;
    CWString strUrl = m_strScriptUrl + (m_bVersion2 ? CWString(kRemoteController) + u"&" : CWString(u"?"));
    strUrl += Key(u"cmd") + u"=login&" + Key(u"protocol_version") + u"=2.0&" + Key(u"uname") + u"=" +
              UrlEncodeUtf8(strUserName) + u"&" + Key(u"password") + u"=" + UrlEncodeUtf8(strPassword);
    const CWString strResponse = LoadTextFromFileOrUrl(strUrl);
    if (Contains(strResponse, u"status=0"))
        m_bLoggedIn = 1;
    // Replaced whatever the status was; an answer without a token line empties it, and AddItem
    // then leaves the token out of the address.
    m_strAuthToken = ParseAuthToken(strResponse);
    ShowGalleryStatus(CWString(u"Login ") + (m_bLoggedIn ? u"Success" : u"Failed"));
    return m_bLoggedIn;
}

// Walks the lines once and holds one album pending. Its permission line comes after its name line,
// so the album can be judged only when the next name line or the end of the answer is reached.
void CGalleryRemoteClient::ParseAlbums(const CWString& strResponse, CWStringArray& astrNames, CWStringArray& astrTitles)
{
    int nAlbums = 0;
    CWString strName;
    CWString strTitle;
    bool bWritable = false;
    CWString strPermissionKey;
    const auto addPending = [&] {
        // The count is still 0 at the first name line, where nothing is pending yet. Name and
        // title are added together, which keeps the two lists at the same index.
        if (nAlbums > 0 && bWritable) {
            astrNames.Add(strName);
            astrTitles.Add(strTitle);
        }
    };
    for (const CWString& strLine : ResponseLines(strResponse)) {
        if (Contains(strLine, u"album.name.")) {
            addPending();
            strName = AfterLast(strLine, u'=');
            ++nAlbums;
            bWritable = false;
            // The number is counted here, not read from the name line, so it fits albums numbered
            // from 1 in order of appearance. Having "=true" in the key keeps album 1 from matching
            // "album.perms.write.10=true".
            strPermissionKey = CWString::FormatNew(u"album.perms.write.%d=true", nAlbums);
        } else if (Contains(strLine, u"album.title.")) {
            // A title stays until the next album's own title replaces it.
            strTitle = AfterLast(strLine, u'=');
        } else if (strPermissionKey.IsNotEmpty() && Contains(strLine, strPermissionKey.View())) {
            bWritable = true;
        }
    }
    // No name line follows the last album, so it is added here.
    addPending();
}

int CGalleryRemoteClient::FetchAlbums(CWStringArray& astrNames, CWStringArray& astrTitles)
{
    if (!m_bLoggedIn)
        return 0;
    ShowGalleryStatus(u"Fetching Gallery Albums.");
    const CWString strUrl = m_strScriptUrl + (m_bVersion2 ? CWString(kRemoteController) + u"&" : CWString(u"?")) +
                            Key(u"cmd") + u"=fetch-albums-prune&" + Key(u"protocol_version") + u"=2.2&" +
                            Key(u"check_writeable") + u"=yes";
    const CWString strResponse = LoadTextFromFileOrUrl(strUrl);
    // Only an answer that reports success is read: an error page or no answer lists nothing.
    const int nResult = Contains(strResponse, u"status=0") ? 1 : 0;
    if (nResult)
        ParseAlbums(strResponse, astrNames, astrTitles);
    // Tests the caller's list as a whole; it reflects this fetch alone when the lists were passed
    // in empty.
    if (astrNames.GetCount() == 0)
        ShowMessageBox(u"Unable to fetch Album Names", Translate(u"Information"));
    ShowGalleryStatus(nResult ? u"Success" : u"Failed");
    return nResult;
}

int CGalleryRemoteClient::AddItem(const CWString& strPath, const CWString& strAlbumName, const CWString& strCaption)
{
    if (!m_bLoggedIn || !FileExists(strPath) || strAlbumName.IsEmpty())
        return 0;
    const CWString strFileName = ServiceFileName(strPath);
    ShowGalleryStatus(u"Adding " + strFileName + u" to Gallery");
    CWString strUrl = m_strScriptUrl;
    if (m_bVersion2) {
        // In version 2 the controller and the token go into the address, while the command and its
        // values stay in the body for both dialects.
        strUrl += kRemoteController;
        if (m_strAuthToken.IsNotEmpty())
            strUrl += u"&g2_authToken=" + UrlEncodeUtf8(m_strAuthToken);
    }
    CMultipartBody body;
    // Puts each name through Key, so the calls below read the same for both dialects.
    const auto field = [&](const char16_t* pszName, const CWString& strValue) {
        body.AddField(CWString::FormatNew(u"name=\"%s\"", Key(pszName)), strValue);
    };
    field(u"cmd", u"add-item");
    field(u"protocol_version", u"2.0");
    field(u"set_albumName", strAlbumName);
    if (strCaption.IsNotEmpty())
        field(u"caption", strCaption);
    field(u"force_filename", strFileName);
    const CWString strType = ServiceContentType(strFileName);
    // The file part has its own name per dialect and does not go through Key. When the file cannot
    // be added, the method ends before anything is sent.
    if (!body.AddFileFromPath(strPath,
                              CWString::FormatNew(u"name=\"%s\"; filename=\"%s\"",
                                                  CWString(m_bVersion2 ? u"g2_userfile" : u"userfile"), strFileName),
                              strType)) {
        ShowGalleryStatus(u"Gallery Add Failure");
        return 0;
    }
    const CWString strResponse = UploadMultipart(strUrl, body, kGalleryUploadTimeoutMs);
    const int bAdded = Contains(strResponse, u"status=0") ? 1 : 0;
    ShowGalleryStatus(bAdded ? u"Gallery Add Success" : u"Gallery Add Failure");
    return bAdded;
}
