#pragma once
// CListBoxControl: the window of the "ListBox" control (ListBox.h), and CComboListBox, the
// drop-down list of a combo box ("ComboLBox"): a topmost popup owned by the combo box,
// which keeps the keyboard focus while the list follows the mouse and reports a pick or a
// click outside to the combo box. Private to platform/controls.
// Thread: the control's window thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/controls/ListBox.h"
#include "platform/controls/StandardControl.h"

// From the drop-down list to its combo box: wParam the picked item, or a click outside.
inline constexpr UINT kComboListPicked = 0x0170;
inline constexpr UINT kComboListCancelled = 0x0171;

class CListBoxControl : public CStandardControl {
public:
    explicit CListBoxControl(HWND hWnd) : CStandardControl(hWnd) {}

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

protected:
    struct SItem {
        std::u16string strText;
        ULONG_PTR nData = 0;
        bool bSelected = false;
    };

    int Count() const { return static_cast<int>(m_aItems.size()); }
    // The item under a client point, clamped to the items; -1 for an empty list.
    int ItemFromPoint(POINT pt, bool* pbOutside = nullptr) const;
    // Single selection: selects nIndex (-1: none), moves the caret there and shows it.
    void SelectSingle(int nIndex);
    void Notify(UINT nCode) const;
    // Where notices, owner-draw records and colour requests go: the parent, or the combo
    // box that owns a drop-down list.
    HWND NotifyWindow() const { return m_hNotify ? m_hNotify : GetParentWindow(); }
    HWND GetParentWindow() const;
    void EnsureVisible(int nIndex);
    bool IsMultiple() const { return (Style() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    DWORD Style() const;

    virtual void OnLButtonDown(WPARAM nFlags, POINT pt);
    virtual void OnMouseMove(WPARAM nFlags, POINT pt);
    virtual void OnLButtonUp(POINT pt);

    std::vector<SItem> m_aItems;
    int m_nCurSel = -1; // single selection
    int m_nCaret = -1;  // the focus item
    int m_nAnchor = -1; // extended selection's fixed end
    int m_nTop = 0;
    int m_nLeft = 0;             // pixels scrolled sideways
    int m_nHorizontalExtent = 0; // the rows' scrollable width
    int m_nItemHeight = 16;
    bool m_bFocused = false;
    bool m_bTracking = false;
    HWND m_hNotify = nullptr;

private:
    LRESULT OnCreate();
    LRESULT OnListMessage(UINT nMessage, WPARAM wParam, LPARAM lParam);
    LRESULT InsertItem(int nIndex, LPARAM lParam);
    LRESULT DeleteItem(int nIndex);
    int Find(int nStart, LPCWSTR psz, bool bExact) const;
    // WM_VKEYTOITEM / WM_CHARTOITEM to the parent: -2 handled, -1 the list acts, else an item.
    LRESULT AskItemForKey(UINT nMessage, WPARAM nKey) const;
    void OnKeyDown(WPARAM nKey);
    void OnChar(WCHAR ch);
    void MoveCaretTo(int nIndex, bool bShift, bool bControl);
    void SelectRange(int nFrom, int nTo, bool bClearOthers);
    void ScrollTo(int nTop);
    void OnScroll(int nCode);
    void ScrollLeftTo(int nLeft);
    void OnHScroll(int nCode);
    int ClientWidth() const;
    void UpdateScrollBar();
    int VisibleCount() const;
    bool HasStrings() const;
    bool IsOwnerDraw() const { return (Style() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    void OnPaint();
    void DrawItem(HDC hdc, int nIndex, const RECT& rc, COLORREF crText);

    std::u16string m_strTyped; // type-ahead prefix
    uint64_t m_nTypedTick = 0;
};

class CComboListBox final : public CListBoxControl {
public:
    explicit CComboListBox(HWND hWnd) : CListBoxControl(hWnd) {}

    // WM_CREATE's creation parameter is the combo box.
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnLButtonDown(WPARAM nFlags, POINT pt) override;
    void OnMouseMove(WPARAM nFlags, POINT pt) override;
    void OnLButtonUp(POINT pt) override;
};
