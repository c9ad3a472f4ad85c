/*
 * Builds the stores once, while a manager is constructed, and answers later lookups from three
 * tables: m_aStores owns the stores, m_mapStores points into it by the store's own name, and
 * m_mapVisibility keeps a state under the configured name. Creators therefore have to be
 * registered through SetStoreCreator before a manager is made. Broadcasts walk m_aStores, while
 * questions about one file or name go through FindStore. A changed visibility is written to the
 * settings straight away. The link opener lives outside the manager, so it may be installed before
 * or after it.
 */
#include "store/framework/StoreManager.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/frame/MainFrame.h"
#include "library/storage/MediaFile.h"
#include "store/framework/StoreLink.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"

namespace {

constexpr int kMeteringTimeoutMs = 15000;

// Held inside a function so that the map exists at the first call, even one made while other
// file-level objects are still being set up.
std::map<CWString, VXStoreManager::StoreCreator, SStoreNameLess>& StoreCreators()
{
    static std::map<CWString, VXStoreManager::StoreCreator, SStoreNameLess> s_mapCreators;
    return s_mapCreators;
}

CWStringArray ProductList(const char16_t* pszPath, const char16_t* pszSeparator)
{
    CWStringArray astrItems;
    CWString strValue;
    if (GetProductDefinitionText(pszPath, strValue))
        (void)astrItems.Split(strValue, pszSeparator, true, ESplitEmpty::DropAll);
    return astrItems;
}

} // namespace

const std::vector<CWString>& VXStoreManager::GetRecognisedStoreNames()
{
    static const std::vector<CWString> s_astrNames = {
        u"Calvent Halvora", u"Orlenta Halvora", u"Merivo",  u"Music Giants",
        u"Amazon",          u"Audible",         u"CD Baby", u"Audio Lunchbox",
    };
    return s_astrNames;
}

// An empty function takes the name's creator away again. A manager that already exists keeps its
// stores, because creators are read while its constructor runs.
void VXStoreManager::SetStoreCreator(const CWString& strName, StoreCreator fnCreator)
{
    if (fnCreator)
        StoreCreators()[strName] = std::move(fnCreator);
    else
        StoreCreators().erase(strName);
}

VXStoreManager::VXStoreManager(CHVDownloadQueue* pQueue) : m_pQueue(pQueue)
{
    // The members are set before this body runs, so a store that asks its host for the download
    // queue while being made already gets it.
    LoadStoreList();
}

VXStoreManager::~VXStoreManager()
{
    // The pointer maps go before the stores they point to, and a store that asks for the queue
    // while it is destroyed gets null.
    m_pQueue = nullptr;
    m_mapStores.clear();
    m_mapVisibility.clear();
    m_aStores.clear();
}

void VXStoreManager::LoadStoreList()
{
    CLogScope scope(eLogStore, u"VXStoreManager::LoadStoreList");
    m_aStores.clear();
    m_mapStores.clear();
    m_mapVisibility.clear();
    const CWStringArray astrItems = ProductList(u"/*/Stores", u";");
    for (int i = 0; i < astrItems.GetCount(); ++i) {
        const CWString strItem = astrItems[i];
        // A listed name must be recognised and have a creator; "amazon" matches "Amazon" here, and
        // a name that fails either test is logged and passed over.
        bool bRecognised = false;
        for (const CWString& strName : GetRecognisedStoreNames())
            bRecognised = bRecognised || strName.CompareNoCase(strItem) == 0;
        auto it = StoreCreators().find(strItem);
        std::unique_ptr<VXStore> spStore = bRecognised && it != StoreCreators().end() ? it->second(this) : nullptr;
        if (!spStore) {
            scope.Log(u"Store %s skipped", strItem.GetString());
            continue;
        }
        m_mapVisibility[strItem] = EStoreVisibility::Shown;
        VXStore* pStore = spStore.get();
        m_mapStores[pStore->GetStoreName()] = pStore;
        m_aStores.push_back(std::move(spStore));
        // Runs after the store is entered in the tables, so FindStore already finds it from inside
        // Initialize.
        pStore->Initialize();
        scope.Log(u"Store %s made", pStore->GetStoreName().GetString());
    }
    // The order matters: LoadHiddenStores sets each entry to Hidden or Shown, and the fixed names
    // are laid over that. A store that is in both lists ends as CannotBeHidden and drops out of
    // the saved setting.
    LoadHiddenStores();
    const CWStringArray astrFixed = ProductList(u"/*/StoresCannotBeHidden", u";");
    for (int i = 0; i < astrFixed.GetCount(); ++i)
        SetStoreVisibility(astrFixed[i], EStoreVisibility::CannotBeHidden);
}

