#pragma once
// The places of the program's tools and services: web-media sites (kind 8), interface plug-ins
// (9), stored searches (17 and 25), the downloads list (20), the scheduler (21), the services
// page (24), the video converter queue (27) and the list-settings item (14) that tool windows
// use only to keep their lists' view settings.
// The web-media sites are the web-media plug-ins; the places find them in the list of
// SetWebMediaSites (empty until the plug-ins are made), in its order (0 to 2: the audio, image
// and video sites). The conversion queue is reached through SetConversionQueueFiles (none until set).
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "ui/main/viewinfo/WebPageViewInfos.h"

inline constexpr char16_t kViewInfoSearch[] = u"Search";

struct SHVWebMediaSite {
    CWString strName;
    CWString strStartUrl;
    bool bEnabled = true;
    // The media mode it serves (0 audio, 1 image, 2 video); -1: none.
    int nMediaMode = -1;
    // The site's link handlers in its web view: an address a page opens in a new window (2:
    // show it in the view instead, 1: open nothing, 0: let the browser open it), and a clicked
    // link with its outer HTML (true: the site took it).
    std::function<int(const CWString& strUrl)> fnNewWindow = nullptr;
    std::function<bool(const CWString& strUrl, const CWString& strOuterHtml)> fnLinkClicked = nullptr;
};
void SetWebMediaSites(std::vector<SHVWebMediaSite> aSites);
// The first site of exactly that name (case counts); null when none.
const SHVWebMediaSite* FindWebMediaSite(const CWString& strName);
// The site at that place of the list; null past its end.
const SHVWebMediaSite* WebMediaSiteAt(int nIndex);

// Appends the files queued for conversion to the list.
using FConversionQueueFiles = std::function<void(CMediaInfoArray& files)>;
void SetConversionQueueFiles(FConversionQueueFiles fnFiles);

class CHVWebMediaViewInfo : public CHVViewInfo {
public:
    explicit CHVWebMediaViewInfo(const CWString& strSiteName = CWString());
    // The site's name; product term 15 without a site.
    CWString GetDisplayName() const override;
    CWString GetSmallIconImageName() const override { return u"WebMedia"; }
    // The site's start page; none without a site.
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
    std::unique_ptr<CHVViewInfo> Clone() const override;
    void SaveExtraText(CWString& strOut) const override;
    int HasMenu(int) const override { return 1; }
    // The web-media site section, whatever the mode.
    int FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow) override;
    int SupportsSearchBox() const override { return 0; }
    // The site's answer for a new window's address (a const CWString*); 0 without a site.
    int GetWebMediaValue(intptr_t nValue) const override;
    // The site's answer for a clicked link and its outer HTML; 0 without a site.
    int SetWebMediaTexts(const CWString& strUrl, const CWString& strOuterHtml) override;
    // Saved items of removed sites are dropped by the factory.
    int IsValid() const override { return FindWebMediaSite(m_strSiteName) ? 1 : 0; }
    int GetStyleFlag() const override { return 0; }
    const CWString& GetSiteName() const { return m_strSiteName; }

protected:
    void LoadExtraText(const CWString& strText, int& nPos) override;

private:
    CWString m_strSiteName;
};

// An interface plug-in's place: its "Plugin Name"; without one product term 19 and no view.
class CHVInterfacePluginViewInfo : public CHVViewInfo {
public:
    explicit CHVInterfacePluginViewInfo(const CWString& strPluginName = CWString());
    CWString GetDisplayName() const override;
    // The plug-in's window under its header.
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    // The link-files header for a named plug-in, else the plain one.
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
};

// A stored search over the library (kinds 17 and 25): its "Search" with the global filter.
class CHVSearchViewInfo : public CHVViewInfo {
public:
    explicit CHVSearchViewInfo(int nKind = eViewKindSearch) : CHVViewInfo(nKind) {}
    // Kind 25: the web-media files view; kind 17: a file view.
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    int GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode) override;
    int CanDrag() const override { return 1; }
};

