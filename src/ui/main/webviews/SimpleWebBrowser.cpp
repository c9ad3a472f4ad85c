/*
 * Hosts an off-screen web page in a child window. Input goes from the window to the page, frames
 * come back to be painted, and page events go to one current sink that callers can exchange. The
 * built-in sink hands media addresses to the player and writes page progress to the main window's
 * status bar. Creation attaches the automation handler, then makes the window, whose creation
 * makes the page; teardown undoes this and can run more than once. Live browsers are also kept in
 * a shared map by control id. Without a page, operations do nothing or answer with empty results.
 */
#include "ui/main/webviews/SimpleWebBrowser.h"

#include <algorithm>
#include <map>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/GdiStock.h"
#include "platform/window/Input.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/associations/FileAssociations.h"
#include "system/commands/HVCommand.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/Wnd.h"
#include "ui/main/uicore/UICoreWindows.h"

namespace {

// Holds plain pointers and owns none of the browsers, so each one must take its entry out before
// it dies. Being a function-local static, the map is built on first use, whatever order other
// static objects start in.
std::map<int, ZNSimpleWebBrowser*>& ControlIds()
{
    static std::map<int, ZNSimpleWebBrowser*> s_map;
    return s_map;
}

FBrowserExternalMaker& ExternalMaker()
{
    static FBrowserExternalMaker s_fnMaker;
    return s_fnMaker;
}

// The function is run anew for each page that is created, so a replacement affects later pages and
// leaves existing ones as they are.
std::function<std::vector<CWString>()>& ExternalFolders()
{
    static std::function<std::vector<CWString>()> s_fnFolders = [] {
        return std::vector<CWString>{GetApplicationDataFolder() + u"Data", GetInstallFolder() + u"Data"};
    };
    return s_fnFolders;
}

// The default looks the player zone up at the moment of playing, so a change of zone between two
// addresses is respected.
std::function<void(const CWString&)>& AddressPlayer()
{
    static std::function<void(const CWString&)> s_fnPlay = [](const CWString& strAddress) {
        PlayFile(GetPlayerZone(-1), strAddress, true, true);
    };
    return s_fnPlay;
}

bool StartsWithWebScheme(const CWString& strUrl)
{
    for (const char16_t* pszScheme : {u"d01o://", u"http://", u"ftp://", u"https://"}) {
        if (strUrl.StartsWith(pszScheme, ECase::Sensitive))
            return true;
    }
    return false;
}

// X key symbols of the keys that do not type a character.
unsigned KeySymOfVirtualKey(UINT nKey)
{
    static const std::map<UINT, unsigned> s_map = {
        {VK_BACK, 0xff08}, {VK_TAB, 0xff09}, {VK_RETURN, 0xff0d}, {VK_ESCAPE, 0xff1b}, {VK_HOME, 0xff50},
        {VK_LEFT, 0xff51}, {VK_UP, 0xff52},  {VK_RIGHT, 0xff53},  {VK_DOWN, 0xff54},   {VK_PRIOR, 0xff55},
        {VK_NEXT, 0xff56}, {VK_END, 0xff57}, {VK_DELETE, 0xffff},
    };
    const auto it = s_map.find(nKey);
    // 0 means the key is not in the table; the key handlers then leave it to the base window.
    return it == s_map.end() ? 0 : it->second;
}

} // namespace

// The maker is asked in AttachAutomation, so it must be installed before a browser is created;
// browsers already attached keep the handler they have.
void SetBrowserExternalMaker(FBrowserExternalMaker fnMaker)
{
    ExternalMaker() = std::move(fnMaker);
}

FBrowserExternalCall MakeBrowserExternalCall(ZNSimpleWebBrowser& browser)
{
    return ExternalMaker() ? ExternalMaker()(browser) : FBrowserExternalCall();
}

void SetBrowserExternalFolders(std::function<std::vector<CWString>()> fnFolders)
{
    ExternalFolders() = std::move(fnFolders);
}

void SetBrowserAddressPlayer(std::function<void(const CWString&)> fnPlay)
{
    AddressPlayer() = std::move(fnPlay);
}

