// A damaged library file is reported and kept, never silently lost or turned into wrong
// values: a saved library has each of its files cut at several offsets and is loaded again.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/LittleEndian.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/databases/RemovableDB.h"
#include "library/databases/ViewStateDB.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFileMap.h"
#include "library/storage/ValueHandlers.h"
#include "library/support/LibraryTest.h"
#include "system/tools/MessageBox.h"

namespace fs = std::filesystem;

namespace {

// Keys run from 1 to this number. Some tests spell out the file name of the last record, key 40,
// so a new count means new texts there as well.
constexpr int kDamageRecords = 40;
constexpr int kDamageRecordBytes = 12; // source kind, key, saved flags

// Binary mode keeps the bytes as they lie on disk, with no change of line ends. A file that can't
// be opened reads as an empty string.
std::string DamageReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before a
// load can open the file. Truncating matters because a cut file is shorter than the one it
// replaces.
void DamageWriteBytes(const fs::path& path, const std::string& strBytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << strBytes;
}

// Does no bounds check: four bytes must lie at nOffset. The callers keep to this by walking the
// bytes as saved, not the cut ones.
int32_t DamageIntAt(const std::string& strBytes, size_t nOffset)
{
    return ReadLE<int32_t>(reinterpret_cast<const uint8_t*>(strBytes.data()) + nOffset);
}

// Where each entry of a store file ends, by record key (the writer's forms only: no runs).
std::map<int, size_t> DamageStoreEntryEnds(const std::string& strBytes)
{
    std::map<int, size_t> mapEnds;
    const auto* pData = reinterpret_cast<const uint8_t*>(strBytes.data());
    // The entries start after 16 header bytes. Each entry counts its key from the one before it,
    // so the walk can't start in the middle.
    size_t nPos = 16;
    int nPrevious = 0;
    for (;;) {
        // The flag byte tells how the key is stored: 0x80 means previous key plus one with no key
        // bytes, 0x40 alone a one-byte step, neither a full four-byte key. With 0x81 at offset 16
        // the key is 1, its value fills bytes 17 to 20 and the entry ends at 21.
        const uint8_t nFlags = pData[nPos++];
        int nKey = nPrevious + 1;
        if (!(nFlags & 0x80) && (nFlags & 0x40))
            nKey = nPrevious + pData[nPos++];
        else if (!(nFlags & 0x80)) {
            nKey = DamageIntAt(strBytes, nPos);
            nPos += 4;
        }
        // Key -1 closes the list and is the way out of the loop, so the bytes passed in must be a
        // whole store that still has its end mark.
        if (nKey == -1)
            return mapEnds;
        // The low two bits choose the value's form: 0 is a blob that tells its own size, 1 a
        // four-byte number. The other two forms take no bytes after the key.
        if ((nFlags & 3) == 0)
            nPos += GetBlobSize(pData + nPos, strBytes.size() - nPos);
        else if ((nFlags & 3) == 1)
            nPos += 4;
        // The end is the offset just past the entry, so an entry is whole when its end is at or
        // below the cut.
        mapEnds[nKey] = nPos;
        nPrevious = nKey;
    }
}

// One playlist of "playlistx.zrd" as it lies in the file.
struct SDamagePlaylistSpan {
    int nID = 0;
    size_t nRecordEnd = 0; // end of its type name and record
    size_t nKeysStart = 0; // of its file list's keys (plain playlists)
    // Stays 0, as nKeysStart does, for a playlist whose record isn't followed by a file list.
    int nKeys = 0;
};

std::vector<SDamagePlaylistSpan> DamagePlaylistSpans(const std::string& strBytes)
{
    std::vector<SDamagePlaylistSpan> aSpans;
    // Skips the header. With the four version bytes after it, the playlist count lies at offset 16
    // and the first playlist at 20.
    size_t nPos = 12;
    // Reads a four-byte count of UTF-16 units, then the units, and moves nPos past them. The four
    // letters "MFIA" thus take 4 + 8 = 12 bytes. Calls must follow the order of the file, since
    // they share nPos.
    auto readString = [&] {
        const int32_t nUnits = DamageIntAt(strBytes, nPos);
        std::u16string str(size_t(nUnits), u' ');
        for (int i = 0; i < nUnits; ++i)
            str[size_t(i)] = char16_t(
                ReadLE<uint16_t>(reinterpret_cast<const uint8_t*>(strBytes.data()) + nPos + 4 + 2 * i));
        nPos += 4 + 2 * size_t(nUnits);
        return str;
    };
    nPos += 4; // the version
    const int nCount = DamageIntAt(strBytes, nPos);
    nPos += 4;
    for (int i = 0; i < nCount; ++i) {
        SDamagePlaylistSpan span;
        (void)readString();
        const std::u16string strRecord = readString();
        // The ID is the number right after the first colon of the record. std::stoi stops at the
        // first character that is no digit, so the rest of the record may follow it, but throws if
        // no number stands there.
        span.nID = std::stoi(CWString(strRecord.substr(strRecord.find(u':') + 1)).ToUtf8());
        span.nRecordEnd = nPos;
        // Only a record with this type has a file list behind it. Missing one would leave nPos at
        // the list, and every later playlist would be read from the wrong place.
        if (strRecord.find(u"(4:Type)(1:0)") != std::u16string::npos) {
            (void)readString(); // "MFIA"
            // Twelve bytes come before the keys, with the key count in the middle four. The keys
            // then take four bytes each, so ten keys move nPos on by 12 + 40.
            span.nKeys = DamageIntAt(strBytes, nPos + 4);
            span.nKeysStart = nPos + 12;
            nPos = span.nKeysStart + 4 * size_t(span.nKeys);
        }
        aSpans.push_back(span);
    }
    return aSpans;
}

// BuildLibrary saves a library and notes in the three maps what was saved. A test then cuts files
// on disk, reopens and loads, and the Expect methods work out from the sound bytes in m_mapFiles
// what must have survived. BuildLibrary has to run first, since the other helpers read those maps.
class CLibraryDamageTest : public CLibraryTest {
protected:
    fs::path Folder() const { return HomePath() / "Library"; }

