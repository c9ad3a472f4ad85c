/*
 * Hands the rest of the program its menus, command handlers, views and dialogs without depending
 * on the parts that build them. Those parts put maker functions into one process-wide table, and
 * many of the create methods look their maker up at the moment of the call, answering null when
 * none is installed. A few objects are built here directly and need no maker. CHVPlayerAppFactory
 * replaces some of the base answers with the application's own, adding a display chosen by skin
 * family and a default view that can be a store.
 */
#include "app/core/Factory.h"

#include "app/core/CommandHandler.h"
#include "app/core/MenuSection.h"
#include "library/organise/FileColumnFactory.h"
#include "library/organise/Playlist.h"
#include "system/settings/SettingsHelper.h"
#include "system/tools/Skinning.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kFactoryPopularMusicItem = 1000;
constexpr int kFactoryClassicalItem = 1001;

// The player bar's display menu of the application: the popular-music or the classical display
// templates (the bar's alternate display).
class CAlternateDisplayMenuSection final : public CHVMenuSection {
public:
    explicit CAlternateDisplayMenuSection(IHVClassicalModeDisplay* pDisplay) : m_pDisplay(pDisplay) {}

    void FillMenu(IHVMenuBuilder& menu) override
    {
        // Read anew at every fill, so the check mark follows the display's mode. Without a display
        // the menu shows Popular Music as checked; any mode other than 0 counts as classical.
        const bool bClassical = m_pDisplay && m_pDisplay->GetClassicalMode() != 0;
        menu.AddItem(kFactoryPopularMusicItem, Translate(CWString(u"Popular Music")),
                     bClassical ? eHVMenuItemPlain : eHVMenuItemChecked);
        menu.AddItem(kFactoryClassicalItem, Translate(CWString(u"Classical")),
                     bClassical ? eHVMenuItemChecked : eHVMenuItemPlain);
    }

    // Every item counts as handled, also one the section does not know.
    int ExecuteItem(int nId) override
    {
        // Without a display the choice changes nothing, yet the answer is still 1.
        if (m_pDisplay && nId == kFactoryPopularMusicItem)
            m_pDisplay->SetClassicalMode(0);
        if (m_pDisplay && nId == kFactoryClassicalItem)
            m_pDisplay->SetClassicalMode(1);
        return 1;
    }

private:
    // Borrowed: the section neither deletes the display nor notices its end, so the display has to
    // outlive it. May be null.
    IHVClassicalModeDisplay* m_pDisplay;
};

SHVFactoryMakers& FactoryMakers()
{
    // Made on first use, so makers can be installed from another file's static initialisation,
    // whatever the order.
    static SHVFactoryMakers s_makers;
    return s_makers;
}

} // namespace

// Merges into the table rather than replacing it: only members that are set are taken over. One
// call with just fnTreeHandler and a second with just fnTreeRoot leave both installed; a second
// fnTreeHandler replaces the first. An empty member therefore cannot remove a maker; that takes
// ResetFactoryMakers.
void InstallFactoryMakers(SHVFactoryMakers makers)
{
    SHVFactoryMakers& installed = FactoryMakers();
    // Each member of SHVFactoryMakers needs its own pair of lines here; one left out would be
    // dropped without a sign, and its create method would go on as if nothing were installed.
    if (makers.fnMainUIHelper)
        installed.fnMainUIHelper = std::move(makers.fnMainUIHelper);
    if (makers.fnColumnTypeFactory)
        installed.fnColumnTypeFactory = std::move(makers.fnColumnTypeFactory);
    if (makers.fnListColumns)
        installed.fnListColumns = std::move(makers.fnListColumns);
    if (makers.fnGeneralCommandHandler)
        installed.fnGeneralCommandHandler = std::move(makers.fnGeneralCommandHandler);
    if (makers.fnViewInfoFromText)
        installed.fnViewInfoFromText = std::move(makers.fnViewInfoFromText);
    if (makers.fnDefaultViewInfo)
        installed.fnDefaultViewInfo = std::move(makers.fnDefaultViewInfo);
    if (makers.fnStoreViewInfo)
        installed.fnStoreViewInfo = std::move(makers.fnStoreViewInfo);
    if (makers.fnTreeHandler)
        installed.fnTreeHandler = std::move(makers.fnTreeHandler);
    if (makers.fnTreeRoot)
        installed.fnTreeRoot = std::move(makers.fnTreeRoot);
    if (makers.fnToolsCommandHandler)
        installed.fnToolsCommandHandler = std::move(makers.fnToolsCommandHandler);
    if (makers.fnPlaylistsCommandHandler)
        installed.fnPlaylistsCommandHandler = std::move(makers.fnPlaylistsCommandHandler);
    if (makers.fnHelpCommandHandler)
        installed.fnHelpCommandHandler = std::move(makers.fnHelpCommandHandler);
    if (makers.fnDisplayMenu)
        installed.fnDisplayMenu = std::move(makers.fnDisplayMenu);
    if (makers.fnHandheldManager)
        installed.fnHandheldManager = std::move(makers.fnHandheldManager);
    if (makers.fnDownloadFailedDialog)
        installed.fnDownloadFailedDialog = std::move(makers.fnDownloadFailedDialog);
}

