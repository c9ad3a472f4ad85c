#pragma once
// The action window's progress page as long library jobs use it: a status text, a button
// text and a cancelled state. The window kit installs the real page; until then (and in
// tests) a headless page records what it was told and can be cancelled or closed.
// Thread: SetStatusText from any thread; the rest on the UI thread or the job's thread.

#include <functional>
#include <memory>

#include "core/WString.h"

class CActionWindowProgress {
public:
    virtual ~CActionWindowProgress() = default;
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

using ActionProgressPageFactory = std::function<std::unique_ptr<CActionWindowProgress>(const CWString& strTitle)>;

// A new page with the title; the headless page unless a factory is installed.
std::unique_ptr<CActionWindowProgress> OpenActionProgressPage(const CWString& strTitle);
// An empty function restores the headless page.
void SetActionProgressPageFactory(ActionProgressPageFactory fnFactory);
