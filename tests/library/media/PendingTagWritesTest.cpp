// The waiting tag writes kept beside the library: what a load marks again from them, and what
// it does with a list cut short.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/media/PendingTagWrites.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"

namespace fs = std::filesystem;

namespace {

class PendingTagWritesTest : public CLibraryTest {
protected:
    // Two edited records whose files the tag saver has not reached: an album set, a rename.
    void EditTwo()
    {
        AddCommonFields();
        m_nAlbumKey = AddRecord()->GetKey();
        m_nRenamedKey = AddRecord()->GetKey();
        for (int nKey : {m_nAlbumKey, m_nRenamedKey})
            FileMap().GetFile(nKey)->SetString(u"Filename", CWString::FormatNew(u"/music/%d.mp3", nKey), false);
        FileMap().GetFile(m_nAlbumKey)->MarkPendingTagWrite(CWString(), kTagChangeOther, u"Album", u"Old Album");
        FileMap().GetFile(m_nAlbumKey)->MarkPendingTagWrite(CWString(), kTagChangeOther, u"Genre");
        FileMap().GetFile(m_nRenamedKey)->MarkPendingTagWrite(u"/music/old name.mp3", 0);
    }
    // The marks as a new run has them before it reads the list.
    void ForgetMarks()
    {
        for (int nKey : {m_nAlbumKey, m_nRenamedKey})
            FileMap().GetFile(nKey)->ClearPendingTagWrite();
    }
    fs::path ListPath() { return GetPendingTagWritesPath(LibraryFolder()).ToUtf8(); }

    int m_nAlbumKey = -1;
    int m_nRenamedKey = -1;
};

TEST_F(PendingTagWritesTest, TheWaitingEditsComeBackWithTheirFieldsAndTheNameTheFileStillHas)
{
    EditTwo();
    ASSERT_TRUE(SavePendingTagWrites(Db(), LibraryFolder()));
    ForgetMarks();
    EXPECT_EQ(ResumePendingTagWrites(Db(), LibraryFolder()), 2);

    const SPendingTagWrite* pAlbum = FileMap().GetFile(m_nAlbumKey)->GetPendingTagWrite();
    const SPendingTagWrite* pRenamed = FileMap().GetFile(m_nRenamedKey)->GetPendingTagWrite();
    ASSERT_NE(pAlbum, nullptr);
    ASSERT_NE(pRenamed, nullptr);
    EXPECT_EQ(pAlbum->m_aFields, (std::vector<CWString>{u"Album", u"Genre"}));
    EXPECT_EQ(pAlbum->m_aOldValues, (std::vector<CWString>{u"Old Album", CWString()}));
    EXPECT_TRUE(pAlbum->m_bResumed) << "a resumed write looks at the file first";
    EXPECT_EQ(pAlbum->m_nChanges, kTagChangeOther);
    EXPECT_EQ(pRenamed->m_strOldFilename, CWString(u"/music/old name.mp3"));
    EXPECT_TRUE(Db().GetDamagedFiles().empty());

    // Nothing waits any more: the list goes.
    ForgetMarks();
    ASSERT_TRUE(SavePendingTagWrites(Db(), LibraryFolder()));
    EXPECT_FALSE(fs::exists(ListPath()));
}

TEST_F(PendingTagWritesTest, AListCutShortResumesWhatWasReadAndIsNotedAsDamaged)
{
    EditTwo();
    ASSERT_TRUE(SavePendingTagWrites(Db(), LibraryFolder()));
    fs::resize_file(ListPath(), fs::file_size(ListPath()) - 6);
    ForgetMarks();
    EXPECT_EQ(ResumePendingTagWrites(Db(), LibraryFolder()), 1);
    EXPECT_NE(FileMap().GetFile(m_nAlbumKey)->GetPendingTagWrite(), nullptr);
    EXPECT_EQ(FileMap().GetFile(m_nRenamedKey)->GetPendingTagWrite(), nullptr);
    ASSERT_EQ(Db().GetDamagedFiles().size(), 1u);
    EXPECT_EQ(Db().GetDamagedFiles()[0].m_strPath.ToUtf8(), ListPath().string());
}

} // namespace