void ResetFactoryMakers()
{
    // Assigning a fresh table empties every entry at once. Objects already made are not touched;
    // later calls fall back to null or to the built-in choice.
    FactoryMakers() = SHVFactoryMakers();
}

// The menus, bars, views and dialogs that stay null below come with the user interface's own
// parts; until then the factory has none of them to give.

std::unique_ptr<CHVMenuSection> CHVFactory::CreateFileMenu()
{
    return nullptr;
}

std::unique_ptr<CHVMenuSection> CHVFactory::CreateEditMenu()
{
    return nullptr;
}

std::unique_ptr<CHVMenuSection> CHVFactory::CreateViewMenu()
{
    return nullptr;
}

std::unique_ptr<CHVMenuSection> CHVFactory::CreateSkinsMenu(intptr_t)
{
    return nullptr;
}

std::unique_ptr<CHVMenuSection> CHVFactory::CreateToolsMenu(CMediaInfoArray*)
{
    return nullptr;
}

std::unique_ptr<CHVMenuSection> CHVFactory::CreateHelpMenu()
{
    return nullptr;
}

std::unique_ptr<CHVMenuSection> CHVFactory::CreatePlayerMenu(intptr_t, CPlayerZone*, CMediaInfoArray*, intptr_t)
{
    return nullptr;
}

std::unique_ptr<CHVMenuSection> CHVFactory::CreateWindowMenu(intptr_t, intptr_t)
{
    return nullptr;
}

std::unique_ptr<CHVMenuSection> CHVFactory::CreateDisplayMenu(IHVClassicalModeDisplay* pDisplay)
{
    // A reference into the shared table, looked up on each call, so a maker installed later is
    // picked up by the next one. CHVPlayerAppFactory has its own version that does not look here.
    const auto& fnMaker = FactoryMakers().fnDisplayMenu;
    return fnMaker ? fnMaker(pDisplay) : nullptr;
}

std::unique_ptr<CHVCommandHandler> CHVFactory::CreatePlaylistsCommandHandler()
{
    const auto& fnMaker = FactoryMakers().fnPlaylistsCommandHandler;
    return fnMaker ? fnMaker() : nullptr;
}

std::unique_ptr<CHVCommandHandler> CHVFactory::CreateToolsCommandHandler()
{
    const auto& fnMaker = FactoryMakers().fnToolsCommandHandler;
    return fnMaker ? fnMaker() : nullptr;
}

std::unique_ptr<CHVCommandHandler> CHVFactory::CreateHelpCommandHandler()
{
    const auto& fnMaker = FactoryMakers().fnHelpCommandHandler;
    return fnMaker ? fnMaker() : nullptr;
}

std::unique_ptr<CHVCommandHandler> CHVFactory::CreateGeneralCommandHandler()
{
    const auto& fnMaker = FactoryMakers().fnGeneralCommandHandler;
    return fnMaker ? fnMaker() : nullptr;
}

