// The explorer places: listing a folder's media files with their tags into the library by mode,
// renaming, deleting (to the trash) and dropping folders and files with the library following,
// the folders that may not change, the text form and the tree's children.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "support/TagFixtures.h"
#include "system/files/Trash.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "ui/framework/filelist/FileListCellServices.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/main/explorer/ExplorerFolders.h"
#include "ui/main/explorer/ExplorerView.h"
#include "ui/main/explorer/ExplorerViewInfo.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/menus/PlaceMenuProbe.h"
#include "ui/main/transfer/TransferData.h"
#include "ui/main/tree/TreeHandler.h"
#include "ui/main/views/Splitter.h"

namespace fs = std::filesystem;

namespace {

// Runs explorer places against a real folder tree in the test's home while a library is loaded,
// and checks the outcome on both sides: what is on disk and what the library records say. A test
// writes files with WriteSong or WriteText, gives some of them records with AddRecord, acts
// through a CHVExplorerViewInfo, then reads the same record pointers back with FileName. Message
// boxes never wait for a user: the responder stores their text in m_aMessages and answers with
// m_nAnswer. The core, the explorer mode, the services and the responder are process-wide, so
// whatever SetUp or a test installs has to be taken down again before the next test.
class ExplorerViewInfoTest : public CHalvoraTest {
protected:
    // A fatal failure in here skips the test body, but TearDown still runs, so TearDown has to
    // cope with a set-up that stopped halfway.
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        InstallFileListProgramServices();
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
        // The library's own files lie beside the test's disk, not in it, so that no listing of
        // m_root picks them up.
        const fs::path pathLibrary = HomePath() / "Library";
        fs::create_directories(pathLibrary);
        ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(
                                      u"Main", CWString::FromUtf8(pathLibrary.string() + "/"), false, -1));
        InstallExplorer();
        m_root = HomePath() / "disk";
        fs::create_directories(m_root);
        // The responder captures this fixture, so it must not outlive it; TearDown replaces it
        // with an empty one. m_nAnswer is read when a box comes up, so a test can change the
        // answer between two calls.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aMessages.push_back(CWString(std::u16string_view(request.m_strText)).ToUtf8());
            SMessageBoxAnswer answer;
            answer.m_nResult = m_nAnswer;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxResponder({});
        // The mode is global and the listing test leaves it at 3; without this a later test would
        // start in that mode.
        SetExplorerMode(0);
        ResetViewInfoKinds();
        DestroyHVCore();
        ResetFactoryMakers();
        SetFileListOpsServices(nullptr);
        SetFileListCellServices(nullptr);
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }

    // Goes through UTF-8 and adds no slash at the end, whereas GetFolderPath returns the folder
    // with one; comparisons with it append the slash themselves.
    static CWString Path(const fs::path& path) { return CWString::FromUtf8(path.string()); }
    // An MP3 file with a title and an artist.
    static void WriteSong(const fs::path& path, const std::string& strTitle, const std::string& strArtist)
    {
        fs::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of this statement, so the complete file is
        // on disk when the method returns.
        std::ofstream(path, std::ios::binary)
            << Id3v23Tag(Id3v2TextFrame("TIT2", strTitle) + Id3v2TextFrame("TPE1", strArtist)) + MpegFrames(20);
    }
    static void WriteText(const fs::path& path, const std::string& strText = "notes")
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << strText;
    }
    // A library record of the file (the file itself need not exist).
    static CMediaFile* AddRecord(const fs::path& path)
    {
        // The record starts with the library flag alone, which lets a test see whether a drop adds
        // the explorer flag. Tests keep the returned pointer across an operation to prove that
        // this very record was repointed, not replaced by a new one.
        CMediaFile* pFile = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(u"Filename", Path(path), false);
        return pFile;
    }
    // Reads the path the record holds and does not look at the disk; tests check the disk
    // separately with fs::exists.
    static std::string FileName(CMediaFile* pFile) { return pFile->GetString(u"Filename").ToUtf8(); }
    // The file names of a listing, relative to the test's disk, sorted.
    std::set<std::string> Names(const CMediaInfoArray& files) const
    {
        // A set makes the comparison independent of the order in which the files were listed.
        std::set<std::string> aNames;
        for (int i = 0; i < files.GetCount(); ++i)
            aNames.insert(fs::path(FileName(files.GetFileAt(i))).lexically_relative(m_root).string());
        return aNames;
    }

    fs::path m_root;
    std::vector<std::string> m_aMessages;
    // Stands for the button pressed in every box until a test sets another one.
    int m_nAnswer = IDOK;
};

