// A burner's virtual folders through its disc places and the tree's layout hooks, over the real
// burn manager and a scripted writer: a new folder is made, renamed (never to a name with a
// separator), given a subfolder and deleted with it; a data disc's burner takes a new disc name
// of at most 15 characters; songs dropped on a folder are placed in it, a placed song dropped on
// another folder moves there, dropped folder structures keep their paths, and a dragged folder
// moves below another. Without a disc type a drop adds nothing; an audio CD has no folders.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "disc/burn/BurnManager.h"
#include "disc/burn/CDWriterDriveList.h"
#include "disc/ScriptedCdWriter.h"
#include "library/databases/RemovableDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/volumes/SimulatedVolumeProvider.h"
#include "platform/window/UiThread.h"
#include "playback/zones/ZoneServices.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "ui/framework/filelist/FileListCellServices.h"
#include "ui/main/explorer/DiscViewInfo.h"
#include "ui/main/explorer/ExplorerViewInfo.h"
#include "ui/main/jobpages/DiscAnalyzer.h"
#include "ui/main/jobpages/JobPageMenuSections.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/transfer/DropMachinery.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/tree/TreeHandler.h"

namespace fs = std::filesystem;

namespace burn_layout_test {

// Exercises the folder layout of a disc yet to be burned, through CHVDiscViewInfo and the tree's
// layout hooks. SetUp builds a core, a library and one scripted drive under this name, then
// installs the real burn manager over them. A test usually calls PrepareWriter first to fix the
// disc type, then adds folders and drops songs. Results are mostly read back through newly made
// view infos, so they show what the shared layout holds and not what one object remembers. Disc
// paths are relative to the drive and end in "/"; the empty path is the drive itself.
constexpr char16_t kDrive[] = u"/dev/sr7";

class BurnLayoutFoldersTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // The layout lives on the UI thread; its disc analyser answers there only.
        ASSERT_TRUE(AttachUiThread());
        // Opened before the core is created and closed in TearDown after it is destroyed, so the
        // preferences are there for the core's whole life.
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
        const fs::path library = HomePath() / "Library";
        fs::create_directories(library);
        ASSERT_EQ(eLibraryLoaded,
                  g_pCore->GetDBCore()->LoadLibrary(u"Main", CWString::FromUtf8(library.string() + "/"), false, -1));
        // The volume and the writer have to carry the same drive name, since the views are looked
        // up by kDrive.
        m_volumes.SetVolume(SVolumeInfo{CWString(), kDrive, CWString(), CWString(), 0, true, false});
        m_disc.bPresent = true;
        m_disc.bBlank = true;
        m_disc.bWritable = true;
        m_disc.nFreeBlocks = 40000;
        m_disc.nDiscType = 2;
        SScriptedDevice device;
        device.info.strDrive = "/dev/sr7";
        device.nMaxSpeed = 16;
        // The device is captured by copy, but m_disc is read through this whenever a writer is
        // made. The maker therefore must not outlive the fixture, and TearDown clears it.
        SetCdWriterMaker([this, device] {
            return std::make_unique<CScriptedWriter>(std::vector<SScriptedDevice>{device}, true, m_disc);
        });
        // Detection needs the maker in place, and it runs before the drives are rescanned and the
        // burn manager is installed.
        ASSERT_EQ(CCDWriterDriveList().DetectWriters(), 1);
        GetHVDB()->GetRMDB()->RescanDrives();
        // The analyser and the cell services are remembered before the two installers run, so that
        // TearDown can put them back.
        m_pAnalyzer = GetDiscAnalyzer();
        m_pCells = &GetFileListCellServices();
        InstallExplorer();
        InstallBurnManager();
        // Stops here if the drive is not seen as a burner, as the tests would otherwise fail for
        // reasons unrelated to folders.
        ASSERT_TRUE(CHVDiscViewInfo(kDrive, CWString()).IsBurner());
    }
    void TearDown() override
    {
        // The global hooks and services are taken down while the core still exists; the core is
        // destroyed after them, and the UI thread is detached near the end.
        SetTreeDiscLayout({});
        JobServices().pBurns = nullptr;
        SetBurnWriterLookup({});
        (void)SetDiscAnalyzer(m_pAnalyzer);
        SetFileListCellServices(m_pCells);
        ResetViewInfoKinds();
        ResetPlayerZoneServices();
        SetCdWriterMaker({});
        DestroyHVCore();
        ResetFactoryMakers();
        ClosePreferencesKey();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    static IBurnJobs& Burns() { return *JobServices().pBurns; }
    // Returns the folder paths in the order the hook gives them, which the tests compare exactly.
    static std::vector<std::string> Folders()
    {
        std::vector<std::string> astrOut;
        for (const CWString& strFolder : GetTreeDiscLayout().fnFolders(CHVDiscViewInfo(kDrive, CWString())))
            astrOut.push_back(strFolder.ToUtf8());
        return astrOut;
    }
    // An empty parent adds the folder at the top of the disc; otherwise the parent is a path such
    // as "Live/".
    static bool AddFolder(const CWString& strParent, const CWString& strName)
    {
        return GetTreeDiscLayout().fnAddFolder(CHVDiscViewInfo(kDrive, strParent), strName);
    }
    // The names of the songs the place lists, in order.
    static std::string Listed(const CWString& strPath)
    {
        CMediaInfoArray files(GetHVDB());
        (void)CHVDiscViewInfo(kDrive, strPath).GetFiles(files, nullptr, -1);
        std::string str;
        // Joins the file names without folder or extension, so a.mp3 and b.mp3 read as "a,b" and
        // an empty place as "".
        for (int i = 0; i < files.GetCount(); ++i)
            str += (i ? "," : "") + fs::path(files.GetFileAt(i)->GetString(u"Filename").ToUtf8()).stem().string();
        return str;
    }
    // Writes a small file for each name and makes a library record for it. The array is filled by
    // key, and the size of 1000 is a set field, not the real length of the one-byte file.
    CMediaInfoArray Songs(const std::vector<std::string>& astrNames)
    {
        CMediaInfoArray files(GetHVDB());
        for (const std::string& strName : astrNames) {
            const fs::path path = HomePath() / "music" / (strName + ".mp3");
            fs::create_directories(path.parent_path());
            std::ofstream(path) << "x";
            CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            (void)pFile->SetString(u"Filename", CWString::FromUtf8(path.string()), false);
            (void)pFile->SetInt64(u"File Size", 1000, false);
            (void)pFile->SetString(u"Media Type", u"Audio", false);
            files.Append(pFile->GetKey());
        }
        return files;
    }
    // Drops the files (with the folder names) on the place as Copy; its answer.
    static int DropOn(const CWString& strPath, const CMediaInfoArray& files,
                      const std::vector<CWString>& astrNames = {}, int* pAddToLibrary = nullptr)
    {
        CTransferData data;
        (void)data.SetFiles(files, 0, nullptr);
        for (const CWString& strName : astrNames)
            data.m_astrNames.Add(strName);
        // The action is always Copy here, even where a test expects a placed song to move.
        data.SetDropAction(u"Copy", kDropEffectCopy);
        // The answer is 1 when the place takes the drop and 0 when it refuses it.
        const int nAnswer = CHVDiscViewInfo(kDrive, strPath).Drop(data);
        // Read after Drop, because the place may change this field of the payload while handling
        // it.
        if (pAddToLibrary)
            *pAddToLibrary = data.m_nAddToLibrary;
        return nAnswer;
    }
    // The files the place lists, as a payload carries them (with their burn data).
    static CMediaInfoArray ListedFiles(const CWString& strPath)
    {
        CMediaInfoArray files(GetHVDB());
        (void)CHVDiscViewInfo(kDrive, strPath).GetFiles(files, nullptr, -1);
        return files;
    }

    CSimulatedVolumeProvider m_volumes;
    // Declared after m_volumes, so it is built later and destroyed first; the provider it points
    // to outlives it.
    CScopedVolumeProvider m_scopedVolumes{&m_volumes};
    SCdWriterDisc m_disc;
    IDiscAnalyzer* m_pAnalyzer = nullptr;
    IFileListCellServices* m_pCells = nullptr;
};

