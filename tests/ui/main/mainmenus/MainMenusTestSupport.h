/*
 * Stands in for the program behind the main menus, so that a test can build a menu, choose an item
 * and check what was asked for. A test first sets the fields of m_bus and m_services that the menu
 * will read, then fills the level that Root() gives and finds items with FindItem and OpenSubmenu.
 * Choose turns such an item into a result record and hands it to the section or the menu that runs
 * it, and the calls this makes end up in the fakes' vectors and counters. SetUp installs both
 * fakes by pointer before it makes the menu, and TearDown destroys the menu before it takes them
 * out again.
 */
#pragma once
// What the main menus' tests share: a command bus that answers queries from a table and
// records what ran, program services with zones, playlists and a playing-now list in memory,
// and a menu whose levels the tests read item by item.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "app/core/RecentCommands.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/folders/Folders.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/main/commands/SendToInfo.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/menus/HVMenu.h"

namespace mainmenus_test {

class CMemoryRecentCommands final : public CMRUCommandHelper {
public:
    // Left empty so that running commands in a test writes no list of recent ones through this
    // call.
    void Save() override {}
};

// Texts "Command <code>/<param>"; queries answered from the table (else -1).
class CFakeCommandBus final : public IHVMenuServices {
public:
    // Offers every command, so no item is missing from a menu because the bus refused it.
    bool IsCommandOffered(int, intptr_t) override { return true; }
    LRESULT SendCommand(const HVCommand& command) override
    {
        // The sign of the code tells a query from a command. A query of code -5 looks up key 5 in
        // m_mapAnswers and is not recorded; a code of 0 or more is recorded and reports 1.
        if (command.code < 0) {
            const auto it = m_mapAnswers.find(-command.code);
            return it == m_mapAnswers.end() ? -1 : it->second;
        }
        m_aSent.push_back(command);
        return 1;
    }
    BOOL PostCommand(const HVCommand& command) override
    {
        m_aPosted.push_back(command);
        return TRUE;
    }
    CWString GetCommandText(int nCode, intptr_t nParam, bool) override
    {
        // The parameter is narrowed because %d takes an int: code 100 with parameter 2 gives
        // "Command 100/2". The bool is ignored, so both kinds of text read the same.
        return CWString::FormatNew(u"Command %d/%d", nCode, static_cast<int>(nParam));
    }
    CMRUCommandHelper* GetRecentCommands() override { return &m_recent; }

    // Keyed by the positive code, although the query itself arrives negated.
    std::map<int, LRESULT> m_mapAnswers;
    std::vector<HVCommand> m_aSent;
    std::vector<HVCommand> m_aPosted;
    CMemoryRecentCommands m_recent;
};

// A busy display whose Cancel was pressed, or never is.
class CCancelledBusy final : public CBusyDisplay {
public:
    explicit CCancelledBusy(bool bCancelled) : m_bCancelled(bCancelled) {}
    void SetText(std::u16string_view) override {}
    void SetSubText(std::u16string_view) override {}
    void SetPercent(int) override {}
    bool IsCancelled() const override { return m_bCancelled; }
    // Only marks the display closed; the object lives on until the owner of the unique_ptr from
    // OpenBusyDisplay lets it go.
    void Destroy(int) override { m_bOpen = false; }
    std::u16string GetText() const override { return {}; }
    std::u16string GetSubText() const override { return {}; }
    int GetPercent() const override { return 0; }
    int GetDelayMs() const override { return 0; }
    bool IsOpen() const override { return m_bOpen; }
    bool HasCancelButton() const override { return true; }
    // The assignment is the return value as well, so a press is reported as accepted and
    // IsCancelled is true from then on.
    bool PressCancel() override { return m_bCancelled = true; }

private:
    bool m_bCancelled;
    bool m_bOpen = true;
};

class CFakeMainMenuServices final : public IMainMenuServices {
public:
    // Options are on unless a test lists them in m_setOptionsOff, so a new test starts with all of
    // them on.
    bool IsOption(int nOption) override { return !m_setOptionsOff.count(nOption); }
    CWString GetProductTerm(int nTerm) override
    {
        switch (nTerm) {
        case 6:
            return u"Playing Now";
        case 7:
            return u"Library";
        case 11:
            return u"Drives & Devices";
        case 12:
            return u"Playlists";
        case 14:
            return u"Computer Folders";
        default:
            // A term without a text of its own stays recognisable by its number, as "Term 3" for
            // 3.
            return CWString::FormatNew(u"Term %d", nTerm);
        }
    }
    int GetUIMode() override { return m_nUIMode; }
    bool GetZoneDisplayState(int, bool& bFullScreen) override
    {
        // Written even when the display is not shown, so the caller gets a defined value along
        // with a false result.
        bFullScreen = m_bDisplayFullScreen;
        return m_bDisplayShown;
    }
    bool IsShiftDown() override { return m_bShift; }
    HWND GetActiveViewWindow() override { return nullptr; }
    void ShowInformation(const CWString& strText) override { m_astrMessages.push_back(strText); }

