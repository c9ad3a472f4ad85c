/*
 * Checks how a library is opened for writing, read-only or in party mode, as shown by a lock file
 * and by the folder the database then works in. Every test starts from a library saved to disk,
 * calls UpdateBeforeLoad, which settles the mode, and compares the rights flags, the reported
 * folder and the files. Release ends the mode: the lock file goes if this holder made it, and the
 * database points at its own folder again. Child processes stand in for other programs, and a
 * responder collects the message boxes.
 */
#include "library/databases/DatabaseRights.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "support/ChildProcess.h"
#include "system/tools/MessageBox.h"

namespace fs = std::filesystem;

namespace {

using CFolderSnapshot = std::map<std::string, std::string>;

// Every file under the folder with its bytes.
CFolderSnapshot Snapshot(const fs::path& folder)
{
    CFolderSnapshot snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Folders themselves are skipped, so an empty subfolder makes no difference between two
        // snapshots.
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // Keys are relative to the folder, so a library and its copy elsewhere give equal maps
        // when names and bytes agree.
        snapshot[fs::relative(entry.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in),
                                                                            std::istreambuf_iterator<char>());
    }
    return snapshot;
}

fs::path PathOf(const CWString& strFolder)
{
    return fs::path(strFolder.ToUtf8());
}

// Collects the boxes shown while it lives.
class CShownBoxes {
public:
    CShownBoxes()
    {
        // The responder keeps a pointer to this object, so the object has to stay in place until
        // the destructor has run.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aBoxes.push_back(request);
            return DefaultMessageBoxAnswer(request);
        });
    }
    // Takes the responder away before m_aBoxes is destroyed; a later box would otherwise be
    // written into a dead vector.
    ~CShownBoxes() { SetMessageBoxResponder(nullptr); }

    std::vector<SMessageBoxRequest> m_aBoxes;
};

} // namespace

class CDatabaseRightsTest : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        AddRecord();
        // The library has to be on disk, since the tests copy and compare its files.
        ASSERT_TRUE(Db().Save(false, true));
    }

    fs::path LockPath() const { return PathOf(LibraryFolder()) / "lock.zrd"; }

    // A second library root on the same folder, as another program would open it.
    std::unique_ptr<HVDB> OpenSecond() const { return std::make_unique<HVDB>(u"Test", LibraryFolder()); }
};

TEST_F(CDatabaseRightsTest, SecondProcessWorksOnACopyUntilTheLockIsReleased)
{
    CDatabaseRights* pRights = Db().GetDatabaseRights();
    ASSERT_TRUE(pRights->UpdateBeforeLoad(false));
    EXPECT_FALSE(pRights->IsReadOnly());
    EXPECT_TRUE(fs::exists(LockPath()));
    // Taken while the lock file exists, so the later comparison also proves that the child neither
    // removed nor rewrote the lock.
    const CFolderSnapshot before = Snapshot(PathOf(LibraryFolder()));

    // Each failed step in the child returns its own number, so the value compared with 0 in the
    // parent names the step: 3, for instance, means the box was missing or had the wrong text.
    const int nResult = RunInChildProcess([&] {
        CShownBoxes boxes;
        auto pSecond = OpenSecond();
        CDatabaseRights* pSecondRights = pSecond->GetDatabaseRights();
        if (!pSecondRights->UpdateBeforeLoad(false) || !pSecondRights->IsReadOnly())
            return 1;
        if (pSecond->GetLibraryFolder() != HVDB::GetReadOnlyFolder())
            return 2;
        // The size is tested first, so element 0 is only read when there is exactly one box.
        if (boxes.m_aBoxes.size() != 1 || boxes.m_aBoxes[0].m_strCaption != u"Database Read-Only" ||
            boxes.m_aBoxes[0].m_strText.find(u"already in use by another user") == std::u16string::npos)
            return 3;
        if (!pSecond->Load())
            return 4;
        // Makes a real change and saves it. The save has to succeed in the copy, while the parent
        // finds the library's own files unchanged.
        pSecond->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        if (!pSecond->Save(false, true))
            return 5;
        pSecond->Unload(false);
        return 0;
    });
    EXPECT_EQ(0, nResult);
    EXPECT_EQ(before, Snapshot(PathOf(LibraryFolder())));
    EXPECT_TRUE(fs::exists(PathOf(HVDB::GetReadOnlyFolder()) / "mediafiles.zrd"));

    // With the lock gone, the next process must get the library itself rather than a copy.
    pRights->Release();
    EXPECT_FALSE(fs::exists(LockPath()));
    const int nThird = RunInChildProcess([&] {
        auto pThird = OpenSecond();
        CDatabaseRights* pThirdRights = pThird->GetDatabaseRights();
        if (!pThirdRights->UpdateBeforeLoad(false) || pThirdRights->IsReadOnly())
            return 1;
        // The lock is checked while pThird is still open. Both conditions must hold for 0, because
        // && binds tighter than the conditional operator.
        return pThird->GetLibraryFolder() == LibraryFolder() && fs::exists(LockPath()) ? 0 : 2;
    });
    EXPECT_EQ(0, nThird);
}

