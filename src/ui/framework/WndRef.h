#pragma once
// VXWndRef: a value that refers to a window by its handle (kind 1) or to a windowless skin
// item (kind 2), never owning either. To act on a window it resolves itself to the kit object
// registered for the handle or, for a foreign window, to a temporary VXBasicWnd wrapper that
// the reference owns until its kind or value changes. Copies never share the wrapper.
// VXWndRefArray and VXWndRefMap are the containers of references that the containers use.
// Thread: the UI thread (the handle map it consults may be read from any thread).

#include <memory>

#include "core/DynArray.h"
#include "core/HashMap.h"
#include "core/WString.h"
#include "ui/Forward.h"
#include "ui/framework/Geometry.h"

class VXWndRef {
public:
    enum EKind : int { None = 0, Window = 1, Item = 2 };

    VXWndRef() = default;
    VXWndRef(const VXWndRef& other) : m_eKind(other.m_eKind), m_pValue(other.m_pValue) {}
    VXWndRef& operator=(const VXWndRef& other)
    {
        Assign(other);
        return *this;
    }
    ~VXWndRef();

    // Kind 1, also for a null handle.
    static VXWndRef FromHwnd(HWND hWnd);
    // Empty for a null object, else kind 1 with its handle.
    static VXWndRef FromWnd(const VXBasicWnd* pWnd);
    static VXWndRef FromItem(VXSkinItem* pItem);
    // Kind 1 with a null handle.
    static VXWndRef NoWindow() { return FromHwnd(nullptr); }

    // Equal when kind and value are; the wrapper takes no part.
    bool operator==(const VXWndRef& other) const { return m_eKind == other.m_eKind && m_pValue == other.m_pValue; }

    // Each changes nothing when kind and value stay the same; otherwise it drops the wrapper.
    void SetHwnd(HWND hWnd);
    void SetWnd(const VXBasicWnd* pWnd);
    void SetItem(VXSkinItem* pItem);
    void Assign(const VXWndRef& other);
    void Reset();

    EKind GetKind() const { return m_eKind; }
    void* GetValue() const { return m_pValue; }
    HWND GetHwnd() const { return m_eKind == Window ? static_cast<HWND>(m_pValue) : nullptr; }
    HWND GetSafeHwnd() const { return GetHwnd(); }
    VXSkinItem* GetItem() const { return m_eKind == Item ? static_cast<VXSkinItem*>(m_pValue) : nullptr; }
    bool HasWrapper() const { return m_spWrapper != nullptr; }

    // The registered kit object for the handle, else the cached or a new wrapper (whose
    // handle is null for kinds 0 and 2). The pointer lives no longer than the reference.
    VXBasicWnd* GetWnd() const;
    // As GetWnd, but without bCreate no wrapper is made (null then).
    VXBasicWnd* GetWndCreate(bool bCreate) const;
    // The registered kit object only: null for foreign windows, items and no window.
    VXBasicWnd* GetRegisteredWnd() const;

    // An item: its own rectangle. A window (foreign ones too): moved and shown there
    // (SWP_NOZORDER | SWP_SHOWWINDOW).
    void SetRect(const VXRect& rc) const;
    // The following reach registered kit windows and items only; foreign windows and empty
    // references give the neutral result.
    VXRect GetRectInParent() const;
    void Show(int nShow) const;
    LONG GetStyle() const;
    CWString GetClassName() const;
    CWString GetText() const;
    void SetText(const CWString& strText) const;

    // The window's SetWindowPos with the rectangle and flags; false when there is no live window.
    bool SetWindowRect(const VXRect& rc, UINT nFlags) const;

private:
    EKind m_eKind = None;
    void* m_pValue = nullptr;
    mutable std::unique_ptr<VXBasicWnd> m_spWrapper;

    void SetKindValue(EKind eKind, void* pValue);
};

// References in insertion order, growing as the program's shared array does; elements out of
// range read as a given default.
class VXWndRefArray {
public:
    int GetCount() const { return m_a.GetCount(); }
    int Add(const VXWndRef& ref);
    // Grows the array with empty references when nIndex is past the end.
    void SetAt(int nIndex, const VXWndRef& ref);
    VXWndRef GetAt(int nIndex, const VXWndRef& refDefault = VXWndRef()) const;
    void RemoveAt(int nIndex);
    void RemoveAll();
    int Find(const VXWndRef& ref) const;

private:
    CDynArray<VXWndRef> m_a;
};

struct SVXWndRefKeyTraits {
    static uint32_t Hash(const VXWndRef& ref)
    {
        return uint32_t(reinterpret_cast<uintptr_t>(ref.GetValue()) >> 3) ^ uint32_t(ref.GetKind());
    }
    static bool Equal(const VXWndRef& a, const VXWndRef& b) { return a == b; }
};

// A chained hash map from a reference to one value pointer (owned when asked), growing as the
// program's shared hash table does.
template <typename T>
class VXWndRefMap {
public:
    explicit VXWndRefMap(EOwnership eOwnership = EOwnership::NotOwned) : m_table(1, eOwnership) {}

    bool Lookup(const VXWndRef& key, T*& pValue) const
    {
        auto* pNode = m_table.Find(key);
        if (!pNode)
            return false;
        pValue = pNode->m_value;
        return true;
    }
    // Inserts when missing (true). A present key keeps its value (false) unless bReplace,
    // which releases the old value (deleted when owned) and stores the new one (true).
    bool SetAt(const VXWndRef& key, T* pValue, bool bReplace)
    {
        if (m_table.Contains(key) && !bReplace)
            return false;
        m_table.SetAt(key, pValue);
        return true;
    }
    bool RemoveKey(const VXWndRef& key) { return m_table.RemoveKey(key); }
    void RemoveAll() { m_table.RemoveAll(); }
    int GetCount() const { return m_table.GetCount(); }

private:
    CHashTable<VXWndRef, T*, SVXWndRefKeyTraits> m_table;
};
