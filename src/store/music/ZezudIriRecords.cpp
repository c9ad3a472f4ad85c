/*
 * Writes the music service's XML items into fields of records in the media database, and finds,
 * creates and removes those records. MapItem is the way in: it takes the database's lock, goes
 * back to the first child and picks the mapper for the item's kind. The mappers walk the children
 * in document order by local name, and pair each successful EnterElement with a LeaveElement so
 * that the outer walk can go on. They build on one another: a track maps its album into a
 * short-lived record and copies from it, and a playlist maps its tracks into records of their own.
 * Offers gather as text in one field, which is read, extended and written back.
 */
#include "store/music/ZezudIriRecords.h"

#include <iterator>
#include <string_view>

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/framework/StoreFields.h"
#include "store/music/MNAssetCodes.h"
#include "store/music/MNRequest.h"
#include "store/music/ZezudIriSoap.h"
#include "store/pages/StoreTemplate.h"
#include "store/soap/SoapMessage.h"
#include "system/xml/XmlDocument.h"

namespace {

// MapAssets compares the service's codes with this one and adds an offer under it to an audio
// track that has none, so both uses must share one text.
constexpr char16_t kDefaultMp3Code[] = u"MP3_DOWNLOAD_UENC_320kb_070";

// One row of the tables that FieldForChild searches: the local name of a child element and the
// record field that takes its text unchanged.
struct SChildField {
    const char16_t* pszChild;
    const char16_t* pszField;
};

// The fields a track's mapping writes: CMNCatalogRecords::m_aTrackFields in this order.
enum ETrackField : int {
    eTrackStoreName,
    eTrackMediaType,
    eTrackFileType,
    eTrackProtectionType,
    eTrackDiscNumber,
    eTrackCopyright,
    eTrackNumber,
    eTrackId,
    eTrackName,
    eTrackGenre,
    eTrackDuration,
    eTrackArtist,
    eTrackArtistId,
    eTrackAlbumArtist,
    eTrackAlbum,
    eTrackAlbumId,
    eTrackImageFile,
    eTrackDate,
    eTrackAssets,
    // Not a field but the number of fields above it, so it must stay last and is no valid index.
    eTrackFieldCount
};

// Indexed by ETrackField: eTrackStoreName is 0 and gives the first name, eTrackDiscNumber is 4 and
// gives "Disc #". The constructor copies the list into m_aTrackFields, which is indexed the same
// way.
constexpr const char16_t* kTrackFieldNames[] = {
    kStoreFieldStoreName,
    u"Media Type",
    u"File Type",
    u"Protection Type",
    u"Disc #",
    u"Copyright",
    u"Track #",
    kStoreFieldTrackId,
    u"Name",
    u"Genre",
    u"Duration",
    u"Artist",
    kStoreFieldArtistId,
    u"Album Artist",
    u"Album",
    kStoreFieldAlbumId,
    u"Image File",
    u"Date",
    kStoreFieldAvailableAssets,
};
// Catches a missing or an extra name but not two in the wrong order, which would write values into
// each other's fields. Add a field at the same place in both lists.
static_assert(std::size(kTrackFieldNames) == eTrackFieldCount, "one name per track field");

// Which items a child's text is read from.
enum class EItemKinds { Both, TrackOnly, VideoOnly };

// A track's or video's children whose text is their field's value, by local name.
struct STrackChild {
    std::string_view svChild;
    ETrackField eField;
    EItemKinds eKinds;
};

// A track takes its genre from its album; a video has no disc or track number.
constexpr STrackChild kTrackChildren[] = {
    {"discNumber", eTrackDiscNumber, EItemKinds::TrackOnly},
    {"copyright", eTrackCopyright, EItemKinds::Both},
    {"trackNumber", eTrackNumber, EItemKinds::TrackOnly},
    {"mnetId", eTrackId, EItemKinds::Both},
    {"title", eTrackName, EItemKinds::Both},
    {"genre", eTrackGenre, EItemKinds::VideoOnly},
};

// The album's fields a track takes: the same field on both records.
constexpr ETrackField kTrackAlbumFields[] = {eTrackAlbum,   eTrackGenre,     eTrackArtistId,
                                             eTrackAlbumId, eTrackImageFile, eTrackDate};

// Null sends MapTrack on to its other branches. A name that is in the table but belongs to the
// other kind of item gives null as well.
const STrackChild* TrackChildNamed(std::string_view svName, bool bVideo)
{
    // The kind to leave out is the opposite one: for a video "trackNumber" is passed over while
    // "genre" gives eTrackGenre, and for a track it is the other way round.
    const EItemKinds eSkipped = bVideo ? EItemKinds::TrackOnly : EItemKinds::VideoOnly;
    for (const STrackChild& entry : kTrackChildren)
        if (svName == entry.svChild && entry.eKinds != eSkipped)
            return &entry;
    return nullptr;
}

// Only children whose text is stored as it stands. Those that need converting, such as
// "releaseDate" or "newAlbum", have their own branches in MapAlbum.
constexpr SChildField kAlbumFields[] = {
    {u"mnetId", kStoreFieldAlbumId},
    {u"title", u"Album"},
    {u"genre", u"Genre"},
    {u"numberOfTracks", u"Store Field: Number Of Tracks"},
    {u"ranking", u"Store Field: Ranking"},
};

// The "playlistGuid" row is needed for more than display: MapPlaylist reads that field back to
// build the picture's address.
constexpr SChildField kPlaylistFields[] = {
    {u"comment", u"Store Field: Playlist Description"},
    {u"creationDate", u"Date Created"},
    {u"lastUpdatedDate", u"Date Modified"},
    {u"genre", u"Genre"},
    {u"name", u"Name"},
    {u"playlistType", u"Store Field: Playlist Type"},
    {u"ranking", u"Store Field: Ranking"},
    {u"trackCount", u"Store Field: Number Of Tracks"},
    {u"playlistGuid", u"Store Field: Playlist Guid"},
};

// The array is taken by reference so that its length N is deduced and the loop covers just its
// rows. Null means that the child has no row and the caller must handle or ignore it.
template <size_t N>
const char16_t* FieldForChild(const SChildField (&aFields)[N], const CWString& strChild)
{
    for (const SChildField& entry : aFields)
        if (strChild == entry.pszChild)
            return entry.pszField;
    return nullptr;
}

// Only the word "true" counts, in upper or lower case. Any other text is false, "1" and a missing
// value's empty text included.
bool IsTrue(const CWString& strText)
{
    return strText.CompareNoCase(u"true") == 0;
}

CWString ChildText(const CXmlElementView& element, std::string_view svLocalName)
{
    return SoapChildByLocalName(element, svLocalName).GetData();
}

// Calls fn with each child named "item" (without its prefix).
template <typename FVisit>
void ForEachItem(const CXmlElementView& element, FVisit&& fnVisit)
{
    // Only direct children are visited, so an "item" nested inside another is left to the visitor.
    for (CXmlElementView child = element.FirstChild(); child; child = child.NextSibling())
        if (SoapLocalNameUtf8(child.GetNameUtf8()) == "item")
            fnVisit(child);
}

// A review or biography: its fragments in order, a paragraph break at the sentence end that
// completes about three sentences, other artists and albums as links into the store and the
// item itself as plain text; the author's signature on a paragraph of its own.
CWString BuildAmgText(const CXmlElementView& element, const CWString& strOwnAlbumId, const CWString& strOwnArtistId)
{
    CWString strText;
    // Carried from one fragment to the next, because a sentence or two per fragment would
    // otherwise never add up to a paragraph.
    int nSentences = 0;
    ForEachItem(element, [&](const CXmlElementView& item) {
        // The type decides which children are read. An item of some other type adds nothing to the
        // text.
        const CWString strType = item.GetAttribute("xsi:type");
        const CWString strName = ChildText(item, "name");
        const CWString strId = ChildText(item, "mnetId");
        if (strType.CompareNoCase(u"TextFragment") == 0) {
            CWString strFragment = ChildText(item, "text");
            if (strFragment.Find(u". ") >= 0) {
                int nLast = -1;
                // The count adds to what earlier fragments left: 2 from before and 1 here make 3,
                // which is enough for a break.
                nSentences += CountSentenceEnds(strFragment, nLast);
                if (nSentences >= 3 && nLast >= 0) {
                    // The character at nLast is replaced by a full stop and the break. With nLast
                    // at 10, characters 0 to 9 stay in front and the text goes on from character
                    // 11.
                    strFragment = strFragment.Left(nLast) + u".<br><br>" + strFragment.MidFrom(nLast + 1);
                    // The count starts again from nothing even if it went past three: 2 carried
                    // over and 4 here give one break, not two.
                    nSentences = 0;
                }
            }
            strText += strFragment;
        } else if (strType.CompareNoCase(u"Contributor") == 0) {
            // Without an id there is nothing to link to, so the name stays plain. For a review the
            // caller passes an empty own artist id, so each contributor with an id becomes a link.
            const bool bOther = strId.IsNotEmpty() && strId.CompareNoCase(strOwnArtistId) != 0;
            strText += bOther ? MakeStoreArtistLink(strId, strName, true, false) : strName;
        } else if (strType.CompareNoCase(u"Album") == 0) {
            const CWString strTitle = ChildText(item, "title");
            // The same rule for albums: a biography has an empty own album id, so each album with
            // an id is linked, while a review leaves its own album's title plain.
            const bool bOther = strId.IsNotEmpty() && strId.CompareNoCase(strOwnAlbumId) != 0;
            strText += bOther ? MakeStoreAlbumLink(strId, strTitle, CWString(), strName, true, false) : strTitle;
        }
    });
    const int nTilde = strText.ReverseFind(u'~');
    // A tilde at position 0 has no text before it, and nTilde - 1 below would be a negative start.
    if (nTilde > 0) {
        // The search starts one character before the last tilde, so only that one can match, and
        // only with a space on both sides. In "Good. ~ Me" the tilde is at 6 and the match at 5:
        // "Good." stays, the break goes in and "Me" follows from position 8.
        const int nSignature = strText.Find(u" ~ ", nTilde - 1);
        if (nSignature >= 0)
            strText = strText.Left(nSignature) + u"<br><br> ~ " + strText.MidFrom(nSignature + 3);
    }
    return strText;
}

// "(id length:id)(name length:name)" per related artist with both, joined with ";".
CWString ReadRelatedArtists(const CXmlElementView& element)
{
    CWString strOut;
    ForEachItem(element, [&](const CXmlElementView& item) {
        const CWString strId = ChildText(item, "mnetId");
        const CWString strName = ChildText(item, "name");
        // Leaving before anything is appended keeps an incomplete artist from adding a stray
        // separator.
        if (strId.IsEmpty() || strName.IsEmpty())
            return;
        CWString strArtist;
        // The length in front of each part lets a reader find its end even when a name holds a
        // bracket or a semicolon.
        strArtist.AppendCountedToken(strId.View());
        strArtist.AppendCountedToken(strName.View());
        strOut += (strOut.IsEmpty() ? CWString() : CWString(u";")) + strArtist;
    });
    return strOut;
}

// The element whose children are the document's current level.
CXmlElementView LevelView(CXmlDocument& document)
{
    // The document stands among the element's children, so the element itself is reached by going
    // up one level. At the outermost level there is none, and the view is empty.
    if (!document.LeaveElement())
        return CXmlElementView();
    // Taken while the document is one level up. The step back down afterwards keeps the caller's
    // own EnterElement and LeaveElement calls in balance.
    const CXmlElementView element = document.GetCurrentView();
    (void)document.EnterElement();
    return element;
}

// The comma-separated texts of an element's "item" children.
CWString JoinedItems(const CXmlElementView& element)
{
    CWString strOut;
    // The separator goes in front of each item but the first: items 12 and 15 give "12,15", a
    // single item gives "12".
    ForEachItem(element, [&](const CXmlElementView& item) {
        strOut += (strOut.IsEmpty() ? CWString() : CWString(u",")) + item.GetData();
    });
    return strOut;
}

} // namespace

