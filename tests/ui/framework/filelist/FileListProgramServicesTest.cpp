// The factory and the file lists' services as the running program installs them: every creator
// whose part of the program exists answers an object, and the library gets the lists' columns.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "app/core/MenuSection.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "app/frame/MainUIHelper.h"
#include "core/ScopedLock.h"
#include "library/organise/FileColumnFactory.h"
#include "library/organise/Playlist.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsHelper.h"
#include "system/settings/SettingsKey.h"
#include "ui/framework/filelist/FileListCellServices.h"
#include "ui/framework/filelist/FileListColumnTypes.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/framework/filelist/FileListTestSupport.h"
#include "ui/framework/filelist/ViewColumnArray.h"

namespace {

// The main UI window's parts, as few as a helper needs to be made.
class CProgramTestParts final : public IMainUIParts {
public:
    // The window getters answer null and the sizes are empty, so a helper built on these parts has
    // to be constructed without a window to talk to.
    int GetUIMode() override { return 0; }
    CWString GetSkinFamily() override { return {}; }
    HWND GetMainUIWindow() override { return nullptr; }
    HWND GetTree() override { return nullptr; }
    HWND GetActionWindows() override { return nullptr; }
    HWND GetPlayerBar() override { return nullptr; }
    HWND GetLeftBorder() override { return nullptr; }
    HWND GetRightBorder() override { return nullptr; }
    HWND GetStatusBar() override { return nullptr; }
    HWND GetPlaybackDisplay() override { return nullptr; }
    HWND GetFullScreenContainer() override { return nullptr; }
    SIZE GetIdealSize(HWND) override { return {}; }
    int GetActionWindowsPreferredHeight() override { return 0; }
    SIZE GetSkinItemSize(const CWString&, const CWString&) override { return {}; }
    bool AreFramePartsShown() override { return true; }
    CPaneLayout* CreateViewArea(CPaneLayout&) override { return nullptr; }
    void AddFramePanes(CPaneLayout&, RECT&) override {}
    void ComputeFrameInsets(RECT&) override {}
    int BuildBaseLayout(CPaneLayout&) override { return 1; }
    HWND CreateFamilyWindow(EFamilyWindow) override { return nullptr; }
    // Hands back the caller's own default, and the setter below drops what it is given, so a
    // property written through these parts is not read back.
    int GetMUIProperty(const CWString&, int nDefault) override { return nDefault; }
    void SetMUIProperty(const CWString&, int) override {}
    bool IsAutoSizeTree() override { return false; }
};

// Gives each test a fresh application core made with the installed makers and services. Both the
// core and the hooks are process-wide, so whatever SetUp puts in place has to be taken out again
// in TearDown.
class FileListProgramServicesTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // A failed assertion leaves SetUp at once. The test body is then skipped, but TearDown
        // still runs and may find no core made.
        ASSERT_TRUE(OpenPreferencesKey());
        // What the program's entry point installs before the start-up makes the core.
        InstallMainUIHelperMaker();
        InstallFileListProgramServices();
        // The global holds the core before Create runs, so code reached from Create can already
        // look the core up.
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
    }
    void TearDown() override
    {
        // The core goes first, while the makers, the list services and the preferences key it was
        // built with are still there. Clearing the hooks before it would leave its shutdown
        // without them.
        DestroyHVCore();
        ResetFactoryMakers();
        SetFileListOpsServices(nullptr);
        SetFileListCellServices(nullptr);
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
};

