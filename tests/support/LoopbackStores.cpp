// halvora-loopback-stores: every store of the product on the loopback, with our own sample
// catalog, for a person to browse, search, preview, buy and download without the real services.
// The music service, the maker's account service (the music store's account when Options >
// General > Advanced chooses the Vantrel account) and the second store are the fakes the tests
// use; the web stores are small sites of a few pages. It writes the settings that lead the program there into the
// settings of the home it is given (HALVORA_HOME) and an "env" file beside the samples that starts the program with
// that home and the web stores' start pages; then it serves until it is stopped.
//
//   halvora-loopback-stores SAMPLES_FOLDER   (the MP3 files scripts/make-store-samples made)

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "store/config/StoreConfiguration.h"
#include "store/giants/MGFakeStore.h"
#include "store/giants/MGStore.h"
#include "store/music/VantrelCommerce.h"
#include "store/music/ZezudIriSoap.h"
#include "support/FakeTovashService.h"
#include "support/FakeZezudIriService.h"
#include "support/HttpTestServer.h"
#include "system/settings/SettingsKey.h"

namespace {

// MusicTrackItem offers kMp3Code as the purchase download and kSampleCode as the sample stream,
// and FillMusicService files the media under the same two codes. Both sides must keep using these
// constants.
constexpr char kMp3Code[] = "MP3_DOWNLOAD_UENC_320kb_070";
constexpr char kSampleCode[] = "WMA_STREAM_ENC_128_32_20kb_110";
// One account for both the music service and the account service; main prints it for the person to
// sign in with.
constexpr char kUser[] = "demo@loopback.test";
constexpr char kPassword[] = "demo";
// The music service's token for the demo account, which the account service's login hands out.
constexpr char kFulfillmentToken[] = "FT-demo";

// A track of the sample catalog, shared by the music service and the second store. The texts go
// into XML as they stand, so they must not hold characters such as "&" or "<".
struct STrack {
    const char* pszId;
    const char* pszTitle;
    int nNumber;
    int nAlbum; // index into kAlbums
};
struct SAlbum {
    const char* pszId;
    const char* pszTitle;
    const char* pszArtist;
    const char* pszArtistId;
    const char* pszGenre;
};

// The order matters: STrack::nAlbum is an index into this array, and FillGiants puts the first
// album in genre 7 and the second in genre 9.
constexpr SAlbum kAlbums[] = {{"501", "Harbour Songs", "Harbour Lights", "77", "Rock"},
                              {"502", "Pine Hours", "Northern Pines", "78", "Jazz"}};
// FillMusicService and FillGiants give each of these a file. A track added here needs an nAlbum
// that exists in kAlbums.
constexpr STrack kTracks[] = {{"601", "Morning Tide", 1, 0},
                              {"602", "Second Light", 2, 0},
                              {"603", "Harbour at Dusk", 3, 0},
                              {"611", "Needles and Snow", 1, 1},
                              {"612", "Resin", 2, 1}};
// The music service sells it but has no file for it: a person sees a paid purchase that cannot
// be downloaded told with its order reference, and kept.
constexpr STrack kUndeliverableTrack = {"613", "Lost Reel", 3, 1};

// Written by the signal handlers and polled by main; volatile sig_atomic_t is the plain type a
// handler may set.
volatile std::sig_atomic_t g_bStop = 0;

std::string ReadFile(const std::filesystem::path& path)
{
    // Binary mode keeps the MP3 bytes unchanged. A file that cannot be opened gives an empty
    // string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// ---- The music service

std::string MusicTrackItem(const STrack& track)
{
    // The artist and genre come from the track's album, so an album's tracks all share them. The
    // price is the same for every track.
    const SAlbum& album = kAlbums[track.nAlbum];
    return std::string("<item><mnetId>") + track.pszId + "</mnetId><title>" + track.pszTitle + "</title><trackNumber>" +
           std::to_string(track.nNumber) + "</trackNumber><genre>" + album.pszGenre +
           "</genre><performers><item><name>" + album.pszArtist + "</name><mnetId>" + album.pszArtistId +
           "</mnetId></item></performers><album><mnetId>" + album.pszId + "</mnetId><title>" + album.pszTitle +
           "</title></album><assets><item><assetCode>" + kMp3Code +
           "</assetCode><indicators><hasPurchaseDownload>true</hasPurchaseDownload></indicators><price><currency>USD"
           "</currency><amount>0.99</amount></price></item><item><assetCode>" +
           kSampleCode +
           "</assetCode><indicators><hasSampleStream>true</hasSampleStream></indicators></item></assets>"
           "</item>";
}

// The tracks whose title holds the asked title, of the asked album or artist; all when nothing
// is asked.
std::string MusicTracksOut(const std::string& strRequest)
{
    const std::string strTitle = CFakeZezudIriService::Element(strRequest, "tns:title");
    const std::string strAlbum = CFakeZezudIriService::Element(strRequest, "tns:albumMnetId");
    std::string strArtist = CFakeZezudIriService::Element(strRequest, "tns:artistMnetId");
    // A search may name the artist by either element; the contributor is read only when the artist
    // element gives nothing.
    if (strArtist.empty())
        strArtist = CFakeZezudIriService::Element(strRequest, "tns:contributorMnetId");
    const auto fnLower = [](std::string str) {
        for (char& ch : str)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return str;
    };
    // The undeliverable track joins the list only here. It can be found and bought like the
    // others, but FillMusicService adds no media for it.
    std::vector<STrack> aTracks(std::begin(kTracks), std::end(kTracks));
    aTracks.push_back(kUndeliverableTrack);
    std::string strItems;
    int nCount = 0;
    for (const STrack& track : aTracks) {
        const SAlbum& album = kAlbums[track.nAlbum];
        // The title is looked for in the track's title or its artist's name, without regard to
        // case; album and artist ids must match exactly, and all given filters must hold. So
        // "second" finds only "Second Light", while "pine" finds the three tracks of "Northern
        // Pines" through the artist.
        if ((!strTitle.empty() && fnLower(track.pszTitle).find(fnLower(strTitle)) == std::string::npos &&
             fnLower(album.pszArtist).find(fnLower(strTitle)) == std::string::npos) ||
            (!strAlbum.empty() && strAlbum != album.pszId) || (!strArtist.empty() && strArtist != album.pszArtistId))
            continue;
        strItems += MusicTrackItem(track);
        ++nCount;
    }
    // The total is the number of matches, and all of them come in this one answer.
    return "<out><totalResults>" + std::to_string(nCount) + "</totalResults><tracks>" + strItems + "</tracks></out>";
}

std::string MusicAlbumsOut()
{
    // Both albums are listed whatever was asked. The fixed totalResults of 2 below has to follow
    // the size of kAlbums.
    std::string strItems;
    for (const SAlbum& album : kAlbums)
        strItems += std::string("<item><mnetId>") + album.pszId + "</mnetId><title>" + album.pszTitle +
                    "</title><genre>" + album.pszGenre +
                    "</genre><numberOfTracks>3</numberOfTracks><releaseDate>2004-06-01</releaseDate><artists><item>"
                    "<name>" +
                    album.pszArtist + "</name><mnetId>" + album.pszArtistId + "</mnetId></item></artists></item>";
    return "<out><totalResults>2</totalResults><albums>" + strItems + "</albums></out>";
}

void FillMusicService(CFakeZezudIriService& service, const std::vector<std::string>& aSamples)
{
    service.AddUser(kUser, kPassword);
    // The same token is given to the account service in main, so a login there leads to this user
    // here.
    service.AcceptToken(kFulfillmentToken, kUser);
    for (size_t i = 0; i < std::size(kTracks); ++i) {
        // The samples are dealt out in turn: with two of them the five tracks get the first,
        // second, first, second, first. aSamples must not be empty, or the modulo would divide by
        // zero; main makes sure of that.
        const std::string& strBytes = aSamples[i % aSamples.size()];
        service.AddMedia(kTracks[i].pszId, kMp3Code, strBytes);
        // The preview has the same bytes as the purchase, so it plays the whole sample.
        service.AddMedia(kTracks[i].pszId, kSampleCode, strBytes);
    }
    for (const char* pszAction : {"SearchTracks", "SearchPopularTracks"})
        service.SetActionHandler(pszAction, MusicTracksOut);
    // The lambda only drops the request, which MusicAlbumsOut does not take.
    for (const char* pszAction : {"SearchAlbums", "SearchPopularAlbums"})
        service.SetActionHandler(pszAction, [](const std::string&) { return MusicAlbumsOut(); });
    // WriteSettings points the retailer's search host at this same service, so the page needs no
    // server of its own.
    service.AddPage("/s/ref=nb_ss_gw", "<!DOCTYPE html><html><body><h1>Retailer search</h1><p>Nothing to buy here: "
                                       "this is the loopback retailer.</p></body></html>");
}

// ---- The second store

std::string GiantsTrack(const STrack& track, const std::string& strPreview)
{
    // strPreview must be a complete URL, since it is put into TrackPreviewUrl unchanged.
    const SAlbum& album = kAlbums[track.nAlbum];
    return std::string("<MGAudioTrack><TrackName>") + track.pszTitle + "</TrackName><ID>" + track.pszId +
           "</ID><AlbumID>" + album.pszId + "</AlbumID><AlbumName>" + album.pszTitle + "</AlbumName><ArtistID>" +
           album.pszArtistId + "</ArtistID><ArtistName>" + album.pszArtist + "</ArtistName><TrackNumber>" +
           std::to_string(track.nNumber) +
           "</TrackNumber><TrackVolumeNumber>1</TrackVolumeNumber><Duration>5</Duration><TrackPreviewUrl>" +
           strPreview + "</TrackPreviewUrl><Price>0.99</Price><DRMProtected>false</DRMProtected></MGAudioTrack>";
}

std::string GiantsAlbum(const SAlbum& album, int nGenre)
{
    // nGenre has to be one of the GenreID values in the GetAudioGenres answer, 7 or 9. The price
    // is that of three tracks at 0.99.
    return std::string("<MGAlbum><ID>") + album.pszId + "</ID><AlbumTitle>" + album.pszTitle +
           "</AlbumTitle><ArtistName>" + album.pszArtist + "</ArtistName><ArtistID>" + album.pszArtistId +
           "</ArtistID><TrackCount>3</TrackCount><GenreList>" + std::to_string(nGenre) +
           "</GenreList><StreetDate>2005-06-01</StreetDate><AlbumArticle>A sample album of the loopback store."
           "</AlbumArticle><Price>2.97</Price><DRMProtected>false</DRMProtected></MGAlbum>";
}

void FillGiants(CMGFakeStore& giants, const std::vector<std::string>& aSamples)
{
    // The fake store's own HTTP server also delivers the track files, so previews and downloads
    // need no further server.
    CHttpTestServer& server = giants.Server();
    std::string strTracks;
    std::string strPurchased;
    for (size_t i = 0; i < std::size(kTracks); ++i) {
        // The id makes the name unique, as in "mg-601.mp3". The preview and the purchased item
        // both point to this one file.
        const std::string strName = std::string("mg-") + kTracks[i].pszId + ".mp3";
        server.AddFile(strName, aSamples[i % aSamples.size()]);
        strTracks += GiantsTrack(kTracks[i], server.Url("/files/" + strName));
        strPurchased += std::string("<MGPurchasedItem><ID>") + kTracks[i].pszId + "</ID><DownloadUrl>" +
                        server.Url("/files/" + strName) + "</DownloadUrl></MGPurchasedItem>";
    }
    const std::string strSuccess = "<ResultCode>Success</ResultCode>";
    // The answers are texts built once, before the program asks anything. They do not depend on a
    // request's arguments, so an album's track list and a search both give all five tracks.
    giants.Answer("LoginApplication", {strSuccess});
    giants.Answer("LoginUser", {strSuccess, "<LoginUserResult>loopback-session</LoginUserResult>"});
    giants.Answer("Logout", {strSuccess});
    giants.Answer("GetAudioGenres", {strSuccess, "<GetAudioGenresResult><MGAudioGenre><GenreID>7</GenreID><Name>ROCK"
                                                 "</Name></MGAudioGenre><MGAudioGenre><GenreID>9</GenreID><Name>JAZZ"
                                                 "</Name></MGAudioGenre></GetAudioGenresResult>"});
    // The genre numbers given here must agree with the ones in GetAudioGenres above.
    giants.Answer("GetAlbumsByGenre", {strSuccess, "<GetAlbumsByGenreResult>" + GiantsAlbum(kAlbums[0], 7) +
                                                       GiantsAlbum(kAlbums[1], 9) + "</GetAlbumsByGenreResult>"});
    // GetAlbumResult holds the album's fields directly, so the outer tags are cut off: 9
    // characters at the front and 10 at the end, which leaves text starting with "<ID>501</ID>".
    std::string strAlbum = GiantsAlbum(kAlbums[0], 7);
    strAlbum = strAlbum.substr(std::string("<MGAlbum>").size());
    strAlbum.resize(strAlbum.size() - std::string("</MGAlbum>").size());
    giants.Answer("GetAlbum", {strSuccess, "<GetAlbumResult>" + strAlbum + "</GetAlbumResult>"});
    giants.Answer("GetTracksByAlbum",
                  {strSuccess, "<GetTracksByAlbumResult>" + strTracks + "</GetTracksByAlbumResult>"});
    giants.Answer("SearchTracks", {strSuccess, "<SearchTracksResult>" + strTracks + "</SearchTracksResult>"});
    giants.Answer("GetPendingLicenses", {strSuccess});
    // This call is answered with its own true result and no ResultCode, unlike the others.
    giants.Answer("ClearShoppingCart", {"<ClearShoppingCartResult>true</ClearShoppingCartResult>"});
    giants.Answer("AddAudioTrackToShoppingCart", {strSuccess});
    // Lists a download link for each track in kTracks, not for what was put into the cart, so the
    // buyer has to pick its item by ID.
    giants.Answer("PurchaseShoppingCart",
                  {strSuccess, "<PurchaseShoppingCartResult><ItemGroups><MGItemGroup><Items>" + strPurchased +
                                   "</Items></MGItemGroup></ItemGroups></PurchaseShoppingCartResult>"});
}

// ---- The web stores

struct SWebStore {
    // Shown as the page's heading and also part of a settings name, "Amazon - Host" for example,
    // so changing it changes which setting is written.
    const char* pszName;
    // Has no slash at the end; the code that needs one adds it.
    const char* pszPath;
    int nStartPage; // the product string of its start page
};
constexpr SWebStore kWebStores[] = {{"Amazon", "/amazon", 35},
                                    {"Audible", "/audible", 36},
                                    {"CD Baby", "/cdbaby", 37},
                                    {"Audio Lunchbox", "/lunchbox", 38}};

void FillWebStores(CHttpTestServer& site, const std::vector<std::string>& aSamples)
{
    // One file serves the previews of all the web stores. front() needs at least one sample.
    site.AddFile("sample.mp3", aSamples.front());
    for (const SWebStore& store : kWebStores) {
        const std::string strPath = store.pszPath;
        // Answers are found by the exact path, so the start page is "/amazon/" with its slash, the
        // form WriteEnvironment also writes. "/amazon" alone would be a 404.
        site.SetAnswer(
            strPath + "/",
            std::string("<!DOCTYPE html><html><body><h1>") + store.pszName +
                " (loopback)</h1><p>A sample album: <a href=\"" + strPath +
                "/album.html\">Harbour Songs</a></p><form action=\"" + strPath +
                "/search\"><input name=\"terms\"><input type=\"submit\" value=\"Search\"></form></body></html>",
            "Content-Type: text/html\r\n");
        site.SetAnswer(strPath + "/album.html",
                       std::string("<!DOCTYPE html><html><body><h1>Harbour Songs</h1><p><a href=\"") +
                           site.Url("/files/sample.mp3") + "\">Preview: Morning Tide</a></p></body></html>",
                       "Content-Type: text/html\r\n");
        // The server cuts the query off before it looks up the path, so "/amazon/search?terms=x"
        // arrives here too and every search finds the same album. The relative link leads from
        // there to "/amazon/album.html".
        site.SetAnswer(
            strPath + "/search",
            "<!DOCTYPE html><html><body><p>Found: <a href=\"album.html\">Harbour Songs</a></p></body></html>",
            "Content-Type: text/html\r\n");
    }
}

// ---- Settings

bool WriteSetting(const CWString& strKey, const CWString& strName, const std::string& strValue)
{
    CSettingsKey key;
    // The value is written only if the key could be opened or created; either failure gives false.
    return key.Open(strKey, kSettingsCreate) && key.WriteString(strName, CWString::FromUtf8(strValue));
}

bool WriteSettings(const CFakeZezudIriService& music, const CFakeTovashService& accounts, CMGFakeStore& giants,
                   const CHttpTestServer& site)
{
    // The chain stops at the first setting that cannot be written, and the later steps test
    // bWritten so that they are skipped as well. The addresses come from running servers, so these
    // must exist before this is called.
    bool bWritten =
        WriteSetting(VXMNStoreConfiguration::c_pszSettingsKey, u"MN_CONFIGURATION", music.ConfigurationUrl()) &&
        WriteSetting(VXMNStoreConfiguration::c_pszSettingsKey, kAccountServiceHostSetting, accounts.Host()) &&
        WriteSetting(VXMNStoreConfiguration::c_pszSettingsKey, u"MN_IMAGE_SERVER", music.Url("/images/")) &&
        WriteSetting(VXMNStoreConfiguration::c_pszSettingsKey, VXZezudIriSoap::c_pszRelaySetting, music.RelayUrl()) &&
        WriteSetting(u"Properties", u"Store Search Host - Retailer", music.Url(""));
    const SMGServiceConfig config = giants.Config();
    bWritten = bWritten && WriteSetting(c_szMGSettingsKey, c_szMGServiceRootSetting, config.strServiceRoot.ToUtf8()) &&
               WriteSetting(c_szMGSettingsKey, c_szMGNamespaceSetting, config.strNamespaceURI.ToUtf8()) &&
               WriteSetting(c_szMGSettingsKey, c_szMGClientIdSetting, config.strSoftwareClientID.ToUtf8());
    for (const SWebStore& store : kWebStores)
        bWritten = bWritten && WriteSetting(u"Properties", CWString::FromUtf8(std::string(store.pszName) + " - Host"),
                                            site.Url(store.pszPath));
    // Amazon's download host is a bare address, while Audible's is a URL with scheme and port.
    bWritten = bWritten && WriteSetting(u"Properties", u"Amazon - Download Host", "127.0.0.1") &&
               WriteSetting(u"Properties", u"Audible - Download Host", site.Url(""));
    // Reached after a failure too, because the chains above do not return early.
    CloseSettingsRegistry();
    return bWritten;
}

// The lines a shell sources to start the program on these stores.
void WriteEnvironment(const std::filesystem::path& path, const CHttpTestServer& site)
{
    std::string strValues;
    for (const SWebStore& store : kWebStores)
        strValues += "/*/Strings/" + std::to_string(store.nStartPage) + "=" +
                     site.Url(std::string(store.pszPath) + "/") + "\n";
    const char* pszHome = std::getenv("HALVORA_HOME");
    std::ofstream out(path);
    // The single quotes keep the shell from expanding the "*" and let the value of the second
    // variable run over several lines.
    out << "export HALVORA_HOME='" << (pszHome ? pszHome : "") << "'\n";
    out << "export HALVORA_PRODUCT_VALUES='" << strValues << "'\n";
}

} // namespace

int main(int argc, char** argv)
{
    // The home is required because the settings are to go into the one the caller named.
    if (argc != 2 || !std::getenv("HALVORA_HOME")) {
        std::fprintf(stderr, "usage: HALVORA_HOME=DIR halvora-loopback-stores SAMPLES_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::vector<std::string> aSamples;
    // Counts from 1 and stops at the first number without a file: with sample-1, sample-2 and
    // sample-4 only two are loaded.
    for (int i = 1; std::filesystem::exists(folder / ("sample-" + std::to_string(i) + ".mp3")); ++i)
        aSamples.push_back(ReadFile(folder / ("sample-" + std::to_string(i) + ".mp3")));
    if (aSamples.empty()) {
        std::fprintf(stderr, "no sample-1.mp3 in %s (scripts/make-store-samples makes them)\n", argv[1]);
        return 1;
    }
    // The fakes are local to main, so they serve until it returns. Each is filled before the
    // settings point the program to it.
    CFakeZezudIriService music;
    FillMusicService(music, aSamples);
    CFakeTovashService accounts;
    // Uses the token that FillMusicService had the music service accept; with another one the
    // login would not lead to the demo user there.
    accounts.AddUser(kUser, kPassword, kFulfillmentToken);
    CMGFakeStore giants;
    FillGiants(giants, aSamples);
    CHttpTestServer site;
    FillWebStores(site, aSamples);
    if (!WriteSettings(music, accounts, giants, site)) {
        std::fprintf(stderr, "the settings in %s could not be written\n", std::getenv("HALVORA_HOME"));
        return 1;
    }
    // The web stores' port is chosen anew at each start, so the file is rewritten every time and
    // holds only while this run lasts.
    WriteEnvironment(folder / "env", site);
    std::printf(
        "Calvent Halvora: %s (sign in as %s, password %s; \"%s\" is sold without a file)\n"
        "Vantrel account service: %s (the same account, once Options > General > Advanced chooses the "
        "Vantrel account)\nMusic Giants: %s\nWeb stores: %s\nStart the program with: . %s && bash scripts/run\n",
        music.ConfigurationUrl().c_str(), kUser, kPassword, kUndeliverableTrack.pszTitle, accounts.Host().c_str(),
        giants.Config().strServiceRoot.ToUtf8().c_str(), site.Url("/").c_str(), (folder / "env").c_str());
    // The program now sleeps until it is stopped, so text left in the buffer would not show when
    // stdout is a pipe or a file.
    std::fflush(stdout);
    // The handlers only set the flag. Until they are installed, either signal ends the process at
    // once.
    std::signal(SIGINT, [](int) { g_bStop = 1; });
    std::signal(SIGTERM, [](int) { g_bStop = 1; });
    // Looks at the flag every 200 ms. Leaving the loop instead of exiting in the handler lets the
    // destructors of the fakes and the site run.
    while (!g_bStop)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return 0;
}
