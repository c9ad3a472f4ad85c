/*
 * Builds the XML track documents sent to the Kordex service, carries them over HTTP and turns the
 * replies into candidate tags or album lists. A batch goes through a request builder, which reads
 * library files into one document and records the keys of those that produced a track, then
 * through a session's PUT, then through the answer reader, which pairs reply groups with those
 * keys purely by position. The key list must therefore reach the reader unchanged and in order.
 * Chosen candidates are finally written back to the library file by key. The album search and
 * track title answers take a separate path through the program's own XML document class.
 */
#include "disc/lookup/Kordex.h"

#include <pugixml.hpp>

#include <algorithm>
#include <string>

#include "core/ByteBuffer.h"
#include "core/DateTime.h"
#include "core/Encoding.h"
#include "core/Hash.h"
#include "core/TextCleanup.h"
#include "core/Utf8.h"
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

// The album tracks request leaves the switch and takes the final return, so the function yields a
// script for a value outside the enumeration too.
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
template <class Char>
int32_t ReadDecimal(std::basic_string_view<Char> sv)
{
    size_t i = 0;
    while (i < sv.size() && (sv[i] == u' ' || (sv[i] >= u'\t' && sv[i] <= u'\r')))
        ++i;
    bool bNegative = false;
    if (i < sv.size() && (sv[i] == u'-' || sv[i] == u'+'))
        bNegative = sv[i++] == u'-';
    // The loop stops once the value passes INT32_MAX, so the 64-bit sum cannot overflow however
    // long the digits run. "99999999999" stops after ten digits at 9999999999 and is clamped to
    // 2147483647; "-12x" gives -12, because reading ends at the first character that is no digit.
    int64_t nValue = 0;
    for (; i < sv.size() && sv[i] >= u'0' && sv[i] <= u'9' && nValue <= INT32_MAX; ++i)
        nValue = nValue * 10 + (sv[i] - u'0');
    nValue = bNegative ? -nValue : nValue;
    return static_cast<int32_t>(std::clamp<int64_t>(nValue, INT32_MIN, INT32_MAX));
}

int32_t ReadDecimal(const CWString& strText)
{
    return ReadDecimal(strText.View());
}

// Read once per run: a settings read looks at the settings file each time.
SCleanUpNameOptions CandidateCleanOptions()
{
    const int nMode = g_PreferencesKey.ReadInt(u"CD - Online Database Clean Mode", 1);
    SCleanUpNameOptions options;
    options.m_bSingleSpacing = true;
    // Mode 1, also the default when the setting is absent, selects title style and 2 capitalises
    // every word. Other values give -1, while the spacing and trimming options stay on in every
    // mode.
    options.m_nCaseStyle = nMode == 1 ? kTitleCaseTitle : nMode == 2 ? kTitleCaseEveryWord : -1;
    options.m_bTrimBlanksAndDashes = true;
    return options;
}

bool IsOpenRoot(CXmlDocument& document, const CWString& strAnswer)
{
    // Element names are matched with their exact case, and the mode is set before the parse. A
    // successful search leaves the document on the root, which the version and error reads that
    // follow depend on.
    document.SetNameCase(EXmlNameCase::Exact);
    return document.Parse(strAnswer) && document.FindElement(u"Kordex");
}

// The version rule of the two GETs: the version without its dots reads 10.
bool IsAlbumAnswerVersion(const CXmlDocument& document)
{
    // "1.0" becomes "10" and passes, "1.1" becomes "11" and fails. Trailing text after the digits
    // is ignored by the number reader, so this is looser than the track lookup, which wants
    // exactly "1.0".
    CWString strVersion = document.GetAttribute(u"version");
    strVersion.Remove(u'.');
    return ReadDecimal(strVersion) == 10 && strVersion.IsNotEmpty();
}

