#include "store/views/StoreView.h"

#include <cctype>
#include <string>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/SysColors.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "store/framework/StoreFavorites.h"
#include "store/framework/StoreManager.h"
#include "store/pages/StoreNavigator.h"
#include "store/pages/StoreTemplate.h"
#include "store/views/StoreCommands.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/viewinfo/PlaceViewMakers.h"
#include "ui/main/viewinfo/StoreViewInfo.h"

namespace {

constexpr int kUnreachableTextInset = 10;
constexpr int kHVCGoHome = 22020;

void ShowInformation(const char16_t* pszText)
{
    ShowMessageBox(Translate(pszText), Translate(u"Information"));
}

} // namespace

CWString StorePageAddress(const CWString& strPath)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string strOut = "file://";
    for (const char ch : strPath.ToUtf8()) {
        const auto byte = static_cast<unsigned char>(ch);
        if (std::isalnum(byte) || ch == '/' || ch == '.' || ch == '_' || ch == '-' || ch == '~') {
            strOut += ch;
        } else {
            strOut += '%';
            strOut += kHex[byte >> 4];
            strOut += kHex[byte & 15];
        }
    }
    return CWString::FromUtf8(strOut);
}

VXStoreView::VXStoreView() : CWebView(CWString())
{
}

VXStoreView::~VXStoreView()
{
    Detach();
}

void VXStoreView::Detach()
{
    if (!m_pNavigator)
        return;
    m_pNavigator->ParkCurrentContent(true);
    m_pNavigator->SetListener(nullptr);
    m_pNavigator = nullptr;
}

int VXStoreView::DestroyChildren()
{
    Detach();
    return CWebView::DestroyChildren();
}

int VXStoreView::Initialize(intptr_t nParam)
{
    CLogScope scope(eLogGeneral, u"VXStoreView::Initialize");
    const CHVViewInfo* pViewInfo = GetViewInfo();
    VXStoreManager* pStores = GetStoreManagerOfTools(true);
    const CWString strName = pViewInfo ? pViewInfo->GetString(kViewInfoStoreName) : CWString();
    m_pStore = pStores && strName.IsNotEmpty() ? pStores->FindStore(strName) : nullptr;
    if (!m_pStore) {
        scope.Log(u"No store %s", strName.GetString());
        return 0;
    }
    if (!m_pStore->HasStoreDatabase()) {
        CWString strStart;
        m_pStore->RenderPage(strStart);
        scope.Log(u"Store %s: %s", strName.GetString(), WebAddressForLog(strStart).GetString());
        SetAddress(strStart, false);
        return CWebView::Initialize(nParam);
    }
    // A catalog store: the loading page until the navigator's current page has its content.
    CWString strLoading;
    m_pStore->GetWebPagePath(strLoading, u"loading");
    scope.Log(u"Store %s: its pages", strName.GetString());
    SetAddress(StorePageAddress(strLoading), false);
    const int nResult = CWebView::Initialize(nParam);
    m_pNavigator = GetStoreNavigator(*m_pStore, true);
    m_pNavigator->SetListener(this);
    (void)m_pNavigator->OpenCurrent(CWString());
    return nResult;
}

int VXStoreView::NavigateToLink(const VXStoreLink& link)
{
    if (link.kind == 0 || !m_pNavigator)
        return 0;
    m_pNavigator->Navigate(link);
    return m_pNavigator->OpenCurrent(CWString());
}

bool VXStoreView::MoveInHistory(int nStep)
{
    if (!m_pNavigator || !m_pNavigator->MoveTo(m_pNavigator->GetCurrentIndex() + nStep))
        return false;
    (void)m_pNavigator->OpenCurrent(CWString());
    return true;
}

int VXStoreView::OnViewNotify(int nCode, intptr_t nParam)
{
    if (!m_pNavigator)
        return CWebView::OnViewNotify(nCode, nParam);
    const int nIndex = m_pNavigator->GetCurrentIndex();
    switch (nCode) {
    case kHVCBack:
        (void)MoveInHistory(-1);
        return 1;
    case kHVCForward:
        (void)MoveInHistory(1);
        return 1;
    case kHVCGoHome:
        return NavigateToLink(VXStoreLink(kStoreLinkHome, 0, CWString()));
    case -kHVCBack:
        return nIndex - 1 >= 0 ? kHVQueryEnabled : kHVQueryDisabled;
    case -kHVCForward:
        return nIndex + 1 < m_pNavigator->GetHistoryCount() ? kHVQueryEnabled : kHVQueryDisabled;
    default:
        return CWebView::OnViewNotify(nCode, nParam);
    }
}