// Both hidden entries are valid songs, one a file and one inside a hidden folder, so only their
// leading dot can keep them out of the listing.
TEST_F(ExplorerViewInfoTest, TheListingFollowsTheModeSkipsHiddenEntriesAndEndsALinkLoop)
{
    WriteSong(m_root / "a.mp3", "Song A", "Band");
    WriteText(m_root / "notes.txt");
    WriteSong(m_root / ".hidden.mp3", "Hidden", "Band");
    WriteSong(m_root / "sub" / "b.mp3", "Song B", "Band");
    WriteSong(m_root / ".secret" / "c.mp3", "Secret", "Band");
    // The link leads from sub/loop back to the top. A recursive listing that followed it would at
    // least add sub/loop/a.mp3, and without a stop would go on through sub/loop/sub/loop; the
    // exact sets below rule out both.
    fs::create_directory_symlink(m_root, m_root / "sub" / "loop");

    // The modes combine two choices: odd ones leave out files that are not media, and 2 and 3 also
    // go into subfolders. So notes.txt appears in 0 and 2, and sub/b.mp3 in 2 and 3.
    const struct {
        int nMode;
        std::set<std::string> aExpected;
    } aCases[] = {
        {0, {"a.mp3", "notes.txt"}},
        {1, {"a.mp3"}},
        {2, {"a.mp3", "notes.txt", "sub/b.mp3"}},
        {3, {"a.mp3", "sub/b.mp3"}},
    };
    // One place serves all four modes: the mode is set after the place exists, so it has to be
    // taken up when the files are listed, not when the place is made.
    CHVExplorerViewInfo place(Path(m_root));
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.nMode);
        SetExplorerMode(c.nMode);
        CMediaInfoArray files(GetHVDB());
        place.GetFiles(files, nullptr, -1);
        EXPECT_EQ(c.aExpected, Names(files));
    }
    // The tags came in with the files, as explorer files rather than library entries.
    CMediaInfoArray files(GetHVDB());
    place.GetFiles(files, nullptr, 0);
    CMediaFile* pSong = GetHVDB()->GetFileMap()->FindFileByFilename(Path(m_root / "a.mp3"), 0xFFFFFFFF);
    ASSERT_NE(nullptr, pSong);
    EXPECT_EQ("Song A", pSong->GetString(u"Name").ToUtf8());
    EXPECT_EQ("Band", pSong->GetString(u"Artist").ToUtf8());
    // Only the explorer bit is tested, since the record may carry other flags too.
    EXPECT_NE(0u, pSong->GetSavedFlags() & kSavedExplorer);
}

TEST_F(ExplorerViewInfoTest, AModeOutsideTheRangeStopsAtItsEnds)
{
    // Values are clamped rather than refused or wrapped: -1 becomes 0 and 7 becomes 3, the last
    // mode.
    SetExplorerMode(-1);
    EXPECT_EQ(0, GetExplorerMode());
    SetExplorerMode(7);
    EXPECT_EQ(3, GetExplorerMode());
    EXPECT_EQ("Recursive (no data files)", GetExplorerModeText(GetExplorerMode()).ToUtf8());
}

TEST_F(ExplorerViewInfoTest, RenamingAFolderRepointsOnlyTheRecordsBelowIt)
{
    // The two other folders are near misses. "rock" differs only in case, and "Rockabilly" begins
    // with the same letters, so records must be matched case-sensitively and up to the slash:
    // "Rock/" and not "Rock". The set-up needs a file system that tells Rock and rock apart.
    WriteSong(m_root / "Rock" / "a.mp3", "A", "X");
    WriteSong(m_root / "Rock" / "deep" / "b.mp3", "B", "X");
    WriteSong(m_root / "rock" / "c.mp3", "C", "X");
    WriteSong(m_root / "Rockabilly" / "d.mp3", "D", "X");
    CMediaFile* pA = AddRecord(m_root / "Rock" / "a.mp3");
    CMediaFile* pB = AddRecord(m_root / "Rock" / "deep" / "b.mp3");
    CMediaFile* pC = AddRecord(m_root / "rock" / "c.mp3");
    CMediaFile* pD = AddRecord(m_root / "Rockabilly" / "d.mp3");

    CHVExplorerViewInfo place(Path(m_root / "Rock"));
    ASSERT_EQ(1, place.CanRename());
    // Rename takes the bare new name, not a path; the folder stays under its parent.
    ASSERT_EQ(1, place.Rename(u"Metal"));

    EXPECT_EQ((m_root / "Metal" / "a.mp3").string(), FileName(pA));
    EXPECT_EQ((m_root / "Metal" / "deep" / "b.mp3").string(), FileName(pB));
    EXPECT_EQ((m_root / "rock" / "c.mp3").string(), FileName(pC));
    EXPECT_EQ((m_root / "Rockabilly" / "d.mp3").string(), FileName(pD));
    EXPECT_TRUE(fs::exists(m_root / "Metal" / "deep" / "b.mp3"));
    // The place follows its own rename, so it can be used on without being made again.
    EXPECT_EQ((m_root / "Metal").string() + "/", place.GetFolderPath().ToUtf8());
    EXPECT_EQ("Metal", place.GetDisplayName().ToUtf8());
}

