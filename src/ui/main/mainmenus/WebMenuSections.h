#pragma once
// The menus of the views that show web pages and of the stores' file lists.
// CPodcastPagesMenuSection: the podcast home page, the favorite podcast pages and adding or
// removing the page on screen. CWebMediaSitesMenuSection: the home page, featured websites on
// and off, and the user's own websites added, edited and removed. CStoreListMenuSection: the
// recent commands, the play choices and "Add to Favorites" of a store's file list.
// The podcast view, the web media list and the store belong to later parts of the program:
// each reaches the section through the small host interface here.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "ui/main/menus/MenuSection.h"

inline constexpr int kPodcastMenuPage = 1000;
inline constexpr int kPodcastMenuFavorite = 1001;
inline constexpr int kWebMediaMenuHome = 1000;
inline constexpr int kWebMediaMenuFeaturedBase = 3000;
inline constexpr int kWebMediaMenuAddSite = 4000;
inline constexpr int kStoreMenuAddToFavorites = 3000;
// Posted with HVC_UPDATE_VIEW when the websites changed.
inline constexpr intptr_t kWebMediaUpdateViewFlag = 8;

struct SWebPage {
    CWString strName;
    CWString strAddress;
};

// The podcast view as its menu sees it.
class IPodcastPagesHost {
public:
    virtual ~IPodcastPagesHost() = default;
    // Whether the podcasting object exists (it is not made for a menu).
    virtual bool HasPodcasting() = 0;
    virtual CWString GetHomeAddress() = 0;
    virtual CWString GetCurrentAddress() = 0;
    virtual std::vector<SWebPage> GetFavorites() = 0;
    virtual bool IsFavorite(const CWString& strAddress) = 0;
    virtual void Navigate(const CWString& strAddress) = 0;
    // Adds the current page to the favorites, or removes it when it is one.
    virtual void ToggleCurrentFavorite() = 0;
};

class CPodcastPagesMenuSection final : public VXCommandHandler {
public:
    explicit CPodcastPagesMenuSection(IPodcastPagesHost& host) : m_host(host) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    IPodcastPagesHost& m_host;
};

struct SWebMediaSite {
    CWString strName;
    CWString strAddress;
    int nKind = -1; // -1: every view kind
    bool bEnabled = true;
};

// The web media plug-ins' list: entries from 1 up to the first user entry are featured, the
// rest are the user's; the user's names are kept apart too.
struct SWebMediaSites {
    std::vector<SWebMediaSite> aEntries;
    int nFirstUser = 1;
    std::vector<CWString> astrUserNames;
};

// The web media view as its menu sees it.
class IWebMediaHost {
public:
    virtual ~IWebMediaHost() = default;
    // Whether the view shows its pages in a web view (the home item needs one).
    virtual bool HasWebView() = 0;
    virtual int GetViewKind() = 0;
    virtual CWString GetHomeAddress() = 0;
    virtual CWString GetCurrentAddress() = 0;
    virtual void Navigate(const CWString& strAddress) = 0;
    virtual SWebMediaSites& GetSites() = 0;
    // Whether the website dialog exists: without it adding and editing sites are offered greyed.
    virtual bool CanEditSites() { return true; }
    // The website dialog; true for OK. In edit mode bRemove tells whether the site goes.
    virtual bool EditSite(CWString& strName, CWString& strAddress, bool bEdit, bool& bRemove) = 0;
    virtual void RefreshAllViews() = 0;
};

class CWebMediaSitesMenuSection final : public VXCommandHandler {
public:
    explicit CWebMediaSitesMenuSection(IWebMediaHost& host) : m_host(host) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int OnItemClicked(VXMenuItem* pItem, VXMenuItem* pClicked, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    bool MatchesKind(const SWebMediaSite& site);
    void AddSite();
    void EditSite(int nIndex);

    IWebMediaHost& m_host;
};

// A store's file list as its menu sees it.
class IStoreListHost {
public:
    virtual ~IStoreListHost() = default;
    // The selected files, bound to the current library.
    virtual CMediaInfoArray GetSelectedFiles() = 0;
    virtual bool ShowsPlayingNow() = 0;
    // False when the view has no store.
    virtual bool AddToFavorites(const CMediaInfoArray& files) = 0;
};

class CStoreListMenuSection final : public VXCommandHandler {
public:
    // Null host: no store list view, nothing is added.
    explicit CStoreListMenuSection(IStoreListHost* pHost);
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

    const CMediaInfoArray& GetFiles() const { return m_files; }

private:
    IStoreListHost* m_pHost;
    CMediaInfoArray m_files;
};
