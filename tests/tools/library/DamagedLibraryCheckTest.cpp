// A library whose Album store was cut: loaded, saved, checked against the disk and loaded again,
// it loses no record, keeps telling of the damage, and gets every file name back once a sound
// copy of the store is put back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "tools/library/LibraryCheck.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 24;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& strBytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << strBytes;
}

class CNoStopHost final : public ILibraryCheckHost {
public:
    bool IsStopRequested() const override { return false; }
};

class DamagedLibraryCheckTest : public CHalvoraTest {
protected:
    fs::path Folder() const { return HomePath() / "Library"; }
    fs::path AlbumStore() const { return Folder() / MakeStoreFileName(u"Album").ToUtf8(); }
    HVDB& Db() { return *m_spDatabase; }

    void Open()
    {
        m_spDatabase.reset();
        m_spDatabase = std::make_unique<HVDB>(u"Test", CWString::FromUtf8(Folder().string()) + u"/");
        m_spDatabase->SetMergeBuiltInFields(false);
        ASSERT_TRUE(m_spDatabase->Load());
    }

    // Records whose files are on the disk, named by their artist, album, track and title.
    void BuildLibrary()
    {
        fs::create_directories(Folder());
        Open();
        for (const char16_t* pszField : {u"Filename", u"Name", u"Artist", u"Album", u"Track #"}) {
            auto* pField = new CLibraryField(&Db());
            pField->m_strName = pField->m_strDisplayName = pszField;
            pField->m_nDataType = CWString(pszField) == u"Filename"  ? TypePath
                                  : CWString(pszField) == u"Track #" ? TypeInteger
                                                                     : TypeString;
            Db().GetFieldArray()->AddField(pField, MergeNone);
        }
        Db().RefreshFieldRefs();
        for (int i = 1; i <= kRecords; ++i) {
            const std::string strArtist = "Artist " + std::to_string(i % 3);
            const std::string strAlbum = "Album " + std::to_string(i % 4);
            const std::string strName = "Song " + std::to_string(i);
            const fs::path path = HomePath() / "music" / strArtist / strAlbum /
                                  ((i < 10 ? "0" : "") + std::to_string(i) + " " + strName + ".mp3");
            WriteBytes(path, "not really audio");
            CMediaFile* pRecord = Db().GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pRecord->SetString(u"Filename", CWString::FromUtf8(path.string()), false);
            pRecord->SetString(u"Name", CWString::FromUtf8(strName), false);
            pRecord->SetString(u"Artist", CWString::FromUtf8(strArtist), false);
            pRecord->SetString(u"Album", CWString::FromUtf8(strAlbum), false);
            pRecord->SetInt64(u"Track #", i, false);
            m_mapNames[pRecord->GetKey()] = CWString::FromUtf8(path.string());
        }
        ASSERT_TRUE(Db().Save(false, true));
    }

    // The check an import runs, finding and removing what is missing.
    SLibraryCheckResult Check()
    {
        SLibraryCheckSettings settings;
        settings.nFixBrokenLinks = kFixBrokenLinksOn;
        settings.bUpdateForExternalChanges = false;
        CMediaInfoArray imported(&Db());
        CMediaInfoArray missing(&Db());
        CMediaInfoArray changed(&Db());
        CLibraryCheck check(&Db(), settings, m_host);
        return check.Run(imported, missing, changed, {});
    }

    // The keys whose names show a lost album; every other name is as it was.
    std::set<int> MarkedKeys()
    {
        std::set<int> setMarked;
        for (const auto& [nKey, strName] : m_mapNames) {
            SCOPED_TRACE(nKey);
            CMediaFile* pRecord = Db().GetFileMap()->GetFile(nKey);
            EXPECT_NE(pRecord, nullptr);
            if (!pRecord)
                continue;
            const CWString strRead = pRecord->GetString(u"Filename");
            if (strRead.Find(u"<damaged Album>") >= 0)
                setMarked.insert(nKey);
            else
                EXPECT_EQ(strRead, strName);
        }
        return setMarked;
    }

