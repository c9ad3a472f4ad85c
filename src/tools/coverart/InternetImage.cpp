/*
 * Asks the cover-art services over HTTP and hands back addresses as text. A search builds its
 * address on the base that GetKordexCgiBase reads from the settings, then goes through Ask, which
 * fetches the answer, keeps its first line and notes a failure for GetFailure. The Gracenote call
 * goes another way: it writes the picture straight to a file and keeps no failure text. Settings
 * are read again at each call, so a changed server takes effect with the next lookup.
 * CreateGetInternetImage prefers an installed factory to the HTTP object.
 */
#include "tools/coverart/InternetImage.h"

#include "core/Encoding.h"
#include "system/files/PathText.h"
#include "system/net/HttpRequest.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"

namespace {

// Held in a function so that it is built on first use, whatever the order of static
// initialisation; the reference lets the setter and the creator share one object.
std::function<std::unique_ptr<CGetInternetImage>()>& Factory()
{
    static std::function<std::unique_ptr<CGetInternetImage>()> s_fnFactory;
    return s_fnFactory;
}

CWString ReadSetting(const char16_t* pszKey, const char16_t* pszName, const CWString& strDefault)
{
    CSettingsKey key;
    if (!key.Open(pszKey))
        return strDefault;
    return key.ReadString(pszName, strDefault);
}

// The server's scheme and host (with a port when one is given), without a trailing "/".
CWString ServerWithPort(CWString strServer, int nPort)
{
    strServer.TrimRightSet(u"/");
    const int nScheme = strServer.Find(u"://");
    const int nHostStart = nScheme < 0 ? 0 : nScheme + 3;
    int nHostEnd = strServer.Find(u'/', nHostStart);
    if (nHostEnd < 0)
        nHostEnd = strServer.GetLength();
    CWString strHost = strServer.Mid(nHostStart, nHostEnd - nHostStart);
    if (nPort > 0) {
        const int nColon = strHost.Find(u':');
        if (nColon >= 0)
            strHost = strHost.Left(nColon);
        strHost += CWString::FormatNew(u":%d", nPort);
    }
    return strServer.Left(nHostStart) + strHost;
}

class CHttpInternetImage final : public CGetInternetImage {
public:
    CWString DownloadGracenoteImage(const CWString& strFileName, const CWString& strTargetPath,
                                    const std::atomic<int>* pCancel) override
    {
        CWString strServer = ReadSetting(kGracenoteSettingsKey, kGracenoteServerSetting, CWString());
        strServer.TrimRightSet(u"/");
        if (strServer.IsEmpty())
            return CWString();
        CHttpRequest request;
        request.SetCancelWord(pCancel);
        // Only the name goes to the service, without the folders of the user's disk.
        const CWString strUrl = strServer + u"/coverart?File=" + UrlEncodeUtf8(GetPathFileName(strFileName));
        // The picture itself is in strTargetPath; the address returned serves as the non-empty
        // sign of success.
        return request.GetToFile(strUrl, strTargetPath) ? strUrl : CWString();
    }

    CWString SearchKordex(const CWString& strArtist, const CWString& strAlbum, const CWString& strRequester,
                          const std::atomic<int>* pCancel) override
    {
        // Each value is encoded on its own: a plain "&" in an album such as "A & B" would end the
        // Album value early.
        return Ask(GetKordexCgiBase() + u"CoverArtSearch.cgi?Artist=" + UrlEncodeUtf8(strArtist) + u"&Album=" +
                       UrlEncodeUtf8(strAlbum) + u"&Requester=" + UrlEncodeUtf8(strRequester),
                   pCancel);
    }

    CWString SearchDVDTitle(const CWString& strTitle, const std::atomic<int>* pCancel) override
    {
        return Ask(GetKordexCgiBase() + u"DVDCoverArtSearch.cgi?Title=" + UrlEncodeUtf8(strTitle), pCancel);
    }

    CWString GetFailure() const override { return m_strFailure; }

private:
    // The answer's first line: the addresses joined by "|".
    CWString Ask(const CWString& strUrl, const std::atomic<int>* pCancel)
    {
        CHttpRequest request;
        request.SetCancelWord(pCancel);
        CWString strAnswer;
        // Cleared first, so that GetFailure speaks of the latest search and not of an earlier one.
        m_strFailure.Empty();
        // The messages name the server alone: the script path and the query, with the artist and
        // title in it, are cut off.
        const int nPath = strUrl.Find(u"/cgi-bin/");
        const CWString strServer = nPath > 0 ? strUrl.Left(nPath) : strUrl;
        if (!request.GetToText(strUrl, strAnswer, 2)) {
            m_strFailure = CWString::FormatNew(Translate(u"%s cannot be reached").GetString(), strServer.GetString());
            return CWString();
        }
        // A completed transfer can still carry an error page; without this test its first line
        // would pass for a list of addresses.
        if (request.GetStatus() >= 400) {
            m_strFailure = CWString::FormatNew(Translate(u"%s answered with error %d").GetString(),
                                               strServer.GetString(), request.GetStatus());
            return CWString();
        }
        strAnswer = strAnswer.SpanExcluding(u"\r\n");
        strAnswer.Trim();
        return strAnswer;
    }

    CWString m_strFailure;
};

} // namespace

std::unique_ptr<CGetInternetImage> CreateGetInternetImage()
{
    // An installed factory has the last word: when it returns null, the caller gets null and not
    // the HTTP object.
    if (Factory())
        return Factory()();
    return std::make_unique<CHttpInternetImage>();
}

void SetInternetImageFactory(std::function<std::unique_ptr<CGetInternetImage>()> fnFactory)
{
    Factory() = std::move(fnFactory);
}

CWString GetKordexCgiBase(bool bNeverTest)
{
    const CWString strServer = ReadSetting(kKordexSettingsKey, kKordexServerSetting, kKordexDefaultServer);
    CSettingsKey key;
    // The order matters: bNeverTest settles the question before the key is opened, and a key that
    // cannot be opened means the normal server.
    const bool bTest = !bNeverTest && key.Open(kKordexSettingsKey) && key.ReadInt(kKordexTestUrlsSetting, 0) != 0;
    if (bTest)
        return ServerWithPort(strServer, 8888) + u"/cgi-bin/test/";
    return ServerWithPort(strServer, 0) + u"/cgi-bin/";
}
