// CLibraryMediaFile: the record of a real file (see MediaFile.h).

#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "core/CharCase.h"
#include "core/Clock.h"
#include "core/DateTime.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "core/TextCleanup.h"
#include "core/TextFormat.h"
#include "library/databases/RemovableDB.h"
#include "library/expressions/Expression.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/media/FileImageHelper.h"
#include "library/root/HVDB.h"
#include "library/stacks/FileStackHelper.h"
#include "library/storage/AlbumAnalyzer.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/DataHolder.h"
#include "library/storage/LegacyValues.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/PreparedFile.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/modules/FieldNames.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/StringHelper.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kLastVersionWithMemberships = 1001;
constexpr int kLastVersionWithInlineValues = 1002;
// More memberships than this for one file is a damaged file.
constexpr int kMaxMemberships = 1 << 20;
// Records of these sources get file names no other such record has.
constexpr uint32_t kUniqueNameSources = kSavedInLibrary | kSavedPlayingNow | kSavedExplorer;

// How many records ahead SetNewRecordValues fetches the values.
constexpr size_t kValuesFetchedAhead = 2;

// Product option: a collapsed stack's top passes its changes on to the members.
constexpr int kOptionMirrorStackTop = 141;

constexpr const char16_t* kFieldsBeforeFilenameText[] = {kFieldArtist, kFieldAlbum, kFieldName, kFieldTrackNumber,
                                                         kFieldGenre};

bool IsNamed(const CLibraryField* pField, std::u16string_view svName)
{
    return EqualsNoCaseUnits(pField->m_strName.View(), svName);
}

// The first of the ";"-separated accepted values that the text names, ignoring case, as the
// list writes it; empty when none does. Read in place: it is asked for every value set.
CWString FindAcceptedValue(std::u16string_view svAccepted, std::u16string_view svText)
{
    size_t nStart = 0;
    while (nStart <= svAccepted.size()) {
        const size_t nSeparator = std::min(svAccepted.find(u';', nStart), svAccepted.size());
        const std::u16string_view svPiece = svAccepted.substr(nStart, nSeparator - nStart);
        if (!svPiece.empty() && EqualsNoCaseUnits(svPiece, svText))
            return CWString(svPiece);
        nStart = nSeparator + 1;
    }
    return CWString();
}

// The field's place in the library's list of fields: its index when that is up to date.
int FieldPosition(const CFieldArray& fields, const CLibraryField* pField)
{
    if (pField->m_nIndex >= 0 && pField->m_nIndex < fields.GetCount() && fields.GetAt(pField->m_nIndex) == pField)
        return pField->m_nIndex;
    for (int i = 0; i < fields.GetCount(); ++i) {
        if (fields.GetAt(i) == pField)
            return i;
    }
    return fields.GetCount();
}

// Whether the record is the top of a collapsed stack whose changes its members follow.
bool IsCollapsedStackTop(CMediaFile* pRecord)
{
    return CFileStackHelper::IsStackTop(pRecord) && CFileStackHelper::IsCollapsed(pRecord) &&
           GetProductOption(kOptionMirrorStackTop);
}

// Set while a top's change reaches its members: a member is no top, and the stack's own
// writes must not start another round.
thread_local bool t_bInStackMirror = false;

// Runs the change on the top's stack (loaded, repaired when broken) once per thread.
template <typename TChange>
void ChangeStackMembers(CMediaFile* pTop, TChange change)
{
    if (t_bInStackMirror)
        return;
    struct SMirrorScope {
        SMirrorScope() { t_bInStackMirror = true; }
        ~SMirrorScope() { t_bInStackMirror = false; }
    } scope;
    CFileStackHelper helper(pTop->GetDatabase());
    helper.LoadStack(pTop->GetKey(), false);
    change(helper);
}

// Without the tools module's string service there is nothing to check with.
bool IsNumberText(const CWString& strValue, CStringHelper* pStrings)
{
    return !pStrings || pStrings->IsNumber(strValue.View());
}

bool IsNumberText(const CWString& strValue)
{
    return IsNumberText(strValue, GetStringHelper());
}

// A tag's date is a text: a year alone ("2004") stands for its first day, anything else is
// read as a date text ("2005-09-05"). Empty when it names no date.
CWString DateTextOfTag(const CWString& strText)
{
    const CWString strDate = ParseYearOrDate(strText).ToLibraryText();
    if (strDate.IsNotEmpty() || ParseYear(strText) != 0 || !IsNumberText(strText))
        return strDate;
    // Tags written from the library once held its own day count.
    return CDateTime(TextToDouble(strText)).ToLibraryText();
}

} // namespace

