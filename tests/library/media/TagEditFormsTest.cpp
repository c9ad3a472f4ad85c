// A user's edit of one field, saved through the tag save queue, changes that one tag of the
// file and no other, in every format the tag writer takes: files made with every standard tag
// (audio by GStreamer, tags by TagLib; APE, and AIFF where GStreamer has no muxer for it, byte
// by byte), one field edited in the library, every tag read back by TagLib. Also a library
// whose records were read before the file got more tags, the forms a written value keeps (a
// year, a date, a padded track number), and an APE tag holding both a date and a year.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "library/fields/FieldArray.h"
#include "library/media/TaggedFileTest.h"
#include "library/storage/MediaDatabase.h"
#include "support/AudioFixtures.h"
#include "support/GeneratedTags.h"
#include "support/TagFixtures.h"
#include "system/tools/AnalyzerHelper.h"

namespace {

namespace fs = std::filesystem;
using CTagDump = std::map<std::string, std::vector<std::string>>;

struct SEditFormat {
    const char* m_pszName;
    const char* m_pszExtension;
    bool m_bId3v23 = false; // the MP3's tag saved again as ID3v2.3
};

const SEditFormat kEditFormats[] = {
    {"mp3 ID3v2.4", "mp3"}, {"mp3 ID3v2.3", "mp3", true},
    {"flac", "flac"},       {"ogg", "ogg"},
    {"opus", "opus"},       {"m4a", "m4a"},
    {"wv", "wv"},           {"ape", "ape"},
    {"wav", "wav"},         {"aiff", "aiff"},
};

const SAudioFormat kWavPack = {"wv", "wavpackenc", "wavpackenc"};

// One field edited as a user types it, and the tag key it goes to.
struct SFieldEdit {
    const char16_t* m_pszField;
    const char* m_pszKey;
    const char16_t* m_pszTyped;
    const char16_t* m_pszRead; // what the file's tag then reads as
};

// Every standard tag: the mapping cases' values, with forms that a rewrite would spoil: a year
// alone, a padded track number with its total, a peak of more digits than the library keeps.
CTagKeyValues StandardTags()
{
    CTagKeyValues aKeys;
    for (const STagFieldCase& c : TagFieldCases())
        aKeys.emplace_back(c.m_pszKey, c.m_aTag);
    for (auto& [strKey, aValues] : aKeys) {
        if (strKey == "TRACKNUMBER")
            aValues = {"02/03"};
        else if (strKey == "REPLAYGAIN_TRACK_PEAK")
            aValues = {"0.987654321"};
    }
    aKeys.emplace_back("DATE", std::vector<std::string>{"2001"});
    return aKeys;
}

// Every field the standard tags fill, each edited on its own.
std::vector<SFieldEdit> FieldEdits()
{
    std::vector<SFieldEdit> aEdits;
    for (const STagFieldCase& c : TagFieldCases()) {
        // The library works the album gain out from the album's tracks.
        if (std::u16string_view(c.m_pszField) == u"Album Gain")
            continue;
        // The padded track number stays padded.
        const bool bTrack = std::string_view(c.m_pszKey) == "TRACKNUMBER";
        aEdits.push_back({c.m_pszField, c.m_pszKey, c.m_pszEdited, bTrack ? u"04" : c.m_pszEdited});
    }
    aEdits.push_back({u"Date", "DATE", u"2019", u"2019"});
    return aEdits;
}

CWString FilePathText(const fs::path& path)
{
    return CWString::FromUtf8(path.string());
}

CWString ReadFieldOf(const fs::path& path, const CWString& strField)
{
    CAnalyzerHelper reader(FilePathText(path));
    return reader.Open(false) ? reader.GetInfoString(strField) : CWString(u"<unreadable>");
}

// Every key whose values differ between the two readings.
std::vector<std::string> ChangedKeys(const CTagDump& before, const CTagDump& after)
{
    std::vector<std::string> aKeys;
    for (const auto& [strKey, aValues] : before) {
        const auto it = after.find(strKey);
        if (it == after.end() || it->second != aValues)
            aKeys.push_back(strKey);
    }
    for (const auto& [strKey, aValues] : after) {
        if (!before.count(strKey))
            aKeys.push_back(strKey);
    }
    return aKeys;
}

std::string Describe(const CTagDump& dump, const std::string& strKey)
{
    const auto it = dump.find(strKey);
    if (it == dump.end())
        return "<none>";
    std::string str;
    for (const std::string& strValue : it->second)
        str += (str.empty() ? "" : " | ") + strValue;
    return str;
}

class TagEditFormsTest : public CTaggedFileTest {
protected:
    void SetUp() override
    {
        CTaggedFileTest::SetUp();
        Db().SetMergeBuiltInFields(true);
        ASSERT_TRUE(Db().Load());
        // A field a new library does not save in tags: a library that asks for it gets it.
        CLibraryField* pOriginalTitle = Fields().FindField(u"Original Title");
        ASSERT_NE(pOriginalTitle, nullptr);
        pOriginalTitle->m_bSavedInTag = true;
    }

