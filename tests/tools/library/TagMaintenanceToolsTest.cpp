// The Library Tools that need no dialog, on generated tagged files read back with TagLib:
// track numbers from the list order, removing tags (read-only files listed, never touched),
// the library read from the tags and written into them.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "support/GeneratedTags.h"
#include "system/modules/FieldNames.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "tools/library/LibraryTools.h"
#include "tools/library/LibraryToolTestSupport.h"

namespace {

namespace fs = std::filesystem;

class TagMaintenanceToolsTest : public CLibraryToolTest {
protected:
    // The path is read from the record each time, so it follows the library rather than a name
    // fixed at import.
    fs::path PathOf(const CMediaInfoArray& files, int nIndex) const
    {
        return fs::path(files.GetFieldByNameAt(nIndex, kFieldFilename).ToUtf8());
    }
    // The tag writes that a kept change queued are in the files.
    void FinishTagWrites() { (void)FileMap()->FlushPendingTagWrites(true, 1); }
    // Gives the first value only. A missing tag and an empty one both come back as an empty
    // string, so tests that expect no tag compare with that.
    static std::string TagOf(const fs::path& path, const std::string& strKey)
    {
        const std::vector<std::string> aValues = ReadTagLibValues(path, strKey);
        return aValues.empty() ? std::string() : aValues.front();
    }
    // Takes away write permission for everybody. A process with root rights may write all the
    // same, so the tests that rely on this need an ordinary user.
    static void MakeReadOnly(const fs::path& path) { ::chmod(path.c_str(), 0444); }
    static std::string Bytes(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The tools share one signature, so each test passes the function it wants to run.
    int Run(int (*pfnTool)(CLibraryToolContext&), CMediaInfoArray& files)
    {
        CLibraryToolContext context;
        context.pFiles = &files;
        return pfnTool(context);
    }
};

// The refusal comes before any work: the result is 0, no progress is shown and the single song
// gets no number.
TEST_F(TagMaintenanceToolsTest, FillTrackNumbersNeedsTwoTracks)
{
    CMediaInfoArray files = ImportSongs(1);
    EXPECT_EQ(0, Run(&FillTrackNumbers, files));
    EXPECT_EQ(std::vector<std::u16string>{u"Please select at least two tracks, and then try again."},
              Boxes(u"Information"));
    EXPECT_EQ(CWString(), files.GetFieldByNameAt(0, kFieldTrackNumber));
    EXPECT_TRUE(m_aProgress.empty());
}

// The entry whose record went still uses up its number; the files' tags get the numbers.
TEST_F(TagMaintenanceToolsTest, FillTrackNumbersSkipsTheNumberOfAMissingRecord)
{
    CMediaInfoArray files = ImportSongs(3, true);
    ASSERT_EQ(3, files.GetCount());
    const fs::path third = PathOf(files, 2);
    // The record goes but the list still has three entries, which leaves a gap in the middle.
    ASSERT_TRUE(FileMap()->RemoveFile(files.GetFileAt(1), true));

    EXPECT_EQ(1, Run(&FillTrackNumbers, files));
    // The numbers reach the files through queued writes, so the queue has to be emptied before the
    // tags are read below.
    FinishTagWrites();
    EXPECT_EQ(CWString(u"1"), files.GetFieldByNameAt(0, kFieldTrackNumber));
    EXPECT_EQ(CWString(u"3"), files.GetFieldByNameAt(2, kFieldTrackNumber));
    EXPECT_EQ("1", TagOf(PathOf(files, 0), "TRACKNUMBER"));
    EXPECT_EQ("3", TagOf(third, "TRACKNUMBER"));
    EXPECT_EQ("Song 2", TagOf(third, "TITLE")) << "the other tags stay";
    // The total and the steps count the missing entry too, in line with the numbers given.
    EXPECT_EQ((std::vector<std::u16string>{u"Filling Track Numbers (1 of 3)...", u"Filling Track Numbers (2 of 3)...",
                                           u"Filling Track Numbers (3 of 3)..."}),
              m_aProgress);
}

// Above the threshold the user is asked once for the whole run; No undoes every number.
TEST_F(TagMaintenanceToolsTest, FillTrackNumbersAboveTheThresholdAsksOnce)
{
    struct SCase {
        int nAnswer;
        const char16_t* pszLastTrack;
    };
    const SCase kCases[] = {{IDYES, u"150"}, {IDNO, u""}};
    // Imported once for both answers, since the loop resets the one field the tool changes.
    CMediaInfoArray files = ImportSongs(150);
    for (const SCase& test : kCases) {
        SCOPED_TRACE(test.nAnswer == IDYES ? "kept" : "refused");
        m_aBoxes.clear();
        m_mapAnswers[u"Confirm Library Changes"] = test.nAnswer;
        // Refusing brings back the value from before the run. Without this reset the second case
        // would return to the "150" of the first, and its check for an empty number would fail.
        for (int i = 0; i < files.GetCount(); ++i)
            (void)files.GetFileAt(i)->SetString(kFieldTrackNumber, CWString(), false);
        // The result is 1 even when the answer is No and the numbers are taken back.
        EXPECT_EQ(1, Run(&FillTrackNumbers, files));
        EXPECT_EQ(1U, Boxes(u"Confirm Library Changes").size());
        // Index 149 is the last of the 150 files, and its number is the index plus one.
        EXPECT_EQ(CWString(test.pszLastTrack), files.GetFieldByNameAt(149, kFieldTrackNumber));
        // Empties the queue so that no tag write of this case runs into the next one.
        FinishTagWrites();
    }
}

// 25 files of which 21 are read-only: the 4 others lose their tags and their "INTERNAL"
// picture; the read-only ones keep every byte and are listed, 20 by name.
TEST_F(TagMaintenanceToolsTest, RemoveTagsListsTheFilesThatKeptThemAndChangesNothingElse)
{
    constexpr int kFiles = 25;
    constexpr int kReadOnly = 21;
    CMediaInfoArray files = ImportSongs(kFiles, true);
    ASSERT_EQ(kFiles, files.GetCount());
    std::vector<std::string> aBefore;
    for (int i = 0; i < kFiles; ++i) {
        (void)files.GetFileAt(i)->SetString(kFieldImageFile, u"INTERNAL", false);
        if (i < kReadOnly)
            MakeReadOnly(PathOf(files, i));
        // Taken after the records were prepared and just before the tool runs, so a difference
        // later on can only come from the tool.
        aBefore.push_back(Bytes(PathOf(files, i)));
    }

    EXPECT_EQ(1, Run(&RemoveTags, files));

    // The message counts all 21 failures but names 20. The names are joined by line breaks without
    // one at the end, and the marker line stands in for the last file.
    std::u16string strExpected = u"Failed to remove the tags from the following 21 files:\r\n\r\n";
    for (int i = 0; i < 20; ++i)
        strExpected += (i > 0 ? u"\r\n" : u"") + files.GetFieldByNameAt(i, kFieldFilename).View();
    strExpected += u"\r\n<too many items to display>";
    EXPECT_EQ(std::vector<std::u16string>{strExpected}, Boxes(u"Information"));
    EXPECT_EQ(1U, Boxes(u"Confirm Tag Removal").size());
    for (int i = 0; i < kFiles; ++i) {
        SCOPED_TRACE(PathOf(files, i).string());
        const bool bReadOnly = i < kReadOnly;
        if (bReadOnly)
            EXPECT_EQ(aBefore[size_t(i)], Bytes(PathOf(files, i)));
        // Files 0 to 20 still give their title, "Song 0" to "Song 20"; files 21 to 24 give an
        // empty string.
        EXPECT_EQ(bReadOnly ? "Song " + std::to_string(i) : std::string(), TagOf(PathOf(files, i), "TITLE"));
        // The image field is cleared only where the tags really went, so a read-only file keeps
        // its "INTERNAL" entry.
        EXPECT_EQ(CWString(bReadOnly ? u"INTERNAL" : u""), files.GetFieldByNameAt(i, kFieldImageFile));
        EXPECT_EQ(CWString(u"Song ") + CWString::FormatNew(u"%d", i), files.GetFieldByNameAt(i, kFieldName))
            << "the library keeps its values";
    }
    // The library still holds the names, so a write left in the queue could put them back into the
    // files. Emptying the queue first brings that to light.
    FinishTagWrites();
    EXPECT_EQ(std::string(), TagOf(PathOf(files, kFiles - 1), "TITLE")) << "nothing wrote the tags back";
}

// The question comes once for the whole list, and No ends the run with 0 and no closing message.
TEST_F(TagMaintenanceToolsTest, RemoveTagsAnsweredNoChangesNothing)
{
    CMediaInfoArray files = ImportSongs(2);
    m_mapAnswers[u"Confirm Tag Removal"] = IDNO;
    EXPECT_EQ(0, Run(&RemoveTags, files));
    EXPECT_EQ(1U, Boxes(u"Confirm Tag Removal").size());
    EXPECT_TRUE(Boxes(u"Information").empty());
    EXPECT_EQ("Song 1", TagOf(PathOf(files, 1), "TITLE"));
}

TEST_F(TagMaintenanceToolsTest, RemoveTagsFromWritableFilesSaysSo)
{
    CMediaInfoArray files = ImportSongs(3, true);
    EXPECT_EQ(1, Run(&RemoveTags, files));
    EXPECT_EQ(std::vector<std::u16string>{u"Tags successfully removed from all selected files."},
              Boxes(u"Information"));
    // Looks at all properties and not just the title, so no other tag may be left over.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(ReadAllTagLibProperties(PathOf(files, i)).empty()) << i;
}

// More files than the threshold, read again without a question; album values are refreshed.
TEST_F(TagMaintenanceToolsTest, UpdateLibraryFromTagsNeverAsks)
{
    constexpr int kFiles = 120;
    CMediaInfoArray files = ImportSongs(kFiles);
    // Changes the files behind the library's back, so the new titles can only arrive by reading
    // the tags.
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(WriteTagLibProperties(PathOf(files, i), {{"TITLE", {"Retitled " + std::to_string(i)}}}));
    // Set as a trap: if the tool did ask, it would be told No, and the checks for an empty
    // question list and the new title would show it.
    m_mapAnswers[u"Confirm Library Changes"] = IDNO;

    EXPECT_EQ(1, Run(&UpdateLibraryFromTags, files));
    EXPECT_TRUE(Boxes(u"Confirm Library Changes").empty());
    EXPECT_EQ(CWString(u"Retitled 119"), files.GetFieldByNameAt(119, kFieldName));
    // One entry means the views are told once for the run, not once for each of the 120 files.
    EXPECT_EQ(std::vector<int>{3}, m_aViewUpdates);
    EXPECT_EQ(std::vector<std::u16string>{u"Library updated for 120 files (0 failures)"}, Boxes(u"Information"));
}

TEST_F(TagMaintenanceToolsTest, UpdateTagsFromLibraryWritesTheLibraryValuesAndCountsFailures)
{
    CMediaInfoArray files = ImportSongs(3, true);
    for (int i = 0; i < 3; ++i)
        (void)files.GetFileAt(i)->SetString(kFieldArtist, u"Library Artist", false);
    // Made read-only after the library value was set, so this file has something to write and must
    // fail.
    MakeReadOnly(PathOf(files, 0));
    const std::string strReadOnly = Bytes(PathOf(files, 0));

    EXPECT_EQ(1, Run(&UpdateTagsFromLibrary, files));
    // The first number counts all the files tried, failures included: of three files, two were
    // written and one was not.
    EXPECT_EQ(std::vector<std::u16string>{u"3 files updated (1 failures)"}, Boxes(u"Information"));
    EXPECT_EQ(strReadOnly, Bytes(PathOf(files, 0)));
    for (int i = 1; i < 3; ++i) {
        // The tags are read without emptying the queue first, because this tool has written them
        // by the time it returns.
        EXPECT_EQ("Library Artist", TagOf(PathOf(files, i), "ARTIST")) << i;
        EXPECT_EQ("Song " + std::to_string(i), TagOf(PathOf(files, i), "TITLE")) << i;
    }
    EXPECT_EQ(std::vector<int>{3}, m_aViewUpdates);
    // No write may stay queued for a file that has just been written.
    EXPECT_EQ(nullptr, files.GetFileAt(1)->GetPendingTagWrite());
}

TEST_F(TagMaintenanceToolsTest, UpdateTagsFromLibraryWhenTagUpdatesAreOffOnlySaysSo)
{
    CMediaInfoArray files = ImportSongs(2);
    (void)files.GetFileAt(1)->SetString(kFieldArtist, u"Library Artist", false);
    CSettingsKey key;
    ASSERT_TRUE(key.Open(kPreferencesKeyName, kSettingsCreate));
    // Turned off after the import, so only the tool's run sees the changed setting.
    ASSERT_TRUE(key.WriteInt(u"Tagging - Update Tags", 0));

    EXPECT_EQ(0, Run(&UpdateTagsFromLibrary, files));
    const std::vector<std::u16string> aBoxes = Boxes(u"Information");
    ASSERT_EQ(1U, aBoxes.size());
    // Only the end of the message is compared, so the wording before it may change without failing
    // the test.
    EXPECT_NE(aBoxes[0].find(u"to update tags.\r\n\r\nPlease change this option and try again."), std::u16string::npos)
        << CWString(aBoxes[0]).ToUtf8();
    // The library already says "Library Artist", so the old value shows that the file was left
    // alone.
    EXPECT_EQ("Artist", TagOf(PathOf(files, 1), "ARTIST"));
    EXPECT_TRUE(m_aProgress.empty());
}

} // namespace