bool IsPlayableWebAddress(const CWString& strUrl)
{
    if (!StartsWithWebScheme(strUrl))
        return false;
    const CWString strEnd = strUrl.Right(4);
    for (const char16_t* pszExtension : {u".mpl", u".m3u", u".pls", u".asx"}) {
        if (strEnd == pszExtension)
            return true;
    }
    // The store's preview playlists are matched anywhere in the address, so they are recognised
    // even with a query after the file name.
    return strUrl.Find(kBrowserPreviewStoreDomain) >= 0 && strUrl.Find(u"preview.m3u") >= 0;
}

CWString BrowserProgressText(int nProgress, int nMaximum)
{
    if (nProgress < 0 || nMaximum <= 0)
        return CWString();
    // The product is formed in 64 bits because nProgress * 100 would overflow an int above about
    // 21 million. Progress 50 of 200 gives 25 and the text ends in " (25%)...".
    const int nPercent = std::abs(static_cast<int>(static_cast<int64_t>(nProgress) * 100 / nMaximum));
    if (nPercent >= 100)
        return CWString();
    return Translate(u"Opening") + CWString::FormatNew(u" (%d%%)...", nPercent);
}

// Markers are looked for anywhere in the text and without regard to case, so "Done" also hides a
// text such as "Abandoned". The scheme markers keep out the addresses a page reports, for instance
// for a link under the mouse.
bool IsShownBrowserStatusText(const CWString& strText, bool bStoreMarkers)
{
    if (strText.IsEmpty() || strText.FindNoCase(u"Connecting to site") >= 0)
        return false;
    for (const char16_t* pszMarker :
         {u"http:", u"https:", u"javascript:", u"ftp:", u"file:", u"Done", u"Privacy Report"}) {
        if (strText.FindNoCase(pszMarker) >= 0)
            return false;
    }
    if (bStoreMarkers) {
        for (const char16_t* pszMarker : {u"vxstore:", u"Opening page about:blank..."}) {
            if (strText.FindNoCase(pszMarker) >= 0)
                return false;
        }
    }
    return true;
}

bool PlayWebAddressIfMedia(const CWString& strUrl, bool bLocalFiles)
{
    // A web address is decided here alone and never falls through to the file test below, whatever
    // bLocalFiles says.
    if (StartsWithWebScheme(strUrl)) {
        if (!IsPlayableWebAddress(strUrl))
            return false;
        AddressPlayer()(strUrl);
        return true;
    }
    if (!bLocalFiles)
        return false;
    CWString strPath = WebLocalPathOfAddress(strUrl);
    // A bare absolute path such as "/music/a.mp3" is taken as it stands when it does not convert
    // as an address.
    if (strPath.IsEmpty() && strUrl.StartsWith(u"/", ECase::Sensitive))
        strPath = strUrl;
    // The file must exist and be of a playable type; otherwise false lets the page load it as
    // usual.
    if (strPath.IsEmpty() || !FileExists(strPath) || !IsPlayableFileType(GetFileTypeOfPath(strPath)))
        return false;
    AddressPlayer()(strPath);
    return true;
}

// ---- The browser's own events

class ZNSimpleWebBrowser::CDefaultSink : public IBrowserEventSink {
public:
    // Only the reference is stored, because the browser is still being constructed at this point.
    // The browser owns this sink, so the reference outlives it.
    explicit CDefaultSink(ZNSimpleWebBrowser& browser) : m_browser(browser) {}

    void OnBeforeNavigate2(const CWString& strUrl, const CWString&, bool, bool& bCancel) override
    {
        // bCancel is only ever set, never cleared. Local files count too, so a link to a media
        // file on disk plays instead of loading.
        if (PlayWebAddressIfMedia(strUrl, true))
            bCancel = true;
    }

    void OnNavigateError(const CWString& strUrl, int nStatusCode, bool& /*bCancel*/) override
    {
        CLogScope scope(eLogGeneral, u"ZNSimpleWebBrowser::OnNavigateError", true, false);
        scope.Log(u"URL: %s; ErrorCode: %d", WebAddressForLog(strUrl).GetString(), nStatusCode);
        // The hook is reached through this sink; while another sink is current, that sink has to
        // call it if the owner relies on it.
        m_browser.OnNavigateErrorHook(nStatusCode, strUrl);
    }

    void OnDocumentComplete(const CWString&) override { GetMainUIWindowHost().SetStatusText(CWString()); }

    // The drag setting is put on the page again after each download, which is also when a changed
    // SetDragAllowed takes effect.
    void OnDownloadComplete() override { m_browser.HookDragStart(); }

