// Tags written as other programs read them, through the tag save queue, in the eight formats
// users have most (MP3, FLAC, M4A, Ogg Vorbis, Opus, WMA, APE, WavPack): files carrying the
// forms other programs write beside TagLib's (aliases, other letter cases, an iTunes gap
// comment), one field edited, every raw frame, atom, attribute or item read back by TagLib;
// a rating of one to five stars in each format's own form; writes that fail leave the file as
// it was and say why; a bare ".id3" tag is read.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "library/fields/FieldArray.h"
#include "library/media/TaggedFileTest.h"
#include "library/storage/MediaDatabase.h"
#include "support/AudioFixtures.h"
#include "support/GeneratedTags.h"
#include "support/TagFixtures.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/MessageBox.h"

namespace {

namespace fs = std::filesystem;
using CRawItems = std::map<std::string, std::string>;

// The order matters, because tests below take FLAC as kFormats[1] and WMA as kFormats[5]. APE has
// no encoder strings since NewFile writes its bytes directly.
const SAudioFormat kFormats[] = {
    {"mp3", "lamemp3enc ! id3v2mux", "lamemp3enc id3v2mux"},
    {"flac", "flacenc", "flacenc"},
    {"m4a", "avenc_aac ! mp4mux", "avenc_aac mp4mux"},
    {"ogg", "vorbisenc ! oggmux", "vorbisenc oggmux"},
    {"opus", "opusenc ! oggmux", "opusenc oggmux"},
    {"wma", "avenc_wmav2 ! asfmux", "avenc_wmav2 asfmux"},
    {"ape", "", ""},
    {"wv", "wavpackenc", "wavpackenc"},
};

// Each value unlike the others, so that an item is known by what it holds.
CTagKeyValues BaseTags(const SAudioFormat& format)
{
    CTagKeyValues aKeys = {
        {"TITLE", {"Title T"}},
        {"ARTIST", {"Artist A"}},
        {"ALBUM", {"Album B"}},
        {"GENRE", {"Jazz"}},
        {"DATE", {"2001"}},
        {"COMMENT", {"A comment"}},
        {"LABEL", {"Label"}},
        {"COMPOSER", {"Composer C"}},
        {"BPM", {"120"}},
        {"TRACKNUMBER", {"3"}},
        {"COPYRIGHT", {"(c) Someone"}},
        {"ALBUMARTIST", {"Band D"}},
        {"DISCNUMBER", {"1"}},
        {"LYRICIST", {"Lyricist L"}},
        {"CONDUCTOR", {"Conductor K"}},
        {"LYRICS", {"La la la"}},
        {"BAND", {"Band Q"}},
        {"KEYWORDS", {"Keyword W"}},
        {"ORCHESTRA", {"Orchestra O"}},
        {"CATALOGNUMBER", {"CAT-77"}},
    };
    // ASF's grouping comes with the other programs' forms.
    if (std::string_view(format.m_pszExtension) != "wma")
        aKeys.push_back({"GROUPING", {"Group"}});
    return aKeys;
}

// One edit of the table: the field is set to m_pszTyped, and only raw items that held m_pszOld may
// change.
struct SEdit {
    const char16_t* m_pszField;
    // Has to match the fixture's value in full, as it is compared with whole property values as
    // well as searched for in raw items. Null means that the fixture holds no such value, so the
    // edit may add an item.
    const char* m_pszOld; // the text the fixture holds it as
    // Also the text expected when the field is read back, so it must be written the way the field
    // shows it.
    const char16_t* m_pszTyped;
};

const SEdit kEdits[] = {
    {u"Name", "Title T", u"New Title"},
    {u"Artist", "Artist A", u"Other Artist"},
    {u"Album", "Album B", u"Other Album"},
    {u"Genre", "Jazz", u"Blues"},
    {u"Date", "2001", u"2019"},
    {u"Comment", "A comment", u"Another comment"},
    {u"Publisher", "Label", u"Other Label"},
    {u"Grouping", "Group", u"Other Group"},
    {u"Composer", "Composer C", u"Other Composer"},
    {u"BPM", "120", u"128"},
    {u"Track #", "3", u"4"},
    {u"Copyright", "(c) Someone", u"(c) Another"},
    {u"Album Artist", "Band D", u"Other Band"},
    {u"Disc #", "1", u"2"},
    {u"Lyricist", "Lyricist L", u"Other Lyricist"},
    {u"Conductor", "Conductor K", u"Other Conductor"},
    {u"Lyrics", "La la la", u"Lo lo"},
    {u"Band", "Band Q", u"Other Band Q"},
    {u"Keywords", "Keyword W", u"Other Keyword"},
    {u"Orchestra", "Orchestra O", u"Other Orchestra"},
    {u"Catalog #", "CAT-77", u"CAT-78"},
    {u"Rating", nullptr, u"4"},
};

// The item each format keeps a rating in, as its raw name.
bool IsRatingItem(const std::string& strName)
{
    // POPM is matched by its beginning because the owner's name follows the colon, as in
    // "POPM:Windows Media Player 9 Series". The others are whole names, and case counts: "RATING"
    // and "Rating" are separate spellings.
    return strName.starts_with("POPM:") || strName == "rate" || strName == "WM/SharedUserRating" ||
           strName == "RATING" || strName == "Rating";
}

CWString PathText(const fs::path& path)
{
    return CWString::FromUtf8(path.string());
}

std::string FileBytes(const fs::path& path)
{
    // Binary mode keeps each byte as stored, which the before and after comparisons rely on. A
    // file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Describe(const CRawItems& items)
{
    // Lists the names without their values, for failure messages.
    std::string str;
    for (const auto& [strName, strValue] : items)
        str += strName + "; ";
    return str;
}

// Adds to the tagged file fixture a record of the message boxes shown, and helpers that make a
// file, import it, edit it through the queue and read it back from disk.
class TagWritesOthersReadTest : public CTaggedFileTest {
protected:
    void SetUp() override
    {
        CTaggedFileTest::SetUp();
        Db().SetMergeBuiltInFields(true);
        ASSERT_TRUE(Db().Load());
        // Each box is answered at once with a default answer, so no test waits for a user. The
        // text is stored under the lock because a box may come from another thread than the one
        // that searches the list.
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            std::lock_guard lock(m_mutex);
            m_aBoxes.push_back(request.m_strText);
            return SMessageBoxAnswer{};
        });
    }
    void TearDown() override
    {
        // The base class is torn down first, so a box raised meanwhile still finds the responder.
        // It must be gone before the fixture is, because its lambda holds this.
        CTaggedFileTest::TearDown();
        SetMessageBoxResponder({});
    }

