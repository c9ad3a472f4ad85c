/*
 * Defines the places for web media, plug-ins, searches, downloads, the converter, the scheduler
 * and the service pages. Each place holds little more than names and properties. Its window comes
 * from a maker looked up by kind or from one of the web view functions, and its files from a
 * library search or an installed function. Web-media sites and the conversion queue are supplied
 * from outside through setters and looked up at the moment of use, so a place may exist before its
 * site does. InstallServiceViewInfos registers the kinds with the factory.
 */
#include "ui/main/viewinfo/ServiceViewInfos.h"

#include <algorithm>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "system/folders/Folders.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/viewinfo/PlaceViewMakers.h"

namespace {

constexpr int kInterfacePluginsProductText = 19;
constexpr int kWebMediaProductText = 15;
constexpr int kServicesAddress = 42;
constexpr int kDownloadsSearchFlags = 0x200;
constexpr int kRecommendationsSearchFlags = 0x2000;

// Find and index lookups return pointers into this vector, and SetWebMediaSites replaces its
// contents. Such a pointer must not be kept past that call, which is why the web-media place
// stores the site's name and looks it up each time.
std::vector<SHVWebMediaSite>& WebMediaSites()
{
    static std::vector<SHVWebMediaSite> s_aSites;
    return s_aSites;
}

// Empty until SetConversionQueueFiles runs; the converter place tests it before calling, since an
// empty std::function throws.
FConversionQueueFiles& ConversionQueueFiles()
{
    static FConversionQueueFiles s_fnFiles;
    return s_fnFiles;
}

// The library's files of an empty search with the search flags.
void ListFilesOfSearchFlags(CMediaInfoArray& files, int nSearchFlags)
{
    // Cleared before the library is asked for, so that without one the caller gets an empty list
    // and not its old contents.
    files.Clear();
    if (HVDB* pDatabase = GetHVDB()) {
        const CWStringArray aNoSearches;
        GetSearchResultsForArray(pDatabase, &aNoSearches, &files, false, nullptr, true, nSearchFlags, nullptr);
    }
}

// These places open as a list: "List Mode" is "1" unless stored otherwise.
CWString ListModeDefault(const CWString& strName, const CWString& strBaseDefault)
{
    // The base's answer is worked out by the caller and passed in, so names other than "List Mode"
    // keep the base's default.
    return strName.CompareNoCase(u"List Mode") == 0 ? CWString(u"1") : strBaseDefault;
}

} // namespace

void SetWebMediaSites(std::vector<SHVWebMediaSite> aSites)
{
    WebMediaSites() = std::move(aSites);
}

const SHVWebMediaSite* FindWebMediaSite(const CWString& strName)
{
    const auto& aSites = WebMediaSites();
    const auto it = std::find_if(aSites.begin(), aSites.end(),
                                 [&](const SHVWebMediaSite& site) { return site.strName == strName; });
    return it == aSites.end() ? nullptr : &*it;
}

// Answers null on either side of the range, so a caller can count up from 0 until null. With two
// sites, 0 and 1 give a site; -1 and 2 give null.
const SHVWebMediaSite* WebMediaSiteAt(int nIndex)
{
    const auto& aSites = WebMediaSites();
    return nIndex >= 0 && nIndex < static_cast<int>(aSites.size()) ? &aSites[nIndex] : nullptr;
}

void SetConversionQueueFiles(FConversionQueueFiles fnFiles)
{
    ConversionQueueFiles() = std::move(fnFiles);
}

// ---- Web-media sites

CHVWebMediaViewInfo::CHVWebMediaViewInfo(const CWString& strSiteName)
    : CHVViewInfo(eViewKindWebMedia), m_strSiteName(strSiteName)
{
}

// An unknown site shows the general product text. The stored name is kept, so the place shows its
// site again once SetWebMediaSites supplies it.
CWString CHVWebMediaViewInfo::GetDisplayName() const
{
    const SHVWebMediaSite* pSite = FindWebMediaSite(m_strSiteName);
    return pSite ? pSite->strName : GetProductText(kWebMediaProductText);
}

