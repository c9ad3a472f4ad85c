#pragma once
// CStoreAnchor: what a store's downloads reach it through. A store can go before its
// downloads end (a restart, a library switch, the program's end); a download then finishes
// without it, and the purchase it carried stays kept for the next start.
// Thread: any; the store cuts the anchor first thing in its destructor, which waits for a
// download's use of it under way.

#include <memory>
#include <mutex>
#include <utility>

template <class TStore>
class CStoreAnchor {
    struct SState {
        std::recursive_mutex mutex;
        TStore* pStore = nullptr;
    };

public:
    // A download's hold on its store.
    class CRef {
    public:
        CRef() = default;
        explicit CRef(std::shared_ptr<SState> spState) : m_spState(std::move(spState)) {}
        // Calls fn with the store while it stands; false once it has gone.
        template <class TFn>
        bool With(TFn&& fn) const
        {
            if (!m_spState)
                return false;
            std::lock_guard lock(m_spState->mutex);
            if (!m_spState->pStore)
                return false;
            std::forward<TFn>(fn)(*m_spState->pStore);
            return true;
        }

    private:
        std::shared_ptr<SState> m_spState;
    };

    explicit CStoreAnchor(TStore* pStore) : m_spState(std::make_shared<SState>()) { m_spState->pStore = pStore; }
    CStoreAnchor(const CStoreAnchor&) = delete;
    CStoreAnchor& operator=(const CStoreAnchor&) = delete;
    ~CStoreAnchor() { Cut(); }

    CRef Ref() const { return CRef(m_spState); }
    void Cut()
    {
        std::lock_guard lock(m_spState->mutex);
        m_spState->pStore = nullptr;
    }

private:
    std::shared_ptr<SState> m_spState;
};
