#pragma once
// The client of Kordex, the disc-information web service: track lookup and track add (a PUT
// of a track document), the album search and the album's track titles (GETs with a query).
// The service host is the text setting "Host" of the key "Kordex" (a host name, with ":port"
// when not 80); "Test URLs" non-zero sends each request to port 8888 under "/cgi-bin/test/".
// Rulings:
// - A file's identity text is our own: "<ID>" + a stable 64-bit hash (hex) of its type, length,
//   size, track number and name (for a CD track: its disc's serial instead of the drive) +
//   "</ID>". The program text (the product's name) is escaped like the fields.
// - A lookup answer is matched to the files that sent a "<Track>", in order; an answer whose
//   count of "Matches" differs from the tracks sent is dropped whole.
// - The album search's artist and title are percent-encoded (UTF-8).
// Thread: the UI thread (requests are synchronous; callers show a busy display).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextCleanup.h"
#include "core/WString.h"

class CBusyDisplay;
class CByteBuffer;
class CHttpRequest;
class CMediaFile;

enum class EKordexRequest { TrackLookup, TrackAdd, AlbumSearch, AlbumTracks };

struct KordexTrackInfo {
    CWString strTitle;
    CWString strArtist;
    CWString strAlbum;
    CWString strGenre;
    int32_t nYear = 0;
    int32_t nPosition = 0;
};
// Candidates by file key, in the service's order of preference.
using KordexMatches = std::map<int, std::vector<KordexTrackInfo>>;

// The address of the request as the settings say.
CWString GetKordexUrl(EKordexRequest eRequest);

// "&", "<", ">", "'" and the quotation mark as entities, each once.
CWString EscapeXmlText(const CWString& strText);
// False when the file gives no identity.
bool GetTrackIdentityText(CMediaFile* pFile, CWString& strText);
// The "<Track>" element of the file; false (empty) for no file, no path, a "Media Type" other
// than "Audio" or no identity.
bool BuildKordexTrackXml(CMediaFile* pFile, CWString& strXml);
// The track document of the files (null entries allowed); anSentKeys gets the keys of the files
// that sent a "<Track>", in order.
CWString BuildKordexTrackRequest(const std::vector<CMediaFile*>& apFiles, std::vector<int>& anSentKeys);
// The same document of DVD entries (media type "Video"), for a DVD's submission.
CWString BuildKordexVideoRequest(const std::vector<CMediaFile*>& apEntries, std::vector<int>& anSentKeys);

// The track documents of one run (the tag tools' batches): the fields and the program's text are
// resolved once, and the texts read from the files go through buffers kept for the run.
class CKordexTrackRequestBuilder {
public:
    // bVideo: DVD entries (media type "Video") instead of audio tracks.
    explicit CKordexTrackRequestBuilder(bool bVideo = false);
    ~CKordexTrackRequestBuilder();
    CKordexTrackRequestBuilder(const CKordexTrackRequestBuilder&) = delete;
    CKordexTrackRequestBuilder& operator=(const CKordexTrackRequestBuilder&) = delete;

    // As BuildKordexTrackRequest.
    CWString Build(const std::vector<CMediaFile*>& apFiles, std::vector<int>& anSentKeys);
    // The same document as UTF-8, valid until the next build.
    const std::string& BuildUtf8(const std::vector<CMediaFile*>& apFiles, std::vector<int>& anSentKeys);

private:
    struct SState;
    std::unique_ptr<SState> m_spState;
};

// The track lookup answers of one run: the clean-up setting is read once, and a value that
// repeats the one before it in its field (an album's artist, album and genre) is cleaned once.
class CKordexTrackAnswerReader {
public:
    CKordexTrackAnswerReader();
    // As ReadKordexTrackAnswer, from the answer's UTF-8 bytes.
    bool Read(std::string_view svAnswer, const std::vector<int>& anSentKeys, KordexMatches& matches);

private:
    void Clean(int nField, CWString& strText);

    SCleanUpNameOptions m_cleanOptions;
    CWString m_astrRaw[4];
    CWString m_astrCleaned[4];
};

// The PUTs of one run (the tag tools' batches) to one of the two track addresses: the address
// is read once, and one HTTP request serves them all, so its engine's handles and a kept-alive
// connection go from batch to batch.
class CKordexSession {
public:
    explicit CKordexSession(EKordexRequest eRequest);
    ~CKordexSession();
    CKordexSession(const CKordexSession&) = delete;
    CKordexSession& operator=(const CKordexSession&) = delete;

    // The document sent as UTF-8; answer gets the reply's bytes. False when the transfer failed
    // or the service refused it. fnWhileAwaiting (may be null) runs once: while the server
    // works on the request, or after a transfer that failed before it went out.
    bool Put(const CWString& strDocument, CByteBuffer& answer, const std::function<void()>& fnWhileAwaiting = nullptr);
    bool Put(std::string_view svDocument, CByteBuffer& answer, const std::function<void()>& fnWhileAwaiting = nullptr);

private:
    CWString m_strUrl;
    std::unique_ptr<CHttpRequest> m_spRequest;
};

// A GET of the address decoded as UTF-8; false when the transfer failed or was refused.
bool KordexGetText(const CWString& strUrl, CWString& strText);
// The PUT of the document to the track lookup; the answer replaces it. False when the transfer
// failed (the text is then unchanged).
bool KordexLookupRequest(CBusyDisplay* pBusy, CWString& strText);
// The PUT to the track add; false when the transfer failed or the service refused it.
bool KordexSubmitRequest(CBusyDisplay* pBusy, const CWString& strText);

// Reads a track lookup answer into matches for the keys that sent a track; false (nothing read)
// when it does not parse, has another version than "1.0" or another count of "Matches".
bool ReadKordexTrackAnswer(const CWString& strAnswer, const std::vector<int>& anSentKeys, KordexMatches& matches);
// The same, read straight from the answer's UTF-8 bytes.
bool ReadKordexTrackAnswer(std::string_view svAnswer, const std::vector<int>& anSentKeys, KordexMatches& matches);
// Writes the candidate's non-empty values into the library's file of the key.
void ApplyKordexTrackInfo(const KordexTrackInfo& info, int nKey);

// The query of the album search ("?artist=..&title=..&case=0&exact=0"); empty when neither is used.
CWString BuildKordexAlbumQuery(const CWString& strArtist, bool bUseArtist, const CWString& strTitle, bool bUseTitle,
                               bool bExact);
struct SKordexAlbum {
    CWString strId;
    CWString strTitle;
};
// The answers of the two GETs; false with the error text (translated) when there is none to give.
bool ReadKordexAlbumAnswer(bool bTransferred, const CWString& strAnswer, std::vector<SKordexAlbum>& aAlbums,
                           CWString& strError);
// pServiceError (may be null) tells whether the error is the service's own "Error" text.
bool ReadKordexTracksAnswer(bool bTransferred, const CWString& strAnswer, std::vector<CWString>& astrTitles,
                            CWString& strError, bool* pServiceError = nullptr);
