// CLibraryMediaFile: new records of files prepared ahead (PreparedFile.h). The readers read
// and convert all a new record takes of its file, so that the adding only stores it.

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>
#include <vector>

#include "core/CharCase.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/PreparedFile.h"
#include "library/storage/ValueHandlers.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/modules/FieldNames.h"
#include "system/tools/AnalyzerHelper.h"

namespace {

constexpr const char16_t* kTaggingInfoNames[] = {kFieldTempo, kFieldMood, kFieldSituation, kFieldBios,
                                                 kFieldPreference};
constexpr const char16_t* kCustomInfoNames[] = {kFieldCustom1, kFieldCustom2, kFieldCustom3};
static_assert(std::size(kCustomInfoNames) == std::tuple_size_v<decltype(SPreparedValues::m_aCustomValues)>);
constexpr const char16_t* kLateFieldNames[eLateValueCount] = {kFieldName, kFieldDateModified, kFieldFileSize};
// The fields a stored file name escapes: the texts, then the track number.
constexpr const auto& kEscapedFieldNames = CFilenameValueHandler::kEscapedFields;
static_assert(std::size(kEscapedFieldNames) == std::tuple_size_v<decltype(SPreparedValues::m_aEscapedValues)>);

// Where the values keep the field's value for a picture look-up; null for other fields.
CWString* LookupValueOf(SPreparedValues& values, const CWString& strField)
{
    const std::pair<const char16_t*, CWString*> aLookupFields[] = {{kFieldMediaType, &values.m_strLookupMediaType},
                                                                   {kFieldArtist, &values.m_strArtist},
                                                                   {kFieldAlbum, &values.m_strAlbum},
                                                                   {kFieldName, &values.m_strName}};
    for (const auto& [pszName, pValue] : aLookupFields) {
        if (EqualsNoCaseUnits(strField.View(), pszName))
            return pValue;
    }
    return nullptr;
}

void PutDiskValues(const std::optional<CLibraryMediaFile::SDiskValues>& oDisk,
                   std::array<CWString, eLateValueCount>& aLateValues)
{
    if (!oDisk)
        return;
    aLateValues[eLateModified] = Int64ToText(oDisk->m_nModified);
    if (oDisk->m_onSize)
        aLateValues[eLateSize] = Int64ToText(*oDisk->m_onSize);
}

// A default value is what a record without a value of the field reads.
bool HasDefaultValue(CFieldArray& fields, const char16_t* pszName)
{
    CLibraryField* pField = fields.FindField(pszName);
    return pField && !pField->m_bCalculated && pField->GetDataHolder()->GetDefaultText().IsNotEmpty();
}

// The store of "Filename" when a new record's name may take the form escaped ahead of the
// values the record holds: the fields of the escapes are stored, without a default value, the
// texts as texts; and there is a "Name" for the name that an audio file without one takes.
CDataHolder* FilenameStoreEscapedAhead(CFieldArray& fields)
{
    CLibraryField* pFilename = fields.FindField(kFieldFilename);
    if (!pFilename || pFilename->m_bCalculated || !fields.FindField(kFieldName))
        return nullptr;
    for (size_t n = 0; n < std::size(kEscapedFieldNames); ++n) {
        CLibraryField* pField = fields.FindField(kEscapedFieldNames[n]);
        if (!pField)
            continue;
        const int nType = pField->m_nDataType;
        const bool bText = nType == TypeString || nType == TypePath || nType == TypeImageFile || nType == TypeList;
        const bool bTrackNumber = n + 1 == std::size(kEscapedFieldNames);
        if (pField->m_bCalculated || pField->m_bAlbumInfo || (!bText && !bTrackNumber) ||
            HasDefaultValue(fields, kEscapedFieldNames[n]))
            return nullptr;
    }
    CDataHolder* pStore = pFilename->GetDataHolder();
    return pStore->IsLoaded() && pStore->IsFilenameStore() ? pStore : nullptr;
}

} // namespace

