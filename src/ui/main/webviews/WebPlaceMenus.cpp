/*
 * Fills the menus of three place kinds through free functions registered per view kind. A filler
 * appends plain commands itself and wraps the richer parts in section objects handed to the menu
 * as unique pointers. Such a wrapper owns both a small host adapter, through which the shared
 * section code reads and steers the live view, and the section itself. A filler returns 0 before
 * it has added anything, or 1 once the menu is filled. The site list and the site editor are
 * function-local statics, so all menus work on the same ones.
 */
#include "ui/main/webviews/WebPlaceMenus.h"

#include <memory>

#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/commands/GeneralCommandServices.h"
#include "ui/main/mainmenus/ViewMenuSections.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/menus/MenuSectionMakers.h"
#include "ui/main/viewinfo/PlaceViewMakers.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"
#include "ui/main/webviews/PodcastView.h"
#include "ui/main/webviews/WebView.h"

namespace {

constexpr int kWebMediaText = 15;

// Created on first use, so start-up code may set it whatever the order of static initialization.
// Until then it is an empty function that tests as false, which is what CanEditSites and EditSite
// rely on.
FWebMediaSiteEditor& SiteEditor()
{
    static FWebMediaSiteEditor s_fnEditor;
    return s_fnEditor;
}

// The window of the reference, or the nearest window above it, that is a T.
template <typename T>
T* FindWindowAbove(const VXWndRef& refWindow)
{
    // Starts with the window itself. GetParent also gives the owner of a top-level window, so the
    // walk can go on from a popup to the window that owns it. A null handle ends it at once.
    for (HWND hWnd = refWindow.GetHwnd(); hWnd; hWnd = ::GetParent(hWnd)) {
        // dynamic_cast of a null pointer is null, so a handle without a registered object is
        // passed over just like one of another class.
        if (auto* pFound = dynamic_cast<T*>(VXWndRef::FromHwnd(hWnd).GetRegisteredWnd()))
            return pFound;
    }
    return nullptr;
}

// ---- The podcast view as its pages section sees it

class CPodcastViewPages final : public IPodcastPagesHost {
public:
    // Holds a plain reference, so the view must outlive the menu section built over it.
    explicit CPodcastViewPages(CPodcastView& view) : m_view(view) {}

    bool HasPodcasting() override { return GetPodcasting() != nullptr; }
    CWString GetHomeAddress() override { return CPodcastView::GetHomePage(); }
    CWString GetCurrentAddress() override { return m_view.GetAddress(); }
    std::vector<SWebPage> GetFavorites() override
    {
        std::vector<SWebPage> aPages;
        if (const IHVPodcasting* pEngine = GetPodcasting()) {
            // An entry without a title is listed under its address, so its menu item still has a
            // text. The engine's order is kept.
            for (const auto& [strAddress, strTitle] : pEngine->GetWebEntries())
                aPages.push_back(SWebPage{strTitle.IsEmpty() ? strAddress : strTitle, strAddress});
        }
        return aPages;
    }
    bool IsFavorite(const CWString& strAddress) override
    {
        const IHVPodcasting* pEngine = GetPodcasting();
        return pEngine && pEngine->HasWebEntry(strAddress);
    }
    void Navigate(const CWString& strAddress) override
    {
        // Goes straight to the browser; with no browser in the view the request is dropped.
        if (ZNSimpleWebBrowser* pBrowser = m_view.GetBrowser())
            pBrowser->Navigate(strAddress);
    }
    void ToggleCurrentFavorite() override { m_view.ToggleWebEntry(); }

private:
    CPodcastView& m_view;
};

// The section and the host it reads, as one menu section.
class CPodcastPagesSection final : public VXCommandHandler {
public:
    explicit CPodcastPagesSection(CPodcastView& view) : m_pages(view), m_section(m_pages) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override { return m_section.Fill(pPopup, menu); }
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override { return m_section.Execute(chosen, menu); }

private:
    // Must stay declared before m_section: members are constructed in declaration order and the
    // section's constructor is handed this host. Destruction runs the other way, so the host also
    // outlives the section.
    CPodcastViewPages m_pages;
    CPodcastPagesMenuSection m_section;
};

// ---- A web-media site's place and web view as the sites section sees them

class CWebMediaSitePlace final : public IWebMediaHost {
public:
    // The web view is borrowed and may be null, which is the case when the menu was opened from a
    // window that has no web view above it. The methods below therefore test it before use.
    CWebMediaSitePlace(CHVWebMediaViewInfo& viewInfo, CWebView* pWebView) : m_viewInfo(viewInfo), m_pWebView(pWebView)
    {
    }