    // Records with every file-name part set, playlists in a group, a zone's list, volume
    // names and view state, all saved.
    void BuildLibrary()
    {
        // The ASSERT macros return from the function they stand in, which is why the helpers that
        // use them return void.
        ASSERT_TRUE(Db().Load());
        AddCommonFields();
        for (int i = 1; i <= kDamageRecords; ++i) {
            CMediaFile* pRecord = AddRecord();
            // The two letters give each record its own name: 1 gives "Song AB", 40 gives "Song BO"
            // (40 / 26 = 1, 40 % 26 = 14). Artists repeat every five records and albums every
            // eight. No part's text turns up elsewhere in the path, which ExpectRecords needs when
            // it replaces a part.
            const CWString strName = CWString::FormatNew(u"Song %c%c", char16_t(u'A' + i / 26),
                                                         char16_t(u'A' + i % 26));
            const CWString strArtist = CWString::FormatNew(u"Band %c", char16_t(u'K' + i % 5));
            const CWString strAlbum = CWString::FormatNew(u"Record %c", char16_t(u'P' + i % 8));
            const CWString strTrack = CWString::FormatNew(u"%d", i);
            // The track is padded to two digits here but not in its own field: record 3 has track
            // "3" and a name with "03". Record 40 becomes "/music/Band K/Record P/40 Song BO.mp3".
            const CWString strFile = CWString::FormatNew(u"/music/%s/%s/%02d %s.mp3", strArtist, strAlbum, i, strName);
            auto& values = m_mapValues[pRecord->GetKey()];
            for (const auto& [pszField, str] : {std::pair{u"Name", strName},
                                                {u"Artist", strArtist},
                                                {u"Album", strAlbum},
                                                {u"Track #", strTrack},
                                                {u"Filename", strFile}}) {
                pRecord->SetString(pszField, str, false);
                // The same text is kept as the expected value, so the checks compare with what was
                // set and not with what a load returned.
                values[pszField] = str;
            }
        }
        CPlaylistsExDB* pPlaylists = Db().GetPLDB();
        // The group is made first because the path of the next playlist leads through it. Together
        // the four playlists cover a group, a plain one inside it, a plain one at the top and a
        // smart one.
        const int nGroup = pPlaylists->CreatePlaylistByPath(u"Group", PLAYLIST_KIND_GROUP, 0, true, false, {}, 0,
                                                            false);
        const int nPlain = pPlaylists->CreatePlaylistByPath(u"Group\\Plain", PLAYLIST_KIND_PLAYLIST, 0, true, false, {},
                                                            0, false);
        const int nTop = pPlaylists->CreatePlaylistByPath(u"Top", PLAYLIST_KIND_PLAYLIST, 0, true, false, {}, 0, false);
        const int nSmart = pPlaylists->CreatePlaylistByPath(u"Smart", PLAYLIST_KIND_SMARTLIST, 0, true, false, {}, 0,
                                                            false);
        CMediaInfoArray files(&Db());
        for (int nKey = 1; nKey <= 10; ++nKey)
            files.Append(nKey);
        pPlaylists->SetPlaylistFiles(nPlain, files, false);
        files.Clear();
        for (int nKey = 20; nKey <= 24; ++nKey)
            files.Append(nKey);
        pPlaylists->SetPlaylistFiles(nTop, files, false);
        for (const int nID : {nGroup, nPlain, nTop, nSmart}) {
            CRefPtr<CPlaylistEx> spPlaylist = pPlaylists->GetPlaylistByID(nID);
            // A playlist without a file list gives null here and is noted with no keys.
            const CMediaInfoArray* pFiles = spPlaylist->GetFileList();
            m_mapPlaylists[nID] = {spPlaylist->GetName(), spPlaylist->GetKind(),
                                   pFiles ? ListKeys(*pFiles) : std::vector<int>()};
        }
        // The test that cuts every file finds where these keys start from their number, 15, so the
        // two must change together.
        for (int nKey = 1; nKey <= 15; ++nKey)
            Db().GetCPLDB(0)->GetList().Append(nKey);
        Db().GetCPLDB(0)->GetList().SetCurrent(0);
        Db().GetRMDB()->SetVolumeName(0x1234ABCD, u"Disc One");
        Db().GetRMDB()->SetVolumeName(0x22, u"Disc Two");
        CViewStatePath aPath;
        aPath.Add(CViewStatePathItem{u"Audio"});
        Db().GetVSDB()->SetViewState(u"List", u"Columns", aPath, u"(4:Name)");
        Db().GetVSDB()->SetViewState(u"List", u"Sorting", aPath, u"[Name]");
        Db().GetVSDB()->SetViewState(u"List", u"Scroll Y", aPath, u"17");
        ASSERT_TRUE(Db().Save(false, true));
        // Taken only after the save, so the map holds complete files. "lock.zrd" is passed over
        // here and in RestoreFiles, so no test cuts, deletes or rewrites it.
        for (const auto& entry : fs::directory_iterator(Folder())) {
            if (entry.is_regular_file() && entry.path().filename() != "lock.zrd")
                m_mapFiles[entry.path().filename().string()] = DamageReadBytes(entry.path());
        }
    }