TEST_F(ExplorerViewInfoTest, ARenameThatCannotBeDoneSaysSoAndChangesNothing)
{
    WriteSong(m_root / "One" / "a.mp3", "A", "X");
    fs::create_directories(m_root / "Two");
    CMediaFile* pA = AddRecord(m_root / "One" / "a.mp3");
    CHVExplorerViewInfo place(Path(m_root / "One"));
    // Three different reasons to refuse: "Two" is already there, "a/b" would lead into another
    // folder, and an empty name is no name. The user gets the same message for each.
    for (const char16_t* pszName : {u"Two", u"a/b", u""}) {
        EXPECT_EQ(0, place.Rename(pszName));
        ASSERT_FALSE(m_aMessages.empty());
        EXPECT_EQ("Failed to rename folder.", m_aMessages.back());
    }
    EXPECT_EQ((m_root / "One" / "a.mp3").string(), FileName(pA));
    EXPECT_TRUE(fs::exists(m_root / "One" / "a.mp3"));
}

TEST_F(ExplorerViewInfoTest, TheComputerDriveRootsAndSystemFoldersCannotBeRenamedOrDeleted)
{
    const char* pszOldHome = ::getenv("HOME");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    const std::string strOldHome = pszOldHome ? pszOldHome : "";
    ::setenv("HOME", HomePath().c_str(), 1);
    // The empty path is the computer itself. The others come with and without a final slash, and
    // some lie deeper in a system folder, such as /usr/share/doc/, so protection has to cover what
    // is below a protected folder as well as the folder itself.
    for (const char* pszFolder : {"", "/", "/usr", "/usr/share/doc/", "/etc/x/", "/home/", "/media/"}) {
        SCOPED_TRACE(pszFolder);
        CHVExplorerViewInfo place(CWString::FromUtf8(pszFolder));
        EXPECT_EQ(0, place.CanRename());
        EXPECT_EQ(0, place.CanDelete());
    }
    // HOME points at the test's home here, which makes that folder protected; the disk folder
    // directly below it is an ordinary one and may go.
    EXPECT_EQ(0, CHVExplorerViewInfo(Path(HomePath())).CanDelete());
    EXPECT_EQ(1, CHVExplorerViewInfo(Path(m_root)).CanDelete());
    ::setenv("HOME", strOldHome.c_str(), 1);

    CHVExplorerViewInfo system(u"/usr/");
    // Goes straight to the deletion without asking CanDelete first: DeleteFolder has to refuse by
    // itself, before it touches the disk.
    EXPECT_EQ(0, system.DeleteFolder(false));
    // Exactly one message also shows that the CanRename and CanDelete calls above asked quietly,
    // without a box.
    ASSERT_EQ(1u, m_aMessages.size());
    EXPECT_NE(std::string::npos, m_aMessages[0].find("will not allow you to delete this folder"));
    EXPECT_TRUE(fs::exists("/usr"));

    // A place made without a folder is the computer; it has no files of its own to list, so
    // GetFiles returns 0.
    CHVExplorerViewInfo computer;
    EXPECT_EQ("MyComputer", computer.GetSmallIconImageName().ToUtf8());
    CMediaInfoArray files(GetHVDB());
    EXPECT_EQ(0, computer.GetFiles(files, nullptr, -1));
}

