#pragma once
// VXPropertyList: settings shown as rows grouped under headings. Owners add typed rows by
// path (groups and label joined by the separator, one backslash by default): check boxes,
// radio groups, drop-down choices, edit fields, check boxes with an edit field, commands,
// command lists and multiple choices, optionally bound to a settings provider; then they read
// the values back or let the list write them to the provider. User actions reach the parent
// as WM_VX_PROPERTYNOTIFY (wParam the code, lParam a BSTR with the row path that the list
// keeps until it is destroyed).
//
// Rulings:
// - Paths compare ignoring case everywhere (values, settings, kinds, labels, ranges).
// - Only edit rows (kinds 7 and 8) open a cell editor; a second click on another row does not.
// - Group headings at the top level are drawn in the list's top-level font at weight 600;
//   nested headings use the item font.
// - The choice menus go through menuTracker, so owners and tests can stand in for the user.
// Thread: the UI thread.

#include <functional>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/com/Bstr.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/lists/TreeListCtrl.h"

// The property list's notice to its parent.
inline constexpr UINT WM_VX_PROPERTYNOTIFY = 0x88A4;
inline constexpr int kVXPropertyNoticeCommand = 1;
inline constexpr int kVXPropertyNoticeEdited = 3;
inline constexpr int kVXPropertyNoticeChanged = 4;
inline constexpr int kVXPropertyNoticeCommandListEntry = 5;
inline constexpr int kVXPropertyNoticeEditorOpening = 6; // sent, not posted

// Row kinds (the low byte of a row's data word; bits 8-15 hold a radio option's number).
enum EVXPropertyRowKind : int {
    eVXPropertyGroup = 1,
    eVXPropertyCheck = 2,
    eVXPropertyRadioOption = 3,
    eVXPropertyRadioGroup = 4,
    eVXPropertyCommand = 5,
    eVXPropertyChoice = 6,
    eVXPropertyEdit = 7,
    eVXPropertyCheckEdit = 8,
    eVXPropertyCommandList = 9,
    eVXPropertyMultiSelect = 10,
};

// The settings an owning page binds rows to; its storage is the owner's.
class IVXPropertySettings {
public:
    virtual ~IVXPropertySettings() = default;
    virtual CWString GetSettingText(int nId) = 0;
    virtual int GetSettingInt(int nId) = 0;
    virtual void SetSettingInt(int nId, int nValue) = 0;
    virtual void SetSettingText(int nId, const CWString& strValue) = 0;
};

struct CVXPropertyPathLess {
    bool operator()(const CWString& a, const CWString& b) const { return a.CompareNoCase(b) < 0; }
};

class VXPropertyList : public VXTreeListCtrl, public VXMenuHandler {
public:
    // A choice menu does not reopen this soon after the last one closed.
    static constexpr uint64_t c_nMenuReopenMs = 300;
    static constexpr int c_nFirstMenuId = 1000;
    // A label that makes a drop-down choice show only its choice.
    static constexpr const char16_t* c_pszNoLabel = u"$$$value_with_no_label$$$";

    VXPropertyList();
    ~VXPropertyList() override;
    const char* GetTypeName() const override { return "VXPropertyList"; }

    // ---- Adding rows (each returns 1; without a window only kind and value are stored)
    int AddRow(const CWString& strKind, const CWString& strPath, const CWString& strValue,
               VXViewItem* pInsertAfter = nullptr, int bDropDown = 0);
    int AddEditRow(const CWString& strPath, const CWString& strValue);
    int AddNumberEditRow(const CWString& strPath, int nValue, int nMinimum, int nMaximum);
    int AddCheckEditRow(const CWString& strPath, int bChecked, const CWString& strText);
    int AddCheckEditSettingRow(const CWString& strPath, int nSettingId, int bDefaultChecked);
    int AddCommandRow(const CWString& strPath);
    int AddCommandListRow(const CWString& strPath, const CWString& strChoices, VXViewItem* pInsertAfter = nullptr);
    int AddMultiSelectRow(const CWString& strPath, const CWStringArray& aChoices, const CWStringArray& aChosen);
    int AddNumberRow(const CWString& strPath, int nValue, const CWString& strKind, VXViewItem* pInsertAfter = nullptr,
                     int bDropDown = 0);
    int AddChoiceSettingRow(const CWString& strPath, int nSettingId, const CWString& strChoices,
                            VXViewItem* pInsertAfter = nullptr, int bDropDown = 1);
    // The innermost group of the path's leading components (all but nTrailing), made where
    // missing; the root when there is none; null without a window.
    VXViewItem* AddGroupRows(const CWString& strPath, int nTrailing, VXViewItem* pInsertAfter = nullptr);