void VXStoreView::OnContentChanged(VXStoreContentInformation* pContent)
{
    if (!m_pNavigator || pContent != m_pNavigator->GetCurrentContent())
        return;
    CWString strPage;
    m_pStore->RenderPage(strPage);
    LogLine(eLogStore, u"VXStoreView", u"Page %s: %d tracks%s", pContent->GetTitle().GetString(),
            pContent->Tracks().GetCount(), pContent->IsLoaded() ? u", loaded" : u"");
    if (strPage.IsNotEmpty() && pContent->IsLoaded())
        ShowRenderedPage(strPage);
}

void VXStoreView::ShowRenderedPage(const CWString& strPath)
{
    SetAddress(StorePageAddress(strPath), true);
}

bool VXStoreView::IsOwnPage(const CWString& strUrl) const
{
    if (!m_pStore || !m_pStore->HasStoreDatabase())
        return false;
    CWString strPage;
    m_pStore->GetWebPagePath(strPage, u"current");
    CWString strFolder = StorePageAddress(strPage);
    (void)strFolder.TruncateAtLastChar(u'/');
    return strUrl.StartsWith((strFolder + u"/").View(), ECase::Sensitive) && strUrl.Find(u"/../") < 0;
}

void VXStoreView::OnBeforeNavigate2(const CWString& strUrl, const CWString& strPostData, bool bTopLevel, bool& bCancel)
{
    CLogScope scope(eLogStore, u"OnBeforeNavigate");
    scope.Log(u"Navigate URL - %s", WebAddressForLog(strUrl).GetString());
    CWString strAddress = strUrl;
    if (m_pStore) {
        CWString strNewUrl;
        if (m_pStore->OnBeforeNavigate(strUrl, CWString(), strNewUrl)) {
            bCancel = true;
            if (!IsStoreCommandAddress(strNewUrl)) {
                if (strNewUrl.IsNotEmpty())
                    SetAddress(strNewUrl, true);
                return;
            }
            strAddress = strNewUrl;
        }
    }
    VXStoreCommand command;
    if (command.Parse(strAddress)) {
        bCancel = true;
        if (IsOwnPage(m_strLocation))
            (void)RunStoreCommand(command);
        else
            scope.Log(u"Refused a store command from %s", WebAddressForLog(m_strLocation).GetString());
        return;
    }
    CWebView::OnBeforeNavigate2(strUrl, strPostData, bTopLevel, bCancel);
}

int VXStoreView::RunStoreCommand(const VXStoreCommand& command)
{
    CLogScope scope(eLogStore, u"VXStoreView::RunStoreCommand");
    const CWString& strType = command.GetType();
    scope.Log(u"Command %s", strType.GetString());
    const auto fnLink = [this](int nKind, const CWString& strId, const CWString& strGenre) {
        VXStoreLink link(nKind, 0, strId);
        link.genre = strGenre;
        return NavigateToLink(link);
    };
    const auto fnMenu = [this](int nCommand) {
        return m_pStore->HandleAccountCommand(VXStoreMenuItem(nCommand, CWString(), 1));
    };
    if (strType == u"albumlink") {
        VXStoreLink link;
        if (MakeAlbumLink(link, m_pStore, command.GetValue(u"artist_name", true), command.GetValue(u"artist_id", false),
                          command.GetValue(u"album_name", true), command.GetValue(u"album_id", false)) == 1)
            return NavigateToLink(link);
        ShowInformation(u"Unable to locate album information.");
    } else if (strType == u"artistlink") {
        VXStoreLink link;
        if (MakeArtistLink(link, m_pStore, command.GetValue(u"artist_name", true),
                           command.GetValue(u"artist_id", false)) == 1)
            return NavigateToLink(link);
        ShowInformation(u"Unable to locate artist information.");
    } else if (strType == u"setpagesize") {
        m_pNavigator->SetFullSize(command.GetValue(u"size", false).CompareNoCase(u"small") != 0);
        m_pNavigator->ClearContent();
        (void)m_pNavigator->OpenCurrent(CWString());
    } else if (strType == u"infolink") {
        const CWString strPage = command.GetValue(u"page", false);
        if (!IsSafeStorePageName(strPage)) {
            scope.Log(u"Refused the info page %s", strPage.GetString());
            return 1;
        }
        CWString strTemplate;
        m_pStore->GetWebPagePath(strTemplate, strPage);
        if (VXStoreContentInformation* pContent = m_pNavigator->GetCurrentContent())
            ShowRenderedPage(RenderStorePage(*pContent, strTemplate));
    } else if (strType == u"topsongslink") {
        return fnLink(7, CWString(), command.GetValue(u"genre_name", false));
    } else if (strType == u"playlistlink") {
        return fnLink(9, command.GetValue(u"id", false), CWString());
    } else if (strType == u"allplaylistslink") {
        return fnLink(8, CWString(), command.GetValue(u"genre_name", false));
    } else if (strType == u"allvideoslink") {
        return fnLink(10, CWString(), command.GetValue(u"genre_name", false));
    } else if (strType == u"seeall") {
        return fnLink(12, command.GetValue(u"id", true), command.GetValue(u"genre_name", true));
    } else if (strType == u"purchasehistorylink") {
        return fnMenu(1004);
    } else if (strType == u"signup") {
        return fnMenu(1001);
    } else if (strType == u"updatebilling") {
        return fnMenu(1002);
    } else if (strType == u"updatelogin") {
        return fnMenu(1003);
    } else if (strType == u"updatesub") {
        return fnMenu(1006);
    }
    return 1;
}

