#pragma once
// CJobProgressPage: what the progress pages share: a progress control above a title line, a
// status line and a row with a "Details" link and a Cancel/Close button, in the centred
// layout (block height: the title, the status and a page's own extra), and the texts of
// the time left of a transfer.
// Thread: the UI thread.

#include <cstdint>

#include "core/WString.h"
#include "ui/main/actionwindow/ActionWindowPageInterface.h"

class CSkinButtonItem;
class CSkinTextItem;

inline constexpr int kJobPageMargin = 8;
inline constexpr int kJobBarHeight = 20;
inline constexpr int kJobButtonHeight = 30;
inline constexpr int kJobButtonWidth = 75;

// The button's width: 75, or W/2 - 8 in a page narrower than 166.
int ProgressButtonWidth(int nWidth);
// "Working..." without an estimate, else the minutes or hours left; the rate, when known,
// follows as " (%.1f MB/sec)".
CWString TransferTimeText(long long nRemainingMs, double dBytesPerSecond);
// A status text whose first "%" is followed by words shows them on a second line.
CWString BreakAfterPercent(const CWString& strText);

class CJobProgressPage : public CActionWindowPageBase {
public:
    static constexpr int kProgressControlId = 1000;
    // A job may report a thousand times a second: the page repaints at most every 33 ms.
    static constexpr UINT_PTR kRepaintTimer = 9;
    static constexpr uint64_t kRepaintMs = 33;
    enum EItem { ItemTitle = 0, ItemStatus = 1, ItemDetails = 2, ItemButton = 3 };

    // nBlockExtra: the block's height besides the title and the status (90 or 98).
    CJobProgressPage(CActionWindowPane& pane, const CWString& strCaption, int nBlockExtra);

    HWND Create(const VXWndRef& refParent) override;
    int GetPreferredHeight() override;
    void LayoutChildren(VXLayoutRect& area) override;

    CSkinTextItem* GetTitleItem() const { return m_pTitle; }
    CSkinTextItem* GetStatusItem() const { return m_pStatus; }
    CSkinTextItem* GetDetailsItem() const { return m_pDetails; }
    CSkinButtonItem* GetButton() const { return m_pButton; }
    int GetBarPosition() const;
    const CWString& GetCaption() const { return m_strCaption; }
    CWString GetButtonText() const;
    // How often the page asked for a repaint.
    int GetRepaintCount() const { return m_nRepaints; }

protected:
    const VXWndRef& GetBar() const { return m_progress; }
    int TextHeight(CSkinTextItem* pItem) const;
    void SetBarPosition(int nPercent);
    void SetTitleText(const CWString& strText);
    void SetStatusText(const CWString& strText);
    void SetButtonText(const CWString& strText);
    // The translated fixed title while the pane is expanded, else the caption.
    void TitleByExpansion(const CWString& strFixed, CWString& strTitle);
    bool IsExpandedHere() const;
    // The page and its pane repaint now, or when the repaint interval is over.
    void Repaint();
    void OnTimer(UINT_PTR nId) override;

    CWString m_strCaption;

private:
    void RepaintNow();

    int m_nBlockExtra;
    int m_nBarPosition = 0;
    uint64_t m_nLastRepaint = 0;
    bool m_bRepaintPending = false;
    int m_nRepaints = 0;
    CSkinTextItem* m_pTitle = nullptr;
    CSkinTextItem* m_pStatus = nullptr;
    CSkinTextItem* m_pDetails = nullptr;
    CSkinButtonItem* m_pButton = nullptr;
    VXWndRef m_progress;
};
