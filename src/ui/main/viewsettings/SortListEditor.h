#pragma once
// CSortListEditor: the panel that edits a list's sort: the sort's columns, one per row as
// "Name (a-z)" or "Name (z-a)", with "Add..." (a field or the list's own order, ascending or
// descending), "Remove", "Preset", "Move Up" and "Move Down". OK hands the sort to the list's
// settings and, with a place attached, saves them there and announces the change.
// Thread: the UI thread.

#include <memory>

#include "ui/framework/lists/ListEditor.h"

class CHVViewInfo;
class CListSettings;
class CSortInfo;

class CSortListEditor final : public VXListEditorHandler {
public:
    // The sort starts as the list's; the place may be null.
    CSortListEditor(CListSettings& list, CHVViewInfo* pViewInfo);
    ~CSortListEditor() override;
    CSortListEditor(const CSortListEditor&) = delete;
    CSortListEditor& operator=(const CSortListEditor&) = delete;

    static VXSize GetIdealSize() { return VXSize(260, 160); }
    // Makes the panel under the parent in the rectangle; nothing when it exists.
    bool Create(const VXWndRef& refParent, const VXRect& rc);
    void Destroy();
    // Hands the sort over (see above). 1.
    int OnOK();
    bool IsMenuOpen() const { return m_bMenuOpen; }
    CSortInfo& GetSort() const { return *m_spSort; }
    VXListEditor* GetEditor() const { return m_spEditor.get(); }

    // ---- VXListEditorHandler
    int GetCount(VXListEditor* pEditor) override;
    CWString GetText(VXListEditor* pEditor, int nIndex) override;
    bool Add(VXListEditor* pEditor, int nInsertIndex, const VXRect& rcAnchor, int& nNewIndex) override;
    bool Remove(VXListEditor* pEditor, int nIndex, const VXRect& rcAnchor) override;
    bool Move(VXListEditor* pEditor, int nFrom, int nTo) override;
    bool Command(VXListEditor* pEditor, int nIndex, const CWString& strText, const VXRect& rcAnchor) override;

private:
    void Refill();

    CListSettings& m_list;
    CHVViewInfo* m_pViewInfo;
    std::unique_ptr<CSortInfo> m_spSort;
    VXWndPtr<VXListEditor> m_spEditor;
    bool m_bMenuOpen = false;
};
