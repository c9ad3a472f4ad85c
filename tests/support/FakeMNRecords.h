/*
 * Keeps records in memory as maps from field name to UTF-8 text, under keys counted up from 1.
 * MapItem walks the current level of an XML document and writes what it recognises through
 * SetField, calling itself for the entries of a track list. The public methods take the lock
 * separately for each access, so a mapping as a whole is not atomic and other threads may see a
 * half-filled record.
 */
#pragma once
// A store database double for the music service's client: records as field maps, the catalog
// items mapped by a few of their elements ("mnetId" to the kind's id field, "title" or "name"
// to "Name", "assets" to "Store Field: Available Assets" as "catalog", a playlist's "tracks"
// items appended as track records). Refuses an album or
// artist item without an id, as the store's mapping does.
// Thread: any; one lock.

#include <map>
#include <mutex>
#include <string>

#include "store/music/MNRecords.h"
#include "store/soap/SoapMessage.h"
#include "system/xml/XmlDocument.h"

class CFakeMNRecords final : public IMNRecords {
public:
    // An unknown record and an unset field both give an empty string, the same as a field stored
    // empty.
    CWString GetField(MNRecordKey nKey, const CWString& strField) const override
    {
        const std::lock_guard lock(m_lock);
        const auto record = m_records.find(nKey);
        if (record == m_records.end())
            return CWString();
        const auto field = record->second.find(strField.ToUtf8());
        return field == record->second.end() ? CWString() : CWString::FromUtf8(field->second);
    }
    void SetField(MNRecordKey nKey, const CWString& strField, const CWString& strValue) override
    {
        const std::lock_guard lock(m_lock);
        // Writing to an unknown key creates the record, so a write after RemoveRecord brings it
        // back without its "flags" field.
        m_records[nKey][strField.ToUtf8()] = strValue.ToUtf8();
    }
    MNRecordKey CreateRecord(int nRecordFlags) override
    {
        const std::lock_guard lock(m_lock);
        // Counting up means a removed record's key is not handed out again.
        const MNRecordKey nKey = ++m_nLastKey;
        m_records[nKey]["flags"] = std::to_string(nRecordFlags);
        return nKey;
    }
    void RemoveRecord(MNRecordKey nKey) override
    {
        const std::lock_guard lock(m_lock);
        m_records.erase(nKey);
    }
    MNRecordKey FindOrCreateByTrackId(const CWString& strMnetId) override
    {
        {
            // The lock's scope ends before CreateRecord, which takes the same non-recursive mutex
            // and would otherwise deadlock.
            const std::lock_guard lock(m_lock);
            for (const auto& [nKey, fields] : m_records) {
                const auto field = fields.find("Store Field: Track ID");
                if (field != fields.end() && CWString::FromUtf8(field->second).CompareNoCase(strMnetId.View()) == 0)
                    return nKey;
            }
        }
        // The new record does not carry the track id yet; until it is set, for instance by
        // MapItem, another search for the same id creates another record.
        return CreateRecord(c_nMNCatalogRecordFlag);
    }
    int MapItem(EMNItemKind eKind, CXmlDocument& document, MNRecordKey nKey, MNRecordList* pTracks) override
    {
        const char16_t* pszIdField = eKind == EMNItemKind::Album      ? u"Store Field: Album ID"
                                     : eKind == EMNItemKind::Artist   ? u"Store Field: Artist ID"
                                     : eKind == EMNItemKind::Playlist ? u"Store Field: Playlist Guid"
                                                                      : u"Store Field: Track ID";
        // Starts at the first element of the level, wherever the caller's reading position stood.
        document.RewindLevel();
        CWString strName;
        while (document.FindElement()) {
            SoapGetLocalName(document, strName);
            if (strName == u"mnetId")
                SetField(nKey, pszIdField, document.GetData());
            else if (strName == u"assets")
                SetField(nKey, u"Store Field: Available Assets", u"catalog");
            else if (strName == u"title" || strName == u"name")
                SetField(nKey, u"Name", document.GetData());
            else if (strName == u"tracks" && pTracks && document.EnterElement()) {
                // Each child of "tracks" that can be entered counts as a track, whatever its name.
                // Enter and leave must stay paired, or the outer loop would go on at the wrong
                // level.
                while (document.FindElement()) {
                    if (!document.EnterElement())
                        continue;
                    const MNRecordKey nTrack = CreateRecord(c_nMNCatalogRecordFlag);
                    // With no list passed down, a "tracks" element inside a track is ignored.
                    MapItem(EMNItemKind::Track, document, nTrack, nullptr);
                    pTracks->push_back(nTrack);
                    document.LeaveElement();
                }
                document.LeaveElement();
            }
        }
        // Nested tracks count too: an album with 3 tracks raises the number by 4.
        ++m_nMapped;
        // The id is read back from the record, so one stored there before the call also satisfies
        // the check. On 0 the other fields already written stay.
        if (eKind == EMNItemKind::Album || eKind == EMNItemKind::Artist)
            return GetField(nKey, pszIdField).IsNotEmpty() ? 1 : 0;
        return 1;
    }

    // "kind|code|description|price|currency|available|file type|media type": enough to compare.
    CWString FormatAssetList(const SMNAsset& asset) const override
    {
        // Kind 2, code "A1", description "Song", price "0.99", currency "USD", available 1, "mp3"
        // and "audio" give "2|A1|Song|0.99|USD|1|mp3|audio".
        return CWString::FromUtf8(std::to_string(asset.nKind)) + u"|" + asset.strCode + u"|" + asset.strDescription +
               u"|" + asset.strPrice + u"|" + asset.strCurrency + u"|" +
               CWString::FromUtf8(std::to_string(asset.nAvailable)) + u"|" + asset.strFileType + u"|" +
               asset.strMediaType;
    }

    size_t RecordCount() const
    {
        const std::lock_guard lock(m_lock);
        return m_records.size();
    }
    int MappedCount() const { return m_nMapped; }

private:
    mutable std::mutex m_lock;
    std::map<MNRecordKey, std::map<std::string, std::string>> m_records;
    MNRecordKey m_nLastKey = 0;
    // Atomic because it is raised and read without the lock.
    std::atomic<int> m_nMapped{0};
};
