/*
 * Runs the menus of the web pages: podcast pages, web media sites and the store's list. The
 * sections keep little of their own and work through a host that owns the pages, the sites and the
 * navigation. Site items carry an index into the host's entries, added to a base id, so the
 * entries must keep their order between Fill and the click. Changes to the sites are made directly
 * in the host's data and followed by a posted view update.
 */
#include "ui/main/mainmenus/WebMenuSections.h"

#include <algorithm>

#include "core/TextFormat.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/mainmenus/FileToolMenuSections.h"
#include "ui/main/mainmenus/SendToMenuSection.h"
#include "ui/main/menus/HVMenu.h"

namespace {

constexpr int kWebMenuOpeningNotice = 34009;

void PostUpdateView()
{
    // Called after the site data has been changed, since the views are to be brought up to date
    // with the new state.
    HVCommand command;
    command.code = HVC_UPDATE_VIEW;
    command.param = kWebMediaUpdateViewFlag;
    (void)GetMenuServices().PostCommand(command);
}

bool HasNameNoCase(const std::vector<CWString>& astrNames, const CWString& strName)
{
    for (const CWString& strOther : astrNames)
        if (strOther.CompareNoCase(strName) == 0)
            return true;
    return false;
}

} // namespace

// ---- CPodcastPagesMenuSection

int CPodcastPagesMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    // Returning 0 without adding an item leaves the section empty when there is no podcasting.
    if (!m_host.HasPodcasting())
        return 0;
    const CWString strHome = m_host.GetHomeAddress();
    pPopup->AddItem(kPodcastMenuPage, Translate(u"Podcasts Home"), 0, 0, strHome);
    for (const SWebPage& page : m_host.GetFavorites())
        pPopup->AddItem(kPodcastMenuPage, page.strName, 0, 0, page.strAddress);
    const CWString strCurrent = m_host.GetCurrentAddress();
    // The home page has its own fixed item above, so it can't be made a favorite here. The
    // addresses are compared without regard to case.
    if (strCurrent.CompareNoCase(strHome) != 0) {
        pPopup->AddSeparator();
        pPopup->AddItem(kPodcastMenuFavorite, m_host.IsFavorite(strCurrent)
                                                  ? Translate(u"Remove Current Page From Favorites List")
                                                  : Translate(u"Add Current Page To Favorites List"));
    }
    return 1;
}

int CPodcastPagesMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    if (chosen.m_nId == kPodcastMenuPage)
        m_host.Navigate(chosen.m_strDataText);
    else if (chosen.m_nId == kPodcastMenuFavorite)
        m_host.ToggleCurrentFavorite();
    return 1;
}

// ---- CWebMediaSitesMenuSection

bool CWebMediaSitesMenuSection::MatchesKind(const SWebMediaSite& site)
{
    // A site of kind -1 belongs to every view; another one shows only in views of its own kind.
    return site.nKind == -1 || site.nKind == m_host.GetViewKind();
}

int CWebMediaSitesMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    if (m_host.HasWebView())
        pPopup->AddItem(kWebMediaMenuHome, Translate(u"Home"));
    const SWebMediaSites& sites = m_host.GetSites();
    const int nCount = static_cast<int>(sites.aEntries.size());
    // Entry 0 is left out of this list. The id is built from the entry's index, not its place in
    // the submenu, so sites skipped for their kind leave gaps and the index can still be recovered
    // by subtraction.
    if (VXMenuLevel* pFeatured = pPopup->AddSubmenu(Translate(u"Featured Websites")))
        for (int i = 1; i < nCount; ++i)
            if (MatchesKind(sites.aEntries[size_t(i)]))
                pFeatured->AddItem(kWebMediaMenuFeaturedBase + i, sites.aEntries[size_t(i)].strName,
                                   kVXMenuToggle | (sites.aEntries[size_t(i)].bEnabled ? kVXMenuChecked : 0));
    const int nSiteFlags = m_host.CanEditSites() ? 0 : kVXMenuDisabled;
    pPopup->AddItem(kWebMediaMenuAddSite, Translate(u"Add Website..."), nSiteFlags);
    // Entries from nFirstUser on are the user's own. With nFirstUser 5 and 7 entries, sites 5 and
    // 6 appear here with the ids kWebMediaMenuAddSite + 5 and + 6. The bare base is "Add
    // Website...", so nFirstUser has to be above 0 to keep the ids apart.
    if (sites.nFirstUser < nCount)
        if (VXMenuLevel* pEdit = pPopup->AddSubmenu(Translate(u"Edit/Remove")))
            for (int i = sites.nFirstUser; i < nCount; ++i)
                if (MatchesKind(sites.aEntries[size_t(i)]))
                    pEdit->AddItem(kWebMediaMenuAddSite + i, sites.aEntries[size_t(i)].strName, nSiteFlags);
    return 1;
}