TEST_F(ExplorerViewInfoTest, ATreeItemsMenuOpensWithItsFilesAndOnlyAFolderOffersFolderCommands)
{
    // Replaces the menu sections with probes that give their entries as text, so the menu can be
    // compared without being shown. The replacement is process-wide and is undone at the end of
    // the test.
    InstallPlaceSectionProbes();
    fs::create_directories(m_root / "Rock");
    CHVExplorerViewInfo folder(Path(m_root / "Rock"));
    CHVExplorerViewInfo computer;
    using Entries = std::vector<std::string>;
    // The folder and the computer differ only in the group 25008, 21004, 21005, which the computer
    // lacks. With 1 instead of 0 as the second argument the folder's menu loses both that group
    // and the files section, leaving the last two commands.
    EXPECT_EQ((Entries{"Files 4 0", "-", "25008", "21004", "21005", "-", "25009", "-", "26009"}),
              PlaceMenuEntries(folder, 0));
    EXPECT_EQ((Entries{"Files 4 0", "-", "25009", "-", "26009"}), PlaceMenuEntries(computer, 0));
    EXPECT_EQ((Entries{"25009", "-", "26009"}), PlaceMenuEntries(folder, 1));
    // The checks above do not end the test when they fail, so this line is reached either way;
    // TearDown does not make this call.
    InstallMenuSectionMakers({});
}

TEST_F(ExplorerViewInfoTest, AFoldersHeaderPaneStartsAgainAtItsNaturalHeight)
{
    // Both panes get a stored position, so the checks can tell a reset of the header's pane from
    // one that clears every position.
    CHVSplitter::SetPositionSetting(kExplorerHeaderPane, 57);
    CHVSplitter::SetPositionSetting(kExplorerListPane, 300);
    CHVExplorerViewInfo folder(Path(m_root));
    // Making the header is what resets the stored position; the window itself is not looked at,
    // only owned here so that it is freed.
    std::unique_ptr<CViewHeaderWnd> spHeader(folder.CreateHeaderWnd(VXWndRef(), 0));
    EXPECT_EQ(0, CHVSplitter::GetPositionSetting(kExplorerHeaderPane));
    EXPECT_EQ(300, CHVSplitter::GetPositionSetting(kExplorerListPane)) << "only the header's position goes";
}

TEST_F(ExplorerViewInfoTest, DeletingAFolderTrashesItOrAfterAskingDeletesItAndTheRecordsLeave)
{
    WriteSong(m_root / "Old" / "a.mp3", "A", "X");
    WriteSong(m_root / "Other" / "b.mp3", "B", "X");
    AddRecord(m_root / "Old" / "a.mp3");
    CMediaFile* pKept = AddRecord(m_root / "Other" / "b.mp3");

    CHVExplorerViewInfo old(Path(m_root / "Old"));
    // With false the folder goes to the trash, where it keeps its name and contents below the
    // "files" folder: Old/a.mp3 becomes files/Old/a.mp3.
    ASSERT_EQ(1, old.DeleteFolder(false));
    EXPECT_FALSE(fs::exists(m_root / "Old"));
    EXPECT_TRUE(fs::exists(fs::path(GetTrashFolder().ToUtf8()) / "files" / "Old" / "a.mp3"));
    EXPECT_EQ(nullptr, GetHVDB()->GetFileMap()->FindFileByFilename(Path(m_root / "Old" / "a.mp3"), 0xFFFFFFFF));
    // The record outside the deleted folder must be left as it was.
    EXPECT_EQ((m_root / "Other" / "b.mp3").string(), FileName(pKept));

    // For good: only after a yes.
    CHVExplorerViewInfo other(Path(m_root / "Other"));
    // A refusal has to return 0 and leave the folder in place; the same place then deletes it once
    // the answer is yes.
    m_nAnswer = IDNO;
    EXPECT_EQ(0, other.DeleteFolder(true));
    EXPECT_TRUE(fs::exists(m_root / "Other" / "b.mp3"));
    m_nAnswer = IDYES;
    EXPECT_EQ(1, other.DeleteFolder(true));
    EXPECT_FALSE(fs::exists(m_root / "Other"));
    EXPECT_EQ(nullptr, GetHVDB()->GetFileMap()->FindFileByFilename(Path(m_root / "Other" / "b.mp3"), 0xFFFFFFFF));
}

