/*
 * Turns links and pages of known media sites into the address of a video, image or radio stream
 * and offers it to the media end that each handler gets from GetEnds. A handler checks the link
 * for its site's markers, cuts or builds an address with the PageText scans, and reports whether
 * the media end took it. ReadVideoPage does the page work for both video entries and chooses the
 * reading by the link, not by the entry. Service addresses come from the preferences through
 * GetWebMediaSiteAddress. The stream probe is one function shared by the whole program, so
 * installing one affects every later video page.
 */
#include "media/webmedia/SiteHandlers.h"

#include "core/Encoding.h"
#include "media/webmedia/PageText.h"
#include "system/files/PathText.h"
#include "system/net/HttpRequest.h"
#include "system/net/Readers.h"
#include "system/settings/Preferences.h"
#include "system/tools/ProductInfo.h"

namespace {

constexpr int kGalleryHomeString = 32;

// The static is built on first use and handed out by reference, so SetWebMediaStreamProbe can
// assign to it. No lock guards it.
FStreamProbe& StreamProbe()
{
    static FStreamProbe s_fnProbe;
    return s_fnProbe;
}

bool ProbeStream(const CWString& strUrl)
{
    if (StreamProbe())
        return StreamProbe()(strUrl, kStreamProbeTimeoutMs);
    // The reader lives only for this test and is destroyed on return, so a successful probe leaves
    // no open stream behind.
    const std::unique_ptr<IGenericReader> spReader = CreateGenericReader(strUrl, kStreamProbeTimeoutMs);
    return spReader && spReader->IsOpen();
}

// Takes its text by value because UrlDecode changes its argument in place; the caller's text stays
// as it was.
CWString Decoded(CWString strText)
{
    UrlDecode(strText);
    return strText;
}

// Text from a page that goes into an address of a site's service.
CWString QueryValue(const CWString& strText)
{
    return UrlEncodeUtf8(strText);
}

// Without a media end the result is 0, which callers read as "not taken", so a handler needs no
// null check of its own.
int AskMediaEnd(CWebMediaPlugin& handler, int nAction, const CWString& strUrl, const CWString& strName,
                const CWString& strMediaType, const CWString& strFileType, const CMediaInfoArray* pContext)
{
    IWebMediaEnds* pEnds = handler.GetEnds();
    return pEnds ? pEnds->AddWebMediaToLibrary(nAction, strUrl, strName, strMediaType, strFileType, pContext) : 0;
}

// ---- Video pages

CWString VideoTitle(const CWString& strPage)
{
    // Cuts the site's own words off the page title: "Cats - Google Video" and "YouTube - Cats"
    // both give "Cats".
    CWString strTitle = TextBetween(strPage, u"<title>", u"</title>");
    const int nGoogle = strTitle.FindNoCase(u"- Google Video");
    if (nGoogle >= 0)
        strTitle = strTitle.Left(nGoogle);
    const int nSite = strTitle.FindNoCase(u"YouTube -");
    // "YouTube -" is 9 characters long, so the title starts right behind the dash; the blank that
    // follows goes with the Trim below.
    if (nSite >= 0)
        strTitle = strTitle.MidFrom(nSite + 9);
    strTitle.Trim();
    return strTitle;
}

// Tries the notations in which a page may state its video id, in order, and stops at the first
// that gives one. The token is read in the same notation as the id, before the id is tested, so
// that the two belong together. Both may come back empty.
void FindVideoId(const CWString& strPage, CWString& strId, CWString& strToken)
{
    strId = TextBetween(strPage, u"\"video_id\": \"", u"\"");
    strToken = TextBetween(strPage, u"\"t\": \"", u"\"");
    if (strId.IsNotEmpty())
        return;
    strId = TextBetween(strPage, u"video_id:'", u"'");
    strToken = TextBetween(strPage, u"t:'", u"'");
    if (strId.IsNotEmpty())
        return;
    // The id is looked for inside the player object's quoted address first, so a "video_id="
    // elsewhere on the page does not win over it.
    const CWString strObject = TextBetween(strPage, u"new SWFObject(\"", u"\"");
    strId = TextBetween(strObject, u"video_id=", u"\"");
    if (strId.IsEmpty())
        strId = TextBetween(strPage, u".swf?video_id=", u"\"");
}

class CVideoPageHandler final : public CWebMediaPlugin {
public:
    CVideoPageHandler(const CWString& strName, const CWString& strHomePage, bool bTakesLinks)
        : CWebMediaPlugin(strName, strHomePage, kWebMediaVideo, 1), m_bTakesLinks(bTakesLinks)
    {
    }
    bool TakesLinks() const override { return m_bTakesLinks; }
    bool HandleLink(const CWString& strLink, CWString&, const CMediaInfoArray* pContext) override
    {
        // A fresh result for each link: ReadVideoPage relies on the empty address and the "flv"
        // type it starts with.
        SFoundVideo found;
        if (!ReadVideoPage(strLink, found))
            return false;
        return AskMediaEnd(*this, kWebMediaAsk, found.strUrl, found.strTitle, u"Video", found.strFileType, pContext) !=
               0;
    }

private:
    bool m_bTakesLinks;
};

// ---- Images

class CImageResultHandler final : public CWebMediaPlugin {
public:
    CImageResultHandler() : CWebMediaPlugin(u"Google Images", u"https://images.google.com", kWebMediaImage, 1) {}
    bool HandleLink(const CWString& strLink, CWString&, const CMediaInfoArray* pContext) override
    {
        if (!LinkContains(strLink, u"imgurl=") || LinkContains(strLink, u"&frame="))
            return false;
        // The value is cut at "&" before it is decoded. An "&" that belongs to the image address
        // is still "%26" at that point and so does not end it early.
        const CWString strImage = Decoded(TextBetween(strLink, u"imgurl=", u"&"));
        CWString strType = GetFileTypeOfPath(strImage);
        // An image address without a file type is offered as "jpg", so the media end is not given
        // an empty type.
        if (strType.IsEmpty())
            strType = u"jpg";
        CWString strName = GetPathTitle(strImage);
        if (strName.IsEmpty())
            strName = u"Image";
        return AskMediaEnd(*this, kWebMediaAsk, strImage, strName, u"Image", strType, pContext) != 0;
    }
};

class CGalleryHandler final : public CWebMediaPlugin {
public:
    CGalleryHandler() : CWebMediaPlugin(u"Nolk05", CWString(), kWebMediaImage, 1) {}
    // Falls back from the stored home page to the product's string and then to a blank page, so
    // the result is not empty.
    CWString GetHomePage() const override
    {
        if (m_strHomePage.IsNotEmpty())
            return m_strHomePage;
        const CWString strHome = GetProductString(kGalleryHomeString);
        return strHome.IsEmpty() ? CWString(u"about:blank") : strHome;
    }
    // The same answer the cable site's handler gives when it has taken nothing.
    int HandleContent(const CWString&) override { return 2; }
    bool HandleLink(const CWString& strLink, CWString&, const CMediaInfoArray* pContext) override
    {
        // These tests use the lower-case form kept by LinkContains, so unrelated links are turned
        // away before the site address is read from the preferences.
        if (!LinkContains(strLink, u"/gallery/") || !LinkContains(strLink, u"bigslide") ||
            !LinkContains(strLink, u".html"))
            return false;
        const CWString strSite = GetWebMediaSiteAddress(u"Nolk05", u"https://www.nolk05.com");
        // Beyond the markers, the link must begin with the configured site address, and
        // "/gallery/" must come after it. The search starts at the address's length, so a
        // "/gallery/" inside the address itself does not count.
        if (!strLink.StartsWith(strSite.View(), ECase::Insensitive) ||
            strLink.FindNoCase(u"/gallery/", strSite.GetLength()) < 0 || strLink.FindNoCase(u"bigslide") < 0 ||
            strLink.FindNoCase(u".html") < 0)
            return false;
        // The full image's address is derived from the slide page's:
        // ".../gallery/cats/bigslide3.html" becomes ".../gallery/cats/orig3.jpg".
        CWString strImage = strLink;
        strImage.Replace(u"bigslide", u"orig");
        strImage.Replace(u".html", u".jpg");
        // The folder's last character, its separator, is dropped so that GetPathFileName yields
        // the folder's own name, "cats" in the example above.
        CWString strName = GetPathFileName(GetPathFolder(strLink).Left(GetPathFolder(strLink).GetLength() - 1));
        if (strName.IsEmpty())
            strName = u"Image";
        // What remains of the file name tells the images of one gallery apart: "orig3.jpg" leaves
        // "3", so the name becomes "cats 3". When nothing remains, the folder name stands alone.
        CWString strFile = GetPathFileName(strImage);
        strFile.Replace(u"orig", u"");
        strFile.Replace(u".jpg", u"");
        if (strFile.IsNotEmpty())
            strName += u" " + strFile;
        return AskMediaEnd(*this, kWebMediaAsk, strImage, strName, u"Image", u"jpg", pContext) != 0;
    }
};

// ---- The film service's player page

class CPlayerPageHandler final : public CWebMediaPlugin {
public:
    CPlayerPageHandler() : CWebMediaPlugin(u"Netflix", u"https://www.netflix.com", kWebMediaVideo, 0) {}
    bool HandleLink(const CWString& strLink, CWString&, const CMediaInfoArray* pContext) override
    {
        if (!LinkContains(strLink, u"/watchnowplayer?"))
            return false;
        CHttpRequest request;
        request.SetHeaders(CWString(u"USER_AGENT: ") + kWebMediaPlayerUserAgent);
        CWString strAnswer;
        if (!request.GetToText(strLink, strAnswer))
            return false;
        const CWString strStreams = TextBetween(strAnswer, u"\"streams\":[", u"]");
        CWString strUrl;
        int nStart = 0;
        // Takes the first stream entry whose address is not empty. Each piece up to a "}" is
        // searched by itself, because TextBetween finds only the first marker: with an empty "url"
        // in the first entry, a search of the whole list would stop there and miss the second.
        while (strUrl.IsEmpty() && nStart < strStreams.GetLength()) {
            int nEnd = strStreams.Find(u'}', nStart);
            // Without a further "}" the rest of the list is the last piece; nStart then lies past
            // the end and the loop stops.
            if (nEnd < 0)
                nEnd = strStreams.GetLength();
            strUrl = TextBetween(strStreams.Mid(nStart, nEnd - nStart), u"\"url\":\"", u"\"");
            nStart = nEnd + 1;
        }
        if (strUrl.IsEmpty())
            return false;
        // The address goes to the clipboard before the media end is asked, whatever that answers.
        if (IWebMediaEnds* pEnds = GetEnds())
            pEnds->CopyTextToClipboard(strUrl);
        return AskMediaEnd(*this, kWebMediaPlay, strUrl, u"Netflix Movie", u"Video", u"wmv", pContext) != 0;
    }
};

// ---- The cable site's videos

class CCableSiteHandler final : public CWebMediaPlugin {
public:
    CCableSiteHandler() : CWebMediaPlugin(u"Charter Communications", u"https://www.charter.net", kWebMediaVideo, 0) {}

