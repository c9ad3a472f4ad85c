#pragma once
// CActionWindowPageBurnProgress: the "Burner" pane's page while a drive burns ("Progress: "
// and the drive). It follows the writer's notifications: the percent, the status line, the
// end (complete or an error), the next disc; its button asks and cancels a running burn, or
// closes a finished one. After a cancel the writer's later reports change nothing.
// Thread: the UI thread.

#include "ui/main/jobpages/ProgressPage.h"

inline constexpr const char16_t* kBurnerPageName = u"Burner";
inline constexpr const char16_t* kBurnProgressPrefix = u"Progress: ";

class CActionWindowPageBurnProgress : public CJobProgressPage {
public:
    CActionWindowPageBurnProgress(CActionWindowPane& pane, const CWString& strDrive);

    const char* GetTypeName() const override { return "CActionWindowPageBurnProgress"; }
    const CWString& GetDrive() const { return m_strDrive; }
    bool IsFinished() const { return m_bFinished; }
    bool IsCancelled() const { return m_bCancelled; }

    int Update(int nReason) override;
    void GetTitle(CWString& strTitle) override;
    int GetViewKind() override;
    int ConfirmClose() override { return m_bFinished ? 1 : 0; }

    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;

private:
    void SetCaptionSuffix(const char16_t* pszSuffix);
    CWString TakeText(intptr_t nId) const;
    void OnButton();

    CWString m_strDrive;
    bool m_bFinished = false;
    bool m_bCancelled = false;
};