TEST_F(ExplorerViewInfoTest, AFolderDroppedWithMoveTakesItsRecordsAndACopyOntoItsOwnParentGetsANewName)
{
    WriteSong(m_root / "From" / "Album" / "a.mp3", "A", "X");
    fs::create_directories(m_root / "To");
    CMediaFile* pA = AddRecord(m_root / "From" / "Album" / "a.mp3");

    CHVExplorerViewInfo album(Path(m_root / "From" / "Album"));
    CHVExplorerViewInfo target(Path(m_root / "To"));
    // Builds what a drag from the tree would carry. The array of items is local to the lambda, and
    // in the last case the dragged place is a temporary gone before Drop runs, so the transfer
    // data must not depend on either afterwards.
    auto drag = [](const CHVViewInfo& dragged, const char16_t* pszAction) {
        auto spData = std::make_unique<CTransferData>();
        const CHVViewInfo* apItems[] = {&dragged};
        spData->SetFromTreeItems(apItems, 1);
        // The effect is derived from the action's name: "Copy" gives the copy effect, any other
        // name the move effect.
        spData->SetDropAction(pszAction, CWString(pszAction) == u"Copy" ? kDropEffectCopy : kDropEffectMove);
        return spData;
    };
    auto spMove = drag(album, u"Move");
    // The target is the parent to be: Album arrives below To under its own name, and the record's
    // path changes from From/Album/a.mp3 to To/Album/a.mp3.
    ASSERT_EQ(1, target.Drop(*spMove));
    EXPECT_TRUE(fs::exists(m_root / "To" / "Album" / "a.mp3"));
    EXPECT_FALSE(fs::exists(m_root / "From" / "Album"));
    EXPECT_EQ((m_root / "To" / "Album" / "a.mp3").string(), FileName(pA));

    // A new place for the folder where it lies now, since the first one was made with the path it
    // had before the move.
    CHVExplorerViewInfo moved(Path(m_root / "To" / "Album"));
    auto spCopy = drag(moved, u"Copy");
    // To already holds Album, as it is the folder being copied, so the copy is named "Album -
    // Copy". The existing record stays with the original.
    ASSERT_EQ(1, target.Drop(*spCopy));
    EXPECT_TRUE(fs::exists(m_root / "To" / "Album - Copy" / "a.mp3"));
    EXPECT_EQ(std::string::npos, spCopy->m_strMessage.ToUtf8().find("failed to move or copy"));
    EXPECT_EQ((m_root / "To" / "Album" / "a.mp3").string(), FileName(pA));

    // A folder of the same name goes into the one there, and its records follow it there.
    WriteSong(m_root / "Other" / "Album" / "a.mp3", "Other A", "Y");
    // Moving Other/Album into To, where an Album exists, ends at To/Album/Album. The new path of
    // this record therefore differs from the obvious To/Album/a.mp3, which belongs to pA;
    // repointing by the folder's name alone would mix up the two songs.
    CMediaFile* pOther = AddRecord(m_root / "Other" / "Album" / "a.mp3");
    auto spOther = drag(CHVExplorerViewInfo(Path(m_root / "Other" / "Album")), u"Move");
    ASSERT_EQ(1, target.Drop(*spOther));
    EXPECT_EQ((m_root / "To" / "Album" / "Album" / "a.mp3").string(), FileName(pOther));
    EXPECT_EQ((m_root / "To" / "Album" / "a.mp3").string(), FileName(pA)) << "the record of the file there moved";
}

