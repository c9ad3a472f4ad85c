// Start-up of the web links: the file lists' link menu lists the user's links that fit the
// selection, runs the chosen one and opens the link editor.

#include <utility>
#include <vector>

#include "dialogs/links/LinkManager.h"
#include "dialogs/links/LinkManagerDlg.h"
#include "library/filelists/MediaInfoArray.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/mainmenus/ContextMenuServices.h"

namespace {

// The installed context-menu services with the links; the rest goes on to the services that
// were there before.
class CLinksContextMenuServices final : public IContextMenuServices {
public:
    // The reference is kept for the object's whole life, so the services passed in must outlive
    // this object.
    explicit CLinksContextMenuServices(IContextMenuServices& next) : m_next(next) {}

    bool IsLibraryReadOnly() override { return m_next.IsLibraryReadOnly(); }
    int GetSetting(int nId) override { return m_next.GetSetting(nId); }
    void SetSetting(int nId, int nValue) override { m_next.SetSetting(nId, nValue); }
    bool HasLibraryTool(int nTool) override { return m_next.HasLibraryTool(nTool); }
    bool HasCoverArtAction(int nAction) override { return m_next.HasCoverArtAction(nAction); }
    // Answered here without asking m_next, because ManageLinks below can open the link editor
    // itself.
    bool CanManageLinks() override { return true; }
    int RunLibraryTool(int nTool, CMediaInfoArray& files) override { return m_next.RunLibraryTool(nTool, files); }
    int RunCoverArtAction(int nAction, CMediaInfoArray& files) override
    {
        return m_next.RunCoverArtAction(nAction, files);
    }
    void LocateFile(int nParameter, CMediaInfoArray& files) override { m_next.LocateFile(nParameter, files); }
    void GetLinks(const CMediaInfoArray& files, std::vector<SMenuLink>& aLinks) override
    {
        // The caller's vector may hold an earlier result, so it is emptied before the fitting
        // links are appended.
        aLinks.clear();
        const CWebLinks manager;
        std::vector<int> anIndices;
        manager.GetLinksForFiles(files, anIndices);
        // The indices are positions in this manager's own list, so they have to be resolved
        // through the same manager that returned them.
        for (const int nIndex : anIndices)
            aLinks.push_back(MenuLink(*manager.GetLinks().GetLink(nIndex)));
    }
    bool RunLink(const SMenuLink& link, CMediaInfoArray& files) override
    {
        // A freshly read file: the link runs only while it is still there.
        const CWebLinks manager;
        for (int i = 0; i < manager.GetLinks().GetCount(); ++i) {
            const CLink& candidate = *manager.GetLinks().GetLink(i);
            const SMenuLink shown = MenuLink(candidate);
            // A menu entry carries no index, so the link is found again by name and shown address
            // together. Two links that share a name but differ in address stay apart; if both are
            // equal, the first one in the list runs.
            if (shown.strName == link.strName && shown.strAddress == link.strAddress)
                return manager.RunLink(candidate, files, 0) == 1;
        }
        // Reached when the link was removed, renamed or given another address after the menu was
        // built.
        return false;
    }
    void ManageLinks() override { (void)RunLinkManagerDialog(VXWndRef::NoWindow()); }
    bool EditExpression(CWString& strName, CWString& strExpression) override
    {
        return m_next.EditExpression(strName, strExpression);
    }
    bool AskForText(CWString& strText, const CWString& strPrompt, const CWString& strCaption) override
    {
        return m_next.AskForText(strText, strPrompt, strCaption);
    }
    bool AskYesNo(const CWString& strText, const CWString& strCaption) override
    {
        return m_next.AskYesNo(strText, strCaption);
    }

private:
    static SMenuLink MenuLink(const CLink& link)
    {
        // A link without a search URL is shown with its base URL. RunLink compares against this
        // same text, so a change to the rule changes which links it finds again.
        return SMenuLink{link.GetName(), link.GetSearchUrl().IsEmpty() ? link.GetBaseUrl() : link.GetSearchUrl()};
    }

    IContextMenuServices& m_next;
};

} // namespace

void InstallWebLinks()
{
    // Being static, the object is built on the first call only and wraps the services installed at
    // that moment. It must be built before the next line replaces them, or it would forward to
    // itself. A second call reuses it and does not wrap it again.
    static CLinksContextMenuServices s_services(GetContextMenuServices());
    SetContextMenuServices(&s_services);
    // The view headers' links bar: the same links, run in a new tab when asked.
    SHeaderLinkServices header;
    // The lambda needs no capture because s_services is static, and for the same reason it may run
    // long after this function has returned.
    header.fnGetLinks = [](const CMediaInfoArray& files) {
        std::vector<SMenuLink> aMenuLinks;
        s_services.GetLinks(files, aMenuLinks);
        std::vector<SHeaderLink> aLinks;
        for (const SMenuLink& link : aMenuLinks)
            aLinks.push_back({link.strName, link.strAddress});
        return aLinks;
    };
    header.fnRunLink = [](const SHeaderLink& link, CMediaInfoArray& files, bool bNewTab) {
        const CWebLinks manager;
        for (int i = 0; i < manager.GetLinks().GetCount(); ++i) {
            const CLink& candidate = *manager.GetLinks().GetLink(i);
            // The same fallback as MenuLink, which is private to the class. The two must stay in
            // step: fnGetLinks hands out addresses made by MenuLink, and a different rule here
            // would find no match.
            const CWString strAddress = candidate.GetSearchUrl().IsEmpty() ? candidate.GetBaseUrl()
                                                                           : candidate.GetSearchUrl();
            if (candidate.GetName() == link.strName && strAddress == link.strAddress)
                return manager.RunLink(candidate, files, bNewTab ? 1 : 0) == 1;
        }
        return false;
    };
    header.fnCustomize = [] { (void)RunLinkManagerDialog(VXWndRef::NoWindow()); };
    SetHeaderLinkServices(std::move(header));
}
