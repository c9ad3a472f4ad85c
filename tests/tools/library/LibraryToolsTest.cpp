// The dialog tools and the track-information service tools over their dialogs' and services'
// seams, and which tools the menus find.

#include <gtest/gtest.h>

#include "system/modules/FieldNames.h"
#include "tools/library/LibraryTools.h"
#include "tools/library/LibraryToolTestSupport.h"
#include "ui/main/mainmenus/FileToolMenuSections.h"

namespace {

// Replaces a text in "Artist".
class CFakeFindAndReplace final : public IFindAndReplaceDialog {
public:
    // bOk is the answer DoModal gives, so one class plays both OK and Cancel. The replacement text
    // is fixed to "Band".
    CFakeFindAndReplace(bool bOk, CWString strFind) : m_bOk(bOk), m_strFind(std::move(strFind)) {}
    bool DoModal(HWND) override { return m_bOk; }
    void ReplaceInRecord(CMediaFile* pRecord) override
    {
        // The text is changed in a local copy, so the record sees nothing until SetString below.
        CWString strArtist = pRecord->GetString(kFieldArtist);
        const int nFound = strArtist.Replace(m_strFind.GetString(), u"Band");
        m_nCount += nFound;
        // A record without a match is not written at all, so a search for "Nothing" leaves the
        // records untouched.
        if (nFound > 0)
            (void)pRecord->SetString(kFieldArtist, strArtist, true);
    }
    CWString GetFindText() override { return m_strFind; }
    CWString GetReplaceText() override { return u"Band"; }
    int GetReplaceCount() override { return m_nCount; }

private:
    bool m_bOk;
    CWString m_strFind;
    // Adds up over all records of one run: two songs with one match each give the 2 in the
    // summary. Each run gets a new dialog from the factory, so the count starts at 0 again.
    int m_nCount = 0;
};

// Accepts and changes nothing, for the test that looks only at the argument its factory receives.
class CFakeRecordEdit final : public IRecordEditDialog {
public:
    bool DoModal(HWND) override { return true; }
    void ApplyToRecord(CMediaFile*) override {}
};

// Records the files it was applied to.
class CFakeFillFromFilename final : public IFillFromFilenameDialog {
public:
    explicit CFakeFillFromFilename(std::vector<CWString>& aApplied) : m_aApplied(aApplied) {}
    bool DoModal(HWND) override { return true; }
    void ApplyFill(const CWString& strFilename, CMediaFile*) override { m_aApplied.push_back(strFilename); }

private:
    // Refers to the test's own vector, because the test has no hold on the dialog its factory
    // hands out. The vector must outlive the dialog.
    std::vector<CWString>& m_aApplied;
};

class CCountingRecordEdit final : public IRecordEditDialog {
public:
    explicit CCountingRecordEdit(std::vector<CWString>& aApplied) : m_aApplied(aApplied) {}
    bool DoModal(HWND) override { return true; }
    // ApplyToRecord gets no file name, unlike ApplyFill, so it is read from the record. Both fakes
    // then fill the same kind of list and one expectation fits all three tools.
    void ApplyToRecord(CMediaFile* pRecord) override { m_aApplied.push_back(pRecord->GetString(kFieldFilename)); }

private:
    std::vector<CWString>& m_aApplied;
};

class CFakeService final : public ITrackInfoService {
public:
    void LookupTags(CMediaInfoArray& files, HWND) override
    {
        // The file count goes into the text, so the test can tell that the whole list arrived and
        // not just that a call was made.
        m_aCalls.push_back(CWString::FormatNew(u"lookup %d", files.GetCount()));
    }
    void SubmitTags(CMediaInfoArray&, HWND) override { m_aCalls.push_back(u"submit"); }
    void AddFiles(CMediaInfoArray&, HWND) override { m_aCalls.push_back(u"add"); }
    void RunHelperOnFiles(CMediaInfoArray&) override { m_aCalls.push_back(u"more"); }
    std::vector<CWString> m_aCalls;
};

class LibraryToolsTest : public CLibraryToolTest {
protected:
    int RunTool(int nTool, CMediaInfoArray& files) { return RunLibraryToolOnFiles(nTool, files); }
};

// The cancelled case searches for "Art", which does occur in "Artist": if the tool went on after
// Cancel, the artist would become "Bandist" and a summary would appear.
TEST_F(LibraryToolsTest, FindAndReplaceShowsItsSummaryOnlyAfterOK)
{
    struct SCase {
        bool bOk;
        const char16_t* pszFind;
        const char16_t* pszSummary; // null: none
        const char16_t* pszArtist;
    };
    const SCase kCases[] = {
        {false, u"Art", nullptr, u"Artist"},
        {true, u"Nothing", u"'Nothing' was replaced 0 time(s) with 'Band'", u"Artist"},
        {true, u"Artist", u"'Artist' was replaced 2 time(s) with 'Band'", u"Band"},
    };
    // Imported once for all cases, so their order matters. Only the last case changes the artist;
    // run earlier, it would leave "Band" for the others to find.
    CMediaInfoArray files = ImportSongs(2);
    for (const SCase& test : kCases) {
        SCOPED_TRACE(CWString(test.pszFind).ToUtf8());
        m_aBoxes.clear();
        SLibraryToolDialogs dialogs;
        // The case is captured by reference, which holds because the tool runs within the same
        // pass of the loop.
        dialogs.fnFindAndReplace = [&](bool) { return std::make_unique<CFakeFindAndReplace>(test.bOk, test.pszFind); };
        SetLibraryToolDialogs(std::move(dialogs));
        (void)RunTool(eToolFindAndReplace, files);
        const std::vector<std::u16string> aExpected = test.pszSummary ? std::vector<std::u16string>{test.pszSummary}
                                                                      : std::vector<std::u16string>{};
        EXPECT_EQ(aExpected, Boxes(u"Information"));
        // Looks at the second file, to show that the replacing did not stop after the first.
        EXPECT_EQ(CWString(test.pszArtist), files.GetFieldByNameAt(1, kFieldArtist));
        // The change group must be closed on both ways out, after Cancel as well as after OK.
        EXPECT_FALSE(FileMap()->IsChangeGroupOpen());
    }
}

// After OK each dialog tool applies its dialog to every file in list order under its own
// progress title.
TEST_F(LibraryToolsTest, DialogToolsApplyTheirDialogToEveryFile)
{
    struct SCase {
        int nTool;
        const char16_t* pszFirstProgress;
    };
    const SCase kCases[] = {
        {eToolFillFromFilename, u"Filling From Filename (1 of 2)..."},
        {eToolCleanProperties, u"Cleaning (1 of 2)..."},
        {eToolMoveCopyFields, u"Move / Copy Fields (1 of 2)..."},
    };
    CMediaInfoArray files = ImportSongs(2);
    std::vector<CWString> aApplied;
    SLibraryToolDialogs dialogs;
    dialogs.fnFillFromFilename = [&] { return std::make_unique<CFakeFillFromFilename>(aApplied); };
    dialogs.fnCleanProperties = [&](bool) { return std::make_unique<CCountingRecordEdit>(aApplied); };
    dialogs.fnMoveCopyFields = [&] { return std::make_unique<CCountingRecordEdit>(aApplied); };
    SetLibraryToolDialogs(std::move(dialogs));
    for (const SCase& test : kCases) {
        SCOPED_TRACE(test.nTool);
        // The three dialogs share this list, so it is emptied before each tool.
        aApplied.clear();
        m_aProgress.clear();
        EXPECT_EQ(1, RunTool(test.nTool, files));
        // Vectors compare element by element, so a skipped file, a repeated one or a changed order
        // fails here.
        EXPECT_EQ((std::vector<CWString>{files.GetFieldByNameAt(0, kFieldFilename),
                                         files.GetFieldByNameAt(1, kFieldFilename)}),
                  aApplied);
        // Stops the test on an empty list, because front() below needs at least one element.
        ASSERT_FALSE(m_aProgress.empty());
        EXPECT_EQ(std::u16string(test.pszFirstProgress), m_aProgress.front());
        EXPECT_FALSE(FileMap()->IsChangeGroupOpen());
    }
}

// A television pseudo-file among the files: the dialogs open without the file-name choices.
TEST_F(LibraryToolsTest, FindAndReplaceAndCleanOfferFilenamesOnlyWhenEveryFileCanBeRenamed)
{
    CMediaInfoArray files = ImportSongs(2);
    std::vector<bool> abCanRename;
    SLibraryToolDialogs dialogs;
    dialogs.fnFindAndReplace = [&](bool bCanRename) {
        abCanRename.push_back(bCanRename);
        // Answers Cancel: only what the factory was told matters, and the run adds no progress
        // titles.
        return std::make_unique<CFakeFindAndReplace>(false, u"x");
    };
    dialogs.fnCleanProperties = [&](bool bCanRename) {
        abCanRename.push_back(bCanRename);
        return std::make_unique<CFakeRecordEdit>();
    };
    SetLibraryToolDialogs(std::move(dialogs));
    (void)RunTool(eToolFindAndReplace, files);
    (void)RunTool(eToolCleanProperties, files);
    (void)files.GetFileAt(0)->SetString(kFieldFileType, u"tvlb", false);
    (void)RunTool(eToolFindAndReplace, files);
    (void)RunTool(eToolCleanProperties, files);
    // Two entries per round, Find and Replace first. One file of the changed type out of two is
    // enough to turn both answers to false.
    EXPECT_EQ((std::vector<bool>{true, true, false, false}), abCanRename);
    // Cleaning was accepted in both rounds, two files each, which gives four titles. It still runs
    // when files cannot be renamed; only the dialog's choices differ.
    EXPECT_EQ((std::vector<std::u16string>{u"Cleaning (1 of 2)...", u"Cleaning (2 of 2)...", u"Cleaning (1 of 2)...",
                                           u"Cleaning (2 of 2)..."}),
              m_aProgress);
}

// Without the product's option 100 the tools use Kordex, and the Gracenote-only tools begin and
// end their batch and do nothing else.
TEST_F(LibraryToolsTest, TrackInfoToolsGoToTheServiceOfTheProduct)
{
    CMediaInfoArray files = ImportSongs(2);
    // Both services are installed, so a call that goes to the wrong one is recorded and seen.
    CFakeService gracenote;
    CFakeService kordex;
    SLibraryToolDialogs dialogs;
    dialogs.pGracenote = &gracenote;
    dialogs.pKordex = &kordex;
    SetLibraryToolDialogs(std::move(dialogs));
    for (const int nTool : {eToolLookupTrackInfo, eToolSubmitTrackInfo, eToolAddToTrackDatabase, eToolMoreLikeThis}) {
        SCOPED_TRACE(nTool);
        // The result is 1 also for the two tools that call no service.
        EXPECT_EQ(1, RunTool(nTool, files));
        EXPECT_FALSE(FileMap()->IsChangeGroupOpen());
    }
    // Four tools ran but only two calls arrive: the add and the "more" tool leave no entry in
    // either service.
    EXPECT_EQ((std::vector<CWString>{u"lookup 2", u"submit"}), kordex.m_aCalls);
    EXPECT_TRUE(gracenote.m_aCalls.empty());
    // The tool is not offered here, although running it by its number just returned 1.
    EXPECT_FALSE(HasLibraryToolById(eToolMoreLikeThis));
}

// The menus offer a tool only when its dialog or service is there.
TEST_F(LibraryToolsTest, ToolsExistWithTheirDialogs)
{
    struct SCase {
        int nTool;
        bool bWithoutDialogs;
    };
    // True marks the tools that need no dialog or service. The last entry, 0, stands for a number
    // that belongs to no tool.
    const SCase kCases[] = {
        {eToolFillTrackNumbers, true}, {eToolRemoveTags, true},          {eToolUpdateTags, true},
        {eToolUpdateLibrary, true},    {eToolRenameMoveCopy, false},     {eToolFillFromFilename, false},
        {eToolFindAndReplace, false},  {eToolCleanProperties, false},    {eToolMoveCopyFields, false},
        {eToolLookupTrackInfo, false}, {eToolAddToTrackDatabase, false}, {0, false},
    };
    // Has to run before any dialogs are installed, since it checks the state without them.
    for (const SCase& test : kCases) {
        SCOPED_TRACE(test.nTool);
        EXPECT_EQ(test.bWithoutDialogs, HasLibraryToolById(test.nTool));
    }
    SLibraryToolDialogs dialogs;
    // The factory returns an empty pointer, so the tool counts as present because the factory is
    // set, not because of a dialog it makes.
    dialogs.fnRenameFiles = [](const CMediaInfoArray&) { return std::unique_ptr<IRenameFilesDialog>(); };
    SetLibraryToolDialogs(std::move(dialogs));
    EXPECT_TRUE(HasLibraryToolById(eToolRenameMoveCopy));
}

} // namespace
