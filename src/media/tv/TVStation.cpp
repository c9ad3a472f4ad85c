/*
 * Reads a station's programme guide and its channels' clip maps from a web address or a folder,
 * and turns a channel's shows into library entries. LoadEPG parses the guide, builds the channels
 * with their shows and has each channel load its clip map before the new guide replaces the old
 * one. Channels point back to the station, whose base location decides which clip map locations
 * are accepted. MakeTVStationShowEntries works on the guide now held, so LoadEPG has to succeed
 * first.
 */
#include "media/tv/TVStation.h"

#include <filesystem>
#include <string_view>

#include "core/ByteBuffer.h"
#include "core/NumberText.h"
#include "system/files/FileName.h"
#include "system/net/HttpRequest.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr int kMarkerCheckSize = 1024;
constexpr char16_t kNoonStopTime[] = u" 12:00 AM";

bool IsWebAddress(const CWString& strLocation)
{
    return strLocation.StartsWith(u"http://", ECase::Insensitive) ||
           strLocation.StartsWith(u"https://", ECase::Insensitive);
}

// The host (and port) of an http(s) address, lower-cased; empty for any other text or one that
// carries a user name (the part before '@' would pose as the host).
CWString WebHost(const CWString& strAddress)
{
    if (!IsWebAddress(strAddress))
        return CWString();
    const int nStart = strAddress.Find(u"://") + 3;
    int nEnd = nStart;
    while (nEnd < strAddress.GetLength() && strAddress[nEnd] != u'/' && strAddress[nEnd] != u'?' &&
           strAddress[nEnd] != u'#' && strAddress[nEnd] != u'\\')
        ++nEnd;
    CWString strHost = strAddress.Mid(nStart, nEnd - nStart);
    if (strHost.IsEmpty() || strHost.Find(u"@") >= 0)
        return CWString();
    strHost.MakeLower();
    return strHost;
}

// The file lies in the folder (by whole components, after "." and ".." are resolved).
bool IsInsideFolder(const CWString& strFile, const CWString& strFolder)
{
    const std::filesystem::path file = std::filesystem::path(strFile.ToUtf8()).lexically_normal();
    const std::filesystem::path folder = std::filesystem::path(strFolder.ToUtf8()).lexically_normal();
    if (!file.is_absolute() || !folder.is_absolute())
        return false;
    // With the folder "/tv/", the file "/tv/a/../../x/ClipMap.xml" has been reduced to
    // "/x/ClipMap.xml", whose relative path starts with ".." and fails. "/tv2/ClipMap.xml" fails
    // too, though its text starts with "/tv". The folder itself gives "." and does not count as
    // inside.
    const std::filesystem::path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

bool HoldsMarker(const uint8_t* pBytes, size_t nLength, std::string_view svMarker)
{
    const std::string_view svBytes(reinterpret_cast<const char*>(pBytes), nLength);
    if (svBytes.find(svMarker) != std::string_view::npos)
        return true;
    // The same marker as UTF-16 little-endian text, each letter followed by a zero byte: "<EPG" is
    // searched as 3C 00 45 00 50 00 47 00. This holds for ASCII markers only.
    std::string strWide;
    for (const char ch : svMarker) {
        strWide += ch;
        strWide += '\0';
    }
    return svBytes.find(strWide) != std::string_view::npos;
}

CWString ValueText(const CXmlElementView& element)
{
    return element.GetData();
}

int ValueNumber(const CXmlElementView& element)
{
    return static_cast<int>(TextToInt64(element.GetData()));
}

} // namespace

// Returns false, with strText empty, when nothing could be read. pstrHeaders may be null and is
// written only for a web address; for a file the caller's string stays as it was. True does not
// mean the marker was found, so callers still parse the text and check its root element.
bool DownloadTVStationFile(const CWString& strLocation, const char* pszMarker, CWString& strText, CWString* pstrHeaders)
{
    strText.Empty();
    CByteBuffer buffer;
    if (IsWebAddress(strLocation)) {
        CHttpRequest request;
        request.SetContentCheck(CWString::FromUtf8(pszMarker), kMarkerCheckSize, true);
        if (!request.GetToBuffer(strLocation, buffer))
            return false;
        if (pstrHeaders)
            *pstrHeaders = request.GetResponseHeaders();
    } else if (strLocation.Find(u"://") >= 0 || !ReadFileBytes(strLocation, buffer)) {
        return false;
    }
    // A transfer stops soon after the check; what came with the checked bytes goes too.
    const size_t nChecked = std::min<size_t>(buffer.GetLength(), kMarkerCheckSize);
    if (!HoldsMarker(buffer.GetData(), nChecked, pszMarker))
        (void)buffer.SetLength(nChecked);
    // The replacement of "<br>" below has to come before the XML is parsed, since a tag without an
    // end would make the document ill-formed.
    strText = DecodeDownloadedText(buffer, 2);
    (void)strText.Replace(u"<br>", u" ");
    return true;
}

