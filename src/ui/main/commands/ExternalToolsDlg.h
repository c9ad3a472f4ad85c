#pragma once
// The dialogs of the external tools: "Manage External Tools" lists them (name, program) and
// adds, edits and removes them; "External Tool" edits one (name, program path with a file
// chooser, parameters). Both write through the store, which the Send To menu reads each time.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/afx/Dialog.h"
#include "ui/main/commands/ExternalTools.h"

inline constexpr UINT kManageExternalToolsDlgId = 7069;
inline constexpr int kExternalToolsListId = 1724;
inline constexpr int kExternalToolsAddId = 1122;
inline constexpr int kExternalToolsEditId = 1402;
inline constexpr int kExternalToolsRemoveId = 1728;

inline constexpr UINT kEditExternalToolDlgId = 578;
inline constexpr int kExternalToolNameId = 32950;
inline constexpr int kExternalToolProgramId = 1117;
inline constexpr int kExternalToolBrowseId = 1005;
inline constexpr int kExternalToolParametersId = 1008;

inline constexpr char16_t kLastExternalToolFolderSetting[] = u"Directory - Last External Tool";

class CEditExternalToolDlg : public CDialog {
public:
    explicit CEditExternalToolDlg(const SExternalTool& tool, CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void DoDataExchange(CDataExchange* pDX) override;

    const SExternalTool& GetTool() const { return m_tool; }

private:
    void OnBrowse();

    SExternalTool m_tool;
};

class CManageExternalToolsDlg : public CDialog {
public:
    explicit CManageExternalToolsDlg(CWnd* pParentWnd = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;

private:
    void FillList();
    void AddRow(const CWString& strName, const CWString& strProgram);
    void SetRow(int nRow, const CWString& strName, const CWString& strProgram);
    CWString GetRowName(int nRow) const;
    int GetSelectedRow() const;
    void OnAdd();
    void OnEdit();
    void OnRemove();

    CExternalToolStore m_store;
};