CMNCatalogRecords::CMNCatalogRecords(HVDB* pDatabase, const VXZezudIriSoap* pClient, const CWString& strStoreName)
    : m_pDatabase(pDatabase),
      m_pClient(pClient),
      m_strStoreName(strStoreName),
      m_aTrackFields(std::begin(kTrackFieldNames), std::end(kTrackFieldNames))
{
}

// nField must be an ETrackField value below eTrackFieldCount, as the index is not checked.
CWString CMNCatalogRecords::GetTrackField(CMediaFile& record, int nField)
{
    return record.GetString(m_aTrackFields[nField]);
}

// Reached only through MapItem, whose lock covers both the write and the Resolve call on the
// shared field reference.
void CMNCatalogRecords::SetTrackField(CMediaFile& record, int nField, const CWString& strValue)
{
    (void)record.SetFieldValue(m_aTrackFields[nField].Resolve(m_pDatabase), strValue, false);
}

// A key without a record reads as empty text, so a caller can't tell it from a record whose field
// is empty.
CWString CMNCatalogRecords::GetField(MNRecordKey nKey, const CWString& strField) const
{
    CMediaFile* pRecord = m_pDatabase->GetFileMap()->GetFile(nKey);
    return pRecord ? pRecord->GetString(strField) : CWString();
}