// ---- Shows

void CTVStationShow::Parse(const CXmlElementView& show)
{
    // The "Name" attribute, not the tag, decides which member an element fills. Order matters: a
    // StopTime equal to kNoonStopTime takes the whole days of m_startTime and adds half a day
    // (45000.4 gives 45000.5, noon), so StartTime has to come before it.
    for (CXmlElementView value = show.FirstChild(); value; value = value.NextSibling()) {
        const CWString strName = value.GetAttribute("Name");
        if (strName == u"Title")
            m_strTitle = ValueText(value);
        else if (strName == u"ProgramID")
            m_nProgramID = ValueNumber(value);
        else if (strName == u"StartTime")
            m_startTime = CDateTime::Parse(ValueText(value));
        else if (strName == u"StopTime" && ValueText(value) == kNoonStopTime)
            m_stopTime = CDateTime(static_cast<double>(static_cast<int64_t>(m_startTime.GetValue())) + 0.5);
        else if (strName == u"StopTime")
            m_stopTime = CDateTime::Parse(ValueText(value));
        else if (strName == u"Class")
            m_nClass = ValueNumber(value);
        else if (strName == u"AccessRights")
            m_nAccessRights = ValueNumber(value);
        else if (strName == u"Season")
            m_strSeason = ValueText(value);
        else if (strName == u"SubTitle")
            m_strSubTitle = ValueText(value);
        else if (strName == u"EpisodeNumber")
            m_strEpisodeNumber = ValueText(value);
        else if (strName == u"Rating")
            m_strRating = ValueText(value);
        else if (strName == u"Description")
            m_strDescription = ValueText(value);
        else if (strName == u"BlockedURL")
            m_strBlockedURL = ValueText(value);
    }
}

void CTVStationShowList::Parse(const CXmlElementView& shows, CTVStationChannel* pChannel)
{
    for (CXmlElementView show = shows.FirstChild("Show"); show; show = show.NextSibling("Show")) {
        auto spShow = std::make_unique<CTVStationShow>(pChannel);
        spShow->Parse(show);
        // Programme IDs 3, 7 and 5 leave 7 here, and the increment after the loop makes it 8, one
        // above the highest, unless the member began higher.
        m_nNextProgramID = std::max(m_nNextProgramID, spShow->m_nProgramID);
        m_aShows.push_back(std::move(spShow));
    }
    ++m_nNextProgramID;
}

// ---- Channels

void CTVStationChannel::Parse(const CXmlElementView& channel)
{
    const struct {
        const char16_t* pszName;
        CWString* pstrValue;
    } kTexts[] = {{u"Name", &m_strName},
                  {u"ChannelHostURL", &m_strChannelHostURL},
                  {u"ChannelLocalPath", &m_strChannelLocalPath},
                  {u"ImageActive", &m_strImageActive},
                  {u"ImageInactive", &m_strImageInactive},
                  {u"ImageBlocked", &m_strImageBlocked},
                  {u"ImageLiveBlocked", &m_strImageLiveBlocked},
                  {u"ImageTechnicalDifficulties", &m_strImageTechnicalDifficulties}};
    for (CXmlElementView value = channel.FirstChild(); value; value = value.NextSibling()) {
        const CWString strName = value.GetAttribute("Name");
        bool bField = false;
        for (const auto& text : kTexts) {
            if (strName == text.pszName) {
                *text.pstrValue = ValueText(value);
                bField = true;
            }
        }
        if (strName == u"Channel") {
            m_nChannel = ValueNumber(value);
            bField = true;
        } else if (strName == u"BlockLivePlayback") {
            m_nBlockLivePlayback = ValueNumber(value);
            bField = true;
        }
        if (!bField && value.NameIs("Shows")) {
            m_spShows = std::make_unique<CTVStationShowList>();
            m_spShows->Parse(value, this);
        }
    }
}

