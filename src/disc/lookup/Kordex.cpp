#include "disc/lookup/Kordex.h"

#include <string>

#include "core/ByteBuffer.h"
#include "core/DateTime.h"
#include "core/Encoding.h"
#include "core/Hash.h"
#include "core/TextCleanup.h"
#include "library/databases/RemovableDB.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/modules/FieldNames.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/net/HttpRequest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr char16_t kDefaultHost[] = u"kordex.halvora.net";
constexpr int kTestPort = 8888;
// The requests block the UI thread behind a busy display: an unreachable host gives up sooner
// than a download would.
constexpr int kRequestTimeoutMs = 15000;

const char16_t* RequestScript(EKordexRequest eRequest)
{
    switch (eRequest) {
    case EKordexRequest::TrackLookup:
        return u"TrackLookup.cgi";
    case EKordexRequest::TrackAdd:
        return u"TrackAdd.cgi";
    case EKordexRequest::AlbumSearch:
        return u"CDLookupByArtistTitle.cgi";
    case EKordexRequest::AlbumTracks:
        break;
    }
    return u"CDLookupByID.cgi";
}

// As the C library's wide-text-to-integer conversion: blanks, a sign, digits; 0 for none.
int32_t ReadDecimal(const CWString& strText)
{
    const std::u16string_view sv(strText.GetString(), static_cast<size_t>(strText.GetLength()));
    size_t i = 0;
    while (i < sv.size() && (sv[i] == u' ' || (sv[i] >= u'\t' && sv[i] <= u'\r')))
        ++i;
    bool bNegative = false;
    if (i < sv.size() && (sv[i] == u'-' || sv[i] == u'+'))
        bNegative = sv[i++] == u'-';
    int64_t nValue = 0;
    for (; i < sv.size() && sv[i] >= u'0' && sv[i] <= u'9' && nValue <= INT32_MAX; ++i)
        nValue = nValue * 10 + (sv[i] - u'0');
    nValue = bNegative ? -nValue : nValue;
    return static_cast<int32_t>(std::clamp<int64_t>(nValue, INT32_MIN, INT32_MAX));
}

// Read once per answer: a settings read looks at the settings file each time.
SCleanUpNameOptions CandidateCleanOptions()
{
    const int nMode = g_PreferencesKey.ReadInt(u"CD - Online Database Clean Mode", 1);
    SCleanUpNameOptions options;
    options.m_bSingleSpacing = true;
    options.m_nCaseStyle = nMode == 1 ? kTitleCaseTitle : nMode == 2 ? kTitleCaseEveryWord : -1;
    options.m_bTrimBlanksAndDashes = true;
    return options;
}

bool IsOpenRoot(CXmlDocument& document, const CWString& strAnswer)
{
    document.SetNameCase(EXmlNameCase::Exact);
    return document.Parse(strAnswer) && document.FindElement(u"Kordex");
}

// The version rule of the two GETs: the version without its dots reads 10.
bool IsAlbumAnswerVersion(const CXmlDocument& document)
{
    CWString strVersion = document.GetAttribute(u"version");
    strVersion.Remove(u'.');
    return ReadDecimal(strVersion) == 10 && strVersion.IsNotEmpty();
}

// What both GET answers start with: the root, its version, and the service's own error.
bool ReadAlbumAnswerHead(CXmlDocument& document, const CWString& strAnswer, CWString& strError, bool* pServiceError)
{
    if (!IsOpenRoot(document, strAnswer)) {
        strError = Translate(u"Invalid data returned by Kordex server.");
        return false;
    }
    if (!IsAlbumAnswerVersion(document)) {
        strError = Translate(u"Invalid version of Kordex data.");
        return false;
    }
    strError = document.GetChildData(u"Error");
    if (strError.IsEmpty())
        return true;
    strError = Translate(strError);
    if (pServiceError)
        *pServiceError = true;
    return false;
}

} // namespace

CKordexSession::CKordexSession(EKordexRequest eRequest)
    : m_strUrl(GetKordexUrl(eRequest)), m_spRequest(std::make_unique<CHttpRequest>())
{
    m_spRequest->SetTimeout(kRequestTimeoutMs);
}

CKordexSession::~CKordexSession() = default;

bool CKordexSession::Put(const CWString& strDocument, CByteBuffer& answer)
{
    const std::string strBody = strDocument.ToUtf8();
    m_spRequest->PreparePut(strBody.data(), strBody.size());
    return m_spRequest->GetToBuffer(m_strUrl, answer) && m_spRequest->GetStatus() >= 200 &&
           m_spRequest->GetStatus() < 300;
}

