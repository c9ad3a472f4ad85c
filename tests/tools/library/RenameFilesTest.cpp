// Rename, move and copy of library files by the rename dialog's rules (the four actions, a
// copy cut short by a full disk, files that cannot be renamed) and the transfer of a device's
// files to the computer.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include "system/files/FileCopy.h"
#include "system/modules/FieldNames.h"
#include "tools/library/LibraryTools.h"
#include "tools/library/LibraryToolTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Plays the rename dialog with a fixed action and answer. The path rule comes from the test as a
// function.
class CFakeRenameDialog final : public IRenameFilesDialog {
public:
    CFakeRenameDialog(int nAction, bool bOk, std::function<void(CWString&)> fnRule)
        : m_nAction(nAction), m_bOk(bOk), m_fnRule(std::move(fnRule))
    {
    }
    bool DoModal(HWND) override { return m_bOk; }
    int GetAction() override { return m_nAction; }
    // The path is edited in place: it comes in as the present path, and a rule that leaves it
    // alone means the file keeps its name.
    void BuildNewPath(CWString& strPath, CMediaFile*, const CWString&) override { m_fnRule(strPath); }

private:
    int m_nAction;
    bool m_bOk;
    std::function<void(CWString&)> m_fnRule;
};

class CFakeTransferDialog final : public ITransferToPCDialog {
public:
    CFakeTransferDialog(bool bKeepExisting, std::function<CWString(CMediaFile*)> fnTarget)
        : m_bKeepExisting(bKeepExisting), m_fnTarget(std::move(fnTarget))
    {
    }
    bool DoModal(HWND) override { return true; }
    CWString BuildTargetPath(CMediaFile* pRecord) override { return m_fnTarget(pRecord); }
    bool GetKeepExisting() override { return m_bKeepExisting; }
    // No import follows the transfer, so the tests see the effect of the copying alone.
    bool GetImportAfterTransfer() override { return false; }

private:
    bool m_bKeepExisting;
    std::function<CWString(CMediaFile*)> m_fnTarget;
};

// A disk that is full once this many bytes were copied.
std::atomic<int64_t> g_nFreeBytes{0};

// Stands in for the function that copies one block. It returns the bytes written, 0 at the end of
// the input, or -1 with errno set, as the system calls do. Space is counted down in g_nFreeBytes
// across calls and files, so a test sets it once for a whole run.
int64_t CopyUntilFull(int fdIn, int fdOut, size_t nMaxBytes)
{
    const int64_t nFree = g_nFreeBytes.load();
    char aBuffer[4096];
    // Reading comes before the look at the free space, so the end of a file is reported as 0 even
    // when the disk has just become full.
    const ssize_t nRead = ::read(fdIn, aBuffer, std::min(sizeof aBuffer, nMaxBytes));
    if (nRead <= 0)
        return nRead;
    // A block that fits exactly still succeeds; the next one that holds data then fails.
    if (nRead > nFree) {
        // Whatever fits is written, then the disk is full.
        if (nFree > 0)
            (void)!::write(fdOut, aBuffer, size_t(nFree));
        g_nFreeBytes.store(0);
        // Set after the write above, which could change errno itself.
        errno = ENOSPC;
        return -1;
    }
    g_nFreeBytes.store(nFree - nRead);
    return ::write(fdOut, aBuffer, size_t(nRead));
}

class RenameFilesTest : public CLibraryToolTest {
protected:
    void TearDown() override
    {
        // The hook outlives a single test, so it is taken out here. Otherwise CopyUntilFull would
        // serve the copies of later tests too.
        SetCopyBlockFunctionForTesting(nullptr);
        CLibraryToolTest::TearDown();
    }