    void OnTitleChange(const CWString& strTitle) override
    {
        CLogScope scope(eLogGeneral, u"ZNSimpleWebBrowser::OnTitleChange");
        scope.Log(u"Title: %s", strTitle.GetString());
        const CWString strLocation = m_browser.GetLocationURL();
        // The blank page is no real location: it neither replaces the last location nor sets the
        // status text.
        if (strLocation.CompareNoCase(u"about:blank") == 0)
            return;
        // A page may change its title many times at one address; comparing with the last location
        // posts the command once per change of address. The new location is stored first, so
        // whoever handles the command reads the current one.
        if (strLocation != m_browser.GetLastLocation()) {
            m_browser.SetLastLocation(strLocation);
            PostHVCommandArgs(kHVCBrowserLocationChanged);
        }
        GetMainUIWindowHost().SetStatusText(Translate(u"Ready"));
    }

    void OnStatusTextChange(const CWString& strText) override
    {
        if (IsShownBrowserStatusText(strText, true))
            GetMainUIWindowHost().SetStatusText(strText);
    }

    void OnCommandStateChange(int nCommand, bool bEnabled) override { m_browser.TakeCommandState(nCommand, bEnabled); }

    void OnProgressChange(int nProgress, int nMaximum) override
    {
        const CWString strText = BrowserProgressText(nProgress, nMaximum);
        if (!strText.IsEmpty())
            GetMainUIWindowHost().SetStatusText(strText);
    }

private:
    ZNSimpleWebBrowser& m_browser;
};

// ---- ZNSimpleWebBrowser

ZNSimpleWebBrowser::ZNSimpleWebBrowser(const CWString& strStartAddress, bool bContextMenu, bool bScrollBars)
    : m_spOwnSink(std::make_unique<CDefaultSink>(*this)),
      m_pDefaultSink(m_spOwnSink.get()),
      m_pSink(m_pDefaultSink),
      m_bContextMenu(bContextMenu),
      m_bScrollBars(bScrollBars),
      m_strStartAddress(strStartAddress)
{
}

ZNSimpleWebBrowser::~ZNSimpleWebBrowser()
{
    // During destruction virtual calls no longer reach derived classes, so a class overriding
    // OnCreated must call DestroyBrowser itself to receive the 0. The control id is given up last,
    // so no new browser can take it while the window is being torn down.
    DestroyBrowser();
    ReleaseControlId();
}

int ZNSimpleWebBrowser::TakeFreeControlId()
{
    // The search fills gaps: with 1279 and 1281 in use the result is 1280. Nothing is reserved
    // here; the id counts as taken once CreateControl enters it in the map.
    int nId = kBrowserFirstControlId;
    while (ControlIds().count(nId))
        ++nId;
    return nId;
}

ZNSimpleWebBrowser* ZNSimpleWebBrowser::FromControlId(int nControlId)
{
    const auto it = ControlIds().find(nControlId);
    return it == ControlIds().end() ? nullptr : it->second;
}

void ZNSimpleWebBrowser::ReleaseControlId()
{
    // CreateControl overwrites an entry when it is given an id already in use, so the entry is
    // erased only if it still points to this browser.
    if (m_nControlId && FromControlId(m_nControlId) == this)
        ControlIds().erase(m_nControlId);
    m_nControlId = 0;
}

void ZNSimpleWebBrowser::AttachAutomation()
{
    // The flag pairs each OnCreated(1) with one OnCreated(0) in DestroyBrowser, even when this is
    // called repeatedly.
    if (!m_bAutomationAttached) {
        m_bAutomationAttached = true;
        OnCreated(1);
    }
    // The handler is replaced on every call, by an empty one when no maker is installed. A handler
    // given through SetExternalCall before Create is therefore lost; set it afterwards.
    m_fnExternalCall = MakeBrowserExternalCall(*this);
}

int ZNSimpleWebBrowser::Create(const VXWndRef& refParent)
{
    // Automation comes first because the page is made while the window is being created, and its
    // handler should be in place by then.
    AttachAutomation();
    if (!CreateControl(refParent, TakeFreeControlId()))
        return 1;
    if (CHVRouter* pRouter = GetRouter()) {
        pRouter->RegisterWindow(GetHwnd());
        // Remembered so that DestroyBrowser removes only a router entry that was really made; a
        // browser made through CreateControl alone has none.
        m_bRegistered = true;
    }
    m_bDropTarget = true;
    return 1;
}

