/*
 * Shows suggestions either as a web page in a small browser pane or as a list of library files,
 * and plays a file when the page asks for a preview. An empty address selects the list, any other
 * the page; a local page that does not exist is replaced by a painted sentence. CreateChildren
 * makes only what is still absent, so both Initialize and BuildLayout can call it. A preview link
 * travels from the pane's browser to the view, which reads the key, looks it up in the library and
 * posts a play request.
 */
#include "ui/main/webviews/RecommendationsView.h"

#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/tools/Translation.h"
#include "ui/framework/HandleMap.h"
#include "ui/framework/speciallists/ServiceFileLists.h"
#include "ui/framework/ViewSentence.h"
#include "ui/main/views/FileView.h"

namespace {

// Has to equal the length of kSuggestPreviewMarker: 7 for "suggest", 3 for "://", 7 for "preview"
// and 2 for "/?". A change to the marker needs a change here, or the key is read from the wrong
// place.
constexpr int kPreviewMarkerLength = 19;
constexpr char16_t kSuggestPagePreviewMarker[] = u"suggest://preview?";
constexpr int kPagePreviewMarkerLength = 18;

// A page of this machine's that has not been written: the browser would show its raw error.
bool IsMissingLocalPage(const CWString& strAddress)
{
    CWString strPath = strAddress;
    if (strPath.Left(7).CompareNoCase(u"file://") == 0)
        strPath = strPath.MidFrom(7);
    return strPath.Left(1) == u"/" && !FileExists(strPath);
}

// The pane's browser plays preview addresses through the view instead of loading them.
class CRecommendationsBrowser : public ZNSimpleWebBrowser {
public:
    CRecommendationsBrowser(const CWString& strAddress, CRecommendationsView* pView)
        : ZNSimpleWebBrowser(strAddress, false, true), m_pView(pView)
    {
    }

    bool OnBeforeNavigate(const CWString& strUrl, const CWString&, CWString&, bool) override
    {
        // Every preview address is answered with true, even when there is no view or the file
        // cannot be played; all others get false.
        if (PreviewAddressKey(strUrl) < 0)
            return false;
        if (m_pView)
            m_pView->PlayPreviewAddress(strUrl);
        return true;
    }

private:
    CRecommendationsView* m_pView;
};

} // namespace

int PreviewAddressKey(const CWString& strAddress)
{
    if (strAddress.IsEmpty())
        return -1;
    int nMarker = strAddress.FindNoCase(kSuggestPreviewMarker);
    // Worked out before the marker is known to be found. After a failed search the value means
    // nothing, and the branch below replaces it.
    int nKeyAt = nMarker + kPreviewMarkerLength;
    if (nMarker < 0) {
        // The suggestion page writes its links without the slash, and the engine keeps them so.
        nMarker = strAddress.FindNoCase(kSuggestPagePreviewMarker);
        nKeyAt = nMarker + kPagePreviewMarkerLength;
    }
    if (nMarker < 0)
        return -1;
    return std::max(ParseLeadingInt(strAddress.MidFrom(nKeyAt).View()), 0);
}

// ---- CRecommendationsPaneWnd

CRecommendationsPaneWnd::CRecommendationsPaneWnd(const CWString& strAddress) : m_strAddress(strAddress)
{
}

CRecommendationsPaneWnd::~CRecommendationsPaneWnd() = default;

bool CRecommendationsPaneWnd::CreatePane(const VXWndRef& refParent)
{
    return CreateChildWindow(this, CWString(), u"HV Suggest Pane", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, VXRect(),
                             refParent);
}

void CRecommendationsPaneWnd::OnCreateChildren()
{
    VXItemHostWnd::OnCreateChildren();
    if (m_spBrowser)
        return;
    // The pane expects a CRecommendationsView as its parent window. With another parent the cast
    // gives null: pages still show, but previews play nothing.
    auto* pView = dynamic_cast<CRecommendationsView*>(KitObjectFromHandle(::GetParent(GetHwnd())));
    m_spBrowser.reset(new CRecommendationsBrowser(m_strAddress, pView));
    m_spBrowser->Create(VXWndRef::FromHwnd(GetHwnd()));
}

void CRecommendationsPaneWnd::LayoutChildren(VXLayoutRect& area)
{
    VXItemHostWnd::LayoutChildren(area);
    // The browser takes the whole client area of the pane, whatever the base class left in the
    // layout area.
    RECT rc{};
    ::GetClientRect(GetHwnd(), &rc);
    if (m_spBrowser && m_spBrowser->GetHwnd())
        ::MoveWindow(m_spBrowser->GetHwnd(), 0, 0, rc.right - rc.left, rc.bottom - rc.top, TRUE);
}

void CRecommendationsPaneWnd::OnDestroying()
{
    // The browser is shut down before the base class does its own part of the teardown.
    if (m_spBrowser)
        m_spBrowser->DestroyBrowser();
    VXItemHostWnd::OnDestroying();
}

// ---- CRecommendationsView

CRecommendationsView::CRecommendationsView(const CWString& strAddress) : m_strAddress(strAddress)
{
}

CRecommendationsView::~CRecommendationsView() = default;

int CRecommendationsView::Initialize(intptr_t)
{
    return CreateChildren();
}

