#pragma once
// VXStoreManager: owns the online stores of the running program. It makes the stores that the
// product definition lists ("/*/Stores", names split at ";", compared without regard to case)
// through the creators the store classes register, keeps which of them the user hid ("Hidden
// Stores" under "Properties", names joined by ",") and which cannot be hidden
// ("/*/StoresCannotBeHidden"), finds a store by name or by a library file's "Store Field:
// Store Name", and hands texts and events to every store. The stores call back through
// IStoreHost.
// Thread: made under the tools core's lock; otherwise the UI thread, except UpdateStoreData,
// which the update check's worker calls (the stores are made with the manager and stay).

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/core/Tools.h"
#include "store/framework/Store.h"

class CHVDownloadQueue;
class CMediaFile;

enum class EStoreVisibility : int { Hidden = 0, Shown = 1, CannotBeHidden = 2 };

class VXStoreManager final : public CStoreManagerTool, public IStoreHost {
public:
    using StoreCreator = std::function<std::unique_ptr<VXStore>(IStoreHost* pHost)>;
    // The recognised store names; a name without a creator is skipped. Start-up and tests only.
    static const std::vector<CWString>& GetRecognisedStoreNames();
    static void SetStoreCreator(const CWString& strName, StoreCreator fnCreator);

    // The queue is not owned.
    explicit VXStoreManager(CHVDownloadQueue* pQueue);
    ~VXStoreManager() override;
    VXStoreManager(const VXStoreManager&) = delete;
    VXStoreManager& operator=(const VXStoreManager&) = delete;

    VXStore* GetFirstStore() override;
    VXStore* FindStore(const CWString& strName) override;
    VXStore* GetStoreForFile(CMediaFile* pFile);
    int GetStoreCount() const { return static_cast<int>(m_aStores.size()); }
    // The configured names (map order), the hidden ones left out when asked.
    void GetStoreNames(CWStringArray& astrOut, bool bVisibleOnly) const override;
    bool GetAvailableAssets(CMediaFile* pFile, VXStoreAssetList* pList, uint64_t nMask);
    bool HasAvailableAssets(CMediaFile* pFile, uint64_t nMask) { return GetAvailableAssets(pFile, nullptr, nMask); }
    // Every store is asked; true when any took the text.
    bool HandleMimeText(const CWString& strText) override;
    bool HandleProtocolText(const CWString& strText) override;
    bool GetMeteringCertificates(CWStringArray& astrOut, int& nTimeoutMs);
    int NotifyStores(int nCode, intptr_t nValue, const CWString& strText1, const CWString& strText2);
    bool CacheStoreData(const CWString& strStoreName, const CWString& strZipPath) override;
    void UpdateStoreData(const CWString& strStoreName, int nLatest, const CWString& strBase) override;

    bool IsStoreShown(const CWString& strName) const override;
    bool CanHideStore(const CWString& strName) const override;
    void SetStoreShown(const CWString& strName, bool bShown) override;
    void SetStoreVisibility(const CWString& strName, EStoreVisibility eState);
    void LoadHiddenStores();
    void SaveHiddenStores() const;

    // ---- CStoreManagerTool
    void OnEvent(int nEvent) override;

    // ---- IStoreHost
    bool OpenStoreLink(VXStore* pStore, const VXStoreLink& link) override;
    CHVDownloadQueue* GetDownloadQueue() override { return m_pQueue; }
    HWND GetMainWindow() override;
    void PostStoreNotification(intptr_t nParam) override;

private:
    void LoadStoreList();
    EStoreVisibility StateOf(const CWString& strName) const;

    std::vector<std::unique_ptr<VXStore>> m_aStores;
    std::map<CWString, VXStore*, SStoreNameLess> m_mapStores;
    std::map<CWString, EStoreVisibility, SStoreNameLess> m_mapVisibility;
    CHVDownloadQueue* m_pQueue;
};

// Whether the file carries a store name.
bool IsStoreFile(CMediaFile* pFile);
// A store file without a local copy yet: its "Filename" is empty or an address.
bool IsRemoteStoreFile(CMediaFile* pFile);
// The tools core's store manager; null when it cannot be made.
VXStoreManager* GetStoreManagerOfTools(bool bCreate);

// Shows a link of the store in the active view tab (the store views install it); false when
// nothing showed it.
using FStoreLinkOpener = std::function<bool(VXStore& store, const VXStoreLink& link)>;
void SetStoreLinkOpener(FStoreLinkOpener fnOpener);