bool ZNSimpleWebBrowser::CreateControl(const VXWndRef& refParent, int nControlId)
{
    ReleaseControlId();
    m_nControlId = nControlId;
    // Entered before the window exists, so FromControlId already finds this browser while the
    // creation messages run.
    ControlIds()[nControlId] = this;
    if (!VXWnd::Create(this, 0, u"HV Web Browser", CWString(), WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                       static_cast<UINT>(nControlId), nullptr, true, true, VXRect(), refParent))
        return false;
    // A sink set before creation is dropped here, so callers install theirs after this returns.
    // The start address below is requested with the default sink current.
    m_pSink = m_pDefaultSink;
    if (!m_strStartAddress.IsEmpty())
        Navigate(m_strStartAddress);
    return true;
}

void ZNSimpleWebBrowser::DestroyBrowser()
{
    // Callers' objects are let go first, so nothing during the teardown reaches a sink, click
    // handler or automation object that its owner may be about to delete.
    m_pSink = m_pDefaultSink;
    SetClickHandler(nullptr, false);
    m_fnExternalCall = nullptr;
    if (m_bAutomationAttached) {
        m_bAutomationAttached = false;
        OnCreated(0);
    }
    // The router entry is keyed by the window handle, so it has to go before the window is
    // destroyed.
    if (m_bRegistered) {
        if (CHVRouter* pRouter = GetRouter())
            pRouter->UnregisterWindow(GetHwnd());
        m_bRegistered = false;
    }
    if (GetHwnd() && ::IsWindow(GetHwnd()))
        ::DestroyWindow(GetHwnd());
    // OnDestroy normally has dropped the page by now; this covers a page that is left without a
    // window.
    m_spPage.reset();
}

bool ZNSimpleWebBrowser::OnCreate(CREATESTRUCTW* pCreate)
{
    if (!VXWnd::OnCreate(pCreate))
        return false;
    CreatePage();
    return true;
}

void ZNSimpleWebBrowser::CreatePage()
{
    SWebPageOptions options;
    RECT rc{};
    ::GetClientRect(GetHwnd(), &rc);
    // A window without an area yet still gets a page of at least 1x1; OnSize gives it the real
    // size later.
    options.nWidth = std::max<int>(rc.right - rc.left, 1);
    options.nHeight = std::max<int>(rc.bottom - rc.top, 1);
    options.bContextMenu = m_bContextMenu;
    options.bScrollBars = m_bScrollBars;
    options.strUserAgent = m_pSink ? m_pSink->GetUserAgent() : CWString();
    options.strDataFolder = GetApplicationDataFolder() + u"WebKit";
    // The shared folders come first, then those added to this browser. The list is read only here,
    // so AddExternalFolder has no effect on a page that exists.
    if (const auto& fnFolders = ExternalFolders())
        options.astrExternalFolders = fnFolders();
    options.astrExternalFolders.insert(options.astrExternalFolders.end(), m_astrExternalFolders.begin(),
                                       m_astrExternalFolders.end());
    m_spPage = CWebPage::Create(this, options);
    if (m_spPage)
        LogLine(eLogGeneral, u"ZNSimpleWebBrowser::OnSize", u"Page at %dx%d", options.nWidth, options.nHeight);
}

void ZNSimpleWebBrowser::OnDestroy()
{
    // The page sends its events to this window, so it goes before the base class finishes with the
    // window.
    m_spPage.reset();
    VXWnd::OnDestroy();
}

void ZNSimpleWebBrowser::SetEventSink(IBrowserEventSink* pSink)
{
    // m_pSink is never left null, which is why the event methods call it without a test. The
    // browser does not own a caller's sink: it must live until it is replaced or DestroyBrowser
    // has run.
    m_pSink = pSink ? pSink : m_pDefaultSink;
    if (m_spPage)
        m_spPage->SetUserAgent(m_pSink->GetUserAgent());
}

void ZNSimpleWebBrowser::SetClickHandler(IBrowserClickHandler* pHandler, bool bOwned)
{
    // Setting the same handler again must not delete it; such a call changes only who owns it. An
    // owned handler is deleted as soon as another, or null, takes its place.
    if (m_bOwnsClickHandler && m_pClickHandler != pHandler)
        delete m_pClickHandler;
    m_pClickHandler = pHandler;
    m_bOwnsClickHandler = pHandler && bOwned;
}