// Gives an empty string when the location is not accepted: a web station takes only a web address
// on its own host, a folder station only a file below its base folder. In local mode the path
// stands alone; otherwise the host URL goes in front.
CWString CTVStationChannel::GetClipMapLocation(int bLocalMode) const
{
    if (m_strChannelLocalPath.IsEmpty())
        return CWString();
    // No separator is added, so the guide's values have to bring their own: "/tv/news/" gives
    // "/tv/news/ClipMap.xml", but "/tv/news" gives "/tv/newsClipMap.xml".
    CWString strLocation = bLocalMode ? m_strChannelLocalPath : m_strChannelHostURL + m_strChannelLocalPath;
    strLocation += u"ClipMap.xml";
    if (IsWebAddress(strLocation)) {
        // Addresses take "/" where the guide may write "\".
        (void)strLocation.ReplaceChar(u'\\', u'/');
        const CWString strHost = WebHost(strLocation);
        return m_pStation->IsWebStation() && strHost.IsNotEmpty() && strHost == WebHost(m_pStation->GetBaseLocation())
                   ? strLocation
                   : CWString();
    }
    if (strLocation.Find(u"://") >= 0 || m_pStation->IsWebStation())
        return CWString();
    return IsInsideFolder(strLocation, m_pStation->GetBaseLocation()) ? strLocation : CWString();
}

// Returns 0 when the location is refused or the text cannot be fetched or parsed, and m_spClipMap
// then keeps what it had. A document whose root is not ECM still gives 1, with an empty clip list.
int CTVStationChannel::LoadClipMap(int bLocalMode)
{
    const CWString strLocation = GetClipMapLocation(bLocalMode);
    CWString strText;
    if (strLocation.IsEmpty() || !DownloadTVStationFile(strLocation, "<ECM", strText, nullptr))
        return 0;
    CXmlDocument document;
    if (!document.Parse(strText))
        return 0;
    auto spClipMap = std::make_unique<CTVStationClipMap>();
    const CXmlElementView root = document.GetRootView();
    const CXmlElementView clips = root.NameIs("ECM") ? root.FirstChild("Clips") : CXmlElementView();
    for (CXmlElementView clip = clips ? clips.FirstChild("Clip") : CXmlElementView(); clip;
         clip = clip.NextSibling("Clip")) {
        auto spClip = std::make_unique<CTVStationClip>(this);
        const CWString strStop = clip.FirstChild("StopTime").GetData();
        spClip->m_startTime = CDateTime::Parse(clip.FirstChild("StartTime").GetData());
        // A stop time of "-1" marks a clip without an end; m_stopTime is then not set, so
        // m_bOpenEnd has to be checked before using it.
        spClip->m_bOpenEnd = strStop == u"-1" ? 1 : 0;
        if (!spClip->m_bOpenEnd)
            spClip->m_stopTime = CDateTime::Parse(strStop);
        spClip->m_strFilename = clip.FirstChild("Filename").GetData();
        spClipMap->m_aClips.push_back(std::move(spClip));
    }
    m_spClipMap = std::move(spClipMap);
    return 1;
}

// ---- The station

CTVStation::CTVStation(const CWString& strBaseLocation) : m_spEPG(std::make_unique<CTVStationEPG>())
{
    m_strBaseLocation = strBaseLocation;
    m_strBaseLocation.Trim();
    if (!IsWebAddress(m_strBaseLocation))
        (void)m_strBaseLocation.ReplaceChar(u'\\', u'/');
    // Leaves exactly one trailing "/", as file names are appended directly: "/tv//" becomes
    // "/tv/". The length limit keeps a lone "/" from being stripped, and the check after the loop
    // keeps it from being doubled.
    while (m_strBaseLocation.GetLength() > 1 &&
           (m_strBaseLocation.Right(1) == u"/" || m_strBaseLocation.Right(1) == u"\\"))
        m_strBaseLocation = m_strBaseLocation.Left(m_strBaseLocation.GetLength() - 1);
    if (m_strBaseLocation != u"/")
        m_strBaseLocation += u"/";
}

