/*
 * Hands out one burner per writer drive, and the burn data records that queue entries refer to by
 * number. Requests for a drive go through GetBurner, which turns an empty name into the default
 * drive, checks it against the removable database and finds or makes the burner in m_mapWriters. A
 * queue entry carries its record's number as a text property, which GetBurnQueueDataAt follows.
 * Records outlive their entries until PruneBurnQueueData compares them with the ids still queued.
 */
#include "disc/burn/BurnManager.h"

#include <algorithm>
#include <vector>

#include "core/NumberText.h"
#include "disc/burn/CDWriterDriveList.h"
#include "library/databases/RemovableDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "system/log/LogScope.h"

namespace {

CRemovableDB* Removable()
{
    HVDB* pLibrary = GetHVDB();
    return pLibrary ? pLibrary->GetRMDB() : nullptr;
}

CWString WriterKey(const CWString& strDrive)
{
    CWString strKey = strDrive;
    strKey.MakeUpper();
    return strKey;
}

} // namespace

CHVBurnManager::CHVBurnManager() = default;

CHVBurnManager::~CHVBurnManager()
{
    LogLine(eLogGeneral, u"CBurnManager::~CBurnManager", u"Destroying CD writers");
    // Burners go first, while the records their queues refer to still exist; left to member order,
    // m_mapBurnData would be destroyed before m_mapWriters.
    m_mapWriters.clear();
    m_mapBurnData.clear();
}

CWStringArray CHVBurnManager::GetDriveDescriptions()
{
    return CCDWriterDriveList().GetDriveDescription();
}

SBurnerSettings CHVBurnManager::GetBurnerSettings()
{
    const CCDWriterDriveList drives;
    SBurnerSettings settings;
    settings.m_bTestMode = drives.m_nTestMode != 0;
    settings.m_bEject = drives.m_nEjectAfterBurn != 0;
    settings.m_bDirectDecoding = drives.GetDirectDecoding() != 0;
    settings.m_bWriteCDText = drives.m_nWriteCDText != 0;
    settings.m_bUsePlaybackSettings = drives.m_nUsePlaybackSettings != 0;
    return settings;
}

CHVTool* CHVBurnManager::GetWriterDrive(const CWString& strDrive, bool bCreate)
{
    return GetQueue(strDrive, bCreate);
}

CCDWriterDlg* CHVBurnManager::GetBurner(const CWString& strDriveIn, bool bCreate)
{
    if (m_mapWriters.empty()) {
        CCDWriterDriveList drives;
        (void)drives.SelectDrive(strDriveIn);
        if (drives.GetSelectedDrive().IsEmpty())
            return nullptr;
    }
    CWString strDrive = strDriveIn.IsEmpty() ? GetDefaultWriterDrive() : strDriveIn;
    strDrive.TrimRightSet(u"/");
    if (strDrive.IsEmpty())
        return nullptr;
    CRemovableDB* pRemovable = Removable();
    // Checked before the lookup, so a burner already in the map is not handed out once its drive
    // stops counting as a writer.
    if (!pRemovable || !pRemovable->IsWriterDrive(strDrive))
        return nullptr;
    const CWString strKey = WriterKey(strDrive);
    if (auto it = m_mapWriters.find(strKey); it != m_mapWriters.end())
        return it->second.get();
    if (!bCreate)
        return nullptr;
    auto spBurner = std::make_unique<CCDWriterDlg>(*this, strDrive);
    (void)spBurner->Initialize();
    CCDWriterDlg* pBurner = spBurner.get();
    // Stored whatever Initialize returned, so the next call finds this burner instead of making
    // another. The map owns it; callers hold a plain pointer.
    m_mapWriters[strKey] = std::move(spBurner);
    return pBurner;
}

CBurnQueue* CHVBurnManager::GetQueue(const CWString& strDrive, bool bCreate)
{
    CCDWriterDlg* pBurner = GetBurner(strDrive, bCreate);
    return pBurner ? pBurner->GetBurnQueue(bCreate) : nullptr;
}

CWString CHVBurnManager::GetDefaultWriterDrive()
{
    CWString strDrive = CCDWriterDriveList().GetSelectedDrive();
    CRemovableDB* pRemovable = Removable();
    // The selected drive counts while the removable database confirms it; otherwise the database's
    // own search fills the name, and without a database the result is empty.
    if (strDrive.IsNotEmpty() && (!pRemovable || !pRemovable->IsWriterDrive(strDrive)))
        strDrive.Empty();
    if (strDrive.IsEmpty() && pRemovable)
        (void)pRemovable->FindWriterDrive(strDrive);
    return strDrive;
}