    // Returns 1 when the media end took the video and 2 in every other case, including a page that
    // cannot be read, whose empty text holds no "videoURL=".
    int HandleContent(const CWString& strUrl) override
    {
        if (ApiUser().IsEmpty())
            return 2;
        const CWString strPage = ReadPageText(strUrl);
        const CWString strVideo = TextBetween(strPage, u"videoURL=", u"&");
        if (strVideo.IsEmpty())
            return 2;
        CWString strName = TextBetween(strPage, u"videoHeadline=", u"&");
        // The headline is written as a query value, so "+" stands for a blank: "Local+News"
        // becomes "Local News".
        UrlDecode(strName, u'%', EEscapedEscape::Decode, EPlusSign::ToBlank);
        if (strName.IsEmpty())
            strName = GetName() + u" Video";
        return AskMediaEnd(*this, kWebMediaAsk, strVideo, strName, u"Video", u"flv", nullptr) != 0 ? 1 : 2;
    }

    // Handles the embedded player in three steps: the video id from the page text, a token asked
    // from the player service for that id and user, and a content address built from the token. A
    // missing id or token ends it with false before the media end is asked.
    bool HandlePage(const CWString& strPageUrl, const CWString& strPageText) override
    {
        CWString strUser = ApiUser();
        if (strUser.IsEmpty() || strPageUrl.FindNoCase(u"#vpc_video_container") < 0)
            return false;
        const CWString strId = TextBetween(strPageText, u"flpl_vid_play(", u")");
        if (strId.IsEmpty())
            return false;
        // When the browser can supply its document, the user named in the player's start call
        // replaces the one from the preferences; the page text passed in is used only for the
        // video id.
        if (IWebMediaEnds* pEnds = GetEnds()) {
            const CWString strDocument = pEnds->GetBrowserDocumentHtml();
            if (strDocument.IsNotEmpty())
                strUser = SixthValue(TextBetween(strDocument, u"flpl_initialize(", u");"));
        }
        const CWString strAnswer = ReadPageText(
            GetWebMediaSiteAddress(u"Charter Communications Player", u"https://player.charter.net") +
            u"/files/video/flashapi.php?op=play&vid=" + QueryValue(strId) + u"&username=" + QueryValue(strUser));
        const CWString strToken = TextBetween(strAnswer, u"<token>", u"</token");
        if (strToken.IsEmpty())
            return false;
        const CWString strVideo = GetWebMediaSiteAddress(u"Charter Communications Content",
                                                         u"https://content.charter.net") +
                                  u"/video/flashload.php?token=" + QueryValue(strToken);
        return AskMediaEnd(*this, kWebMediaAsk, strVideo, GetName() + u" Video", u"Video", u"flv", nullptr) != 0;
    }

private:
    static CWString ApiUser() { return g_PreferencesKey.ReadString(kWebMediaCharterTokenSetting); }

