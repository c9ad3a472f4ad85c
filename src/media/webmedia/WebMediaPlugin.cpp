/*
 * Holds the web-media sites and their list, and keeps their state in the preferences. Constructors
 * read the settings and destructors write them back, so changes made in between are stored when
 * the objects go. The list is ordered: three start pages, the built-in site handlers, the
 * edition's radio stations, then the user's sites, with m_nBuiltIn marking where the last group
 * begins. A link is offered to the handlers in that order until one takes it, and a plain site
 * passes it on to the stream-link end.
 */
#include "media/webmedia/WebMediaPlugin.h"

#include <algorithm>

#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "media/webmedia/PageText.h"
#include "media/webmedia/SiteHandlers.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/tools/ProductInfo.h"

namespace {

constexpr int kWebMediaProductText = 15;
constexpr int kWebMediaHomeString = 4;

// The radio directories the edition brings (saved nowhere); the base flavor's without a core.
std::vector<SRadioStation> DefaultRadioStations()
{
    std::vector<SRadioStation> aStations;
    if (CHVFlavor* pFlavor = GetFlavor())
        pFlavor->GetDefaultRadioStations(aStations);
    else
        CHVFlavor().GetDefaultRadioStations(aStations);
    return aStations;
}

// Null for other kinds, -1 included, which SetMediaKind takes as "keep the home page".
const char16_t* KindPage(int nKind)
{
    switch (nKind) {
    case kWebMediaAudio:
        return u"Web Media/index-audio.html";
    case kWebMediaImage:
        return u"Web Media/index-image.html";
    case kWebMediaVideo:
        return u"Web Media/index-video.html";
    default:
        return nullptr;
    }
}

} // namespace

// ---- CWebMediaPlugin

CWebMediaPlugin::CWebMediaPlugin(const CWString& strName, const CWString& strHomePage, int nKind, int nDefaultEnabled)
    : m_strName(strName),
      m_strHomePage(strHomePage),
      m_nKind(nKind),
      m_nEnabled(g_PreferencesKey.ReadInt(kWebMediaPluginEnabledSetting + strName, nDefaultEnabled))
{
}

// Saves under the name the site has now, so a renamed site is stored under its new name. A site
// without a name stores nothing.
CWebMediaPlugin::~CWebMediaPlugin()
{
    if (m_strName.IsNotEmpty())
        (void)g_PreferencesKey.WriteInt(kWebMediaPluginEnabledSetting + m_strName, m_nEnabled);
}

// The base handlers decline everything, and a site overrides what it can deal with. The false lets
// the list go on to the next handler.
bool CWebMediaPlugin::HandleLink(const CWString&, CWString&, const CMediaInfoArray*)
{
    return false;
}

int CWebMediaPlugin::HandleContent(const CWString&)
{
    return 0;
}

bool CWebMediaPlugin::HandlePage(const CWString&, const CWString&)
{
    return false;
}

// Changes are ignored here; a handler that can be edited overrides this, as CWebMediaSite does.
void CWebMediaPlugin::SetProperties(const CWString&, const CWString&, int)
{
}

// ---- CWebMediaSite

CWebMediaSite::CWebMediaSite(int nKind, const CWString& strName, const CWString& strHomePage, bool bTemporary,
                             int nDefaultEnabled)
    : CWebMediaPlugin(strName, strHomePage, -1, nDefaultEnabled),
      m_bBuiltIn(strName.IsEmpty()),
      m_bTemporary(bTemporary)
{
    // Comes first because it may set the kind's data page as home page, which a given or stored
    // page replaces further down.
    SetMediaKind(nKind);
    // An empty name marks a start page. It takes its name from the product text, is on whatever
    // the base constructor read, and returns before the stored kind and address are looked at.
    if (m_bBuiltIn) {
        m_strName = GetProductText(kWebMediaProductText);
        m_nEnabled = 1;
        if (strHomePage.IsNotEmpty())
            m_strHomePage = strHomePage;
        // The last resorts, in order: the general index page from the data files, then the
        // product's own string.
        if (m_strHomePage.IsEmpty()) {
            m_strHomePage = FindDataFile(u"Web Media/index.html");
            if (m_strHomePage.IsEmpty())
                m_strHomePage = GetProductString(kWebMediaHomeString);
        }
        return;
    }
    // A user site restored by name arrives with -1 and gets its stored kind here, along with that
    // kind's data page.
    if (m_nKind == -1)
        SetMediaKind(g_PreferencesKey.ReadInt(kWebMediaModeSetting + m_strName, -1));
    // A given or stored home page wins over the kind's data page.
    CWString strOwnPage = strHomePage;
    // A temporary site does not read a stored address, just as its destructor does not write one.
    if (strOwnPage.IsEmpty() && !m_bTemporary)
        strOwnPage = g_PreferencesKey.ReadString(kWebMediaUrlSetting + m_strName);
    if (strOwnPage.IsNotEmpty())
        m_strHomePage = strOwnPage;
}

