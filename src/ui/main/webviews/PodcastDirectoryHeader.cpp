/*
 * Fills the strip above the podcast directory page and turns clicks on its buttons into browser
 * navigation, web entry changes or posted commands. The header works on its own copy of the page's
 * address and title: CopyPage takes it, and the home test, the captions and the choice of buttons
 * read it. A page change therefore has to come through OnWebViewChanged, which copies first and
 * updates after. The buttons are made once in Create and kept in an array indexed by EButton;
 * GetButtons decides anew which of them show.
 */
#include "ui/main/webviews/PodcastDirectoryHeader.h"

#include "app/core/Flavor.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/headers/PodcastViewHeaderWnd.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"
#include "ui/main/webviews/PodcastView.h"

namespace {

constexpr int kCodeAddFeed = 21017;
constexpr int kCodeAddDefaultFeeds = 21019;
constexpr int kCodeEnableAutoDownload = 21021;
constexpr int kCodeDisableAutoDownload = 21022;

// A missing engine counts as off, so the caption then offers to enable and a click posts the
// enable command.
bool IsAutoDownloadOn()
{
    const IHVPodcasting* pEngine = GetPodcasting();
    return pEngine && pEngine->GetStateWord() != 0;
}

} // namespace

std::unique_ptr<CPodcastDirectoryViewHeaderWnd> CPodcastDirectoryViewHeaderWnd::Create(CPodcastView& view,
                                                                                       CHVViewInfo& viewInfo)
{
    auto spHeader = std::make_unique<CPodcastDirectoryViewHeaderWnd>(view);
    if (!spHeader->CreateHeader(VXWndRef::FromHwnd(view.GetHwnd()), &viewInfo, nullptr))
        return nullptr;
    // The copy comes before the first UpdateUI; otherwise the title and the home test would work
    // on empty strings.
    spHeader->CopyPage();
    // Favorites (when the flavor keeps podcast favorites), home, add feed, auto download, default
    // feeds.
    const bool bFavorites = GetFlavorOrBase().ShowPodcastHeaderButtons() == 1;
    const struct {
        EButton eButton;
        const char16_t* pszText;
    } aButtons[] = {{eFavorites, u"Modify Favorites List"},
                    {eHome, u"Podcasts Home"},
                    {eAddFeed, u"Add New Feed"},
                    {eAutoDownload, u"Enable Auto Download"},
                    {eDefaultFeeds, u"Add Default Feeds"}};
    for (const auto& b : aButtons) {
        // A skipped favorites button leaves its slot null, which is why the other methods test a
        // slot before they use it.
        if (b.eButton == eFavorites && !bFavorites)
            continue;
        auto* pButton = new CSkinButtonItem(spHeader.get(), u"Frame", u"Button", Translate(b.pszText));
        spHeader->AddChild(VXWndRef::FromItem(pButton));
        spHeader->m_apButtons[b.eButton] = pButton;
    }
    spHeader->UpdateUI();
    return spHeader;
}

void CPodcastDirectoryViewHeaderWnd::CopyPage()
{
    // The tab's pane goes before the view's own members. OnDocumentComplete writes the pane before
    // it calls the header, so the pane is current by then. Without an engine or a tab there is no
    // pane, and the view's members serve.
    if (const CPodcastWebPane* pState = m_view.GetWebPane()) {
        m_strAddress = pState->strAddress;
        m_strTitle = pState->strTitle;
    } else {
        m_strAddress = m_view.GetAddress();
        m_strTitle = m_view.GetTitle();
    }
}

void CPodcastDirectoryViewHeaderWnd::OnWebViewChanged()
{
    CopyPage();
    UpdateUI();
}

bool CPodcastDirectoryViewHeaderWnd::IsAtHome() const
{
    return IsPodcastHomePage(m_strAddress, CPodcastView::GetHomePage());
}

int CPodcastDirectoryViewHeaderWnd::InternalUpdateUI(int)
{
    const bool bHome = IsAtHome();
    SetTitleText(m_strTitle);
    if (CSkinTextItem* pText = GetTextItem())
        pText->SetString(u"Text", bHome ? Translate(u"Find Podcast Feeds and Directories") : CWString());
    if (CSkinButtonItem* pFavorites = m_apButtons[eFavorites]) {
        const IHVPodcasting* pEngine = GetPodcasting();
        // Without an engine no page counts as kept, so the caption offers to add it.
        const bool bKept = pEngine && pEngine->HasWebEntry(m_strAddress);
        pFavorites->SetString(u"Text", Translate(bHome   ? u"Podcasts Home"
                                                 : bKept ? u"Remove from Favorites List"
                                                         : u"Add to Favorites List"));
    }
    if (CSkinButtonItem* pAuto = m_apButtons[eAutoDownload])
        pAuto->SetString(u"Text", Translate(IsAutoDownloadOn() ? u"Disable Auto Download" : u"Enable Auto Download"));
    return 1;
}

int CPodcastDirectoryViewHeaderWnd::GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>&)
{
    // At home the order is add feed, auto download, default feeds; on other pages favorites, then
    // home. With a flavor that has no favorites button, those other pages list home alone. The
    // right-hand list is left as it came.
    const bool bHome = IsAtHome();
    for (EButton eButton : bHome ? std::vector<EButton>{eAddFeed, eAutoDownload, eDefaultFeeds}
                                 : std::vector<EButton>{eFavorites, eHome}) {
        if (m_apButtons[eButton])
            apLeft.push_back(m_apButtons[eButton]);
    }
    return 1;
}

std::vector<CWString> CPodcastDirectoryViewHeaderWnd::GetButtonCaptions()
{
    std::vector<CWString> astrCaptions;
    std::vector<VXSkinItem*> apLeft;
    std::vector<VXSkinItem*> apRight;
    GetButtons(apLeft, apRight);
    // The captions are read as the buttons hold them now; no update is run first.
    for (VXSkinItem* pButton : apLeft)
        astrCaptions.push_back(pButton->GetString(u"Text"));
    return astrCaptions;
}

void CPodcastDirectoryViewHeaderWnd::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    int nButton = 0;
    // Looks up the clicked item's slot. The test for null keeps a null item from matching an empty
    // slot, such as a left-out favorites button: the loop then ends at eButtonCount and the base
    // class gets the click.
    while (nButton < eButtonCount && (!pItem || m_apButtons[nButton] != pItem))
        ++nButton;
    switch (nButton) {
    case eFavorites:
        m_view.ToggleWebEntry();
        // The page stays the same after the toggle, so the copy need not be taken again; only the
        // caption changes.
        UpdateUI();
        return;
    case eHome:
        // The header's texts follow later, when the loaded page reports through OnWebViewChanged.
        if (ZNSimpleWebBrowser* pBrowser = m_view.GetBrowser())
            pBrowser->Navigate(CPodcastView::GetHomePage());
        return;
    case eAddFeed:
        PostHVCommandArgs(kCodeAddFeed, 0);
        return;
    case eDefaultFeeds:
        PostHVCommandArgs(kCodeAddDefaultFeeds, 0);
        return;
    case eAutoDownload:
        // The command is picked from the engine's state at the click, not from the caption on
        // show.
        PostHVCommandArgs(IsAutoDownloadOn() ? kCodeDisableAutoDownload : kCodeEnableAutoDownload, 0);
        return;
    default:
        CViewHeaderWnd::OnItemClicked(nIndex, pItem);
        return;
    }
}

int CPodcastDirectoryViewHeaderWnd::IsUpdateNotification(int nCode, intptr_t)
{
    return nCode == 34007 || nCode == 34071 || nCode == 34078 ? 1 : 0;
}
