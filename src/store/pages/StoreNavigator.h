#pragma once
// VXStoreNavigator: where the user is in one store: the history of visited links with the
// current place (Back and Forward), the current page's content and the last 20 finished pages,
// so that going back shows a page without loading it again. The store keeps it
// (GetStoreNavigator) while the store lives; the store view is its listener while it is open.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "store/framework/Store.h"
#include "store/pages/StoreContent.h"

class VXStoreNavigator final : public IStorePageState {
public:
    static constexpr int c_nCachedPages = 20;

    explicit VXStoreNavigator(VXStore* pStore);
    ~VXStoreNavigator() override;

    VXStore* GetStore() const { return m_pStore; }
    VXStoreLink GetCurrentLink() const;
    // Records the link; forward history is dropped. Nothing while replaying.
    void Navigate(const VXStoreLink& link);
    // Makes the current link's page the current content, from the cache or by loading it.
    int OpenCurrent(const CWString& strTheme);
    void ParkCurrentContent(bool bCache);
    void ClearContent();
    void Clear() override { ClearContent(); }

    VXStoreContentInformation* GetCurrentContent() const { return m_spCurrent.get(); }
    IStoreContentListener* GetListener() const { return m_pListener; }
    // The current content follows the listener, so a closed view is never told.
    void SetListener(IStoreContentListener* pListener);
    int GetCurrentIndex() const { return m_nCurrentIndex; }
    int GetHistoryCount() const { return static_cast<int>(m_aHistory.size()); }
    // Moves within the history without recording; false outside it.
    bool MoveTo(int nIndex);
    // While the view replays a history entry, Navigate records nothing.
    void SetReplaying(bool bReplaying) { m_bReplaying = bReplaying; }
    bool IsFullSize() const { return m_bFullSize; }
    void SetFullSize(bool bFullSize) { m_bFullSize = bFullSize; }
    int GetCachedCount() const { return static_cast<int>(m_aCache.size()); }
    // The listener's links for the current page.
    void GetHeaderLinks(std::vector<SStoreHeaderLink>& aLinks) override
    {
        if (m_pListener)
            m_pListener->GetHeaderLinks(aLinks);
    }

private:
    VXStore* m_pStore;
    IStoreContentListener* m_pListener = nullptr;
    int m_nCurrentIndex = -1;
    bool m_bReplaying = false;
    std::vector<VXStoreLink> m_aHistory;
    std::vector<std::unique_ptr<VXStoreContentInformation>> m_aCache;
    std::unique_ptr<VXStoreContentInformation> m_spCurrent;
    bool m_bFullSize = true;
};

// The store's navigator, made with bCreate on the first call; null without.
VXStoreNavigator* GetStoreNavigator(VXStore& store, bool bCreate);
