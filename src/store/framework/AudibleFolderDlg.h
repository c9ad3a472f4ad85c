#pragma once
// CAudibleFolderDlg ("Select Audible Download Folder"): the folder the audiobook store's titles
// download to, in a browse field labelled "Download file location:" that starts at the current
// folder; its button opens the folder chooser. After OK GetFolder holds the field's folder.
// Thread: the UI thread.

#include "core/WString.h"
#include "ui/framework/kit/FrameDlg.h"

class CAudibleFolderDlg : public VXFrameDlg {
public:
    explicit CAudibleFolderDlg(const CWString& strFolder);
    const char* GetTypeName() const override { return "CAudibleFolderDlg"; }

    // Modal; true for OK.
    bool Run(HWND hOwner);
    const CWString& GetFolder() const { return m_strFolder; }
    VXWndRef GetBrowse() const { return m_refBrowse; }

    CWString GetTitle() override;
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;

private:
    CWString m_strFolder;
    VXWndRef m_refLabel;
    VXWndRef m_refBrowse;
};