TEST_F(ExplorerViewInfoTest, FilesDroppedWithMoveGoThereWithTheirRecordsAndWithCopyStayToo)
{
    WriteSong(m_root / "in" / "a.mp3", "A", "X");
    WriteSong(m_root / "in" / "b.mp3", "B", "X");
    fs::create_directories(m_root / "out");
    CMediaFile* pA = AddRecord(m_root / "in" / "a.mp3");
    CMediaFile* pB = AddRecord(m_root / "in" / "b.mp3");
    CHVExplorerViewInfo target(Path(m_root / "out"));
    // Drops a single file, named by its record's key, onto the target folder with the given
    // action.
    auto drop = [&](CMediaFile* pFile, const char16_t* pszAction) {
        CMediaInfoArray files(GetHVDB());
        files.Append(pFile->GetKey());
        CTransferData data;
        data.SetFiles(files, 0, nullptr);
        // The effect is the copy one even for a move, so the action's name has to decide what
        // happens to the source file.
        data.SetDropAction(pszAction, kDropEffectCopy);
        return target.Drop(data);
    };
    // A file of that name is there already: the moved one takes a new name.
    WriteSong(m_root / "out" / "a.mp3", "Other A", "Y");
    // The file already there has a record too, which shows that the incoming record neither takes
    // over its path nor changes it.
    CMediaFile* pOther = AddRecord(m_root / "out" / "a.mp3");
    ASSERT_EQ(1, drop(pA, u"Move"));
    EXPECT_FALSE(fs::exists(m_root / "in" / "a.mp3"));
    // The name is made unique before the extension: a.mp3 becomes "a (2).mp3", and the record must
    // follow to that name.
    EXPECT_EQ((m_root / "out" / "a (2).mp3").string(), FileName(pA)) << "the record went to the other file";
    EXPECT_EQ((m_root / "out" / "a.mp3").string(), FileName(pOther));
    // The record had only the library flag before; after the move it carries the explorer flag as
    // well and has not left the library.
    EXPECT_EQ(kSavedExplorer | kSavedInLibrary, pA->GetSavedFlags() & (kSavedExplorer | kSavedInLibrary));

    ASSERT_EQ(1, drop(pB, u"Copy"));
    EXPECT_TRUE(fs::exists(m_root / "in" / "b.mp3"));
    EXPECT_TRUE(fs::exists(m_root / "out" / "b.mp3"));
    // A copy leaves the existing record with the source file.
    EXPECT_EQ((m_root / "in" / "b.mp3").string(), FileName(pB));
}

TEST_F(ExplorerViewInfoTest, TheTextFormAndACloneKeepTheFolder)
{
    // The bar, the space and the brackets in the name have to survive being written as text and
    // read back. The folder is never created, so neither the text form nor the clone may depend on
    // it being on disk.
    CHVExplorerViewInfo place(Path(m_root / "a|b (1)"));
    // A display name set from outside does not stick: after loading, the name again comes from the
    // folder.
    place.SetString(kViewInfoDisplayName, u"ignored");
    const std::unique_ptr<CHVViewInfo> spLoaded = CHVViewInfo::CreateViewInfoFromText(place.SaveToText());
    ASSERT_NE(nullptr, spLoaded);
    // The loader returns the base type, so the cast proves that the text led back to an explorer
    // place.
    const auto* pLoaded = dynamic_cast<const CHVExplorerViewInfo*>(spLoaded.get());
    ASSERT_NE(nullptr, pLoaded);
    EXPECT_EQ(place.GetFolderPath(), pLoaded->GetFolderPath());
    EXPECT_EQ("a|b (1)", pLoaded->GetDisplayName().ToUtf8());
    EXPECT_EQ(place.SaveToText(), pLoaded->SaveToText());
    const std::unique_ptr<CHVViewInfo> spClone = place.Clone();
    EXPECT_EQ(place.SaveToText(), spClone->SaveToText());

    CHVViewStateKeyChain aChain;
    ASSERT_EQ(1, place.GetViewStateKey(aChain));
    // The chain runs from the general key to the particular one: first "7" for the kind, then "7\"
    // followed by the folder, here without the slash that GetFolderPath ends with.
    ASSERT_EQ(2, aChain.GetCount());
    EXPECT_EQ("7", aChain.GetAt(0).m_strName.ToUtf8());
    EXPECT_EQ("7\\" + (m_root / "a|b (1)").string(), aChain.GetAt(1).m_strName.ToUtf8());
}

TEST_F(ExplorerViewInfoTest, AFolderHasItsVisibleSubfoldersAsChildrenInNameOrder)
{
    // Created out of order, so that a before b has to come from sorting. Only b has a folder
    // inside, which is what bHasSubfolders must tell apart; the hidden folder and the file are no
    // children.
    fs::create_directories(m_root / "b" / "inner");
    fs::create_directories(m_root / "a");
    fs::create_directories(m_root / ".hidden");
    WriteText(m_root / "file.txt");
    const std::vector<SExplorerChild> aChildren = CShellFolderEnumerator().EnumerateChildren(Path(m_root), false);
    ASSERT_EQ(2u, aChildren.size());
    EXPECT_EQ((m_root / "a").string() + "/", aChildren[0].strFolder.ToUtf8());
    EXPECT_FALSE(aChildren[0].bHasSubfolders);
    EXPECT_EQ((m_root / "b").string() + "/", aChildren[1].strFolder.ToUtf8());
    EXPECT_TRUE(aChildren[1].bHasSubfolders);
    // The computer starts with the file system's root.
    const std::vector<SExplorerChild> aTop = CShellFolderEnumerator().EnumerateChildren(CWString(), true);
    ASSERT_FALSE(aTop.empty());
    EXPECT_EQ("/", aTop[0].strFolder.ToUtf8());
}