    void RestoreFiles()
    {
        // Deleting comes first because a round leaves files that were not in the saved set, such
        // as ".damaged" copies or the file of marks. Writing the saved files back alone would let
        // these reach the next round.
        for (const auto& entry : fs::directory_iterator(Folder())) {
            if (entry.is_regular_file() && entry.path().filename() != "lock.zrd")
                fs::remove(entry.path());
        }
        for (const auto& [strName, strBytes] : m_mapFiles)
            DamageWriteBytes(Folder() / strName, strBytes);
    }

    // The keys of the records whose entries lie wholly before the cut of the file.
    std::set<int> KeysBeforeCut(const std::string& strFile, size_t nCut) const
    {
        const std::string& strBytes = m_mapFiles.at(strFile);
        std::set<int> setKeys;
        if (strFile == "mediafiles.zrd") {
            // The records fill the end of the file, so their start is counted back from the end
            // without reading the header: 40 records of 12 bytes take the last 480.
            const size_t nStart = strBytes.size() - kDamageRecordBytes * m_mapValues.size();
            int nIndex = 0;
            for (const auto& [nKey, values] : m_mapValues) {
                // The counter goes up before use, giving the end of each record in key order. A
                // cut five bytes before the file's end leaves 475 record bytes, which is 39 whole
                // records, so key 40 is out.
                if (nStart + kDamageRecordBytes * size_t(++nIndex) <= nCut)
                    setKeys.insert(nKey);
            }
            return setKeys;
        }
        // The ends come from the sound store, since a cut one has lost the end mark that stops the
        // walk.
        for (const auto& [nKey, nEnd] : DamageStoreEntryEnds(strBytes)) {
            if (nEnd <= nCut)
                setKeys.insert(nKey);
        }
        return setKeys;
    }

    // Every record read has its values, or none where its store was cut; a file name whose
    // part was lost says so in that part's place.
    void ExpectRecords(const std::string& strFile, size_t nCut)
    {
        const bool bLibraryFile = strFile == "mediafiles.zrd";
        const CWString strCutField = StoreField(strFile);
        // KeysBeforeCut understands just the library file and the value stores. For other files
        // the set stays empty, and the empty field name keeps any record from counting as lost.
        const std::set<int> setBefore = bLibraryFile || strCutField.IsNotEmpty() ? KeysBeforeCut(strFile, nCut)
                                                                                 : std::set<int>();
        for (const auto& [nKey, values] : m_mapValues) {
            SCOPED_TRACE(nKey);
            CMediaFile* pRecord = FileMap().GetFile(nKey);
            if (bLibraryFile) {
                // A cut library file loses whole records, so the record itself must be absent. A
                // cut in any other file must leave all records in place.
                EXPECT_EQ(pRecord != nullptr, setBefore.count(nKey) == 1);
                if (!pRecord)
                    continue;
            }
            ASSERT_NE(pRecord, nullptr);
            // An entry that the cut goes through counts as lost, just like one that lies past it.
            const bool bLost = strCutField.IsNotEmpty() && setBefore.count(nKey) == 0;
            CWString strExpectedFile = values.at(u"Filename");
            // Checks the parts one by one and builds the expected file name along the way, so the
            // name itself is compared after the loop. With the album of record 40 lost, "Record P"
            // in its path becomes "<damaged Album>".
            for (const auto& [strField, strValue] : values) {
                if (strField == u"Filename")
                    continue;
                const bool bThisLost = bLost && strCutField == CWString(strField);
                EXPECT_EQ(pRecord->GetString(strField.c_str()), bThisLost ? CWString() : strValue)
                    << CWString(strField).ToUtf8();
                if (bThisLost) {
                    // The name holds the track in two digits, so the text to replace is "03" for
                    // key 3. A bare "3" would also match the one in ".mp3".
                    const CWString strPart = strField == u"Track #" ? CWString::FormatNew(u"%02d", nKey) : strValue;
                    strExpectedFile.Replace(strPart.View(), (CWString(u"<damaged ") + strField.c_str() + u">").View());
                }
            }
            // When the store of the names themselves is cut, no text is left to put a mark in, so
            // the whole name is replaced by one that gives the key.
            if (bLost && strCutField == u"Filename")
                strExpectedFile = CWString::FormatNew(u"<damaged Filename of file %d>", nKey);
            EXPECT_EQ(pRecord->GetString(u"Filename"), strExpectedFile);
        }
    }

    // Goes from a store's file name back to its field by making the file name of each candidate.
    // An empty result means that the file is not a store used for file names.
    static CWString StoreField(const std::string& strFile)
    {
        for (const char16_t* pszField : {u"Filename", u"Name", u"Artist", u"Album", u"Track #"}) {
            if (MakeStoreFileName(pszField).ToUtf8() == strFile)
                return pszField;
        }
        return CWString();
    }

