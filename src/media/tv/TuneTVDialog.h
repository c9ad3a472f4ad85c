#pragma once
// "Tune TV": a small remote control for the current zone. CTuneTVHolderDlg is the window,
// CTuneTVDlg the pad inside it: the number display, the keypad, the channel list, "Watch" and
// "Options". Tuning fills the current zone's playlist with the channels' pseudo-files and plays
// the chosen one; the number display shows its place in that list.
// A typed number waits 3 s for the next digit, then the display shows what it showed before.
// The window logs where its keys 1, Enter and Options are, in screen coordinates, whenever it moves.
// Thread: the UI thread.

#include <memory>

#include "platform/afx/Dialog.h"

inline constexpr UINT kTuneTVDlgId = 646;
inline constexpr UINT kTuneTVHolderDlgId = 647;
inline constexpr int kTuneTVDisplayId = 1690;
inline constexpr int kTuneTVFirstDigitId = 1679;
inline constexpr int kTuneTVZeroId = 1688;
inline constexpr int kTuneTVEnterId = 1689;
inline constexpr int kTuneTVListId = 1604;
inline constexpr int kTuneTVWatchId = 1410;
inline constexpr int kTuneTVOptionsId = 4;
inline constexpr UINT_PTR kTuneTVTypingTimer = 1;
inline constexpr UINT_PTR kTuneTVHolderTimer = 2;
inline constexpr int kTuneTVEnter = -1;

class CTuneTVHolderDlg;

class CTuneTVDlg final : public CDialog {
public:
    explicit CTuneTVDlg(CTuneTVHolderDlg* pHolder);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;

    void FillChannelList();
    // A digit 0-9, or kTuneTVEnter.
    void OnKey(int nKey);
    // Outside the list: the last watched channel.
    void TuneToItem(int nIndex);
    void PlayIndex(int nPosition, int nNumber);
    CWString GetDisplayText() const;
    bool IsTyping() const { return m_nTypingTimer != 0; }

private:
    void SetDisplayText(const CWString& strText);
    void StopTypingTimer();
    void OnTypingTimer();
    void Layout(int cx, int cy);
    int GetItemCount() const;
    int GetSelectedItem() const;
    CWString GetItemText(int nIndex) const;
    int GetItemData(int nIndex) const;

    CTuneTVHolderDlg* m_pHolder;
    CWString m_strRestore;
    UINT_PTR m_nTypingTimer = 0;
    bool m_bEmbedded;
};

class CTuneTVHolderDlg final : public CDialog {
public:
    explicit CTuneTVHolderDlg(CWnd* pParent = nullptr);
    ~CTuneTVHolderDlg() override;

    BOOL OnInitDialog() override;
    bool OnMessage(UINT nMessage, WPARAM wParam, LPARAM lParam, LRESULT& nResult) override;
    void RestartTimer();
    CTuneTVDlg* GetPad() const { return m_spPad.get(); }

private:
    // Where the keys 1, Enter and Options are on the screen.
    void LogKeys() const;

    std::unique_ptr<CTuneTVDlg> m_spPad;
};

// Command 30006: the dialog, modal.
void ShowTuneTVDialog();