VXStore* VXStoreManager::GetFirstStore()
{
    return m_aStores.empty() ? nullptr : m_aStores.front().get();
}

VXStore* VXStoreManager::FindStore(const CWString& strName)
{
    auto it = m_mapStores.find(strName);
    return it == m_mapStores.end() ? nullptr : it->second;
}

VXStore* VXStoreManager::GetStoreForFile(CMediaFile* pFile)
{
    if (!pFile)
        return nullptr;
    const CWString strName = pFile->GetString(kStoreFieldStoreName);
    return strName.IsEmpty() ? nullptr : FindStore(strName);
}

void VXStoreManager::GetStoreNames(CWStringArray& astrOut, bool bVisibleOnly) const
{
    astrOut.RemoveAll();
    for (const auto& [strName, eState] : m_mapVisibility) {
        if (!bVisibleOnly || eState != EStoreVisibility::Hidden)
            astrOut.Add(strName);
    }
}

bool VXStoreManager::GetAvailableAssets(CMediaFile* pFile, VXStoreAssetList* pList, uint64_t nMask)
{
    // The list is emptied before the store is looked up, so a file of no store leaves no assets of
    // an earlier call behind. HasAvailableAssets passes a null list to learn just whether there
    // are any.
    if (pList)
        pList->RemoveAllAssets();
    VXStore* pStore = GetStoreForFile(pFile);
    return pStore && pStore->GetAvailableAssets(pFile, pList, nMask);
}

bool VXStoreManager::HandleMimeText(const CWString& strText)
{
    bool bTaken = false;
    // The call stands left of the ||, so a store is asked even after an earlier one took the text.
    for (const auto& spStore : m_aStores)
        bTaken = spStore->HandleMimeText(CWString(strText)) || bTaken;
    return bTaken;
}

bool VXStoreManager::HandleProtocolText(const CWString& strText)
{
    bool bTaken = false;
    for (const auto& spStore : m_aStores)
        bTaken = spStore->HandleProtocolText(CWString(strText)) || bTaken;
    return bTaken;
}

bool VXStoreManager::GetMeteringCertificates(CWStringArray& astrOut, int& nTimeoutMs)
{
    astrOut.RemoveAll();
    // Set even when the result is false, so the caller's timeout is 15000 in either case.
    nTimeoutMs = kMeteringTimeoutMs;
    for (const auto& spStore : m_aStores)
        spStore->GetMeteringCertificates(astrOut);
    return astrOut.GetCount() > 0;
}

int VXStoreManager::NotifyStores(int nCode, intptr_t nValue, const CWString& strText1, const CWString& strText2)
{
    for (const auto& spStore : m_aStores)
        spStore->OnStoreEvent(nCode, nValue, 0, 0, strText1, strText2);
    return 1;
}

bool VXStoreManager::CacheStoreData(const CWString& strStoreName, const CWString& strZipPath)
{
    VXStore* pStore = FindStore(strStoreName);
    if (!pStore) {
        LogLine(eLogStore, u"VXStoreManager::CacheStoreData", u"No store %s", strStoreName.GetString());
        return false;
    }
    return pStore->CacheStoreData(strZipPath) != 0;
}

void VXStoreManager::UpdateStoreData(const CWString& strStoreName, int nLatest, const CWString& strBase)
{
    // The stores are made with the manager and stay: a worker may look one up.
    if (VXStore* pStore = FindStore(strStoreName))
        (void)pStore->UpdateStoreData(nLatest, strBase);
}

// ---- Visibility

EStoreVisibility VXStoreManager::StateOf(const CWString& strName) const
{
    // A name without an entry counts as Shown, so IsStoreShown and CanHideStore both say yes to
    // it.
    auto it = m_mapVisibility.find(strName);
    return it == m_mapVisibility.end() ? EStoreVisibility::Shown : it->second;
}

bool VXStoreManager::IsStoreShown(const CWString& strName) const
{
    return StateOf(strName) != EStoreVisibility::Hidden;
}

bool VXStoreManager::CanHideStore(const CWString& strName) const
{
    return StateOf(strName) != EStoreVisibility::CannotBeHidden;
}

