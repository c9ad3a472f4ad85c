#pragma once
// VXEditFrame: the kit's universal in-place editor, one small child window that lists and
// editors put over a cell or field. By kind it holds a kit edit (0 single-line, 1
// multi-line), a kit combo box (2, 4, 5, 6) or a tag list (3: an edit line, a check-box list
// and an "Add New Tag" button). It lays its children out, hands the keys that end or steer
// editing to its owner (code 0) and reports the end of editing (1, with the end reason),
// the focus leaving it (2), value changes (3) and an opened drop-down (4), to a sink or, without
// one, as WM_UNIVERSAL_EDIT_NOTIFY to its parent.
//
// The combo kinds hold a kit combo box (VXComboBox) with a value list of its own, a
// multi-choice one for kind 5. Kind 4 only lets the user pick a choice (its list opens when
// it is shown with the focus); kinds 2, 5 and 6 also take a typed value.
//
// Rulings:
// - The kit list control comes later than this editor: the tag list's list is made by the
//   factory registered with SetVXEditFrameFactories; without one the tag list has no list.
// Thread: the UI thread.

#include <functional>

#include "core/WStringArray.h"
#include "ui/framework/SkinWnd.h"
#include "ui/framework/WndRef.h"

class VXEdit;
class VXButton;
class VXComboBox;
class VXComboData;
class VXEditFrame;

inline constexpr const char16_t* kVXEditFrameClassName = u"Vantrel Universal Edit Class";
// A universal editor without a sink tells its parent (wParam the code, lParam the key).
inline constexpr UINT WM_UNIVERSAL_EDIT_NOTIFY = WM_APP + 2216;

// Receives the editor's notifications.
class IVXEditFrameSink {
public:
    virtual ~IVXEditFrameSink() = default;
    virtual int OnEditFrameNotify(VXEditFrame* pFrame, int nCode, int nKey) = 0;
};

struct SVXEditFrameFactories {
    // (parent, id) -> the tag list's check-box list window, or null.
    std::function<HWND(HWND, UINT)> fnTagList;
};
// Returns the previous factories.
SVXEditFrameFactories SetVXEditFrameFactories(SVXEditFrameFactories factories);

class VXEditFrame : public VXSkinWnd {
public:
    // Codes of the notification.
    static constexpr int c_nCodeKey = 0;
    static constexpr int c_nCodeEnded = 1;
    static constexpr int c_nCodeFocusLeft = 2;
    static constexpr int c_nCodeChanged = 3;
    static constexpr int c_nCodeDropDown = 4;
    // End reasons.
    static constexpr int c_nEndNone = 0;
    static constexpr int c_nEndCancelled = 1;
    static constexpr int c_nEndConfirmed = 2;
    // Child ids.
    static constexpr UINT c_nIdEdit = 1000;
    static constexpr UINT c_nIdCombo = 1001;
    static constexpr UINT c_nIdList = 1002;
    static constexpr UINT c_nIdButton = 1003;

    explicit VXEditFrame(bool bReadOnly = false);
    ~VXEditFrame() override;

    const char* GetTypeName() const override { return "VXEditFrame"; }
    // Creates the kind's window and children; false for an unknown kind or a failure.
    bool Create(const VXWndRef& refParent, int nKind);
    bool CreateEdit(VXEdit* pExternal, bool bMultiLine, const VXWndRef& refParent);
    // Kind 4 (drop list only: the user picks one of the choices) or kind 2 (editable).
    bool CreateCombo(bool bDropListOnly, const VXWndRef& refParent);
    bool CreateMultiCombo(bool bMultiChoice, const VXWndRef& refParent);
    bool CreateTagList(const VXWndRef& refParent);
    void ShowAt(const VXRect& rc, bool bTakeFocus);
    void TakeFocus();
    int Notify(int nCode, int nKey);

    // The value as text (the edit's or the combo box's); the first value set is remembered.
    void SetValueText(const CWString& strText);
    CWString GetValueText() const;

    // The values by kind (defined with the tag list's value). pAllTags: all known tags, for the
    // tag list; null gives none.
    void SetValues(const CWStringArray& aValues, const CWStringArray* pAllTags);
    // One value, or none for an empty text.
    void SetValueText(const CWString& strText, const CWStringArray* pAllTags);
    CWStringArray GetValues() const;
    CWString GetJoinedValues() const;
    void AppendValues(CWStringArray& aValues) const;
    void SetSeparator(const CWString& strSeparator);
    // Rebuilds the tag list's edit line from the row checks (the list's check-state notice).
    void SyncEditFromChecks();
    // The "Add New Tag" button's command: asks for a name and adds it checked on top.
    void OnAddTag();

    int GetKind() const { return m_nKind; }
    int GetEndReason() const { return m_nEndReason; }
    VXEdit* GetEdit() const { return m_pEdit; }
    VXComboBox* GetCombo() const { return m_pCombo; }
    // The combo box's value list (its data object).
    VXComboData* GetValueList() const;
    HWND GetListHwnd() const { return m_hList; }
    VXButton* GetButton() const { return m_pButton; }
    const CWString& GetInitialValue() const { return m_strInitialValue; }

    VXSize GetIdealSize() override;
    bool PreTranslateMessage(MSG* pMsg) override;
    void LayoutChildren(VXLayoutRect& area) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;

    IVXEditFrameSink* sink = nullptr;
    int userData = -1;
    CWString separator{u";"};
    CWString ownerText;

protected:
    void OnDestroy() override;
    void OnSetFocus(const VXWndRef& refLosing) override;
    void OnReportNotify(VXMessageWnd* pSender, UINT nCode) override;
    void OnEditNotify(VXMessageWnd* pSender, UINT nCode) override;
    void OnComboNotify(VXMessageWnd* pSender, UINT nCode) override;
    void OnCommand(UINT nId) override;

private:
    bool CreateWindowFor(const VXWndRef& refParent);
    bool IsFocusOutside() const;
    int LineHeight() const;

    int m_bCreated = 0;
    int m_bDestroyed = 0;
    VXRect m_rcLayout;
    int m_nTextColour = -1;
    int m_nBackColour = -1;
    int m_bInitialValueSet = 0;
    CWString m_strInitialValue;
    VXSize m_idealSize{-1, -1};
    int m_bSuppressFocusNotices = 0;
    int m_bReadOnly = 0;
    int m_nKind = 0;
    int m_nEndReason = c_nEndNone;
    VXEdit* m_pEdit = nullptr;
    int m_bOwnsEdit = 1;
    HWND m_hList = nullptr;
    VXButton* m_pButton = nullptr;
    VXComboBox* m_pCombo = nullptr;
    int m_bOwnsCombo = 1;
    bool CreateComboChild(bool bEditable, bool bMultiChoice);
};
