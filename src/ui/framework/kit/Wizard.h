#pragma once
// VXWizard: the kit's multi-page dialog: a white header band with the page's title (bold) and
// description, the current page, a separator and the buttons "< Back", "Next >" ("Finish" on
// the last page) and "Cancel". Pages are created when first shown; pages that do not apply
// are skipped in the direction of travel, and moving past the last page finishes (IDOK).
// VXWizardPage: one page; it decides its texts, whether it applies and may be left.
// Thread: the UI thread.

#include <climits>
#include <memory>
#include <vector>

#include "ui/framework/kit/PopupWnd.h"

class VXWizard;

class VXWizardPage : public VXContainerWnd {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Wizard Page Class";

    explicit VXWizardPage(VXWizard* pWizard) : wizard(pWizard) {}

    const char* GetTypeName() const override { return "VXWizardPage"; }

    virtual bool IsApplicable() { return true; }
    virtual bool CanLeaveBackward() { return true; }
    virtual bool CanLeaveForward() { return true; }
    virtual CWString GetTitle() { return CWString(); }
    virtual CWString GetDescription() { return CWString(); }
    virtual CWString GetBackText();
    // "Finish" on the wizard's last page, else "Next >".
    virtual CWString GetNextText();
    // False on the first page and for a page the wizard does not hold.
    virtual bool IsBackEnabled();
    virtual bool IsNextEnabled() { return true; }

    VXWizard* wizard;
};

class VXWizard : public VXPopupWnd {
public:
    static constexpr int c_nHeaderHeight = 60;
    static constexpr int c_nHeaderBlock = 68;
    static constexpr int c_nMargin = 8;
    static constexpr int c_nCancelGap = 16;
    static constexpr int c_nBackId = 0x3023;
    static constexpr int c_nNextId = 0x3024;

    VXWizard();
    ~VXWizard() override;

    const char* GetTypeName() const override { return "VXWizard"; }

    virtual void OnFinish();
    virtual void OnCancel();
    virtual VXSize GetPageSize() { return VXSize(500, 300); }

    void AddPage(VXWizardPage* pPage, bool bOwned);
    // -1: the current page; null out of range.
    VXWizardPage* GetPage(int nIndex);
    int GetPageCount() const { return static_cast<int>(pages.size()); }
    int GetPageIndex(const VXWizardPage* pPage) const;
    void GoBack();
    void GoNext();
    // 1 when the wizard moved (or finished), 0 when refused.
    int GoToPage(int nTarget, bool bRelayout);
    void UpdateButtons();

    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    VXSize ClientToWindowSize(const VXSize& sizeClient, bool bScrollBars) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    struct SPage {
        VXWizardPage* pPage;
        bool bOwned;
    };
    std::vector<SPage> pages;
    int currentPage = INT_MAX;
    VXWndRef backButton;
    VXWndRef nextButton;
    VXWndRef cancelButton;
    VXWndRef separatorLine;
    VXRect headerRect;
    CWString title;
    CWString description;

protected:
    void OnCommand(UINT nId) override;
    void OnClose() override { OnCancel(); }
};

// The television's wizard class knows its base by this name.
using VXWizardDlg = VXWizard;
