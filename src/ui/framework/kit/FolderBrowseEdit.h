#pragma once
// CFolderBrowseEdit: the platform's folder picker with a kit edit above its tree in which the
// user may type a folder path. A typed path wins over the folder picked in the tree; picking
// a folder afterwards replaces the typed text. OK with a typed path that is no folder offers
// to create it (when allowed) and otherwise keeps the picker open.
//
// Rulings:
// - Paths are local paths with '/' separators; the result ends in exactly one '/'.
// - A typed path must be absolute: a relative one would depend on the working folder and is
//   "not valid".
// - The path edit takes the place of the picker's status line, which is hidden.
// - Return in the path edit is OK, Escape is Cancel.
// Thread: the UI thread.

#include <memory>

#include "core/WString.h"
#include "platform/afx/Wnd.h"
#include "ui/framework/kit/UniversalEdit.h"

class CFolderBrowseEdit : public CWnd, private IVXEditFrameSink {
public:
    CFolderBrowseEdit(CWnd* pOwner, const CWString& strTitle, const CWString& strInitialPath, bool bAllowCreate);
    ~CFolderBrowseEdit() override;

    // The chosen folder with one trailing '/', empty when cancelled.
    CWString BrowseForFolder();

    // While the picker runs: the path edit (null without an initial path) and what was typed.
    VXEditFrame* GetPathEdit() const { return m_spPathEdit.get(); }
    const CWString* GetTypedPath() const { return m_spTypedPath.get(); }

protected:
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

private:
    static int BrowseCallback(HWND hDlg, UINT nMessage, LPARAM lParam, LPARAM lpData);
    void OnInitialized(HWND hDlg);
    void OnSelectionChanged(LPARAM lParam);
    RECT PathEditRect() const;
    void SetPathEditText(const CWString& strText);
    // False (after telling the user) when OK must not close the picker.
    bool ValidateTypedPath();
    int OnEditFrameNotify(VXEditFrame* pFrame, int nCode, int nKey) override;

    CWnd* m_pOwner;
    CWString m_strTitle;
    CWString m_strInitialPath;
    bool m_bAllowCreate;
    VXWndPtr<VXEditFrame> m_spPathEdit;
    std::unique_ptr<CWString> m_spTypedPath;
    CWString m_strProgramText;
    bool m_bUpdating = false;
    bool m_bClosing = false;
};