// A write to a key without a record is dropped silently, so mapping can go on if the record has
// gone.
void CMNCatalogRecords::SetField(MNRecordKey nKey, const CWString& strField, const CWString& strValue)
{
    if (CMediaFile* pRecord = m_pDatabase->GetFileMap()->GetFile(nKey))
        (void)pRecord->SetString(strField, strValue, false);
}

// Dates and durations are read as a user's entry would be, so that "2006-04-11T00:00:00" is a
// date whose year the album headers show, not a text.
void CMNCatalogRecords::SetEditField(MNRecordKey nKey, const CWString& strField, const CWString& strValue)
{
    if (CMediaFile* pRecord = m_pDatabase->GetFileMap()->GetFile(nKey))
        (void)pRecord->SetFromEditValue(strField, strValue, false);
}

// Returns 0 when no record could be made, the value that MapItem and MapPlaylist treat as no
// record. The saved flag is added to whatever flags the caller gives.
MNRecordKey CMNCatalogRecords::CreateRecord(int nRecordFlags)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CMediaFile* pRecord = m_pDatabase->GetFileMap()->CreateFile(kSourceLibrary,
                                                                static_cast<uint32_t>(nRecordFlags) | kSavedInLibrary);
    return pRecord ? pRecord->GetKey() : 0;
}