    // Skips five commas and returns the trimmed text up to the next comma or the end: "a,b,c,d,e,
    // f ,g" gives "f". Fewer than five commas give an empty text.
    static CWString SixthValue(const CWString& strArguments)
    {
        int nStart = 0;
        for (int i = 0; i < 5; ++i) {
            const int nComma = strArguments.Find(u',', nStart);
            if (nComma < 0)
                return CWString();
            nStart = nComma + 1;
        }
        const int nEnd = strArguments.Find(u',', nStart);
        CWString strValue = nEnd < 0 ? strArguments.MidFrom(nStart) : strArguments.Mid(nStart, nEnd - nStart);
        strValue.Trim();
        return strValue;
    }
};

// ---- The radio directories

class CStreamLinkHandler final : public CWebMediaPlugin {
public:
    CStreamLinkHandler(const CWString& strName, const CWString& strHomePage)
        : CWebMediaPlugin(strName, strHomePage, kWebMediaAudio, 1)
    {
    }
    // Tests no marker itself: every link goes to the media end, whose answer decides whether it
    // counts as handled.
    bool HandleLink(const CWString& strLink, CWString&, const CMediaInfoArray*) override
    {
        IWebMediaEnds* pEnds = GetEnds();
        return pEnds && pEnds->HandleStreamLink(-1, *this, strLink, CWString(), false);
    }
};

class CRadioGuideHandler final : public CWebMediaSite {
public:
    CRadioGuideHandler() : CWebMediaSite(kWebMediaAudio, u"Radiotime", u"https://radiotime.com", true, 0) {}
};

} // namespace

