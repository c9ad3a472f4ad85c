#pragma once
// IMNRecords: the store database as the music service's client needs it. The client walks the
// service's answers and hands each catalog item to the store, which keeps the records and maps
// an item's elements onto their fields; the client reads and writes a few fields itself (ids,
// the content key, the playlist's fields). A record is named by its key; 0 is none.
// Thread: any; an implementation locks its database, and FindOrCreateByTrackId finds or makes
// the record under that one lock, so two threads mapping one track get one record.

#include <cstdint>
#include <vector>

#include "core/WString.h"

class CXmlDocument;

using MNRecordKey = int;
using MNRecordList = std::vector<MNRecordKey>;

enum class EMNItemKind { Track, Video, Album, Artist, Playlist };

// The record flag of the store's own (catalog) records.
inline constexpr int c_nMNCatalogRecordFlag = 0x8000;

// One purchasable form of an item, as the store's asset list holds it.
struct SMNAsset {
    uint64_t nKind = 0;
    CWString strDescription;
    CWString strCode;
    CWString strPrice;
    CWString strCurrency;
    int nAvailable = 1;
    CWString strFileType;
    CWString strMediaType;
};

class IMNRecords {
public:
    virtual ~IMNRecords() = default;

    virtual CWString GetField(MNRecordKey nKey, const CWString& strField) const = 0;
    virtual void SetField(MNRecordKey nKey, const CWString& strField, const CWString& strValue) = 0;
    virtual MNRecordKey CreateRecord(int nRecordFlags) = 0;
    virtual void RemoveRecord(MNRecordKey nKey) = 0;
    // The catalog record whose "Store Field: Track ID" is the id (case ignored), made when none.
    virtual MNRecordKey FindOrCreateByTrackId(const CWString& strMnetId) = 0;
    // Fills a record from an item whose children are the document's current level: 1 when the
    // record is accepted. A playlist appends its tracks to the list given.
    virtual int MapItem(EMNItemKind eKind, CXmlDocument& document, MNRecordKey nKey, MNRecordList* pTracks) = 0;
    // The text of an asset list holding the one asset, as "Store Field: Available Assets" keeps it.
    virtual CWString FormatAssetList(const SMNAsset& asset) const = 0;
};