// A key without a record is ignored, so callers need not check first.
void CMNCatalogRecords::RemoveRecord(MNRecordKey nKey)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (CMediaFile* pRecord = m_pDatabase->GetFileMap()->GetFile(nKey))
        (void)m_pDatabase->GetMFDB()->RemoveFileAbsolute(pRecord, kRemoveFromLibrary, false);
}

MNRecordKey CMNCatalogRecords::FindOrCreateByTrackId(const CWString& strMnetId)
{
    CScopedLock lock(m_pDatabase->GetLock());
    // An empty id is not searched for and gives a new record on each call.
    if (strMnetId.IsNotEmpty()) {
        if (CMediaFile* pFound = m_pDatabase->GetMFDB()->FindFileByFieldValue(kStoreFieldTrackId, strMnetId,
                                                                              kSavedStoreTrack))
            return pFound->GetKey();
    }
    // The new record does not hold the id yet: MapTrack writes it from the item's "mnetId".
    // MapPlaylist does both under the lock taken in MapItem, so no other thread can search in
    // between.
    return CreateRecord(c_nMNCatalogRecordFlag);
}

// Returns 1 for a mapped item and 0 for key 0. Albums and artists also need an id on the record at
// the end; tracks, videos and playlists return 1 without that test. pTracks is used for playlists
// only and may be null.
int CMNCatalogRecords::MapItem(EMNItemKind eKind, CXmlDocument& document, MNRecordKey nKey, MNRecordList* pTracks)
{
    if (nKey == 0)
        return 0;
    // One lock for the item's many fields, which each take it again.
    CScopedLock lock(m_pDatabase->GetLock());
    // The caller may already have read some children, and the mappers only move forward, so
    // without this the children before the current one would be missed.
    document.RewindLevel();
    switch (eKind) {
    case EMNItemKind::Track:
        MapTrack(document, nKey, false);
        return 1;
    case EMNItemKind::Video:
        MapTrack(document, nKey, true);
        return 1;
    case EMNItemKind::Album:
        return MapAlbum(document, nKey);
    case EMNItemKind::Artist:
        // MapArtist reads from the contributor element itself, whereas the document stands among
        // its children.
        MapArtist(LevelView(document), nKey);
        return GetField(nKey, kStoreFieldArtistId).IsNotEmpty() ? 1 : 0;
    case EMNItemKind::Playlist:
        MapPlaylist(document, nKey, pTracks);
        return 1;
    }
    return 0;
}