// What both GET answers start with: the root, its version, and the service's own error.
bool ReadAlbumAnswerHead(CXmlDocument& document, const CWString& strAnswer, CWString& strError, bool* pServiceError)
{
    // The checks go from the outside in: the version is read only from a proper root, and the
    // error text only from a version that is understood. Each failure leaves its own message in
    // strError.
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
    // The service's own text goes through the translation table like the program's messages. The
    // flag is only ever raised here, so a caller that passes one has to clear it first.
    strError = Translate(strError);
    if (pServiceError)
        *pServiceError = true;
    return false;
}

} // namespace

// The address is taken from the settings at construction, so a change of host or test mode affects
// the next session, not one that already exists.
CKordexSession::CKordexSession(EKordexRequest eRequest)
    : m_strUrl(GetKordexUrl(eRequest)), m_spRequest(std::make_unique<CHttpRequest>())
{
    m_spRequest->SetTimeout(kRequestTimeoutMs);
}

CKordexSession::~CKordexSession() = default;

bool CKordexSession::Put(const CWString& strDocument, CByteBuffer& answer, const std::function<void()>& fnWhileAwaiting)
{
    // The temporary UTF-8 text lives until the whole return expression is finished, so the view
    // passed on stays valid throughout the transfer.
    return Put(std::string_view(strDocument.ToUtf8()), answer, fnWhileAwaiting);
}

bool CKordexSession::Put(std::string_view svDocument, CByteBuffer& answer, const std::function<void()>& fnWhileAwaiting)
{
    m_spRequest->PreparePut(svDocument.data(), svDocument.size());
    // Starts as true when there is no callback, which keeps the fallback at the end from calling
    // an empty function.
    bool bWorked = !fnWhileAwaiting;
    if (fnWhileAwaiting) {
        m_spRequest->SetWhileAwaiting([&bWorked, &fnWhileAwaiting] {
            bWorked = true;
            fnWhileAwaiting();
        });
    }
    // A completed transfer is not enough: a reply such as 404 or 500 also counts as failure. The
    // status is looked at only after the transfer itself has succeeded.
    const bool bOk = m_spRequest->GetToBuffer(m_strUrl, answer) && m_spRequest->GetStatus() >= 200 &&
                     m_spRequest->GetStatus() < 300;
    // The lambda holds references to a local variable and to the caller's function, while the
    // request object outlives this call. Leaving it installed would let the next PUT of the
    // session call into dead references.
    m_spRequest->SetWhileAwaiting(nullptr);
    // Runs the caller's work if the transfer ended without reaching the waiting stage, so work
    // planned for that time is done on failure as well.
    if (!bWorked)
        fnWhileAwaiting();
    return bOk;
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
    // A missing key or value gives the default host. A value that is present but empty is caught
    // separately below, since it would otherwise produce an address without a host.
    CWString strHost = bOpen ? key.ReadString(u"Host", kDefaultHost) : CWString(kDefaultHost);
    const bool bTest = bOpen && key.ReadInt(u"Test URLs", 0) != 0;
    if (strHost.IsEmpty())
        strHost = kDefaultHost;
    // In normal mode the host is used as written, including a port if it has one.
    if (!bTest)
        return u"http://" + strHost + u"/cgi-bin/" + RequestScript(eRequest);
    // Test mode brings its own port, so one in the setting is cut off first. Only a colon after
    // the closing bracket is a port separator in a bracketed IPv6 address: "[::1]:80" has its last
    // colon at 5 and the bracket at 4, so it becomes "[::1]", while in "[::1]" the last colon is
    // at 2, before the bracket, and the text is kept.
    const int nColon = strHost.ReverseFind(u':');
    if (nColon >= 0 && strHost.Find(u']') < nColon)
        strHost = strHost.Left(nColon);
    return CWString::FormatNew(u"http://%s:%d/cgi-bin/test/%s", strHost, kTestPort, CWString(RequestScript(eRequest)));
}