    // ---- Values
    int GetRowValueText(const CWString& strPath, CWString& strValue, int bChoiceText = 0) const;
    int GetRowValueNumber(const CWString& strPath) const;
    int GetCheckEditValue(const CWString& strPath, int& bChecked, CWString& strText) const;
    void SetRowValueText(const CWString& strPath, const CWString& strValue, int bRefresh = 1);
    void SetRowValueNumber(const CWString& strPath, int nValue, int bRefresh = 1);
    void SetRowRange(const CWString& strPath, int nMinimum, int nMaximum);
    void SetRowLabel(const CWString& strPath, const CWString& strLabel);
    VXViewItem* FindRowByPath(const CWString& strPath) const;
    void SaveBoundSettings();
    void ClearRows();
    void RemoveEmptyGroups();
    void LoadRows(const CWStringArray* pExpand, const CWStringArray* pCollapse);
    void RefreshRows();

    void SetSettings(IVXPropertySettings* pSettings) { m_pSettings = pSettings; }
    void SetSeparator(const CWString& strSeparator) { m_strSeparator = strSeparator; }
    const CWString& GetSeparator() const { return m_strSeparator; }
    static int GetRowKind(const VXViewItem* pItem) { return pItem ? static_cast<int>(pItem->m_nData & 0xFF) : 0; }
    CWString GetRowPath(const VXViewItem* pItem) const;
    CWString GetDisplayText(VXViewItem* pItem) const;
    static int GetRowImage(int nKind, int nOption, const CWString& strValue, const CWString& strGroupValue);

    // ---- Overridden levels
    int HandleKey(UINT nKey, int bIsChar) override;
    int OnItemClick(VXViewItem* pItem, VXPoint pt) override;
    int CanEdit(const VXItemList& items, int nColumn) override;
    CWString GetEditText(VXViewItem* pItem, int nColumn) override;
    VXWndPtr<VXEditFrame> CreateEditor(const VXItemList& items, int nColumn) override;
    int CommitEdit(const VXItemList& items, int nColumn, const CWString& strText) override;
    VXViewItem* NewItem(VXViewItem* pParentHint) override;
    int OnItemExpanded(VXViewItem* pItem, int bExpand) override;
    void OnItemRemoved(VXViewItem* pItem) override;
    int DeleteAllItems() override;
    // The multiple-choice menu's items toggle in the open selection.
    void Populate(VXMenuResult& result) override;
    void OnItemToggled(VXMenuItem* pItem) override;

    // Runs a built choice menu at the anchor (screen) and answers the chosen id (-1: none).
    std::function<int(VXMenu&, const VXRect&)> menuTracker;
    // Set by the parent while it handles notice 6 to supply its own editor.
    VXWndPtr<VXEditFrame> customEditor;
    uint64_t GetLastMenuTime() const { return m_nLastMenuTime; }
    int GetSentTextCount() const { return static_cast<int>(m_abstrSent.size()); }

protected:
    void OnDestroying() override;

private:
    // The row action of a click at a client point; bOnImage tells that it hit the image.
    int RunRowAction(VXViewItem* pItem, bool bOnImage);
    void RunChoiceMenu(VXViewItem* pItem, const CWString& strPath, int nKind);
    void Notify(int nCode, const CWString& strPath);
    CWStringArray GetChoices(const CWString& strPath) const;
    CWString GetValue(const CWString& strPath) const;
    CWString LastComponent(const CWString& strPath) const;
    VXRect GetRowScreenRect(VXViewItem* pItem);
    void SetRow(VXViewItem* pItem, int nKind, const CWString& strPath);

    std::map<CWString, CWString, CVXPropertyPathLess> m_mapValues;
    std::map<CWString, int, CVXPropertyPathLess> m_mapSettingIds;
    std::map<CWString, CWString, CVXPropertyPathLess> m_mapKinds;
    std::unordered_map<const VXViewItem*, CWString> m_mapPaths;
    std::map<CWString, int, CVXPropertyPathLess> m_mapMinimums;
    std::map<CWString, int, CVXPropertyPathLess> m_mapMaximums;
    std::map<CWString, CWString, CVXPropertyPathLess> m_mapLabels;
    uint64_t m_nLastMenuTime = 0;
    bool m_bHadMenu = false;
    IVXPropertySettings* m_pSettings = nullptr;
    CWString m_strEditText;
    std::vector<BSTR> m_abstrSent;
    CWString m_strSeparator{u"\\"};
    int m_bAddingGroups = 0;
    // While LoadRows expands the groups: it refreshes the rows once at its end.
    bool m_bExpandingForLoad = false;
    CWStringArray* m_pOpenSelection = nullptr;
    HIMAGELIST m_hOptionsImages = nullptr;
};