TEST_F(BurnLayoutFoldersTest, ANewFolderIsMadeRenamedGivenASubfolderAndDeletedWithIt)
{
    // Mode 1 makes this a data disc, and the text is its name.
    ASSERT_TRUE(Burns().PrepareWriter(kDrive, 1, u"Mix"));
    ASSERT_TRUE(AddFolder(CWString(), u"New Folder"));
    EXPECT_EQ(Folders(), std::vector<std::string>{"New Folder/"});
    EXPECT_TRUE(CHVDiscViewInfo(kDrive, CWString()).HasChildItems());

    CHVDiscViewInfo folder(kDrive, u"New Folder/");
    EXPECT_TRUE(folder.IsVirtualFolder());
    EXPECT_EQ("VirtualFolder", folder.GetSmallIconImageName().ToUtf8());
    // The full path is written with backslashes, while GetPath and the layout use "/".
    EXPECT_EQ("/dev/sr7\\New Folder\\", folder.GetFullPath().ToUtf8());
    EXPECT_EQ(1, folder.CanRename());
    EXPECT_EQ(1, folder.CanDelete());
    EXPECT_EQ(1, folder.CanDrag());
    // An empty name and both kinds of separator are refused; a separator would otherwise read as a
    // further folder level.
    for (const char16_t* pszBad : {u"", u"Live/2001", u"Live\\2001"})
        EXPECT_EQ(0, folder.Rename(pszBad)) << CWString(pszBad).ToUtf8();
    ASSERT_EQ(1, folder.Rename(u"Live"));
    // The object that was renamed follows its folder, so it can go on being used.
    EXPECT_EQ("Live/", folder.GetPath().ToUtf8());
    EXPECT_EQ(Folders(), std::vector<std::string>{"Live/"});

    ASSERT_TRUE(AddFolder(u"Live/", u"Studio"));
    EXPECT_EQ(Folders(), (std::vector<std::string>{"Live/", "Live/Studio/"}));
    EXPECT_TRUE(CHVDiscViewInfo(kDrive, u"Live/").HasChildItems());
    ASSERT_EQ(1, CHVDiscViewInfo(kDrive, u"Live/").Delete());
    EXPECT_TRUE(Folders().empty()) << "the subfolder goes with it";
    EXPECT_FALSE(CHVDiscViewInfo(kDrive, CWString()).HasChildItems());
}

