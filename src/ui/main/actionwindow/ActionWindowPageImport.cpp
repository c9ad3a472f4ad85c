/*
 * Carries an import's status, detail and cancel state from its thread to a page on the UI thread,
 * and the user's cancel back. The setters store the new state and call PostShow, which queues a
 * single task; that task runs ShowOnPage, which reads the state and drives the attached page. The
 * Cancel button and an attempt to close the pane only set a flag: the import has to poll
 * IsCancelled and call Close when it stops, and that is what closes the page.
 * OpenImportProgressPage gives the import its share of the progress object.
 */
#include "ui/main/actionwindow/ActionWindowPageImport.h"

#include <algorithm>

#include "core/Clock.h"
#include "platform/controls/Button.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/Dialog.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/editors/SmartlistRuleRows.h"

namespace {

constexpr int kSideMargin = 8;
constexpr int kTopMargin = 2;
constexpr int kLineGap = 8;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 30;

uint64_t NowMs()
{
    return CClock::Get().GetTickCount64();
}

} // namespace

// ---- The shared state

void CImportProgress::Close()
{
    // Set before the request. If one is already pending no second is posted, but that one still
    // sees the flag, because ShowOnPage clears the pending mark before it reads m_bClosed.
    m_bClosed = true;
    PostShow();
}

CWString CImportProgress::GetStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_strStatus;
}

CWString CImportProgress::GetDetail() const
{
    std::lock_guard lock(m_mutex);
    return m_strDetail;
}

void CImportProgress::SetStatus(const CWString& strText)
{
    {
        // The inner scope releases the lock before PostShow, which takes the same non-recursive
        // mutex and would otherwise deadlock.
        std::lock_guard lock(m_mutex);
        m_strStatus = strText;
    }
    PostShow();
}

void CImportProgress::SetDetail(const CWString& strText)
{
    {
        std::lock_guard lock(m_mutex);
        m_strDetail = strText;
    }
    PostShow();
}

// Stops nothing by itself: the import has to look at IsCancelled. Nothing here clears the flag
// again, even if EnableCancel is called later.
void CImportProgress::Cancel()
{
    m_bCancelled = true;
    DisableCancel();
}

void CImportProgress::EnableCancel()
{
    m_bCancelEnabled = true;
    PostShow();
}

void CImportProgress::DisableCancel()
{
    m_bCancelEnabled = false;
    PostShow();
}

// Merges bursts: a hundred SetDetail calls made before the UI thread gets to the task cost one
// task, which shows the last text. The object must be owned by a shared_ptr, or the weak pointer
// is empty and the task does nothing.
void CImportProgress::PostShow()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_bShowPosted)
            return;
        m_bShowPosted = true;
    }
    // A weak pointer, so a queued task does not keep the progress alive once page and import have
    // let go of it.
    std::weak_ptr<CImportProgress> wpSelf = weak_from_this();
    PostToUiThread([wpSelf] {
        if (const std::shared_ptr<CImportProgress> spSelf = wpSelf.lock())
            spSelf->ShowOnPage();
    });
}

// Shows at once, so texts set before the page was attached appear without a further call. The
// pointer is not owned, so the page has to detach before it dies.
void CImportProgress::AttachPage(CActionWindowPageImport* pPage)
{
    m_pPage = pPage;
    if (pPage)
        ShowOnPage();
}

void CImportProgress::ShowOnPage()
{
    CWString strStatus;
    CWString strDetail;
    {
        std::lock_guard lock(m_mutex);
        // Cleared under the same lock that copies the texts: a text set earlier is in the copy,
        // and one set later posts a new request, so none is missed.
        m_bShowPosted = false;
        strStatus = m_strStatus;
        strDetail = m_strDetail;
    }
    if (!m_pPage)
        return;
    if (m_bClosed) {
        LogLine(eLogGeneral, u"CImportProgress::ShowOnPage", u"The import closes its page");
        m_pPage->RequestClose();
        // Nothing touches the page after the close request, since it may be going away.
        return;
    }
    const uint64_t nNow = NowMs();
    // With the last repaint at 1000 ms, a text arriving at 1010 is 10 ms old and not due, so the
    // page is asked to come back in 20 ms. That later call reads whatever text is newest by then.
    const bool bDetailDue = nNow - m_nLastDetailTick >= kImportDetailIntervalMs;
    const bool bDetailChanged = strDetail != m_strShownDetail;
    if (bDetailChanged && bDetailDue) {
        m_nLastDetailTick = nNow;
        m_strShownDetail = strDetail;
    } else if (bDetailChanged) {
        m_pPage->ShowDetailLater(kImportDetailIntervalMs - (nNow - m_nLastDetailTick));
    }
    // The status and the button are passed on each time; a null detail leaves the detail line as
    // it is.
    m_pPage->ShowTexts(strStatus, bDetailChanged && bDetailDue ? &strDetail : nullptr, m_bCancelEnabled);
}

// ---- The page

CActionWindowPageImport::CActionWindowPageImport(CActionWindowPane& pane)
    : CActionWindowPageBase(pane), m_spProgress(std::make_shared<CImportProgress>())
{
}

CActionWindowPageImport::~CActionWindowPageImport()
{
    // The import may hold the progress longer than the page lives, so the page takes its pointer
    // out first.
    m_spProgress->AttachPage(nullptr);
    if (m_hBoldFont)
        DeleteObject(m_hBoldFont);
}