// ---- Construction

CLibraryMediaFile::CLibraryMediaFile(int nKey, HVDB* pDatabase, uint32_t nSavedFlags)
    : CMediaFile(nKey, pDatabase, kSourceLibrary, nSavedFlags)
{
    SetInt64(kFieldDateImported, CClock::Get().GetUnixTimeSeconds(), false);
}

CLibraryMediaFile::CLibraryMediaFile(int nKey, HVDB* pDatabase, uint32_t nSavedFlags, SStampLater)
    : CMediaFile(nKey, pDatabase, kSourceLibrary, nSavedFlags)
{
}

CLibraryMediaFile::CLibraryMediaFile(CMediaFileIOLoad& stream, HVDB* pDatabase, int nSectionVersion, int nRowIndex)
    : CMediaFile(stream.ReadInt(), pDatabase, kSourceLibrary, 0, nRowIndex)
{
    m_nSavedFlags = uint32_t(stream.ReadInt());
    if (nSectionVersion <= kLastVersionWithMemberships)
        ReadMemberships(stream);
    if (nSectionVersion <= kLastVersionWithInlineValues)
        ReadLegacyValues(stream, nSectionVersion);
}

void CLibraryMediaFile::ReadMemberships(CMediaFileIOLoad& stream)
{
    const int nCount = stream.ReadInt();
    if (nCount < 0 || nCount > kMaxMemberships)
        throw CFileException();
    CMediaFileMap* pMap = m_pDatabase->GetFileMap();
    for (int i = 0; i < nCount; ++i) {
        SPlaylistMembership membership;
        membership.m_nKey = m_nKey;
        membership.m_nPlaylistId = stream.ReadInt();
        membership.m_nPosition = stream.ReadInt();
        pMap->AddLegacyMembership(membership);
    }
}

void CLibraryMediaFile::ReadLegacyValues(CMediaFileIOLoad& stream, int nSectionVersion)
{
    CFieldArray* pFields = m_pDatabase->GetFieldArray();
    CDynArray<CLibraryField*> aStoredFields;
    for (int i = 0; i < pFields->GetCount(); ++i) {
        if (!pFields->GetAt(i)->m_bCalculated)
            aStoredFields.Add(pFields->GetAt(i));
    }
    SLegacyValueBlock block;
    ReadLegacyValueBlock(stream, block, nSectionVersion, aStoredFields.GetCount());
    for (int i = 0; i < aStoredFields.GetCount(); ++i) {
        const CWString strValue = GetLegacyValue(block, i);
        if (strValue.IsNotEmpty())
            aStoredFields[i]->GetDataHolder()->SetValue(this, strValue, false, true, true);
    }
}

bool CLibraryMediaFile::SaveRecord(CMediaFileIOSave& stream)
{
    stream.WriteInt(m_nKey);
    stream.WriteInt(int32_t(m_nSavedFlags));
    return true;
}

// ---- GET and SET

void CLibraryMediaFile::GetFieldValue(CLibraryField* pField, CWString* pText, double* pNumber, int nMode)
{
    if (pField && pField->m_bCalculated) {
        GetCalculatedValue(pField, pText, pNumber, nMode);
        return;
    }
    // Album information fields let the album analysis bring the library up to date first.
    if (pField && pField->m_bAlbumInfo)
        m_pDatabase->GetMFDB()->GetAlbumAnalyzer()->AnalyzeAlbumInfo();
    CDataHolder* pStore = pField ? pField->GetDataHolder() : nullptr;
    if (pText) {
        // The store writes over the text, keeping its buffer for the next read.
        if (pStore)
            pStore->GetText(this, pText);
        else
            pText->Empty();
        if (pField)
            pField->FormatValue(*pText, nMode);
    }
    if (pNumber) {
        *pNumber = 0.0;
        if (pStore)
            pStore->GetNumber(this, pNumber);
    }
}

void CLibraryMediaFile::GetCalculatedValue(CLibraryField* pField, CWString* pText, double* pNumber, int nMode)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CWString strValue;
    if (CExpression* pExpression = pField->GetExpression())
        pExpression->Evaluate(strValue, this);
    if (pNumber)
        *pNumber = TextToDouble(strValue);
    if (pText) {
        pField->FormatValue(strValue, nMode);
        *pText = std::move(strValue);
    }
}

