#pragma once
// CMainUIPartWnd: a plain stand-in for a part of the main window whose own window does not
// exist in this program yet (the navigation tree, the action window, the status bar, a view):
// a child of the main UI window that fills itself with its colour, shows its caption and
// answers a fixed preferred size to the layout.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/Wnd.h"

// The holder of the main window's status text: the status bar or its stand-in.
class IMainUIStatusText {
public:
    virtual ~IMainUIStatusText() = default;
    virtual void SetStatusText(const CWString& strText) = 0;
    virtual const CWString& GetStatusText() const = 0;
};

// The stand-ins' plain colours, one per part.
inline constexpr COLORREF kMainUITreeColor = RGB(214, 226, 240);
inline constexpr COLORREF kMainUIActionColor = RGB(226, 236, 214);
inline constexpr COLORREF kMainUIStatusColor = RGB(208, 208, 200);
inline constexpr COLORREF kMainUIViewColor = RGB(246, 244, 236);

class CMainUIPartWnd : public VXWnd, public IMainUIStatusText {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Owner Draw Class";

    CMainUIPartWnd(const CWString& strCaption, COLORREF crFill, VXSize idealSize);

    const char* GetTypeName() const override { return "CMainUIPartWnd"; }
    // WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN with an empty rectangle under the parent.
    bool CreatePart(const VXWndRef& refParent);
    VXSize GetIdealSize() override { return m_idealSize; }
    void SetIdealSize(VXSize size) { m_idealSize = size; }
    COLORREF GetFillColor() const { return m_crFill; }
    // The status bar stand-in shows its text instead of its caption.
    void SetText(const CWString& strText);
    const CWString& GetText() const { return m_strText; }
    void SetStatusText(const CWString& strText) override { SetText(strText); }
    const CWString& GetStatusText() const override { return m_strText; }

protected:
    void OnPaintDC(PAINTSTRUCT* pPaint) override;
    LRESULT OnEraseBackground(HDC /*hDC*/) override { return 1; }

private:
    CWString m_strText;
    COLORREF m_crFill;
    VXSize m_idealSize;
};
