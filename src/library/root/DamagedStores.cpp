/*
 * Works out, after a load, which records lack a value in each damaged column store.
 * TakeDamagedStores picks the fields whose loaded store reports damage; NoteDamagedStores tests
 * the records against those stores and sorts each lost record's key into the store's marked or
 * value list. LostText words the counts, so it runs only once the pass over the records is done.
 * The column stores must have loaded before the call.
 */
#include "library/root/DamagedStores.h"

#include <optional>
#include <vector>

#include "core/DynArray.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/DamagedRecords.h"
#include "library/root/HVDB.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/ValueHandlers.h"
#include "system/tools/Translation.h"

namespace {

// Each lost record goes into exactly one of the two key lists, so their sizes add up to
// m_nRecordsLost.
struct SDamagedStore {
    CLibraryField* m_pField;
    CDataHolder* m_pStore;
    CDataHolder::SLoadDamage m_damage;
    unsigned m_nEscapeBit = 0; // the file-name escape of the field, or 0
    int m_nRecordsLost = 0;
    // Counts only names that escape the lost field; a record whose own name was lost is in
    // m_anMarkedKeys but not counted here.
    int m_nNamesMarked = 0;
    std::vector<int> m_anMarkedKeys = {}; // the records whose names show the loss
    std::vector<int> m_anValueKeys = {};  // the other records that lack a value it may have lost
};

std::vector<SDamagedStore> TakeDamagedStores(HVDB& database, const CFilenameValueHandler& filenames)
{
    std::vector<SDamagedStore> aDamaged;
    CFieldArray* pFields = database.GetFieldArray();
    for (int i = 0; i < pFields->GetCount(); ++i) {
        CLibraryField* pField = pFields->GetAt(i);
        CDataHolder* pStore = pField->GetLoadedDataHolder();
        std::optional<CDataHolder::SLoadDamage> oDamage = pStore ? pStore->TakeLoadDamage() : std::nullopt;
        if (!oDamage)
            continue;
        SDamagedStore damaged{pField, pStore, *oDamage};
        // The bit is the escape's distance from the first one: the third escape gives 1u << 2 = 4.
        // A field without an escape keeps 0 and so matches no name.
        for (int nEscape = CFilenameValueHandler::kFirstFieldEscape;
             nEscape <= CFilenameValueHandler::kTrackNumberEscape; ++nEscape) {
            if (filenames.GetRecordField(nEscape) == pField)
                damaged.m_nEscapeBit = 1u << (nEscape - CFilenameValueHandler::kFirstFieldEscape);
        }
        aDamaged.push_back(damaged);
    }
    return aDamaged;
}

CWString LostText(const SDamagedStore& damaged)
{
    if (damaged.m_nRecordsLost == 0)
        return Translate(u"the end of the file (no value was lost)");
    const CWString& strField = damaged.m_pField->m_strName;
    CWString strLost = CWString::FormatNew(Translate(u"the \"%s\" values of %d files").GetString(), strField,
                                           damaged.m_nRecordsLost);
    if (damaged.m_nNamesMarked > 0)
        strLost += CWString::FormatNew(
            Translate(u" (%d file names built from them now show \"<damaged %s>\" for the lost part)").GetString(),
            damaged.m_nNamesMarked, strField);
    return strLost;
}

} // namespace

void NoteDamagedStores(HVDB& database)
{
    CValueHandlerSet handlers(&database);
    auto& filenames = static_cast<CFilenameValueHandler&>(handlers.Get(eHandlerFilename));
    std::vector<SDamagedStore> aDamaged = TakeDamagedStores(database, filenames);
    if (aDamaged.empty())
        return;
    CLibraryField* pFilenameField = database.GetCachedField(eFieldFilename);
    CDataHolder* pNames = pFilenameField ? pFilenameField->GetLoadedDataHolder() : nullptr;
    CDynArray<CMediaFile*> aRecords;
    database.GetFileMap()->GetAllFiles(aRecords, UINT32_MAX);
    std::vector<bool> abLost(aDamaged.size());
    for (CMediaFile* pRecord : aRecords) {
        unsigned nLostFields = 0;
        bool bNameLost = false;
        for (size_t i = 0; i < aDamaged.size(); ++i) {
            SDamagedStore& damaged = aDamaged[i];
            // Without a value, a key up to the last one read counts as empty, a later key as lost:
            // with 40 as the last key read, record 41 counts and record 40 does not. A value that
            // was never set counts too, as the two look the same here.
            abLost[i] = pRecord->GetKey() > damaged.m_damage.m_nLastKeyRead && !damaged.m_pStore->GetBlob(pRecord);
            if (!abLost[i])
                continue;
            ++damaged.m_nRecordsLost;
            nLostFields |= damaged.m_nEscapeBit;
            bNameLost = bNameLost || damaged.m_pStore == pNames;
        }
        const uint8_t* pName = pNames ? pNames->GetBlob(pRecord) : nullptr;
        // The stored name stays as it is, escapes and all: a sound copy of the store put back
        // in place gives it its values again. Only a name that is gone takes a text.
        if (pNames && !pName && bNameLost)
            pNames->SetValue(pRecord, CDamagedRecords::LostNameText(pFilenameField->m_strName, pRecord->GetKey()),
                             false, false, true);
        // If a record lacks its Album and Genre and its name escapes only Album, just the Album
        // bit remains: the key is marked for the Album store and goes to the value keys of the
        // Genre store.
        const unsigned nMarked = CFilenameValueHandler::GetEscapedFields(pName) & nLostFields;
        for (size_t i = 0; i < aDamaged.size(); ++i) {
            SDamagedStore& damaged = aDamaged[i];
            if (!abLost[i])
                continue;
            const bool bShowsLoss = (damaged.m_nEscapeBit & nMarked) != 0;
            damaged.m_nNamesMarked += bShowsLoss ? 1 : 0;
            // pName was read before the text was put in, so it is still null here for a lost name.
            if (bShowsLoss || (pNames && !pName && damaged.m_pStore == pNames))
                damaged.m_anMarkedKeys.push_back(pRecord->GetKey());
            else
                damaged.m_anValueKeys.push_back(pRecord->GetKey());
        }
    }
    // The stores write what was read at the next save; the copies keep them as they were.
    database.GetMFDB()->SetChanged();
    for (const SDamagedStore& damaged : aDamaged) {
        const SDamagedFile file{damaged.m_pStore->GetFilePath(), damaged.m_damage.m_strKeptAs, LostText(damaged)};
        // This overload only notes the file; the one taking a path would also make a copy.
        database.NoteDamagedFile(file);
        database.GetDamagedRecords().Add(file, damaged.m_anMarkedKeys, damaged.m_anValueKeys);
    }
}