    int GetZoneCount() override { return static_cast<int>(m_astrZones.size()); }
    int GetCurrentZone() override { return m_nCurrentZone; }
    // at() throws std::out_of_range for a zone that does not exist; a negative number becomes a
    // huge size_t and throws too.
    CWString GetZoneName(int nZone) override { return m_astrZones.at(static_cast<size_t>(nZone)); }
    // Recorded as target first, source second, the order of the parameters.
    void SynchronizeZones(int nTarget, int nSource) override { m_aSyncs.push_back({nTarget, nSource}); }
    void RunZoneManager() override { ++m_nZoneManagerRuns; }
    // Keeps the number of files and the add flag, not the files, so a test can tell how many were
    // played but not which.
    void PlayFiles(const CMediaInfoArray& files, bool bAdd) override { m_aPlays.push_back({files.GetCount(), bAdd}); }
    void GetPlayingNowList(CMediaInfoArray& out) override { out = m_playingNow; }

    int GetEngineKind(int) override { return m_nEngineKind; }
    bool HasEngineCapability(int, int) override { return false; }
    CWString GetEngineFilterList(int) override { return m_strFilters; }
    int RunEngineMenu(int, int, int, VXMenuLevel*, const VXMenuResult*) override { return 0; }
    void RunEngineSettings(int, int nItem) override { m_anEngineSettings.push_back(nItem); }
    void RunFilterSelection(int, const CWStringArray&) override {}
    bool HasTVOptions() override { return m_bHasTVOptions; }
    void ShowTVOptions(int nZone) override { m_anTVOptionZones.push_back(nZone); }
    int GetVolumeMode() override { return m_nVolumeMode; }
    void SetVolumeMode(int nMode) override { m_nVolumeMode = nMode; }
    CWString GetNowPlayingFileType(int) override { return {}; }