    fs::path Renamed() const { return Music() / "Renamed"; }
    // Every file but the first goes to Music/Renamed under its own name.
    void InstallRename(int nAction, bool bOk = true)
    {
        SLibraryToolDialogs dialogs;
        // The values are captured by copy, because the factory is called after InstallRename has
        // returned.
        dialogs.fnRenameFiles = [this, nAction, bOk](const CMediaInfoArray&) {
            ++m_nDialogs;
            return std::make_unique<CFakeRenameDialog>(nAction, bOk, [this](CWString& strPath) {
                // ".../Album/Song 1.mp3" becomes "Music/Renamed/Song 1.mp3", while the path of
                // "Song 0.mp3" stays as it came.
                if (GetPathFileName(strPath) != CWString(u"Song 0.mp3"))
                    strPath = Utf(Renamed()) + u"/" + GetPathFileName(strPath);
            });
        };
        SetLibraryToolDialogs(std::move(dialogs));
    }
    static CWString GetPathFileName(const CWString& strPath)
    {
        return CWString::FromUtf8(fs::path(strPath.ToUtf8()).filename().string());
    }
    int Run(CMediaInfoArray& files)
    {
        // Calls the tool function directly with a context that carries just the file list.
        CLibraryToolContext context;
        context.pFiles = &files;
        return RenameMoveCopyFiles(context);
    }
    static std::string Bytes(const fs::path& path)
    {
        // A file that cannot be opened reads as an empty string, so comparing with known content
        // also fails when the file is missing.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Counts the dialogs made, which tells a run that stopped before the dialog from one that was
    // cancelled in it.
    int m_nDialogs = 0;
};

// Three songs; the first keeps its name by the rule, the others go to Music/Renamed.
TEST_F(RenameFilesTest, EachActionMovesCopiesOrRepointsAsItSays)
{
    struct SCase {
        int nAction;
        bool bOldFilesStay;
        bool bNewFilesExist;
        bool bRecordsMove;
        int nResult;
        size_t nQuestions;
    };
    // Only the move asks for confirmation. Update-only touches no file, so its records end up on
    // paths where nothing exists. The result is 1 for the move and for copy with update, and 0 for
    // the other two, though update-only does change records.
    const SCase kCases[] = {
        {eRenameMoveFiles, false, true, true, 1, 1},
        {eRenameCopy, true, true, false, 0, 0},
        {eRenameCopyAndUpdate, true, true, true, 1, 0},
        {eRenameUpdateOnly, true, false, true, 0, 0},
    };
    for (const SCase& test : kCases) {
        SCOPED_TRACE(test.nAction);
        // Each case starts from an empty folder; files left by the case before would satisfy the
        // exists checks below.
        fs::remove_all(Music());
        fs::remove_all(Renamed());
        m_aBoxes.clear();
        CMediaInfoArray files = ImportSongs(3);
        ASSERT_EQ(3, files.GetCount());
        InstallRename(test.nAction);

        EXPECT_EQ(test.nResult, Run(files));
        (void)FileMap()->FlushPendingTagWrites(true, 1);

        // The rule returned this path unchanged, so the file and its record stay put under all
        // four actions.
        EXPECT_EQ(Utf(Music() / "Album" / "Song 0.mp3"), files.GetFieldByNameAt(0, kFieldFilename));
        EXPECT_TRUE(fs::exists(Music() / "Album" / "Song 0.mp3"));
        for (int i = 1; i < 3; ++i) {
            const std::string strName = "Song " + std::to_string(i) + ".mp3";
            const fs::path oldPath = Music() / "Album" / strName;
            const fs::path newPath = Renamed() / strName;
            EXPECT_EQ(test.bOldFilesStay, fs::exists(oldPath)) << strName;
            EXPECT_EQ(test.bNewFilesExist, fs::exists(newPath)) << strName;
            // The record is checked apart from the files: after a plain copy it stays on the old
            // path although the new file exists.
            EXPECT_EQ(Utf(test.bRecordsMove ? newPath : oldPath), files.GetFieldByNameAt(i, kFieldFilename));
        }
        EXPECT_EQ(test.nQuestions, Boxes(u"Confirm Library Changes").size());
        EXPECT_TRUE(Boxes(u"Information").empty());
        // The next case imports anew.
        for (int i = 0; i < files.GetCount(); ++i)
            (void)FileMap()->RemoveFile(files.GetFileAt(i), true);
    }
}

// The disk fills up during the second copy: the copy has not aborted, yet no record may point
// at a file that is not whole.
TEST_F(RenameFilesTest, CopyAndUpdateCutShortByAFullDiskLeavesEveryRecordOnItsFile)
{
    CMediaInfoArray files = ImportSongs(4);
    InstallRename(eRenameCopyAndUpdate);
    const int64_t nSongBytes = int64_t(fs::file_size(Music() / "Album" / "Song 1.mp3"));
    // Room for one and a half songs. Song 0 keeps its name and needs no copy, so Song 1 fits and
    // Song 2 breaks off. With songs of 10000 bytes there are 15000 free: Song 1 leaves 5000, a
    // block of 4096 leaves 904, and the next block writes those 904 and fails.
    g_nFreeBytes.store(nSongBytes + nSongBytes / 2);
    SetCopyBlockFunctionForTesting(&CopyUntilFull);

    // One broken copy makes the whole run return 0, and the box tells the user why.
    EXPECT_EQ(0, Run(files));
    EXPECT_EQ(std::vector<std::u16string>{u"Since the copy operation was not completed, the database filenames "
                                          u"will not be updated."},
              Boxes(u"Information"));
    for (int i = 0; i < 4; ++i) {
        const fs::path oldPath = Music() / "Album" / ("Song " + std::to_string(i) + ".mp3");
        // This includes Song 1, whose copy was complete: the records are updated for all files or
        // for none.
        EXPECT_EQ(Utf(oldPath), files.GetFieldByNameAt(i, kFieldFilename)) << i;
        EXPECT_TRUE(fs::exists(oldPath)) << i;
    }
    EXPECT_FALSE(fs::exists(Renamed() / "Song 2.mp3")) << "a partial copy is not left behind";
}

// Two files to one name, a name the rules left empty, a name that exists and a file that is
// gone: those keep their names and are listed; nothing is replaced; the rest moves.
TEST_F(RenameFilesTest, UnsafeNewNamesAreRefusedAndReportedNeverReplaced)
{
    CMediaInfoArray files = ImportSongs(6);
    Write(Renamed() / "Taken.mp3", "kept");
    // Song 4 goes from the disk but stays in the library, which makes it the missing file.
    fs::remove(Music() / "Album" / "Song 4.mp3");
    // Songs 1 and 2 collide, Song 3 meets the file written above, and Song 5 gets an extension
    // without a name. Songs 0 and 4 are not listed and keep their own names in the new folder.
    const std::map<std::string, std::string> mapTargets = {
        {"Song 1.mp3", "Same.mp3"}, {"Song 2.mp3", "Same.mp3"}, {"Song 3.mp3", "Taken.mp3"}, {"Song 5.mp3", ".mp3"}};
    SLibraryToolDialogs dialogs;
    dialogs.fnRenameFiles = [this, mapTargets](const CMediaInfoArray&) {
        return std::make_unique<CFakeRenameDialog>(eRenameMoveFiles, true, [this, mapTargets](CWString& strPath) {
            const std::string strName = fs::path(strPath.ToUtf8()).filename().string();
            const auto it = mapTargets.find(strName);
            strPath = Utf(Renamed() / (it == mapTargets.end() ? strName : it->second));
        });
    };
    SetLibraryToolDialogs(std::move(dialogs));

    // The result is 1 because Song 0 moves, although the other five are refused.
    EXPECT_EQ(1, Run(files));
    (void)FileMap()->FlushPendingTagWrites(true, 1);

    EXPECT_EQ(Utf(Renamed() / "Song 0.mp3"), files.GetFieldByNameAt(0, kFieldFilename));
    EXPECT_TRUE(fs::exists(Renamed() / "Song 0.mp3"));
    for (int i = 1; i < 6; ++i) {
        const fs::path oldPath = Music() / "Album" / ("Song " + std::to_string(i) + ".mp3");
        EXPECT_EQ(Utf(oldPath), files.GetFieldByNameAt(i, kFieldFilename)) << i;
        // Song 4 is the exception because the test itself deleted it.
        EXPECT_EQ(i != 4, fs::exists(oldPath)) << i;
    }
    EXPECT_EQ("kept", Bytes(Renamed() / "Taken.mp3"));
    // Neither of the two colliding songs gets the name, not even the first in the list.
    EXPECT_FALSE(fs::exists(Renamed() / "Same.mp3"));
    const std::vector<std::u16string> aBoxes = Boxes(u"Rename, Move, & Copy Files");
    ASSERT_EQ(1U, aBoxes.size());
    for (const char16_t* pszReason : {u"another file gets the same name", u"the rules give no file name",
                                      u"the new name exists already", u"the file is missing"})
        EXPECT_NE(std::u16string::npos, aBoxes[0].find(pszReason)) << CWString(pszReason).ToUtf8();
    // Songs 1 to 5 are refused, and the box has as many line breaks. Only the line feeds are
    // counted, so a CR LF pair counts once.
    EXPECT_EQ(5, std::count(aBoxes[0].begin(), aBoxes[0].end(), u'\n'));
}

// A file written as a volume number cannot take a new name: nothing opens, nothing changes.
TEST_F(RenameFilesTest, AFileThatCannotBeRenamedStopsBeforeTheDialog)
{
    CMediaInfoArray files = ImportSongs(2);
    (void)files.GetFileAt(1)->SetString(kFieldFilename, u"(0x1234ABCD):/Music/Song 1.mp3", false);
    InstallRename(eRenameMoveFiles);
    // One such file among two stops the whole run; the other file is not renamed on its own.
    EXPECT_EQ(0, Run(files));
    EXPECT_EQ(0, m_nDialogs);
    EXPECT_EQ(std::vector<std::u16string>{u"Not all of the selected tracks can be renamed."}, Boxes(u"Information"));
    EXPECT_FALSE(FileMap()->IsChangeGroupOpen());
}

// The dialog is made once here, and the run ends after it with no progress shown and no change
// group left open.
TEST_F(RenameFilesTest, CancelledDialogChangesNothing)
{
    CMediaInfoArray files = ImportSongs(2);
    InstallRename(eRenameMoveFiles, false);
    EXPECT_EQ(0, Run(files));
    EXPECT_EQ(1, m_nDialogs);
    EXPECT_EQ(Utf(Music() / "Album" / "Song 1.mp3"), files.GetFieldByNameAt(1, kFieldFilename));
    EXPECT_TRUE(m_aProgress.empty());
    EXPECT_FALSE(FileMap()->IsChangeGroupOpen());
}

// 'a.mp3' and 'A.mp3' are two files: a target differing only in case is copied. An existing
// target is kept with "Always keep file on PC if duplicate found", else replaced.
TEST_F(RenameFilesTest, TransferCopiesToTargetsByExactNameAndKeepsDuplicatesWhenAsked)
{
    struct SCase {
        bool bKeepExisting;
        const char* pszExpectedAtTaken;
    };
    const SCase kCases[] = {{true, "already here"}, {false, "device b"}};
    for (const SCase& test : kCases) {
        SCOPED_TRACE(test.bKeepExisting ? "keep" : "replace");
        const fs::path device = HomePath() / "Device";
        // Removes the "A.mp3" that the case before created, so that the check for it tests this
        // run's copy.
        fs::remove_all(device);
        Write(device / "a.mp3", "device a");
        Write(device / "b.mp3", "device b");
        // Written anew for each case, so the duplicate is there whichever way the case before
        // ended.
        Write(Music() / "Transfer" / "b.mp3", "already here");
        CMediaInfoArray files(m_spCore->GetDatabase());
        for (const char* pszName : {"a.mp3", "b.mp3"}) {
            // The records belong to a saved device, and the list takes them by key.
            CMediaFile* pRecord = FileMap()->CreateFile(kSourceLibrary, kSavedDevice);
            (void)pRecord->SetString(kFieldFilename, Utf(device / pszName), false);
            files.Append(pRecord->GetKey());
        }
        SLibraryToolDialogs dialogs;
        dialogs.fnTransferToPC = [this, test, device](const CMediaInfoArray&) {
            return std::make_unique<CFakeTransferDialog>(test.bKeepExisting, [this, device](CMediaFile* pRecord) {
                // The comparison is on the last five characters: ".../Device/a.mp3" matches, and
                // "b.mp3" falls through to the folder where a file of that name already exists.
                const CWString strName = pRecord->GetString(kFieldFilename);
                // The first goes beside itself in upper case, the second to Music/Transfer.
                if (strName.Right(5) == CWString(u"a.mp3"))
                    return Utf(device / "A.mp3");
                return Utf(Music() / "Transfer" / "b.mp3");
            });
        };
        SetLibraryToolDialogs(std::move(dialogs));

        CLibraryToolContext context;
        context.pFiles = &files;
        // Returns 1 in both cases, so keeping the duplicate does not count as a failed transfer.
        EXPECT_EQ(1, TransferFilesToPC(context));
        EXPECT_EQ("device a", Bytes(device / "A.mp3"));
        // The source must survive beside its upper-case copy. This needs a file system that tells
        // the two names apart.
        EXPECT_EQ("device a", Bytes(device / "a.mp3"));
        EXPECT_EQ(test.pszExpectedAtTaken, Bytes(Music() / "Transfer" / "b.mp3"));
    }
}

} // namespace