void ZNSimpleWebBrowser::SetContextMenuOption(bool bContextMenu)
{
    m_bContextMenu = bContextMenu;
    if (m_spPage)
        m_spPage->SetContextMenu(bContextMenu);
}

void ZNSimpleWebBrowser::SetScrollBarOption(bool bScrollBars)
{
    m_bScrollBars = bScrollBars;
    if (m_spPage)
        m_spPage->SetScrollBars(bScrollBars);
}

// ---- Navigation

void ZNSimpleWebBrowser::Navigate(const CWString& strUrl)
{
    // Without a page the address is dropped, not kept for later; an address wanted at creation
    // belongs in the constructor's start address.
    if (m_spPage)
        m_spPage->Navigate(strUrl);
}

void ZNSimpleWebBrowser::Refresh()
{
    if (m_spPage)
        m_spPage->Reload();
}

bool ZNSimpleWebBrowser::GoBack()
{
    return m_spPage && m_spPage->GoBack();
}

bool ZNSimpleWebBrowser::GoForward()
{
    return m_spPage && m_spPage->GoForward();
}

void ZNSimpleWebBrowser::TakeCommandState(int nCommand, bool bEnabled)
{
    // Only Back and Forward are kept and announced; other commands return without posting. The
    // default sink calls this, so a replacement sink must pass command states on or CanGoBack and
    // CanGoForward grow stale.
    if (nCommand == kBrowserCommandForward)
        m_bCanGoForward = bEnabled;
    else if (nCommand == kBrowserCommandBack)
        m_bCanGoBack = bEnabled;
    else
        return;
    PostHVCommandArgs(kHVCBrowserCommandState);
}

int ZNSimpleWebBrowser::AnswerNavigationCommand(int nCode)
{
    switch (nCode) {
    case kHVCBack:
        return GoBack() ? 1 : 0;
    case kHVCForward:
        return GoForward() ? 1 : 0;
    case kHVCFocusView:
        ::SetFocus(GetHwnd());
        return 1;
    // A negative code asks for the state of the command instead of running it: kHVCBack goes back,
    // -kHVCBack tells from the stored state whether Back is enabled.
    case -kHVCBack:
        return CanGoBack() ? kHVQueryEnabled : kHVQueryDisabled;
    case -kHVCForward:
        return CanGoForward() ? kHVQueryEnabled : kHVQueryDisabled;
    default:
        return 0;
    }
}

CWString ZNSimpleWebBrowser::GetLocationURL() const
{
    return m_spPage ? m_spPage->GetLocation() : CWString();
}

// ---- Page operations

void ZNSimpleWebBrowser::GetOuterHTML(std::function<void(const CWString&)> fnAnswer)
{
    // The answer function is called in either case, at once and with an empty text when there is
    // no page, so a caller waiting for it is not left hanging. The two lookups below keep the same
    // rule.
    if (m_spPage)
        m_spPage->GetOuterHtml(std::move(fnAnswer));
    else
        fnAnswer(CWString());
}

void ZNSimpleWebBrowser::GetLinkAtPoint(
    int x, int y, std::function<void(bool bFound, const CWString& strUrl, const CWString& strHtml)> fnAnswer)
{
    if (m_spPage)
        m_spPage->GetLinkAtPoint(x, y, std::move(fnAnswer));
    else
        fnAnswer(false, CWString(), CWString());
}

void ZNSimpleWebBrowser::GetElementPositionAtPoint(int x, int y,
                                                   std::function<void(bool bFound, int x, int y)> fnAnswer)
{
    if (m_spPage)
        m_spPage->GetElementPositionAtPoint(x, y, std::move(fnAnswer));
    else
        fnAnswer(false, 0, 0);
}

void ZNSimpleWebBrowser::HookDragStart()
{
    // SetDragAllowed only stores the flag; it reaches the page through this call, inverted,
    // because the page is told whether to block.
    if (m_spPage)
        m_spPage->HookDragStart(!m_bDragAllowed);
}

// ---- Drawing and input