CWString CLibraryMediaFile::CheckValue(const CLibraryField* pField, const CWString& strValue) const
{
    CWString strChanged;
    return CheckValueWith(pField, pField->m_strEmptyText.IsNotEmpty() ? Translate(pField->m_strEmptyText) : CWString(),
                          strValue, strChanged, pField->IsNumeric() ? GetStringHelper() : nullptr);
}

const CWString& CLibraryMediaFile::CheckValueWith(const CLibraryField* pField, const CWString& strTranslatedEmpty,
                                                  const CWString& strValue, CWString& strChanged,
                                                  CStringHelper* pStrings)
{
    const CWString* pChecked = &strValue;
    if (pField->m_strEmptyText.IsNotEmpty() && (strValue == pField->m_strEmptyText || strValue == strTranslatedEmpty)) {
        strChanged.Empty();
        pChecked = &strChanged;
    }
    if (pField->m_strAcceptableValues.IsNotEmpty()) {
        strChanged = FindAcceptedValue(pField->m_strAcceptableValues.View(), pChecked->View());
        pChecked = &strChanged;
    }
    if (pField->IsNumeric() && !IsNumberText(*pChecked, pStrings)) {
        strChanged.Empty();
        pChecked = &strChanged;
    }
    return *pChecked;
}

CWString CLibraryMediaFile::MakeFilenameUnique(const CWString& strFilename, bool bNotify)
{
    if (!bNotify || !(m_nSavedFlags & kUniqueNameSources) || !IsPlainLocalPath(strFilename))
        return strFilename;
    CMediaFileMap* pMap = m_pDatabase->GetFileMap();
    CWString strUnique = strFilename;
    for (CMediaFile* pOther = pMap->FindFileByFilename(strUnique, kUniqueNameSources); pOther && pOther != this;
         pOther = pMap->FindFileByFilename(strUnique, kUniqueNameSources)) {
        const CWString strTitle = GetPathTitle(strUnique);
        const CWString strExtension = GetPathFileName(strUnique).MidFrom(strTitle.GetLength());
        strUnique = GetPathFolder(strUnique) + MakeNextNumberedName(strTitle) + strExtension;
    }
    return strUnique;
}

bool CLibraryMediaFile::SetFieldValue(CLibraryField* pField, const CWString& strValue, bool bNotify)
{
    if (!pField)
        return false;
    CScopedLock lock(m_pDatabase->GetLock());
    if (pField->m_bCalculated) {
        CExpression* pExpression = pField->GetExpression();
        return pExpression && pExpression->SetValue(false, strValue, this, nullptr) != 0;
    }
    CWString strNew = CheckValue(pField, strValue);
    // The members of a collapsed stack follow their top's shared values.
    if (!pField->HasFlag(FlagPerFile) && IsCollapsedStackTop(this)) {
        ChangeStackMembers(
            this, [&](CFileStackHelper& helper) { helper.SetFieldOnMembers(pField->m_strName, strNew, bNotify); });
    }
    CWString strOld;
    GetFieldValue(pField, &strOld, nullptr, kValueStored);
    // Setting an image file again stands for a changed picture.
    const bool bImageFile = IsNamed(pField, kFieldImageFile);
    if (strNew == strOld && !(bImageFile && strNew.IsNotEmpty()))
        return true;
    // A new picture source: thumbnails made from the old one are stale.
    if (bImageFile || IsNamed(pField, kFieldRotation))
        ResetThumbnails(true);
    if (IsNamed(pField, kFieldFilename)) {
        strNew = MakeFilenameUnique(strNew, bNotify);
        if (strNew == strOld)
            return true;
        if (bNotify && IsCollapsedStackTop(this)) {
            ChangeStackMembers(this, [&](CFileStackHelper& helper) { helper.MoveMembersWithTop(strNew, strOld); });
        }
    }
    // A stored file name may be made of these fields' values: it keeps its own text.
    const bool bBeforeFilenameText = std::any_of(std::begin(kFieldsBeforeFilenameText),
                                                 std::end(kFieldsBeforeFilenameText),
                                                 [&](const char16_t* pszName) { return IsNamed(pField, pszName); });
    if (bBeforeFilenameText) {
        if (CLibraryField* pFilenameField = m_pDatabase->GetCachedField(eFieldFilename))
            pFilenameField->GetDataHolder()->ConvertFilenameToText(this);
    }
    if (!m_pDatabase->GetFileMap()->RecordChange(m_nKey, pField->m_strName, strOld, strNew, bNotify) && bNotify)
        OnFieldChanged(pField, strOld);
    pField->GetDataHolder()->SetValue(this, strNew, false, true, true);
    // Notified or not, the value is the library's: the next save must write its store.
    m_pDatabase->GetMFDB()->SetChanged();
    return true;
}

