#pragma once
// CTooltipButton: a class-library push button with a kit tooltip and an optional owned icon.
// Its click reaches the parent only as a posted WM_COMMAND(id, 0), handled after the current
// message. With focus to parent set, the button hands the focus on to its parent.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/afx/Controls.h"
#include "ui/framework/ToolTipWnd.h"

class CTooltipButton : public CButton {
public:
    static constexpr int c_nToolTipDelayMs = 100;

    CTooltipButton();
    ~CTooltipButton() override;

    // Creates the tooltip on first use (for an existing button window).
    void SetTooltipText(const CWString& strText);
    const CWString& GetTooltipText() const { return m_strTooltip; }
    // The previous image; the new icon is owned from now on (the old owned one destroyed).
    HICON SetIcon(HICON hIcon);
    void SetFocusToParent(bool bFocusToParent) { m_bFocusToParent = bFocusToParent; }
    VXToolTipWnd* GetToolTip() const { return m_spToolTip.get(); }

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

private:
    void DestroyToolTip();

    VXWndPtr<VXToolTipWnd> m_spToolTip;
    CWString m_strTooltip;
    bool m_bOwnsIcon = false;
    HICON m_hIcon = nullptr;
    bool m_bFocusToParent = false;
};