    std::unique_ptr<HVDB> m_spDatabase;
    std::map<int, CWString> m_mapNames; // as saved, by key
    CNoStopHost m_host;
};

TEST_F(DamagedLibraryCheckTest, ACutAlbumStoreLosesNoRecordThroughSaveCheckAndLoad)
{
    BuildLibrary();
    const std::string strSound = ReadBytes(AlbumStore());
    ASSERT_FALSE(strSound.empty());
    m_spDatabase.reset();
    WriteBytes(AlbumStore(), strSound.substr(0, strSound.size() / 2));

    Open();
    const std::set<int> setMarked = MarkedKeys();
    ASSERT_FALSE(setMarked.empty());
    ASSERT_LT(setMarked.size(), m_mapNames.size());
    ASSERT_TRUE(Db().Save(false, false));
    const SLibraryCheckResult result = Check();
    EXPECT_EQ(result.astrRemoved.GetCount(), 0) << result.astrRemoved.Join(u"\n").ToUtf8();
    EXPECT_EQ(result.nMissing, 0);
    ASSERT_TRUE(Db().Save(false, false));

    // Loaded again: every record is there, the names that lost their album still say so, and
    // the damage is reported with the copy kept of the store as it was cut.
    Open();
    EXPECT_EQ(Db().GetFileMap()->GetCount(), kRecords);
    EXPECT_EQ(MarkedKeys(), setMarked);
    const std::vector<SDamagedFile> aDamaged = Db().GetDamagedFiles();
    ASSERT_EQ(aDamaged.size(), 1u);
    EXPECT_EQ(aDamaged[0].m_strPath.ToUtf8(), AlbumStore().string());
    EXPECT_EQ(aDamaged[0].m_strKeptAs.ToUtf8(), AlbumStore().string() + ".damaged");
    EXPECT_EQ(Check().astrRemoved.GetCount(), 0);
    ASSERT_TRUE(Db().Save(false, false));

    // The sound copy put back: every file name comes back, and nothing is reported.
    m_spDatabase.reset();
    WriteBytes(AlbumStore(), strSound);
    Open();
    EXPECT_TRUE(MarkedKeys().empty());
    EXPECT_TRUE(Db().GetDamagedFiles().empty());
    EXPECT_EQ(Db().GetFileMap()->GetCount(), kRecords);
    EXPECT_EQ(Check().astrRemoved.GetCount(), 0);
}

// A record whose own file name was lost is not checked against the disk either.
TEST_F(DamagedLibraryCheckTest, ARecordWhoseNameWasLostIsNotRemoved)
{
    BuildLibrary();
    const fs::path nameStore = Folder() / MakeStoreFileName(u"Filename").ToUtf8();
    const std::string strSound = ReadBytes(nameStore);
    m_spDatabase.reset();
    WriteBytes(nameStore, strSound.substr(0, strSound.size() / 2));

    Open();
    int nLost = 0;
    for (const auto& [nKey, strName] : m_mapNames) {
        CMediaFile* pRecord = Db().GetFileMap()->GetFile(nKey);
        ASSERT_NE(pRecord, nullptr);
        if (pRecord->GetString(u"Filename") == CWString::FormatNew(u"<damaged Filename of file %d>", nKey))
            ++nLost;
    }
    ASSERT_GT(nLost, 0);
    EXPECT_EQ(Check().astrRemoved.GetCount(), 0);
    ASSERT_TRUE(Db().Save(false, false));
    Open();
    EXPECT_EQ(Db().GetFileMap()->GetCount(), kRecords);
    EXPECT_EQ(Db().GetDamagedFiles().size(), 1u);
    const SLibraryCheckResult result = Check();
    EXPECT_EQ(result.astrRemoved.GetCount(), 0) << result.astrRemoved.Join(u"\n").ToUtf8();
}

} // namespace