bool KordexGetText(const CWString& strUrl, CWString& strText)
{
    CHttpRequest request;
    request.SetTimeout(kRequestTimeoutMs);
    return DownloadText(request, strUrl, 2, strText) && request.GetStatus() >= 200 && request.GetStatus() < 300;
}

CWString GetKordexUrl(EKordexRequest eRequest)
{
    CSettingsKey key;
    const bool bOpen = key.Open(u"Kordex");
    CWString strHost = bOpen ? key.ReadString(u"Host", kDefaultHost) : CWString(kDefaultHost);
    const bool bTest = bOpen && key.ReadInt(u"Test URLs", 0) != 0;
    if (strHost.IsEmpty())
        strHost = kDefaultHost;
    if (!bTest)
        return u"http://" + strHost + u"/cgi-bin/" + RequestScript(eRequest);
    const int nColon = strHost.ReverseFind(u':');
    if (nColon >= 0 && strHost.Find(u']') < nColon)
        strHost = strHost.Left(nColon);
    return CWString::FormatNew(u"http://%s:%d/cgi-bin/test/%s", strHost, kTestPort, CWString(RequestScript(eRequest)));
}

CWString EscapeXmlText(const CWString& strText)
{
    CWString strOut = strText;
    EscapeHtmlEntities(strOut);
    // The service's documents write the apostrophe as an entity too.
    (void)strOut.Replace(u"'", u"&apos;");
    return strOut;
}

namespace {

// The fields a track element reads, resolved once per document rather than by name per value.
struct STrackFields {
    CFieldRef filename{kFieldFilename};
    CFieldRef fileType{kFieldFileType};
    CFieldRef mediaType{kFieldMediaType};
    CFieldRef duration{kFieldDuration};
    CFieldRef fileSize{kFieldFileSize};
    CFieldRef trackNumber{kFieldTrackNumber};
    CFieldRef artist{kFieldArtist};
    CFieldRef album{kFieldAlbum};
    CFieldRef name{kFieldName};
    CFieldRef genre{kFieldGenre};
    CFieldRef date{kFieldDate};
};

bool IdentityText(CMediaFile* pFile, const STrackFields& fields, const CWString& strPath, CWString& strText)
{
    strText.Empty();
    if (strPath.IsEmpty())
        return false;
    const CWString strType = pFile->GetString(fields.fileType);
    CWString strSource;
    if (strType.CompareNoCase(u"cda") == 0) {
        HVDB* pLibrary = GetHVDB();
        CRemovableDB* pRemovable = pLibrary ? pLibrary->GetRMDB() : nullptr;
        const int nSlash = strPath.ReverseFind(u'/');
        const uint32_t nSerial = pRemovable && nSlash > 0 ? pRemovable->GetDriveSerial(strPath.Left(nSlash)) : 0;
        strSource = CWString::FormatNew(u"disc %08x", nSerial);
    } else {
        strSource = AfterLastChar(strPath, u'/');
    }
    CWString strKey = strType;
    for (const CFieldRef* pField : {&fields.duration, &fields.fileSize, &fields.trackNumber}) {
        strKey += u'|';
        strKey += pFile->GetString(*pField);
    }
    strKey += u'|';
    strKey += strSource;
    strText = CWString::FormatNew(u"<ID>%016llx</ID>", static_cast<unsigned long long>(HashString64(strKey, true)));
    return true;
}

} // namespace

bool GetTrackIdentityText(CMediaFile* pFile, CWString& strText)
{
    strText.Empty();
    const STrackFields fields;
    return pFile && IdentityText(pFile, fields, pFile->GetString(fields.filename), strText);
}