bool CLibraryMediaFile::ConvertInfoValues(const SInfoFields& fields, CAnalyzerInfo& info, const CWString& strFileName,
                                          SPreparedValues& values)
{
    // The fields ListInfoFields would visit, by the copy's positions.
    CWStringArray aNames;
    if (!info.ListInfoNames(aNames))
        return false;
    std::vector<std::pair<int, int>> aVisited;
    aVisited.reserve(size_t(aNames.GetCount()) + 1);
    for (const CWString& strName : aNames) {
        if (const auto* pNode = fields.m_mapByName.Find(strName))
            aVisited.emplace_back(fields.m_aFields[size_t(pNode->m_value)].m_nPosition, pNode->m_value);
    }
    if (fields.m_nProtectionType >= 0)
        aVisited.emplace_back(fields.m_aFields[size_t(fields.m_nProtectionType)].m_nPosition, fields.m_nProtectionType);
    std::sort(aVisited.begin(), aVisited.end());
    aVisited.erase(std::unique(aVisited.begin(), aVisited.end()), aVisited.end());

    values.m_nGeneration = fields.m_nGeneration;
    values.m_apFields.clear();
    values.m_aValues.clear();
    if (fields.m_pFilename) {
        values.m_apFields.push_back(fields.m_pFilename);
        values.m_aValues.push_back(strFileName);
    }
    for (const auto& visited : aVisited) {
        const SInfoFields::SField& field = fields.m_aFields[size_t(visited.second)];
        CWString strText = info.GetInfoString(field.m_strName);
        strText.Trim();
        if (strText.IsEmpty())
            continue;
        if (field.m_bCalculated)
            return false;
        values.m_apFields.push_back(field.m_pField);
        values.m_aValues.push_back(InfoValueText(field.m_nDataType, strText));
        if (CWString* pLookupValue = LookupValueOf(values, field.m_strName))
            *pLookupValue = values.m_aValues.back();
        values.m_bPlaybackRange = values.m_bPlaybackRange ||
                                  EqualsNoCaseUnits(field.m_strName.View(), kFieldPlaybackRange);
        for (size_t n = 0; n < std::size(kEscapedFieldNames); ++n) {
            if (EqualsNoCaseUnits(field.m_strName.View(), kEscapedFieldNames[n]))
                values.m_aEscapedValues[n] = values.m_aValues.back();
        }
    }
    values.m_strMediaType = info.GetInfoString(kFieldMediaType);
    values.m_bAudio = values.m_strLookupMediaType == u"Audio";
    values.m_aTaggingValues = TaggingValuesOf(info);
    values.m_aCustomValues = CustomValuesOf(info);
    if (!values.m_bAudio)
        return true;
    // As FillDefaults finds it in the record, and the name as the save stores it then.
    if (values.m_strName.IsEmpty()) {
        CFileName name;
        name.ParsePackedName(strFileName);
        values.m_aLateValues[eLateName] = GetPathTitle(name.GetPath());
    }
    if (fields.m_pFilename) {
        std::array<CWString, CFilenameValueHandler::kFieldEscapes - 1> astrTexts;
        std::copy_n(values.m_aEscapedValues.begin(), astrTexts.size(), astrTexts.begin());
        if (astrTexts[0].IsEmpty())
            astrTexts[0] = values.m_aLateValues[eLateName];
        values.m_strEscapedFilename = CFilenameValueHandler::EscapeText(strFileName, astrTexts,
                                                                        TextToDouble(values.m_aEscapedValues.back()));
    }
    return true;
}

void CLibraryMediaFile::PrepareLateValues(const CFileName& name, const SDiskFileInfo* pDiskInfo,
                                          SPreparedValues& values)
{
    // As RefreshFileInfo finds them.
    if (pDiskInfo)
        PutDiskValues(DiskValuesOfFile(name, values.m_bPlaybackRange, *pDiskInfo), values.m_aLateValues);
}