CWebMediaSite::~CWebMediaSite()
{
    // This skips the kind and address only; the base destructor runs afterwards and still stores
    // the on/off state.
    if (m_bBuiltIn || m_bTemporary || m_strName.IsEmpty())
        return;
    (void)g_PreferencesKey.WriteInt(kWebMediaModeSetting + m_strName, m_nKind);
    (void)g_PreferencesKey.WriteString(kWebMediaUrlSetting + m_strName, m_strHomePage);
}

void CWebMediaSite::SetEnabled(int nEnabled)
{
    // Start pages cannot be switched off.
    if (!m_bBuiltIn)
        m_nEnabled = nEnabled;
}

void CWebMediaSite::SetMediaKind(int nKind)
{
    m_nKind = nKind;
    if (const char16_t* pszPage = KindPage(nKind)) {
        const CWString strPage = FindDataFile(pszPage);
        // A missing data file leaves the current home page in place.
        if (strPage.IsNotEmpty())
            m_strHomePage = strPage;
    }
}

void CWebMediaSite::SetProperties(const CWString& strName, const CWString& strHomePage, int nKind)
{
    if (strName.IsNotEmpty())
        m_strName = strName;
    if (strHomePage.IsNotEmpty())
        m_strHomePage = strHomePage;
    // Sets the field directly and not through SetMediaKind, which could replace the home page
    // assigned just above with the kind's data page.
    if (nKind != -1)
        m_nKind = nKind;
}

// True means the link was taken. Station player links are answered through strTarget, without the
// ends; the rest goes to the stream-link end with -1, so this site's own kind decides, and without
// force.
bool CWebMediaSite::HandleLink(const CWString& strLink, CWString& strTarget, const CMediaInfoArray*)
{
    if (LinkContains(strLink, u"rtplayer.aspx?stationid=") && !LinkContains(strLink, u"ignorestreams=1")) {
        strTarget = strLink + u"IgnoreStreams=1";
        return true;
    }
    if (!m_pEnds)
        return false;
    // The page behind such a link is read for a stream address. If none is found, the link itself
    // is tried below.
    if (LinkContains(strLink, u"radiotime")) {
        const CWString strFound = FindStreamLinkInText(DecodePageText(ReadPageText(strLink)));
        if (strFound.IsNotEmpty())
            return m_pEnds->HandleStreamLink(-1, *this, strFound, CWString(), false);
    }
    return m_pEnds->HandleStreamLink(-1, *this, strLink, CWString(), false);
}

// ---- CWebMediaPluginList

CWebMediaPluginList::CWebMediaPluginList(IWebMediaEnds* pEnds) : m_pEnds(pEnds)
{
    // The order matters: CWebMediaHandler takes index 0 as the audio page, and the menus skip
    // these three by count.
    for (const int nKind : {kWebMediaAudio, kWebMediaImage, kWebMediaVideo})
        m_aspPlugins.push_back(std::make_unique<CWebMediaSite>(nKind, CWString(), CWString(), false));
    AddBuiltInSiteHandlers(m_aspPlugins);
    for (const SRadioStation& station : DefaultRadioStations())
        m_aspPlugins.push_back(std::make_unique<CWebMediaSite>(kWebMediaAudio, station.m_strName, station.m_strAddress,
                                                               station.m_nFlag != 0));
    // Taken before the user's sites are loaded. RemoveUserSite starts its search here, and the
    // menus work out their first user entry from it.
    m_nBuiltIn = static_cast<int>(m_aspPlugins.size());
    const CWString strNames = g_PreferencesKey.ReadString(kWebMediaPluginNamesSetting);
    int nStart = 0;
    // "Jazz|News" has length 9: the first bar at 4 gives Jazz, the next pass runs from 5 to 9 and
    // gives News, and nStart becomes 10, which ends the loop. An empty setting makes one pass with
    // an empty name, which is skipped.
    while (nStart <= strNames.GetLength()) {
        int nEnd = strNames.Find(u'|', nStart);
        if (nEnd < 0)
            nEnd = strNames.GetLength();
        const CWString strName = strNames.Mid(nStart, nEnd - nStart);
        if (strName.IsNotEmpty()) {
            m_astrUserNames.push_back(strName);
            // The -1 and the empty page make the constructor read both from the settings stored
            // under this name.
            m_aspPlugins.push_back(std::make_unique<CWebMediaSite>(-1, strName, CWString(), false));
        }
        nStart = nEnd + 1;
    }
    // Done once for all groups; a site added later gets its ends in AddUserSite.
    for (const auto& spPlugin : m_aspPlugins)
        spPlugin->SetEnds(m_pEnds);
}