    // Hands out the fake's own list, not a copy: what a caller changes in it also shows in
    // GetAllLibraryFiles, GetLibraryTreeFiles and AddFilesByName.
    CMediaInfoArray* GetLibraryFileList() override { return &m_library; }
    void RefreshLibraryFileList() override { ++m_nLibraryRefreshes; }
    void GetLibraryNames(CWStringArray& aNames) override
    {
        for (const CWString& strName : m_astrLibraries)
            aNames.Add(strName);
    }
    bool IsPlayingNowFocused() override { return m_bPlayingNowFocused; }
    void GetPlaylistPaths(CWStringArray& aPaths) override
    {
        // Paths come in the map's key order, not in the order a test added them.
        for (const auto& [strPath, files] : m_mapPlaylists)
            aPaths.Add(strPath);
    }
    void GetPlaylistChildren(const CWString& strGroupPath, std::vector<SMenuNode>& aChildren) override
    {
        // The path is only recorded: every group gets the same children, so a test that opens
        // nested groups sees the same list at each depth.
        m_astrOpenedGroups.push_back(strGroupPath);
        aChildren = m_aPlaylistChildren;
    }
    bool GetPlaylistFiles(const CWString& strPath, CMediaInfoArray& out) override
    {
        // Recorded before the lookup, so a path that is not found still shows up in
        // m_astrPlayedPlaylists; out is then left as it was.
        m_astrPlayedPlaylists.push_back(strPath);
        const auto it = m_mapPlaylists.find(strPath);
        if (it == m_mapPlaylists.end())
            return false;
        out = it->second;
        return true;
    }
    void GetLibraryTreeChildren(const CWStringArray& aNames, std::vector<SMenuNode>& aChildren) override
    {
        // Shares m_astrTreePaths with GetLibraryTreeFiles, so the entries stand in call order and
        // do not tell which of the two calls made them.
        m_astrTreePaths.push_back(Join(aNames));
        aChildren = m_aTreeChildren;
    }
    void GetLibraryTreeFiles(const CWStringArray& aNames, CMediaInfoArray& out) override
    {
        m_astrTreePaths.push_back(Join(aNames));
        out = m_library;
    }
    void GetAllLibraryFiles(CMediaInfoArray& out) override { out = m_library; }
    std::unique_ptr<CBusyDisplay> OpenBusyDisplay(const CWString& strText) override
    {
        m_astrBusyTexts.push_back(strText);
        // The cancel state is taken when the display opens; changing m_bCancelBusy later does not
        // reach a display that is already open.
        return std::make_unique<CCancelledBusy>(m_bCancelBusy);
    }
    void GetDrives(CWStringArray&, CWStringArray&) override {}
    void GetDriveFiles(const CWString&, CMediaInfoArray&) override {}
    void AddFilesByName(const std::vector<CWString>& astrNames, CMediaInfoArray& out) override
    {
        // Replaces the names of an earlier call instead of adding to them.
        m_astrGathered = astrNames;
        out = m_library;
        // The names are not matched against the library. Two names with five files in m_library
        // give its first two files, so a test checks the count here and the names in
        // m_astrGathered.
        out.Truncate(static_cast<int>(astrNames.size()));
    }

    bool GetLastDestination(CSendToInfo& target, CWString& strText) override
    {
        // A kind of eSendToNone means there is no last destination; target and strText are then
        // left untouched.
        if (m_last.m_nKind == eSendToNone)
            return false;
        target = m_last;
        strText = u"Last Place";
        return true;
    }
    int SendFiles(CMediaInfoArray& files, CSendToInfo& target, bool bRemember, bool) override
    {
        // Records the request and returns the result set by the test. It changes neither m_last
        // nor m_aRecent, so a remembered destination does not turn up in GetLastDestination by
        // itself.
        m_aSends.push_back({target, bRemember, files.GetCount()});
        return m_nSendResult;
    }
    void AddRecentDestination(const CSendToInfo& target) override { m_aRecent.push_back(target); }
    bool HasBurner() override { return false; }
    void GetDevices(CWStringArray& aKeys, CWStringArray& aNames) override
    {
        // Counted so that a test can check how often a menu asks for the devices.
        ++m_nDeviceQueries;
        aKeys.Add(u"dev-1");
        aNames.Add(u"Pocket Player (E:)");
    }
    void GetExternalToolNames(CWStringArray& aNames) override { aNames.Add(u"Tagger"); }
    bool IsDestinationAvailable(const CWString&) override { return false; }
    // Every known playlist gets the same nonzero number, 7, and an unknown one gets 0, so the
    // result tells presence and not which playlist it is.
    int FindPlaylist(const CWString& strPath) override { return m_mapPlaylists.count(strPath) ? 7 : 0; }

    bool ShowsPlayingNow(CZNFileListCtrl&) override { return false; }
    bool OffersStacks(CZNFileListCtrl&) override { return false; }
    bool IsStackHead(const CMediaInfoArray&) override { return false; }
    void PlayStack(const CMediaInfoArray&) override {}