// Runs each creator in the table and compares whether it answered an object with what the table
// says. A mismatch fails in both directions: a built part that answers null, and a part marked as
// not built that answers an object.
TEST_F(FileListProgramServicesTest, EveryCreatorWhosePartExistsAnswersAnObject)
{
    CHVFactory& factory = *GetFactory();
    HVDB* pDatabase = GetHVDB();
    ASSERT_NE(pDatabase, nullptr);
    // The parts and the key are declared ahead of the table because its lambdas capture them by
    // reference; they must outlive the loop that calls those lambdas.
    CProgramTestParts parts;
    CSettingsKey key;
    ASSERT_TRUE(key.Open(CWString(u"Factory Walk")));

    struct SCreator {
        const char* szName;
        bool bBuilt; // whether the program has the part the creator makes
        // Defers the call until the loop reaches the row, so a failure falls under that row's
        // trace instead of happening while the table is being filled.
        std::function<bool()> fnMakes;
    };
    // Where a row wraps the answer in a unique_ptr, the creator hands over a raw pointer and the
    // object is deleted as soon as the null check is done.
    const SCreator kCreators[] = {
        {"CreateFileMenu", false, [&] { return factory.CreateFileMenu() != nullptr; }},
        {"CreateEditMenu", false, [&] { return factory.CreateEditMenu() != nullptr; }},
        {"CreateViewMenu", false, [&] { return factory.CreateViewMenu() != nullptr; }},
        {"CreateSkinsMenu", false, [&] { return factory.CreateSkinsMenu(0) != nullptr; }},
        {"CreateToolsMenu", false, [&] { return factory.CreateToolsMenu(nullptr) != nullptr; }},
        {"CreateHelpMenu", false, [&] { return factory.CreateHelpMenu() != nullptr; }},
        {"CreatePlayerMenu", false, [&] { return factory.CreatePlayerMenu(0, nullptr, nullptr, 0) != nullptr; }},
        {"CreateWindowMenu", false, [&] { return factory.CreateWindowMenu(0, -1) != nullptr; }},
        {"CreateDisplayMenu", true, [&] { return factory.CreateDisplayMenu(nullptr) != nullptr; }},
        {"CreatePlaylistsCommandHandler", false, [&] { return factory.CreatePlaylistsCommandHandler() != nullptr; }},
        {"CreateToolsCommandHandler", false, [&] { return factory.CreateToolsCommandHandler() != nullptr; }},
        {"CreateHelpCommandHandler", false, [&] { return factory.CreateHelpCommandHandler() != nullptr; }},
        {"CreateGeneralCommandHandler", false, [&] { return factory.CreateGeneralCommandHandler() != nullptr; }},
        {"CreateOtherCommandHandler", false, [&] { return factory.CreateOtherCommandHandler() != nullptr; }},
        {"CreateToolbar", false, [&] { return factory.CreateToolbar(0) != nullptr; }},
        {"CreateStatusBar", false, [&] { return factory.CreateStatusBar() != nullptr; }},
        {"CreatePlaybackDisplay", false, [&] { return factory.CreatePlaybackDisplay() != nullptr; }},
        {"CreateMainUIHelper", true,
         [&] { return std::unique_ptr<CHVPlayerAppMainUIHelper>(factory.CreateMainUIHelper(parts)) != nullptr; }},
        {"CreateListColumns", true,
         [&] { return std::unique_ptr<CViewColumnArray>(factory.CreateListColumns(pDatabase)) != nullptr; }},
        {"CreateTreeRoot", false, [&] { return factory.CreateTreeRoot(nullptr, CWString()) != nullptr; }},
        {"CreateHandheldManager", false,
         [&] { return factory.CreateHandheldManager(nullptr, CWString(), 1) != nullptr; }},
        {"CreateViewInfo", false, [&] { return factory.CreateViewInfo(CWString(u"Start")) != nullptr; }},
        {"CreateDefaultViewInfo", false, [&] { return factory.CreateDefaultViewInfo() != nullptr; }},
        {"CreateSettingsHelper", true, [&] { return factory.CreateSettingsHelper(key) != nullptr; }},
        {"CreatePlaylistViewHeader", false, [&] { return factory.CreatePlaylistViewHeader(0, false) != nullptr; }},
        {"CreatePodcastFeedViewHeader", false, [&] { return factory.CreatePodcastFeedViewHeader(0) != nullptr; }},
        {"CreateColumnTypeFactory", true,
         [&] {
             auto spFactory = factory.CreateColumnTypeFactory(pDatabase);
             // Null counts as not built and must be ruled out before the dereference below.
             if (!spFactory)
                 return false;
             // Applied to a reference to a polymorphic object, typeid gives the object's real
             // type, so a plain base factory would count as a failure even though it is not null.
             const auto& made = *spFactory;
             return typeid(made) == typeid(CListColumnFactory);
         }},
        {"CreatePlaylistObjectFactory", true,
         [&] { return factory.CreatePlaylistObjectFactory(pDatabase) != nullptr; }},
        {"CreateOptionsDialog", false, [&] { return factory.CreateOptionsDialog(nullptr, 0, 0, 0) != nullptr; }},
        {"CreateDownloadFile", false, [&] { return factory.CreateDownloadFile(nullptr) != nullptr; }},
    };
    for (const auto& creator : kCreators) {
        // Without the trace a failure would show just two bools and not which creator they belong
        // to. The check is an EXPECT, so the remaining rows still run.
        SCOPED_TRACE(creator.szName);
        // A creator whose part is built answers an object; flip the row when a part lands.
        EXPECT_EQ(creator.bBuilt, creator.fnMakes());
    }
}