void CLibraryMediaFile::SetNewRecordValues(std::span<CLibraryMediaFile* const> apRecords,
                                           std::span<CLibraryField* const> apFields,
                                           std::span<const std::span<const CWString>> aRecordValues, bool bStamp,
                                           std::vector<bool>* pabAsGiven)
{
    const size_t nFields = apFields.size();
    assert(aRecordValues.size() == apRecords.size() && "one row of values per record");
    if (pabAsGiven)
        pabAsGiven->assign(apRecords.size(), false);
    if (apRecords.empty())
        return;
    HVDB* pDatabase = apRecords[0]->m_pDatabase;
    CScopedLock lock(pDatabase->GetLock());
    // Looked up once: asking for the service takes the tools module's lock.
    CStringHelper* pStrings = GetStringHelper();
    if (bStamp)
        StampNewRecords(apRecords, apFields, pStrings);
    if (nFields == 0)
        return;
    // What a field's values need is looked up once per batch: its store (null for the ordinary
    // path) and its translated empty-value text.
    struct SNewColumn {
        CDataHolder* m_pStore = nullptr;
        CWString m_strTranslatedEmpty;
        bool m_bStored = false;
    };
    std::vector<SNewColumn> aColumns(nFields);
    for (size_t nField = 0; nField < nFields; ++nField) {
        CLibraryField* pField = apFields[nField];
        const bool bPlain = pField && !pField->m_bCalculated && !IsNamed(pField, kFieldImageFile) &&
                            !IsNamed(pField, kFieldRotation);
        CDataHolder* pStore = bPlain ? pField->GetDataHolder() : nullptr;
        // A field named twice takes its second value as a set field does.
        if (!pStore || std::any_of(aColumns.begin(), aColumns.end(),
                                   [&](const SNewColumn& column) { return column.m_pStore == pStore; }))
            continue;
        pStore->Load();
        if (!pStore->IsLoaded())
            continue;
        aColumns[nField].m_pStore = pStore;
        if (pField->m_strEmptyText.IsNotEmpty())
            aColumns[nField].m_strTranslatedEmpty = Translate(pField->m_strEmptyText);
    }
    // Record by record, while a record's values are still in the cache; a calculated field
    // may write other fields, so every record takes its fields in order.
    for (size_t nRecord = 0; nRecord < apRecords.size(); ++nRecord) {
        // Texts made on other threads are not in this one's cache: the next records' are fetched
        // while this one is stored.
        if (nRecord + kValuesFetchedAhead < apRecords.size()) {
            for (const CWString& strValue : aRecordValues[nRecord + kValuesFetchedAhead])
                __builtin_prefetch(strValue.GetString());
        }
        CLibraryMediaFile* pRecord = apRecords[nRecord];
        const std::span<const CWString> aValues = aRecordValues[nRecord];
        bool bAsGiven = true;
        for (size_t nField = 0; nField < nFields && nField < aValues.size(); ++nField) {
            CLibraryField* pField = apFields[nField];
            SNewColumn& column = aColumns[nField];
            const CWString* pValue = &aValues[nField];
            if (!pField)
                continue;
            // A value the record already has may be replaced: the ordinary path.
            if (!column.m_pStore || !column.m_pStore->IsLoaded() || column.m_pStore->GetBlob(pRecord)) {
                pRecord->SetFieldValue(pField, *pValue, false);
                bAsGiven = false;
                continue;
            }
            CWString strChanged;
            const CWString& strNew = CheckValueWith(pField, column.m_strTranslatedEmpty, *pValue, strChanged, pStrings);
            bAsGiven = bAsGiven && (&strNew == pValue || strNew == *pValue);
            if (strNew.IsNotEmpty() && column.m_pStore->SetNewValueInBatch(pRecord, strNew, pStrings))
                column.m_bStored = true;
            else
                bAsGiven = bAsGiven && strNew.IsEmpty();
        }
        if (pabAsGiven)
            (*pabAsGiven)[nRecord] = bAsGiven;
    }
    bool bStored = false;
    for (size_t nField = 0; nField < nFields; ++nField) {
        if (aColumns[nField].m_bStored)
            pDatabase->InvalidateCachedField(apFields[nField]->m_strName);
        bStored = bStored || aColumns[nField].m_bStored;
    }
    if (bStored)
        pDatabase->GetMFDB()->SetChanged();
}