    static CWString Join(const CWStringArray& aNames)
    {
        CWString strPath;
        // The separator goes before each name but the first: "Audio" and "Artist" give
        // "Audio\Artist", and no names give an empty text.
        for (int i = 0; i < aNames.GetCount(); ++i)
            strPath += (i ? u"\\" : u"") + aNames[i];
        return strPath;
    }

    // One call of SendFiles. The number of files is taken at the call, because the array is the
    // caller's and may change afterwards.
    struct SSend {
        CSendToInfo target;
        bool bRemember;
        int nFiles;
    };
    struct SPlay {
        int nFiles;
        bool bAdd;
    };
    std::set<int> m_setOptionsOff;
    int m_nUIMode = -999;
    bool m_bDisplayShown = false;
    bool m_bDisplayFullScreen = false;
    bool m_bShift = false;
    std::vector<CWString> m_astrMessages;
    std::vector<CWString> m_astrZones{u"Player"};
    int m_nCurrentZone = 0;
    std::vector<std::pair<int, int>> m_aSyncs;
    int m_nZoneManagerRuns = 0;
    std::vector<SPlay> m_aPlays;
    CMediaInfoArray m_playingNow;
    int m_nEngineKind = -1;
    CWString m_strFilters;
    std::vector<int> m_anEngineSettings;
    int m_nVolumeMode = 0;
    CMediaInfoArray m_library;
    std::vector<CWString> m_astrLibraries;
    bool m_bPlayingNowFocused = false;
    std::map<CWString, CMediaInfoArray> m_mapPlaylists;
    std::vector<SMenuNode> m_aPlaylistChildren;
    std::vector<CWString> m_astrOpenedGroups;
    std::vector<CWString> m_astrPlayedPlaylists;
    std::vector<SMenuNode> m_aTreeChildren;
    std::vector<CWString> m_astrTreePaths;
    std::vector<CWString> m_astrGathered;
    std::vector<CWString> m_astrBusyTexts;
    bool m_bHasTVOptions = false;
    std::vector<int> m_anTVOptionZones;
    bool m_bCancelBusy = false;
    CSendToInfo m_last;
    std::vector<SSend> m_aSends;
    int m_nSendResult = 1;
    std::vector<CSendToInfo> m_aRecent;
    int m_nDeviceQueries = 0;
    int m_nLibraryRefreshes = 0;
};

// The item texts of a level, separators as "-".
inline std::vector<CWString> Texts(const VXMenuLevel* pLevel)
{
    std::vector<CWString> astrTexts;
    // A null level gives an empty vector, so the result of OpenSubmenu can be passed on unchecked.
    for (int i = 0; pLevel && i < pLevel->GetCount(); ++i) {
        const VXMenuItem* pItem = pLevel->GetItem(i);
        astrTexts.push_back((pItem->flags & kVXMenuSeparator) ? CWString(u"-") : pItem->text);
    }
    return astrTexts;
}

// Searches this one level, not its submenus, for the exact text and returns the first match; a
// later item with the same text is not reached. The result is null when nothing matches or the
// level is null. The level keeps ownership of the item.
inline VXMenuItem* FindItem(const VXMenuLevel* pLevel, const CWString& strText)
{
    for (int i = 0; pLevel && i < pLevel->GetCount(); ++i)
        if (pLevel->GetItem(i)->text == strText)
            return pLevel->GetItem(i);
    return nullptr;
}

// The submenu of that text, filled as when it opens.
inline VXMenuLevel* OpenSubmenu(const VXMenuLevel* pLevel, const CWString& strText)
{
    // A null level, a missing item and an item without a submenu all end in null, so calls can be
    // nested to go several levels down and checked once at the end.
    VXMenuItem* pItem = FindItem(pLevel, strText);
    if (!pItem || !pItem->submenu)
        return nullptr;
    // Runs on each call, since a submenu may hold no items until it is populated.
    pItem->submenu->Populate();
    return pItem->submenu.get();
}

// The record a chosen item gives, as the kit fills it.
inline VXMenuResult ChosenRecord(VXMenuItem* pItem)
{
    VXMenuResult result;
    // Climbs from the item to the root and inserts each ancestor at the front, so the outermost
    // comes first. "Tagger" inside "Send To" gives the texts "Send To", "Tagger", with m_anValues
    // in step. The item must not be null, so a test checks the result of FindItem first.
    for (VXMenuItem* pAncestor = pItem->parentItem; pAncestor; pAncestor = pAncestor->parentItem) {
        result.m_astrTexts.InsertAt(0, pAncestor->text);
        result.m_anValues.InsertAt(0, pAncestor->value);
    }
    result.m_nId = pItem->id;
    result.m_strText = pItem->text;
    result.m_strDataText = pItem->dataText;
    // The item's own text and value go last, after its ancestors.
    result.m_astrTexts.Add(pItem->text);
    result.m_anValues.Add(pItem->value);
    result.m_nStamp = pItem->stamp;
    return result;
}

// A kit test with both fakes installed and a menu to fill.
class CMainMenusTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        CWindowManager::Get().InstallBackend(std::make_unique<CHeadlessBackend>());
        // The services are held by pointer and stay owned by the fixture, which is why TearDown
        // has to set them back to null.
        SetMenuServices(&m_bus);
        SetMainMenuServices(&m_services);
        m_spMenu = std::make_unique<CHVMenu>(1, 0, VXWndRef());
    }
    void TearDown() override
    {
        // Goes back to English only after a switch that succeeded, so that the next test does not
        // inherit the pseudo language.
        if (m_bPseudoTranslation)
            if (CTranslationHelper* pHelper = GetTranslationHelper())
                (void)pHelper->SwitchLanguage(u"English");
        // Destroyed while both fakes and the headless backend are still installed, the reverse of
        // the order in SetUp.
        m_spMenu.reset();
        SetMainMenuServices(nullptr);
        SetMenuServices(nullptr);
        kit_test::CKitTest::TearDown();
        CWindowManager::Get().InstallBackend(nullptr);
    }
    VXMenuLevel* Root() { return m_spMenu->GetRootPopup(); }
    // A language file of the given entries, switched to until the test ends.
    void UsePseudoTranslation(const std::string& strEntries)
    {
        CTranslationHelper* pHelper = GetTranslationHelper();
        // A failed ASSERT leaves this method only, not the test that called it; the test goes on
        // unless it checks HasFatalFailure.
        ASSERT_NE(pHelper, nullptr);
        const std::filesystem::path folder = std::filesystem::path(GetApplicationDataFolder().ToUtf8()) / "Languages";
        // Needed first, because an ofstream does not create missing folders.
        std::filesystem::create_directories(folder);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before LoadLanguages reads it. The entries go in unescaped and must be
        // well-formed XML.
        std::ofstream(folder / "Pseudo.xml")
            << R"(<Translation version="1" language="Pseudo">)" + strEntries + "</Translation>";
        pHelper->LoadLanguages(CWString::FromUtf8(folder.string()).View());
        ASSERT_TRUE(pHelper->SwitchLanguage(u"Pseudo"));
        m_bPseudoTranslation = true;
    }
    // Runs the chosen item as the menu does after tracking.
    int Choose(VXMenuItem* pItem)
    {
        VXMenuResult record = ChosenRecord(pItem);
        // The stamp leads to the section that added the item, which gets the whole record; without
        // such a section the menu runs the item as a plain command. Choose itself does not look at
        // whether the item is greyed, so a test checks that separately.
        VXCommandHandler* pSection = m_spMenu->GetSection(record.m_nStamp);
        return pSection ? pSection->Execute(record, *m_spMenu) : m_spMenu->ExecuteCommandItem(record);
    }

    // Both fakes are declared before m_spMenu, so they are destroyed after it.
    CFakeCommandBus m_bus;
    CFakeMainMenuServices m_services;
    std::unique_ptr<CHVMenu> m_spMenu;
    bool m_bPseudoTranslation = false;
};

} // namespace mainmenus_test
