#pragma once
// VXPathBarWnd: the toolbar that a view header shows as the path of its view: elements
// separated by " > ", each plain text, a link that runs something, or a link that drops a
// menu. The header owns it, fills it and, as its host, answers clicks and menus. It is never
// stored or customised and always draws its labels. A menu element opens its menu when the
// mouse rests on it (the kit's automatic menu).
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "ui/framework/DrawContext.h"
#include "ui/framework/kit/ToolbarWnd.h"

class VXPathBarWnd : public VXToolbarWnd {
public:
    VXPathBarWnd();
    ~VXPathBarWnd() override;

    const char* GetTypeName() const override { return "VXPathBarWnd"; }

    void AddPathElement(const CWString& strLabel, const CWString& strParameter, bool bLink, bool bHasMenu);
    void SetFirstElementText(const CWString& strText);
    void ClearPath();
    // Also makes the bar's own font: the default font at 120 % weight.
    void SetPathColors(COLORREF crText, COLORREF crHighlight);

    void GetTextColors(COLORREF& crText, COLORREF& crHighlight, COLORREF& crSelected) override;
    int GetIdealHeight() override;
    // The mark of the menu element under the point (null: none); the kit's automatic menu
    // hands it back to OnItemAutoMenu.
    VXSkinItem* ItemFromPoint(VXPoint pt) override;
    bool OnItemAutoMenu(VXSkinItem* pItem) override;

    const CWString& GetSeparatorText() const { return m_strSeparator; }

private:
    // The entry index a mark stands for; -1 for no mark of this bar.
    int IndexOfMark(const VXSkinItem* pItem) const;

    COLORREF m_crText = 0;
    COLORREF m_crHighlight = 0;
    CWString m_strSeparator;
    std::unique_ptr<CGdiObjectHolder> m_spBarFont;
    // One identity per entry for the kit's automatic menu, which compares items by address.
    std::vector<std::unique_ptr<VXSkinItem>> m_aMenuMarks;
};