void ZNSimpleWebBrowser::OnSize(UINT nType, int cx, int cy)
{
    VXWnd::OnSize(nType, cx, cy);
    // An empty size, as when the window is minimised, is not passed on; the page keeps its last
    // real size.
    if (m_spPage && cx > 0 && cy > 0) {
        LogLine(eLogGeneral, u"ZNSimpleWebBrowser::OnSize", u"Page at %dx%d", cx, cy);
        m_spPage->Resize(cx, cy);
    }
}

void ZNSimpleWebBrowser::OnFrame()
{
    // The frame is copied into m_frame, so later repaints need nothing from the page. Without a
    // newly copied frame there is no repaint.
    if (m_spPage && m_spPage->CopyFrame(m_frame))
        ::InvalidateRect(GetHwnd(), nullptr, FALSE);
}

void ZNSimpleWebBrowser::OnPaintDC(PAINTSTRUCT* pPaint)
{
    RECT rc{};
    ::GetClientRect(GetHwnd(), &rc);
    const HDC hDC = pPaint->hdc;
    if (m_frame.nWidth > 0 && m_frame.nHeight > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = m_frame.nWidth;
        // A negative height tells GDI that the rows run from top to bottom; a positive one would
        // draw the page upside down.
        info.bmiHeader.biHeight = -m_frame.nHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(hDC, 0, 0, static_cast<DWORD>(m_frame.nWidth), static_cast<DWORD>(m_frame.nHeight), 0, 0, 0,
                          static_cast<UINT>(m_frame.nHeight), m_frame.anPixels.data(), &info, DIB_RGB_COLORS);
    }
    // What the frame does not cover (before the first frame, or while the page catches up with
    // a resize) is the page's usual white.
    const HBRUSH hWhite = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
    // The background is never erased separately, so the strips must cover all that the frame does
    // not. With a client area of 800x600 and a frame of 700x500, the right strip is 700-800 over
    // the full height and the bottom one 0-700 by 500-600, without overlap. Before the first frame
    // the right strip covers everything.
    if (rc.right > m_frame.nWidth) {
        const RECT rcRight{m_frame.nWidth, 0, rc.right, rc.bottom};
        ::FillRect(hDC, &rcRight, hWhite);
    }
    if (rc.bottom > m_frame.nHeight) {
        const RECT rcBottom{0, m_frame.nHeight, std::min<LONG>(rc.right, m_frame.nWidth), rc.bottom};
        ::FillRect(hDC, &rcBottom, hWhite);
    }
    // Told once a load and size, for whoever waits for the page itself rather than its title.
    const SIZE szPainted{m_frame.bLoaded ? m_frame.nWidth : 0, m_frame.bLoaded ? m_frame.nHeight : 0};
    // A frame of an unfinished load counts as 0x0. This resets the remembered size, so the next
    // finished load is logged even at the same size.
    if (szPainted.cx != m_szLoadedPainted.cx || szPainted.cy != m_szLoadedPainted.cy) {
        m_szLoadedPainted = szPainted;
        if (m_frame.bLoaded)
            LogLine(eLogGeneral, u"ZNSimpleWebBrowser::OnPaint", u"Painted the loaded page at %dx%d", m_frame.nWidth,
                    m_frame.nHeight);
    }
}

void ZNSimpleWebBrowser::OnMouseMove(VXPoint pt)
{
    if (m_spPage)
        m_spPage->MouseMove(pt.x, pt.y);
}

void ZNSimpleWebBrowser::OnLButtonDown(VXPoint pt)
{
    ::SetFocus(GetHwnd());
    if (!m_spPage)
        return;
    // Without a click handler nobody can claim the click, so the press goes to the page without a
    // link lookup.
    if (!m_pClickHandler) {
        m_spPage->MouseButton(pt.x, pt.y, 1, true);
        return;
    }
    // The press waits until the page says whether a link is under it.
    m_bHoldingPress = true;
    // Cleared for every press, since a swallowed click can leave it set.
    m_bHeldRelease = false;
    m_ptHeld = pt;
    m_spPage->GetLinkAtPoint(pt.x, pt.y, [this](bool bFound, const CWString& strUrl, const CWString& strHtml) {
        // The handler is tested again because the answer may come after it was removed.
        const bool bSwallowed = bFound && m_pClickHandler && m_pClickHandler->LinkClicked(strUrl, strHtml);
        if (bSwallowed)
            m_bHoldingPress = false;
        else
            SendHeldClick();
    });
}

