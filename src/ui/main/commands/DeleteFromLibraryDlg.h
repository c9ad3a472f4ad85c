#pragma once
// CDeleteFromLibraryDlg: "Confirm Action", asked before files leave the library: remove them
// from the library only, also send their files to the trash, or also delete their files for
// good. A disk choice is asked about a second time before the dialog closes; the last disk
// choice is remembered ("Delete From Disk Use Recycle Bin") and Shift held at the start
// preselects it. A read-only library offers no disk choice. With stacked files a check box
// applies the choice to every member of their stacks.
// InstallDeleteFromLibraryDialog makes it the tools core's delete question (start-up).
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/afx/Dialog.h"

// The dialog's choices.
inline constexpr int kDeleteChoiceLibrary = 0;
inline constexpr int kDeleteChoiceTrash = 2;
inline constexpr int kDeleteChoicePermanent = 3;
inline constexpr char16_t kDeleteUseTrashSetting[] = u"Delete From Disk Use Recycle Bin";
inline constexpr UINT kDeleteFromLibraryDlgId = 7050;
inline constexpr int kDeleteQuestionId = 1202;
inline constexpr int kDeleteLibraryId = 1781;
inline constexpr int kDeleteTrashId = 1782;
inline constexpr int kDeletePermanentId = 1783;
inline constexpr int kDeleteStackId = 2117;

class CDeleteFromLibraryDlg : public CDialog {
public:
    // strName: the place the files come from (may be empty).
    CDeleteFromLibraryDlg(const CWString& strName, bool bDiskAllowed, int nItemCount, bool bStackAllowed,
                          bool bApplyToStack, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    const CWString& GetQuestion() const { return m_strQuestion; }
    bool IsDiskAllowed() const { return m_bDiskAllowed; }
    // The choice (kDeleteChoice...), the preselected one before OK.
    int GetMode() const { return m_nMode; }
    bool GetApplyToStack() const { return m_bApplyToStack; }
    // The OK step for a checked choice: asks about a disk choice; false keeps the dialog open.
    bool ConfirmChoice(int nChoice);

private:
    CWString m_strQuestion;
    CWString m_strCountText;
    bool m_bDiskAllowed;
    bool m_bStackAllowed;
    bool m_bApplyToStack;
    int m_nMode = kDeleteChoiceLibrary;
};

// The tools core's delete question knows it by this name.
using CDeleteFilesDlg = CDeleteFromLibraryDlg;

void InstallDeleteFromLibraryDialog();