int CWebMediaSitesMenuSection::OnItemClicked(VXMenuItem* pItem, VXMenuItem* /*pClicked*/, CHVMenu& /*menu*/)
{
    SWebMediaSites& sites = m_host.GetSites();
    // A missing item becomes -1 and is refused by the range check, as are entry 0 and ids past the
    // last entry.
    const int nIndex = pItem ? pItem->id - kWebMediaMenuFeaturedBase : -1;
    if (nIndex < 1 || nIndex >= static_cast<int>(sites.aEntries.size()))
        return 0;
    // The item's mark decides the new state: a checked site is disabled and loses its mark. Both
    // must change together, or the next click would start from the wrong state.
    const bool bWasChecked = (pItem->flags & kVXMenuChecked) != 0;
    sites.aEntries[size_t(nIndex)].bEnabled = !bWasChecked;
    PostUpdateView();
    pItem->flags ^= kVXMenuChecked;
    return 1;
}

int CWebMediaSitesMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    const SWebMediaSites& sites = m_host.GetSites();
    // The section's own commands come by id; an id between the user sites' bounds is turned back
    // into an index, so with nFirstUser 5 and 7 entries, base + 6 edits entry 6.
    if (chosen.m_nId == kWebMediaMenuHome) {
        if (m_host.HasWebView())
            m_host.Navigate(m_host.GetHomeAddress());
    } else if (chosen.m_nId == kWebMediaMenuAddSite)
        AddSite();
    else if (chosen.m_nId >= kWebMediaMenuAddSite + sites.nFirstUser &&
             chosen.m_nId < kWebMediaMenuAddSite + static_cast<int>(sites.aEntries.size()))
        EditSite(chosen.m_nId - kWebMediaMenuAddSite);
    return 1;
}

void CWebMediaSitesMenuSection::AddSite()
{
    CWString strName;
    CWString strAddress = m_host.GetCurrentAddress();
    bool bRemove = false;
    // The dialog starts with the current page's address and an empty name. Cancelling returns
    // before anything is changed.
    if (!m_host.EditSite(strName, strAddress, false, bRemove))
        return;
    if (strName.IsEmpty())
        strName = Translate(u"Web Media Website");
    SWebMediaSites& sites = m_host.GetSites();
    // The default name is filled in before this loop, so it is made unique too. Only the user's
    // names are compared, without regard to case, and the loop goes on until a free one is found.
    while (HasNameNoCase(sites.astrUserNames, strName))
        strName = MakeNextNumberedName(strName);
    sites.astrUserNames.push_back(strName);
    // The name goes into both lists, because EditSite later finds the entry in astrUserNames by
    // it. The new site belongs to the current view's kind and starts enabled.
    sites.aEntries.push_back(SWebMediaSite{strName, strAddress, m_host.GetViewKind(), true});
    PostUpdateView();
}

void CWebMediaSitesMenuSection::EditSite(int nIndex)
{
    SWebMediaSites& sites = m_host.GetSites();
    // This is a reference into the vector, so it must not be used once the entry has been erased
    // below.
    SWebMediaSite& site = sites.aEntries[size_t(nIndex)];
    CWString strName = site.strName;
    CWString strAddress = site.strAddress;
    bool bRemove = false;
    if (!m_host.EditSite(strName, strAddress, true, bRemove))
        return;
    // The names are matched by the site's own name, not by position.
    auto itName = std::find(sites.astrUserNames.begin(), sites.astrUserNames.end(), site.strName);
    if (bRemove) {
        if (itName != sites.astrUserNames.end())
            sites.astrUserNames.erase(itName);
        sites.aEntries.erase(sites.aEntries.begin() + nIndex);
        m_host.RefreshAllViews();
    } else if (!strName.IsEmpty()) {
        if (itName != sites.astrUserNames.end())
            *itName = strName;
        // Changed only after the old name has been looked up and replaced in the list of names. An
        // empty name skips this branch and keeps the site as it was.
        site.strName = strName;
        site.strAddress = strAddress;
    }
    PostUpdateView();
}

// ---- CStoreListMenuSection

CStoreListMenuSection::CStoreListMenuSection(IStoreListHost* pHost) : m_pHost(pHost)
{
    // The selection is taken once, when the section is made, so that a later change in the list
    // does not alter what the menu acts on.
    if (m_pHost)
        m_files = m_pHost->GetSelectedFiles();
}

int CStoreListMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    if (!m_pHost)
        return 0;
    // The notice is sent, not posted, and goes out before the first item is added.
    HVCommand notice;
    notice.code = kWebMenuOpeningNotice;
    (void)GetMenuServices().SendCommand(notice);
    menu.SetRecordRecent(1);
    const bool bPlayingNow = m_pHost->ShowsPlayingNow();
    (void)menu.AddSection(CWString(), std::make_unique<CRecentCommandsMenuSection>(m_files, bPlayingNow), pPopup);
    // The files are already known, so the send-to section gets them directly and no source view.
    pPopup->AddSeparator();
    (void)menu.AddSection(
        CWString(), std::make_unique<CSendToMenuSection>(&m_files, nullptr, bPlayingNow, eSendToMenuNoRadio), pPopup);
    pPopup->AddItem(kStoreMenuAddToFavorites, Translate(u"Add to Favorites"));
    return 1;
}

int CStoreListMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    // Items other than the favorites one go to ExecuteItem, which needs no host.
    if (chosen.m_nId != kStoreMenuAddToFavorites)
        return ExecuteItem(chosen, menu);
    if (m_pHost)
        (void)m_pHost->AddToFavorites(m_files);
    return 1;
}
