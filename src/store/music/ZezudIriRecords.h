#pragma once
// CMNCatalogRecords: the music store's catalog records in its own database (records with the
// catalog flag), as the service's client reads and writes them, and the mapping of the
// service's items (tracks, videos, albums, artists, playlists) onto their fields.
// Rulings: FindOrCreateByTrackId finds or makes the record under the database's lock, so two
// threads mapping one track get one record; every mapped record is marked with the store's name.
// Thread: any; each call takes the database's lock.

#include <string_view>
#include <vector>

#include "library/Forward.h"
#include "library/root/FieldRef.h"
#include "store/music/MNRecords.h"

class CXmlElementView;
class VXZezudIriSoap;

class CMNCatalogRecords final : public IMNRecords {
public:
    // The client gives picture addresses; both outlive the records object.
    CMNCatalogRecords(HVDB* pDatabase, const VXZezudIriSoap* pClient, const CWString& strStoreName);

    CWString GetField(MNRecordKey nKey, const CWString& strField) const override;
    void SetField(MNRecordKey nKey, const CWString& strField, const CWString& strValue) override;
    MNRecordKey CreateRecord(int nRecordFlags) override;
    void RemoveRecord(MNRecordKey nKey) override;
    MNRecordKey FindOrCreateByTrackId(const CWString& strMnetId) override;
    int MapItem(EMNItemKind eKind, CXmlDocument& document, MNRecordKey nKey, MNRecordList* pTracks) override;
    CWString FormatAssetList(const SMNAsset& asset) const override;

private:
    void SetEditField(MNRecordKey nKey, const CWString& strField, const CWString& strValue);
    // A field of the track table (ZezudIriRecords.cpp), under the database's lock, which keeps
    // the field references to one thread at a time.
    CWString GetTrackField(CMediaFile& record, int nField);
    void SetTrackField(CMediaFile& record, int nField, const CWString& strValue);
    struct SVideoRating {
        CWString strGuideline;
        CWString strContentLabel;
    };

    void MapTrack(CXmlDocument& document, MNRecordKey nKey, bool bVideo);
    void MapVideoChild(const CXmlElementView& element, std::string_view svName, CMediaFile& record,
                       SVideoRating& rating);
    void MapTrackPerformer(CMediaFile& record, const CXmlElementView& performers);
    void MapTrackAlbum(CXmlDocument& document, CMediaFile& record);
    int MapAlbum(CXmlDocument& document, MNRecordKey nKey);
    // On the contributor element itself.
    void MapArtist(const CXmlElementView& contributor, MNRecordKey nKey);
    // Inside "amgInfo": the review, the biography and the related artists.
    void MapAmgInfo(const CXmlElementView& amg, MNRecordKey nKey);
    void MapPlaylist(CXmlDocument& document, MNRecordKey nKey, MNRecordList* pTracks);
    // Inside an "assets" element.
    void MapAssets(CXmlDocument& document, MNRecordKey nKey, bool bAlbum);

    HVDB* m_pDatabase;
    const VXZezudIriSoap* m_pClient;
    CWString m_strStoreName;
    // The track table's fields, each looked up once per library.
    std::vector<CFieldRef> m_aTrackFields;
};
