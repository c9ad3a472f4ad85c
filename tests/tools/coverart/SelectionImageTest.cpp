// The selection's picture and description on library records with pictures beside the files,
// inside them (a stand-in analyzer hands the embedded picture out) or gone; a stale reference
// is dropped only when the picture is provably gone. Field edit states and edits over the
// selection.

#include "tools/coverart/SelectionImage.h"

#include <gtest/gtest.h>

#include "core/Crc64.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/PictureFiles.h"
#include "system/tools/AnalyzerHelper.h"
#include "tools/coverart/CoverArtTestSupport.h"
#include "tools/library/LibraryBatch.h"

namespace {

namespace fs = std::filesystem;

// An analyzer whose files embed the given picture (a copy per extraction), or none.
struct SEmbedded {
    CWString strPicture; // empty: extraction fails
    // The copies handed out, in order. Their number is both the count the tests check and the
    // source of the next copy's name.
    std::vector<CWString> aExtracted;
};

// Works on the fixture's SEmbedded through a reference. A test can thus change the picture after
// the factory is installed, and extractions are counted together over all files and analyzers.
class CEmbeddedInfo final : public CAnalyzerInfo {
public:
    CEmbeddedInfo(SEmbedded& embedded, const CWString& strFile) : m_embedded(embedded), m_strFile(strFile) {}
    CWString GetFileName() const override { return m_strFile; }
    // Bitrate is the only value known; it is where the "128 kbps" of the format line comes from.
    CWString GetInfoString(const CWString& strName) const override
    {
        return strName == u"Bitrate" ? CWString(u"128") : CWString();
    }
    void SetInfoString(const CWString&, const CWString&) override {}
    // The caller gets a file of its own and has to delete it. An empty name tells it that nothing
    // could be taken out.
    CWString ExtractPictureToFile() override
    {
        if (m_embedded.strPicture.IsEmpty())
            return CWString();
        // For a picture embedded.jpg the first copy is embedded.jpg.extracted0.jpg and the next
        // one ends in extracted1.jpg, so a second extraction cannot hide behind the first.
        const CWString strOut = m_embedded.strPicture +
                                CWString::FormatNew(u".extracted%d.jpg", int(m_embedded.aExtracted.size()));
        fs::copy_file(m_embedded.strPicture.ToUtf8(), strOut.ToUtf8(), fs::copy_options::overwrite_existing);
        m_embedded.aExtracted.push_back(strOut);
        return strOut;
    }

private:
    SEmbedded& m_embedded;
    CWString m_strFile;
};

// Stands for a file with a single entry: index 0 gives the info object, any other index gives
// null.
class CEmbeddedAnalyzer final : public CTagAnalyzer {
public:
    CEmbeddedAnalyzer(SEmbedded& embedded, const CWString& strFile) : m_embedded(embedded), m_strFile(strFile) {}
    int GetEntryCount() const override { return 1; }
    std::unique_ptr<CAnalyzerInfo> GetInfo(int nEntry) override
    {
        return nEntry == 0 ? std::make_unique<CEmbeddedInfo>(m_embedded, m_strFile) : nullptr;
    }
    bool SaveInfo(CAnalyzerInfo&) override { return true; }

private:
    SEmbedded& m_embedded;
    CWString m_strFile;
};

class SelectionImageTest : public CCoverArtTest {
protected:
    void SetUp() override
    {
        CCoverArtTest::SetUp();
        // The factory keeps a pointer to this fixture, so it must not stay installed after the
        // test; TearDown removes it before the base class cleans up.
        SetTagAnalyzerFactory(
            [this](const CWString& strFile, bool) { return std::make_unique<CEmbeddedAnalyzer>(m_embedded, strFile); });
    }
    void TearDown() override
    {
        SetTagAnalyzerFactory(nullptr);
        CCoverArtTest::TearDown();
    }
    struct SResult {
        bool bLoaded = false;
        CWString strDescription;
        int nWidth = 0;
    };
    // Runs GetSelectionImage over the given files and keeps what outlives the call. The picture is
    // destroyed on return, so its width is copied out first, or 0 when none was loaded.
    SResult Select(std::initializer_list<CMediaFile*> apFiles)
    {
        CMediaInfoArray files(Library());
        for (CMediaFile* pFile : apFiles)
            files.Append(pFile->GetKey());
        CLibraryToolContext context;
        context.pFiles = &files;
        std::unique_ptr<CVXImage> spImage;
        CWString strPath;
        SResult result;
        // The call reports 1 for an empty selection and for a picture that fails to load as well;
        // only bLoaded and the description tell these apart.
        EXPECT_EQ(1, GetSelectionImage(context, spImage, strPath, result.strDescription));
        result.bLoaded = spImage != nullptr;
        result.nWidth = spImage ? spImage->GetWidth() : 0;
        return result;
    }
    // Stores the reference as it is given and checks nothing, so a test can pass a missing file,
    // an empty text or the word INTERNAL.
    CMediaFile* WithImage(const std::string& strName, const CWString& strImageFile)
    {
        CMediaFile* pFile = AddSong(strName, u"Band", u"Record");
        pFile->SetString(kFieldImageFile, strImageFile, false);
        return pFile;
    }

