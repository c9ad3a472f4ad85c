/*
 * Connects the web-media sites to the rest of the program: the library's video resolver, the tools
 * core, the web views, the website dialog and Open URL. InstallWebMedia just registers callbacks;
 * the site list is built when the tools core runs its creator. On construction the list publishes
 * its sites to the tree and the menus, and on destruction it takes the menus' edits back before
 * they are saved. The callbacks look the list up at each call and keep no pointer to it, so they
 * decline when it is gone.
 */
#include "media/webmedia/WebMediaInstall.h"

#include <algorithm>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "core/Encoding.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "media/webmedia/SiteHandlers.h"
#include "media/webmedia/WebMediaDialogs.h"
#include "media/webmedia/WebMediaEnds.h"
#include "media/webmedia/WebMediaHandler.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/OpenStreamURLDlg.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"
#include "ui/main/webviews/WebPlaceMenus.h"
#include "ui/main/webviews/WebView.h"

namespace {

// Declared ahead because the callbacks made in Publish use it before its definition.
CWebMediaPlugin* FindProgramSite(const CWString& strName);

// One object, made at the first call, serves both the site list and Open URL.
CWebMediaEnds& ProgramEnds()
{
    static CWebMediaEnds s_ends;
    return s_ends;
}

// The list as the program keeps it: its sites shown in the tree and the menus, and what the
// menus changed taken back before it saves.
class CProgramWebMediaList final : public CWebMediaPluginList {
public:
    // The base constructor has loaded all sites by the time Publish reads them.
    CProgramWebMediaList() : CWebMediaPluginList(&ProgramEnds()) { Publish(); }
    // Runs before the base destructor writes the user's site names and before the sites are
    // destroyed and write their own settings, so the menus' changes are part of what is saved.
    ~CProgramWebMediaList() override { TakeBackMenuChanges(); }

private:
    void Publish()
    {
        std::vector<SHVWebMediaSite> aTreeSites;
        for (int i = 0; i < GetCount(); ++i) {
            CWebMediaPlugin* pPlugin = GetAt(i);
            SHVWebMediaSite site{pPlugin->GetName(), pPlugin->GetHomePage(), pPlugin->IsEnabled() != 0,
                                 pPlugin->GetMediaKind()};
            // The handlers find the site again: the list may have changed or gone since.
            const CWString strName = site.strName;
            // A site that is no longer found answers 0, the same as a handler that does not take
            // the content.
            site.fnNewWindow = [strName](const CWString& strUrl) {
                CWebMediaPlugin* pSite = FindProgramSite(strName);
                return pSite ? pSite->HandleContent(strUrl) : 0;
            };
            site.fnLinkClicked = [strName](const CWString& strUrl, const CWString& strOuterHtml) {
                CWebMediaPlugin* pSite = FindProgramSite(strName);
                return pSite && pSite->HandlePage(strUrl, strOuterHtml);
            };
            aTreeSites.push_back(std::move(site));
        }
        FillWebMediaMenuSites(*this, GetWebMediaSiteList());
        SetWebMediaSites(std::move(aTreeSites));
    }

    void TakeBackMenuChanges() { ApplyWebMediaMenuSites(GetWebMediaSiteList(), *this); }
};

CWebMediaPluginList* GetProgramWebMediaList()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? static_cast<CWebMediaPlugins*>(pTools->GetWebMediaPlugins()) : nullptr;
}

CWebMediaPlugin* FindProgramSite(const CWString& strName)
{
    CWebMediaPluginList* pList = GetProgramWebMediaList();
    return pList ? pList->FindByName(strName) : nullptr;
}

} // namespace

void FillWebMediaMenuSites(const CWebMediaPluginList& list, SWebMediaSites& menuSites)
{
    // Entry 0 belongs to the menu and is kept; whatever followed it is dropped, so filling twice
    // does not double the sites.
    menuSites.aEntries.resize(1);
    for (int i = kWebMediaStartPages; i < list.GetCount(); ++i) {
        const CWebMediaPlugin* pPlugin = list.GetAt(i);
        menuSites.aEntries.push_back(SWebMediaSite{pPlugin->GetName(), pPlugin->GetHomePage(), pPlugin->GetMediaKind(),
                                                   pPlugin->IsEnabled() != 0});
    }
    // List index i becomes entry i - 2. With 10 built-in sites, list indexes 3 to 9 become entries
    // 1 to 7, nFirstUser is 1 + 10 - 3 = 8, and the first user site, at index 10, is entry 8.
    menuSites.nFirstUser = 1 + list.GetBuiltInCount() - kWebMediaStartPages;
    menuSites.astrUserNames = list.GetUserNames();
}

