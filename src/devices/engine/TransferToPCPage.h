#pragma once
// CTransferToPCPage ("Transfer Files To PC"): where files copied from a device to the computer
// go: a base folder (remembered as "Transfer To PC - Base Path") and the directory and
// file-name rules (expressions over the files' fields, with recent lists), with an example
// path for the first file that follows typing after half a second; and two choices for the
// copy: import the copies, and keep a file already on the computer. CopyDeviceFilesToPC runs
// it and copies the files.
// Thread: the UI thread.

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "ui/framework/kit/FrameDlg.h"

class CExpressionEdit;

inline constexpr char16_t kTransferToPCBasePathSetting[] = u"Transfer To PC - Base Path";

class CTransferToPCPage final : public VXFrameDlg {
public:
    explicit CTransferToPCPage(const CMediaInfoArray& files);
    ~CTransferToPCPage() override;
    const char* GetTypeName() const override { return "CTransferToPCPage"; }

    // 1 when the dialog ended with OK.
    int DoModal(const VXWndRef& refOwner);
    CWString GetDestinationPath(CMediaFile* pFile);
    void UpdateExample();

    CWString GetBasePath() const { return m_refBasePath.GetText(); }
    bool GetImportAfterTransfer() const;
    bool GetKeepDuplicates() const;
    const CMediaInfoArray& GetFiles() const { return m_files; }
    CWString GetExample() const { return m_refExample.GetText(); }
    // The controls the user types into (tests).
    VXWndRef GetBasePathControl() const { return m_refBasePath; }
    CExpressionEdit* GetDirectoryRuleEdit() const;
    CExpressionEdit* GetFilenameRuleEdit() const;

    CWString GetTitle() override;
    void InitDialog() override;
    void LayoutFrame(VXLayoutRect& area) override;
    void OnOK() override;
    void OnTimer(UINT_PTR nId) override;

    static constexpr UINT_PTR c_nExampleTimer = 1;
    static constexpr UINT c_nExampleDelayMs = 500;

private:
    void OnTextChanged();
    void Browse();

    CMediaInfoArray m_files;
    VXWndRef m_refIntro;
    VXWndRef m_refDirectoriesHeading;
    VXWndRef m_refBasePathLabel;
    VXWndRef m_refBasePath;
    VXWndRef m_refBrowse;
    VXWndRef m_refDirectoryRuleLabel;
    VXWndRef m_refDirectoryRule;
    VXWndRef m_refFilenameHeading;
    VXWndRef m_refFilenameRuleLabel;
    VXWndRef m_refFilenameRule;
    VXWndRef m_refExampleLabel;
    VXWndRef m_refExample;
    VXWndRef m_refOptionsHeading;
    VXWndRef m_refImport;
    VXWndRef m_refKeepDuplicates;
    bool m_bReady = false;
};

// The device tools know the "Transfer Files To PC" dialog by this name.
using CTransferFilesToPCDlg = CTransferToPCPage;

// Asks where the device's files go and copies the ones on a mounted device there; with
// "Import after transfer" the copies join the library. The number of files copied.
int CopyDeviceFilesToPC(const CMediaInfoArray& files, HWND hOwner);
