#pragma once
// CWaitingPageClient: a library job's hold on its own "Progress" page of the action window. It
// opens the page with the job's title, listens to it and closes it when the job lets go. The
// job's thread sets the texts and reads the button; the page and the client share a link, so a
// call that comes in after the page went (the program closing) shows nowhere.
// Thread: construction, Close and destruction on the UI thread; the rest from any thread.

#include <memory>

#include "library/media/ActionProgress.h"

class CWaitingPageClient final : public CActionProgress {
public:
    // Opens a page of its own; none when the program has no action window.
    static std::unique_ptr<CActionProgress> Open(const CWString& strTitle);
    ~CWaitingPageClient() override;

    void SetStatusText(const CWString& strText) override;
    CWString GetStatusText() const override;
    // Relabels the button and makes it pressable again: the job waits for a press.
    void SetButtonText(const CWString& strText) override;
    CWString GetButtonText() const override;
    // The button was pressed (or the pane's Close asked to stop), or the page is gone.
    bool IsCancelled() const override;
    bool IsOpen() const override;
    void Close() override;

    class CLink;

private:
    explicit CWaitingPageClient(std::shared_ptr<CLink> spLink);

    std::shared_ptr<CLink> m_spLink;
};

// Every library job's progress page opens in the action window from now on.
void InstallWaitingPageClient();