bool CTVStation::IsWebStation() const
{
    return IsWebAddress(m_strBaseLocation);
}

int CTVStation::LoadEPG()
{
    CWString strText;
    CWString strHeaders;
    if (!DownloadTVStationFile(m_strBaseLocation + u"EPG.xml", "<EPG", strText, &strHeaders))
        return 0;
    CXmlDocument document;
    if (!document.Parse(strText))
        return 0;
    // Reached only once the guide is parsed, so a failed load keeps the former offset along with
    // the former guide. A guide from a folder has no headers and leaves 0.
    m_dClockOffset = 0;
    const int nDate = strHeaders.Find(u"Date: ");
    if (nDate >= 0) {
        const int nStart = nDate + 6;
        const int nEnd = strHeaders.Find(u"\n", nStart);
        CWString strDate = strHeaders.Mid(nStart, (nEnd < 0 ? strHeaders.GetLength() : nEnd) - nStart);
        strDate.Trim();
        const CDateTime server = CDateTime::Parse(strDate);
        // The HTTP date is in GMT, so the zone offset comes off the local time first. The result
        // is in days, positive when this clock is ahead: 10:05 here against 10:00 on the server
        // gives 5 / 1440, about 0.0035.
        if (server.GetValue() != 0)
            m_dClockOffset = (GetLocalTimeAsDate().GetValue() - GetLocalTimeZoneOffset()) - server.GetValue();
    }
    auto spEPG = std::make_unique<CTVStationEPG>();
    spEPG->m_bLocalMode = m_bLocalMode;
    const CXmlElementView root = document.GetRootView();
    if (root.NameIs("EPG")) {
        spEPG->m_nVersion = static_cast<int>(TextToInt64(root.GetAttribute("Version")));
        for (CXmlElementView channel = root.FirstChild("Channel"); channel; channel = channel.NextSibling("Channel")) {
            auto spChannel = std::make_unique<CTVStationChannel>(this);
            // Parse has to run before LoadClipMap, which builds its location from the values just
            // read. A channel whose clip map fails to load stays in the guide.
            spChannel->Parse(channel);
            (void)spChannel->LoadClipMap(spEPG->m_bLocalMode);
            spEPG->m_aChannels.push_back(std::move(spChannel));
        }
    }
    // Frees the former channels, so pointers that FindChannel gave before this load are no longer
    // valid.
    m_spEPG = std::move(spEPG);
    return 1;
}

CTVStationChannel* CTVStation::FindChannel(const CWString& strName) const
{
    for (const auto& spChannel : m_spEPG->m_aChannels)
        if (spChannel->m_strName == strName)
            return spChannel.get();
    return nullptr;
}

// Builds one list of name and value pairs per show, in guide order; an unknown channel and one
// without shows both give an empty result. The entries hold their own strings and stay valid when
// the guide is loaded again.
std::vector<std::vector<std::pair<CWString, CWString>>> MakeTVStationShowEntries(const CTVStation& station,
                                                                                 const CWString& strChannel)
{
    std::vector<std::vector<std::pair<CWString, CWString>>> aEntries;
    const CTVStationChannel* pChannel = station.FindChannel(strChannel);
    if (!pChannel || !pChannel->m_spShows)
        return aEntries;
    for (const auto& spShow : pChannel->m_spShows->m_aShows) {
        CFileName file(spShow->m_strTitle + u".vxtv");
        file.SetItemInt(u"ChannelID", pChannel->m_nChannel);
        file.SetItemInt(u"ProgramID", spShow->m_nProgramID);
        file.SetItem(u"Name", spShow->m_strTitle);
        file.SetItem(u"EPGLocation", station.GetBaseLocation());
        aEntries.push_back({{u"Name", spShow->m_strTitle},
                            {u"Media Type", u"Video"},
                            {u"Media Sub Type", u"TV Show"},
                            {u"Genre", u"VXTV"},
                            {u"File Type", u"vxtv"},
                            {u"Season", spShow->m_strSeason},
                            {u"Episode", spShow->m_strEpisodeNumber},
                            {u"Comment", spShow->m_strSubTitle},
                            {u"Text", spShow->m_strDescription},
                            {u"Access Rating", spShow->m_strRating},
                            {u"Filename", file.GetPackedName()}});
    }
    return aEntries;
}
