#pragma once
// CViewSchemeItemDlg: the "View Scheme Item" dialog, which edits one category of a view scheme:
// its kind (library field, file path, playlist group, expression, search list), the value the
// kind needs, and how its values are sorted, matched and grouped. Each kind has a page that
// lives only while its kind is chosen; switching the kind keeps sorting, matching and grouping
// and starts the new page from empty texts.
// SViewSchemeItem is the category being edited, in the terms of the dialog (matching is the
// category's prefix flag); the dialog turns it back into a category on request.
// Rulings:
// - A category whose sort is none of the offered ones keeps it as a "(Custom)" entry, so OK
//   without touching Sorting does not lose it.
// - A path typed or browsed in the path page saves the dialog; the page itself stays.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "ui/framework/kit/FrameDlg.h"
#include "ui/framework/lists/ListEditor.h"

inline constexpr int kViewSchemeItemWidth = 640;
inline constexpr int kViewSchemeItemBandHeight = 240;
inline constexpr int kMaxSchemeItemGroupSize = 100000;

struct SViewSchemeItem {
    int nKind = 0;
    CWString strValue; // the field's internal name (kind 0), the expression (kind 4)
    CWString strExtra; // the path (1), the playlist group's ID (2), the display name (4, 5)
    bool bGrouping = false;
    int nGroupSize = 1;
    int nMatching = 0;
    CWString strSort; // a column-array text
    CWStringArray aNames;
    CWStringArray aRules;
};

SViewSchemeItem SchemeItemFromCategory(const CBrowserCategory& category);
std::unique_ptr<CBrowserCategory> CategoryFromSchemeItem(HVDB* pLibrary, const SViewSchemeItem& item);
// A Grouping Size text as a size of 1 to 100,000; 1 for anything that is no number.
int ParseSchemeItemGroupSize(const CWString& strText);

// Edits a search of a search list: its name and rules; false when cancelled. Tests put their own.
using FSchemeSearchEditor = std::function<bool(HWND hOwner, CWString& strName, CWString& strRules)>;
void SetSchemeSearchEditor(FSchemeSearchEditor fnEditor);

class CViewSchemeItemDlg;

// A kind's page: a control container inside the dialog's page box.
class CViewSchemeItemPage : public VXContainerWnd {
public:
    CViewSchemeItemPage(CViewSchemeItemDlg& dialog, int nKind) : m_dialog(dialog), m_nKind(nKind) {}
    const char* GetTypeName() const override { return "CViewSchemeItemPage"; }
    bool CreatePage(const VXWndRef& refParent);
    int GetKind() const { return m_nKind; }

    virtual VXWndRef GetWindowRef() { return VXWndRef::FromWnd(this); }
    virtual void Load(const SViewSchemeItem& item) = 0;
    virtual void Save(SViewSchemeItem& item) = 0;

protected:
    CViewSchemeItemDlg& m_dialog;
    int m_nKind;
};

class CViewSchemeItemDlg : public VXSimpleFrameDlg {
public:
    // pCategory null: a new category (a library field).
    CViewSchemeItemDlg(HVDB* pLibrary, const CBrowserCategory* pCategory, uint32_t nMediaMask);
    ~CViewSchemeItemDlg() override;
    const char* GetTypeName() const override { return "CViewSchemeItemDlg"; }

    // 1 for OK.
    int DoModal(const VXWndRef& refOwner);
    // The edited category, a copy.
    std::unique_ptr<CBrowserCategory> GetCategory() const;
    const SViewSchemeItem& GetItem() const { return m_item; }

    CWString GetTitle() override;
    int GetContentWidth() override { return kViewSchemeItemWidth; }
    void InitDialog() override;
    void LayoutContent(VXLayoutRect& area) override;
    void OnOK() override;

    // Reads the controls into the item (the kind from the radio group).
    void Save();
    // Shows the item: the kind's page, the settings and the enabled states.
    void Load();
    void UpdateEnabledStates();
    // The radio group's choice of the kind, as a click does.
    void ChooseKind(int nKind);

    HVDB* GetLibrary() const { return m_pLibrary; }
    uint32_t GetMediaMask() const { return m_nMediaMask; }
    bool IsLoading() const { return m_bLoading; }
    CViewSchemeItemPage* GetPage() const { return m_spPage.get(); }
    HWND GetSortingBox() const { return m_sorting.GetHwnd(); }
    HWND GetMatchingBox() const { return m_matching.GetHwnd(); }
    HWND GetGroupingCheck() const { return m_grouping.GetHwnd(); }
    HWND GetGroupSizeEdit() const { return m_groupSize.GetHwnd(); }
    HWND GetKindButton(int nKind) const;
    const CWStringArray& GetSortingNames() const { return m_aSortNames; }

private:
    int CheckedKind() const;
    void PlacePage();

    HVDB* m_pLibrary;
    uint32_t m_nMediaMask;
    SViewSchemeItem m_item;
    std::vector<std::pair<int, VXWndRef>> m_aKindButtons;
    VXWndRef m_pageBox;
    VXRect m_rcPage;
    VXWndRef m_sorting;
    VXWndRef m_matching;
    VXWndRef m_grouping;
    VXWndRef m_groupSize;
    std::vector<VXWndRef> m_aLabels;
    VXWndPtr<CViewSchemeItemPage> m_spPage;
    CWStringArray m_aSortNames;
    CWStringArray m_aSortTexts;
    bool m_bLoading = false;
};

// The category editor of the panes and the view options knows the dialog by this name.
using CCategoryEditDlg = CViewSchemeItemDlg;