TEST_F(FileListProgramServicesTest, TheLibraryColumnsAreTheListsOwn)
{
    // The database core hands the library the factory's column factory in place of its own, so
    // every column array the library reads can hold the lists' kinds.
    CFileColumnFactory* pColumns = GetHVDB()->GetColumnFactory();
    // Has to stop the test here, since the next line dereferences the pointer.
    ASSERT_NE(pColumns, nullptr);
    EXPECT_EQ(typeid(CListColumnFactory), typeid(*pColumns));
    // Goes beyond the type check: the factory is asked for one of the lists' own kinds and must
    // really make it.
    EXPECT_NE(nullptr, pColumns->CreateExtraColumn(u"Small Thumbnail", u"Thumbnail")) << "an image column";
}

TEST_F(FileListProgramServicesTest, ADoubleClickDoesWhatTheSettingSays)
{
    CZNFileListCtrl list(GetHVDB());
    // Must come before the write below, while the preferences still hold no value and the default
    // of 1 applies.
    EXPECT_EQ(1, GetFileListOpsServices().GetDoubleClickAction(list)) << "the setting's default plays all";
    // The 5 stored here has to come back unchanged from the next call on the same services, so an
    // answer of 1 kept from the first call would fail.
    ASSERT_TRUE(GetSettingsHelper().SetInt(24, 5));
    EXPECT_EQ(5, GetFileListOpsServices().GetDoubleClickAction(list)) << "file properties";
}

// The import control, as the file lists hand it files.
class CProgramTestImport final : public CSynchronizeDatabase {
public:
    // The record belongs to the test and not to this tool, so it can be read without reaching the
    // tool; the vector must outlive it.
    explicit CProgramTestImport(std::vector<CWStringArray>& aImports) : m_aImports(aImports) {}
    bool IsJobRunning(int /*nKind*/) const override { return false; }
    int ImportPath(const CWStringArray& astrPaths, bool bBackground, bool bPlayWhenDone, bool bWaitForFinish) override
    {
        // The three flags are checked together: in the background, waiting for the finish, and
        // without playing afterwards.
        EXPECT_TRUE(bBackground && bWaitForFinish && !bPlayWhenDone);
        // One entry is added per call, so the size of the record is the number of imports and each
        // entry holds that call's paths.
        m_aImports.push_back(astrPaths);
        return 1;
    }
    int ImportFolder(bool /*bSilent*/) override { return 0; }
    int ImportAutoImport(bool /*bBackground*/) override { return 0; }
    int StartBackgroundProcessing() override { return 1; }
    int SetIgnoreFolderChanges(bool /*bIgnore*/) override { return 1; }

private:
    std::vector<CWStringArray>& m_aImports;
};

TEST_F(FileListProgramServicesTest, ImportedFilesGoToTheLibrarysImportInTheBackgroundUntilDone)
{
    std::vector<CWStringArray> aImports;
    // The creator keeps a reference to the local record, so it must not stay registered after this
    // test returns.
    CHVToolsCore::SetToolCreator(EHVTool::SynchronizeDatabase, [&aImports](CHVToolsCore&, intptr_t) -> CHVTool* {
        return new CProgramTestImport(aImports);
    });
    filelist_test::CFileListTestLibrary library(HomePath());
    CMediaInfoArray files(&library.Library());
    // The first path comes round again on a file created separately, so three files go in with two
    // distinct paths between them.
    for (const char16_t* pszPath : {u"/music/a.mp3", u"/music/b.mp3", u"/music/a.mp3"}) {
        // The lock covers creating the file and setting its name, and is released at the end of
        // each turn, so this thread does not hold it through the import.
        CScopedLock lock(library.Library().GetLock());
        CMediaFile* pFile = library.Library().GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(u"Filename", pszPath, false);
        files.Append(pFile->GetKey());
    }
    GetFileListOpsServices().ImportFiles(files);
    // Unregistered before the assertions, because a failed ASSERT returns early and would leave a
    // creator pointing at a dead local.
    CHVToolsCore::SetToolCreator(EHVTool::SynchronizeDatabase, {});
    // Guards the index into the record below: with no import there would be no first entry.
    ASSERT_EQ(1u, aImports.size());
    ASSERT_EQ(2, aImports[0].GetCount()) << "each file once";
    // Paths keep the order of first appearance: a, b, a becomes a, b, which puts b at index 1.
    EXPECT_EQ(u"/music/b.mp3", aImports[0][1]);
}

} // namespace