namespace {

void AppendElement(CWString& strXml, std::u16string_view svName, const CWString& strValue)
{
    strXml += u'<';
    strXml += svName;
    strXml += u'>';
    // Most values need no entity: they are appended as they are.
    if (strValue.View().find_first_of(u"&\"<>'") == std::u16string_view::npos)
        strXml += strValue;
    else
        strXml += EscapeXmlText(strValue);
    strXml += u"</";
    strXml += svName;
    strXml += u'>';
}

// Appends the file's "<Track>"; the program's text is escaped once by the caller. A DVD's
// entry is sent as a track of its own when asked (the service keeps video in the same form).
bool AppendTrackXml(CMediaFile* pFile, const STrackFields& fields, const CWString& strProgramElement, CWString& strXml,
                    bool bVideo)
{
    CWString strIdentity;
    if (!pFile || pFile->GetString(fields.mediaType) != (bVideo ? u"Video" : u"Audio") ||
        !IdentityText(pFile, fields, pFile->GetString(fields.filename), strIdentity))
        return false;
    strXml += u"<Track>";
    strXml += strIdentity;
    AppendElement(strXml, u"Artist", pFile->GetString(fields.artist));
    AppendElement(strXml, u"Album", pFile->GetString(fields.album));
    AppendElement(strXml, u"Title", pFile->GetString(fields.name));
    AppendElement(strXml, u"Genre", pFile->GetString(fields.genre));
    const int nYear = CDateTime(pFile->GetDateTime(fields.date)).GetYear();
    AppendElement(strXml, u"Year", nYear > 0 ? CWString::FormatNew(u"%d", nYear) : CWString());
    AppendElement(strXml, u"Position", pFile->GetString(fields.trackNumber));
    AppendElement(strXml, u"Length", pFile->GetString(fields.duration));
    strXml += strProgramElement;
    strXml += u"</Track>";
    return true;
}

CWString ProgramElement()
{
    CWString strElement;
    AppendElement(strElement, u"Program", GetProductDisplayName());
    return strElement;
}

CWString BuildRequest(const std::vector<CMediaFile*>& apFiles, std::vector<int>& anSentKeys, bool bVideo)
{
    anSentKeys.clear();
    const CWString strProgram = ProgramElement();
    const STrackFields fields;
    CWString strText = u"<Kordex version=\"1.0\">";
    for (CMediaFile* pFile : apFiles) {
        if (AppendTrackXml(pFile, fields, strProgram, strText, bVideo))
            anSentKeys.push_back(pFile->GetKey());
    }
    strText += u"</Kordex>";
    return strText;
}

} // namespace

bool BuildKordexTrackXml(CMediaFile* pFile, CWString& strXml)
{
    strXml.Empty();
    return AppendTrackXml(pFile, STrackFields(), ProgramElement(), strXml, false);
}

CWString BuildKordexTrackRequest(const std::vector<CMediaFile*>& apFiles, std::vector<int>& anSentKeys)
{
    return BuildRequest(apFiles, anSentKeys, false);
}

CWString BuildKordexVideoRequest(const std::vector<CMediaFile*>& apEntries, std::vector<int>& anSentKeys)
{
    return BuildRequest(apEntries, anSentKeys, true);
}

bool KordexLookupRequest(CBusyDisplay* pBusy, CWString& strText)
{
    if (pBusy)
        pBusy->SetText(Translate(u"Looking up info from Kordex...").GetString());
    CKordexSession session(EKordexRequest::TrackLookup);
    CByteBuffer answer;
    if (!session.Put(strText, answer))
        return false;
    strText = DecodeDownloadedText(answer, 2);
    return true;
}

bool KordexSubmitRequest(CBusyDisplay* pBusy, const CWString& strText)
{
    if (pBusy)
        pBusy->SetText(Translate(u"Submitting info to Kordex...").GetString());
    CKordexSession session(EKordexRequest::TrackAdd);
    CByteBuffer answer;
    return session.Put(strText, answer);
}

namespace {

// The "Matches" of a parsed answer, each list in the service's order.
bool ReadTrackMatches(CXmlDocument& document, const std::vector<int>& anSentKeys, KordexMatches& matches)
{
    document.SetNameCase(EXmlNameCase::Exact);
    if (!document.FindElement(u"Kordex") || document.GetAttribute(u"version") != u"1.0" || !document.EnterElement())
        return false;
    const SCleanUpNameOptions cleanOptions = CandidateCleanOptions();
    std::vector<std::vector<KordexTrackInfo>> aLists;
    aLists.reserve(anSentKeys.size());
    while (document.FindElement(u"Matches")) {
        std::vector<KordexTrackInfo>& aCandidates = aLists.emplace_back();
        if (!document.EnterElement())
            continue;
        while (document.FindElement(u"Track")) {
            KordexTrackInfo& info = aCandidates.emplace_back();
            info.strTitle = document.GetChildData(u"Title");
            info.strArtist = document.GetChildData(u"Artist");
            info.strAlbum = document.GetChildData(u"Album");
            info.strGenre = document.GetChildData(u"Genre");
            info.nYear = ReadDecimal(document.GetChildData(u"Year"));
            info.nPosition = ReadDecimal(document.GetChildData(u"Position"));
            for (CWString* pText : {&info.strTitle, &info.strArtist, &info.strAlbum, &info.strGenre})
                CleanUpName(*pText, cleanOptions);
        }
        (void)document.LeaveElement();
    }
    if (aLists.size() != anSentKeys.size())
        return false;
    for (size_t i = 0; i < aLists.size(); ++i)
        matches[anSentKeys[i]] = std::move(aLists[i]);
    return true;
}

} // namespace

