#pragma once
// VXStdControlWnd: kit wrappers of standard controls (combo box, push button, edit field,
// trackbar, progress bar) for dialogs that need a control the kit does not draw. The wrapper
// is a VXWnd bound to the control's handle after creation, so the control sits in a
// container's child list and answers the value query, while it keeps its own class procedure
// (it is not subclassed and its messages never pass through the kit).
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/Wnd.h"

class VXStdControlWnd : public VXWnd {
public:
    const char* GetTypeName() const override { return "VXStdControlWnd"; }
    virtual CWString GetStdClassName() const = 0;
    // Live, and a window of the member's class.
    bool IsWindow() const override;

    // Each creates the member's control as a child at the rectangle; false when it failed.
    bool CreateComboBox(bool bDropList, int nId, const VXWndRef& refParent, const VXRect& rc);
    bool CreateButton(const CWString& strText, int nId, const VXWndRef& refParent, const VXRect& rc);
    bool CreateTrackbar(bool bVertical, int nMinimum, int nMaximum, int nPosition, int nId, const VXWndRef& refParent,
                        const VXRect& rc);
    bool CreateProgressBar(int nMinimum, int nMaximum, int nId, const VXWndRef& refParent, const VXRect& rc);
    bool CreateControl(int nId, DWORD dwStyle, const VXWndRef& refParent, const VXRect& rc);

protected:
    bool CreateStd(const CWString& strTitle, DWORD dwStyle, int nId, const VXWndRef& refParent, const VXRect& rc);
    void SetDefaultFont();
};

class VXStdComboBoxWnd : public VXStdControlWnd {
public:
    // The drop-down list needs room: windows are never made less than this high.
    static constexpr int c_nMinHeight = 480;

    CWString GetStdClassName() const override { return u"ComboBox"; }
    // The selection index, -1 when none.
    CWString GetValueText() const override;
    bool SetWindowPos(const VXWndRef& refInsertAfter, int x, int y, int cx, int cy, UINT nFlags) override;
};

class VXStdButtonWnd : public VXStdControlWnd {
public:
    CWString GetStdClassName() const override { return u"Button"; }
    // The check state.
    CWString GetValueText() const override;
};

class VXStdEditWnd : public VXStdControlWnd {
public:
    CWString GetStdClassName() const override { return u"Edit"; }
};

class VXStdTrackbarWnd : public VXStdControlWnd {
public:
    CWString GetStdClassName() const override { return u"msctls_trackbar32"; }
    CWString GetValueText() const override;
};

class VXStdProgressWnd : public VXStdControlWnd {
public:
    CWString GetStdClassName() const override { return u"msctls_progress32"; }
    CWString GetValueText() const override;
};

// The bounds of a list view's item; false when the view has no such item.
bool GetListItemRect(HWND hListView, int nIndex, VXRect& rc);
// The bounds of sub-item 0 of item 0, copied only when the view answers.
bool GetListSubItemRect(HWND hListView, VXRect& rc);