    // A fresh untagged file of the format; empty with the reason when it cannot be made.
    static fs::path NewFile(const SEditFormat& format, const std::string& strName, std::string& strWhyNot)
    {
        const fs::path path = s_folder / (strName + "." + format.m_pszExtension);
        if (std::string_view(format.m_pszExtension) == "ape") {
            std::ofstream(path, std::ios::binary) << ApeFileBytes();
            return path;
        }
        const SAudioFormat* pAudio = &kWavPack;
        for (const SAudioFormat& audio : TaggedAudioFormats()) {
            if (std::string_view(audio.m_pszExtension) == format.m_pszExtension)
                pAudio = &audio;
        }
        const std::string strMissing = MissingGstElement(*pAudio);
        if (!strMissing.empty() && std::string_view(format.m_pszExtension) == "aiff") {
            std::ofstream(path, std::ios::binary) << AiffFileBytes();
            return path;
        }
        if (!strMissing.empty()) {
            strWhyNot = "GStreamer element " + strMissing + " is missing";
            return {};
        }
        if (!MakeAudioFile(s_folder, *pAudio)) {
            strWhyNot = "gst-launch-1.0 failed";
            return {};
        }
        fs::copy_file(s_folder / (std::string("tone.") + format.m_pszExtension), path,
                      fs::copy_options::overwrite_existing);
        return path;
    }

    // Tags the file through TagLib in the format's own way.
    static bool TagFile(const SEditFormat& format, const fs::path& path, const CTagKeyValues& aKeys)
    {
        return WriteTagLibProperties(path, aKeys) && (!format.m_bId3v23 || SaveAsId3v23(path));
    }

    CMediaFile* Import(const fs::path& path)
    {
        if (!MFDB().AddFile(FilePathText(path), nullptr, kSavedInLibrary, kListModeAppend, false, true, kAnalyzeNew, 0,
                            0, 0, false))
            return nullptr;
        return MFDB().FindFile(FilePathText(path), 0xFFFFFFFF);
    }