// Fixed fields come first, since MapAssets later reads "Media Type" back to tell a track from a
// video. The children then follow in the order the service sends them.
void CMNCatalogRecords::MapTrack(CXmlDocument& document, MNRecordKey nKey, bool bVideo)
{
    CMediaFile* pRecord = m_pDatabase->GetFileMap()->GetFile(nKey);
    if (!pRecord)
        return;
    CMediaFile& record = *pRecord;
    SetTrackField(record, eTrackStoreName, m_strStoreName);
    SetTrackField(record, eTrackMediaType, bVideo ? u"Video" : u"Audio");
    if (bVideo)
        SetTrackField(record, eTrackFileType, u"wmv");
    else
        SetTrackField(record, eTrackProtectionType, u"Subscription");
    // The two parts of a rating are separate children, so they are held here until the walk is
    // over.
    SVideoRating rating;
    while (document.FindElement()) {
        const CXmlElementView element = document.GetCurrentView();
        const std::string_view svName = SoapLocalNameUtf8(element.GetNameUtf8());
        if (const STrackChild* pChild = TrackChildNamed(svName, bVideo)) {
            SetTrackField(record, pChild->eField, element.GetData());
        } else if (svName == "duration") {
            // Read as a user's entry would be: "00:03:41" is a length, not a text.
            (void)record.SetFromEditValue(m_aTrackFields[eTrackDuration], element.GetData(), false);
        } else if (svName == "assets" && document.EnterElement()) {
            // Entering is part of the branch's condition, so LeaveElement runs only after an entry
            // that succeeded.
            MapAssets(document, nKey, false);
            document.LeaveElement();
        } else if (svName == "album" && !bVideo && document.EnterElement()) {
            MapTrackAlbum(document, record);
            document.LeaveElement();
        } else if (svName == "performers" && bVideo) {
            // A video's first performer goes through MapArtist and so also brings a picture and,
            // where present, a biography. A track's performer gives only name and id.
            if (const CXmlElementView performer = SoapChildByLocalName(element, "item"))
                MapArtist(performer, nKey);
        } else if (svName == "performers") {
            MapTrackPerformer(record, element);
        } else if (svName == "matchingVideoMnetId" && !bVideo) {
            // A track can have several matching videos, and their ids share this one field,
            // separated by commas.
            SetField(nKey, u"Store Field: Associated Video ID", JoinedItems(element));
        } else if (bVideo) {
            MapVideoChild(element, svName, record, rating);
        }
    }
    if (bVideo) {
        // Both writes need the finished walk: the rating is put together from its two parts, and
        // the picture's address is built from the id that "mnetId" stored.
        SetField(nKey, u"Access Rating", BuildTVRatingText(rating.strGuideline, rating.strContentLabel));
        SetTrackField(record, eTrackImageFile, m_pClient->GetVideoImageURL(GetTrackField(record, eTrackId), u"s"));
    }
}

