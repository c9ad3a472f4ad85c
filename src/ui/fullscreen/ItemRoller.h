#pragma once
// The full-screen interface's menu roller: CDivantaEntry is one menu entry, held by value;
// CDivantaRollerItem is an item of any roller; CDivantaItemRollerItem keeps its own copy of
// the entry it shows; CDivantaItemRoller builds one such item per entry and hands the copy
// back when its item is activated.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "ui/framework/Geometry.h"

class CDivantaEntry {
public:
    CDivantaEntry() = default;
    CDivantaEntry(int nKind, const CWString& strName, uint32_t nFlags, int nValue, const CWString& strText)
        : m_nKind(nKind), m_strName(strName), m_nFlags(nFlags), m_nValue(nValue), m_strText(strText)
    {
    }
    CDivantaEntry(const CDivantaEntry&) = default;
    CDivantaEntry& operator=(const CDivantaEntry&) = default;
    virtual ~CDivantaEntry() = default;

    virtual CWString GetName() const { return m_strName; }

    int m_nKind = 0;
    CWString m_strName;
    uint32_t m_nFlags = 0;
    int m_nValue = 0;
    CWString m_strText;
};

class CDivantaRollerItem {
public:
    CDivantaRollerItem(int nKind, const CWString& strCaption) : m_nKind(nKind), m_strCaption(strCaption) {}
    virtual ~CDivantaRollerItem() = default;

    virtual const char16_t* GetClassName() const { return u"CDivantaRollerItem"; }

    int m_nKind;
    CWString m_strCaption;
    VXRect m_rect;
};

class CDivantaItemRollerItem final : public CDivantaRollerItem {
public:
    explicit CDivantaItemRollerItem(const CDivantaEntry& entry) : CDivantaRollerItem(0, entry.GetName()), m_entry(entry)
    {
    }

    const char16_t* GetClassName() const override { return u"CDivantaItemRollerItem"; }
    const CDivantaEntry& GetEntry() const { return m_entry; }

private:
    CDivantaEntry m_entry;
};

using CDivantaRollerItems = std::vector<std::unique_ptr<CDivantaRollerItem>>;

class CDivantaItemRoller {
public:
    virtual ~CDivantaItemRoller() = default;

    // Appends one item per entry, in order; the current index ends inside the entries (0 for none).
    void FillItems(CDivantaRollerItems& aItems, int& nCurrent);
    // Only the roller's own items are menu entries; the exact class name tells them.
    void ActivateItem(const CDivantaRollerItem& item);

protected:
    virtual void GetEntries(std::vector<CDivantaEntry>& aEntries, int& nCurrent) = 0;
    virtual void OnEntry(CDivantaEntry entry, const VXRect& rect) = 0;
};