// No view without a known site, as the start address comes from the site. The view content
// receives a clone of its own and so does not depend on how long this place lives.
std::unique_ptr<CHVViewContent> CHVWebMediaViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    const SHVWebMediaSite* pSite = FindWebMediaSite(m_strSiteName);
    if (!pSite)
        return nullptr;
    return CreateWebViewContent(refParent, nParam, Clone(), pSite->strStartUrl);
}

CViewHeaderWnd* CHVWebMediaViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t)
{
    return CreateLinkFilesHeader(*this, refParent);
}

// The site name is a member and not a property, so it is handed to the new object's constructor;
// CopyFrom is called for the rest. A new member of this class needs the same care here and in the
// two extra-text methods.
std::unique_ptr<CHVViewInfo> CHVWebMediaViewInfo::Clone() const
{
    auto spClone = std::make_unique<CHVWebMediaViewInfo>(m_strSiteName);
    spClone->CopyFrom(*this);
    return spClone;
}

int CHVWebMediaViewInfo::FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow)
{
    return FillPlaceMenu(*this, menu, pParent, nMode, refWindow);
}

// nValue carries the address of a CWString as an integer, with 0 for none. The string must live
// until the call returns, and passing a plain number here would read foreign memory.
int CHVWebMediaViewInfo::GetWebMediaValue(intptr_t nValue) const
{
    const SHVWebMediaSite* pSite = FindWebMediaSite(m_strSiteName);
    if (!pSite || !pSite->fnNewWindow || nValue == 0)
        return 0;
    return pSite->fnNewWindow(*reinterpret_cast<const CWString*>(nValue));
}

// A site without a click handler leaves the answer to the base; otherwise the handler's yes or no
// becomes 1 or 0.
int CHVWebMediaViewInfo::SetWebMediaTexts(const CWString& strUrl, const CWString& strOuterHtml)
{
    const SHVWebMediaSite* pSite = FindWebMediaSite(m_strSiteName);
    if (!pSite || !pSite->fnLinkClicked)
        return CHVViewInfo::SetWebMediaTexts(strUrl, strOuterHtml);
    return pSite->fnLinkClicked(strUrl, strOuterHtml) ? 1 : 0;
}

// Writes the one token that LoadExtraText reads back. Anything added must be written and read in
// the same order, or saved places would load wrong values.
void CHVWebMediaViewInfo::SaveExtraText(CWString& strOut) const
{
    strOut.AppendCountedToken(m_strSiteName.View());
}

void CHVWebMediaViewInfo::LoadExtraText(const CWString& strText, int& nPos)
{
    m_strSiteName = strText.ReadCountedToken(nPos);
}

// ---- Interface plug-ins

CHVInterfacePluginViewInfo::CHVInterfacePluginViewInfo(const CWString& strPluginName)
    : CHVViewInfo(eViewKindInterfacePlugin)
{
    // An empty name stands for the plug-ins place as a whole: it shows the product text, has no
    // view of its own and takes the base's header.
    SetString(u"Plugin Name", strPluginName);
    SetString(kViewInfoSmallIcon, u"Plugin");
}

CWString CHVInterfacePluginViewInfo::GetDisplayName() const
{
    const CWString strName = GetPluginName();
    return strName.IsEmpty() ? GetProductText(kInterfacePluginsProductText) : strName;
}

std::unique_ptr<CHVViewContent> CHVInterfacePluginViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    // Makers are found by kind, so all named plug-ins share one; it is given the place and can
    // tell them apart by the "Plugin Name" property.
    return GetPluginName().IsEmpty() ? nullptr : CreatePlaceViewContent(refParent, nParam, *this);
}

CViewHeaderWnd* CHVInterfacePluginViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam)
{
    if (GetPluginName().IsEmpty())
        return CHVViewInfo::CreateHeaderWnd(refParent, nParam);
    return CreateLinkFilesHeader(*this, refParent);
}

// ---- Stored searches, the downloads list and the converter queue

std::unique_ptr<CHVViewContent> CHVSearchViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreatePlaceViewContent(refParent, nParam, *this);
}