    SEmbedded m_embedded;
};

TEST_F(SelectionImageTest, DescriptionsTellWhatTheFilesPicturesHaveInCommon)
{
    const CWString strCover = WritePicture(HomePath() / "media" / "cover.jpg", 30, 20);
    const CWString strOther = WritePicture(HomePath() / "media" / "other.jpg", 10, 10);
    CMediaFile* pA = WithImage("a", strCover);
    CMediaFile* pB = WithImage("b", strCover);
    CMediaFile* pC = WithImage("c", strOther);
    CMediaFile* pNone = WithImage("none", CWString());
    CMediaFile* pNone2 = WithImage("none2", CWString());
    // INTERNAL in place of a path says that the picture is inside the file itself.
    CMediaFile* pInside = WithImage("inside", u"INTERNAL");

    EXPECT_EQ(CWString(u"no files selected"), Select({}).strDescription);
    EXPECT_EQ(CWString(u"no image"), Select({pNone, pNone2}).strDescription);
    const SResult shared = Select({pA, pB});
    EXPECT_TRUE(shared.bLoaded);
    // Position 0 means the description begins with the picture's path; the size is then looked for
    // further on.
    EXPECT_EQ(0, shared.strDescription.Find(strCover)) << shared.strDescription.ToUtf8();
    EXPECT_GT(shared.strDescription.Find(u"  (30x20 - "), 0) << shared.strDescription.ToUtf8();
    const SResult differing = Select({pA, pC});
    EXPECT_FALSE(differing.bLoaded);
    EXPECT_EQ(CWString(u"<various external images>"), differing.strDescription);
    EXPECT_EQ(CWString(u"<various external images>"), Select({pNone, pA}).strDescription)
        << "the empty location is a member of the set";
    // One picture beside the file and one inside it: the wording drops "external" as soon as the
    // kinds are mixed.
    EXPECT_EQ(CWString(u"<various images>"), Select({pA, pInside}).strDescription);
}

TEST_F(SelectionImageTest, PicturesThatDifferOnlyInCaseAreTwoPictures)
{
    // The two paths differ in one letter's case alone. Comparing them without case would make them
    // one location and load a picture for both.
    const CWString strUpper = WritePicture(HomePath() / "media" / "A.jpg", 30, 30);
    const CWString strLower = WritePicture(HomePath() / "media" / "a.jpg", 10, 10);
    const SResult result = Select({WithImage("upper", strUpper), WithImage("lower", strLower)});
    EXPECT_FALSE(result.bLoaded);
    EXPECT_EQ(CWString(u"<various external images>"), result.strDescription);
}

TEST_F(SelectionImageTest, FilesSharingOneThumbnailShowTheFirstPicture)
{
    // 40 x 10 here and 10 x 40 for the other, so the width alone tells which of the two was
    // loaded.
    const CWString strFirst = WritePicture(HomePath() / "media" / "first.jpg", 40, 10);
    const CWString strSecond = WritePicture(HomePath() / "media" / "second.jpg", 10, 40);
    CMediaFile* pA = WithImage("a", strFirst);
    CMediaFile* pB = WithImage("b", strSecond);
    // An equal thumbnail offset marks the files as having the same picture, although their paths
    // differ.
    for (CMediaFile* pFile : {pA, pB})
        pFile->SetInt64(u"Thumbnail Offset Large", 4096, false);
    const SResult result = Select({pA, pB});
    EXPECT_TRUE(result.bLoaded);
    EXPECT_EQ(40, result.nWidth);
    // With offsets 4096 and 8192 the files no longer share a thumbnail, and the differing paths
    // count again.
    pB->SetInt64(u"Thumbnail Offset Large", 8192, false);
    EXPECT_FALSE(Select({pA, pB}).bLoaded);
}

TEST_F(SelectionImageTest, PicturesInsideTheFilesAreTakenOutOnceAndTheCopyDeleted)
{
    m_embedded.strPicture = WritePicture(HomePath() / "embedded.jpg", 24, 12);
    CMediaFile* pA = WithImage("a", u"INTERNAL");
    CMediaFile* pB = WithImage("b", u"INTERNAL");
    CMediaFile* pC = WithImage("c", u"INTERNAL");
    // Three files refer to a picture inside them, yet a single extraction has to serve the whole
    // selection.
    const SResult result = Select({pA, pB, pC});
    EXPECT_TRUE(result.bLoaded);
    EXPECT_EQ(0, result.strDescription.Find(u"inside file  (24x12 - ")) << result.strDescription.ToUtf8();
    ASSERT_EQ(1U, m_embedded.aExtracted.size()) << "the picture was taken out more than once";
    EXPECT_FALSE(fs::exists(m_embedded.aExtracted[0].ToUtf8())) << "the taken-out copy was left";

    // From here on each extraction fails, since the analyzers read this same object.
    m_embedded.strPicture.Empty();
    // The same failure is worded by the number of files: several are described as various, a
    // single one names the failed load.
    EXPECT_EQ(CWString(u"<various internal images>"), Select({pA, pB, pC}).strDescription);
    EXPECT_EQ(CWString(u"<failed to load from inside file>"), Select({pA}).strDescription);
    EXPECT_EQ(CWString(u"INTERNAL"), pA->GetString(kFieldImageFile)) << "a failed extraction dropped the picture";
}

TEST_F(SelectionImageTest, AStaleReferenceIsDroppedOnlyWhenThePictureIsProvablyGone)
{
    struct SCase {
        const char* szPicture;
        bool bMakeFolder;
        const char* szContent; // null: no file
        bool bCleared;
        const char* szWhy;
    };
    // The reference is cleared only if the folder exists and the file does not. A missing folder
    // may come back with its volume, and a damaged file is still there, so both keep their
    // reference.
    const SCase kCases[] = {
        {"pictures/gone.jpg", true, nullptr, true, "the folder is there, the picture is not"},
        {"unplugged/stick/cover.jpg", false, nullptr, false, "the folder is not there: a volume may be away"},
        {"pictures/damaged.jpg", true, "not a picture", false, "a picture that does not decode stays"},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        const fs::path picture = HomePath() / c.szPicture;
        if (c.bMakeFolder)
            fs::create_directories(picture.parent_path());
        if (c.szContent)
            std::ofstream(picture) << c.szContent;
        const CWString strPicture = Utf(picture);
        // The reason text doubles as the song's name, which gives each case a record of its own.
        CMediaFile* pFile = WithImage(c.szWhy, strPicture);
        const SResult result = Select({pFile});
        EXPECT_FALSE(result.bLoaded);
        // The description still names the path, even in the case where the field has just been
        // emptied.
        EXPECT_EQ(strPicture, result.strDescription);
        // Looking at the selection is what clears the field, so this is read only after Select has
        // run.
        EXPECT_EQ(c.bCleared, pFile->GetString(kFieldImageFile).IsEmpty());
    }
}

TEST_F(SelectionImageTest, LoadFileImageGivesThePictureAndItsChecksum)
{
    const CWString strCover = WritePicture(HomePath() / "media" / "cover.jpg", 16, 16);
    CMediaFile* pFile = WithImage("a", strCover);
    std::unique_ptr<CVXImage> spImage;
    uint64_t nChecksum = 0;
    int64_t nSize = 0;
    EXPECT_EQ(1, LoadFileImage(spImage, pFile, &nChecksum, &nSize));
    ASSERT_TRUE(spImage);
    EXPECT_EQ(16, spImage->GetWidth());
    // The checksum and the size are those of the file's bytes, not of the decoded pixels.
    const std::string strBytes = ReadFileBytes(strCover);
    EXPECT_EQ(Crc64(strBytes.data(), strBytes.size()), nChecksum);
    EXPECT_EQ(static_cast<int64_t>(strBytes.size()), nSize);
    // The pointer still holds the picture loaded above; a null file must reset it, so that no
    // caller goes on showing the old one.
    EXPECT_EQ(0, LoadFileImage(spImage, nullptr));
    EXPECT_FALSE(spImage);
}

TEST_F(SelectionImageTest, FieldStatesAndEditsOverTheSelection)
{
    CMediaFile* pA = AddSong("a", u"Band", u"Record");
    CMediaFile* pB = AddSong("b", u"Other Band", u"Record");
    CMediaInfoArray files(Library());
    files.Append(pA->GetKey());
    files.Append(pB->GetKey());
    CLibraryToolContext context;
    context.pFiles = &files;
    // Edits would otherwise ask for the views to be refreshed; this updater does nothing and is
    // taken out again at the end.
    SetLibraryBatchViewUpdater([](int) {});

    CWString strValue;
    CWString strCaption;
    int bEditable = 0;
    // Begins with a value that is no button, so the number checked below must have been written by
    // a call.
    int nButton = -1;
    ASSERT_EQ(1, GetFieldEditState(context, u"Artist", strValue, bEditable, nButton, strCaption, false));
    // The artists differ, and this placeholder takes the place of a value. The album, equal in
    // both files, is shown as it is.
    EXPECT_EQ(CWString(u"[Varies]"), strValue);
    EXPECT_EQ(1, bEditable);
    ASSERT_EQ(1, GetFieldEditState(context, u"Album", strValue, bEditable, nButton, strCaption, false));
    EXPECT_EQ(CWString(u"Record"), strValue);
    (void)GetFieldEditState(context, u"Filename", strValue, bEditable, nButton, strCaption, false);
    EXPECT_EQ(0, bEditable) << "one new name cannot go to files whose names differ";
    EXPECT_EQ(kFieldButtonRename, nButton);
    // Only one of the two files is marked read-only, and that is enough to lock the field for the
    // selection.
    pB->SetString(u"Read Only", u"1", false);
    (void)GetFieldEditState(context, u"Album", strValue, bEditable, nButton, strCaption, true);
    EXPECT_EQ(0, bEditable);

    int bChanged = -1;
    // Handing the placeholder back counts as success without a change. If it were stored, leaving
    // an untouched field would overwrite the artist of each file with "[Varies]".
    EXPECT_EQ(1, SetFieldValueForSelection(context, u"Artist", u"[Varies]", &bChanged));
    EXPECT_EQ(0, bChanged);
    EXPECT_EQ(CWString(u"Other Band"), pB->GetString(kFieldArtist));
    EXPECT_EQ(1, SetFieldValueForSelection(context, u"Album", u"Album", &bChanged));
    EXPECT_EQ(1, bChanged);
    EXPECT_TRUE(pA->IsFieldEmpty(kFieldAlbum)) << "the field's own name stores an empty value";

    CMediaInfoArray none(Library());
    context.pFiles = &none;
    // With nothing selected both calls give 0, unlike GetSelectionImage, which reports 1 and
    // describes the empty selection.
    EXPECT_EQ(0, GetFieldEditState(context, u"Artist", strValue, bEditable, nButton, strCaption, false));
    EXPECT_EQ(0, SetFieldValueForSelection(context, u"Artist", u"x", &bChanged));
    SetLibraryBatchViewUpdater(nullptr);
}

} // namespace

