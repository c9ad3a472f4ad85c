#pragma once
// The action window's progress page as long library jobs use it: a status text, a button
// text and a cancelled state. The window kit installs the real page; until then (and in
// tests) a headless page records what it was told and can be cancelled or closed.
// CActionWindowProgress is a background job's hold on such a page: opened with a title, told
// the job's status, asked whether the user cancelled, and finished with a last text and a
// button the job waits on; the page closes when the holder goes.
// Thread: SetStatusText from any thread; the rest on the UI thread or the job's thread.

#include <functional>
#include <memory>

#include "core/WString.h"

class CThread;

class CActionProgress {
public:
    virtual ~CActionProgress() = default;
    virtual void SetStatusText(const CWString& strText) = 0;
    virtual CWString GetStatusText() const = 0;
    virtual void SetButtonText(const CWString& strText) = 0;
    virtual CWString GetButtonText() const = 0;
    // The user pressed the button while it read "Cancel".
    virtual bool IsCancelled() const = 0;
    // False once the user or the program closed the page.
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
};

using ActionProgressPageFactory = std::function<std::unique_ptr<CActionProgress>(const CWString& strTitle)>;

// A new page with the title; the headless page unless an installed factory makes one.
std::unique_ptr<CActionProgress> OpenActionProgressPage(const CWString& strTitle);
// An empty function restores the headless page.
void SetActionProgressPageFactory(ActionProgressPageFactory fnFactory);

class CActionWindowProgress {
public:
    static constexpr unsigned c_nWaitStepMs = 100;

    explicit CActionWindowProgress(const CWString& strTitle);
    ~CActionWindowProgress();
    CActionWindowProgress(const CActionWindowProgress&) = delete;
    CActionWindowProgress& operator=(const CActionWindowProgress&) = delete;

    void SetText(const CWString& strText);
    // The user cancelled, or the page is gone.
    bool IsCancelled() const;
    // Shows the last text; unless the user cancelled, the button then reads strButton and the
    // job waits in steps of c_nWaitStepMs until the user presses it, the page goes or the job
    // is asked to stop.
    void Finish(const CWString& strText, const CWString& strButton, CThread& job);
    CActionProgress* GetPage() const { return m_spPage.get(); }

private:
    std::unique_ptr<CActionProgress> m_spPage;
};

// The library's tools that show a "Progress" page know it by this name.
using CProgressPageHolder = CActionWindowProgress;