// All trailing slashes are removed, from the default as well as the setting, because callers
// append paths that begin with "/": "host//" and "host" both give "host".
CWString GetWebMediaSiteAddress(const CWString& strKey, const CWString& strDefault)
{
    CWString strAddress = g_PreferencesKey.ReadString(kWebMediaSiteAddressSetting + strKey, strDefault);
    while (strAddress.GetLength() > 0 && strAddress[strAddress.GetLength() - 1] == u'/')
        strAddress = strAddress.Left(strAddress.GetLength() - 1);
    return strAddress;
}

void SetWebMediaStreamProbe(FStreamProbe fnProbe)
{
    StreamProbe() = std::move(fnProbe);
}

// Expects a freshly made found: its address is not cleared here, so an old one would make a page
// without a stream look like a success. The title may be empty even when the result is true.
bool ReadVideoPage(const CWString& strLink, SFoundVideo& found)
{
    // "docid=" counts after decoding: a link without "docid" needs none.
    const CWString strDecodedLink = LinkContains(strLink, u"docid") ? Decoded(strLink) : CWString();
    CWString strPageUrl;
    // A document id takes precedence over the other markers, and its page address is built anew
    // from the id. For the others the link itself is the page: "docid%3D12" asks for
    // "/videohosted?docid=12", while "/watch?v=" is read as it stands.
    if (strDecodedLink.FindNoCase(u"docid=") >= 0)
        strPageUrl = GetWebMediaSiteAddress(u"Google Video", u"https://video.google.com") + u"/videohosted?docid=" +
                     QueryValue(TextBetween(strDecodedLink, u"docid=", u"&"));
    else if (LinkContains(strLink, u"/watch?v=") || LinkContains(strLink, u"cthru?"))
        strPageUrl = strLink;
    else
        return false;
    // A page that cannot be read gives an empty text; both searches below then find nothing and
    // the result is false.
    const CWString strPage = DecodePageText(ReadPageText(strPageUrl));
    found.strTitle = VideoTitle(strPage);
    CWString strId;
    CWString strToken;
    FindVideoId(strPage, strId, strToken);
    if (strId.IsNotEmpty()) {
        CWString strUrl = GetWebMediaSiteAddress(u"YouTube", u"https://www.youtube.com") + u"/get_video?video_id=" +
                          QueryValue(strId);
        if (strToken.IsNotEmpty())
            strUrl += u"&t=" + QueryValue(strToken);
        // The plain address is set first as the answer for when neither variant opens. The fmt=22
        // variant is tried before fmt=6 and is the only one that changes the type to mp4. Each
        // probe is given kStreamProbeTimeoutMs, so two failing probes can hold the caller for
        // about 10 seconds.
        found.strUrl = strUrl;
        if (ProbeStream(strUrl + u"&fmt=22")) {
            found.strUrl = strUrl + u"&fmt=22";
            found.strFileType = u"mp4";
        } else if (ProbeStream(strUrl + u"&fmt=6")) {
            found.strUrl = strUrl + u"&fmt=6";
        }
    } else {
        // Without an id, the address is taken from an escaped "videoUrl" entry: in
        // "videoUrl\x3dhttp:...\x26" it runs from "http" up to the next backslash, or to the end
        // of the page without one.
        const int nMarker = strPage.FindNoCase(u"videoUrl\\");
        const int nHttp = nMarker < 0 ? -1 : strPage.FindNoCase(u"http", nMarker);
        if (nHttp >= 0) {
            const int nEnd = strPage.Find(u'\\', nHttp);
            found.strUrl = nEnd < 0 ? strPage.MidFrom(nHttp) : strPage.Mid(nHttp, nEnd - nHttp);
        }
    }
    return found.strUrl.IsNotEmpty();
}