CWString EscapeXmlText(const CWString& strText)
{
    // The apostrophe has to come last. Replaced first, the ampersand of its entity would be
    // escaped again and the service would read the entity's letters as text.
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

// The values a track element reads, in texts kept from file to file.
struct STrackTexts {
    // These are working buffers with an order of use: strValue is overwritten by nearly every
    // read, whereas strDuration and strTrackNumber filled for the identity are still needed when
    // the track element is finished.
    CWString strPath;
    CWString strType;
    CWString strDuration;
    CWString strTrackNumber;
    CWString strValue;
    CWString strKey;
    CWString strIdentity;
};

void AppendHex64(CWString& strText, uint64_t nValue)
{
    // Digits are filled from the right, lowest four bits first, and leading zeros are kept so the
    // text has 16 digits whatever the value: 0x1F gives "000000000000001f".
    char16_t achDigits[16];
    for (int i = 15; i >= 0; --i, nValue >>= 4)
        achDigits[i] = u"0123456789abcdef"[nValue & 0xF];
    strText += std::u16string_view(achDigits, 16);
}

// Reads the path and the identity's fields into texts and appends "<ID>..</ID>"; false (nothing
// appended) when the file gives no identity.
bool AppendIdentity(CMediaFile* pFile, const STrackFields& fields, STrackTexts& texts, CWString& strXml)
{
    // The path is checked before anything is appended, which is what allows a false return to
    // leave strXml untouched.
    pFile->GetStringInto(fields.filename, kValueStored, texts.strPath);
    if (texts.strPath.IsEmpty())
        return false;
    pFile->GetStringInto(fields.fileType, kValueStored, texts.strType);
    pFile->GetStringInto(fields.duration, kValueStored, texts.strDuration);
    pFile->GetStringInto(fields.trackNumber, kValueStored, texts.strTrackNumber);
    // The file size goes into strValue and replaces what the caller had there, so a media type
    // held in it must be tested before this call.
    pFile->GetStringInto(fields.fileSize, kValueStored, texts.strValue);
    CWString& strKey = texts.strKey;
    // The hashed text has the form type|duration|size|track number|name. Its order, separators and
    // field formatting are part of the identity: changing any of them gives the same file a
    // different ID from the one sent before.
    strKey = texts.strType;
    strKey += u'|';
    strKey += texts.strDuration;
    strKey += u'|';
    strKey += texts.strValue;
    strKey += u'|';
    strKey += texts.strTrackNumber;
    strKey += u'|';
    const std::u16string_view svPath = texts.strPath.View();
    // A CD track's path depends on the drive it is played in, so the disc's serial takes the
    // name's place and the track number keeps the tracks of one disc apart. The part of the path
    // before the last slash names the drive. Without a library or a usable slash the serial is 0
    // and the key ends in "disc 00000000".
    if (texts.strType.CompareNoCase(u"cda") == 0) {
        HVDB* pLibrary = GetHVDB();
        CRemovableDB* pRemovable = pLibrary ? pLibrary->GetRMDB() : nullptr;
        const int nSlash = texts.strPath.ReverseFind(u'/');
        const uint32_t nSerial = pRemovable && nSlash > 0 ? pRemovable->GetDriveSerial(texts.strPath.Left(nSlash)) : 0;
        strKey += CWString::FormatNew(u"disc %08x", nSerial);
    } else {
        // Only the file name enters the key, so moving a file to another folder keeps its identity
        // while renaming it does not. A path without a slash is used whole.
        const size_t nSlash = svPath.rfind(u'/');
        strKey += nSlash == std::u16string_view::npos ? svPath : svPath.substr(nSlash + 1);
    }
    strXml += u"<ID>";
    AppendHex64(strXml, HashString64(strKey, true));
    strXml += u"</ID>";
    return true;
}

} // namespace

bool GetTrackIdentityText(CMediaFile* pFile, CWString& strText)
{
    // Cleared first because the identity is appended, not assigned; after a false return the text
    // is empty.
    strText.Empty();
    const STrackFields fields;
    STrackTexts texts;
    return pFile && AppendIdentity(pFile, fields, texts, strText);
}

