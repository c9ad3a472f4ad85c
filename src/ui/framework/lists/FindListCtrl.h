#pragma once
// VXFindListCtrl: the list level that searches the items for a text, moving the selection to
// the next or previous match (wrapping once at the ends) or selecting every match, and that
// can show a find bar along the bottom of the list ("Find:", "Find Next (F3)", "Find
// Previous", "Find All" and a status text). The bar comes and goes with the next layout after
// findActive changes.
// Thread: the UI thread.

#include "core/WStringArray.h"
#include "ui/framework/ContainerWnd.h"
#include "ui/framework/lists/ToolTipListCtrl.h"

class VXButton;
class VXEdit;
class VXStatic;
class VXFindListCtrl;

class VXFindBar : public VXContainerWnd {
public:
    static constexpr int c_nEditWidth = 220;
    static constexpr int c_nEditAdvance = 228;

    explicit VXFindBar(VXFindListCtrl& list) : m_list(list) {}
    const char* GetTypeName() const override { return "VXFindBar"; }

    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    void OnClose();
    void OnFindNext();
    void OnFindPrevious();
    void OnFindAll();
    void OnFindTextChanged();

    void SetStatus(const CWString& strText);
    CWString GetStatus() const;
    VXEdit* GetEdit() const { return m_pEdit; }
    static int GetBarHeight();

private:
    VXFindListCtrl& m_list;
    VXButton* m_pClose = nullptr;
    VXEdit* m_pEdit = nullptr;
    VXStatic* m_pLabel = nullptr;
    VXButton* m_pNext = nullptr;
    VXButton* m_pPrevious = nullptr;
    VXButton* m_pAll = nullptr;
    VXStatic* m_pStatus = nullptr;
};

class VXFindListCtrl : public VXToolTipListCtrl {
public:
    // FindIn modes.
    static constexpr int c_nFindTyped = 0;
    static constexpr int c_nFindNext = 1;
    static constexpr int c_nFindPrevious = 2;
    static constexpr int c_nFindAll = 3;

    ~VXFindListCtrl() override;
    const char* GetTypeName() const override { return "VXFindListCtrl"; }

    virtual void SplitFindText(const CWString& strText, CWStringArray& words);
    virtual int ItemMatches(VXViewItem* pItem, const CWString& strText);
    virtual int OnFindDone() { return 1; }

    int LayoutHeader(VXRect& rcArea) override;
    void OnDestroying() override;

    int FindIn(int nMode);
    VXViewItem* FindStep(VXViewItem* pItem, int nMode, int& bWrapped);
    // The text as markup with the find words in bold; the text itself is escaped, so "<"
    // and "&" in a title show as themselves.
    CWString MarkFindWords(const CWString& strText) const;
    VXFindBar* GetFindBar() const { return m_spFindBar.get(); }
    const CWStringArray& GetFindWords() const { return findWords; }

    int findActive = 0;
    CWString findText;
    CWStringArray findWords;

private:
    void DestroyFindBar();

    VXWndPtr<VXFindBar> m_spFindBar;
};