// Each handler is owned by the vector and added behind the entries already there. Both video
// entries read the same links; they differ in name, home page and whether they report taking
// links.
void AddBuiltInSiteHandlers(std::vector<std::unique_ptr<CWebMediaPlugin>>& aspPlugins)
{
    aspPlugins.push_back(std::make_unique<CVideoPageHandler>(u"Google Video", u"https://video.google.com", false));
    aspPlugins.push_back(std::make_unique<CVideoPageHandler>(u"YouTube", u"https://www.youtube.com", true));
    aspPlugins.push_back(std::make_unique<CPlayerPageHandler>());
    aspPlugins.push_back(std::make_unique<CCableSiteHandler>());
    aspPlugins.push_back(std::make_unique<CGalleryHandler>());
    aspPlugins.push_back(std::make_unique<CImageResultHandler>());
    aspPlugins.push_back(std::make_unique<CStreamLinkHandler>(u"SHOUTcast", u"https://directory.shoutcast.com"));
    aspPlugins.push_back(std::make_unique<CStreamLinkHandler>(u"SomaFM", u"https://somafm.com"));
    aspPlugins.push_back(std::make_unique<CStreamLinkHandler>(u"PublicRadioFan", u"https://www.publicradiofan.com"));
    aspPlugins.push_back(std::make_unique<CStreamLinkHandler>(u"Icecast", u"https://dir.xiph.org"));
    aspPlugins.push_back(std::make_unique<CRadioGuideHandler>());
}