// Kind 17: a media-type link item, a stored search that opens as a file view.
class CHVMediaTypeLinkViewInfo : public CHVSearchViewInfo {
public:
    CHVMediaTypeLinkViewInfo() : CHVSearchViewInfo(eViewKindMediaTypeLink) {}
};

// The downloads list: an empty name takes "Downloads", empty icon and tooltip take
// "DownloadManager" and "Access " + name.
class CHVDownloadsViewInfo : public CHVViewInfo {
public:
    CHVDownloadsViewInfo() : CHVViewInfo(eViewKindDownloads) {}
    CHVDownloadsViewInfo(const CWString& strName, const CWString& strIcon, const CWString& strTooltip);
    // The downloads view.
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    // The library's files with the download search flags.
    int GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode) override;
    // "List Mode": "1".
    CWString GetViewStateDefault(const CWString& strType, const CWString& strName) const override;

protected:
    CHVDownloadsViewInfo(int nKind, const CWString& strName, const CWString& strDefaultName, const CWString& strIcon,
                         const CWString& strTooltip);
};
// The job pages' "Details" know the downloads place by this name.
using CHVDownloadViewInfo = CHVDownloadsViewInfo;

// The video converter queue; texts as the downloads list's, an empty name "Video Converter".
class CHVConverterViewInfo : public CHVDownloadsViewInfo {
public:
    CHVConverterViewInfo(const CWString& strName, const CWString& strIcon, const CWString& strTooltip);
    // The converter view.
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    // Every file of the conversion queue, appended.
    int GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode) override;
};
// The converter page's "Details" knows the converter queue's place by this name.
using CHVConvertViewInfo = CHVConverterViewInfo;

class CHVSchedulerViewInfo : public CHVViewInfo {
public:
    CHVSchedulerViewInfo();
    // The scheduler view (its task list).
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
};

// The recommendations place (kind 28): the recommendations view with no page, under the
// recommendation header; its files are the library's of the recommendation search flags. Made
// from its saved text only.
class CHVRecommendationsViewInfo : public CHVViewInfo {
public:
    CHVRecommendationsViewInfo() : CHVViewInfo(eViewKindService28) {}
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    int GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode) override;
    // "List Mode": "1".
    CWString GetViewStateDefault(const CWString& strType, const CWString& strName) const override;
};

// The home item (kind 29): the suggestion page "Suggest/home.html" of the shared data folder in
// the recommendations view, under the link-files header. Made from its saved text only.
class CHVHomeViewInfo : public CHVViewInfo {
public:
    CHVHomeViewInfo() : CHVViewInfo(eViewKindService29) {}
    CWString GetDisplayName() const override { return u"Home"; }
    CWString GetSmallIconImageName() const override { return u"DownloadManager"; }
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
    static CWString GetPageAddress();
};

// The services page: its data page "Services and Plug-ins/index.html", else product string 42.
class CHVServicesViewInfo : public CHVLinkViewInfo {
public:
    // Its header is the services header, which the link-files header's maker gives its kind.
    CHVServicesViewInfo();
};

// Keeps a tool window's list settings under "14\14\<list name>"; never in the tree or factory.
class CHVListSettingsViewInfo : public CHVViewInfo {
public:
    CHVListSettingsViewInfo(const CWString& strListName, const CWString& strDisplayName, const CWString& strIcon);
    CWString GetDisplayName() const override { return m_strDisplayName; }
    CWString GetSmallIconImageName() const override { return m_strIcon; }
    int GetViewStateKey(CHVViewStateKeyChain& aChain) const override;
    int SupportsSearchBox() const override { return 0; }
    int CanShowView() const override { return 0; }
    int AfterShown() override { return 0; }

private:
    CWString m_strKey;
    CWString m_strDisplayName;
    CWString m_strIcon;
};

// Registers kinds 8, 9, 17, 20, 21, 24, 25, 27 and 29 with the view-info factory.
void InstallServiceViewInfos();