void CLibraryMediaFile::CreateFromPreparedFiles(HVDB* pDatabase, uint32_t nSavedFlags,
                                                std::span<const SPreparedFile* const> apPrepared,
                                                std::span<CAnalyzerInfo* const> apInfos, bool bStorePicturesAsFiles,
                                                CDynArray<CMediaFile*>& aCreated)
{
    assert(apPrepared.size() == apInfos.size() && "one information per prepared file");
    CScopedLock lock(pDatabase->GetLock());
    std::vector<CMediaFileMap::SNewRecordRow> aRows;
    aRows.reserve(apPrepared.size());
    for (const SPreparedFile* pPrepared : apPrepared)
        aRows.push_back({pPrepared->m_oValues->m_apFields, pPrepared->m_oValues->m_aValues});
    const int nFirst = aCreated.GetCount();
    std::vector<bool> abAsGiven;
    pDatabase->GetFileMap()->CreateFilesWithRows(nSavedFlags, aRows, aCreated, &abAsGiven);
    // A record without a name or a playback range reads their default values: its own look then.
    CFieldArray* pFields = pDatabase->GetFieldArray();
    const bool bNoDefaults = !HasDefaultValue(*pFields, kFieldName) && !HasDefaultValue(*pFields, kFieldPlaybackRange);
    std::vector<CLibraryMediaFile*> apRecords;
    apRecords.reserve(apPrepared.size());
    std::vector<std::array<CWString, eLateValueCount>> aOwnLateValues(apPrepared.size());
    std::vector<std::span<const CWString>> aLateValues;
    aLateValues.reserve(apPrepared.size());
    std::vector<bool> abPrepared(apPrepared.size(), false);
    for (size_t i = 0; i < apPrepared.size(); ++i) {
        auto* pRecord = static_cast<CLibraryMediaFile*>(aCreated[nFirst + int(i)]);
        const SPreparedValues& values = *apPrepared[i]->m_oValues;
        const bool bPrepared = pRecord->TakeRestOfPreparedInfo(*apInfos[i], bStorePicturesAsFiles, *apPrepared[i],
                                                               abAsGiven[i]) &&
                               bNoDefaults;
        if (!bPrepared || !values.m_bAudio)
            pRecord->FillDefaults();
        abPrepared[i] = bPrepared;
        if (bPrepared) {
            aLateValues.emplace_back(values.m_aLateValues);
        } else {
            PutDiskValues(pRecord->DiskValuesOf(apPrepared[i]), aOwnLateValues[i]);
            aLateValues.emplace_back(aOwnLateValues[i]);
        }
        apRecords.push_back(pRecord);
    }
    SetLateValues(apRecords, aLateValues);
    // The names in the form the next save would give them, now that the records hold the
    // values they were escaped against: a name taken from the file name too, unless the field
    // may have changed it.
    CDataHolder* pNames = FilenameStoreEscapedAhead(*pFields);
    const CLibraryField* pName = pFields->FindField(kFieldName);
    const bool bNamesAsGiven = pName && pName->m_strEmptyText.IsEmpty() && pName->m_strAcceptableValues.IsEmpty();
    for (size_t i = 0; pNames && i < apRecords.size(); ++i) {
        const SPreparedValues& values = *apPrepared[i]->m_oValues;
        if (abPrepared[i] && values.m_bAudio && (bNamesAsGiven || values.m_aLateValues[eLateName].IsEmpty()))
            pNames->SetNewEscapedFilename(apRecords[i], values.m_strEscapedFilename);
    }
}

bool CLibraryMediaFile::TakeRestOfPreparedInfo(CAnalyzerInfo& info, bool bStorePicturesAsFiles,
                                               const SPreparedFile& prepared, bool bHoldsPreparedValues)
{
    const SPreparedValues& values = *prepared.m_oValues;
    TakeTaggingFields(values.m_aTaggingValues);
    TakeCustomFields(values.m_aCustomValues);
    // The file name comes first in the values: as given, it is the name the record holds.
    const bool bGivenName = bHoldsPreparedValues && !values.m_apFields.empty() &&
                            EqualsNoCaseUnits(values.m_apFields[0]->m_strName.View(), kFieldFilename);
    const CWString strStored = bGivenName ? values.m_aValues[0] : GetString(kFieldFilename);
    return TakeVolumeNameAndPicture(strStored, info, bStorePicturesAsFiles, &prepared, bHoldsPreparedValues) &&
           bGivenName;
}