TEST_F(CDatabaseRightsTest, ReadOnlyRequestTakesNoLockAndReleaseReturnsToTheLibrary)
{
    // A stale copy of another library is emptied before the copy is made.
    const fs::path readOnlyFolder = PathOf(HVDB::GetReadOnlyFolder());
    // One stale file lies at the top and one in a subfolder, so the comparison below fails unless
    // the emptying reaches both levels.
    fs::create_directories(readOnlyFolder / "Cache");
    std::ofstream(readOnlyFolder / "field (Old).zrd") << "stale";
    std::ofstream(readOnlyFolder / "Cache" / "Index.dat") << "stale";

    CShownBoxes boxes;
    CDatabaseRights* pRights = Db().GetDatabaseRights();
    ASSERT_TRUE(pRights->UpdateBeforeLoad(true));
    EXPECT_TRUE(pRights->IsReadOnly());
    EXPECT_FALSE(fs::exists(LockPath()));
    ASSERT_EQ(1u, boxes.m_aBoxes.size());
    EXPECT_EQ(u"This database will be opened in read-only mode.  Any changes will be lost when the program exits.",
              boxes.m_aBoxes[0].m_strText);
    EXPECT_EQ(HVDB::GetReadOnlyFolder(), Db().GetLibraryFolder());
    // Works in both directions: a stale file left behind and a library file not copied each break
    // the equality.
    EXPECT_EQ(Snapshot(PathOf(LibraryFolder())), Snapshot(readOnlyFolder));

    pRights->Release();
    EXPECT_FALSE(pRights->IsReadOnly());
    EXPECT_EQ(LibraryFolder(), Db().GetLibraryFolder());
}

TEST_F(CDatabaseRightsTest, LockIsPerOpenLibraryWithinOneProcess)
{
    // Both libraries live in this process, so the second one is refused the lock because another
    // open library holds it, not because another process does.
    ASSERT_TRUE(Db().GetDatabaseRights()->UpdateBeforeLoad(false));
    auto pSecond = OpenSecond();
    ASSERT_TRUE(pSecond->GetDatabaseRights()->UpdateBeforeLoad(false));
    EXPECT_TRUE(pSecond->GetDatabaseRights()->IsReadOnly());
    EXPECT_EQ(HVDB::GetReadOnlyFolder(), pSecond->GetLibraryFolder());
    // The read-only holder never deletes the first holder's lock file.
    pSecond->GetDatabaseRights()->Release();
    EXPECT_TRUE(fs::exists(LockPath()));
}

TEST_F(CDatabaseRightsTest, PartyModeHoldsTheLockAndWorksOnItsCopy)
{
    CDatabaseRights* pRights = Db().GetDatabaseRights();
    // Set before UpdateBeforeLoad, as that call takes the lock and switches the folder. Unlike
    // read-only mode, party mode has both a lock and a copy.
    pRights->SetPartyMode(true);
    ASSERT_TRUE(pRights->UpdateBeforeLoad(false));
    EXPECT_FALSE(pRights->IsReadOnly());
    EXPECT_TRUE(pRights->IsPartyMode());
    EXPECT_TRUE(fs::exists(LockPath()));
    EXPECT_EQ(HVDB::GetPartyModeFolder(), Db().GetLibraryFolder());
    EXPECT_TRUE(fs::exists(PathOf(HVDB::GetPartyModeFolder()) / "mediafiles.zrd"));
    pRights->Release();
    EXPECT_FALSE(fs::exists(LockPath()));
    EXPECT_EQ(LibraryFolder(), Db().GetLibraryFolder());
}

TEST_F(CDatabaseRightsTest, CopyFailureFailsTheLoadClearly)
{
    // A file where the copy folder should be: it can be neither emptied nor filled.
    const CWString strCopyFolder = HVDB::GetReadOnlyFolder();
    // The last character is cut so that the path names the folder itself: for "a/b/" parent_path()
    // would give "a/b", but for "a/b" it gives "a", which is the folder to create before the file
    // "b" is written.
    const fs::path blocker = PathOf(strCopyFolder.Left(strCopyFolder.GetLength() - 1));
    fs::create_directories(blocker.parent_path());
    std::ofstream(blocker) << "not a folder";

    CDatabaseRights* pRights = Db().GetDatabaseRights();
    EXPECT_FALSE(pRights->UpdateBeforeLoad(true));
    // After the failure the read-only state stays set, but the database still points at its own
    // folder and carries an error text for the caller.
    EXPECT_TRUE(pRights->IsReadOnly());
    EXPECT_EQ(LibraryFolder(), Db().GetLibraryFolder());
    EXPECT_FALSE(Db().GetLastError().IsEmpty());
}
