#pragma once
// The Options page "Remote Control" (CPropertiesRemoteControlDlg): the remote-control plug-in
// (chosen, started, stopped and configured through the host at once), the command table with
// each command's learned button (edited here, stored by OK), learning buttons from the remote
// (the host sends codes to the page while it learns; learning follows the selected row, every
// 100 ms) and the anti-repeat time (stored and applied at once).
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "automation/plugins/RemoteMappings.h"
#include "platform/afx/Dialog.h"
#include "ui/main/options/OptionsPage.h"

class CRCPluginsZN;

inline constexpr UINT kRemoteControlOptionsId = 2048;
inline constexpr int kRemotePluginComboId = 1101;
inline constexpr int kRemoteStartId = 1102;
inline constexpr int kRemoteConfigureId = 1103;
inline constexpr int kRemoteDownloadLinkId = 1104;
inline constexpr int kRemoteCommandListViewId = 1105;
inline constexpr int kRemoteAddId = 1106;
inline constexpr int kRemoteDeleteId = 1107;
inline constexpr int kRemoteModifyId = 1108;
inline constexpr int kRemoteClearAllId = 1109;
inline constexpr int kRemoteLearnId = 1110;
inline constexpr int kRemoteDoneId = 1111;
inline constexpr int kRemoteAutoAdvanceId = 1112;
inline constexpr int kRemoteAntiRepeatId = 1113;
inline constexpr int kRemoteControlHelpTopic = 32;
inline constexpr int kAntiRepeatChoices[] = {-1, 25, 50, 100, 200, 300, 400, 500, 1000, 1500, 2000, 5000};

// The page's controls and what they do.
class CRemoteControlOptionsForm final : public CDialog {
public:
    // The host it works with; null while remote controls are off.
    explicit CRemoteControlOptionsForm(CRCPluginsZN* pHost) : m_pHost(pHost) {}
    BOOL OnInitDialog() override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;
    void OnOK() override {}
    void OnCancel() override {}

    // The host's table becomes the page's and is stored.
    void Save();

    void RefreshPlugins();
    void OnStartStop();
    void OnConfigure();
    void OnAdd();
    void OnDelete();
    void OnModify();
    void OnClear();
    void OnLearn();
    void OnDone();
    void OnAutoAdvance();
    // A learned code; false when no row learns (learning stops).
    bool OnIncomingCode(const CWString& strCode);

    const std::vector<RemoteMapping>& GetTable() const { return m_aTable; }
    int GetLearningRow() const { return m_nLearnRow; }
    CWString GetRowText(int nRow, int nColumn) const;
    void SelectRow(int nRow);

private:
    HWND Item(int nId) const;
    CWString CommandText(const RemoteMapping& mapping) const;
    void FillList();
    void UpdateRow(int nRow);
    void ShowStatus(int nRow, const CWString& strStatus);
    int SelectedRow() const;
    void UpdateLearnButtons();
    void FillAntiRepeat();
    void ApplyAntiRepeat(int nMs);
    void OnLearnTimer();
    bool EditEntry(RemoteMapping& mapping);

    CRCPluginsZN* m_pHost;
    std::vector<RemoteMapping> m_aTable;
    int m_nAutoAdvance = 1;
    int m_nLearnRow = -1;
    bool m_bActive = false;
    bool m_bBusy = false;
};

class CPropertiesRemoteControlDlg final : public CPropertiesPageWnd {
public:
    const char* GetTypeName() const override { return "CPropertiesRemoteControlDlg"; }
    void OnInitialize() override;
    void OnHelp() override;
    int OnOK(WPARAM wParam, LPARAM lParam) override;
    CRemoteControlOptionsForm* GetForm() const { return m_spForm.get(); }

protected:
    void OnDestroy() override;

private:
    std::unique_ptr<CRemoteControlOptionsForm> m_spForm;
};

// Start-up: lists the page in the Options dialog.
void InstallRemoteControlOptionsPage();
