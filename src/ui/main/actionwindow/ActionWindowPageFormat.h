#pragma once
// CActionWindowPageFormat: the action-window page "Format": the technical format of the one
// file the action window holds, a line per row under a column titled with the file's type,
// which its menu copies. Closing it brings the tag panel back.
// The format text comes from the file-format service (SetFileFormatService); its default
// describes a file by its library fields (compression, bit rate, sample rate, channels, bit
// depth, duration).
// Thread: the UI thread.

#include <functional>

#include "core/WString.h"
#include "ui/framework/lists/ListCtrl.h"
#include "ui/main/actionwindow/ActionWindowPageInterface.h"
#include "ui/main/menus/SidePanelMenuSections.h"

class CMediaInfoArray;

inline constexpr char16_t kFormatPageName[] = u"Format";

// The title and format text of a list; false (nothing set) without files.
using FFileFormatService = std::function<bool(const CMediaInfoArray& files, CWString& strTitle, CWString& strText)>;
// An empty service restores the default.
void SetFileFormatService(FFileFormatService fnService);
bool DescribeFileFormat(const CMediaInfoArray& files, CWString& strTitle, CWString& strText);

class CFormatInfoList : public VXListCtrl {
public:
    const char* GetTypeName() const override { return "CFormatInfoList"; }
    bool CreateList(const VXWndRef& refParent);
    // One row per line of the text (a trailing "\r" dropped) under a column titled strTitle.
    void Fill(const CWString& strTitle, const CWString& strText);
    const CWString& GetTitle() const { return m_strTitle; }
    const CWString& GetText() const { return m_strText; }
    int GetRowCount() const { return m_nRows; }

protected:
    void OnSize(UINT nType, int cx, int cy) override;

private:
    CWString m_strTitle;
    CWString m_strText;
    int m_nRows = 0;
};

class CActionWindowPageFormat : public CActionWindowPageBase, public ICopyTextPage {
public:
    explicit CActionWindowPageFormat(CActionWindowPane& pane);
    ~CActionWindowPageFormat() override;

    const char* GetTypeName() const override { return "CActionWindowPageFormat"; }

    HWND Create(const VXWndRef& refParent) override;
    bool Destroy() override;
    int Update(int nReason) override;
    int FillMenu(CHVMenu& menu) override;
    int GetPreferredHeight() override;
    int IsScrollable() override { return 0; }
    void GetTitle(CWString& strTitle) override;
    int ConfirmClose() override;
    int HasTools() override { return 1; }

    CFormatInfoList* GetList() const { return m_spList.get(); }
    // What the menu copies: the rows as shown.
    CWString GetPageText() override { return m_spList ? m_spList->GetText() : CWString(); }
    HWND GetPageWindow() override { return GetHwnd(); }

    void LayoutChildren(VXLayoutRect& area) override;

private:
    VXWndPtr<CFormatInfoList> m_spList;
};