void VXStoreView::OnNavigateComplete2(const CWString& strUrl)
{
    CWebView::OnNavigateComplete2(strUrl);
    m_strLocation = strUrl;
    // A web store's pages are web-page links: the favorites' first row bookmarks the one shown.
    if (m_pStore && strUrl != m_strFailedUrl && strUrl.FindNoCase(u"://") > 0 && strUrl.FindNoCase(u"about:") != 0)
        m_pStore->GetFavorites()->OnPageShown(VXStoreLink(kStoreLinkWebPage, 0, strUrl));
    // The engine's own error page for the failed address keeps the view's word.
    if (m_strUnreachable.IsNotEmpty() && strUrl != m_strFailedUrl) {
        m_strUnreachable.Empty();
        m_strFailedUrl.Empty();
        ShowPage(true);
    }
}

// A failed answer of the site (404 and the like) is the web view's; only a host that gives none
// is said here.
void VXStoreView::OnNavigateError(const CWString& strUrl, int nStatusCode, bool& bCancel)
{
    CWebView::OnNavigateError(strUrl, nStatusCode, bCancel);
    if (nStatusCode != 0 || !m_pStore)
        return;
    m_strUnreachable = CWString::FormatNew(Translate(u"%s cannot be reached at %s.").GetString(),
                                           m_pStore->GetStoreName().GetString(), strUrl.GetString());
    m_strFailedUrl = strUrl;
    LogLine(eLogGeneral, u"VXStoreView", u"Unreachable: %s", WebAddressForLog(strUrl).GetString());
    ShowPage(false);
}

// Every layout shows the panes again: without the page the browser stays hidden below the
// header and the view paints its word there.
void VXStoreView::LayoutChildren(VXLayoutRect& area)
{
    CWebView::LayoutChildren(area);
    if (m_strUnreachable.IsNotEmpty() && GetBrowser())
        ::ShowWindow(GetBrowser()->GetHwnd(), SW_HIDE);
}

void VXStoreView::ShowPage(bool bShow)
{
    if (ZNSimpleWebBrowser* pBrowser = GetBrowser())
        ::ShowWindow(pBrowser->GetHwnd(), bShow ? SW_SHOW : SW_HIDE);
    ::InvalidateRect(GetHwnd(), nullptr, TRUE);
}

void VXStoreView::OnPaintDC(PAINTSTRUCT* pPaint)
{
    if (m_strUnreachable.IsEmpty()) {
        CWebView::OnPaintDC(pPaint);
        return;
    }
    RECT rc{};
    ::GetClientRect(GetHwnd(), &rc);
    ::FillRect(pPaint->hdc, &rc, ::GetSysColorBrush(COLOR_WINDOW));
    rc.left += kUnreachableTextInset;
    rc.top += kUnreachableTextInset;
    rc.right -= kUnreachableTextInset;
    rc.bottom -= kUnreachableTextInset;
    ::SetBkMode(pPaint->hdc, TRANSPARENT);
    ::SetTextColor(pPaint->hdc, ::GetSysColor(COLOR_WINDOWTEXT));
    ::DrawTextW(pPaint->hdc, m_strUnreachable.GetString(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void InstallStoreViews()
{
    SetPlaceViewMaker(eViewKindStore, [](const CHVViewInfo&) -> std::unique_ptr<IHVViewWindow> {
        if (!CWebPage::IsEngineAvailable())
            return nullptr;
        return std::make_unique<VXStoreView>();
    });
}
