/*
 * Opens progress pages through an installed factory, or makes a headless one when none is set. The
 * headless page stores the texts it is given and is never cancelled; it counts as open until it is
 * closed or its button reads "Close". Its own mutex guards that state, and a second mutex guards
 * the factory.
 */
#include "library/media/ActionWindowProgress.h"

#include <mutex>

namespace {

// Records what the page was told; tests cancel or close it through their own factory.
class CHeadlessProgressPage final : public CActionWindowProgress {
public:
    void SetStatusText(const CWString& strText) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strStatus = strText;
    }
    CWString GetStatusText() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_strStatus;
    }
    void SetButtonText(const CWString& strText) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_strButton = strText;
    }
    CWString GetButtonText() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_strButton;
    }
    bool IsCancelled() const override { return false; }
    // Nobody can press a headless page's button: once it offers "Close", the page is done.
    bool IsOpen() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_bClosed && m_strButton != u"Close";
    }
    void Close() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bClosed = true;
    }

private:
    // Mutable because the const getters must lock it too.
    mutable std::mutex m_mutex;
    CWString m_strStatus;
    CWString m_strButton = u"Cancel";
    bool m_bClosed = false;
};

std::mutex g_mutexFactory;
ActionProgressPageFactory g_fnFactory;

} // namespace

std::unique_ptr<CActionWindowProgress> OpenActionProgressPage(const CWString& strTitle)
{
    // Copied under the lock and called after it is released, so the factory may call back into
    // this file without a deadlock.
    ActionProgressPageFactory fnFactory;
    {
        std::lock_guard<std::mutex> lock(g_mutexFactory);
        fnFactory = g_fnFactory;
    }
    // The factory's result is passed on as it is, null included.
    if (fnFactory)
        return fnFactory(strTitle);
    return std::make_unique<CHeadlessProgressPage>();
}

void SetActionProgressPageFactory(ActionProgressPageFactory fnFactory)
{
    std::lock_guard<std::mutex> lock(g_mutexFactory);
    g_fnFactory = std::move(fnFactory);
}
