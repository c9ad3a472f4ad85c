// The device's file list: its retrieval and hand-over between the plug-in thread and the UI
// thread, the keys that pair device files with library files, and the play statistics the
// device brings back.

#include <algorithm>
#include <map>
#include <mutex>

#include "core/DateTime.h"
#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "devices/engine/HHDeviceServices.h"
#include "devices/engine/HHManager.h"
#include "devices/engine/HHUploadHelper.h"
#include "library/expressions/Expression.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/threads/SimpleWorker.h"

namespace {

// The first file newer by an hour, give or take two seconds, in days: a daylight-saving shift.
constexpr double kDaylightShiftLow = 3598.0 / 86400.0;
constexpr double kDaylightShiftHigh = 3602.0 / 86400.0;
constexpr uint32_t kSavedOnDevice = 64;

int64_t FieldNumber(CMediaFile* pFile, const char16_t* pszField)
{
    return GetFileNumber(pFile, pszField);
}

void SetFieldNumber(CMediaFile* pFile, const char16_t* pszField, int64_t nValue)
{
    (void)pFile->SetString(pszField, CWString::FromUtf8(std::to_string(nValue)), true);
}

// What a counter added since it was last seen; a counter below that started again.
// The plays and skips each device file showed at the last merge, kept across runs.
constexpr char16_t kSeenPlayCounts[] = u"Last Seen Play Counts";

int64_t CountSince(int64_t nNow, int64_t nSeen)
{
    return nNow >= nSeen ? nNow - nSeen : nNow;
}

} // namespace

int CHHManager::GetFilesFromDevice(CMediaInfoArray* pOut, bool bForce, bool bWait)
{
    if (!m_bInitialized || !IsConnected())
        return 0;
    if ((bForce || m_bStaleList || !m_bRetrieved) && !m_bRetrieving && m_spPluginThread) {
        CLogScope scope(eLogHandheld, u"CHHManager::GetFilesFromDevice");
        scope.Log(u"Requesting files from device...");
        {
            std::lock_guard lock(m_lock);
            m_deviceFiles.Clear();
            m_spKeyMap.reset();
        }
        m_bRetrieving = true;
        const int32_t nResult = m_spPluginThread->StoreFileInfoForRetrieval(GetDisplayableName(true), bWait, true);
        if (nResult != 0 || bWait) {
            m_bRetrieving = false;
            m_bRetrieved = nResult == 0;
        }
    }
    std::lock_guard lock(m_lock);
    if (pOut) {
        pOut->Clear();
        pOut->Append(m_deviceFiles);
    }
    return m_deviceFiles.GetCount();
}

void CHHManager::RefreshFilesFromDevice(bool bWait)
{
    (void)GetFilesFromDevice(nullptr, true, bWait);
}

CMediaInfoArray CHHManager::GetDeviceFiles() const
{
    std::lock_guard lock(m_lock);
    return m_deviceFiles;
}

void CHHManager::SetFilesFromDeviceThreadSafe(const CMediaInfoArray& files)
{
    {
        std::lock_guard lock(m_lock);
        m_deviceFiles = files;
        m_spKeyMap.reset();
    }
    m_bStaleList = false;
    if (MergesPlayStats())
        (void)MergePlayStatsFromDevice();
}

void CHHManager::NotifyStoreFileInfoFinished()
{
    CLogScope scope(eLogHandheld, u"CHHManager::NotifyStoreFileInfoFinished");
    const bool bFirst = !m_bRetrieved;
    m_bRetrieving = false;
    m_bRetrieved = true;
    scope.Log(u"%d files on %s", GetDeviceFiles().GetCount(), GetDisplayableName(false));
    scope.Log(u"Resetting queue");
    (void)ResetUploadQueues();
    (void)PostHVCommandArgs(kHVCNotifyDeviceFilesRetrieved, 0);
    if (!bFirst)
        return;
    scope.Log(u"First retrieval");
    if (m_description.GetInt(u"SyncOnConnect", 0) != 0 && HasSyncSettings()) {
        scope.Log(u"Starting upload");
        if (!m_bTransfer)
            (void)Upload(true, m_bConnectedAfterStartup, true, false);
    } else if (m_bConnectedAfterStartup) {
        scope.Log(u"Showing action window");
        ShowDevicePage();
    }
    m_bConnectedAfterStartup = false;
}

void CHHManager::AddDeviceFiles(const CMediaInfoArray& files)
{
    for (int i = 0; i < files.GetCount(); ++i) {
        if (CMediaFile* pFile = files.GetFileAt(i))
            (void)pFile->SetSavedFlags(kSavedOnDevice, true);
    }
    std::lock_guard lock(m_lock);
    m_deviceFiles.Append(files);
    m_spKeyMap.reset();
}