// As /usr/bin/X11 -> . and /dev/fd -> /proc/self/fd: a link back to the folder or above it, or
// into the process files, is no child; a link to a folder elsewhere is one.
TEST_F(ExplorerViewInfoTest, LinksThatLoopOrLeadIntoTheProcessFilesAreNoChildren)
{
    fs::create_directories(m_root / "bin");
    fs::create_directories(m_root / "share" / "inner");
    // Three forms of a loop: the folder itself, its parent by a relative link, and the parent
    // again by an absolute one. Expanding any of them in the tree would lead back to bin without
    // end.
    fs::create_directory_symlink(".", m_root / "bin" / "X11");
    fs::create_directory_symlink("..", m_root / "bin" / "up");
    fs::create_directory_symlink(m_root, m_root / "bin" / "top");
    fs::create_directory_symlink("/proc/self/fd", m_root / "bin" / "fd");
    // A relative link is resolved from the folder it lies in, so this one means share beside bin,
    // which is neither bin nor above it.
    fs::create_directory_symlink("../share", m_root / "bin" / "shared");
    const std::vector<SExplorerChild> aChildren = CShellFolderEnumerator().EnumerateChildren(Path(m_root / "bin"),
                                                                                             false);
    ASSERT_EQ(1u, aChildren.size());
    // The child keeps the link's own path, bin/shared, and not that of its target, while the
    // subfolder flag looks through the link and finds inner.
    EXPECT_EQ((m_root / "bin" / "shared").string() + "/", aChildren[0].strFolder.ToUtf8());
    EXPECT_TRUE(aChildren[0].bHasSubfolders);
    EXPECT_FALSE(CShellFolderEnumerator().EnumerateChildren(Path(m_root), false).empty());
}

TEST_F(ExplorerViewInfoTest, AFoldersTreePathRunsFromTheComputersTopPlaceDownToItsLastVisibleFolder)
{
    const char* pszOldHome = ::getenv("HOME");
    const std::string strOldHome = pszOldHome ? pszOldHome : "";
    ::setenv("HOME", HomePath().c_str(), 1);
    fs::create_directories(m_root / "Music" / "Rock");
    fs::create_directories(m_root / ".cache" / "inner");
    // The home folder is itself a top place of the computer, so a path below it starts with the
    // home folder's name and not with "/".
    const std::string strHome = HomePath().filename().string();
    // The path ends at the last folder the tree can show: Gone does not exist, so that case stops
    // at Music, and .cache is hidden, so that one stops at disk. A folder outside the home, such
    // as /usr/share, starts from "/" instead.
    const struct {
        fs::path folder;
        std::vector<std::string> astrNames;
    } kCases[] = {
        {m_root / "Music" / "Rock", {strHome, "disk", "Music", "Rock"}},
        {m_root / "Music" / "Gone" / "Deeper", {strHome, "disk", "Music"}},
        {m_root / ".cache" / "inner", {strHome, "disk"}},
        {"/usr/share", {"/", "usr", "share"}},
    };
    CHVTreeHandler handler(nullptr, u"Navigation");
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.folder.string());
        const CWStringArray aCaptions = CShellFolderEnumerator().GetTreePathForFolder(Path(test.folder));
        std::vector<std::string> astrNames;
        for (int i = 0; i < aCaptions.GetCount(); ++i)
            astrNames.push_back(aCaptions[i].ToUtf8());
        EXPECT_EQ(test.astrNames, astrNames);
        // The tree's path is the computer's, then these.
        CWStringArray aPath;
        ASSERT_EQ(1, handler.GetTreePath(CHVExplorerViewInfo(Path(test.folder)), aPath));
        // Two entries precede the folder's captions: /usr/share has the three captions "/", "usr"
        // and "share", so its whole path has five.
        ASSERT_EQ(aCaptions.GetCount() + 2, aPath.GetCount());
        EXPECT_EQ(aCaptions[aCaptions.GetCount() - 1], aPath[aPath.GetCount() - 1]);
    }
    ::setenv("HOME", strOldHome.c_str(), 1);
}

} // namespace
