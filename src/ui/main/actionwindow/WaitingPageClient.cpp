/*
 * Ties a job's progress object to its page in the action window through a link that both sides
 * share. The client forwards its calls to the link, which keeps the last status and button texts
 * and a pointer to the page under one mutex. That pointer turns null when the page reports that it
 * is gone or when Close takes it; from then on texts are only stored and the job reads as
 * cancelled. Open must find a page before a client exists, and the factory set at start-up leads
 * to Open.
 */
#include "ui/main/actionwindow/WaitingPageClient.h"

#include <mutex>

#include "platform/window/UiThread.h"
#include "system/log/DebugLog.h"
#include "system/tools/Translation.h"
#include "ui/main/actionwindow/ActionWindowPageWaiting.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"

// The page's listener; it outlives the page or is taken off it first.
class CWaitingPageClient::CLink final : public IWaitingPageListener {
public:
    explicit CLink(CActionWindowPageWaiting* pPage) : m_pPage(pPage) {}

    void OnPageGone() override
    {
        // Setters hold this mutex while they use the page, so the pointer can't be cleared in the
        // middle of their call.
        std::lock_guard lock(m_mutex);
        m_pPage = nullptr;
    }
    void OnButton() override {}

    void SetStatusText(const CWString& strText)
    {
        std::lock_guard lock(m_mutex);
        // Stored even without a page, so GetStatusText returns the last text after the page has
        // gone.
        m_strStatus = strText;
        if (m_pPage)
            m_pPage->SetStatusText(strText);
    }
    CWString GetStatusText() const
    {
        std::lock_guard lock(m_mutex);
        return m_strStatus;
    }
    void SetButtonText(const CWString& strText)
    {
        std::lock_guard lock(m_mutex);
        m_strButton = strText;
        if (m_pPage)
            m_pPage->ResetButton(strText);
    }
    CWString GetButtonText() const
    {
        std::lock_guard lock(m_mutex);
        return m_strButton;
    }
    bool IsCancelled() const
    {
        std::lock_guard lock(m_mutex);
        // A missing page counts as cancelled, so a job that polls this also stops once its page
        // has gone.
        return !m_pPage || m_pPage->IsCancelled();
    }
    bool IsOpen() const
    {
        std::lock_guard lock(m_mutex);
        return m_pPage != nullptr;
    }
    // UI thread: the page leaves the action window.
    void Close()
    {
        CActionWindowPageWaiting* pPage = nullptr;
        {
            // The lock covers only the taking of the pointer. The mutex is not recursive, so an
            // OnPageGone arriving on this thread during the calls below would deadlock if it were
            // still held.
            std::lock_guard lock(m_mutex);
            pPage = m_pPage;
            m_pPage = nullptr;
        }
        // A second Close ends here, which lets the destructor call it after an explicit one.
        if (!pPage)
            return;
        pPage->SetListener(nullptr);
        CActionWindows* pActions = GetActionWindows();
        const int nIndex = pActions ? pActions->IndexOf(&pPage->GetPane()) : -1;
        if (nIndex != -1)
            (void)pActions->ClosePane(nIndex);
        LogLine(eLogGeneral, u"CWaitingPageClient::Close", u"Page closed");
    }

private:
    mutable std::mutex m_mutex;
    CActionWindowPageWaiting* m_pPage;
    CWString m_strStatus;
    CWString m_strButton{u"Cancel"};
};

CWaitingPageClient::CWaitingPageClient(std::shared_ptr<CLink> spLink) : m_spLink(std::move(spLink))
{
}

CWaitingPageClient::~CWaitingPageClient()
{
    Close();
}

std::unique_ptr<CActionProgress> CWaitingPageClient::Open(const CWString& strTitle)
{
    CActionWindows* pActions = GetActionWindows();
    CActionWindowPane* pPane = pActions ? pActions->ShowPage(kWaitingPageName, CWString(), true, true, nullptr, true)
                                        : nullptr;
    auto* pPage = pPane ? dynamic_cast<CActionPage*>(pPane->GetPageWindow()) : nullptr;
    LogLine(eLogGeneral, u"CWaitingPageClient::Open", u"%s: %s", strTitle,
            CWString(pPage ? u"page opened" : u"no page"));
    if (!pPage)
        return nullptr;
    pPage->SetTitle(strTitle);
    auto spLink = std::make_shared<CLink>(pPage);
    // The page gets a plain pointer; the client's shared pointer keeps the link alive, and Close
    // takes the listener off before that is released.
    pPage->SetListener(spLink.get());
    pPane->InvalidateRect(nullptr, false);
    return std::unique_ptr<CActionProgress>(new CWaitingPageClient(std::move(spLink)));
}

void CWaitingPageClient::SetStatusText(const CWString& strText)
{
    m_spLink->SetStatusText(strText);
}

CWString CWaitingPageClient::GetStatusText() const
{
    return m_spLink->GetStatusText();
}

void CWaitingPageClient::SetButtonText(const CWString& strText)
{
    // From another thread the relabelling is posted with its own reference to the link, so it may
    // run after the client is destroyed. Until it runs, GetButtonText still returns the old label.
    if (IsUiThread()) {
        m_spLink->SetButtonText(strText);
        return;
    }
    // The button is a window of the UI thread: the link relabels it there.
    (void)PostToUiThread([spLink = m_spLink, strText] { spLink->SetButtonText(strText); });
}

CWString CWaitingPageClient::GetButtonText() const
{
    return m_spLink->GetButtonText();
}

bool CWaitingPageClient::IsCancelled() const
{
    return m_spLink->IsCancelled();
}

bool CWaitingPageClient::IsOpen() const
{
    return m_spLink->IsOpen();
}

void CWaitingPageClient::Close()
{
    m_spLink->Close();
}

void InstallWaitingPageClient()
{
    SetActionProgressPageFactory(&CWaitingPageClient::Open);
}