// ---- Keys

namespace {

// Records evaluated per hold of the library's lock: other threads get in between.
constexpr int kKeysPerLockHold = 65536;
// Below this many records per thread the keys are made on the calling thread alone.
constexpr int kKeysPerThread = 4096;
// The records one thread takes at a time.
constexpr int kKeysPerSlice = 512;

// Whether a Field call names its field only at run time: such a program is not bound, so that
// it reads the same fields as one evaluation at a time does.
bool HasRunTimeFieldNames(const CExpression& expression)
{
    for (const ExpressionToken& token : expression.GetProgram()) {
        if (token.nKind == ExpressionToken::eCall && token.nFunction == eFunctionField && token.strText.IsEmpty())
            return true;
    }
    return false;
}

// Whether the bound program may run on worker threads while the calling thread holds the
// library's lock: it reads stored values of plain text and number fields (their stores loaded
// here) and calls only functions of their arguments. Anything else (calculated fields, album
// information, paths and dates, the file itself) may take the lock or change shared state.
bool CanEvaluateOnWorkers(const CExpression& expression)
{
    for (const ExpressionToken& token : expression.GetProgram()) {
        if (token.nKind != ExpressionToken::eCall)
            continue;
        switch (token.nFunction) {
        case eFunctionField: {
            // Local values are the expression's own: its copies would not have them.
            if (token.bBoundLocal)
                return false;
            CLibraryField* pField = token.pBoundField;
            if (!pField)
                break;
            if (pField->m_bCalculated || pField->m_bAlbumInfo)
                return false;
            switch (pField->m_nDataType) {
            case TypeString:
            case TypeList:
            case TypeInteger:
            case TypeDecimal:
            case TypeDuration:
            case TypeFileSize:
            case TypePercentage:
                break;
            default:
                return false;
            }
            CDataHolder* pStore = pField->GetDataHolder();
            pStore->Load();
            if (!pStore->IsLoaded() || pStore->IsFilenameStore())
                return false;
            break;
        }
        case eFunctionIf:
        case eFunctionIsEqual:
        case eFunctionIsEmpty:
        case eFunctionFormatNumber:
        case eFunctionClean:
        case eFunctionLength:
        case eFunctionLeft:
        case eFunctionRight:
        case eFunctionMid:
        case eFunctionRemoveLeft:
        case eFunctionRemoveRight:
        case eFunctionReplace:
        case eFunctionPadNumber:
        case eFunctionListItem:
        case eFunctionListCount:
            break;
        default:
            return false;
        }
    }
    return true;
}

// Evaluates entries [nBegin, nEnd) of the list; the caller holds the library's lock.
void EvaluateRange(CExpression& expression, const CMediaInfoArray& list, CMediaFileMap* pMap, int nBegin, int nEnd,
                   std::vector<CWString>& astrKeys)
{
    for (int i = nBegin; i < nEnd; ++i) {
        if (CMediaFile* pFile = pMap ? pMap->GetFileLocked(list.GetKeyAt(i)) : nullptr)
            expression.EvaluateLocked(astrKeys[static_cast<size_t>(i)], pFile);
    }
}

// The expression's value for every file of the list, its fields resolved once per hold of the
// library's lock instead of by name for every record. Long lists of a program that reads only
// stored values are shared out among threads, each with its own copy of the expression (one
// evaluation at a time per object); every record's value is its own, so the result is the same.
std::vector<CWString> EvaluateForList(CExpression& expression, const CMediaInfoArray& list)
{
    std::vector<CWString> astrKeys(static_cast<size_t>(list.GetCount()));
    HVDB* pDatabase = expression.GetDatabase();
    if (!pDatabase || list.GetCount() == 0)
        return astrKeys;
    const bool bBind = !HasRunTimeFieldNames(expression);
    const int nThreads = bBind ? std::clamp(list.GetCount() / kKeysPerThread, 1, GetUsableCoreCount()) : 1;
    // One copy of the expression per thread, taken for each slice: a thread that runs late
    // leaves its slices to the others.
    std::vector<std::unique_ptr<CExpression>> apCopies;
    std::vector<CExpression*> apFree;
    std::mutex freeLock;
    for (int nStart = 0; nStart < list.GetCount(); nStart += kKeysPerLockHold) {
        const int nEnd = std::min(list.GetCount(), nStart + kKeysPerLockHold);
        CScopedLock lock(pDatabase->GetLock());
        CMediaFileMap* pMap = pDatabase->GetFileMap();
        if (bBind)
            expression.BindFields();
        if (nThreads <= 1 || !CanEvaluateOnWorkers(expression)) {
            EvaluateRange(expression, list, pMap, nStart, nEnd, astrKeys);
        } else {
            while (static_cast<int>(apCopies.size()) < nThreads - 1) {
                auto spCopy = std::make_unique<CExpression>(pDatabase, expression.GetText());
                spCopy->m_bUseEmptyText = expression.m_bUseEmptyText;
                spCopy->m_bPathSafeValues = expression.m_bPathSafeValues;
                spCopy->m_bUnknownForEmpty = expression.m_bUnknownForEmpty;
                apCopies.push_back(std::move(spCopy));
            }
            apFree.assign(1, &expression);
            for (auto& spCopy : apCopies) {
                spCopy->BindFields();
                apFree.push_back(spCopy.get());
            }
            const int nSlices = (nEnd - nStart + kKeysPerSlice - 1) / kKeysPerSlice;
            CSimpleWorker(nThreads).Run(
                [&](int nIndex) {
                    CExpression* pOwn = nullptr;
                    {
                        std::lock_guard take(freeLock);
                        pOwn = apFree.back();
                        apFree.pop_back();
                    }
                    const int nBegin = nStart + nIndex * kKeysPerSlice;
                    EvaluateRange(*pOwn, list, pMap, nBegin, std::min(nEnd, nBegin + kKeysPerSlice), astrKeys);
                    std::lock_guard give(freeLock);
                    apFree.push_back(pOwn);
                },
                nSlices - 1);
            for (auto& spCopy : apCopies)
                spCopy->UnbindFields();
        }
        if (bBind)
            expression.UnbindFields();
    }
    return astrKeys;
}

} // namespace

