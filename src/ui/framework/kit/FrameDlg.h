#pragma once
// VXFrameDlg: the kit's standard dialog, a popup with a bar of push buttons at the bottom
// (OK or Done, Cancel, optionally Help and a fourth button at the left end), a separator line
// above it and 8 px margins; the dialog's own controls take the rest. Buttons are at least
// 75 x 23 and all as large as the largest text needs. Closing the window counts as Cancel, or
// as OK in single-button mode, where the first button reads "Done".
// VXSimpleFrameDlg: content laid out from the top of a fixed-width area (400 px by default)
// whose height decides the dialog's ideal height.
// Thread: the UI thread.

#include <unordered_map>

#include "ui/framework/kit/PopupWnd.h"

class VXFrameDlg : public VXPopupWnd {
public:
    static constexpr int c_nMargin = 8;
    static constexpr int c_nMinButtonWidth = 75;
    static constexpr int c_nMinButtonHeight = 23;
    static constexpr int c_nHelpId = 9;
    static constexpr int c_nLeftId = 100;

    const char* GetTypeName() const override { return "VXFrameDlg"; }

    virtual bool HasCancelButton() { return !singleButton; }
    virtual bool HasHelpButton() { return false; }
    virtual bool HasLeftButton() { return false; }
    virtual bool HasSeparatorLine() { return true; }
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnHelp() {}
    virtual void OnLeftButton() {}
    virtual void InitDialog();
    // Places the buttons and the separator; the area's remaining part is left for the content.
    virtual void LayoutFrame(VXLayoutRect& area);

    void OnCreateChildren() override { InitDialog(); }
    void LayoutChildren(VXLayoutRect& area) override { LayoutFrame(area); }
    VXSize ClientToWindowSize(const VXSize& sizeClient, bool bScrollBars) override;

    // A text replacing a button's default (ids 1, 2, 9 Help, 100 left); set before creation.
    void SetButtonText(int nId, const CWString& strText) { buttonTexts[nId] = strText; }
    void SetButtonTexts();
    // The client area inside the margins and above the button bar.
    void GetClientArea(VXLayoutRect& area);

    VXWndRef separatorLine;
    VXWndRef firstButton;
    VXWndRef cancelButton;
    VXWndRef helpButton;
    VXWndRef leftButton;
    std::unordered_map<int, CWString> buttonTexts;
    bool singleButton = false;

protected:
    void OnClose() override;
    // The common button size: the skin's frame size, at least 75 x 23, widened by the texts.
    VXSize GetButtonSize();
};

class VXSimpleFrameDlg : public VXFrameDlg {
public:
    const char* GetTypeName() const override { return "VXSimpleFrameDlg"; }
    // Cuts the dialog's controls off the top of the area.
    virtual void LayoutContent(VXLayoutRect& area) = 0;
    virtual int GetContentWidth() { return 400; }
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
};