namespace {

TEST_F(SelectionImageTest, TheFormatLineDescribesOneFileOnly)
{
    CMediaFile* pA = AddSong("a", u"Band", u"Record");
    CMediaFile* pB = AddSong("b", u"Band", u"Record");
    CMediaInfoArray one(Library());
    one.Append(pA->GetKey());
    CLibraryToolContext context;
    context.pFiles = &one;
    CWString strTitle;
    CWString strText;
    ASSERT_EQ(1, GetFormatSummary(context, strTitle, strText));
    EXPECT_EQ(CWString(u"MP3"), strTitle);
    // Built from the analyzer's bare "128"; the label and the unit are added by the summary.
    EXPECT_EQ(CWString(u"Bitrate: 128 kbps"), strText);

    CMediaInfoArray two(one);
    two.Append(pB->GetKey());
    context.pFiles = &two;
    ASSERT_EQ(1, GetFormatSummary(context, strTitle, strText));
    EXPECT_EQ(CWString(u"Format"), strTitle);
    // Two files are no failure: the call still gives 1, with a general title and a hint in place
    // of the values.
    EXPECT_EQ(CWString(u"Only available for single selections"), strText);

    // The factory now hands out no analyzer at all, as for a file that cannot be read. The summary
    // has to cope with the null and say "n/a".
    SetTagAnalyzerFactory([](const CWString&, bool) { return std::unique_ptr<CTagAnalyzer>(); });
    context.pFiles = &one;
    ASSERT_EQ(1, GetFormatSummary(context, strTitle, strText));
    EXPECT_EQ(CWString(u"n/a"), strText);
    CMediaInfoArray none(Library());
    // Only an empty selection makes the call itself give 0.
    context.pFiles = &none;
    EXPECT_EQ(0, GetFormatSummary(context, strTitle, strText));
}

} // namespace