std::vector<CWString> CLibraryMediaFile::TaggingValuesOf(CAnalyzerInfo& info)
{
    // The tagging fields come as a set: a file with any of them gives all, empty ones too.
    std::vector<CWString> aValues;
    aValues.reserve(std::size(kTaggingInfoNames));
    for (const char16_t* pszName : kTaggingInfoNames)
        aValues.push_back(info.GetInfoString(pszName));
    if (std::all_of(aValues.begin(), aValues.end(), [](const CWString& strValue) { return strValue.IsEmpty(); }))
        aValues.clear();
    return aValues;
}

std::array<CWString, 3> CLibraryMediaFile::CustomValuesOf(CAnalyzerInfo& info)
{
    std::array<CWString, 3> aValues;
    for (size_t i = 0; i < aValues.size(); ++i)
        aValues[i] = info.GetInfoString(kCustomInfoNames[i]);
    return aValues;
}

void CLibraryMediaFile::TakeTaggingFields(std::span<const CWString> aValues)
{
    // When the file has any of them, the library gets the tagging fields.
    if (aValues.empty())
        return;
    m_pDatabase->GetFieldArray()->AddTaggingFields();
    for (size_t i = 0; i < aValues.size(); ++i) {
        if (CLibraryField* pField = FindFieldByName(kTaggingInfoNames[i]))
            SetFieldValue(pField, aValues[i], false);
    }
}

void CLibraryMediaFile::TakeCustomFields(std::span<const CWString> aValues)
{
    for (size_t i = 0; i < aValues.size(); ++i) {
        if (aValues[i].IsEmpty())
            continue;
        m_pDatabase->GetFieldArray()->AddCustomField(int(i) + 1, CWString());
        if (CLibraryField* pField = FindFieldByName(kCustomInfoNames[i]))
            SetFieldValue(pField, aValues[i], false);
    }
}

void CLibraryMediaFile::SetLateValues(std::span<CLibraryMediaFile* const> apRecords,
                                      std::span<const std::span<const CWString>> aLateValues)
{
    assert(apRecords.size() == aLateValues.size() && "one row of late values per record");
    if (apRecords.empty())
        return;
    CLibraryField* apLateFields[eLateValueCount];
    for (int n = 0; n < eLateValueCount; ++n)
        apLateFields[n] = apRecords[0]->FindFieldByName(kLateFieldNames[n]);
    // The records with the same values to set take them together; a field with no value for
    // a group is left out of it.
    const auto maskOf = [&](size_t nRecord) {
        unsigned nMask = 0;
        for (int n = 0; n < eLateValueCount; ++n)
            nMask |= aLateValues[nRecord][size_t(n)].IsNotEmpty() ? 1u << n : 0u;
        return nMask;
    };
    std::vector<unsigned> anMasks(apRecords.size());
    for (size_t i = 0; i < apRecords.size(); ++i)
        anMasks[i] = maskOf(i);
    std::vector<bool> abDone(apRecords.size(), false);
    for (size_t nFirst = 0; nFirst < apRecords.size(); ++nFirst) {
        if (abDone[nFirst] || anMasks[nFirst] == 0)
            continue;
        const unsigned nMask = anMasks[nFirst];
        CLibraryField* apFields[eLateValueCount];
        for (int n = 0; n < eLateValueCount; ++n)
            apFields[n] = (nMask & (1u << n)) ? apLateFields[n] : nullptr;
        std::vector<CLibraryMediaFile*> apGroup;
        std::vector<std::span<const CWString>> aGroupValues;
        for (size_t i = nFirst; i < apRecords.size(); ++i) {
            if (abDone[i] || anMasks[i] != nMask)
                continue;
            abDone[i] = true;
            apGroup.push_back(apRecords[i]);
            aGroupValues.push_back(aLateValues[i]);
        }
        SetNewRecordValues(apGroup, apFields, aGroupValues);
    }
}