int CRecommendationsView::CreateChildren()
{
    const VXWndRef refSelf = VXWndRef::FromHwnd(GetHwnd());
    // Tested on each call: once the page has been written, the sentence becomes empty and the same
    // call goes on to make the pane.
    m_strNoPage = IsMissingLocalPage(m_strAddress)
                      ? Translate(u"There are no suggestions yet: they show here once the suggestion service has "
                                  u"answered for the songs in your library.")
                      : CWString();
    if (!m_strAddress.IsEmpty() && m_strNoPage.IsEmpty() && !m_spPagePane) {
        m_spPagePane = MakeVXWnd<CRecommendationsPaneWnd>(m_strAddress);
        // A pane without a window is dropped, so that GetPagePane answers null and a later call
        // can try again.
        if (!m_spPagePane->CreatePane(refSelf))
            m_spPagePane.reset();
    }
    // CreateList stands last because it acts as well as answers: it must run only in the list
    // form, with view information and no list yet.
    if (m_strAddress.IsEmpty() && !GetList() && GetViewInfo() &&
        m_listParts.CreateList(*this,
                               VXWndPtr<CZNFileListCtrl>(MakeVXWnd<CZNSuggestionFileListCtrl>(GetHVDB()).release()))) {
        // The list follows the place: it lists the suggestions now and again on every view update.
        CZNFileListCtrl* pList = GetList();
        // The options are read, changed and set back as a whole, so the others keep their values.
        CListOptions options = pList->GetListOptions();
        options.m_bReloadOnUpdate = true;
        pList->SetListOptions(options);
        pList->LoadFiles(1);
    }
    // Made after the list, because the header is handed the list's pointer; in the page form that
    // pointer is null.
    if (!m_spHeader && GetViewInfo())
        m_spHeader.reset(GetViewInfo()->CreateHeaderWnd(refSelf, reinterpret_cast<intptr_t>(GetList())));
    return 1;
}

void CRecommendationsView::OnPaintDC(PAINTSTRUCT* pPaint)
{
    if (m_strNoPage.IsEmpty()) {
        CHVViewContainerWnd::OnPaintDC(pPaint);
        return;
    }
    PaintViewSentence(GetHwnd(), pPaint->hdc, m_strNoPage, DT_CENTER | DT_WORDBREAK);
}

int CRecommendationsView::DestroyChildren()
{
    // The header was given the list when it was made, so it goes before the list does.
    m_spHeader.reset();
    m_listParts.Destroy();
    return 1;
}

int CRecommendationsView::BuildLayout()
{
    // With neither pane nor list there is nothing to lay out. The repaint has OnPaintDC draw the
    // sentence again, centered for the present size.
    if (!m_spPagePane && !GetList()) {
        ::InvalidateRect(GetHwnd(), nullptr, TRUE);
        return 0;
    }
    // The children stay hidden while the panes are put in place and are shown again once all are
    // attached.
    ShowChildren(SW_HIDE);
    CHVViewContainerWnd::BuildLayout();
    // The pane or list of this view's form exists by now, so this adds at most a missing header
    // and tests the local page again.
    CreateChildren();
    CHVPaneLayout* pLayout = GetPaneLayout();
    if (!pLayout)
        return 0;
    if (m_strAddress.IsEmpty() && GetList())
        pLayout->AddRootPane(kSuggestListPane, GetList()->GetHwnd());
    else if (m_spPagePane)
        pLayout->AddRootPane(kSuggestWebPane, m_spPagePane->GetHwnd());
    if (m_spHeader)
        m_spHeader->AttachToLayout(pLayout, kSuggestHeaderPane);
    ShowChildren(SW_SHOW);
    return 1;
}

void CRecommendationsView::ShowChildren(int nShow)
{
    // The casts give the three pointers one common type for the loop. A part that was not made is
    // null and is passed over.
    for (VXWnd* pWnd : {static_cast<VXWnd*>(GetList()), static_cast<VXWnd*>(m_spPagePane.get()),
                        static_cast<VXWnd*>(m_spHeader.get())}) {
        if (pWnd && pWnd->GetHwnd())
            ::ShowWindow(pWnd->GetHwnd(), nShow);
    }
}

void CRecommendationsView::PlayPreviewAddress(const CWString& strAddress)
{
    const int nKey = PreviewAddressKey(strAddress);
    HVDB* pDatabase = GetHVDB();
    // A preview address without digits gives key 0 and passes the first test, so the library
    // lookup decides whether there is anything to play. The database and its file map are tested
    // before they are used.
    if (nKey < 0 || !pDatabase || !pDatabase->GetFileMap() || !pDatabase->GetFileMap()->GetFile(nKey))
        return;
    CMediaInfoArray files(pDatabase);
    files.Append(nKey);
    auto spRequest = std::make_unique<CPlayRequest>(files, kInsertReplace);
    // The receiver of 30016 adopts the request; a post that fails frees it here.
    if (PostHVCommandArgs(HVC_PLAY_FILE_LIST, reinterpret_cast<intptr_t>(spRequest.get())))
        (void)spRequest.release();
}

std::unique_ptr<IHVViewWindow> MakeRecommendationsView(const CWString& strAddress)
{
    // Builds no children yet: they wait for Initialize, since CreateChildren needs the view's
    // window as their parent.
    return std::make_unique<CRecommendationsView>(strAddress);
}
