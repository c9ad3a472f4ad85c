#pragma once
// CViewTemplateList: the rows of the view templates dialog: every template of the two template
// folders that fits a view kind and media types, then "Empty View". Each row (CViewTemplateItem)
// is drawn 220 pixels high: the template's preview picture, then its bold name over its
// description. The list owns the loaded templates; its dialog owns the list box it fills.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "library/Forward.h"
#include "platform/base/WinTypes.h"
#include "system/modules/IToolsImage.h"
#include "ui/main/editors/SavedViewFile.h"

struct DRAWITEMSTRUCT;

// One row: the template it shows (null for "Empty View") and the template's preview picture
// (null for none).
struct CViewTemplateItem {
    const CSavedView* pView = nullptr;
    std::unique_ptr<CVXImage> spPicture;
};

class CViewTemplateList {
public:
    static constexpr int c_nRowHeight = 220;

    CViewTemplateList();
    ~CViewTemplateList();
    CViewTemplateList(const CViewTemplateList&) = delete;
    CViewTemplateList& operator=(const CViewTemplateList&) = delete;

    // Loads the templates that fit (media types 0: any) and makes the rows.
    void Load(HVDB* pLibrary, int nViewKind, uint32_t nMediaTypes);
    // Puts one string per row into the owner-drawn list box; the strings stay for keyboard
    // search and accessibility.
    void FillListBox(HWND hList) const;
    void DrawRow(const DRAWITEMSTRUCT& item) const;

    const std::vector<CSavedView>& GetTemplates() const { return m_aTemplates; }
    int GetCount() const { return static_cast<int>(m_aItems.size()); }
    // Null outside the rows.
    const CViewTemplateItem* GetItem(int nRow) const;

private:
    std::vector<CSavedView> m_aTemplates;
    std::vector<CViewTemplateItem> m_aItems;
};
