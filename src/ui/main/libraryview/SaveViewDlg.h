#pragma once
// CSaveViewDlg ("Save View"): the name, description and file of a view about to be saved.
// Typing a name proposes the file: the current file's folder and type with the name (the
// translated "View" while the name is empty) as its title, counted up with " (n)" while such a
// file exists. The description takes several lines. After OK the three fields hold what the
// user entered.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/kit/FrameDlg.h"

// The file proposed for a view of that name next to the current file (see above).
CWString ProposeSavedViewFile(const CWString& strCurrentFile, const CWString& strName);

class CSaveViewDlg : public VXFrameDlg {
public:
    CSaveViewDlg(const CWString& strName, const CWString& strDescription, const CWString& strFile);
    const char* GetTypeName() const override { return "CSaveViewDlg"; }

    // Modal; 1 for OK.
    int DoModal(const VXWndRef& refOwner);

    CWString GetTitle() override;
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;
    // The name field changed: the file follows it.
    void OnNameChanged();

    const CWString& GetName() const { return m_strName; }
    const CWString& GetDescription() const { return m_strDescription; }
    const CWString& GetFile() const { return m_strFile; }
    VXWndRef GetNameEdit() const { return m_refName; }
    VXWndRef GetBrowse() const { return m_refBrowse; }
    HWND GetDescriptionEdit() const { return m_hDescription; }

private:
    CWString m_strName;
    CWString m_strDescription;
    CWString m_strFile;
    VXWndRef m_refNameLabel;
    VXWndRef m_refName;
    VXWndRef m_refDescriptionLabel;
    HWND m_hDescription = nullptr;
    VXWndRef m_refFileLabel;
    VXWndRef m_refBrowse;
};
