#pragma once
// Shared by the tree tests: the application's core with a current library, the library kind
// and the tree handlers installed, a product definition with the tree's options, and small
// stand-ins for the places whose own kinds another part builds (Playing Now, playlists, drives
// and devices, drives, the home item and its feeds), each named by what it stands for. The
// navigation tree lives in a top-level kit window.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserScheme.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/modules/IToolsProduct.h"
#include "system/settings/Preferences.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"
#include "ui/framework/filelist/FileListCellServices.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/main/tree/NavigationTreeWnd.h"
#include "ui/main/tree/TreeHandler.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"
#include "ui/main/viewsettings/MediaModeHelper.h"

namespace tree_test {

// A place named by a property: "Display Name", else the drive, else the feed URL.
class CNamedPlace : public CHVViewInfo {
public:
    explicit CNamedPlace(int nKind) : CHVViewInfo(nKind) {}
    // The display name property wins over all else. Without it a disc answers with its drive and a
    // feed with its URL, and the other kinds are looked up in the map, where a kind with no entry
    // gets an empty name because operator[] adds one.
    CWString GetDisplayName() const override
    {
        if (CWString str = GetString(kViewInfoDisplayName); str.IsNotEmpty())
            return str;
        if (GetKind() == eViewKindDisc)
            return GetDrive();
        if (GetKind() == eViewKindPodcastFeed)
            return GetFeedURL().IsEmpty() ? CWString(u"Downloaded Podcasts") : GetFeedURL();
        return s_mapNames[GetKind()];
    }
    std::unique_ptr<CHVViewInfo> Clone() const override
    {
        // The kind has to go in through the constructor, since the name is chosen by it; CopyFrom
        // then takes over from the source what the base class copies.
        auto spClone = std::make_unique<CNamedPlace>(GetKind());
        spClone->CopyFrom(*this);
        return spClone;
    }
    // Inline, so that all test files which include this header share one map.
    inline static std::map<int, CWString> s_mapNames = {{eViewKindPlayingNow, u"Playing Now"},
                                                        {eViewKindDrivesAndDevices, u"Drives & Devices"},
                                                        {eViewKindPodcasts, u"Home"}};
};

// A playlist by id: its name from the playlists database, the root "Playlists".
class CPlaylistPlace : public CHVViewInfo {
public:
    explicit CPlaylistPlace(int nID) : CHVViewInfo(eViewKindPlaylist), m_nID(nID) {}
    CWString GetDisplayName() const override
    {
        // Id 0 stands for the root above the playlists and never reaches the database. Other ids
        // are looked up on each call, so a rename shows at once.
        return m_nID == 0 ? CWString(u"Playlists") : GetHVDB()->GetPLDB()->GetPlaylistName(m_nID);
    }
    std::unique_ptr<CHVViewInfo> Clone() const override
    {
        // The id is a const member of this class, which the base's CopyFrom cannot set, so the
        // clone gets it at construction.
        auto spClone = std::make_unique<CPlaylistPlace>(m_nID);
        spClone->CopyFrom(*this);
        return spClone;
    }
    // Rename does not look at the id itself, so the root is kept from renaming only by a caller
    // that asks here first.
    int CanRename() const override { return m_nID != 0; }
    int Rename(const CWString& strName) override
    {
        GetHVDB()->GetPLDB()->RenamePlaylist(m_nID, strName);
        return 1;
    }
    const int m_nID;
};

inline constexpr char16_t kTreeTexts[] =
    u"<Texts><Text id=\"6\">Playing Now</Text><Text id=\"11\">Drives &amp; Devices</Text>"
    u"<Text id=\"12\">Playlists</Text><Text id=\"13\">Home</Text></Texts>";

class CTreeTest : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        InstallFileListProgramServices();
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
        const std::filesystem::path pathLibrary = HomePath() / "Library";
        std::filesystem::create_directories(pathLibrary);
        ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(
                                      u"Main", CWString::FromUtf8(pathLibrary.string() + "/"), false, -1));
        InstallLibraryViewInfo();
        InstallMediaModeHelper();
        InstallTreeHandlers();
        // One class serves five kinds: the maker is handed the kind it is called for and passes it
        // on to the place.
        for (int nKind :
             {eViewKindPlayingNow, eViewKindDrivesAndDevices, eViewKindDisc, eViewKindPodcasts, eViewKindPodcastFeed})
            RegisterViewInfoKind(nKind, [](int n) { return std::make_unique<CNamedPlace>(n); });
        // The tree gets two functions, one that makes a place from a playlist id and one that
        // reads the id back from a place.
        SetTreePlaylistKind({[](int nID) { return std::make_unique<CPlaylistPlace>(nID); },
                             [](const CHVViewInfo& viewInfo) {
                                 const auto* pPlace = dynamic_cast<const CPlaylistPlace*>(&viewInfo);
                                 // A place that is not a playlist gives 0, the same answer as the
                                 // playlists root.
                                 return pPlace ? pPlace->m_nID : 0;
                             }});
        UseOptions(u"<Option id=\"64\" value=\"1\"/>");
        ASSERT_TRUE(CreateTop(&m_parent, VXRect(0, 0, 300, 600)));
    }
    // Undoes SetUp from the tree outwards. The tree and its pending messages go while the core and
    // the registered kinds still exist; after that the process-wide registrations are emptied, so
    // that the next test starts without them.
    void TearDown() override
    {
        m_spTree.reset();
        Pump();
        SetTreePlaylistKind({});
        ResetViewInfoKinds();
        ResetViewInfoWindowMakers();
        DestroyHVCore();
        ResetFactoryMakers();
        SetFileListOpsServices(nullptr);
        SetFileListCellServices(nullptr);
        CToolsModule::ResetForTests();
        ClosePreferencesKey();
        CKitTest::TearDown();
    }

    // Loads a complete product definition after a reset, so a test that calls this again must name
    // each option it needs, including the one SetUp gave. An ASSERT that fails here leaves this
    // function only, and the caller runs on.
    static void UseOptions(const std::u16string& strOptions)
    {
        CToolsModule::ResetForTests();
        CProductInfo* pInfo = GetProductInfo(1);
        ASSERT_NE(nullptr, pInfo);
        ASSERT_TRUE(pInfo->LoadText(u"<ProductDefinition version=\"1\"><Options>" + strOptions + u"</Options>" +
                                    kTreeTexts + u"</ProductDefinition>"));
    }
    // The navigation tree with a handler of that class, populated.
    template <typename THandler = CHVTreeHandler>
    THandler* MakeTree()
    {
        // The handler is built with a plain pointer to the tree and then handed over to it, before
        // the window is created, so that the tree has its handler when it fills. The returned
        // pointer does not own the handler and is good only while the tree keeps it.
        m_spTree = MakeVXWnd<CNavigationTreeWnd>();
        auto spHandler = std::make_unique<THandler>(m_spTree.get(), u"Navigation");
        THandler* pHandler = spHandler.get();
        m_spTree->SetHandler(std::move(spHandler));
        CreateTree();
        return pHandler;
    }
    // Needs m_spTree to be set. The window gets the size of the parent, 300 by 600, and the pump
    // lets posted messages run before the test looks at the items.
    void CreateTree()
    {
        ASSERT_TRUE(m_spTree->CreateTree(VXWndRef::FromWnd(&m_parent)));
        ::MoveWindow(m_spTree->GetHwnd(), 0, 0, 300, 600, TRUE);
        Pump();
    }
    // The texts of the children of an item (the top level for null), joined with "|".
    std::string Texts(VXViewItem* pParent = nullptr) const
    {
        std::string str;
        // Walks siblings only, so open children of an item are not listed. Two items A and B give
        // "A|B", and a parent without children gives an empty string.
        VXViewItem* pFirst = pParent ? pParent->GetChild(0) : m_spTree->GetFirstItem();
        for (VXViewItem* p = pFirst; p; p = p->m_pNext)
            str += (str.empty() ? "" : "|") + p->m_strText.ToUtf8();
        return str;
    }
    VXViewItem* Top(const char16_t* pszText) const { return m_spTree->FindChildByText(m_spTree->GetRoot(), pszText); }
    // A scheme with an Artist category under the first scheme; its id.
    int AddScheme(const CWString& strName)
    {
        // The library must already hold a first scheme, because its id is used as the parent of
        // the new one.
        CBrowserDB& schemes = *GetHVDB()->GetBSDB();
        auto spScheme = MakeRef<CBrowserScheme>(GetHVDB());
        spScheme->SetName(strName);
        spScheme->GetCategories().Add(
            new CBrowserCategory(GetHVDB(), BROWSER_CATEGORY_FIELD, u"Artist", CWString(), false, 3));
        return schemes.AddScheme(schemes.GetFirstScheme()->GetID(), spScheme);
    }
    static void AddSong(const CWString& strName, const CWString& strArtist)
    {
        // The Artist field is what the category made by AddScheme refers to. For the name "Blue"
        // the file name becomes "/music/Blue.mp3".
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(u"Filename", u"/music/" + strName + u".mp3", false);
        pFile->SetString(u"Name", strName, false);
        pFile->SetString(u"Media Type", u"Audio", false);
        pFile->SetString(u"Artist", strArtist, false);
    }
    int AddPlaylist(const CWString& strPath, int nKind = 0)
    {
        return GetHVDB()->GetPLDB()->CreatePlaylistByPath(strPath, nKind, 0, true, false, nullptr, 0, false);
    }

    // Declared before the tree, so the tree would be destroyed first even without the reset in
    // TearDown.
    kit_test::CRecordingWnd m_parent;
    VXWndPtr<CNavigationTreeWnd> m_spTree;
};

} // namespace tree_test
