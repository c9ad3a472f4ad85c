#pragma once
// CComEnum: an enumerator over a snapshot of items (Next / Skip / Reset / Clone), for the
// IEnumXxx interfaces. The snapshot holds TStored items; TCopy::Copy(const TStored&) gives
// the TCopy::TOut that Next hands out (adding references or duplicating as the interface
// requires).
// Thread: the thread that uses it.

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/com/ComObject.h"

template <typename TInterface, typename TStored, typename TCopy>
class CComEnum final : public CComObject<TInterface> {
public:
    explicit CComEnum(std::shared_ptr<const std::vector<TStored>> spItems, size_t nPosition = 0)
        : m_spItems(std::move(spItems)), m_nPosition(nPosition)
    {
    }

    HRESULT Next(ULONG celt, typename TCopy::TOut* rgelt, ULONG* pceltFetched) override
    {
        if (!rgelt || (celt > 1 && !pceltFetched))
            return E_POINTER;
        ULONG nFetched = 0;
        while (nFetched < celt && m_nPosition < m_spItems->size())
            rgelt[nFetched++] = TCopy::Copy((*m_spItems)[m_nPosition++]);
        if (pceltFetched)
            *pceltFetched = nFetched;
        return nFetched == celt ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG celt) override
    {
        const size_t nLeft = m_spItems->size() - m_nPosition;
        m_nPosition += std::min<size_t>(celt, nLeft);
        return celt <= nLeft ? S_OK : S_FALSE;
    }
    HRESULT Reset() override
    {
        m_nPosition = 0;
        return S_OK;
    }
    HRESULT Clone(TInterface** ppEnum) override
    {
        if (!ppEnum)
            return E_POINTER;
        *ppEnum = new CComEnum(m_spItems, m_nPosition);
        return S_OK;
    }

private:
    const std::shared_ptr<const std::vector<TStored>> m_spItems;
    size_t m_nPosition;
};