void CLibraryMediaFile::StampNewRecords(std::span<CLibraryMediaFile* const> apRecords,
                                        std::span<CLibraryField* const> apFields, CStringHelper* pStrings)
{
    HVDB* pDatabase = apRecords[0]->m_pDatabase;
    const int64_t nNow = CClock::Get().GetUnixTimeSeconds();
    CLibraryField* pField = apRecords[0]->FindFieldByName(kFieldDateImported);
    CDataHolder* pStore = pField && !pField->m_bCalculated ? pField->GetDataHolder() : nullptr;
    if (pStore)
        pStore->Load();
    // A field of the batch that is the import date replaces the stamp: the ordinary path
    // stamps it as the constructor does.
    if (!pStore || !pStore->IsLoaded() || std::find(apFields.begin(), apFields.end(), pField) != apFields.end()) {
        for (CLibraryMediaFile* pRecord : apRecords)
            pRecord->SetInt64(kFieldDateImported, nNow, false);
        return;
    }
    // One text for the whole batch: the store's last-set value serves every record.
    CWString strChanged;
    const CWString strNow = Int64ToText(nNow);
    const CWString& strStamp = CheckValueWith(
        pField, pField->m_strEmptyText.IsNotEmpty() ? Translate(pField->m_strEmptyText) : CWString(), strNow,
        strChanged, pStrings);
    if (strStamp.IsEmpty())
        return;
    bool bStored = false;
    for (CLibraryMediaFile* pRecord : apRecords)
        bStored = pStore->SetNewValueInBatch(pRecord, strStamp, pStrings) || bStored;
    if (!bStored)
        return;
    pDatabase->InvalidateCachedField(pField->m_strName);
    pDatabase->GetMFDB()->SetChanged();
}

bool CLibraryMediaFile::CopyFieldsFrom(CMediaFile* pSource, bool bSkipFileProperties, bool bNotify,
                                       bool bSkipStoreFields)
{
    if (!pSource)
        return false;
    CScopedLock lock(m_pDatabase->GetLock());
    CFieldArray* pFields = m_pDatabase->GetFieldArray();
    CDynArray<CLibraryField*> aFields;
    CDynArray<CWString> aValues;
    for (int i = 0; i < pFields->GetCount(); ++i) {
        CLibraryField* pField = pFields->GetAt(i);
        if (bSkipFileProperties && pField->HasFlag(FlagFileProperty | FlagFileDate))
            continue;
        if (bSkipStoreFields && pField->HasFlag(FlagStoreField))
            continue;
        aFields.Add(pField);
        aValues.Add(pSource->GetValueOfField(pField));
    }
    for (int i = 0; i < aFields.GetCount(); ++i)
        SetFieldValue(aFields[i], aValues[i], bNotify);
    return true;
}

// ---- The file on disk

bool CLibraryMediaFile::RefreshFileInfo(const SPreparedFile* pPrepared)
{
    if (const std::optional<SDiskValues> oDisk = DiskValuesOf(pPrepared)) {
        SetInt64(kFieldDateModified, oDisk->m_nModified, false);
        if (oDisk->m_onSize)
            SetInt64(kFieldFileSize, *oDisk->m_onSize, false);
    }
    return true;
}

std::optional<CLibraryMediaFile::SDiskValues> CLibraryMediaFile::DiskValuesOf(const SPreparedFile* pPrepared)
{
    CFileName name;
    GetFileNameObject(name, 0);
    const CWString strDiskPath = name.GetDiskPath();
    SDiskFileInfo info;
    if (pPrepared && pPrepared->m_strDiskPath == strDiskPath) {
        if (!pPrepared->m_oDiskInfo)
            return std::nullopt;
        info = *pPrepared->m_oDiskInfo;
    } else if (!ReadDiskFileInfo(strDiskPath, info)) {
        return std::nullopt;
    }
    return DiskValuesOfFile(name, !IsFieldEmpty(kFieldPlaybackRange), info);
}