void ApplyWebMediaMenuSites(const SWebMediaSites& menuSites, CWebMediaPluginList& list)
{
    const int nEntries = static_cast<int>(menuSites.aEntries.size());
    // The reverse mapping: entry 1 is list index 3. Built-in sites take back just their on/off
    // state. The smaller bound guards against a menu list shorter than nFirstUser.
    for (int i = 1; i < std::min(nEntries, menuSites.nFirstUser); ++i) {
        if (CWebMediaPlugin* pPlugin = list.GetAt(i - 1 + kWebMediaStartPages))
            pPlugin->SetEnabled(menuSites.aEntries[size_t(i)].bEnabled ? 1 : 0);
    }
    // A copy, since RemoveUserSite changes the list's names while this loop runs.
    const std::vector<CWString> astrOld = list.GetUserNames();
    for (const CWString& strName : astrOld) {
        if (std::find(menuSites.astrUserNames.begin(), menuSites.astrUserNames.end(), strName) ==
            menuSites.astrUserNames.end())
            (void)list.RemoveUserSite(strName);
    }
    for (int i = menuSites.nFirstUser; i < nEntries; ++i) {
        const SWebMediaSite& site = menuSites.aEntries[size_t(i)];
        // Removals are done by now, so a renamed site, whose old name has gone from the menus'
        // names, is added here as a new one.
        CWebMediaPlugin* pPlugin = list.FindByName(site.strName);
        if (!pPlugin)
            pPlugin = list.AddUserSite(site.strName, site.strAddress, site.nKind);
        if (pPlugin) {
            // The empty name and the -1 mean "leave as is", so a site that already existed keeps
            // its kind.
            pPlugin->SetProperties(CWString(), site.strAddress, -1);
            pPlugin->SetEnabled(site.bEnabled ? 1 : 0);
        }
    }
}

void InstallWebMedia()
{
    // A video site's video in the library ("youtube://" + id) plays from its watch page's stream.
    SetWebVideoResolver([](const CWString& strVideoId, CWString& strUrl, CWString& strFileType) {
        // UrlEncode works in place, hence the copy of the const id.
        CWString strId = strVideoId;
        UrlEncode(strId);
        SFoundVideo found;
        // A failed read returns before either output is written.
        if (!ReadVideoPage(GetWebMediaSiteAddress(u"YouTube", u"https://www.youtube.com") + u"/watch?v=" + strId,
                           found))
            return false;
        strUrl = found.strUrl;
        strFileType = found.strFileType;
        return true;
    });
    CHVToolsCore::SetToolCreator(EHVTool::WebMediaPlugins,
                                 [](CHVToolsCore&, intptr_t) -> CHVTool* { return new CProgramWebMediaList(); });
    SetWebMediaAddressHook([](const CWString& strUrl, const CMediaInfoArray& linkFiles, CWString& strNewUrl) {
        CWebMediaPluginList* pList = GetProgramWebMediaList();
        // An empty file list is passed as null, so handlers need to test just the pointer. The
        // result is 1 when a handler took the link.
        return pList && pList->HandleLink(strUrl, strNewUrl, linkFiles.GetCount() > 0 ? &linkFiles : nullptr) ? 1 : 0;
    });
    SetWebMediaSiteEditor([](CWString& strName, CWString& strAddress, bool bEdit, bool& bRemove) {
        CWebMediaWebSiteDlg dialog(strName, strAddress, bEdit);
        if (dialog.DoModal() != IDOK)
            return false;
        strName = dialog.GetName();
        strAddress = dialog.GetUrl();
        bRemove = dialog.GetRemove();
        return true;
    });
    // Open URL's web-media options: the stream choices for the typed address.
    SetOpenUrlStreamOptions([](const CWString& strAddress) {
        // The handler is a temporary that holds references for this one call. The true forces the
        // stream choices for an address that does not look like a stream; without a list the
        // answer is false.
        const CWebMediaPluginList* pList = GetProgramWebMediaList();
        return pList && CWebMediaHandler(*pList, ProgramEnds()).Open(strAddress, Translate(u"Open URL"), true);
    });
}