    bool HasWebView() override { return m_pWebView != nullptr; }
    int GetViewKind() override { return m_viewInfo.GetKind(); }
    CWString GetHomeAddress() override
    {
        // Looked up by name on each call, so a start address edited in the meantime is seen. A
        // name no longer in the list gives an empty address.
        const SHVWebMediaSite* pSite = FindWebMediaSite(m_viewInfo.GetSiteName());
        return pSite ? pSite->strStartUrl : CWString();
    }
    // Without a web view the site counts as being at its home address.
    CWString GetCurrentAddress() override { return m_pWebView ? m_pWebView->GetAddress() : GetHomeAddress(); }
    void Navigate(const CWString& strAddress) override
    {
        if (m_pWebView)
            m_pWebView->SetAddress(strAddress, true);
    }
    SWebMediaSites& GetSites() override { return GetWebMediaSiteList(); }
    bool CanEditSites() override { return static_cast<bool>(SiteEditor()); }
    bool EditSite(CWString& strName, CWString& strAddress, bool bEdit, bool& bRemove) override
    {
        // False covers both a missing dialog and one not confirmed. With no dialog the name, the
        // address and bRemove are left as they came in.
        if (!SiteEditor()) {
            LogLine(eLogGeneral, u"CWebMediaSitesMenuSection", u"No website dialog: nothing changes");
            return false;
        }
        return SiteEditor()(strName, strAddress, bEdit, bRemove);
    }
    void RefreshAllViews() override { GetProgramGeneralCommandServices().RefreshAllViews(); }

private:
    CHVWebMediaViewInfo& m_viewInfo;
    CWebView* m_pWebView;
};

// Same pairing of host and section as for the podcast pages, with clicks on single items forwarded
// as well.
class CWebMediaSitesSection final : public VXCommandHandler {
public:
    CWebMediaSitesSection(CHVWebMediaViewInfo& viewInfo, CWebView* pWebView)
        : m_place(viewInfo, pWebView), m_section(m_place)
    {
    }
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override { return m_section.Fill(pPopup, menu); }
    int OnItemClicked(VXMenuItem* pItem, VXMenuItem* pClicked, CHVMenu& menu) override
    {
        return m_section.OnItemClicked(pItem, pClicked, menu);
    }
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override { return m_section.Execute(chosen, menu); }

private:
    CWebMediaSitePlace m_place;
    CWebMediaSitesMenuSection m_section;
};

// ---- The fillers

void AddCommand(CHVMenu& menu, VXMenuLevel* pPopup, int nCode)
{
    (void)menu.AddCommand(pPopup, nullptr, CWString(), HVCommand{nCode, 0});
}

// Offers the opposite of the present state: a state word of 0 gives 21021 (switch on), any other
// value gives 21022 (switch off).
int AutoDownloadCommand(const IHVPodcasting& engine)
{
    return engine.GetStateWord() == 0 ? kPodcastCmdAutoDownloadOn : kPodcastCmdAutoDownloadOff;
}

// With a feed address and mode 0 the order is files section, add, edit, delete, recommend, view
// options. Without one the download switch comes before add, and the default feeds take the place
// of edit and delete. Modes other than 0 and 1 get no leading section.
int FillPodcastFeedMenu(CHVViewInfo& viewInfo, CHVMenu& menu, VXMenuLevel* pParent, int nMode,
                        const VXWndRef& refWindow)
{
    const IHVPodcasting* pEngine = GetPodcasting();
    VXMenuLevel* pPopup = pParent ? pParent : menu.GetRootPopup();
    // Tested before the first item is added, so a result of 0 means an untouched menu.
    if (!pEngine || !pPopup)
        return 0;
    if (nMode == 0) {
        (void)menu.AddSection(CWString(), MakeViewFilesSection(viewInfo, kFilesSectionAll), pPopup);
        pPopup->AddSeparator();
    } else if (nMode == 1) {
        (void)menu.AddSection(CWString(), std::make_unique<CViewStyleMenuSection>(refWindow, &viewInfo), pPopup);
        pPopup->AddSeparator();
    }
    const bool bFeed = viewInfo.GetFeedURL().IsNotEmpty();
    if (!bFeed) {
        AddCommand(menu, pPopup, AutoDownloadCommand(*pEngine));
        pPopup->AddSeparator();
    }
    AddCommand(menu, pPopup, kPodcastCmdAddFeed);
    if (!bFeed) {
        AddCommand(menu, pPopup, kPodcastCmdDefaultFeeds);
    } else {
        AddCommand(menu, pPopup, kPodcastCmdEditFeed);
        // Deleting is offered in mode 0 only; in the other modes a feed can just be added or
        // edited.
        if (nMode == 0)
            AddCommand(menu, pPopup, kPodcastCmdDeleteFeed);
        pPopup->AddSeparator();
    }
    AddCommand(menu, pPopup, kPodcastCmdRecommend);
    pPopup->AddSeparator();
    AddCommand(menu, pPopup, kPodcastCmdViewOptions);
    return 1;
}

int FillPodcastsHomeMenu(CHVViewInfo& viewInfo, CHVMenu& menu, VXMenuLevel* pParent, int nMode,
                         const VXWndRef& refWindow)
{
    const IHVPodcasting* pEngine = GetPodcasting();
    VXMenuLevel* pPopup = pParent ? pParent : menu.GetRootPopup();
    // A view information whose "Navigate Home" value is 1 gets no menu from here; a missing value
    // reads as 0 and does.
    if (viewInfo.GetInt(u"Navigate Home", 0) == 1 || !pEngine || !pPopup)
        return 0;
    if (nMode == 1) {
        // The pages section needs a live podcast view to act on. When none is found the separator
        // is left out too, so the menu does not begin with one.
        if (CPodcastView* pView = FindWindowAbove<CPodcastView>(refWindow)) {
            (void)menu.AddSection(CWString(), std::make_unique<CPodcastPagesSection>(*pView), pPopup);
            pPopup->AddSeparator();
        }
    }
    AddCommand(menu, pPopup, AutoDownloadCommand(*pEngine));
    pPopup->AddSeparator();
    AddCommand(menu, pPopup, kPodcastCmdAddFeed);
    AddCommand(menu, pPopup, kPodcastCmdDefaultFeeds);
    return 1;
}

int FillWebMediaSiteMenu(CHVViewInfo& viewInfo, CHVMenu& menu, VXMenuLevel* pParent, int, const VXWndRef& refWindow)
{
    // Fillers are registered by kind but receive the base class, so the real type is checked here
    // and any other class gets no menu.
    auto* pSite = dynamic_cast<CHVWebMediaViewInfo*>(&viewInfo);
    if (!pSite)
        return 0;
    (void)menu.AddSection(
        CWString(), std::make_unique<CWebMediaSitesSection>(*pSite, FindWindowAbove<CWebView>(refWindow)), pParent);
    return 1;
}

} // namespace

SWebMediaSites& GetWebMediaSiteList()
{
    // Built on the first call, so the product text of entry 0 is read once and kept. Callers get a
    // reference, and changes made through it show in all later menus.
    static SWebMediaSites s_sites{{SWebMediaSite{GetProductText(kWebMediaText), CWString(), -1, true}}, 1, {}};
    return s_sites;
}

void SetWebMediaSiteEditor(FWebMediaSiteEditor fnEditor)
{
    // Replaces the former editor; setting an empty function turns site editing off again.
    SiteEditor() = std::move(fnEditor);
}

void InstallWebPlaceMenus()
{
    SetPlaceMenuFiller(eViewKindPodcastFeed, &FillPodcastFeedMenu);
    SetPlaceMenuFiller(eViewKindPodcasts, &FillPodcastsHomeMenu);
    SetPlaceMenuFiller(eViewKindWebMedia, &FillWebMediaSiteMenu);
}