CLibraryMediaFile::SDiskValues CLibraryMediaFile::DiskValuesOfFile(const CFileName& name, bool bPlaybackRange,
                                                                   const SDiskFileInfo& info)
{
    const CWString strFileType = name.GetFileType();
    const bool bRefreshSize = IsDVDFilename(name.GetLocalPath()) ||
                              (!bPlaybackRange && strFileType != u"zks" && strFileType != u"zkv");
    return SDiskValues{info.m_nLastWriteTime, bRefreshSize ? std::optional(info.m_nSize) : std::nullopt};
}

bool CLibraryMediaFile::IsMissing(bool bForce, bool bCachedOnly, bool* pbChecked)
{
    const uint32_t nState = GetStateFlags();
    if (pbChecked)
        *pbChecked = (nState & kStateMissingChecked) != 0;
    if (bCachedOnly || (!bForce && (nState & kStateMissingChecked)))
        return (nState & kStateMissing) != 0;
    // A local name (a volume-number path too) is missing when it does not resolve to a file.
    CFileName name;
    GetFileNameObject(name, 0);
    const CWString strStored = name.GetPath();
    const bool bLocal = strStored.IsNotEmpty() && !IsUrlText(strStored) && !IsTVFileName(strStored);
    bool bMissing = false;
    if (bLocal) {
        GetFileNameObject(name, 2);
        bMissing = name.GetPath().IsEmpty();
    }
    CScopedLock lock(m_pDatabase->GetLock());
    ClearStateFlags(kStateMissing);
    AddStateFlags(kStateMissingChecked | (bMissing ? kStateMissing : 0));
    return bMissing;
}

bool CLibraryMediaFile::UpdateFromFile(bool bForce, bool bOnlyEmpty, bool bFillDefaults)
{
    CFileName name;
    GetFileNameObject(name, 1);
    SDiskFileInfo disk;
    const bool bFound = ReadDiskFileInfo(name.GetDiskPath(), disk);
    if (!bForce &&
        !(IsPlainLocalPath(name.GetPath()) && bFound && HasFileChanged(this, disk.m_nLastWriteTime, disk.m_nSize)))
        return false;
    if (!bFound)
        return false;
    // The tags are read without the database lock; the values are taken under it.
    CAnalyzerHelper analyzer(name.GetPackedName());
    CAnalyzerInfo* pInfo = analyzer.Open(false) ? analyzer.GetInfo() : nullptr;
    UpdateFromFileInfo(pInfo, bOnlyEmpty, false, bFillDefaults);
    RefreshFileInfo();
    CScopedLock lock(m_pDatabase->GetLock());
    ClearStateFlags(kStateMissingChecked | kStateMissing);
    return pInfo != nullptr;
}

// ---- Values from a file's information

bool CLibraryMediaFile::UpdateFromFileInfo(CAnalyzerInfo* pInfo, bool bOnlyEmpty, bool bStorePicturesAsFiles,
                                           bool bFillDefaults)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (pInfo)
        TakeInfoValues(*pInfo, bOnlyEmpty);
    TakeRestOfFileInfo(pInfo, bStorePicturesAsFiles, bFillDefaults, nullptr);
    return pInfo != nullptr;
}

void CLibraryMediaFile::TakeRestOfFileInfo(CAnalyzerInfo* pInfo, bool bStorePicturesAsFiles, bool bFillDefaults,
                                           const SPreparedFile* pPrepared)
{
    if (pInfo) {
        TakeTaggingFields(TaggingValuesOf(*pInfo));
        TakeCustomFields(CustomValuesOf(*pInfo));
        TakeVolumeNameAndPicture(GetString(kFieldFilename), *pInfo, bStorePicturesAsFiles, pPrepared, false);
    }
    if (bFillDefaults)
        FillDefaults();
}

bool CLibraryMediaFile::TakeVolumeNameAndPicture(const CWString& strStored, CAnalyzerInfo& info,
                                                 bool bStorePicturesAsFiles, const SPreparedFile* pPrepared,
                                                 bool bHoldsPreparedValues)
{
    // A file on a disc is stored by the disc's volume number.
    const CWString strResolved = m_pDatabase->GetRMDB()->ResolvePath(strStored);
    const bool bSameName = strResolved == strStored;
    if (!bSameName)
        SetString(kFieldFilename, strResolved, false);
    TakePicture(info, bStorePicturesAsFiles, pPrepared, bHoldsPreparedValues && bSameName);
    return bSameName;
}

