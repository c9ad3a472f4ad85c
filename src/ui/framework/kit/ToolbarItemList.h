#pragma once
// VXToolbarItem and VXToolbarItemList: the entries of one toolbar and their stored layout
// under "HVBars\<settings name>" ("HVBar Version", "Text Mode", "0", "1", ... one counted-token
// text per entry). The list knows nothing of commands: availability, texts, defaults and
// mnemonic bindings are asked of its owner, the toolbar window.
// Thread: the UI thread.

#include "core/DynArray.h"
#include "core/WString.h"
#include "ui/framework/Geometry.h"

class VXToolbarWnd;

// Entry types (stored as numbers).
enum EVXToolbarItemType : int {
    ItemMenu = 0,
    ItemSeparator = 1,
    ItemCommand = 2,
    ItemMenuButton = 3,
    ItemOverflow = 4,
    ItemText = 5,
};

// Toolbar kinds: they select the stored layout.
enum EVXToolbarKind : int {
    BarKindTop = 0,
    BarKindBottom = 1,
    BarKindViewNavigation = 2,
    BarKindCatalogue = 3,
    BarKindPath = 4,
};

// Entry flags.
inline constexpr DWORD kToolbarItemNoOverflowMenu = 0x1;
inline constexpr DWORD kToolbarItemCompact = 0x2;
inline constexpr DWORD kToolbarItemLink = 0x4;
// Entry state bits (the owner's answer for command buttons).
inline constexpr DWORD kToolbarStateUnavailable = 0x2;
inline constexpr DWORD kToolbarStateChecked = 0x4;

inline constexpr char16_t kToolbarStoreKey[] = u"HVBars";
inline constexpr char16_t kToolbarVersionValue[] = u"HVBar Version";
inline constexpr char16_t kToolbarTextModeValue[] = u"Text Mode";

struct VXToolbarItem {
    VXToolbarItem() = default;
    VXToolbarItem(int nType, int nCommand, const CWString& strParameter, int nIcon, const CWString& strLabel,
                  const CWString& strTooltip, DWORD dwFlags);

    // Menu titles, menu buttons and the chevron open a menu.
    bool IsMenuEntry() const { return m_nType == ItemMenu || m_nType == ItemMenuButton || m_nType == ItemOverflow; }
    bool IsShown() const { return !m_rect.IsRectEmpty(); }
    int GetParameterValue() const;

    // The stored text: counted tokens of format version 1, type, label, command, parameter,
    // icon and flags.
    CWString ToStoredText() const;
    // Reads a stored text over this entry; false (entry unchanged) when it is not of format 1.
    bool ParseStoredText(const CWString& strText);

    int m_nType = ItemSeparator;
    CWString m_strLabel;
    int m_nCommand = -1;
    CWString m_strParameter;
    int m_nIcon = -1;
    DWORD m_dwFlags = 0;
    VXRect m_rect;
    CWString m_strTooltip;
    DWORD m_dwState = 0;
};

// The settings name of a kind ("Top", "Bottom"; empty for kinds that are never stored).
CWString GetToolbarKindName(int nKind);
// Kind 4 shows labels; unnamed kinds none; else the stored "Text Mode" (default 0).
int ReadToolbarTextMode(int nKind);
void WriteToolbarTextMode(int nKind, int nMode);

class VXToolbarItemList : public CDynArray<VXToolbarItem> {
public:
    explicit VXToolbarItemList(VXToolbarWnd* pOwner) : m_pOwner(pOwner) {}
    VXToolbarItemList(const VXToolbarItemList&) = default;
    VXToolbarItemList& operator=(const VXToolbarItemList&) = default;
    virtual ~VXToolbarItemList() = default;

    VXToolbarWnd* GetOwner() const { return m_pOwner; }

    // From the store, or the defaults when the owner has no settings name or the stored
    // version differs from the owner's (the defaults are then saved).
    void Load(int nKind);
    // Replaces the stored layout in one commit; nothing for an owner without settings name.
    bool Save(int nKind);
    virtual void LoadDefaults(int nKind);

    // Drops entries the owner no longer offers (last to first), then recomputes texts first
    // to last so mnemonics follow the bar order.
    void Validate();
    void UpdateItemTexts(int nIndex);
    // The label with "&" before the first character not yet used as a mnemonic; binds it.
    void AssignMnemonic(const CWString& strLabel, CWString& strOut, int nKey);

    // Same type, command and (ordinally) parameter; -1 when none.
    int Find(const VXToolbarItem& item) const;
    void RemoveAt(int nIndex);
    // Removes every chevron.
    void RemoveOverflowItems();

private:
    VXToolbarWnd* m_pOwner;
    CWString m_strUsedMnemonics;
};