// Replays the held click. If the button was released during the lookup, press and release are sent
// together at the press position: down at (10,20), up anywhere, gives the page a click at (10,20).
void ZNSimpleWebBrowser::SendHeldClick()
{
    if (!m_bHoldingPress || !m_spPage)
        return;
    m_bHoldingPress = false;
    m_spPage->MouseButton(m_ptHeld.x, m_ptHeld.y, 1, true);
    if (m_bHeldRelease)
        m_spPage->MouseButton(m_ptHeld.x, m_ptHeld.y, 1, false);
    m_bHeldRelease = false;
}

void ZNSimpleWebBrowser::OnLButtonUp(VXPoint pt)
{
    // The page has not seen the press yet, so the release is only noted; sending it now would put
    // it before its press.
    if (m_bHoldingPress) {
        m_bHeldRelease = true;
        return;
    }
    if (m_spPage)
        m_spPage->MouseButton(pt.x, pt.y, 1, false);
}

void ZNSimpleWebBrowser::OnLButtonDblClk(VXPoint pt)
{
    // Windows sends this in place of the second press, so it goes on as a press with click count
    // 2. It is not held and not offered to the click handler.
    if (m_spPage)
        m_spPage->MouseButton(pt.x, pt.y, 1, true, 2);
}

void ZNSimpleWebBrowser::OnMButtonDown(VXPoint pt)
{
    if (m_spPage)
        m_spPage->MouseButton(pt.x, pt.y, 2, true);
}

void ZNSimpleWebBrowser::OnMButtonUp(VXPoint pt)
{
    if (m_spPage)
        m_spPage->MouseButton(pt.x, pt.y, 2, false);
}

void ZNSimpleWebBrowser::OnRButtonDown(VXPoint pt)
{
    // When the handler takes the click the page never sees the press, and so shows no menu of its
    // own.
    if (m_pClickHandler && m_pClickHandler->ContextMenuAt(pt.x, pt.y))
        return;
    if (m_spPage)
        m_spPage->MouseButton(pt.x, pt.y, 3, true);
}

void ZNSimpleWebBrowser::OnRButtonUp(VXPoint pt)
{
    if (m_spPage)
        m_spPage->MouseButton(pt.x, pt.y, 3, false);
}

void ZNSimpleWebBrowser::OnMouseWheel(UINT nDelta, VXPoint ptClient)
{
    if (!m_spPage)
        return;
    // A wheel notch (120) scrolls one step; down is a negative delta.
    const int nSteps = -static_cast<short>(nDelta) / 120;
    // Delta 120 gives -1 (up) and -240 gives 2 (down). Fine wheels send less than a notch: 40 /
    // 120 rounds to 0, and a step of one in the direction of the delta is used instead, so small
    // movements still scroll.
    m_spPage->Wheel(ptClient.x, ptClient.y, 0, nSteps == 0 ? (static_cast<short>(nDelta) > 0 ? -1 : 1) : nSteps);
}

// Keys the page does not take (media and browser keys among them) go on as the system's.
void ZNSimpleWebBrowser::OnKeyDown(UINT nKey, UINT nRepeat, UINT nFlags)
{
    // Keys that type a character are not in the table; they go to the base window and reach the
    // page through OnChar.
    if (const unsigned nKeySym = KeySymOfVirtualKey(nKey); nKeySym && m_spPage)
        m_spPage->Key(nKeySym, std::string(), true);
    else
        VXWnd::OnKeyDown(nKey, nRepeat, nFlags);
}

void ZNSimpleWebBrowser::OnKeyUp(UINT nKey, UINT nRepeat, UINT nFlags)
{
    // Uses the same test as OnKeyDown, so the page gets the release of every key whose press it
    // was given.
    if (const unsigned nKeySym = KeySymOfVirtualKey(nKey); nKeySym && m_spPage)
        m_spPage->Key(nKeySym, std::string(), false);
    else
        VXWnd::OnKeyUp(nKey, nRepeat, nFlags);
}

// Enter, for example, arrives both as a key and as character 0x0d; passing on both would make the
// page act twice.
void ZNSimpleWebBrowser::OnChar(UINT nChar, UINT, UINT)
{
    // Control characters came as their keys already.
    if (nChar >= 0x20 && nChar != 0x7f && m_spPage)
        m_spPage->TypeCharacter(static_cast<char32_t>(nChar));
}