namespace {

// The text as UTF-8; ASCII, nearly every tag, is copied unit for unit.
void AppendUtf8(std::string& strOut, std::u16string_view svText)
{
    // A UTF-16 unit below 0x80 has the same value as its single UTF-8 byte, so the cast loses
    // nothing. One unit above that sends the whole text through the converter.
    if (std::all_of(svText.begin(), svText.end(), [](char16_t ch) { return ch < 0x80; })) {
        for (const char16_t ch : svText)
            strOut += static_cast<char>(ch);
        return;
    }
    strOut += ToStandardUtf8(svText);
}

void AppendElement(std::string& strXml, std::string_view svName, const CWString& strValue)
{
    // The name is written without escaping, so it must already be a valid element name; the value
    // alone is checked for special characters.
    strXml += '<';
    strXml += svName;
    strXml += '>';
    // Most values need no entity: they are appended as they are.
    if (strValue.View().find_first_of(u"&\"<>'") == std::u16string_view::npos)
        AppendUtf8(strXml, strValue.View());
    else
        AppendUtf8(strXml, EscapeXmlText(strValue).View());
    strXml += "</";
    strXml += svName;
    strXml += '>';
}

// Appends the file's "<Track>" as UTF-8; the program's element is made once by the caller. A
// DVD's entry is sent as a track of its own when asked (the service keeps video in the same form).
bool AppendTrackXml(CMediaFile* pFile, const STrackFields& fields, STrackTexts& texts,
                    std::string_view svProgramElement, std::string& strXml, bool bVideo)
{
    if (!pFile)
        return false;
    // The media type is tested first, as the identity step reuses strValue. One document therefore
    // holds audio tracks or video entries, not a mixture.
    pFile->GetStringInto(fields.mediaType, kValueStored, texts.strValue);
    if (texts.strValue != (bVideo ? u"Video" : u"Audio"))
        return false;
    CWString& strIdentity = texts.strIdentity;
    strIdentity.Empty();
    // The identity is built in its own text before the opening tag is written, so a refused file
    // adds nothing to the document and no partial element is left behind.
    if (!AppendIdentity(pFile, fields, texts, strIdentity))
        return false;
    strXml += "<Track>";
    // This text already carries its ID tags and contains only hex digits between them, so it must
    // not go through the escaping of AppendElement.
    AppendUtf8(strXml, strIdentity.View());
    pFile->GetStringInto(fields.artist, kValueStored, texts.strValue);
    AppendElement(strXml, "Artist", texts.strValue);
    pFile->GetStringInto(fields.album, kValueStored, texts.strValue);
    AppendElement(strXml, "Album", texts.strValue);
    pFile->GetStringInto(fields.name, kValueStored, texts.strValue);
    AppendElement(strXml, "Title", texts.strValue);
    pFile->GetStringInto(fields.genre, kValueStored, texts.strValue);
    AppendElement(strXml, "Genre", texts.strValue);
    // Only the year of the stored date is sent. A date without a positive year still produces the
    // element, but empty.
    const int nYear = CDateTime(pFile->GetDateTime(fields.date)).GetYear();
    strXml += "<Year>";
    if (nYear > 0)
        strXml += std::to_string(nYear);
    strXml += "</Year>";
    // Both values were read by AppendIdentity for this same file and have not been overwritten
    // since.
    AppendElement(strXml, "Position", texts.strTrackNumber);
    AppendElement(strXml, "Length", texts.strDuration);
    strXml += svProgramElement;
    strXml += "</Track>";
    return true;
}

std::string ProgramElement()
{
    std::string strElement;
    AppendElement(strElement, "Program", GetProductDisplayName());
    return strElement;
}

} // namespace

struct CKordexTrackRequestBuilder::SState {
    explicit SState(bool bVideoEntries) : bVideo(bVideoEntries), strProgram(ProgramElement()) {}

    bool bVideo;
    std::string strProgram;
    STrackFields fields;
    STrackTexts texts;
    std::string strDocument;
};

CKordexTrackRequestBuilder::CKordexTrackRequestBuilder(bool bVideo) : m_spState(std::make_unique<SState>(bVideo))
{
}

CKordexTrackRequestBuilder::~CKordexTrackRequestBuilder() = default;