// Stores the names alone, in list order. The sites are destroyed after this body and write their
// own settings then.
CWebMediaPluginList::~CWebMediaPluginList()
{
    CWString strNames;
    for (const CWString& strName : m_astrUserNames) {
        if (strNames.IsNotEmpty())
            strNames += u"|";
        strNames += strName;
    }
    (void)g_PreferencesKey.WriteString(kWebMediaPluginNamesSetting, strNames);
}

CWebMediaPlugin* CWebMediaPluginList::GetAt(int nIndex) const
{
    // An index out of range gives null, and callers test for that instead of checking the count.
    return nIndex >= 0 && nIndex < GetCount() ? m_aspPlugins[static_cast<size_t>(nIndex)].get() : nullptr;
}

CWebMediaPlugin* CWebMediaPluginList::FindByName(const CWString& strName) const
{
    for (const auto& spPlugin : m_aspPlugins) {
        if (spPlugin->GetName() == strName)
            return spPlugin.get();
    }
    return nullptr;
}

bool CWebMediaPluginList::HandleLink(const CWString& strLink, CWString& strTarget, const CMediaInfoArray* pContext)
{
    for (const auto& spPlugin : m_aspPlugins) {
        // The first handler that takes the link ends the search, so earlier sites have precedence.
        if (spPlugin->TakesLinks() && spPlugin->HandleLink(strLink, strTarget, pContext))
            return true;
    }
    return false;
}

CWebMediaSite* CWebMediaPluginList::AddUserSite(const CWString& strName, const CWString& strHomePage, int nKind)
{
    // Names must be unique across the whole list, built-in sites included, because lookups and
    // stored settings go by name.
    if (strName.IsEmpty() || FindByName(strName))
        return nullptr;
    auto spSite = std::make_unique<CWebMediaSite>(nKind, strName, strHomePage, false);
    spSite->SetEnds(m_pEnds);
    // Fetched before the move empties spSite. The list owns the site, so the returned pointer is
    // good until the site is removed.
    CWebMediaSite* pSite = spSite.get();
    m_aspPlugins.push_back(std::move(spSite));
    m_astrUserNames.push_back(strName);
    return pSite;
}

bool CWebMediaPluginList::RemoveUserSite(const CWString& strName)
{
    const auto itName = std::find(m_astrUserNames.begin(), m_astrUserNames.end(), strName);
    if (itName == m_astrUserNames.end())
        return false;
    m_astrUserNames.erase(itName);
    // Starting past the built-in sites keeps them out of reach of a removal by name.
    const auto it = std::find_if(m_aspPlugins.begin() + m_nBuiltIn, m_aspPlugins.end(),
                                 [&](const auto& spPlugin) { return spPlugin->GetName() == strName; });
    // Destroys the site, so pointers to it end here. Its destructor still writes its settings, but
    // with the name gone from the list it is not loaded again.
    if (it != m_aspPlugins.end())
        m_aspPlugins.erase(it);
    return true;
}

bool CWebMediaPluginList::RenameUserSite(const CWString& strOldName, const CWString& strNewName)
{
    const auto itName = std::find(m_astrUserNames.begin(), m_astrUserNames.end(), strOldName);
    // Refuses an empty name, an unknown user site and a name already in use, and changes nothing
    // in these cases.
    if (strNewName.IsEmpty() || itName == m_astrUserNames.end() || FindByName(strNewName))
        return false;
    *itName = strNewName;
    // The site still carries its old name here, so that is what finds it. The empty page and the
    // -1 leave its address and kind alone.
    if (CWebMediaPlugin* pPlugin = FindByName(strOldName))
        pPlugin->SetProperties(strNewName, CWString(), -1);
    return true;
}