// The query is the text stored in the place's search property. The requested sort is not applied
// here, and the answer is 1 even without a library, with the list then empty.
int CHVSearchViewInfo::GetFiles(CMediaInfoArray& files, const CSortInfo*, int)
{
    files.Clear();
    if (HVDB* pDatabase = GetHVDB())
        GetSearchResults(pDatabase, GetString(kViewInfoSearch), &files, true, nullptr, true, 1, nullptr);
    return 1;
}

// Passes its own kind and translated default name to the shared constructor below; the converter
// place does the same with other values.
CHVDownloadsViewInfo::CHVDownloadsViewInfo(const CWString& strName, const CWString& strIcon, const CWString& strTooltip)
    : CHVDownloadsViewInfo(eViewKindDownloads, strName, Translate(u"Downloads"), strIcon, strTooltip)
{
}

CHVDownloadsViewInfo::CHVDownloadsViewInfo(int nKind, const CWString& strName, const CWString& strDefaultName,
                                           const CWString& strIcon, const CWString& strTooltip)
    : CHVViewInfo(nKind)
{
    // Both choices are parameters of the same type, so the reference binds to one of them and not
    // to a temporary. The name is settled first because the tooltip is built from it: with an
    // empty name, a default of "Downloads" and no tooltip, the tooltip becomes "Access Downloads".
    // An empty icon gives "DownloadManager", for the converter too.
    const CWString& strShownName = strName.IsEmpty() ? strDefaultName : strName;
    SetString(kViewInfoDisplayName, strShownName);
    SetString(kViewInfoSmallIcon, strIcon.IsEmpty() ? CWString(u"DownloadManager") : strIcon);
    SetString(kViewInfoTooltip, strTooltip.IsEmpty() ? u"Access " + strShownName : strTooltip);
}

std::unique_ptr<CHVViewContent> CHVDownloadsViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreatePlaceViewContent(refParent, nParam, *this);
}

// Takes its files from the search flags alone, with no query text and without applying the sort.
int CHVDownloadsViewInfo::GetFiles(CMediaInfoArray& files, const CSortInfo*, int)
{
    ListFilesOfSearchFlags(files, kDownloadsSearchFlags);
    return 1;
}

CWString CHVDownloadsViewInfo::GetViewStateDefault(const CWString& strType, const CWString& strName) const
{
    return ListModeDefault(strName, CHVViewInfo::GetViewStateDefault(strType, strName));
}

CHVConverterViewInfo::CHVConverterViewInfo(const CWString& strName, const CWString& strIcon, const CWString& strTooltip)
    : CHVDownloadsViewInfo(eViewKindService27, strName, Translate(u"Video Converter"), strIcon, strTooltip)
{
}

// The maker is chosen by GetKind, which is the converter's own kind here, so the converter does
// not get the downloads window although its class derives from that place.
std::unique_ptr<CHVViewContent> CHVConverterViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreatePlaceViewContent(refParent, nParam, *this);
}

int CHVConverterViewInfo::GetFiles(CMediaInfoArray& files, const CSortInfo*, int)
{
    // The queue is known to a higher layer, so the installed function fills the list and no
    // library search runs.
    if (ConversionQueueFiles())
        ConversionQueueFiles()(files);
    return 1;
}

CHVSchedulerViewInfo::CHVSchedulerViewInfo() : CHVViewInfo(eViewKindScheduler)
{
    SetString(kViewInfoSmallIcon, u"Scheduler");
}

std::unique_ptr<CHVViewContent> CHVSchedulerViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreatePlaceViewContent(refParent, nParam, *this);
}

std::unique_ptr<CHVViewContent> CHVRecommendationsViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    // The empty text stands in the place where CHVHomeViewInfo passes its page address; both go
    // through the same view function, with a clone of the place.
    return CreateRecommendationsViewContent(refParent, nParam, Clone(), CWString());
}

int CHVRecommendationsViewInfo::GetFiles(CMediaInfoArray& files, const CSortInfo*, int)
{
    ListFilesOfSearchFlags(files, kRecommendationsSearchFlags);
    return 1;
}

CWString CHVRecommendationsViewInfo::GetViewStateDefault(const CWString& strType, const CWString& strName) const
{
    return ListModeDefault(strName, CHVViewInfo::GetViewStateDefault(strType, strName));
}

// ---- The services page

