#pragma once
// CPrintPreviewWnd ("Print Preview"): pages through a print job's sheets, each drawn whole at
// 150 dots per inch on a grey page view, with "Print", "Cancel", "Setup", "<<" and ">>" and the
// label "Page n of m" in a bar at the bottom. Its modal result is 1 after printing, 2 when
// nothing was printed.
// Thread: the UI thread.

#include <memory>

#include "ui/framework/DrawContext.h"
#include "ui/framework/kit/PopupWnd.h"

class CPrintJob;

inline constexpr int kPreviewPrinted = 1;
inline constexpr int kPreviewNotPrinted = 2;

// The preview's page view: one sheet image, whole and centred within a margin, on a grey
// background.
class CPrintPageView {
public:
    void SetRect(const VXRect& rc) { m_rc = rc; }
    const VXRect& GetRect() const { return m_rc; }
    // The sheet to render the page into, made on first use; one serves every page while the
    // paper stays the same.
    VXPaintImage& GetSheet();
    // No page: the background alone.
    void ClearSheet() { m_spSheet.reset(); }
    // Where the sheet is drawn; empty without a sheet or without room for it.
    VXRect GetSheetRect() const;
    void Paint(VXDrawContext& dc) const;

private:
    VXRect m_rc;
    std::unique_ptr<VXPaintImage> m_spSheet;
};

class CPrintPreviewWnd final : public VXPopupWnd {
public:
    static constexpr int c_nMargin = 8;
    static constexpr int c_nLabelWidth = 140;
    static constexpr int c_nPagingWidth = 40;

    explicit CPrintPreviewWnd(CPrintJob* pJob);
    ~CPrintPreviewWnd() override;
    const char* GetTypeName() const override { return "CPrintPreviewWnd"; }

    CWString GetTitle() override;
    VXSize GetIdealSize() override { return VXSize(800, 600); }
    VXSize GetMinTrackSize() override { return VXSize(520, 300); }
    bool IsResizable() override { return true; }
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    int GetPageIndex() const { return m_nPage; }
    CWString GetPageLabel() const;
    const CPrintPageView& GetPageView() const { return m_pageView; }
    // The commands of the buttons, for the kit's own tests.
    void OnPrint();
    void OnCancelPreview();
    void OnSetup();
    void MovePage(int nDelta);

protected:
    void OnClose() override;

private:
    void UpdatePage(bool bPaginate);
    void Finish(int nResult);

    CPrintJob* m_pJob;
    int m_nPage = 0;
    CPrintPageView m_pageView;
    VXWndRef m_refPrint;
    VXWndRef m_refCancel;
    VXWndRef m_refSetup;
    VXWndRef m_refPrevious;
    VXWndRef m_refNext;
    VXWndRef m_refLabel;
};