TEST_F(BurnLayoutFoldersTest, ADataDiscsBurnerTakesANewDiscNameOfAtMostFifteenCharacters)
{
    ASSERT_TRUE(Burns().PrepareWriter(kDrive, 1, u"Mix"));
    CHVDiscViewInfo drive(kDrive, CWString());
    EXPECT_EQ("Mix (/dev/sr7)", drive.GetDisplayName().ToUtf8());
    EXPECT_EQ("Mix", drive.GetRenameText().ToUtf8());
    ASSERT_EQ(1, drive.CanRename()) << "the blank disc has no volume, the data disc a name";
    // The name is cut, not refused: "Summer Mix 2026" is exactly 15 characters, and " Long" is
    // lost.
    ASSERT_EQ(1, drive.Rename(u"Summer Mix 2026 Long"));
    EXPECT_EQ("Summer Mix 2026", Burns().GetWriterDiscName(kDrive).ToUtf8());
    // An empty name is accepted too and gives the default "My CD".
    ASSERT_EQ(1, drive.Rename(CWString()));
    EXPECT_EQ("My CD", Burns().GetWriterDiscName(kDrive).ToUtf8());
    // Changing the writer to mode 0 shows at once in the existing view object, which now names an
    // audio CD and cannot be renamed.
    ASSERT_TRUE(Burns().PrepareWriter(kDrive, 0, CWString()));
    EXPECT_EQ("Audio CD (/dev/sr7)", drive.GetDisplayName().ToUtf8());
    EXPECT_EQ(0, drive.CanRename());
}

