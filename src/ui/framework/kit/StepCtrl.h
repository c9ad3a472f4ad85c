#pragma once
// VXStepCtrl: a composite control that edits one number within a range, in four modes:
// 0 value label, horizontal trackbar and "Reset"; 1 value label with step-up and step-down
// buttons; 2 heading, "Reset", value label and a vertical trackbar (top = maximum);
// 3 caption, edit and step buttons. Values are clamped to the range and shown as a rounded
// integer, a signed factor ("+1.50x"), or through the owner's format (with or without a
// separate sign). Every change the user makes is posted to the parent as WM_VX_STEPNOTIFY.
// Thread: the UI thread.

#include "ui/framework/ContainerWnd.h"

class VXStepCtrl : public VXContainerWnd {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Control Class";
    static constexpr int c_nStepColumn = 20;

    enum EFormat { FormatInteger = 0, FormatFactor = 1, FormatCustom = 2, FormatSignCustom = 3 };

    const char* GetTypeName() const override { return "VXStepCtrl"; }

    // The window under the parent with the mode's children; null when it could not be made.
    HWND Create(int nMode, const VXWndRef& refParent);
    // Clamped; nothing unless it changed or bForce; posts the notice when bNotify.
    void SetValue(bool bNotify, bool bForce, double dValue);
    // The text the value shows with now.
    CWString FormatValue() const;
    void Refresh(bool bMoveTrackbar);
    void OnReset() { SetValue(true, false, resetValue); }
    void OnStepUp() { SetValue(true, false, value + step); }
    void OnStepDown() { SetValue(true, false, value - step); }

    bool EnableWindow(bool bEnable) override;
    VXSize GetIdealSize() override;
    void OnCreateChildren() override;
    void LayoutChildren(VXLayoutRect& area) override;

    VXWndRef heading;
    VXWndRef valueLabel;
    VXWndRef edit;
    VXWndRef trackbar;
    VXWndRef resetButton;
    VXWndRef stepUpButton;
    VXWndRef stepDownButton;
    int mode = -1;
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 100.0;
    double resetValue = 0.0;
    double step = 1.0;
    int displayFormat = FormatInteger;
    CWString format;
    CWString disabledText;
    CWString headingText;
    int trackbarPositions = 100;
    bool updating = false;

protected:
    void OnVScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar) override;
    void OnHScroll(UINT nCode, UINT nPosition, const VXWndRef& refScrollBar) override;
    void OnEditNotify(VXMessageWnd* pSender, UINT nCode) override;

private:
    void OnScroll();
    void PostNotice();
    void RestoreEditCaret();
    void AddStepButtons();
    void PlaceStepColumn(VXLayoutRect& area);
};

// A mode-3 step control made under the container and handed to it.
VXStepCtrl* AddStepControl(VXContainerWnd& container);