bool ReadKordexTrackAnswer(const CWString& strAnswer, const std::vector<int>& anSentKeys, KordexMatches& matches)
{
    CXmlDocument document;
    return document.Parse(strAnswer) && ReadTrackMatches(document, anSentKeys, matches);
}

bool ReadKordexTrackAnswer(std::string_view svAnswer, const std::vector<int>& anSentKeys, KordexMatches& matches)
{
    CXmlDocument document;
    return document.ParseUtf8(svAnswer) && ReadTrackMatches(document, anSentKeys, matches);
}

void ApplyKordexTrackInfo(const KordexTrackInfo& info, int nKey)
{
    HVDB* pLibrary = GetHVDB();
    CMediaFile* pFile = pLibrary ? pLibrary->GetFileMap()->GetFile(nKey) : nullptr;
    if (!pFile)
        return;
    // Resolved once per thread and library: a lookup applies a thousand candidates in a row.
    thread_local const STrackFields s_fields;
    if (info.strTitle.IsNotEmpty())
        (void)pFile->SetString(s_fields.name, info.strTitle, true);
    if (info.strArtist.IsNotEmpty())
        (void)pFile->SetString(s_fields.artist, info.strArtist, true);
    if (info.strAlbum.IsNotEmpty())
        (void)pFile->SetString(s_fields.album, info.strAlbum, true);
    if (info.strGenre.IsNotEmpty())
        (void)pFile->SetString(s_fields.genre, info.strGenre, true);
    CDateTime date;
    if (info.nYear != 0 && date.SetParts(info.nYear, 1, 1))
        (void)pFile->SetString(s_fields.date, date.ToLibraryText(), true);
    if (info.nPosition != 0)
        (void)pFile->SetInt64(s_fields.trackNumber, info.nPosition, true);
}

CWString BuildKordexAlbumQuery(const CWString& strArtist, bool bUseArtist, const CWString& strTitle, bool bUseTitle,
                               bool bExact)
{
    const bool bArtist = bUseArtist && strArtist.IsNotEmpty();
    const bool bTitle = bUseTitle && strTitle.IsNotEmpty();
    if (!bArtist && !bTitle)
        return CWString();
    CWString strQuery = u"?";
    if (bArtist)
        strQuery += u"artist=" + UrlEncodeUtf8(strArtist);
    if (bTitle)
        strQuery += CWString(bArtist ? u"&" : u"") + u"title=" + UrlEncodeUtf8(strTitle);
    return strQuery + u"&case=0&exact=" + (bExact ? u"1" : u"0");
}

bool ReadKordexAlbumAnswer(bool bTransferred, const CWString& strAnswer, std::vector<SKordexAlbum>& aAlbums,
                           CWString& strError)
{
    aAlbums.clear();
    CXmlDocument document;
    if (!bTransferred) {
        strError = Translate(u"Failed to connect to Kordex server.");
        return false;
    }
    if (!ReadAlbumAnswerHead(document, strAnswer, strError, nullptr))
        return false;
    (void)document.EnterElement();
    while (document.FindElement(u"Summary")) {
        SKordexAlbum album{document.GetChildData(u"ID"), document.GetChildData(u"Title")};
        if (album.strId.IsNotEmpty() && album.strTitle.IsNotEmpty())
            aAlbums.push_back(std::move(album));
    }
    if (aAlbums.empty())
        strError = Translate(u"No matches found.");
    return !aAlbums.empty();
}

bool ReadKordexTracksAnswer(bool bTransferred, const CWString& strAnswer, std::vector<CWString>& astrTitles,
                            CWString& strError, bool* pServiceError)
{
    astrTitles.clear();
    if (pServiceError)
        *pServiceError = false;
    CXmlDocument document;
    if (!bTransferred || !document.Parse(strAnswer)) {
        strError = Translate(u"Failed to connect to Kordex server or parse return XML.");
        return false;
    }
    if (!ReadAlbumAnswerHead(document, strAnswer, strError, pServiceError))
        return false;
    if (document.EnterElement() && document.FindElement(u"Media") && document.EnterElement()) {
        while (document.FindElement(u"Track")) {
            const CWString strTitle = document.GetChildData(u"Title");
            if (strTitle.IsNotEmpty())
                astrTitles.push_back(strTitle);
        }
    }
    if (astrTitles.empty())
        strError = Translate(u"No tracks found for this title.");
    return !astrTitles.empty();
}
