#pragma once
// CSlotTable: objects named by generation-checked handle values. A value packs a slot
// index (low 16 bits, never 0) and the slot's generation (bits 16-30, never 0), so it
// fits in 31 bits (callers keep handles in 32-bit words and LPARAMs) and never equals
// the small special values (HWND_BOTTOM is 1, HWND_BROADCAST 0xFFFF). Freeing a slot
// bumps its generation, and freed slots are reused oldest first, so a stale value
// stays invalid for as long as possible after its slot is reused.
// Thread: the caller guards the table (the window manager holds CWaitLock).

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

template <typename T>
class CSlotTable {
public:
    static constexpr uintptr_t kMaxSlots = 0xFFFF;
    static constexpr uint32_t kMaxGeneration = 0x7FFF;

    static uint32_t SlotOf(uintptr_t nValue) { return static_cast<uint32_t>(nValue & 0xFFFF); }
    static uint32_t GenerationOf(uintptr_t nValue) { return static_cast<uint32_t>((nValue >> 16) & kMaxGeneration); }

    // The new object's value, or 0 when every slot is in use.
    uintptr_t Insert(std::shared_ptr<T> spObject)
    {
        uint32_t nSlot;
        if (!m_anFree.empty()) {
            nSlot = m_anFree.front();
            m_anFree.pop_front();
        } else {
            if (m_aSlots.size() >= kMaxSlots)
                return 0;
            m_aSlots.push_back(SSlot{});
            nSlot = static_cast<uint32_t>(m_aSlots.size());
        }
        SSlot& slot = m_aSlots[nSlot - 1];
        slot.spObject = std::move(spObject);
        return (static_cast<uintptr_t>(slot.nGeneration) << 16) | nSlot;
    }

    T* Find(uintptr_t nValue) const
    {
        const SSlot* pSlot = SlotFor(nValue);
        return pSlot ? pSlot->spObject.get() : nullptr;
    }

    std::shared_ptr<T> FindShared(uintptr_t nValue) const
    {
        const SSlot* pSlot = SlotFor(nValue);
        return pSlot ? pSlot->spObject : nullptr;
    }

    // False when the value names no live object.
    bool Remove(uintptr_t nValue)
    {
        SSlot* pSlot = const_cast<SSlot*>(SlotFor(nValue));
        if (!pSlot)
            return false;
        pSlot->spObject.reset();
        pSlot->nGeneration = pSlot->nGeneration == kMaxGeneration ? 1 : pSlot->nGeneration + 1;
        m_anFree.push_back(SlotOf(nValue));
        return true;
    }

    size_t Count() const { return m_aSlots.size() - m_anFree.size(); }

private:
    struct SSlot {
        std::shared_ptr<T> spObject;
        uint32_t nGeneration = 1;
    };

    const SSlot* SlotFor(uintptr_t nValue) const
    {
        const uint32_t nSlot = SlotOf(nValue);
        if (nSlot == 0 || nSlot > m_aSlots.size() || (nValue >> 31) != 0)
            return nullptr;
        const SSlot& slot = m_aSlots[nSlot - 1];
        if (!slot.spObject || slot.nGeneration != GenerationOf(nValue))
            return nullptr;
        return &slot;
    }

    std::vector<SSlot> m_aSlots;
    std::deque<uint32_t> m_anFree;
};