    // Every playlist read whole is there with the files read before the cut.
    void ExpectPlaylists(const std::string& strFile, size_t nCut)
    {
        const bool bCut = strFile == "playlistx.zrd";
        std::map<int, SDamagePlaylistSpan> mapSpans;
        // The spans always come from the playlists file as saved, also when another file was cut.
        // A saved playlist that the walk did not find makes the at() below throw.
        for (const SDamagePlaylistSpan& span : DamagePlaylistSpans(m_mapFiles.at("playlistx.zrd")))
            mapSpans[span.nID] = span;
        for (const auto& [nID, saved] : m_mapPlaylists) {
            SCOPED_TRACE(saved.strName.ToUtf8());
            const SDamagePlaylistSpan& span = mapSpans.at(nID);
            CRefPtr<CPlaylistEx> spLoaded = Db().GetPLDB()->GetPlaylistByID(nID);
            // A playlist whose record is not complete can't be made at all, so it must be absent,
            // not present with half its settings.
            if (bCut && span.nRecordEnd > nCut) {
                EXPECT_FALSE(spLoaded);
                continue;
            }
            ASSERT_TRUE(spLoaded);
            EXPECT_EQ(spLoaded->GetName(), saved.strName);
            EXPECT_EQ(spLoaded->GetKind(), saved.nKind);
            if (saved.nKind != PLAYLIST_KIND_PLAYLIST)
                continue;
            std::vector<int> anExpected = saved.anKeys;
            // Only whole four-byte keys count: a cut 22 bytes into ten keys leaves 22 / 4 = 5. The
            // comparison comes before the subtraction because a cut between the record and the
            // keys would make the unsigned difference wrap.
            if (bCut && span.nKeysStart + 4 * anExpected.size() > nCut)
                anExpected.resize(nCut > span.nKeysStart ? (nCut - span.nKeysStart) / 4 : 0);
            // A plain playlist that lost all its keys still has a file list, an empty one.
            ASSERT_NE(spLoaded->GetFileList(), nullptr);
            EXPECT_EQ(ListKeys(*spLoaded->GetFileList()), anExpected);
        }
    }

