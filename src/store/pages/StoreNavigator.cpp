/*
 * Keeps a list of visited links with an index into it and owns the page content that goes with the
 * current link. Navigate and MoveTo change only the place; the page follows when OpenCurrent is
 * called. A page belongs either to m_spCurrent or to m_aCache and is moved between them, so no
 * page is in both.
 */
#include "store/pages/StoreNavigator.h"

VXStoreNavigator::VXStoreNavigator(VXStore* pStore) : m_pStore(pStore), m_nCurrentIndex(0)
{
    m_aHistory.emplace_back(kStoreLinkHome, 0, CWString());
}

VXStoreNavigator::~VXStoreNavigator()
{
    ClearContent();
}

VXStoreLink VXStoreNavigator::GetCurrentLink() const
{
    if (m_nCurrentIndex < 0 || m_nCurrentIndex >= GetHistoryCount())
        return VXStoreLink();
    return m_aHistory[static_cast<size_t>(m_nCurrentIndex)];
}

void VXStoreNavigator::Navigate(const VXStoreLink& link)
{
    if (m_bReplaying)
        return;
    if (m_aHistory.empty()) {
        m_aHistory.push_back(link);
        m_nCurrentIndex = 0;
        return;
    }
    // With four entries and the index at 1, two entries stay, the new link becomes the third and
    // the index 2.
    m_aHistory.resize(static_cast<size_t>(m_nCurrentIndex) + 1);
    m_aHistory.push_back(link);
    m_nCurrentIndex = GetHistoryCount() - 1;
}

bool VXStoreNavigator::MoveTo(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetHistoryCount())
        return false;
    m_nCurrentIndex = nIndex;
    return true;
}

int VXStoreNavigator::OpenCurrent(const CWString& strTheme)
{
    // Parked before the search, so opening the same link again finds the page just shown.
    ParkCurrentContent(true);
    const VXStoreLink link = GetCurrentLink();
    for (auto it = m_aCache.begin(); it != m_aCache.end(); ++it) {
        if (!((*it)->GetLink() == link))
            continue;
        m_spCurrent = std::move(*it);
        m_aCache.erase(it);
        m_spCurrent->SetThemeName(strTheme);
        m_spCurrent->SetListener(m_pListener);
        // A cached page is not loaded again, so the listener is told here.
        m_spCurrent->NotifyListener();
        return 1;
    }
    m_spCurrent = std::make_unique<VXStoreContentInformation>(m_pStore, m_pListener);
    m_spCurrent->SetThemeName(strTheme);
    (void)m_spCurrent->Load(link);
    return 1;
}

void VXStoreNavigator::ParkCurrentContent(bool bCache)
{
    if (!m_spCurrent)
        return;
    // A page whose threads still run is not cached but destroyed by the reset below.
    if (bCache && !m_spCurrent->HasThreads()) {
        m_spCurrent->SetListener(nullptr);
        m_aCache.push_back(std::move(m_spCurrent));
        // New pages go to the back, so the one parked longest ago is dropped first.
        while (GetCachedCount() > c_nCachedPages)
            m_aCache.erase(m_aCache.begin());
    }
    m_spCurrent.reset();
}

void VXStoreNavigator::ClearContent()
{
    m_spCurrent.reset();
    m_aCache.clear();
}

void VXStoreNavigator::SetListener(IStoreContentListener* pListener)
{
    m_pListener = pListener;
    if (m_spCurrent)
        m_spCurrent->SetListener(pListener);
}

VXStoreNavigator* GetStoreNavigator(VXStore& store, bool bCreate)
{
    auto* pNavigator = dynamic_cast<VXStoreNavigator*>(store.GetPageState());
    if (!pNavigator && bCreate) {
        auto spNavigator = std::make_unique<VXStoreNavigator>(&store);
        pNavigator = spNavigator.get();
        store.SetPageState(std::move(spNavigator));
    }
    return pNavigator;
}