std::unique_ptr<CHVViewContent> CHVHomeViewInfo::CreateView(const VXWndRef& refParent, intptr_t nParam)
{
    return CreateRecommendationsViewContent(refParent, nParam, Clone(), GetPageAddress());
}

CViewHeaderWnd* CHVHomeViewInfo::CreateHeaderWnd(const VXWndRef& refParent, intptr_t)
{
    return CreateLinkFilesHeader(*this, refParent);
}

CWString CHVHomeViewInfo::GetPageAddress()
{
    // No separator is added between the two parts, so the folder text has to end with one.
    return GetSharedDataFolder() + u"Suggest/home.html";
}

CHVServicesViewInfo::CHVServicesViewInfo()
    : CHVLinkViewInfo(Translate(u"Services & Plug-ins"), CWString(), u"ServicesAndPlugins",
                      u"Use digital services, plug-ins, and servers", eViewKindServicesPlugins, nullptr)
{
    // The base is built with an empty address because the page is looked up only here. A page
    // found among the data files wins; the product string is the fallback.
    const CWString strPage = FindDataFile(u"Services and Plug-ins/index.html", eFindDataFileWebPages);
    SetString(kViewInfoUrl, strPage.IsEmpty() ? GetProductString(kServicesAddress) : strPage);
}

// ---- The list-settings item

CHVListSettingsViewInfo::CHVListSettingsViewInfo(const CWString& strListName, const CWString& strDisplayName,
                                                 const CWString& strIcon)
    : CHVViewInfo(14),
      m_strKey(CWString::FormatNew(u"%d\\%s", 14, strListName)),
      m_strDisplayName(strDisplayName),
      m_strIcon(strIcon)
{
}

int CHVListSettingsViewInfo::GetViewStateKey(CHVViewStateKeyChain& aChain) const
{
    aChain.RemoveAll();
    // m_strKey already begins with the kind, so the kind stands twice in the item: for a list
    // named "Queue" the key is "14\Queue" and the item "14\14\Queue". Stored settings are found by
    // this exact text, so both prefixes have to stay.
    aChain.Add(CViewStatePathItem{CWString::FormatNew(u"%d\\%s", GetKind(), m_strKey), 1, VIEW_STATE_ITEM_NODE, 0});
    return 1;
}

// Registers how an empty place of each kind is made. The list-settings item is not among them: it
// needs a list name, which the factory's kind number cannot supply.
void InstallServiceViewInfos()
{
    RegisterViewInfoKind(eViewKindWebMedia, [](int) { return std::make_unique<CHVWebMediaViewInfo>(); });
    RegisterViewInfoKind(eViewKindMediaTypeLink, [](int) { return std::make_unique<CHVMediaTypeLinkViewInfo>(); });
    // The one entry here that passes the kind on, because the search place's constructor takes it
    // as an argument.
    RegisterViewInfoKind(eViewKindSearch, [](int nKind) { return std::make_unique<CHVSearchViewInfo>(nKind); });
    // A new place takes its default texts; a saved one brings its own.
    RegisterViewInfoKind(eViewKindDownloads, [](int) {
        // Three empty texts make the constructor choose its default name, icon and tooltip.
        return std::make_unique<CHVDownloadsViewInfo>(CWString(), CWString(), CWString());
    });
    RegisterViewInfoKind(eViewKindService27, [](int) {
        return std::make_unique<CHVConverterViewInfo>(CWString(), CWString(), CWString());
    });
    RegisterViewInfoKind(eViewKindInterfacePlugin, [](int) { return std::make_unique<CHVInterfacePluginViewInfo>(); });
    RegisterViewInfoKind(eViewKindScheduler, [](int) { return std::make_unique<CHVSchedulerViewInfo>(); });
    // A new services place takes its texts and page; one read from its text form has them in
    // its properties.
    RegisterViewInfoKind(eViewKindService28, [](int) { return std::make_unique<CHVRecommendationsViewInfo>(); });
    RegisterViewInfoKind(eViewKindService29, [](int) { return std::make_unique<CHVHomeViewInfo>(); });
    RegisterViewInfoKind(eViewKindServicesPlugins, [](int) { return std::make_unique<CHVServicesViewInfo>(); });
}