const std::string& CKordexTrackRequestBuilder::BuildUtf8(const std::vector<CMediaFile*>& apFiles,
                                                         std::vector<int>& anSentKeys)
{
    SState& state = *m_spState;
    anSentKeys.clear();
    std::string& strText = state.strDocument;
    // Assigning replaces the previous document, which is why a reference returned by an earlier
    // build shows the new content afterwards.
    strText = "<Kordex version=\"1.0\">";
    for (CMediaFile* pFile : apFiles) {
        // A key is recorded exactly when a track was appended, so the nth key belongs to the nth
        // track element. Skipped files leave no gap, and if all are skipped the document is a bare
        // root with an empty key list.
        if (AppendTrackXml(pFile, state.fields, state.texts, state.strProgram, strText, state.bVideo))
            anSentKeys.push_back(pFile->GetKey());
    }
    strText += "</Kordex>";
    return strText;
}

CWString CKordexTrackRequestBuilder::Build(const std::vector<CMediaFile*>& apFiles, std::vector<int>& anSentKeys)
{
    // The conversion makes an independent text, so the result may outlive the builder; the two
    // free functions below rely on this with a temporary builder.
    return CWString::FromUtf8(BuildUtf8(apFiles, anSentKeys));
}

bool BuildKordexTrackXml(CMediaFile* pFile, CWString& strXml)
{
    strXml.Empty();
    const STrackFields fields;
    STrackTexts texts;
    std::string strTrack;
    if (!AppendTrackXml(pFile, fields, texts, ProgramElement(), strTrack, false))
        return false;
    strXml = CWString::FromUtf8(strTrack);
    return true;
}

CWString BuildKordexTrackRequest(const std::vector<CMediaFile*>& apFiles, std::vector<int>& anSentKeys)
{
    return CKordexTrackRequestBuilder(false).Build(apFiles, anSentKeys);
}

CWString BuildKordexVideoRequest(const std::vector<CMediaFile*>& apEntries, std::vector<int>& anSentKeys)
{
    return CKordexTrackRequestBuilder(true).Build(apEntries, anSentKeys);
}

bool KordexLookupRequest(CBusyDisplay* pBusy, CWString& strText)
{
    if (pBusy)
        pBusy->SetText(Translate(u"Looking up info from Kordex...").GetString());
    CKordexSession session(EKordexRequest::TrackLookup);
    CByteBuffer answer;
    // The text serves as both request and result, so it is replaced only after success and a
    // caller can still send it again after a failure.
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
    // The reply's content is not examined; success rests on the transfer and the HTTP status
    // alone.
    return session.Put(strText, answer);
}

namespace {

// As the document reader parses: declarations, comments, a blank text alone in its element.
constexpr unsigned kAnswerParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_comments |
                                         pugi::parse_ws_pcdata_single | pugi::parse_fragment;

// The root of an answer: one element at most and no text outside it.
pugi::xml_node AnswerRoot(const pugi::xml_document& document)
{
    // Fragment parsing accepts top-level text and documents without an element, so the single root
    // is enforced here. Declarations and comments are passed over; text or a second element gives
    // a null node, which the caller treats as a bad answer.
    pugi::xml_node root;
    for (const pugi::xml_node& node : document.children()) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            return pugi::xml_node();
        if (node.type() == pugi::node_element) {
            if (root)
                return pugi::xml_node();
            root = node;
        }
    }
    return root;
}

// The text nodes directly inside the element, joined; one text node (the usual) is not copied.
std::string_view ElementData(const pugi::xml_node& element, std::string& strJoined)
{
    // The view points into the parsed document or into strJoined, so it must be consumed before
    // the next call with the same buffer. Text split by a comment, as in "AB<!--x-->CD", is joined
    // to "ABCD", and text inside nested elements is left out.
    const pugi::xml_node first = element.first_child();
    const auto IsText = [](const pugi::xml_node& node) {
        return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
    };
    if (!first || (IsText(first) && !first.next_sibling()))
        return first ? std::string_view(first.value()) : std::string_view();
    strJoined.clear();
    for (const pugi::xml_node& child : element.children()) {
        if (IsText(child))
            strJoined += child.value();
    }
    return strJoined;
}

} // namespace