CExpression& CHHManager::MatchKeyExpressionLocked()
{
    if (!m_spMatchKey) {
        const bool bWithoutSize = GetDeviceSettingInt(u"Conversion - Image Conversion Mode", 0) != 0;
        m_spMatchKey = std::make_unique<CExpression>(GetHVDB(), m_description.GetMatchKeyExpression(bWithoutSize));
    }
    return *m_spMatchKey;
}

CExpression& CHHManager::ChangeKeyExpressionLocked()
{
    if (!m_spChangeKey)
        m_spChangeKey = std::make_unique<CExpression>(GetHVDB(), m_description.GetChangeKeyExpression());
    return *m_spChangeKey;
}

CWString CHHManager::GetMatchKey(CMediaFile* pFile)
{
    if (!pFile)
        return CWString();
    std::lock_guard lock(m_keyLock);
    return MatchKeyExpressionLocked().Evaluate(pFile);
}

CWString CHHManager::GetChangeKey(CMediaFile* pFile)
{
    if (!pFile)
        return CWString();
    std::lock_guard lock(m_keyLock);
    return ChangeKeyExpressionLocked().Evaluate(pFile);
}

std::vector<CWString> CHHManager::GetMatchKeys(const CMediaInfoArray& list)
{
    std::lock_guard lock(m_keyLock);
    return EvaluateForList(MatchKeyExpressionLocked(), list);
}

std::vector<CWString> CHHManager::GetChangeKeys(const CMediaInfoArray& list)
{
    std::lock_guard lock(m_keyLock);
    return EvaluateForList(ChangeKeyExpressionLocked(), list);
}

void CHHManager::BuildKeyMap(CMediaInfoArray& list, CHHKeyMap& map, std::vector<int>* pDuplicates)
{
    if (pDuplicates)
        pDuplicates->clear();
    map.RemoveAll();
    const std::vector<CWString> astrKeys = GetMatchKeys(list);
    // The entries that stay, gathered from the end and put back in list order at once.
    std::vector<int> anKept;
    anKept.reserve(astrKeys.size());
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        if (!list.GetFileAt(i))
            continue;
        bool bNew = false;
        auto* pNode = map.GetOrAdd(astrKeys[static_cast<size_t>(i)], &bNew);
        if (bNew) {
            pNode->m_value = list.GetKeyAt(i);
        } else if (pDuplicates) {
            if (list.GetKeyAt(i) != -1)
                pDuplicates->push_back(list.GetKeyAt(i));
            continue;
        }
        anKept.push_back(i);
    }
    if (static_cast<int>(anKept.size()) == list.GetCount())
        return;
    std::reverse(anKept.begin(), anKept.end());
    list.ReorderEntries(anKept);
}