    // A fresh file of the format with the base tags and the other programs' forms; empty with
    // the reason when it cannot be made.
    static fs::path NewFile(const SAudioFormat& format, const std::string& strName, std::string& strWhyNot)
    {
        const fs::path path = s_folder / (strName + "." + format.m_pszExtension);
        // Needs no GStreamer, so APE is tested even where no encoder is installed.
        if (std::string_view(format.m_pszExtension) == "ape") {
            std::ofstream(path, std::ios::binary) << ApeFileBytes();
        } else {
            const std::string strMissing = MissingGstElement(format);
            if (!strMissing.empty()) {
                strWhyNot = "GStreamer element " + strMissing + " is missing";
                return {};
            }
            if (!MakeAudioFile(s_folder, format)) {
                strWhyNot = "gst-launch-1.0 failed";
                return {};
            }
            // MakeAudioFile leaves its result as "tone." plus the extension. Tagging a copy keeps
            // that file untagged for the tests that start from it, and overwriting allows a name
            // to be used again.
            fs::copy_file(s_folder / (std::string("tone.") + format.m_pszExtension), path,
                          fs::copy_options::overwrite_existing);
        }
        // The base tags go in first and the other programs' forms are added beside them; if the
        // first step fails, the second is not tried.
        if (!WriteTagLibProperties(path, BaseTags(format)) || !AddOtherProgramsForms(path)) {
            strWhyNot = "TagLib could not tag it";
            return {};
        }
        return path;
    }