HWND CActionWindowPageImport::Item(int nId) const
{
    return GetHwnd() ? ::GetDlgItem(GetHwnd(), nId) : nullptr;
}

HWND CActionWindowPageImport::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (!hWnd)
        return hWnd;
    const HWND hStatus = MakeRowControl(hWnd, u"Static", CWString(), SS_LEFT | SS_NOPREFIX, c_nStatusId);
    MakeRowControl(hWnd, u"Static", CWString(), SS_LEFT | SS_NOPREFIX, c_nDetailId);
    MakeRowControl(hWnd, u"Button", Translate(u"Cancel"), WS_TABSTOP, c_nCancelId);
    LOGFONTW lf{};
    // The bold font is made once and kept for a later Create; the destructor deletes it.
    if (!m_hBoldFont && GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf) > 0) {
        lf.lfWeight = FW_BOLD;
        m_hBoldFont = CreateFontIndirectW(&lf);
    }
    if (hStatus && m_hBoldFont)
        ::SendMessageW(hStatus, WM_SETFONT, reinterpret_cast<WPARAM>(m_hBoldFont), 0);
    // Attached last, because this writes the texts into the controls at once.
    m_spProgress->AttachPage(this);
    return hWnd;
}

int CActionWindowPageImport::GetPreferredHeight()
{
    // LayoutChildren uses 48 besides the two text lines (2 above, two gaps of 8 and the button's
    // 30), so 14 stay free below the button.
    return 2 * RowControlLineHeight() + 62;
}

void CActionWindowPageImport::GetTitle(CWString& strTitle)
{
    strTitle = Translate(u"Importing Media");
}

int CActionWindowPageImport::ConfirmClose()
{
    // The import still calls in: it is cancelled, and closes the page when it has stopped.
    if (!m_spProgress->IsClosed()) {
        m_spProgress->Cancel();
        return 0;
    }
    // Reached once the import has called Close; until then an attempt to close only repeats the
    // cancel request.
    return 1;
}

void CActionWindowPageImport::ShowTexts(const CWString& strStatus, const CWString* pDetail, bool bCancelEnabled)
{
    if (!HasWindow())
        return;
    // An unchanged status is not written again, which spares the control a repaint.
    if (GetShownText(c_nStatusId) != strStatus)
        ::SetWindowTextW(Item(c_nStatusId), strStatus.GetString());
    if (pDetail)
        ::SetWindowTextW(Item(c_nDetailId), pDetail->GetString());
    ::EnableWindow(Item(c_nCancelId), bCancelEnabled);
}

void CActionWindowPageImport::ShowDetailLater(uint64_t nMs)
{
    // Setting a timer with the same id replaces the one still running, so at most one is pending.
    if (HasWindow())
        ::SetTimer(GetHwnd(), c_nDetailTimer, static_cast<UINT>(std::max<uint64_t>(nMs, 1)), nullptr);
}

CWString CActionWindowPageImport::GetShownText(int nId) const
{
    return GetControlText(Item(nId));
}

void CActionWindowPageImport::LayoutChildren(VXLayoutRect& area)
{
    VXRect rc = area.GetArea(0);
    rc.left += kSideMargin;
    rc.right -= kSideMargin;
    rc.top += kTopMargin;
    rc.bottom -= kTopMargin;
    const int nLine = RowControlLineHeight();
    PlaceControl(Item(c_nStatusId), rc.left, rc.top, rc.Width(), nLine);
    rc.top += nLine + kLineGap;
    PlaceControl(Item(c_nDetailId), rc.left, rc.top, rc.Width(), nLine);
    rc.top += nLine + kLineGap;
    // The button is aligned to the right: in an area from 0 to 300 the right edge is 292 and the
    // button starts at 217.
    PlaceControl(Item(c_nCancelId), rc.right - kButtonWidth, rc.top, kButtonWidth, kButtonHeight);
}

void CActionWindowPageImport::OnCommand(UINT nId)
{
    if (nId == c_nCancelId) {
        m_spProgress->Cancel();
        return;
    }
    CActionWindowPageBase::OnCommand(nId);
}

void CActionWindowPageImport::OnTimer(UINT_PTR nId)
{
    if (nId != c_nDetailTimer) {
        CActionWindowPageBase::OnTimer(nId);
        return;
    }
    ::KillTimer(GetHwnd(), c_nDetailTimer);
    // The timer is stopped before this call, not after, since ShowOnPage may set it again and that
    // new timer must survive.
    m_spProgress->ShowOnPage();
}

std::shared_ptr<CImportProgress> OpenImportProgressPage()
{
    CActionWindows* pActions = GetActionWindows();
    CActionWindowPane* pPane = pActions ? pActions->ShowPage(kImportPageName, CWString(), true, true, nullptr, true)
                                        : nullptr;
    // The cast gives null when the pane holds another kind of page, such as the factory's plain
    // one for a name without a maker.
    auto* pPage = pPane ? dynamic_cast<CActionWindowPageImport*>(pPane->GetPageWindow()) : nullptr;
    LogLine(eLogGeneral, u"OpenImportProgressPage", pPage ? u"Page opened" : u"No page");
    // The caller gets its own share, so it can go on calling the progress after the page is
    // destroyed.
    return pPage ? pPage->GetProgress() : nullptr;
}