CMediaFile* CHHManager::FindDeviceFile(CMediaFile* pFile)
{
    return pFile ? FindDeviceFileByKey(GetMatchKey(pFile)) : nullptr;
}

CMediaFile* CHHManager::FindDeviceFileByKey(const CWString& strMatchKey)
{
    CMediaInfoArray files(GetHVDB());
    {
        std::lock_guard lock(m_lock);
        if (m_deviceFiles.GetCount() == 0)
            return nullptr;
        if (m_spKeyMap) {
            const auto* pNode = m_spKeyMap->Find(strMatchKey);
            return pNode ? GetHVDB()->GetFileMap()->GetFile(pNode->m_value) : nullptr;
        }
        files.Append(m_deviceFiles);
    }
    auto spMap = std::make_unique<CHHKeyMap>(files.GetCount());
    BuildKeyMap(files, *spMap, nullptr);
    const auto* pNode = spMap->Find(strMatchKey);
    const int nKey = pNode ? pNode->m_value : -1;
    {
        std::lock_guard lock(m_lock);
        if (!m_spKeyMap)
            m_spKeyMap = std::move(spMap);
    }
    return nKey >= 0 ? GetHVDB()->GetFileMap()->GetFile(nKey) : nullptr;
}

int CHHManager::CompareDateModified(CMediaFile* pFirst, CMediaFile* pSecond) const
{
    if (m_description.GetInt(u"ResyncIfDateModified", 0) == 0 || !pFirst || !pSecond)
        return 0;
    const auto LocalDate = [](CMediaFile* pFile) {
        CDateTime date = CDateTime::FromUnixTime(FieldNumber(pFile, u"Date Modified"));
        date.UtcToLocal();
        return date.GetValue();
    };
    const double dDiff = LocalDate(pFirst) - LocalDate(pSecond);
    if (dDiff == 0.0 || (dDiff > kDaylightShiftLow && dDiff < kDaylightShiftHigh))
        return 0;
    return dDiff > 0 ? 1 : -1;
}

int CHHManager::MergePlayStatsFromDevice()
{
    HVDB* pLibrary = GetHVDB();
    CMediaDatabase* pDatabase = pLibrary ? pLibrary->GetMFDB() : nullptr;
    if (!pDatabase)
        return 0;
    const double dLastSync = GetLastSyncTimestamp();
    LoadSeenPlays();
    bool bSeenChanged = false;
    CMediaInfoArray library(pLibrary);
    CMediaInfoArray::FillFromFileMap(library, pLibrary->GetFileMap(), kSavedInLibrary);
    bool bChanged = false;
    const std::vector<CWString> astrKeys = GetMatchKeys(library);
    for (int i = 0; i < library.GetCount(); ++i) {
        CMediaFile* pFile = library.GetFileAt(i);
        if (!pFile)
            continue;
        // The device file was found by this key: it is the device file's own (the map ignores case).
        const CWString& strKey = astrKeys[static_cast<size_t>(i)];
        CMediaFile* pDevice = FindDeviceFileByKey(strKey);
        if (!pDevice)
            continue;
        std::pair<int64_t, int64_t> seen;
        {
            std::lock_guard lock(m_keyLock);
            if (const auto* pNode = m_mapSeenPlays.Find(strKey))
                seen = pNode->m_value;
            const std::pair<int64_t, int64_t> now{FieldNumber(pDevice, u"Number Plays"),
                                                  FieldNumber(pDevice, u"Skip Count")};
            bSeenChanged = bSeenChanged || now != seen;
            m_mapSeenPlays.SetAt(strKey, now);
        }
        const int64_t nPlays = CountSince(FieldNumber(pDevice, u"Number Plays"), seen.first);
        const int64_t nSkips = CountSince(FieldNumber(pDevice, u"Skip Count"), seen.second);
        if (nPlays > 0) {
            SetFieldNumber(pFile, u"Number Plays", FieldNumber(pFile, u"Number Plays") + nPlays);
            bChanged = true;
        }
        for (const char16_t* pszField : {u"Last Played", u"Last Skipped"}) {
            const int64_t nDevice = FieldNumber(pDevice, pszField);
            if (nDevice != 0 && nDevice > FieldNumber(pFile, pszField)) {
                SetFieldNumber(pFile, pszField, nDevice);
                bChanged = true;
            }
        }
        if (nSkips > 0) {
            SetFieldNumber(pFile, u"Skip Count", FieldNumber(pFile, u"Skip Count") + nSkips);
            bChanged = true;
        }
        const int64_t nRating = FieldNumber(pDevice, u"Rating");
        if (dLastSync > CDateTime::FromUnixTime(FieldNumber(pFile, u"Date Modified")).GetValue() && nRating != 0 &&
            nRating != FieldNumber(pFile, u"Rating")) {
            SetFieldNumber(pFile, u"Rating", nRating);
            bChanged = true;
        }
    }
    if (bSeenChanged)
        SaveSeenPlays();
    std::lock_guard lock(m_lock);
    for (int i = 0; i < m_deviceFiles.GetCount(); ++i) {
        if (CMediaFile* pDevice = m_deviceFiles.GetFileAt(i)) {
            (void)pDevice->SetString(u"Number Plays", CWString(), false);
            (void)pDevice->SetString(u"Skip Count", CWString(), false);
        }
    }
    return bChanged ? 1 : 0;
}