    CMediaFile* Import(const fs::path& path)
    {
        // A null result means that the library did not take the file, so callers assert on the
        // record before they edit it.
        if (!MFDB().AddFile(PathText(path), nullptr, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew, 0, 0,
                            0, false))
            return nullptr;
        return MFDB().FindFile(PathText(path), 0xFFFFFFFF);
    }

    void Edit(CMediaFile* pRecord, const CWString& strField, const CWString& strTyped)
    {
        // A failed ASSERT here leaves only this helper, not the test that called it; the test goes
        // on and its own checks then fail too.
        ASSERT_TRUE(pRecord->SetFromEditValue(strField, strTyped, true));
        // The edit reaches the file through the queue, so the flush has to come before anything
        // reads the file.
        ASSERT_TRUE(FileMap().FlushPendingTagWrites(true, 1));
        MSG msg;
        // PeekMessageW returns at once when nothing waits, so the loop handles what the save
        // posted to this thread and then ends.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    static CWString ReadField(const fs::path& path, const CWString& strField)
    {
        // A new reader is opened on the path for each call, so the value comes from the file and
        // not from the record just edited.
        CAnalyzerHelper reader(PathText(path));
        // The marker differs from an empty value, so a test that expects a cleared field fails on
        // a file that cannot be opened.
        return reader.Open(false) ? reader.GetInfoString(strField) : CWString(u"<unreadable>");
    }

    bool BoxesMention(const CWString& strText)
    {
        std::lock_guard lock(m_mutex);
        for (const std::u16string& strBox : m_aBoxes) {
            // A part of the box's text is enough. Boxes of earlier edits in the same test stay in
            // the list, so the text looked for should name both file and field.
            if (strBox.find(strText.View()) != std::u16string::npos)
                return true;
        }
        return false;
    }

    // Guards m_aBoxes, which the responder fills and BoxesMention reads.
    std::mutex m_mutex;
    std::vector<std::u16string> m_aBoxes;
};

TEST_F(TagWritesOthersReadTest, AnEditChangesTheItemsOfItsFieldAloneInEveryFormat)
{
    // Counts the formats for which a file could be made for each edit; the test is skipped only
    // when there is none.
    int nFormats = 0;
    for (const SAudioFormat& format : kFormats) {
        SCOPED_TRACE(format.m_pszExtension);
        std::string strWhyNot;
        bool bMade = true;
        for (const SEdit& edit : kEdits) {
            SCOPED_TRACE(CWString(edit.m_pszField).ToUtf8());
            // Five letters of the field make the name, so Album and Album Artist share a path, as
            // do Lyricist and Lyrics. NewFile replaces the file each time, so no edit starts from
            // the result of another.
            const fs::path path = NewFile(format, "edit " + CWString(edit.m_pszField).ToUtf8().substr(0, 5), strWhyNot);
            if (path.empty()) {
                std::cout << "[ SKIPPED  ] " << format.m_pszExtension << ": " << strWhyNot << "\n";
                bMade = false;
                // What stops one file from being made concerns the format, not the field, so the
                // other edits are not tried.
                break;
            }
            // Both snapshots are taken before the import, so a change made by importing would show
            // up as well as one made by the edit.
            const CRawItems before = ReadRawTagItems(path);
            const auto beforeKeys = ReadAllTagLibProperties(path);
            CMediaFile* pRecord = Import(path);
            ASSERT_NE(pRecord, nullptr);

            Edit(pRecord, edit.m_pszField, edit.m_pszTyped);

            EXPECT_EQ(ReadField(path, edit.m_pszField), CWString(edit.m_pszTyped));
            const CRawItems after = ReadRawTagItems(path);
            std::set<std::string> changed;
            // This pass finds items that were lost and gathers those whose value differs; the next
            // one finds items that were added. Together they cover each name on either side.
            for (const auto& [strName, strValue] : before) {
                if (!after.count(strName))
                    ADD_FAILURE() << "lost " << strName << " after: " << Describe(after);
                else if (after.at(strName) != strValue)
                    changed.insert(strName);
            }
            for (const auto& [strName, strValue] : after) {
                // Only the rating edit may add an item, and only one under a rating name, since
                // the fixture starts without a rating.
                if (!before.count(strName) && !(edit.m_pszOld == nullptr && IsRatingItem(strName)))
                    ADD_FAILURE() << "added " << strName << " before: " << Describe(before);
            }
            EXPECT_TRUE(!changed.empty() || edit.m_pszOld == nullptr || after.size() > before.size());
            for (const std::string& strName : changed) {
                // The old text is searched for inside the raw value, which may hold more than the
                // text. For the title, an item may change only if it held "Title T"; a changed
                // artist item would fail here. A rating has no old text, so the item's name
                // decides.
                EXPECT_TRUE(edit.m_pszOld ? before.at(strName).find(edit.m_pszOld) != std::string::npos
                                          : IsRatingItem(strName))
                    << strName << " changed: " << before.at(strName) << " -> " << after.at(strName);
            }
            // Every key that held the value, under any of its names, holds the new one.
            const auto afterKeys = ReadAllTagLibProperties(path);
            for (const auto& [strKey, aValues] : beforeKeys) {
                // Only keys whose whole value was the old text are checked, so a key with several
                // values is passed over, as is one that is gone afterwards.
                if (edit.m_pszOld && aValues == std::vector<std::string>{edit.m_pszOld} && afterKeys.count(strKey))
                    EXPECT_NE(afterKeys.at(strKey), aValues) << strKey << " kept the old value";
            }
        }
        nFormats += bMade ? 1 : 0;
    }
    if (nFormats == 0)
        GTEST_SKIP() << "no audio file could be made";
}

TEST_F(TagWritesOthersReadTest, ARatingOfOneToFiveStarsIsWrittenInEachFormatsOwnForm)
{
    // The stored form of each star count, by the item's raw name.
    const std::map<std::string, std::vector<std::string>> kForms = {
        {"rate", {"20", "40", "60", "80", "100"}},
        {"WM/SharedUserRating", {"dword 1", "dword 25", "dword 50", "dword 75", "dword 99"}},
        {"RATING", {"20", "40", "60", "80", "100"}},
        {"Rating", {"20", "40", "60", "80", "100"}},
    };
    // Indexed by stars less one: three stars are expected as kPopm[2], which is 128.
    const unsigned char kPopm[] = {1, 64, 128, 196, 255};
    int nFormats = 0;
    for (const SAudioFormat& format : kFormats) {
        SCOPED_TRACE(format.m_pszExtension);
        std::string strWhyNot;
        const fs::path path = NewFile(format, "rating", strWhyNot);
        if (path.empty()) {
            std::cout << "[ SKIPPED  ] " << format.m_pszExtension << ": " << strWhyNot << "\n";
            continue;
        }
        ++nFormats;
        CMediaFile* pRecord = Import(path);
        ASSERT_NE(pRecord, nullptr);
        // The same file goes through all five ratings, so each save has to replace the one before
        // it.
        for (int nStars = 1; nStars <= 5; ++nStars) {
            SCOPED_TRACE(nStars);
            Edit(pRecord, u"Rating", CWString::FormatNew(u"%d", nStars));
            EXPECT_EQ(ReadField(path, u"Rating"), CWString::FormatNew(u"%d", nStars));
            int nForms = 0;
            for (const auto& [strName, strValue] : ReadRawTagItems(path)) {
                if (strName == "POPM:Windows Media Player 9 Series") {
                    ++nForms;
                    // The zero is added as a character because a literal would end at it.
                    // Searching for it together with the name finds the end of the frame's owner
                    // text.
                    const size_t nEmail = strValue.find(std::string("Series") + '\0');
                    ASSERT_NE(nEmail, std::string::npos);
                    // "Series" and its zero take seven bytes, so the rating byte is at nEmail + 7.
                    // Without the cast, a signed char would turn 196 into -60 and the comparison
                    // would fail.
                    EXPECT_EQ(static_cast<unsigned char>(strValue[nEmail + 7]), kPopm[nStars - 1]);
                } else if (kForms.count(strName)) {
                    ++nForms;
                    EXPECT_EQ(strValue, kForms.at(strName)[nStars - 1]) << strName;
                }
            }
            // Exactly one item may hold the rating: 0 means that it was not written in a known
            // form, 2 that it was written twice.
            EXPECT_EQ(nForms, 1) << Describe(ReadRawTagItems(path));
        }
        // An empty value takes the rating away. Three stars are then set again, so that the "0"
        // below has something to remove.
        Edit(pRecord, u"Rating", u"");
        EXPECT_EQ(ReadField(path, u"Rating"), CWString());
        // A rating of no stars from a caller of the tag writer is none as well.
        Edit(pRecord, u"Rating", u"3");
        // Goes straight to the tag writer, past the record and the queue.
        CAnalyzerHelper writer(PathText(path));
        ASSERT_TRUE(writer.Open(false));
        writer.GetInfo()->SetInfoString(u"Rating", u"0");
        EXPECT_TRUE(writer.SaveInfo());
        EXPECT_EQ(ReadField(path, u"Rating"), CWString());
    }
    if (nFormats == 0)
        GTEST_SKIP() << "no audio file could be made";
}

TEST_F(TagWritesOthersReadTest, AWriteThatFailsLeavesTheFileAsItWasAndSaysWhy)
{
    std::string strWhyNot;
    const fs::path wma = NewFile(kFormats[5], "refused", strWhyNot);
    const fs::path flac = NewFile(kFormats[1], "read only", strWhyNot);
    if (wma.empty() || flac.empty())
        GTEST_SKIP() << strWhyNot;

    // An ASF title holds at most 65,535 bytes; a field that no tag holds.
    const std::string strWma = FileBytes(wma);
    CMediaFile* pRecord = Import(wma);
    ASSERT_NE(pRecord, nullptr);
    // 40,000 characters of two bytes each make 80,000 bytes, well above the limit of 65,535.
    Edit(pRecord, u"Name", CWString(std::u16string(40000, u'x')));
    EXPECT_EQ(FileBytes(wma), strWma);
    EXPECT_TRUE(BoxesMention(u"Tagging error: " + PathText(wma) + u" (the file's tags cannot hold Name)"));
    CLibraryField* pTagLine = Fields().FindField(u"Tag Line");
    ASSERT_NE(pTagLine, nullptr);
    // Marks the field as kept in tags, so that editing it asks for a tag write, which then has
    // nowhere to put the value.
    pTagLine->m_bSavedInTag = true;
    CMediaFile* pFlacRecord = Import(flac);
    ASSERT_NE(pFlacRecord, nullptr);
    const std::string strFlacBefore = FileBytes(flac);
    Edit(pFlacRecord, u"Tag Line", u"Nowhere to go");
    EXPECT_EQ(FileBytes(flac), strFlacBefore);
    EXPECT_TRUE(BoxesMention(u"Tagging error: " + PathText(flac) + u" (the file's tags cannot hold Tag Line)"));
    pTagLine->m_bSavedInTag = false;

    // The tag writer itself, for a file the queue did not look at first.
    const std::string strFlac = FileBytes(flac);
    fs::permissions(flac, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    CAnalyzerHelper writer(PathText(flac));
    // Opening still succeeds because reading needs no write permission; the refusal is expected
    // from SaveInfo, with its reason in GetSaveError.
    ASSERT_TRUE(writer.Open(false));
    writer.GetInfo()->SetInfoString(u"Name", u"Never Written");
    EXPECT_FALSE(writer.SaveInfo());
    EXPECT_EQ(writer.GetInfo()->GetSaveError(), CWString(u"the file is read-only"));
    EXPECT_EQ(FileBytes(flac), strFlac);

    // The values the file has already: nothing to save.
    fs::permissions(flac, fs::perms::owner_write, fs::perm_options::add);
    const auto timeBefore = fs::last_write_time(flac);
    CAnalyzerHelper again(PathText(flac));
    ASSERT_TRUE(again.Open(false));
    again.GetInfo()->SetInfoString(u"Name", u"Title T");
    EXPECT_TRUE(again.SaveInfo());
    EXPECT_EQ(FileBytes(flac), strFlac);
    // Equal bytes alone would also result from writing the same content again; the unchanged time
    // shows that the file was not written.
    EXPECT_EQ(fs::last_write_time(flac), timeBefore);
}

// The stored lengths of the five fields of an ASF file's content description (title, author,
// copyright, description, rating); all 0 without one.
std::vector<int> AsfContentFieldLengths(const fs::path& path)
{
    const std::string strBytes = FileBytes(path);
    // The length is passed because the bytes include zeros, at the first of which a plain literal
    // would end.
    const std::string strGuid("\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
    const size_t nAt = strBytes.find(strGuid);
    std::vector<int> anLengths(5, 0);
    // The object starts with a 16-byte identifier and an 8-byte size, so the five lengths of two
    // bytes each begin at offset 24. The bound asks for both bytes of a length before reading
    // them: the last, at i = 4, needs 34 bytes from nAt.
    for (size_t i = 0; nAt != std::string::npos && i < 5 && nAt + 26 + 2 * i <= strBytes.size(); ++i)
        anLengths[i] = static_cast<unsigned char>(strBytes[nAt + 24 + 2 * i]) |
                       static_cast<unsigned char>(strBytes[nAt + 25 + 2 * i]) << 8;
    return anLengths;
}

// Other tag readers show an empty content field as a field: a file gets none it did not have.
TEST_F(TagWritesOthersReadTest, AWmaFileGetsNoEmptyContentFields)
{
    const SAudioFormat& wma = kFormats[5];
    const std::string strMissing = MissingGstElement(wma);
    if (!strMissing.empty())
        GTEST_SKIP() << "GStreamer element " << strMissing << " is missing";
    ASSERT_TRUE(MakeAudioFile(s_folder, wma));
    const fs::path path = s_folder / "untagged.wma";
    fs::copy_file(s_folder / "tone.wma", path, fs::copy_options::overwrite_existing);
    // The starting point has to be a file without these fields, or the checks after the edits
    // would prove nothing.
    ASSERT_EQ(AsfContentFieldLengths(path), (std::vector<int>{0, 0, 0, 0, 0})) << "the muxer writes none";
    CMediaFile* pRecord = Import(path);
    ASSERT_NE(pRecord, nullptr);

    // The genre is not one of the five fields, so saving it must leave all their lengths at 0.
    Edit(pRecord, u"Genre", u"Jazz");
    EXPECT_EQ(AsfContentFieldLengths(path), (std::vector<int>{0, 0, 0, 0, 0}));
    Edit(pRecord, u"Name", u"Title");
    // "Title" and its closing zero are six characters of two bytes, hence 12; the other four
    // lengths stay 0.
    EXPECT_EQ(AsfContentFieldLengths(path), (std::vector<int>{12, 0, 0, 0, 0})) << "the title and its end";
    EXPECT_EQ(ReadField(path, u"Name"), CWString(u"Title"));
    EXPECT_EQ(ReadField(path, u"Genre"), CWString(u"Jazz"));
    EXPECT_EQ(ReadRawTagItems(path).at("Content Title"), "Title");
}

// Pictures as players store them, all in the metadata library object: an edit of another
// field keeps them in their order, a small one before or after one too large for the extended
// content description.
TEST_F(TagWritesOthersReadTest, AWmaFileKeepsItsPicturesInTheirOrder)
{
    const SAudioFormat& wma = kFormats[5];
    const std::string strMissing = MissingGstElement(wma);
    if (!strMissing.empty())
        GTEST_SKIP() << "GStreamer element " << strMissing << " is missing";
    ASSERT_TRUE(MakeAudioFile(s_folder, wma));
    const fs::path path = s_folder / "pictures.wma";
    fs::copy_file(s_folder / "tone.wma", path, fs::copy_options::overwrite_existing);
    std::string strLarge = "\xFF\xD8\xFF\xE0large";
    // Grows the picture to exactly 70,000 bytes, more than a 16-bit length can tell. As 7 is odd,
    // the added bytes run through all 256 values, zero included.
    for (size_t i = 0; strLarge.size() < 70000; ++i)
        strLarge += static_cast<char>(i * 7);
    const std::string strSmall = "\xFF\xD8\xFF\xE0small";
    // Both orders are tried, so a save that sorted pictures by size or put the large ones last
    // would fail in one of them.
    for (const auto& aPictures : {std::vector<std::string>{strLarge, strSmall}, {strSmall, strLarge}}) {
        SCOPED_TRACE(aPictures.front().size());
        // The first picture's size tells the two files apart: "pictures 70000.wma" and "pictures
        // 9.wma".
        const fs::path path = s_folder / ("pictures " + std::to_string(aPictures.front().size()) + ".wma");
        fs::copy_file(s_folder / "tone.wma", path, fs::copy_options::overwrite_existing);
        ASSERT_TRUE(WriteAsfLibraryPictures(path, aPictures));
        // Compared inside ASSERT_TRUE, so a failure does not print the pictures' bytes. It also
        // makes sure that the pictures were there in this order before the edit.
        ASSERT_TRUE(ReadTagLibPictures(path) == aPictures);
        CMediaFile* pRecord = Import(path);
        ASSERT_NE(pRecord, nullptr);

        Edit(pRecord, u"Genre", u"Jazz");
        EXPECT_EQ(ReadField(path, u"Genre"), CWString(u"Jazz"));
        // No edit here touches the publisher, so its value has to come through the save unchanged.
        EXPECT_EQ(ReadField(path, u"Publisher"), CWString(u"Pictures"));
        EXPECT_TRUE(ReadTagLibPictures(path) == aPictures);
        // The second edit starts from a file that the first one already rewrote, so the order has
        // to survive repeated saves.
        Edit(pRecord, u"Name", u"Again");
        EXPECT_EQ(ReadField(path, u"Name"), CWString(u"Again"));
        EXPECT_TRUE(ReadTagLibPictures(path) == aPictures);
    }
}

// A WAV file that another program tagged in its RIFF INFO list alone: the list follows the edit,
// for the programs that read nothing else.
TEST_F(TagWritesOthersReadTest, AWavFilesInfoListFollowsAnEdit)
{
    // WAV is not in kFormats, so the loops above do not cover it and the test describes the format
    // itself.
    const SAudioFormat wav = {"wav", "wavenc", "wavenc"};
    const std::string strMissing = MissingGstElement(wav);
    if (!strMissing.empty())
        GTEST_SKIP() << "GStreamer element " << strMissing << " is missing";
    ASSERT_TRUE(MakeAudioFile(s_folder, wav));
    const fs::path path = s_folder / "info.wav";
    fs::copy_file(s_folder / "tone.wav", path, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(WriteWavInfoTitle(path, "Info Title"));
    CMediaFile* pRecord = Import(path);
    ASSERT_NE(pRecord, nullptr);
    // Shows that the import took the title from the INFO list, the only place where this test put
    // it.
    ASSERT_EQ(pRecord->GetString(u"Name"), CWString(u"Info Title"));

    Edit(pRecord, u"Name", u"New Title");
    // Reads the list itself, while the next check goes through the analyzer; both must give the
    // new title, or programs would disagree about the file.
    EXPECT_EQ(ReadWavInfoTitle(path), "New Title");
    EXPECT_EQ(ReadField(path, u"Name"), CWString(u"New Title"));
}

TEST_F(TagWritesOthersReadTest, ABareId3TagFileIsReadAsMpeg)
{
    // Nothing has to be encoded here, so this test runs without GStreamer; the tag is read
    // straight from the file, with no import.
    const fs::path path = s_folder / "bare.id3";
    ASSERT_TRUE(WriteBareId3v2Tag(path, "Bare Title"));
    EXPECT_EQ(ReadField(path, u"Name"), CWString(u"Bare Title"));
}

} // namespace