// The children only a video has; its parental ratings are kept for "Access Rating".
void CMNCatalogRecords::MapVideoChild(const CXmlElementView& element, std::string_view svName, CMediaFile& record,
                                      SVideoRating& rating)
{
    // Only names that no earlier branch of MapTrack took arrive here, and those without a test
    // below are ignored.
    if (svName == "ranking")
        (void)record.SetString(u"Store Field: Ranking", element.GetData(), false);
    else if (svName == "releaseDate")
        SetTrackField(record, eTrackDate, element.GetData());
    else if (svName == "matchingTrackMnetId")
        (void)record.SetString(u"Comment", SoapChildByLocalName(element, "item").GetData(), false);
    else if (svName == "parentalGuidelineRating")
        rating.strGuideline = element.GetData();
    else if (svName == "parentalContentLabel")
        rating.strContentLabel = element.GetData();
}

// The first performer is the track's artist; one who is also the album's artist leaves the
// album artist empty.
void CMNCatalogRecords::MapTrackPerformer(CMediaFile& record, const CXmlElementView& performers)
{
    // The first child is taken whatever its name is, unlike the lookups elsewhere that ask for
    // "item".
    const CXmlElementView performer = performers.FirstChild();
    if (!performer)
        return;
    const CWString strArtist = SoapChildByLocalName(performer, "name").GetData();
    const CWString strArtistId = SoapChildByLocalName(performer, "mnetId").GetData();
    if (strArtist.IsNotEmpty()) {
        SetTrackField(record, eTrackArtist, strArtist);
        // Compares with the album artist on the record now, which is the one MapTrackAlbum copied
        // if "album" came first.
        if (GetTrackField(record, eTrackAlbumArtist) == strArtist)
            SetTrackField(record, eTrackAlbumArtist, CWString());
    }
    // An empty id leaves the record's value alone, for instance the album's artist id taken by
    // MapTrackAlbum.
    if (strArtistId.IsNotEmpty())
        SetTrackField(record, eTrackArtistId, strArtistId);
}

// Inside the track's "album": the album is mapped into a record of its own, whose fields and
// assets the track takes before it goes.
void CMNCatalogRecords::MapTrackAlbum(CXmlDocument& document, CMediaFile& record)
{
    // MapAlbum can only write to a record, so the album gets one for the length of this call.
    const MNRecordKey nAlbum = CreateRecord(c_nMNCatalogRecordFlag);
    // MapAlbum returns 1 only for an album with an id. Otherwise pAlbum stays null and the track
    // takes nothing.
    CMediaFile* pAlbum = MapAlbum(document, nAlbum) == 1 ? m_pDatabase->GetFileMap()->GetFile(nAlbum) : nullptr;
    if (pAlbum) {
        for (const ETrackField eField : kTrackAlbumFields)
            SetTrackField(record, eField, GetTrackField(*pAlbum, eField));
        // MapArtist put the album's first artist into the album record's "Artist", which for the
        // track is the album artist.
        SetTrackField(record, eTrackAlbumArtist, GetTrackField(*pAlbum, eTrackArtist));
        // Starts from the track's own offers and adds the album's. MapAssets also starts from what
        // the record holds, so the offers add up whichever of "assets" and "album" comes first.
        VXStoreAssetList assets(GetTrackField(record, eTrackAssets));
        assets.AddAssets(VXStoreAssetList(GetTrackField(*pAlbum, eTrackAssets)));
        CWString strAssets;
        assets.ToText(strAssets);
        SetTrackField(record, eTrackAssets, strAssets);
    }
    // Runs on both paths, so no temporary album is left in the library. pAlbum must not be used
    // after this.
    RemoveRecord(nAlbum);
}