bool CHVBurnManager::IsAudioModeWriter(const CWString& strDrive)
{
    CCDWriterDlg* pBurner = GetBurner(strDrive, true);
    return pBurner && pBurner->GetCDType() == 0;
}

bool CHVBurnManager::IsDriveBusy(const CWString& strDrive, bool bIncludeQueued, int* pAudioBusy)
{
    if (pAudioBusy)
        *pAudioBusy = 0;
    if (m_mapWriters.empty())
        return false;
    // Here an empty name means any burner, not the default drive as in GetBurner. The search ends
    // at the first busy one, so pAudioBusy tells nothing of those after it.
    if (strDrive.IsEmpty()) {
        for (auto& [strKey, spBurner] : m_mapWriters) {
            if (spBurner->IsBusy(bIncludeQueued, pAudioBusy))
                return true;
        }
        return false;
    }
    CCDWriterDlg* pBurner = GetBurner(strDrive, false);
    return pBurner && pBurner->IsBusy(bIncludeQueued, pAudioBusy);
}

void CHVBurnManager::ResetDiscStatus(const CWString& strDrive)
{
    if (CCDWriterDlg* pBurner = GetBurner(strDrive, false))
        pBurner->ClearDiscInfo();
}

bool CHVBurnManager::HasWritableDisc(const CWString& strDrive)
{
    CCDWriterDlg* pBurner = m_mapWriters.empty() ? nullptr : GetBurner(strDrive, false);
    return pBurner && pBurner->HasWritableDisc();
}

void CHVBurnManager::RefreshWriters()
{
    for (auto& [strKey, spBurner] : m_mapWriters)
        spBurner->RefreshDrive();
}

std::vector<CCDWriterDlg*> CHVBurnManager::GetWriterList() const
{
    std::vector<CCDWriterDlg*> apWriters;
    for (const auto& [strKey, spBurner] : m_mapWriters)
        apWriters.push_back(spBurner.get());
    return apWriters;
}

const CWString& BurnQueueDataKey()
{
    static const CWString s_strKey(kBurnQueueDataProperty);
    return s_strKey;
}

CBurnQueueData* CHVBurnManager::GetBurnQueueDataAt(CMediaInfoArray& list, int nIndex, bool bCreate)
{
    if (nIndex < 0 || nIndex >= list.GetCount())
        return nullptr;
    const CWString strId = list.GetFilePropertyAt(nIndex, BurnQueueDataKey());
    const int64_t nId = strId.IsEmpty() ? 0 : TextToInt64(strId);
    // Ids start at 1, so 0 marks an entry without one. An id whose record was pruned misses too,
    // and with bCreate the entry then gets a fresh number over the old.
    if (auto it = m_mapBurnData.find(static_cast<int>(nId)); nId > 0 && it != m_mapBurnData.end())
        return it->second.get();
    if (!bCreate)
        return nullptr;
    const int nNewId = m_nNextBurnDataId++;
    auto spData = std::make_unique<CBurnQueueData>();
    spData->nFileKey = list.GetKeyAt(nIndex);
    CBurnQueueData* pData = spData.get();
    m_mapBurnData[nNewId] = std::move(spData);
    list.SetFilePropertyAt(nIndex, BurnQueueDataKey(), CWString::FormatNew(u"%d", nNewId));
    return pData;
}

CBurnQueueData* CHVBurnManager::FindBurnQueueData(int nId) const
{
    const auto it = m_mapBurnData.find(nId);
    return it == m_mapBurnData.end() ? nullptr : it->second.get();
}

// Records of all drives share one map, so the ids of every burner's queue must be gathered before
// erasing. With records 1, 2 and 3 and queues holding 3 and 1, the sorted ids are 1, 3 and record
// 2 goes, which invalidates pointers to it.
void CHVBurnManager::PruneBurnQueueData()
{
    std::vector<int> anUsed;
    anUsed.reserve(m_mapBurnData.size());
    for (const auto& [strKey, spBurner] : m_mapWriters) {
        if (const CBurnQueue* pQueue = spBurner->GetBurnQueue(false))
            pQueue->CollectBurnDataIds(anUsed);
    }
    std::sort(anUsed.begin(), anUsed.end());
    std::erase_if(m_mapBurnData,
                  [&](const auto& entry) { return !std::binary_search(anUsed.begin(), anUsed.end(), entry.first); });
}