void VXStoreManager::SetStoreShown(const CWString& strName, bool bShown)
{
    SetStoreVisibility(strName, bShown ? EStoreVisibility::Shown : EStoreVisibility::Hidden);
}

void VXStoreManager::SetStoreVisibility(const CWString& strName, EStoreVisibility eState)
{
    // CannotBeHidden holds against further calls here: SetStoreShown with false has no effect on
    // such a store, and nothing is saved.
    if (!CanHideStore(strName))
        return;
    m_mapVisibility[strName] = eState;
    SaveHiddenStores();
}

void VXStoreManager::LoadHiddenStores()
{
    CSettingsKey key;
    const CWString strHidden = key.Open(u"Properties") ? key.ReadString(u"Hidden Stores") : CWString();
    CWStringArray astrHidden;
    (void)astrHidden.Split(strHidden, u",", true, ESplitEmpty::DropAll);
    // Replaces every state, CannotBeHidden too, which is why LoadStoreList applies the fixed names
    // afterwards. Without the setting all stores come out Shown.
    for (auto& [strName, eState] : m_mapVisibility) {
        bool bHidden = false;
        for (int i = 0; i < astrHidden.GetCount(); ++i)
            bHidden = bHidden || astrHidden[i].CompareNoCase(strName) == 0;
        eState = bHidden ? EStoreVisibility::Hidden : EStoreVisibility::Shown;
    }
}

void VXStoreManager::SaveHiddenStores() const
{
    CWString strHidden;
    // With Amazon and Audible hidden the text is "Amazon,Audible"; with none hidden it is empty
    // and takes the place of the old value.
    for (const auto& [strName, eState] : m_mapVisibility) {
        if (eState != EStoreVisibility::Hidden)
            continue;
        if (strHidden.IsNotEmpty())
            strHidden += u",";
        strHidden += strName;
    }
    CSettingsKey key;
    if (key.Open(u"Properties", kSettingsCreate))
        (void)key.WriteString(u"Hidden Stores", strHidden);
}

// ---- The tools core's events

void VXStoreManager::OnEvent(int nEvent)
{
    (void)NotifyStores(nEvent, 0, CWString(), CWString());
}

// ---- IStoreHost

namespace {

FStoreLinkOpener& StoreLinkOpener()
{
    static FStoreLinkOpener s_fnOpener;
    return s_fnOpener;
}

} // namespace

void SetStoreLinkOpener(FStoreLinkOpener fnOpener)
{
    // An empty function uninstalls the opener; OpenStoreLink then logs and returns false.
    StoreLinkOpener() = std::move(fnOpener);
}

bool VXStoreManager::OpenStoreLink(VXStore* pStore, const VXStoreLink& link)
{
    // The store view that shows store pages comes with the store pages.
    if (StoreLinkOpener() && pStore)
        return StoreLinkOpener()(*pStore, link);
    LogLine(eLogStore, u"VXStoreManager::OpenStoreLink", u"No store view for %s (link kind %d)",
            pStore ? pStore->GetStoreName().GetString() : u"", link.kind);
    return false;
}

HWND VXStoreManager::GetMainWindow()
{
    CMainFrame* pFrame = GetMainFrame();
    return pFrame ? pFrame->GetSafeHwnd() : nullptr;
}

void VXStoreManager::PostStoreNotification(intptr_t nParam)
{
    (void)PostHVCommandArgs(HVC_STORE_NOTIFICATION, nParam, -1);
}

bool IsStoreFile(CMediaFile* pFile)
{
    return pFile && !pFile->IsFieldEmpty(kStoreFieldStoreName);
}

bool IsRemoteStoreFile(CMediaFile* pFile)
{
    if (!IsStoreFile(pFile))
        return false;
    // A name with "://" in it is remote, one such as "/music/a.mp3" is not.
    const CWString strFilename = pFile->GetString(u"Filename");
    return strFilename.IsEmpty() || strFilename.Find(u"://") >= 0;
}

VXStoreManager* GetStoreManagerOfTools(bool bCreate)
{
    CHVToolsCore* pTools = GetToolsCore();
    // The cast is not checked at run time: the tools core must hand out a VXStoreManager here and
    // no other CStoreManagerTool.
    return pTools ? static_cast<VXStoreManager*>(pTools->GetStoreManager(bCreate)) : nullptr;
}
