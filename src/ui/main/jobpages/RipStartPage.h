#pragma once
// CActionWindowPageStartRip: the "Rip Disc" pane's first page. It shows what a rip would take
// (the rip list's tracks: their album, or "Multiple CDs", and a summary; or a DVD), starts the
// rip with "Rip" and gives way to the DVD or CD rip progress page. With nothing to rip its
// title invites the user to insert a disc and click, which scans the drives again. Closing the
// pane empties the rip list.
// Thread: the UI thread.

#include "ui/main/jobpages/ProgressPage.h"

class CMediaInfoArray;

// "3 files (12:05)": the count with the noun and the total duration.
CWString RipSummaryText(const CMediaInfoArray& files);

class CActionWindowPageStartRip : public CActionWindowPageBase {
public:
    explicit CActionWindowPageStartRip(CActionWindowPane& pane);
    ~CActionWindowPageStartRip() override;

    const char* GetTypeName() const override { return "CActionWindowPageStartRip"; }
    CSkinTextItem* GetTitleItem() const { return m_pTitle; }
    CSkinTextItem* GetSummaryItem() const { return m_pSummary; }
    CSkinButtonItem* GetButton() const { return m_pButton; }
    CSkinTextItem* GetOptionsItem() const { return m_pOptions; }
    bool IsDVD() const { return m_bDVD; }

    HWND Create(const VXWndRef& refParent) override;
    int Update(int nReason) override;
    int Start() override;
    int GetPreferredHeight() override;
    void GetTitle(CWString& strTitle) override;
    int GetViewKind() override { return 19; }
    int ConfirmClose() override;

    // What a rip would take, after scanning the drives when bScanDisc is set.
    void UpdateRipState(bool bScanDisc);
    // The drive the rip reads: the DVD's, or the first queued track's folder; empty without.
    CWString GetRipSourceText();
    void LayoutChildren(VXLayoutRect& area) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    // The first paint tells the disc views, which then show the rip state.
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

private:
    void StartRip();

    bool m_bDVD = false;
    bool m_bPainted = false;
    CSkinTextItem* m_pTitle = nullptr;
    CSkinTextItem* m_pSummary = nullptr;
    CSkinButtonItem* m_pButton = nullptr;
    CSkinTextItem* m_pDetails = nullptr;
    CSkinTextItem* m_pOptions = nullptr;
};