CLibraryMediaFile* CLibraryMediaFile::CreateFromFileInfo(HVDB* pDatabase, uint32_t nSavedFlags,
                                                         const CWString& strFileName, CAnalyzerInfo& info,
                                                         bool bStorePicturesAsFiles, const SPreparedFile* pPrepared)
{
    CScopedLock lock(pDatabase->GetLock());
    CFieldArray* pFields = pDatabase->GetFieldArray();
    // The values a fresh record takes from the information, in the order TakeInfoValues
    // would set them after the file name. A calculated field may write others, and what it
    // writes decides whether the file size is taken: such a file takes the ordinary path.
    std::vector<CLibraryField*> apFields;
    std::vector<CWString> aValues;
    if (CLibraryField* pFilename = pFields->FindField(kFieldFilename)) {
        apFields.push_back(pFilename);
        aValues.push_back(strFileName);
    }
    for (CLibraryField* pField : ListInfoFields(*pFields, info)) {
        CWString strText = info.GetInfoString(pField->m_strName);
        strText.Trim();
        if (strText.IsEmpty())
            continue;
        if (pField->m_bCalculated)
            return nullptr;
        apFields.push_back(pField);
        aValues.push_back(InfoValueText(pField, strText));
    }
    auto* pRecord = static_cast<CLibraryMediaFile*>(
        pDatabase->GetFileMap()->CreateFileWithValues(nSavedFlags, apFields, aValues));
    pRecord->TakeRestOfFileInfo(&info, bStorePicturesAsFiles, true, pPrepared);
    return pRecord;
}

std::vector<CLibraryField*> CLibraryMediaFile::ListInfoFields(CFieldArray& fields, CAnalyzerInfo& info)
{
    // A file has values for a few of the library's many fields: only those are visited, in
    // the library's order of fields, with the protection type that a file without one clears.
    CLibraryField* pProtectionType = fields.FindField(kFieldProtectionType);
    CWStringArray aNames;
    std::vector<CLibraryField*> apVisited;
    if (!info.ListInfoNames(aNames)) {
        for (int i = 0; i < fields.GetCount(); ++i)
            apVisited.push_back(fields.GetAt(i));
        return apVisited;
    }
    std::vector<std::pair<int, CLibraryField*>> aVisited;
    aVisited.reserve(aNames.GetCount() + 1);
    for (const CWString& strName : aNames) {
        if (CLibraryField* pField = fields.FindField(strName))
            aVisited.emplace_back(FieldPosition(fields, pField), pField);
    }
    if (pProtectionType)
        aVisited.emplace_back(FieldPosition(fields, pProtectionType), pProtectionType);
    std::sort(aVisited.begin(), aVisited.end());
    aVisited.erase(std::unique(aVisited.begin(), aVisited.end()), aVisited.end());
    apVisited.reserve(aVisited.size());
    for (const auto& visited : aVisited)
        apVisited.push_back(visited.second);
    return apVisited;
}

void CLibraryMediaFile::TakeInfoValues(CAnalyzerInfo& info, bool bOnlyEmpty)
{
    const CLibraryField* pImageFile = FindFieldByName(kFieldImageFile);
    const CLibraryField* pMediaType = FindFieldByName(kFieldMediaType);
    const CLibraryField* pFileSize = FindFieldByName(kFieldFileSize);
    CLibraryField* pProtectionType = FindFieldByName(kFieldProtectionType);
    for (CLibraryField* pField : ListInfoFields(*m_pDatabase->GetFieldArray(), info)) {
        const bool bAlwaysTaken = pField == pImageFile || pField == pMediaType;
        if (bOnlyEmpty && !bAlwaysTaken && !IsFieldEmpty(pField->m_strName))
            continue;
        // The size of a range within a file is the range's, not the file's.
        if (pField == pFileSize && !IsFieldEmpty(kFieldFileSize) && !IsFieldEmpty(kFieldPlaybackRange))
            continue;
        // The analyzer compares names exactly.
        CWString strText = info.GetInfoString(pField->m_strName);
        strText.Trim();
        if (strText.IsNotEmpty())
            SetFieldValue(pField, InfoValueText(pField, strText), false);
        else if (pField == pProtectionType)
            SetFieldValue(pField, CWString(), false);
    }
}

CWString CLibraryMediaFile::InfoValueText(const CLibraryField* pField, const CWString& strText)
{
    return InfoValueText(pField->m_nDataType, strText);
}