CKordexTrackAnswerReader::CKordexTrackAnswerReader() : m_cleanOptions(CandidateCleanOptions())
{
}

void CKordexTrackAnswerReader::Clean(int nField, CWString& strText)
{
    // Each field remembers only its latest value. nField runs from 0 to 3 in the order of the name
    // table in Read, and mixing the order would compare titles with artists. Both caches start
    // empty, so an empty first value comes back empty without being cleaned.
    if (strText == m_astrRaw[nField]) {
        strText = m_astrCleaned[nField];
        return;
    }
    // The raw text has to be saved first, because the clean-up changes strText in place.
    m_astrRaw[nField] = strText;
    CleanUpName(strText, m_cleanOptions);
    m_astrCleaned[nField] = strText;
}

bool CKordexTrackAnswerReader::Read(std::string_view svAnswer, const std::vector<int>& anSentKeys,
                                    KordexMatches& matches)
{
    if (svAnswer.starts_with("\xEF\xBB\xBF"))
        svAnswer.remove_prefix(3);
    pugi::xml_document document;
    if (!document.load_buffer(svAnswer.data(), svAnswer.size(), kAnswerParseOptions, pugi::encoding_utf8))
        return false;
    const pugi::xml_node root = AnswerRoot(document);
    // A missing version attribute reads as an empty text and so fails the comparison.
    if (!root || std::string_view(root.name()) != "Kordex" ||
        std::string_view(root.attribute("version").value()) != "1.0")
        return false;
    // Candidates are collected apart from the caller's map, so an answer rejected at any later
    // check leaves the map as it was.
    std::vector<std::vector<KordexTrackInfo>> aLists;
    aLists.reserve(anSentKeys.size());
    std::string strJoined;
    for (const pugi::xml_node& matchesNode : root.children("Matches")) {
        // A group without tracks still takes its place as an empty list; skipping it would shift
        // every later group to the wrong file.
        std::vector<KordexTrackInfo>& aCandidates = aLists.emplace_back();
        for (const pugi::xml_node& trackNode : matchesNode.children("Track")) {
            KordexTrackInfo& info = aCandidates.emplace_back();
            // The first element of each name counts: one walk over the track's children.
            CWString* apTexts[] = {&info.strTitle, &info.strArtist, &info.strAlbum, &info.strGenre};
            static constexpr std::string_view kTextNames[] = {"Title", "Artist", "Album", "Genre"};
            // Slots 0 to 3 follow the name table, 4 is the year and 5 the position. An element
            // counts as seen even when it is empty, so a later duplicate does not fill it in.
            bool abSeen[6] = {};
            for (const pugi::xml_node& child : trackNode.children()) {
                if (child.type() != pugi::node_element)
                    continue;
                const std::string_view svName = child.name();
                for (int i = 0; i < 4; ++i) {
                    if (svName == kTextNames[i] && !abSeen[i]) {
                        abSeen[i] = true;
                        *apTexts[i] = CWString::FromUtf8(ElementData(child, strJoined));
                    }
                }
                if (svName == "Year" && !abSeen[4]) {
                    abSeen[4] = true;
                    info.nYear = ReadDecimal(ElementData(child, strJoined));
                } else if (svName == "Position" && !abSeen[5]) {
                    abSeen[5] = true;
                    // Text without digits reads as 0, the value ApplyKordexTrackInfo takes as
                    // nothing to write.
                    info.nPosition = ReadDecimal(ElementData(child, strJoined));
                }
            }
            // Cleaning waits until the track's children are read, because the elements can come in
            // any order.
            for (int i = 0; i < 4; ++i)
                Clean(i, *apTexts[i]);
        }
    }
    // Groups carry no file key, so with three tracks sent and two groups returned there is no
    // telling which file is missing.
    if (aLists.size() != anSentKeys.size())
        return false;
    // Earlier entries for these keys are replaced and other keys stay, so the batches of one run
    // can be gathered in the same map. If a key was sent twice, its last group wins.
    for (size_t i = 0; i < aLists.size(); ++i)
        matches[anSentKeys[i]] = std::move(aLists[i]);
    return true;
}