int CMNCatalogRecords::MapAlbum(CXmlDocument& document, MNRecordKey nKey)
{
    SetField(nKey, u"Media Type", u"Audio");
    SetField(nKey, kStoreFieldStoreName, m_strStoreName);
    CWString strName;
    while (document.FindElement()) {
        SoapGetLocalName(document, strName);
        if (const char16_t* pszField = FieldForChild(kAlbumFields, strName)) {
            SetField(nKey, pszField, document.GetData());
        } else if (strName == u"allowExplicit") {
            SetField(nKey, u"Access Rating", IsTrue(document.GetData()) ? u"Explicit" : u"");
        } else if (strName == u"releaseDate") {
            SetEditField(nKey, u"Date", document.GetData());
        } else if (strName == u"newAlbum") {
            SetField(nKey, u"Store Field: New Release", IsTrue(document.GetData()) ? u"1" : u"0");
        } else if (strName == u"assets" && document.EnterElement()) {
            // True marks the offers as being for the whole album.
            MapAssets(document, nKey, true);
            document.LeaveElement();
        } else if (strName == u"artists") {
            // Only the first artist is kept, and its name, id, picture and texts go onto the
            // album's own record.
            if (const CXmlElementView artist = SoapChildByLocalName(document.GetCurrentView(), "item"))
                MapArtist(artist, nKey);
        } else if (strName == u"amgInfo") {
            MapAmgInfo(document.GetCurrentView(), nKey);
        }
    }
    // Must follow the walk, because the address is built from the album id that "mnetId" stored.
    SetField(nKey, u"Image File", m_pClient->GetAlbumImageURL(GetField(nKey, kStoreFieldAlbumId)));
    return GetField(nKey, kStoreFieldAlbumId).IsNotEmpty() ? 1 : 0;
}

void CMNCatalogRecords::MapArtist(const CXmlElementView& contributor, MNRecordKey nKey)
{
    SetField(nKey, u"Artist", ChildText(contributor, "name"));
    const CWString strArtistId = ChildText(contributor, "mnetId");
    // Written before MapAmgInfo, which reads it back so that the biography doesn't link the artist
    // to itself.
    SetField(nKey, kStoreFieldArtistId, strArtistId);
    if (const CXmlElementView amg = SoapChildByLocalName(contributor, "amgInfo"))
        MapAmgInfo(amg, nKey);
    SetField(nKey, u"Store Field: Artist Image", m_pClient->GetArtistImageURL(strArtistId, u"c"));
}

void CMNCatalogRecords::MapAmgInfo(const CXmlElementView& amg, MNRecordKey nKey)
{
    // Each part is written only if present, so a missing one leaves the field as it was. The
    // record's own id is read at this point and has to be stored already for BuildAmgText to
    // recognise it.
    if (const CXmlElementView review = SoapChildByLocalName(amg, "review"))
        SetField(nKey, u"Store Field: Amg Album Review",
                 BuildAmgText(review, GetField(nKey, kStoreFieldAlbumId), CWString()));
    if (const CXmlElementView biography = SoapChildByLocalName(amg, "biography"))
        SetField(nKey, u"Store Field: Amg Artist Bio",
                 BuildAmgText(biography, CWString(), GetField(nKey, kStoreFieldArtistId)));
    if (const CXmlElementView related = SoapChildByLocalName(amg, "relatedArtists"))
        SetField(nKey, u"Store Field: Similar Artists", ReadRelatedArtists(related));
}

void CMNCatalogRecords::MapPlaylist(CXmlDocument& document, MNRecordKey nKey, MNRecordList* pTracks)
{
    SetField(nKey, u"Media Type", u"Playlist");
    SetField(nKey, kStoreFieldStoreName, m_strStoreName);
    CWString strName;
    while (document.FindElement()) {
        SoapGetLocalName(document, strName);
        if (const char16_t* pszField = FieldForChild(kPlaylistFields, strName)) {
            SetField(nKey, pszField, document.GetData());
        } else if (strName == u"allowExplicit") {
            SetField(nKey, u"Access Rating", IsTrue(document.GetData()) ? u"Explicit" : u"");
        } else if (strName == u"tracks" && pTracks && document.EnterElement()) {
            // Two levels down: the entries of "tracks", and inside each the children that MapTrack
            // reads.
            while (document.FindElement(u"item")) {
                if (!document.EnterElement())
                    continue;
                const MNRecordKey nTrack = FindOrCreateByTrackId(MNChildText(document, u"mnetId"));
                // Looking up "mnetId" moved the document along the item's children, so MapTrack
                // would otherwise miss those before it.
                document.RewindLevel();
                MapTrack(document, nTrack, false);
                // Key 0 means that no record could be made and must not reach the caller's list.
                if (nTrack != 0)
                    pTracks->push_back(nTrack);
                document.LeaveElement();
            }
            document.LeaveElement();
        }
    }
    SetField(nKey, u"Store Field: Playlist Image",
             m_pClient->GetPlaylistImageURL(GetField(nKey, u"Store Field: Playlist Guid")));
}