std::unique_ptr<CHVCommandHandler> CHVFactory::CreateOtherCommandHandler()
{
    return nullptr;
}

HVBars* CHVFactory::CreateToolbar(int)
{
    return nullptr;
}

CStatusBarWnd* CHVFactory::CreateStatusBar()
{
    return nullptr;
}

CPlaybackDisplayWnd* CHVFactory::CreatePlaybackDisplay()
{
    return nullptr;
}

CHVPlayerAppMainUIHelper* CHVFactory::CreateMainUIHelper(IMainUIParts&)
{
    // The base gives none even when fnMainUIHelper is installed; only CHVPlayerAppFactory asks
    // that maker.
    return nullptr;
}

CViewColumnArray* CHVFactory::CreateListColumns(HVDB* pDatabase)
{
    const SHVFactoryMakers& makers = FactoryMakers();
    return makers.fnListColumns ? makers.fnListColumns(pDatabase) : nullptr;
}

CTreeRootProvider* CHVFactory::CreateTreeRoot(CHVTreeHandler* pOwner, const CWString& strRootName)
{
    const auto& fnMaker = FactoryMakers().fnTreeRoot;
    // The maker takes the owner by reference, so a null owner is answered with null before the
    // call. The last argument tells the maker which factory asks: false here, true from
    // CHVPlayerAppFactory.
    return fnMaker && pOwner ? fnMaker(*pOwner, strRootName, false) : nullptr;
}

CHVTreeHandler* CHVFactory::CreateTreeHandler(CHVTreeCtrl* pTree, const CWString& strName)
{
    const auto& fnMaker = FactoryMakers().fnTreeHandler;
    // A null pTree is handed on as it is, so the maker has to cope with it.
    return fnMaker ? fnMaker(pTree, strName, false) : nullptr;
}

CHHManager* CHVFactory::CreateHandheldManager(CHHManagerMap* pDevices, const CWString& strDeviceKey, int nNumber)
{
    const auto& fnMaker = FactoryMakers().fnHandheldManager;
    return fnMaker ? fnMaker(pDevices, strDeviceKey, nNumber) : nullptr;
}

CHVViewInfo* CHVFactory::CreateViewInfo(const CWString& strTypeName)
{
    const auto& fnMaker = FactoryMakers().fnViewInfoFromText;
    return fnMaker ? fnMaker(strTypeName) : nullptr;
}

CHVViewInfo* CHVFactory::CreateDefaultViewInfo()
{
    const auto& fnMaker = FactoryMakers().fnDefaultViewInfo;
    return fnMaker ? fnMaker() : nullptr;
}

std::unique_ptr<CSettingsHelper> CHVFactory::CreateSettingsHelper(CSettingsKey& key)
{
    return std::make_unique<CSettingsHelper>(key);
}

CPlaylistViewHeaderWnd* CHVFactory::CreatePlaylistViewHeader(intptr_t, bool)
{
    return nullptr;
}

CPodcastFeedViewHeaderWnd* CHVFactory::CreatePodcastFeedViewHeader(intptr_t)
{
    return nullptr;
}

std::unique_ptr<CFileColumnFactory> CHVFactory::CreateColumnTypeFactory(HVDB* pDatabase)
{
    const SHVFactoryMakers& makers = FactoryMakers();
    // With no maker installed the library's plain column factory steps in, so this gives an object
    // where other methods here give null. An installed maker has the last word, even if it returns
    // null.
    if (makers.fnColumnTypeFactory)
        return makers.fnColumnTypeFactory(pDatabase);
    return std::make_unique<CFileColumnFactory>(pDatabase);
}

std::unique_ptr<CPlaylistFactory> CHVFactory::CreatePlaylistObjectFactory(HVDB*)
{
    return std::make_unique<CPlaylistFactory>();
}

COptionsDlgHelper* CHVFactory::CreateOptionsDialog(HWND, int, int, int)
{
    return nullptr;
}