void CHHManager::LoadSeenPlays()
{
    std::lock_guard lock(m_keyLock);
    if (m_bSeenPlaysLoaded)
        return;
    m_bSeenPlaysLoaded = true;
    const CWStringArray astrEntries = ReadList(kSeenPlayCounts);
    for (int i = 0; i < astrEntries.GetCount(); ++i) {
        CWStringArray astrParts;
        astrParts.Split(astrEntries[i].View(), u"\t", false, ESplitEmpty::Keep);
        if (astrParts.GetCount() == 3)
            m_mapSeenPlays.SetAt(astrParts[0], {static_cast<int64_t>(TextToDouble(astrParts[1])),
                                                static_cast<int64_t>(TextToDouble(astrParts[2]))});
    }
}

void CHHManager::SaveSeenPlays()
{
    CWStringArray astrEntries;
    {
        std::lock_guard lock(m_keyLock);
        for (const auto& entry : m_mapSeenPlays) {
            if (entry.m_value.first != 0 || entry.m_value.second != 0)
                astrEntries.Add(entry.m_key + u"\t" + CWString::FromUtf8(std::to_string(entry.m_value.first)) + u"\t" +
                                CWString::FromUtf8(std::to_string(entry.m_value.second)));
        }
    }
    WriteList(kSeenPlayCounts, astrEntries);
}

int64_t GetFileNumber(CMediaFile* pFile, const CWString& strField)
{
    return pFile ? static_cast<int64_t>(TextToDouble(pFile->GetString(strField))) : 0;
}

void CHHManager::GetFilesFromDevicePath(const CWString& strPath, CMediaInfoArray& files)
{
    CLogScope scope(eLogHandheld, u"CHHManager::GetFilesFromDevicePath");
    scope.Log(u"DevicePath: '%s'", strPath);
    files.Clear();
    const CWString strFolder = DevicePathToDiskFolder(GetDrivePath(), strPath);
    if (strFolder.IsEmpty())
        return;
    const CMediaInfoArray onDevice = GetDeviceFiles();
    for (int i = 0; i < onDevice.GetCount(); ++i) {
        if (onDevice.GetFieldByNameAt(i, u"Filename").StartsWith(strFolder.View(), ECase::Sensitive))
            files.CopyEntry(onDevice, i);
    }
}

int CHHManager::GetTreeItems(const CWString& strParentPath, std::vector<CWString>& astrItems,
                             std::vector<int>& anHasChildren)
{
    astrItems.clear();
    anHasChildren.clear();
    // A device that cannot be reached shows no folders, not those of its last list.
    if (!Initialize(false))
        return 0;
    const CWString strFolder = DevicePathToDiskFolder(GetDrivePath(), strParentPath);
    if (strFolder.IsEmpty())
        return 0;
    // Each folder under the parent that holds a file, and whether a folder lies below it.
    std::map<CWString, bool> mapChildren;
    const CMediaInfoArray onDevice = GetDeviceFiles();
    for (int i = 0; i < onDevice.GetCount(); ++i) {
        const CWString strFile = onDevice.GetFieldByNameAt(i, u"Filename");
        if (!strFile.StartsWith(strFolder.View(), ECase::Sensitive))
            continue;
        const CWString strRest = strFile.MidFrom(strFolder.GetLength());
        const int nSlash = strRest.Find(u'/');
        if (nSlash <= 0)
            continue;
        bool& bHasChildren = mapChildren[strRest.Left(nSlash)];
        bHasChildren = bHasChildren || strRest.Find(u'/', nSlash + 1) > nSlash;
    }
    CWString strBase = strParentPath;
    strBase.TrimRightSet(u"\\");
    for (const auto& [strName, bHasChildren] : mapChildren) {
        astrItems.push_back(strBase + u"\\" + strName + u"\\");
        anHasChildren.push_back(bHasChildren ? 1 : 0);
    }
    return 1;
}
