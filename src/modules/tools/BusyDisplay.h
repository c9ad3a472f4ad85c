/*
 * Stores the state of one busy display so that it can be read back whether or not a window is
 * attached. The setters feed the getters and the optional window, while PressCancel sets a flag
 * that the working code polls through IsCancelled.
 */
#pragma once
// The busy display: it records what its window shows, and has a window where the program gave
// a presenter.
// Thread: the UI thread.

#include "system/modules/IToolsMessageBox.h"

class CHeadlessBusyDisplay final : public CBusyDisplay {
public:
    CHeadlessBusyDisplay(std::u16string_view svText, int nDelayMs, int nFlags, IBusyCancelListener* pListener);

    // Takes ownership of the window. No text is sent here: the next SetText or SetSubText is the
    // first to reach it.
    void SetWindow(std::unique_ptr<IBusyWindow> spWindow) { m_spWindow = std::move(spWindow); }

    void SetText(std::u16string_view svText) override;
    void SetSubText(std::u16string_view svText) override;
    void SetPercent(int nPercent) override;
    bool IsCancelled() const override { return m_bCancelled; }
    void Destroy(int) override;

    std::u16string GetText() const override { return m_strText; }
    std::u16string GetSubText() const override { return m_strSubText; }
    int GetPercent() const override { return m_nPercent; }
    int GetDelayMs() const override { return m_nDelayMs; }
    bool IsOpen() const override { return m_bOpen; }
    bool HasCancelButton() const override { return (m_nFlags & kBusyShowCancel) != 0; }
    bool PressCancel() override;

private:
    std::u16string m_strText;
    std::u16string m_strSubText;
    int m_nPercent = 0;
    int m_nDelayMs = 0;
    int m_nFlags = 0;
    // Not owned: it must stay alive for as long as PressCancel can be called.
    IBusyCancelListener* m_pListener = nullptr;
    bool m_bCancelled = false;
    bool m_bOpen = true;
    std::unique_ptr<IBusyWindow> m_spWindow;
};
