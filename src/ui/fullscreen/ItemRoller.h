#pragma once
// The full-screen interface's menu roller: CDivantaEntry is one menu entry, held by value (a
// kind, a caption, flags, a kind's number and a kind's text value);
// CDivantaRollerItem is an item of any roller; CDivantaItemRollerItem keeps its own copy of
// the entry it shows; CDivantaItemRoller builds one such item per entry and hands the copy
// back when its item is activated.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "ui/framework/Geometry.h"

class CDivantaTheme;

// Entry kinds.
enum EDivantaEntryKind {
    eDivantaEntryAction = 1,
    eDivantaEntryView = 2,
    eDivantaEntryFile = 3,
    eDivantaEntryPlayingPosition = 4,
    eDivantaEntryList = 5,
    eDivantaEntryProgram = 6,
    eDivantaEntryPlugin = 7,
    eDivantaEntrySearch = 8,
    eDivantaEntryControls = 9,
    eDivantaEntryPluginCommand = 10,
    eDivantaEntryScreenAction = 11,
    eDivantaEntryCommand = 12,
};
// Flags: activating opens a level; marked.
inline constexpr uint32_t kDivantaEntryOpensLevel = 1;
inline constexpr uint32_t kDivantaEntryMarked = 2;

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
    // The caption as shown.
    virtual CWString GetText() const { return m_strName; }
    // Views, files and playing-list positions can be marked; 1 when the mark flipped.
    virtual int ToggleMark();
    bool IsMarkable() const { return m_nKind == 2 || m_nKind == 3 || m_nKind == 4; }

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
    // Non-zero when the entry did the work of its focus or its choice itself.
    virtual int OnFocused(CDivantaTheme* /*pTheme*/) { return 0; }
    virtual int OnChosen(CDivantaTheme* /*pTheme*/) { return 0; }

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
