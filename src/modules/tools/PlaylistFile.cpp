#include "modules/tools/PlaylistFile.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "core/ByteBuffer.h"
#include "core/Encoding.h"
#include "core/NumberText.h"
#include "core/Utf8.h"
#include "core/WStringArray.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/files/TextFile.h"
#include "system/xml/XmlDocument.h"

namespace {

// Far above any real playlist; a larger file is not read into memory.
constexpr int64_t kMaxPlaylistBytes = int64_t{64} << 20;

constexpr char16_t kFileScheme[] = u"file://";

// "file:///music/a%20b.mp3" is "/music/a b.mp3"; the escapes are UTF-8 bytes.
CWString PathOfFileAddress(const CWString& strAddress)
{
    CWString strPath = strAddress.MidFrom(static_cast<int>(std::size(kFileScheme)) - 1);
    if (strPath.StartsWith(u"localhost/", ECase::Insensitive))
        strPath = strPath.MidFrom(9);
    UrlDecode(strPath);
    return FromStandardUtf8(TextToBytes(strPath.View()));
}

CWString ResolveEntry(const CWString& strFolder, const CWString& strEntry)
{
    if (strEntry.StartsWith(kFileScheme, ECase::Insensitive))
        return PathOfFileAddress(strEntry);
    if (strEntry.Find(u"://") > 0)
        return strEntry;
    // Playlists written on Windows name their files with backslashes ("..\Music\a.mp3").
    CWString strName = strEntry;
    if (strName.Find(u'\\') >= 0 && strName.Find(u'/') < 0)
        strName.Replace(u"\\", u"/");
    return CombinePath(strFolder, strName);
}

bool IsDigits(std::u16string_view sv)
{
    return !sv.empty() && std::all_of(sv.begin(), sv.end(), [](char16_t ch) { return ch >= u'0' && ch <= u'9'; });
}

// The first comma outside the attributes' quoted values, -1 for none.
int TitleComma(const CWString& strText)
{
    bool bQuoted = false;
    for (int i = 0; i < strText.GetLength(); ++i) {
        if (strText[i] == u'"')
            bQuoted = !bQuoted;
        else if (strText[i] == u',' && !bQuoted)
            return i;
    }
    return -1;
}

// "#EXTINF:123,Artist - Title" or "#EXTINF:-1 tvg-name="One, HD",Title": the length and the
// title, which begins after the attributes.
void ReadExtInf(const CWString& strLine, SPlaylistEntry& entry)
{
    const CWString strRest = strLine.MidFrom(8);
    const int nComma = TitleComma(strRest);
    const double dSeconds = TextToDouble(nComma < 0 ? strRest : strRest.Left(nComma));
    entry.dSeconds = dSeconds > 0 ? dSeconds : -1;
    if (nComma >= 0) {
        entry.strTitle = strRest.MidFrom(nComma + 1);
        entry.strTitle.Trim();
    }
}

// M3U: one name per line; "#" lines are directives and comments, "#EXTINF" telling of the next.
void ParseM3u(const CWStringArray& aLines, std::vector<SPlaylistEntry>& aEntries)
{
    SPlaylistEntry next;
    for (const CWString& strLine : aLines) {
        if (strLine.StartsWith(u"#EXTINF:", ECase::Insensitive)) {
            ReadExtInf(strLine, next);
        } else if (!strLine.StartsWith(u"#", ECase::Sensitive)) {
            next.strPath = strLine;
            aEntries.push_back(std::move(next));
            next = SPlaylistEntry();
        }
    }
}

// PLS: "FileN=name" lines with their "TitleN" and "LengthN", ordered by N whatever order they
// come in.
void ParsePls(const CWStringArray& aLines, std::vector<SPlaylistEntry>& aEntries)
{
    std::map<int64_t, SPlaylistEntry> mapNumbered;
    for (const CWString& strLine : aLines) {
        const int nEquals = strLine.Find(u'=');
        if (nEquals < 0)
            continue;
        CWString strValue = strLine.MidFrom(nEquals + 1);
        strValue.Trim();
        for (const char16_t* pszKey : {u"File", u"Title", u"Length"}) {
            const int nKey = CWString(pszKey).GetLength();
            const CWString strNumber = strLine.Mid(nKey, nEquals - nKey);
            if (!strLine.StartsWith(pszKey, ECase::Insensitive) || !IsDigits(strNumber.View()))
                continue;
            SPlaylistEntry& entry = mapNumbered[TextToInt64(strNumber)];
            if (nKey == 4)
                entry.strPath = strValue;
            else if (nKey == 5)
                entry.strTitle = strValue;
            else if (const double dSeconds = TextToDouble(strValue); dSeconds > 0)
                entry.dSeconds = dSeconds;
        }
    }
    for (auto& [nNumber, entry] : mapNumbered) {
        if (entry.strPath.IsNotEmpty())
            aEntries.push_back(std::move(entry));
    }
}

// "hh:mm:ss.ff" (ASX durations) to seconds; -1 when it is none.
double ClockSeconds(const CWString& strText)
{
    CWStringArray aParts;
    aParts.Split(strText.View(), u":", false, ESplitEmpty::Keep);
    double dSeconds = 0;
    for (const CWString& strPart : aParts)
        dSeconds = dSeconds * 60 + TextToDouble(strPart);
    return aParts.GetCount() > 0 && dSeconds > 0 ? dSeconds : -1;
}

// The first child of that name (any case) with a text, its text; empty otherwise.
CWString ChildText(const CXmlElementView& element, std::string_view svName)
{
    const CXmlElementView child = element.FirstChild(svName);
    CWString strText = child ? child.GetData() : CWString();
    strText.Trim();
    return strText;
}

// ASX: "entry" elements with a "ref" (the first one plays), a "title" and a "duration"; an
// "entryref" names another playlist.
void ParseAsx(const CXmlElementView& root, std::vector<SPlaylistEntry>& aEntries)
{
    root.ForEachChild([&](const CXmlElementView& child) {
        SPlaylistEntry entry;
        if (child.NameIs("entryref")) {
            entry.strPath = child.GetAttribute("href");
        } else if (child.NameIs("entry")) {
            if (const CXmlElementView ref = child.FirstChild("ref"))
                entry.strPath = ref.GetAttribute("href");
            entry.strTitle = ChildText(child, "title");
            if (const CXmlElementView duration = child.FirstChild("duration"))
                entry.dSeconds = ClockSeconds(duration.GetAttribute("value"));
        }
        entry.strPath.Trim();
        if (entry.strPath.IsNotEmpty())
            aEntries.push_back(std::move(entry));
    });
}

// WPL and ZPL: "media" elements of the body's "seq", their "src" relative to the playlist.
void ParseWpl(const CXmlElementView& root, std::vector<SPlaylistEntry>& aEntries)
{
    const CXmlElementView body = root.FirstChild("body");
    for (CXmlElementView seq = body.FirstChild("seq"); seq; seq = seq.NextSibling("seq")) {
        for (CXmlElementView media = seq.FirstChild("media"); media; media = media.NextSibling("media")) {
            SPlaylistEntry entry;
            entry.strPath = media.GetAttribute("src");
            if (entry.strPath.IsNotEmpty())
                aEntries.push_back(std::move(entry));
        }
    }
}

// XSPF: the trackList's "track" elements: "location" (an address, relative to the playlist
// when it has no scheme), "title" and "duration" in milliseconds.
void ParseXspf(const CXmlElementView& root, std::vector<SPlaylistEntry>& aEntries)
{
    const CXmlElementView list = root.FirstChild("trackList");
    for (CXmlElementView track = list.FirstChild("track"); track; track = track.NextSibling("track")) {
        SPlaylistEntry entry;
        entry.strPath = ChildText(track, "location");
        if (entry.strPath.Find(u"://") < 0)
            UrlDecode(entry.strPath);
        entry.strTitle = ChildText(track, "title");
        if (const double dMs = TextToDouble(ChildText(track, "duration")); dMs > 0)
            entry.dSeconds = dMs / 1000;
        if (entry.strPath.IsNotEmpty())
            aEntries.push_back(std::move(entry));
    }
}

// The library's own MPL export: an "Item" per file with its "Field" values.
void ParseMpl(const CXmlElementView& root, std::vector<SPlaylistEntry>& aEntries)
{
    for (CXmlElementView item = root.FirstChild("Item"); item; item = item.NextSibling("Item")) {
        SPlaylistEntry entry;
        for (CXmlElementView field = item.FirstChild("Field"); field; field = field.NextSibling("Field")) {
            const CWString strName = field.GetAttribute("Name");
            if (strName.CompareNoCase(u"Filename") == 0)
                entry.strPath = field.GetData();
            else if (strName.CompareNoCase(u"Name") == 0)
                entry.strTitle = field.GetData();
            else if (strName.CompareNoCase(u"Duration") == 0)
                entry.dSeconds = TextToDouble(field.GetData()) > 0 ? TextToDouble(field.GetData()) : -1;
        }
        if (entry.strPath.IsNotEmpty())
            aEntries.push_back(std::move(entry));
    }
}

// RealJukebox's package (RMP): a "TRACK" per download, its address the server's "LOCATION"
// with "%fid" the track's id, "%lid" its download id and "%f" its file name; without a server
// the file name stands, relative to the package.
void ParseRmp(const CXmlElementView& root, std::vector<SPlaylistEntry>& aEntries)
{
    const CXmlElementView server = root.FirstChild("SERVER");
    const CWString strHost = ChildText(server, "NETNAME");
    const CWString strLocation = ChildText(server, "LOCATION");
    const CXmlElementView list = root.FirstChild("TRACKLIST");
    for (CXmlElementView track = list.FirstChild("TRACK"); track; track = track.NextSibling("TRACK")) {
        SPlaylistEntry entry;
        const CWString strFile = ChildText(track, "FILENAME");
        if (strHost.IsNotEmpty() && strLocation.IsNotEmpty()) {
            CWString strPath = strLocation;
            strPath.Replace(u"%fid", ChildText(track, "TRACKID").View());
            strPath.Replace(u"%lid", ChildText(track, "DLID").View());
            strPath.Replace(u"%f", strFile.View());
            entry.strPath = u"http://" + strHost + (strPath.StartsWith(u"/", ECase::Sensitive) ? u"" : u"/") + strPath;
        } else {
            entry.strPath = strFile;
        }
        entry.strTitle = ChildText(track, "TITLE");
        entry.dSeconds = ClockSeconds(ChildText(track, "DURATION"));
        if (strFile.IsNotEmpty())
            aEntries.push_back(std::move(entry));
    }
}

// A property list dictionary's value of a key: the element after that "key".
CXmlElementView PlistValue(const CXmlElementView& dict, std::u16string_view svKey)
{
    for (CXmlElementView key = dict.FirstChild("key"); key; key = key.NextSibling("key")) {
        if (key.GetData().View() == svKey)
            return key.NextSibling();
    }
    return {};
}

// An iTunes library or exported playlist (a property list): an exported playlist lists its one
// playlist's items; a library, its master list (every track), or its tracks where it has no
// lists. Locations are "file://" addresses, "Total Time" milliseconds.
void ParseItunesXml(const CXmlElementView& root, std::vector<SPlaylistEntry>& aEntries)
{
    const CXmlElementView top = root.FirstChild("dict");
    std::map<CWString, SPlaylistEntry> mapTracks;
    std::vector<CWString> aTrackOrder;
    const CXmlElementView tracks = PlistValue(top, u"Tracks");
    for (CXmlElementView key = tracks.FirstChild("key"); key; key = key.NextSibling("key")) {
        const CXmlElementView track = key.NextSibling();
        if (!track.NameIs("dict"))
            continue;
        SPlaylistEntry entry;
        entry.strPath = PlistValue(track, u"Location").GetData();
        entry.strTitle = PlistValue(track, u"Name").GetData();
        if (const double dMs = TextToDouble(PlistValue(track, u"Total Time").GetData()); dMs > 0)
            entry.dSeconds = dMs / 1000;
        aTrackOrder.push_back(key.GetData());
        mapTracks[key.GetData()] = std::move(entry);
    }
    std::vector<CXmlElementView> aLists;
    const CXmlElementView lists = PlistValue(top, u"Playlists");
    for (CXmlElementView list = lists.FirstChild("dict"); list; list = list.NextSibling("dict"))
        aLists.push_back(list);
    const auto isMaster = [](const CXmlElementView& list) { return PlistValue(list, u"Master").NameIs("true"); };
    const auto itList = aLists.size() == 1 ? aLists.begin() : std::find_if(aLists.begin(), aLists.end(), isMaster);
    if (itList != aLists.end()) {
        aTrackOrder.clear();
        const CXmlElementView items = PlistValue(*itList, u"Playlist Items");
        for (CXmlElementView item = items.FirstChild("dict"); item; item = item.NextSibling("dict"))
            aTrackOrder.push_back(PlistValue(item, u"Track ID").GetData());
    }
    for (const CWString& strId : aTrackOrder) {
        if (const auto it = mapTracks.find(strId); it != mapTracks.end() && it->second.strPath.IsNotEmpty())
            aEntries.push_back(it->second);
    }
}

// My Movies' data file: a "Title" per movie (alone, or in a collection's "Titles"), each disc's
// "LocationSideA" and "LocationSideB" an entry with the movie's "LocalTitle"; "RunningTime" is
// in minutes and is the entry's length when the movie has one disc side.
void ParseMyMoviesTitle(const CXmlElementView& title, std::vector<SPlaylistEntry>& aEntries)
{
    const size_t nFirst = aEntries.size();
    const CXmlElementView discs = title.FirstChild("Discs");
    for (CXmlElementView disc = discs.FirstChild("Disc"); disc; disc = disc.NextSibling("Disc")) {
        for (const std::string_view svSide : {"LocationSideA", "LocationSideB"}) {
            SPlaylistEntry entry;
            entry.strPath = ChildText(disc, svSide);
            entry.strTitle = ChildText(title, "LocalTitle");
            if (entry.strPath.IsNotEmpty())
                aEntries.push_back(std::move(entry));
        }
    }
    const double dMinutes = TextToDouble(ChildText(title, "RunningTime"));
    if (aEntries.size() == nFirst + 1 && dMinutes > 0)
        aEntries.back().dSeconds = dMinutes * 60;
}

void ParseMyMovies(const CXmlElementView& root, std::vector<SPlaylistEntry>& aEntries)
{
    if (root.NameIs("Title")) {
        ParseMyMoviesTitle(root, aEntries);
        return;
    }
    for (CXmlElementView title = root.FirstChild("Title"); title; title = title.NextSibling("Title"))
        ParseMyMoviesTitle(title, aEntries);
}

// QuickTime's media link: an "embed" element whose "src" is the address to play.
void ParseQtl(const CXmlElementView& root, std::vector<SPlaylistEntry>& aEntries)
{
    SPlaylistEntry entry;
    entry.strPath = root.GetAttribute("src");
    entry.strPath.Trim();
    if (entry.strPath.IsNotEmpty())
        aEntries.push_back(std::move(entry));
}

// A bare "&" (ASX writers leave them in addresses) as "&amp;": such a file is read as its
// writer meant it.
std::string EscapeBareAmpersands(std::string_view svText)
{
    std::string strEscaped;
    strEscaped.reserve(svText.size());
    for (size_t i = 0; i < svText.size(); ++i) {
        strEscaped += svText[i];
        if (svText[i] != '&')
            continue;
        const size_t nEnd = svText.find_first_of("&; <\"'", i + 1);
        if (nEnd == std::string_view::npos || svText[nEnd] != ';' || nEnd == i + 1)
            strEscaped += "amp;";
    }
    return strEscaped;
}

struct SXmlKind {
    const char16_t* pszTypes; // each between blanks
    std::string_view svRoot;
    void (*fnParse)(const CXmlElementView& root, std::vector<SPlaylistEntry>& aEntries);
};

// An "xml" file is iTunes' or My Movies', told apart by its root.
constexpr SXmlKind kXmlKinds[] = {
    {u" asx wax wvx ", "asx", ParseAsx}, {u" wpl zpl ", "smil", ParseWpl},   {u" xspf ", "playlist", ParseXspf},
    {u" mpl ", "MPL", ParseMpl},         {u" rmp ", "PACKAGE", ParseRmp},    {u" xml ", "plist", ParseItunesXml},
    {u" xml ", "Titles", ParseMyMovies}, {u" xml ", "Title", ParseMyMovies}, {u" qtl ", "embed", ParseQtl},
};

// Kinds the Import Playlist dialog offers whose form no writer has published: they are known
// as playlists, and refused with that reason.
constexpr std::u16string_view kUnpublishedKinds = u" bpl xpl ";

// Found in place: every file an import reads asks whether its type is a playlist's.
bool HasType(std::u16string_view svTypes, const CWString& strFileType)
{
    const std::u16string_view svType = strFileType.View();
    if (svType.empty())
        return false;
    for (size_t n = svTypes.find(svType); n != std::u16string_view::npos; n = svTypes.find(svType, n + 1)) {
        const size_t nEnd = n + svType.size();
        if (n > 0 && svTypes[n - 1] == u' ' && nEnd < svTypes.size() && svTypes[nEnd] == u' ')
            return true;
    }
    return false;
}

// The first kind of the type; with a root, the kind of the type with that root.
const SXmlKind* FindXmlKind(const CWString& strFileType, std::string_view svRoot = {})
{
    for (const SXmlKind& kind : kXmlKinds) {
        if (HasType(kind.pszTypes, strFileType) && (svRoot.empty() || kind.svRoot == svRoot))
            return &kind;
    }
    return nullptr;
}

bool ParseXmlPlaylist(const SXmlKind& kind, const CByteBuffer& buffer, std::vector<SPlaylistEntry>& aEntries,
                      CWString& strReason)
{
    const std::string_view svBytes(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
    CXmlDocument document;
    if (!document.ParseUtf8(svBytes) && !document.ParseUtf8(EscapeBareAmpersands(svBytes))) {
        strReason = u"it is not well-formed XML";
        return false;
    }
    const CXmlElementView root = document.GetRootView();
    const SXmlKind* pKind = &kind;
    for (const SXmlKind& other : kXmlKinds) {
        if (std::u16string_view(other.pszTypes) == kind.pszTypes && root.NameIs(other.svRoot))
            pKind = &other;
    }
    if (!root.NameIs(pKind->svRoot)) {
        strReason = u"its root element is not \"" + CWString::FromUtf8(kind.svRoot) + u"\"";
        return false;
    }
    pKind->fnParse(root, aEntries);
    return true;
}

// iTunes' text export: tab-separated lines (UTF-16, ending in "\r") under a header row that
// names the columns; "Location" is the file, "Time" its length in seconds.
void ParseItunesText(const CWStringArray& aLines, std::vector<SPlaylistEntry>& aEntries)
{
    if (aLines.GetCount() == 0)
        return;
    CWStringArray aColumns;
    aColumns.Split(aLines[0].View(), u"\t", false, ESplitEmpty::Keep);
    const auto column = [&](std::u16string_view svName) {
        for (int i = 0; i < aColumns.GetCount(); ++i) {
            if (aColumns[i].View() == svName)
                return i;
        }
        return -1;
    };
    const int nLocation = column(u"Location");
    const int nName = column(u"Name");
    const int nTime = column(u"Time");
    for (int nLine = 1; nLine < aLines.GetCount(); ++nLine) {
        CWStringArray aCells;
        aCells.Split(aLines[nLine].View(), u"\t", false, ESplitEmpty::Keep);
        const auto cell = [&](int nColumn) {
            return nColumn >= 0 && nColumn < aCells.GetCount() ? aCells[nColumn] : CWString();
        };
        SPlaylistEntry entry;
        entry.strPath = cell(nLocation);
        entry.strTitle = cell(nName);
        if (const double dSeconds = TextToDouble(cell(nTime)); dSeconds > 0)
            entry.dSeconds = dSeconds;
        if (entry.strPath.IsNotEmpty())
            aEntries.push_back(std::move(entry));
    }
}

// The file's text in lines, trimmed, empty lines left out; lines may end in "\n", "\r\n" or "\r".
CWStringArray TextLines(const uint8_t* pBytes, size_t nLength, int nMode)
{
    CWString strText = DecodeTextFileBytes(pBytes, nLength, nMode);
    strText.Replace(u"\r", u"\n");
    CWStringArray aPieces;
    aPieces.Split(strText.View(), u"\n", false, ESplitEmpty::DropAll);
    CWStringArray aLines;
    for (CWString strLine : aPieces) {
        strLine.Trim();
        if (strLine.IsNotEmpty())
            aLines.Add(strLine);
    }
    return aLines;
}

// Enough of a file to tell what it holds.
std::string ReadFileHead(const CWString& strPath)
{
    std::string strHead(8192, '\0');
    std::ifstream file(strPath.ToUtf8(), std::ios::binary);
    file.read(strHead.data(), static_cast<std::streamsize>(strHead.size()));
    strHead.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    return strHead;
}

// The name of a document's root element from its first bytes; empty when none is seen.
std::string_view RootNameOfHead(std::string_view svHead)
{
    size_t nAt = 0;
    while ((nAt = svHead.find('<', nAt)) != std::string_view::npos) {
        if (nAt + 1 < svHead.size() && (svHead[nAt + 1] == '?' || svHead[nAt + 1] == '!')) {
            const size_t nEnd = svHead.compare(nAt, 4, "<!--") == 0 ? svHead.find("-->", nAt) : svHead.find('>', nAt);
            if (nEnd == std::string_view::npos)
                return {};
            nAt = nEnd;
            continue;
        }
        const size_t nEnd = svHead.find_first_of(" \t\r\n/>", nAt + 1);
        return nEnd == std::string_view::npos ? std::string_view() : svHead.substr(nAt + 1, nEnd - nAt - 1);
    }
    return {};
}

bool IsItunesTextHead(std::string_view svHead)
{
    const CWStringArray aLines = TextLines(reinterpret_cast<const uint8_t*>(svHead.data()), svHead.size(), 0);
    return aLines.GetCount() > 0 && aLines[0].StartsWith(u"Name\t", ECase::Sensitive) &&
           aLines[0].Find(u"\tLocation") > 0;
}

} // namespace

bool IsPlaylistFileType(const CWString& strFileType)
{
    return strFileType == u"m3u" || strFileType == u"m3u8" || strFileType == u"pls" || strFileType == u"cue" ||
           HasType(kUnpublishedKinds, strFileType) || (strFileType != u"xml" && FindXmlKind(strFileType) != nullptr);
}

bool IsPlaylistFile(const CWString& strPath, const CWString& strFileType)
{
    if (IsPlaylistFileType(strFileType))
        return true;
    if (strFileType != u"xml" && strFileType != u"txt")
        return false;
    const std::string strHead = ReadFileHead(strPath);
    if (strFileType == u"txt")
        return IsItunesTextHead(strHead);
    const std::string_view svRoot = RootNameOfHead(strHead);
    if (svRoot == "plist")
        return strHead.find("<key>Tracks</key>") != std::string::npos;
    return FindXmlKind(strFileType, svRoot) != nullptr;
}

bool ReadPlaylistEntries(const CWString& strPath, const CWString& strFileType, std::vector<SPlaylistEntry>& aEntries,
                         CWString* pstrReason)
{
    CWString strReason;
    const bool bRead = [&] {
        const int64_t nSize = GetFileSizeByName(strPath);
        if (nSize > kMaxPlaylistBytes) {
            strReason = u"it is too large to be a playlist";
            return false;
        }
        CByteBuffer buffer;
        if (nSize < 0 || !buffer.LoadFromFileOrUrl(strPath)) {
            strReason = u"it cannot be read";
            return false;
        }
        std::vector<SPlaylistEntry> aListed;
        if (HasType(kUnpublishedKinds, strFileType)) {
            strReason = u"no description of the ." + strFileType + u" form is published, so it is not read";
            return false;
        }
        if (const SXmlKind* pKind = FindXmlKind(strFileType)) {
            if (!ParseXmlPlaylist(*pKind, buffer, aListed, strReason))
                return false;
        } else {
            const int nMode = strFileType == u"m3u8" ? eTextFileUtf8 : 0;
            const CWStringArray aLines = TextLines(buffer.GetData(), buffer.GetLength(), nMode);
            if (strFileType == u"pls")
                ParsePls(aLines, aListed);
            else if (strFileType == u"txt")
                ParseItunesText(aLines, aListed);
            else
                ParseM3u(aLines, aListed);
        }
        const CWString strFolder = GetPathFolder(strPath);
        for (SPlaylistEntry& entry : aListed) {
            if (entry.strPath.IsEmpty())
                continue;
            entry.strPath = ResolveEntry(strFolder, entry.strPath);
            aEntries.push_back(std::move(entry));
        }
        return true;
    }();
    if (pstrReason)
        *pstrReason = strReason;
    return bRead;
}