LRESULT ZNSimpleWebBrowser::OnGetDlgCode()
{
    // In a dialog the system would otherwise use Tab, the arrows, Enter and Escape for moving
    // between controls, and the page would not get them.
    return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTTAB;
}

// ---- Page events to the current sink

bool ZNSimpleWebBrowser::OnBeforeNavigate(const CWString& strUrl, const CWString& strPostData, bool bTopLevel)
{
    // The browser's own hook comes first, whichever sink listens.
    CLogScope scope(eLogGeneral, u"ZNSimpleWebBrowser::OnBeforeNavigate2");
    scope.Log(u"URL: %s", WebAddressForLog(strUrl).GetString());
    // A counter, not a flag: if handling one navigation brings up another, the depth stays above
    // zero until the outer one is finished.
    ++m_nNavigationDepth;
    // Only the owner's hook gets blanks for "+": "q=a+b" becomes "q=a b" there, while the sink
    // below receives the text unchanged. Percent codes are not decoded.
    CWString strPost = strPostData;
    strPost.Replace(u"+", u" ");
    CWString strNewUrl;
    bool bCancel = OnBeforeNavigate(strUrl, strPost, strNewUrl, bTopLevel);
    // A new address counts only when the hook also returns true; with false it is ignored and the
    // original navigation goes on to the sink.
    if (bCancel && !strNewUrl.IsEmpty())
        Navigate(strNewUrl);
    // The sink is asked only if the hook left the navigation alone, so the default sink cannot
    // play an address the owner has already taken.
    if (!bCancel)
        m_pSink->OnBeforeNavigate2(strUrl, strPostData, bTopLevel, bCancel);
    --m_nNavigationDepth;
    return bCancel;
}

void ZNSimpleWebBrowser::OnNavigateComplete(const CWString& strUrl)
{
    m_pSink->OnNavigateComplete2(strUrl);
}

void ZNSimpleWebBrowser::OnDocumentComplete(const CWString& strUrl)
{
    m_pSink->OnDocumentComplete(strUrl);
}

void ZNSimpleWebBrowser::OnDownloadComplete()
{
    m_pSink->OnDownloadComplete();
}

void ZNSimpleWebBrowser::OnNavigateError(const CWString& strUrl, int nStatus)
{
    // The page's event returns nothing, so what the sink puts into bCancel has no effect here.
    bool bCancel = false;
    m_pSink->OnNavigateError(strUrl, nStatus, bCancel);
}

void ZNSimpleWebBrowser::OnTitleChange(const CWString& strTitle)
{
    m_pSink->OnTitleChange(strTitle);
}

void ZNSimpleWebBrowser::OnStatusTextChange(const CWString& strText)
{
    m_pSink->OnStatusTextChange(strText);
}

void ZNSimpleWebBrowser::OnProgressChange(int nProgress, int nMaximum)
{
    m_pSink->OnProgressChange(nProgress, nMaximum);
}

void ZNSimpleWebBrowser::OnCommandStateChange(int nCommand, bool bEnabled)
{
    m_pSink->OnCommandStateChange(nCommand, bEnabled);
}

bool ZNSimpleWebBrowser::OnNewWindow(const CWString& strUrl)
{
    // The default sink does not handle this event, so the value stays false and the page opens the
    // address itself.
    bool bCancel = false;
    m_pSink->OnNewWindow3(strUrl, bCancel);
    return bCancel;
}

void ZNSimpleWebBrowser::OnScriptMessage(const CWString& strText)
{
    // Script messages go to the log only; no sink hears of them.
    CLogScope scope(eLogGeneral, u"ZNSimpleWebBrowser::OnScriptMessage", true, false);
    scope.Log(u"Script: %s", strText.GetString());
}

void ZNSimpleWebBrowser::OnExternalCall(const CWString& strMethod, const CWString& strArgumentsJson)
{
    if (m_fnExternalCall) {
        m_fnExternalCall(strMethod, strArgumentsJson);
        return;
    }
    // Only the method name is logged; the arguments are dropped with the call.
    CLogScope scope(eLogGeneral, u"ZNSimpleWebBrowser::OnExternalCall", true, false);
    scope.Log(u"No automation object for: %s", strMethod.GetString());
}