IDownloadFile* CHVFactory::CreateDownloadFile(CMediaFile*)
{
    return nullptr;
}

int CHVFactory::ShowDownloadFailedDialog(int nErrorCode, const CWString& strName, const CWString& strArtist,
                                         HWND hParent)
{
    const auto& fnDialog = FactoryMakers().fnDownloadFailedDialog;
    // 0 is also the answer when no dialog is installed, so a caller cannot tell that from a dialog
    // that returned 0.
    return fnDialog ? fnDialog(nErrorCode, strName, strArtist, hParent) : 0;
}

std::unique_ptr<CHVMenuSection> CHVPlayerAppFactory::CreateDisplayMenu(IHVClassicalModeDisplay* pDisplay)
{
    return std::make_unique<CAlternateDisplayMenuSection>(pDisplay);
}

CPlaybackDisplayWnd* CHVPlayerAppFactory::CreatePlaybackDisplay()
{
    // Exact, case-sensitive names: a skin whose family differs in case gets the base display.
    const CWString strFamily = GetSkinFamilyName();
    // Without skinning the name is empty, matches neither family and ends at the base display.
    if (strFamily == u"Orvelle - Family")
        return CreateFamilyPlaybackDisplay();
    if (strFamily == u"Orvelle - Diziv")
        return CreateDizivPlaybackDisplay();
    return CHVFactory::CreatePlaybackDisplay();
}

CHVPlayerAppMainUIHelper* CHVPlayerAppFactory::CreateMainUIHelper(IMainUIParts& parts)
{
    const SHVFactoryMakers& makers = FactoryMakers();
    return makers.fnMainUIHelper ? makers.fnMainUIHelper(parts) : nullptr;
}

CHVTreeHandler* CHVPlayerAppFactory::CreateTreeHandler(CHVTreeCtrl* pTree, const CWString& strName)
{
    const auto& fnMaker = FactoryMakers().fnTreeHandler;
    return fnMaker ? fnMaker(pTree, strName, true) : nullptr;
}

CTreeRootProvider* CHVPlayerAppFactory::CreateTreeRoot(CHVTreeHandler* pOwner, const CWString& strRootName)
{
    const auto& fnMaker = FactoryMakers().fnTreeRoot;
    return fnMaker && pOwner ? fnMaker(*pOwner, strRootName, true) : nullptr;
}

CHVViewInfo* CHVPlayerAppFactory::CreateDefaultViewInfo()
{
    CWString strStoreName;
    // As long as GetFirstStoreName answers false, the base's default view is what comes out. The
    // base is named outright because a plain CreateDefaultViewInfo would call this method again
    // without end.
    if (!GetFirstStoreName(strStoreName))
        return CHVFactory::CreateDefaultViewInfo();
    return CreateStoreViewInfo(strStoreName);
}

CWString CHVPlayerAppFactory::GetSkinFamilyName()
{
    const CVXSkinning* pSkinning = GetSkinning(false);
    return pSkinning ? CWString(pSkinning->GetFamilyName()) : CWString();
}

CPlaybackDisplayWnd* CHVPlayerAppFactory::CreateFamilyPlaybackDisplay()
{
    return nullptr;
}

CPlaybackDisplayWnd* CHVPlayerAppFactory::CreateDizivPlaybackDisplay()
{
    return nullptr;
}

// The default place stays the start page; the stores open from the tree.
bool CHVPlayerAppFactory::GetFirstStoreName(CWString&)
{
    // The argument is left untouched. A version that answers true must also fill it in, since
    // CreateStoreViewInfo gives null for an empty name and the default view would then be null.
    return false;
}

CHVViewInfo* CHVPlayerAppFactory::CreateStoreViewInfo(const CWString& strStoreName)
{
    const auto& fnMaker = FactoryMakers().fnStoreViewInfo;
    // Null without a maker as well as for an empty name; there is no fallback to the base's
    // default view.
    return fnMaker && strStoreName.IsNotEmpty() ? fnMaker(strStoreName) : nullptr;
}