    std::map<std::string, std::string> m_mapFiles;                 // as saved, by name
    std::map<int, std::map<std::u16string, CWString>> m_mapValues; // by key, then field
    struct SSavedPlaylist {
        CWString strName;
        int nKind = 0;
        std::vector<int> anKeys;
    };
    std::map<int, SSavedPlaylist> m_mapPlaylists; // as saved, by ID
};

// Each file is cut in turn while the others are sound, so whatever is reported or lost can only
// come from that one file.
TEST_F(CLibraryDamageTest, EveryFileCutAnywhereIsReportedKeptAndLosesOnlyWhatLayPastTheCut)
{
    BuildLibrary();
    std::string strNames;
    for (const auto& [strName, strBytes] : m_mapFiles)
        strNames += strName + " ";
    // Checks that the save made enough files to be worth cutting. On failure the message lists
    // those found.
    ASSERT_GE(m_mapFiles.size(), 10u) << strNames;
    std::vector<SMessageBoxRequest> aBoxes;
    // Answers every box without a user and keeps the requests for the checks. The answer No means
    // that no loss is accepted and no damaged file is given up.
    SetMessageBoxResponder([&aBoxes](const SMessageBoxRequest& request) {
        aBoxes.push_back(request);
        SMessageBoxAnswer answer;
        answer.m_nResult = IDNO;
        return answer;
    });
    for (const auto& [strFile, strBytes] : m_mapFiles) {
        if (strBytes.empty())
            continue;
        const size_t nSize = strBytes.size();
        // The set drops equal offsets. For a file under five bytes nSize - 5 wraps to a huge
        // number, which the test below skips along with 12 and 16: a file of 3 bytes is cut at 0,
        // 1 and 2.
        for (const size_t nCut : std::set<size_t>{0, 12, 16, nSize / 3, 2 * nSize / 3, nSize - 5, nSize - 1}) {
            if (nCut >= nSize)
                continue;
            SCOPED_TRACE(strFile + " cut at " + std::to_string(nCut));
            const fs::path path = Folder() / strFile;
            const std::string strCut = strBytes.substr(0, nCut);
            // The order counts: restore, cut, reopen, load. This way exactly one damaged file is
            // met, with nothing left from the cut before.
            RestoreFiles();
            DamageWriteBytes(path, strCut);
            Reopen();
            const bool bLoaded = Db().Load();
            // The load fails only when the cut reaches into the part before the records. A cut
            // just where the records start still loads, as a library with no records.
            EXPECT_EQ(bLoaded, strFile != "mediafiles.zrd" || nCut >= nSize - kDamageRecordBytes * m_mapValues.size());

            // Reported, once, with the file kept beside itself as it was.
            const std::vector<SDamagedFile> aDamaged = Db().GetDamagedFiles();
            ASSERT_EQ(aDamaged.size(), 1u);
            EXPECT_EQ(aDamaged[0].m_strPath.ToUtf8(), path.string());
            EXPECT_EQ(aDamaged[0].m_strKeptAs.ToUtf8(), path.string() + ".damaged");
            EXPECT_EQ(DamageReadBytes(path.string() + ".damaged"), strCut);
            // Emptied so that only the boxes of the next call are counted.
            aBoxes.clear();
            Db().ReportDamagedFiles();
            ASSERT_EQ(aBoxes.size(), 1u);
            EXPECT_NE(aBoxes[0].m_strText.find(std::u16string(aDamaged[0].m_strPath.View())), std::u16string::npos);

            // Nothing read before the cut is lost, and no file name changed without saying so.
            if (bLoaded) {
                ExpectRecords(strFile, nCut);
                ExpectPlaylists(strFile, nCut);
            }
            if (strFile == "curplaylist.zrd") {
                // The 15 keys are the last 60 bytes of the file. A cut five bytes before the end
                // leaves 55 of them, so 55 / 4 = 13 keys are expected.
                const size_t nKeysStart = nSize - 4 * 15;
                const size_t nKept = nCut > nKeysStart ? (nCut - nKeysStart) / 4 : 0;
                EXPECT_EQ(Db().GetCPLDB(0)->GetList().GetCount(), int(nKept));
            }

            // The saves that follow leave the kept file alone, and the playlists file and the
            // library file too until the user allows what was read to take their place; the
            // stores then keep the values of the files the library file's load did not read.
            Db().Save(false, false);
            Db().Save(true, true);
            EXPECT_EQ(DamageReadBytes(path.string() + ".damaged"), strCut);
            if (strFile == "playlistx.zrd" || strFile == "mediafiles.zrd" || !bLoaded) {
                EXPECT_EQ(DamageReadBytes(path), strCut);
            }
            if (strFile == "mediafiles.zrd") {
                for (const auto& [strOther, strOtherBytes] : m_mapFiles) {
                    // Only the stores of field values are compared. They hold values for records
                    // that the cut library file no longer lists, and a save from the shorter list
                    // must not drop these.
                    if (strOther.starts_with("field ("))
                        EXPECT_EQ(DamageReadBytes(Folder() / strOther), strOtherBytes) << strOther;
                }
            }
        }
    }
    // The responder refers to aBoxes, a local of this test, so it is taken out before the test
    // ends.
    SetMessageBoxResponder({});
}

// A store of a file-name part cut short: the file names built from the lost values say so,
// through saves and loads, while their stored names stay as they were.
TEST_F(CLibraryDamageTest, AFileNameWhoseAlbumWasLostSaysSoThroughSavesAndLoads)
{
    BuildLibrary();
    const std::string strStore = MakeStoreFileName(u"Album").ToUtf8();
    const std::string& strBytes = m_mapFiles.at(strStore);
    const std::string strCut = strBytes.substr(0, strBytes.size() / 2);
    DamageWriteBytes(Folder() / strStore, strCut);
    // The map is sorted, so this is the highest key, 40. Its entry lies near the end of the store
    // and is gone when half the file is.
    const int nLastKey = m_mapValues.rbegin()->first;
    // Worked out by hand from the formats in BuildLibrary: 40 % 5 = 0 gives "Band K", and 40 gives
    // "BO". It has to follow any change of those formats or of the record count.
    const CWString strMarked = u"/music/Band K/<damaged Album>/40 Song BO.mp3";
    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(FileMap().GetFile(nLastKey)->GetString(u"Filename"), strMarked);
    ASSERT_EQ(Db().GetDamagedFiles().size(), 1u);
    EXPECT_NE(Db().GetDamagedFiles()[0].m_strLost.Find(u"<damaged Album>"), -1);

    // Saved and loaded again (a change of another record's album unsaved), the loss shows and
    // is reported, with the copy kept as it was.
    ASSERT_TRUE(Db().Save(false, false));
    FileMap().GetFile(1)->SetString(u"Album", u"Record X", true);
    // The second round shows that the save at the end of the first did not lose the marks,
    // although no new cut was made.
    for (const int nRound : {1, 2}) {
        SCOPED_TRACE(nRound);
        Reopen();
        ASSERT_TRUE(Db().Load());
        EXPECT_EQ(FileMap().GetFile(nLastKey)->GetString(u"Filename"), strMarked);
        const std::vector<SDamagedFile> aDamaged = Db().GetDamagedFiles();
        ASSERT_EQ(aDamaged.size(), 1u);
        EXPECT_EQ(aDamaged[0].m_strPath.ToUtf8(), (Folder() / strStore).string());
        EXPECT_EQ(aDamaged[0].m_strKeptAs.ToUtf8(), (Folder() / strStore).string() + ".damaged");
        // The store has been saved since, so this also shows that the kept copy is still the first
        // damaged state and not a later one.
        EXPECT_EQ(DamageReadBytes(Folder() / (strStore + ".damaged")), strCut);
        ASSERT_TRUE(Db().Save(false, true));
    }

    // An album given again: the name keeps the text it showed, as every name does when a value
    // it is built from changes, and the record is no longer marked; the others still are.
    FileMap().GetFile(nLastKey)->SetString(u"Album", u"Record Q", true);
    EXPECT_EQ(FileMap().GetFile(nLastKey)->GetString(u"Filename"), strMarked);
    ASSERT_TRUE(Db().Save(false, false));
    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(Db().GetDamagedFiles().size(), 1u);
    CMediaFile* pLast = FileMap().GetFile(nLastKey);
    EXPECT_EQ(pLast->GetString(u"Filename"), strMarked);
    EXPECT_EQ(pLast->GetString(u"Album"), CWString(u"Record Q"));
    // The name still reads "<damaged Album>", now as ordinary text. The flag alone tells such a
    // name from one that is still marked, so the text is no test for it.
    EXPECT_EQ(pLast->GetStateFlags() & kStateDamagedName, 0u);
    EXPECT_NE(FileMap().GetFile(nLastKey - 1)->GetStateFlags() & kStateDamagedName, 0u);
}

// A cut store of a file-name part, a save, a load: the sound copy of the store put back gives
// every file name back; until then each name that lost a part shows it, and the damaged copy
// put back loses nothing more.
TEST_F(CLibraryDamageTest, PuttingBackTheStoreBringsEveryFileNameBack)
{
    BuildLibrary();
    const std::string strStore = MakeStoreFileName(u"Album").ToUtf8();
    const std::string& strSound = m_mapFiles.at(strStore);
    DamageWriteBytes(Folder() / strStore, strSound.substr(0, strSound.size() / 3));
    Reopen();
    ASSERT_TRUE(Db().Load());
    // The marked keys are taken from what the load shows. The names that are not marked must be
    // exactly as saved, so no loss goes by unseen.
    std::set<int> setMarked;
    for (const auto& [nKey, values] : m_mapValues) {
        const CWString strName = FileMap().GetFile(nKey)->GetString(u"Filename");
        if (strName.Find(u"<damaged Album>") >= 0)
            setMarked.insert(nKey);
        else
            EXPECT_EQ(strName, values.at(u"Filename"));
    }
    // If the cut had lost no album, the checks below would pass without testing anything.
    ASSERT_FALSE(setMarked.empty());
    ASSERT_TRUE(Db().Save(false, false));
    EXPECT_TRUE(fs::exists(Folder() / "damagedrecords.zrd"));

    // The order matters: the damaged copy needs the marks still in place, and the sound one then
    // clears them. The copy's bytes are read here, before the next load can touch the folder.
    const struct {
        const char* szWhy;
        std::string strPutBack;
        bool bSound;
    } kCases[] = {
        {"the damaged copy put back", DamageReadBytes(Folder() / (strStore + ".damaged")), false},
        {"the sound copy put back", strSound, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        DamageWriteBytes(Folder() / strStore, c.strPutBack);
        Reopen();
        ASSERT_TRUE(Db().Load());
        EXPECT_EQ(Db().GetDamagedFiles().empty(), c.bSound);
        for (const auto& [nKey, values] : m_mapValues) {
            SCOPED_TRACE(nKey);
            CMediaFile* pRecord = FileMap().GetFile(nKey);
            ASSERT_NE(pRecord, nullptr);
            // With the damaged copy the same names as before must show the loss, no more and no
            // fewer; with the sound copy none may.
            const bool bShowsLoss = !c.bSound && setMarked.count(nKey) == 1;
            EXPECT_EQ(pRecord->GetString(u"Filename").Find(u"<damaged Album>") >= 0, bShowsLoss);
            // The text and the flag must agree for each record, since either could be changed
            // without the other.
            EXPECT_EQ((pRecord->GetStateFlags() & kStateDamagedName) != 0, bShowsLoss);
            if (!bShowsLoss)
                EXPECT_EQ(pRecord->GetString(u"Filename"), values.at(u"Filename"));
        }
        ASSERT_TRUE(Db().Save(false, false));
    }
    // Nothing is marked any more: the file of marks is gone.
    EXPECT_FALSE(fs::exists(Folder() / "damagedrecords.zrd"));
}

// The user accepts the loss: the names keep what they show, and no load reports it again.
TEST_F(CLibraryDamageTest, AcceptingTheLossStoresTheNamesAsTheyShow)
{
    BuildLibrary();
    const std::string strStore = MakeStoreFileName(u"Album").ToUtf8();
    const std::string& strBytes = m_mapFiles.at(strStore);
    DamageWriteBytes(Folder() / strStore, strBytes.substr(0, strBytes.size() / 2));
    Reopen();
    ASSERT_TRUE(Db().Load());
    int nAsked = 0;
    SetMessageBoxResponder([&nAsked](const SMessageBoxRequest& request) {
        // Counts only boxes that ask Yes or No; a box that merely tells something would not raise
        // the number.
        nAsked += request.m_nButtonSet == MB_YESNO ? 1 : 0;
        SMessageBoxAnswer answer;
        answer.m_nResult = IDYES;
        return answer;
    });
    Db().ReportDamagedFiles();
    SetMessageBoxResponder({});
    EXPECT_EQ(nAsked, 1);
    // Acceptance reaches the disk with this save: the shown names become stored ones, and the file
    // of marks goes because no record is marked.
    ASSERT_TRUE(Db().Save(false, false));
    EXPECT_FALSE(fs::exists(Folder() / "damagedrecords.zrd"));
    Reopen();
    ASSERT_TRUE(Db().Load());
    EXPECT_TRUE(Db().GetDamagedFiles().empty());
    CMediaFile* pLast = FileMap().GetFile(m_mapValues.rbegin()->first);
    // The album is still lost, but its mark is now part of the stored name, so the load has
    // nothing to report.
    EXPECT_EQ(pLast->GetString(u"Filename"), CWString(u"/music/Band K/<damaged Album>/40 Song BO.mp3"));
    EXPECT_EQ(pLast->GetStateFlags() & kStateDamagedName, 0u);
}

// A plain field's store cut short (no file name is built from it): the records past the cut
// lack their values, and every load after a save, timed or not, tells so again until a sound
// copy of the store is put back or the user accepts the loss.
TEST_F(CLibraryDamageTest, ALostPlainValueIsToldAtEveryLoadUntilPutBackOrAccepted)
{
    BuildLibrary();
    // Between them the cases cover text, dates and numbers, fields set for all or half of the
    // records, and both ways to end the reports.
    const struct {
        const char16_t* pszField;
        int nType;
        bool bEveryRecord; // else every other record has a value
        bool bAccept;      // else the sound store is put back
    } kCases[] = {
        {u"Comment", TypeString, false, false},
        {u"Date Imported", TypeDate, true, false},
        {u"Rating", TypeInteger, false, true},
        {u"Genre", TypeString, true, true},
    };
    const int nLastKey = m_mapValues.rbegin()->first;
    for (const auto& c : kCases) {
        SCOPED_TRACE(CWString(c.pszField).ToUtf8());
        // Each case starts from the library as first saved. This also deletes the store that the
        // case before added, since m_mapFiles never held it.
        RestoreFiles();
        Reopen();
        ASSERT_TRUE(Db().Load());
        AddField(c.pszField, c.nType);
        for (const auto& [nKey, values] : m_mapValues) {
            // One text of digits serves all three types. The last key, 40, is even, so it has a
            // value in every case and can be the record that is checked for the loss.
            if (c.bEveryRecord || nKey % 2 == 0)
                FileMap().GetFile(nKey)->SetString(c.pszField, CWString::FormatNew(u"%d", 40000 + nKey), false);
        }
        // Read back instead of reusing the text that was set, because a typed field may show its
        // value in another form.
        const CWString strLastValue = FileMap().GetFile(nLastKey)->GetString(c.pszField);
        ASSERT_TRUE(strLastValue.IsNotEmpty());
        ASSERT_TRUE(Db().Save(false, true));
        const fs::path store = Folder() / MakeStoreFileName(c.pszField).ToUtf8();
        const std::string strSound = DamageReadBytes(store);
        DamageWriteBytes(store, strSound.substr(0, strSound.size() / 2));

        int nAsked = 0;
        // Captured by reference, so that changing it later changes the answer of the responder
        // already in place.
        int nAnswer = IDNO;
        SetMessageBoxResponder([&](const SMessageBoxRequest& request) {
            nAsked += request.m_nButtonSet == MB_YESNO ? 1 : 0;
            SMessageBoxAnswer answer;
            answer.m_nResult = nAnswer;
            return answer;
        });
        // Answering No and saving must not settle the loss, so three loads in a row have to report
        // the same file and ask once each.
        for (int nRound = 1; nRound <= 3; ++nRound) {
            SCOPED_TRACE(nRound);
            Reopen();
            ASSERT_TRUE(Db().Load());
            const std::vector<SDamagedFile> aDamaged = Db().GetDamagedFiles();
            ASSERT_EQ(aDamaged.size(), 1u);
            EXPECT_EQ(aDamaged[0].m_strPath.ToUtf8(), store.string());
            EXPECT_EQ(aDamaged[0].m_strKeptAs.ToUtf8(), store.string() + ".damaged");
            EXPECT_NE(aDamaged[0].m_strLost.Find(c.pszField), -1);
            EXPECT_EQ(FileMap().GetFile(nLastKey)->GetString(c.pszField), CWString());
            nAsked = 0;
            Db().ReportDamagedFiles();
            EXPECT_EQ(nAsked, 1);
            ASSERT_TRUE(Db().Save(false, false));
        }
        // Both ways follow straight on the third round: the loss is accepted in the library still
        // loaded, or the sound bytes are put on disk for the next load to find.
        if (c.bAccept) {
            nAnswer = IDYES;
            Db().ReportDamagedFiles();
            ASSERT_TRUE(Db().Save(false, false));
        } else {
            DamageWriteBytes(store, strSound);
        }
        SetMessageBoxResponder({});
        // The second round shows that saving after the first doesn't bring the report back.
        for (int nRound = 1; nRound <= 2; ++nRound) {
            SCOPED_TRACE(c.bAccept ? "accepted" : "put back");
            Reopen();
            ASSERT_TRUE(Db().Load());
            EXPECT_TRUE(Db().GetDamagedFiles().empty());
            EXPECT_EQ(FileMap().GetFile(nLastKey)->GetString(c.pszField), c.bAccept ? CWString() : strLastValue);
            ASSERT_TRUE(Db().Save(false, false));
            EXPECT_FALSE(fs::exists(Folder() / "damagedrecords.zrd"));
        }
    }
}

// A library file cut inside its records: no save drops the records not read, nor their values
// in the stores, until the user says yes; a headless run never does.
TEST_F(CLibraryDamageTest, ALibraryFileReadInPartIsWrittenOnlyWhenTheUserAllowsIt)
{
    BuildLibrary();
    const std::string& strBytes = m_mapFiles.at("mediafiles.zrd");
    // Takes off ten whole records and three bytes of the one before them. That one is no longer
    // whole, so 11 are lost and 29 of the 40 are read.
    const std::string strCut = strBytes.substr(0, strBytes.size() - kDamageRecordBytes * 10 - 3);
    DamageWriteBytes(Folder() / "mediafiles.zrd", strCut);
    // With 0 no responder is set. The file was cut once, before the loop, and the first two rounds
    // must leave it as it is for the next; IDYES comes last because it lets the file be rewritten.
    for (const int nAnswer : {0, IDNO, IDYES}) {
        SCOPED_TRACE(nAnswer);
        Reopen();
        ASSERT_TRUE(Db().Load());
        const int nRead = FileMap().GetCount();
        EXPECT_EQ(nRead, kDamageRecords - 11);
        if (nAnswer != 0) {
            SetMessageBoxResponder([nAnswer](const SMessageBoxRequest&) {
                SMessageBoxAnswer answer;
                answer.m_nResult = nAnswer;
                return answer;
            });
        }
        Db().ReportDamagedFiles();
        SetMessageBoxResponder({});
        // Gives the saves something to write, so an untouched file means that it was held back and
        // not that nothing had changed.
        FileMap().GetFile(1)->SetString(u"Genre", u"Changed", true);
        EXPECT_TRUE(Db().Save(false, false));
        (void)Db().Save(true, true);
        Db().Unload(true);
        const bool bAllowed = nAnswer == IDYES;
        // Compared after two saves and the unload, so none of the three may have written the file
        // without leave. With leave the bytes must differ from the cut ones.
        EXPECT_EQ(DamageReadBytes(Folder() / "mediafiles.zrd") == strCut, !bAllowed);
        for (const auto& [strFile, strFileBytes] : m_mapFiles) {
            // Without leave the stores must match the first save byte for byte, because they still
            // hold the values of the 11 unread records. With leave those values may go.
            if (!bAllowed && strFile.starts_with("field ("))
                EXPECT_EQ(DamageReadBytes(Folder() / strFile), strFileBytes) << strFile;
        }
        if (bAllowed) {
            Reopen();
            ASSERT_TRUE(Db().Load());
            EXPECT_TRUE(Db().GetDamagedFiles().empty());
            EXPECT_EQ(FileMap().GetCount(), nRead);
            EXPECT_EQ(FileMap().GetFile(1)->GetString(u"Genre"), CWString(u"Changed"));
        }
    }
}

// The files a killed save leaves beside the library go at the next load; no other file does.
TEST_F(CLibraryDamageTest, TheFilesOfAKilledSaveGoAtTheNextLoad)
{
    BuildLibrary();
    struct SCase {
        const char* szName;
        bool bRemoved;
    };
    // A name is removed if it has something before ".zrd", then perhaps a number in brackets, and
    // ends in ".tmp". The rows that stay each break one part of this: no ".zrd", letters or
    // nothing in the brackets, nothing in front, or another ending.
    const SCase kCases[] = {
        {"mediafiles.zrd.tmp", true},
        {"field (album).zrd (1).tmp", true},
        {"view state (data).zrd.tmp", true},
        {"field (album).zrd (12).tmp", true},
        {"notes.tmp", false},
        {"field (album).zrd (x).tmp", false},
        {".zrd.tmp", false},
        {"mediafiles.zrd.tmp.zrd", false},
        {"field (album).zrd ().tmp", false},
        {"mediafiles.zrd.damaged", false},
    };
    for (const SCase& c : kCases)
        DamageWriteBytes(Folder() / c.szName, "half a save");
    // The name would be removed in the library folder itself, so its survival here shows that the
    // clearing does not go into subfolders.
    fs::create_directories(Folder() / "sub");
    DamageWriteBytes(Folder() / "sub" / "mediafiles.zrd.tmp", "another folder's");
    Reopen();
    ASSERT_TRUE(Db().Load());
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.szName);
        EXPECT_EQ(fs::exists(Folder() / c.szName), !c.bRemoved);
        // The same table checks the name test directly, so a wrong result on disk can be told from
        // a wrong rule.
        EXPECT_EQ(IsSaveTempFileName(CWString::FromUtf8(c.szName).View()), c.bRemoved);
    }
    EXPECT_TRUE(fs::exists(Folder() / "sub" / "mediafiles.zrd.tmp"));
    // The leftovers hold no library data, yet all 40 records must load, so none of them was read
    // in place of a real file.
    EXPECT_EQ(FileMap().GetCount(), kDamageRecords);
}

