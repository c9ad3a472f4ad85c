#include "modules/tools/PlaylistFile.h"

#include <algorithm>
#include <cstdint>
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

// "#EXTINF:123,Artist - Title" or "#EXTINF:-1 tvg-id=x,Title": the length and the title.
void ReadExtInf(const CWString& strLine, SPlaylistEntry& entry)
{
    const CWString strRest = strLine.MidFrom(8);
    const int nComma = strRest.Find(u',');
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

constexpr SXmlKind kXmlKinds[] = {
    {u" asx wax wvx ", "asx", ParseAsx},
    {u" wpl zpl ", "smil", ParseWpl},
    {u" xspf ", "playlist", ParseXspf},
    {u" mpl ", "MPL", ParseMpl},
};

const SXmlKind* FindXmlKind(const CWString& strFileType)
{
    const std::u16string strBlanked = u" " + std::u16string(strFileType.View()) + u" ";
    for (const SXmlKind& kind : kXmlKinds) {
        if (std::u16string_view(kind.pszTypes).find(strBlanked) != std::u16string_view::npos)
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
    if (!root.NameIs(kind.svRoot)) {
        strReason = u"its root element is not \"" + CWString::FromUtf8(kind.svRoot) + u"\"";
        return false;
    }
    kind.fnParse(root, aEntries);
    return true;
}

} // namespace

bool IsPlaylistFileType(const CWString& strFileType)
{
    return strFileType == u"m3u" || strFileType == u"m3u8" || strFileType == u"pls" ||
           FindXmlKind(strFileType) != nullptr;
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
        if (const SXmlKind* pKind = FindXmlKind(strFileType)) {
            if (!ParseXmlPlaylist(*pKind, buffer, aListed, strReason))
                return false;
        } else {
            const int nMode = strFileType == u"m3u8" ? eTextFileUtf8 : 0;
            CWStringArray aPieces;
            aPieces.Split(DecodeTextFileBytes(buffer.GetData(), buffer.GetLength(), nMode).View(), u"\n", false,
                          ESplitEmpty::DropAll);
            // Lines may end in "\r\n".
            CWStringArray aLines;
            for (CWString strLine : aPieces) {
                strLine.Trim();
                if (strLine.IsNotEmpty())
                    aLines.Add(strLine);
            }
            if (strFileType == u"pls")
                ParsePls(aLines, aListed);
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