    // The user's edit, saved into the file.
    void Edit(CMediaFile* pRecord, const CWString& strField, const CWString& strTyped)
    {
        ASSERT_TRUE(pRecord->SetFromEditValue(strField, strTyped, true));
        ASSERT_TRUE(FileMap().FlushPendingTagWrites(true, 1));
    }
};

TEST_F(TagEditFormsTest, AnEditOfOneFieldChangesThatTagAloneInEveryFormat)
{
    int nFormats = 0;
    for (const SEditFormat& format : kEditFormats) {
        SCOPED_TRACE(format.m_pszName);
        bool bMade = true;
        for (const SFieldEdit& edit : FieldEdits()) {
            SCOPED_TRACE(edit.m_pszKey);
            std::string strWhyNot;
            const fs::path path = NewFile(format, std::string(format.m_pszName) + " " + edit.m_pszKey, strWhyNot);
            if (path.empty()) {
                std::cout << "[ SKIPPED  ] " << format.m_pszName << ": " << strWhyNot << "\n";
                bMade = false;
                break;
            }
            ASSERT_TRUE(TagFile(format, path, StandardTags()));
            const CTagDump before = ReadAllTagLibProperties(path);
            CMediaFile* pRecord = Import(path);
            ASSERT_NE(pRecord, nullptr);

            Edit(pRecord, edit.m_pszField, edit.m_pszTyped);

            const CTagDump after = ReadAllTagLibProperties(path);
            EXPECT_EQ(ChangedKeys(before, after), std::vector<std::string>{edit.m_pszKey})
                << "the edited tag: " << Describe(before, edit.m_pszKey) << " -> " << Describe(after, edit.m_pszKey)
                << "; the year: " << Describe(before, "DATE") << " -> " << Describe(after, "DATE");
            // MP4 holds the track number as a number.
            const bool bMp4Number = std::string_view(format.m_pszExtension) == "m4a" &&
                                    std::string_view(edit.m_pszKey) == "TRACKNUMBER";
            EXPECT_EQ(ReadFieldOf(path, edit.m_pszField), CWString(bMp4Number ? edit.m_pszTyped : edit.m_pszRead))
                << "read again";
        }
        nFormats += bMade ? 1 : 0;
    }
    if (nFormats == 0)
        GTEST_SKIP() << "no audio file could be made";
}

TEST_F(TagEditFormsTest, ASaveOfRecordsReadBeforeTheFileGotMoreTagsKeepsThoseTags)
{
    // Tags the library never read: written by another program after the import.
    const CTagKeyValues aLater = {{"BPM", {"120"}}, {"GROUPING", {"Group"}}, {"LABEL", {"Label"}}};
    CTagKeyValues aFirst;
    for (const auto& key : StandardTags()) {
        if (std::none_of(aLater.begin(), aLater.end(), [&](const auto& later) { return later.first == key.first; }))
            aFirst.push_back(key);
    }
    std::vector<std::pair<const SEditFormat*, fs::path>> aFiles;
    for (const SEditFormat& format : kEditFormats) {
        std::string strWhyNot;
        const fs::path path = NewFile(format, std::string(format.m_pszName) + " later", strWhyNot);
        if (path.empty()) {
            std::cout << "[ SKIPPED  ] " << format.m_pszName << ": " << strWhyNot << "\n";
            continue;
        }
        ASSERT_TRUE(TagFile(format, path, aFirst)) << format.m_pszName;
        ASSERT_NE(Import(path), nullptr) << format.m_pszName;
        ASSERT_TRUE(TagFile(format, path, aLater)) << format.m_pszName;
        aFiles.emplace_back(&format, path);
    }
    if (aFiles.empty())
        GTEST_SKIP() << "no audio file could be made";
    // The library as a later start finds it.
    ASSERT_TRUE(Db().Save(false, true));
    Reopen();
    ASSERT_TRUE(Db().Load());

    for (const auto& [pFormat, path] : aFiles) {
        SCOPED_TRACE(pFormat->m_pszName);
        const CTagDump before = ReadAllTagLibProperties(path);
        CMediaFile* pRecord = MFDB().FindFile(FilePathText(path), 0xFFFFFFFF);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_TRUE(pRecord->IsFieldEmpty(u"BPM")) << "read before the file had it";

        Edit(pRecord, u"Name", u"New Title");

        const CTagDump after = ReadAllTagLibProperties(path);
        EXPECT_EQ(ChangedKeys(before, after), std::vector<std::string>{"TITLE"});
        for (const auto& [strKey, aValues] : aLater)
            EXPECT_NE(Describe(after, strKey), "<none>") << strKey;
    }
}

TEST_F(TagEditFormsTest, AWrittenValueKeepsTheFormOfTheTag)
{
    struct SCase {
        const char* pszWhy;
        const char* pszKey;
        std::vector<std::string> aTag; // the tag before; empty: none
        const char16_t* pszField;
        const char16_t* pszTyped;
        std::vector<std::string> aWritten;
    };
    const SCase kCases[] = {
        {"a typed year is the year", "DATE", {"2001"}, u"Date", u"2019", {"2019"}},
        {"a year with no tag before is the year", "DATE", {}, u"Date", u"2019", {"2019"}},
        {"a year becomes a date for a day within it", "DATE", {"2001"}, u"Date", u"2003-05-06", {"2003-05-06"}},
        {"a date stays a date", "DATE", {"1965-03-07"}, u"Date", u"1966-04-02", {"1966-04-02"}},
        {"a date stays a date on the first day of a year", "DATE", {"2001-05-06"}, u"Date", u"2002", {"2002-01-01"}},
        {"a padded track number stays padded, with its total", "TRACKNUMBER", {"02/03"}, u"Track #", u"4", {"04/03"}},
    };
    int nFormats = 0;
    for (const SEditFormat& format : kEditFormats) {
        SCOPED_TRACE(format.m_pszName);
        bool bMade = true;
        int nCase = 0;
        for (const SCase& c : kCases) {
            SCOPED_TRACE(c.pszWhy);
            ++nCase;
            // MP4 holds track numbers as numbers, without their text.
            if (std::string_view(format.m_pszExtension) == "m4a" && std::string_view(c.pszKey) == "TRACKNUMBER")
                continue;
            std::string strWhyNot;
            const fs::path path = NewFile(format, std::string(format.m_pszName) + " form " + std::to_string(nCase),
                                          strWhyNot);
            if (path.empty()) {
                std::cout << "[ SKIPPED  ] " << format.m_pszName << ": " << strWhyNot << "\n";
                bMade = false;
                break;
            }
            CTagKeyValues aTags = {{"TITLE", {"Title"}}};
            if (!c.aTag.empty())
                aTags.emplace_back(c.pszKey, c.aTag);
            ASSERT_TRUE(TagFile(format, path, aTags));
            CMediaFile* pRecord = Import(path);
            ASSERT_NE(pRecord, nullptr);

            Edit(pRecord, c.pszField, c.pszTyped);

            EXPECT_EQ(ReadTagLibValues(path, c.pszKey), c.aWritten);
            if (std::string_view(c.pszKey) == "DATE") {
                const CDateTime written = ParseYearOrDate(CWString::FromUtf8(c.aWritten.front()));
                EXPECT_EQ(std::floor(pRecord->GetNumber(u"Date")), std::floor(written.GetValue()))
                    << "the library holds the day the file has";
            }
        }
        nFormats += bMade ? 1 : 0;
    }
    if (nFormats == 0)
        GTEST_SKIP() << "no audio file could be made";
}

TEST_F(TagEditFormsTest, AnApeTagWithADateAndAYearGivesTheDateAndKeepsBoth)
{
    int nFormats = 0;
    for (const SEditFormat& format : kEditFormats) {
        const std::string_view svExtension(format.m_pszExtension);
        if (svExtension != "ape" && svExtension != "wv")
            continue;
        SCOPED_TRACE(format.m_pszName);
        std::string strWhyNot;
        const fs::path path = NewFile(format, std::string(format.m_pszName) + " date and year", strWhyNot);
        if (path.empty()) {
            std::cout << "[ SKIPPED  ] " << format.m_pszName << ": " << strWhyNot << "\n";
            continue;
        }
        ++nFormats;
        ASSERT_TRUE(WriteApeItems(path, {{"Title", {"Title"}}, {"DATE", {"2001-05-06"}}, {"Year", {"2001"}}}));
        CMediaFile* pRecord = Import(path);
        ASSERT_NE(pRecord, nullptr);
        const CDateTime date(pRecord->GetNumber(u"Date"));
        EXPECT_EQ(date.GetYear(), 2001);
        EXPECT_EQ(date.GetMonth(), 5);
        EXPECT_EQ(date.GetDay(), 6);

        const CTagDump before = ReadAllTagLibProperties(path);
        Edit(pRecord, u"Name", u"New Title");
        EXPECT_EQ(ChangedKeys(before, ReadAllTagLibProperties(path)), std::vector<std::string>{"TITLE"})
            << "the date and the year stay";

        Edit(pRecord, u"Date", u"2002-07-08");
        EXPECT_EQ(ReadTagLibValues(path, "DATE"), (std::vector<std::string>{"2002-07-08", "2002"}))
            << "each in its own form";
    }
    if (nFormats == 0)
        GTEST_SKIP() << "no APE file could be made";
}

} // namespace