void CMNCatalogRecords::MapAssets(CXmlDocument& document, MNRecordKey nKey, bool bAlbum)
{
    // Starting from the record's present list keeps offers that were added earlier.
    VXStoreAssetList assets(GetField(nKey, kStoreFieldAvailableAssets));
    bool bHasMp3 = false;
    document.RewindLevel();
    while (document.FindElement()) {
        if (!document.EnterElement())
            continue;
        // Read first, because the kind for "hasPurchaseDownload" below depends on it.
        const CWString strCode = MNChildText(document, u"assetCode");
        // One asset can give several offers, one per true indicator. With "hasSampleStream" and
        // "hasSubscriptionPlay" true, two entries share the code and price; with none true, the
        // asset adds nothing.
        std::vector<uint64_t> anKinds;
        // Each part is looked for from the start of the asset, wherever the service puts it.
        if (MNHasChild(document, u"indicators") && document.EnterElement()) {
            const std::pair<const char16_t*, uint64_t> aIndicators[] = {
                {u"hasNoChargeStream", kAssetFreeStream},
                {u"hasPurchaseDownload", GetAssetKindForCode(strCode)},
                {u"hasSampleStream", kAssetSampleStream},
                {u"hasSubscriptionPlay", kAssetSubscriptionDownload},
                {u"hasSubscriptionStream", kAssetSubscriptionStream},
            };
            for (const auto& [pszName, nKind] : aIndicators)
                if (IsTrue(MNChildText(document, pszName)))
                    anKinds.push_back(nKind);
            document.LeaveElement();
        }
        CWString strCurrency;
        CWString strAmount;
        if (MNHasChild(document, u"price") && document.EnterElement()) {
            strCurrency = MNChildText(document, u"currency");
            strAmount = MNChildText(document, u"amount");
            document.LeaveElement();
        }
        for (uint64_t nKind : anKinds) {
            if (bAlbum)
                nKind |= kAssetWholeAlbum;
            // Set only inside this loop, so an asset with the default code but no true indicator
            // does not count as an MP3 offer.
            bHasMp3 = bHasMp3 || strCode == kDefaultMp3Code;
            // The last argument is the availability, as FormatAssetList shows: 1 for what the
            // service offers, 0 for the default entry added below.
            assets.AddNewAsset(nKind, GetAssetFileType(strCode), GetAssetMediaType(strCode), strCode, strAmount,
                               strCurrency, 1);
        }
        document.LeaveElement();
    }
    // Only audio tracks get the default offer. Albums are told apart by bAlbum and videos by the
    // "Media Type" that MapTrack wrote before reading any child.
    if (!bHasMp3 && !bAlbum && GetField(nKey, u"Media Type") == u"Audio")
        assets.AddNewAsset(kAssetMp3Download, u"mp3", u"Audio", kDefaultMp3Code, u"1.19", u"USD", 0);
    // An album gets no default offer, only a field that tells whether the MP3 code was among its
    // offers.
    if (bAlbum)
        SetField(nKey, u"Store Field: MP3 Available", bHasMp3 ? u"1" : u"");
    CWString strText;
    assets.ToText(strText);
    SetField(nKey, kStoreFieldAvailableAssets, strText);
}

// Gives one asset in the text form that MapAssets stores, so a list read from a record and this
// text can be handled alike.
CWString CMNCatalogRecords::FormatAssetList(const SMNAsset& asset) const
{
    VXStoreAssetList assets;
    assets.AddNewAsset(asset.nKind, asset.strFileType, asset.strMediaType, asset.strCode, asset.strPrice,
                       asset.strCurrency, asset.nAvailable);
    CWString strText;
    assets.ToText(strText);
    return strText;
}