TEST_F(BurnLayoutFoldersTest, SongsDroppedOnAFolderArePlacedInItAndAPlacedSongMovesToAnother)
{
    ASSERT_TRUE(Burns().PrepareWriter(kDrive, 1, u"Mix"));
    ASSERT_TRUE(AddFolder(CWString(), u"Live"));
    ASSERT_TRUE(AddFolder(CWString(), u"Studio"));
    // Starts at 1, so that a 0 afterwards must come from the drop.
    int nAddToLibrary = 1;
    ASSERT_EQ(1, DropOn(u"Live/", Songs({"a", "b"}), {}, &nAddToLibrary));
    EXPECT_EQ(0, nAddToLibrary) << "a data disc's drop adds nothing to the library";
    EXPECT_EQ("a,b", Listed(u"Live/"));
    EXPECT_EQ("", Listed(u"Studio/"));

    // Unlike new files from Songs, these carry their burn data, which ties them to their place in
    // the layout. With b removed from the payload, dropping a on Studio must take it out of Live
    // and leave b there.
    CMediaInfoArray placed = ListedFiles(u"Live/");
    ASSERT_EQ(2, placed.GetCount());
    placed.RemoveAt(1);
    ASSERT_EQ(1, DropOn(u"Studio/", placed));
    EXPECT_EQ("b", Listed(u"Live/"));
    EXPECT_EQ("a", Listed(u"Studio/"));

    // A folder another program dropped: its names become folders, its files keep their paths.
    CMediaInfoArray dropped = Songs({"c"});
    // The path is relative to the place of the drop, so c ends up in "Live/Encore/".
    dropped.SetFilePropertyAt(0, kDropPathField, u"Encore/");
    ASSERT_EQ(1, DropOn(u"Live/", dropped, {u"Encore", u"Empty"}));
    // "Empty" becomes a folder though no file lies in it. The list is in name order, so it comes
    // before "Encore" although it was passed second.
    EXPECT_EQ(Folders(), (std::vector<std::string>{"Live/", "Live/Empty/", "Live/Encore/", "Studio/"}));
    EXPECT_EQ("c", Listed(u"Live/Encore/"));

    // Studio dragged onto Live moves below it with its song.
    CHVDiscViewInfo studio(kDrive, u"Studio/");
    const CHVViewInfo* apItems[] = {&studio};
    CTransferData drag;
    ASSERT_EQ(1, drag.SetFromTreeItems(apItems, 1));
    drag.SetDropAction(u"Copy", kDropEffectCopy);
    // A refused drop must change nothing; the same payload is tried again below with other actions
    // and targets.
    EXPECT_EQ(0, CHVDiscViewInfo(kDrive, u"Live/").Drop(drag)) << "only a move moves a folder";
    drag.SetDropAction(u"Move", kDropEffectMove);
    EXPECT_EQ(0, CHVDiscViewInfo(kDrive, u"Studio/").Drop(drag)) << "a folder cannot go below itself";
    ASSERT_EQ(1, CHVDiscViewInfo(kDrive, u"Live/").Drop(drag));
    EXPECT_EQ(Folders(), (std::vector<std::string>{"Live/", "Live/Empty/", "Live/Encore/", "Live/Studio/"}));
    EXPECT_EQ("a", Listed(u"Live/Studio/"));
    // b lies in Live itself, c in Live/Encore and a in Live/Studio, which gives this order.
    EXPECT_EQ("b,c,a", Listed(CWString())) << "the drive lists all it will burn, folder by folder";
}

TEST_F(BurnLayoutFoldersTest, WithoutADiscTypeADropAddsNothingAndAnAudioCDHasNoFolders)
{
    // A mode of -1 means that no disc type has been chosen yet.
    EXPECT_EQ(-1, Burns().GetWriterMode(kDrive));
    EXPECT_EQ(1, DropOn(CWString(), Songs({"a"}))) << "the drop is taken: the Burner page opens";
    EXPECT_EQ("", Listed(CWString()));
    EXPECT_EQ(-1, Burns().GetWriterMode(kDrive)) << "the page chooses the disc type, not the drop";

    ASSERT_TRUE(Burns().PrepareWriter(kDrive, 0, CWString()));
    CMediaInfoArray dropped = Songs({"b"});
    dropped.SetFilePropertyAt(0, kDropPathField, u"Encore/");
    // The same kind of drop that makes folders on a data disc is taken here as well, but just the
    // song is kept.
    ASSERT_EQ(1, DropOn(CWString(), dropped, {u"Encore"}));
    EXPECT_TRUE(Folders().empty()) << "dropped folder names are ignored on an audio CD";
    EXPECT_EQ("b", Listed(CWString()));
}

} // namespace burn_layout_test