// The playlists that could be read replace a damaged playlists file only with the user's leave.
TEST_F(CLibraryDamageTest, DamagedPlaylistsAreWrittenOnlyWhenTheUserAllowsIt)
{
    BuildLibrary();
    const std::string& strBytes = m_mapFiles.at("playlistx.zrd");
    const std::string strCut = strBytes.substr(0, strBytes.size() - 3);
    for (const int nAnswer : {IDNO, IDYES}) {
        SCOPED_TRACE(nAnswer == IDYES ? "allowed" : "refused");
        // A round that was allowed rewrites the file, so each answer starts from the saved files
        // and the same cut.
        RestoreFiles();
        DamageWriteBytes(Folder() / "playlistx.zrd", strCut);
        Reopen();
        ASSERT_TRUE(Db().Load());
        // The number is taken from the load instead of being worked out, as the later check only
        // needs the playlists read now to be the ones written.
        const int nRead = Db().GetPLDB()->GetItems().GetCount();
        int nAsked = 0;
        SetMessageBoxResponder([&nAsked, nAnswer](const SMessageBoxRequest& request) {
            nAsked += request.m_nButtonSet == MB_YESNO ? 1 : 0;
            SMessageBoxAnswer answer;
            answer.m_nResult = nAnswer;
            return answer;
        });
        Db().ReportDamagedFiles();
        SetMessageBoxResponder({});
        EXPECT_EQ(nAsked, 1);
        // Holding back the playlists file does not count as a failed save, so the result is true
        // for both answers.
        EXPECT_TRUE(Db().Save(false, false));
        const std::string strAfter = DamageReadBytes(Folder() / "playlistx.zrd");
        EXPECT_EQ(strAfter == strCut, nAnswer == IDNO);
        EXPECT_EQ(DamageReadBytes(Folder() / "playlistx.zrd.damaged"), strCut);
        if (nAnswer == IDYES) {
            Reopen();
            ASSERT_TRUE(Db().Load());
            EXPECT_TRUE(Db().GetDamagedFiles().empty());
            // Loading what was written gives the same number as the damaged file did: with leave,
            // the playlists that were read have become the whole file.
            EXPECT_EQ(Db().GetPLDB()->GetItems().GetCount(), nRead);
        }
    }
}

} // namespace