bool ReadKordexTrackAnswer(const CWString& strAnswer, const std::vector<int>& anSentKeys, KordexMatches& matches)
{
    // In UTF-16 the byte order mark is a single unit; it is dropped here before the conversion to
    // UTF-8.
    std::u16string_view sv = strAnswer.View();
    if (!sv.empty() && sv.front() == u'\uFEFF')
        sv.remove_prefix(1);
    return CKordexTrackAnswerReader().Read(CWString(sv).ToUtf8(), anSentKeys, matches);
}

bool ReadKordexTrackAnswer(std::string_view svAnswer, const std::vector<int>& anSentKeys, KordexMatches& matches)
{
    return CKordexTrackAnswerReader().Read(svAnswer, anSentKeys, matches);
}

void ApplyKordexTrackInfo(const KordexTrackInfo& info, int nKey)
{
    // The file is looked up by key at the time of writing, so one that has since left the library
    // is passed over quietly.
    HVDB* pLibrary = GetHVDB();
    CMediaFile* pFile = pLibrary ? pLibrary->GetFileMap()->GetFile(nKey) : nullptr;
    if (!pFile)
        return;
    // Resolved once per thread and library: a lookup applies a thousand candidates in a row.
    thread_local const STrackFields s_fields;
    // An empty candidate value leaves the file's present tag alone; a lookup can replace tags but
    // not clear them.
    if (info.strTitle.IsNotEmpty())
        (void)pFile->SetString(s_fields.name, info.strTitle, true);
    if (info.strArtist.IsNotEmpty())
        (void)pFile->SetString(s_fields.artist, info.strArtist, true);
    if (info.strAlbum.IsNotEmpty())
        (void)pFile->SetString(s_fields.album, info.strAlbum, true);
    if (info.strGenre.IsNotEmpty())
        (void)pFile->SetString(s_fields.genre, info.strGenre, true);
    CDateTime date;
    // The service gives only a year, so 1987 is stored as 1 January 1987. A year that SetParts
    // refuses leaves the date unchanged.
    if (info.nYear != 0 && date.SetParts(info.nYear, 1, 1))
        (void)pFile->SetString(s_fields.date, date.ToLibraryText(), true);
    if (info.nPosition != 0)
        (void)pFile->SetInt64(s_fields.trackNumber, info.nPosition, true);
}

CWString BuildKordexAlbumQuery(const CWString& strArtist, bool bUseArtist, const CWString& strTitle, bool bUseTitle,
                               bool bExact)
{
    // A ticked field with no text counts as unused, which prevents a query with an empty search
    // term.
    const bool bArtist = bUseArtist && strArtist.IsNotEmpty();
    const bool bTitle = bUseTitle && strTitle.IsNotEmpty();
    if (!bArtist && !bTitle)
        return CWString();
    CWString strQuery = u"?";
    if (bArtist)
        strQuery += u"artist=" + UrlEncodeUtf8(strArtist);
    // The separator is needed only after an artist. Artist "Blue" and title "Red" with exact
    // matching give "?artist=Blue&title=Red&case=0&exact=1"; the title alone follows the question
    // mark directly.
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
    // The search runs among the root's children after stepping into it and moves on to the next
    // summary each time. Entries lacking an ID or a title are dropped, and if none remain the
    // answer counts as a failure.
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
    // Reset before any return, since the head check sets the flag only for the service's own
    // error.
    if (pServiceError)
        *pServiceError = false;
    CXmlDocument document;
    // This first parse makes malformed XML share the message of a failed connection. The head
    // check then parses again with exact names, so its "Invalid data" message is left for
    // well-formed XML with another root.
    if (!bTransferred || !document.Parse(strAnswer)) {
        strError = Translate(u"Failed to connect to Kordex server or parse return XML.");
        return false;
    }
    if (!ReadAlbumAnswerHead(document, strAnswer, strError, pServiceError))
        return false;
    // Titles are taken from the first Media element under the root. A track without a title adds
    // nothing, so an index into astrTitles counts titles found, not track elements.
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