CWString CLibraryMediaFile::InfoValueText(int nDataType, const CWString& strText)
{
    CWString strValue;
    switch (nDataType) {
    case TypeInteger:
    case TypeTimestamp:
    case TypeFileSize:
        strValue = Int64ToText(TruncateToInt64(TextToDouble(strText)));
        break;
    // A file's length keeps its fraction: a clip shorter than a second has one.
    case TypeDuration:
        strValue.SetDouble(TextToDouble(strText), -1);
        break;
    case TypeDecimal:
    case TypePercentage:
        strValue.SetDouble(TextToDouble(strText), 5);
        break;
    case TypeDate:
        strValue = DateTextOfTag(strText);
        break;
    default:
        strValue = strText;
        break;
    }
    return strValue;
}

void CLibraryMediaFile::TakePicture(CAnalyzerInfo& info, bool bStorePicturesAsFiles, const SPreparedFile* pPrepared,
                                    bool bHoldsPreparedValues)
{
    // The reader's look at the same tags stands.
    const bool bNoTagPicture = pPrepared && pPrepared->m_bNoTagPicture && !bStorePicturesAsFiles;
    // Its look-up was made of the values this new record holds: its find stands too.
    if (bNoTagPicture && bHoldsPreparedValues && pPrepared->m_oImageLookup) {
        if (pPrepared->m_strImage.IsNotEmpty())
            SetString(kFieldImageFile, pPrepared->m_strImage, false);
        // Without a picture set, the thumbnail fields are empty unless the values gave some.
        const std::vector<CLibraryField*>& apGiven = pPrepared->m_oValues->m_apFields;
        if (pPrepared->m_strImage.IsEmpty() && std::none_of(apGiven.begin(), apGiven.end(), [&](CLibraryField* pField) {
                return IsThumbnailField(pField);
            }))
            ResetNewRecordThumbnails();
        else
            ResetThumbnails(true);
        return;
    }
    CFileImageHelper helper(m_pDatabase);
    // Unless asked to store it as a picture file, the picture stays inside the media file and
    // need not be written out; so does one that could not be stored.
    const CWString strTempFile = bStorePicturesAsFiles ? info.ExtractPictureToFile() : CWString();
    if (strTempFile.IsNotEmpty() || (!bStorePicturesAsFiles && !bNoTagPicture && info.HasPicture())) {
        const bool bStored = strTempFile.IsNotEmpty() &&
                             helper.SetFileImage(this, strTempFile, nullptr, true, false, false, true);
        if (!bStored)
            SetString(kFieldImageFile, u"INTERNAL", false);
        std::error_code error;
        if (strTempFile.IsNotEmpty())
            std::filesystem::remove(std::filesystem::path(strTempFile.ToUtf8()), error);
    } else {
        const CWString strPicture = helper.ResolveImageFile(this);
        if (strPicture.IsNotEmpty() && strPicture.Find(u"://") < 0 && !FileExists(strPicture))
            SetString(kFieldImageFile, CWString(), false);
        if (!helper.HasImageFile(this)) {
            const SImageLookup lookup = CFileImageHelper::LookupOf(this);
            const CWString strImage = pPrepared && pPrepared->m_oImageLookup == lookup
                                          ? pPrepared->m_strImage
                                          : helper.LookUpImage(lookup, true, true);
            if (strImage.IsNotEmpty())
                SetString(kFieldImageFile, strImage, false);
        }
    }
    ResetThumbnails(true);
}

void CLibraryMediaFile::FillDefaults()
{
    if (!FieldEquals(kFieldMediaType, u"Audio", true)) {
        if (IsFieldEmpty(kFieldDate)) {
            int64_t nSeconds = GetInt64(kFieldDateModified);
            if (nSeconds == 0)
                nSeconds = GetInt64(kFieldDateCreated);
            if (nSeconds != 0)
                SetString(kFieldDate, CDateTime::FromUnixTime(nSeconds).ToLibraryText(), false);
        }
        const double dDate = GetNumber(kFieldDate);
        if (IsFieldEmpty(kFieldAlbum) && dDate != 0.0) {
            CWString strDate;
            CDateTime(dDate).FormatLocale(strDate);
            SetString(kFieldAlbum, strDate, false);
        }
    }
    if (IsFieldEmpty(kFieldName)) {
        CFileName name;
        GetFileNameObject(name, 0);
        SetString(kFieldName, GetPathTitle(name.GetPath()), false);
    }
}
