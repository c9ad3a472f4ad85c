// The XMLTV guide: times in every legal form and zone (daylight saving included), the import
// into programme records, and the purge of old programmes.

#include <filesystem>
#include <fstream>
#include <map>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVTestSupport.h"
#include "media/tv/XMLTV.h"
#include "system/xml/XmlDocument.h"

namespace {

using XMLTVTest = CTVLibraryTest;

// Each row gives a text and the local time it must read as. A zoned time goes through UTC: 20:00
// at -0500 is 01:00 UTC on the 8th, which is 03:00 in Berlin's summer. A text without a zone is
// taken as local time already.
TEST_F(XMLTVTest, TimesInEveryLegalFormAndZone)
{
    struct SCase {
        const char16_t* szText;
        // A default CDateTime stands for a text that must be refused, such as hour 25 or a zone
        // cut to "+01".
        CDateTime expected;
        const char* szWhy;
    };
    // Berlin: +0100 in April 2009 is daylight saving time (+0200).
    const SCase kCases[] = {
        {u"20090407200000 +0100", Local(2009, 4, 7, 21, 0), "19:00 UTC is 21:00 in Berlin's summer"},
        {u"20090407200000 -0500", Local(2009, 4, 8, 3, 0), "01:00 UTC on the 8th"},
        {u"20090407200000", Local(2009, 4, 7, 20, 0), "no zone: local time unchanged"},
        {u"200904072000 +0000", Local(2009, 4, 7, 22, 0), "without seconds"},
        {u"2009040720", Local(2009, 4, 7, 20, 0), "to the hour"},
        {u"20090407", Local(2009, 4, 7, 0, 0), "a day"},
        {u"20091025003000 +0000", Local(2009, 10, 25, 2, 30), "the night the clocks go back, still summer"},
        {u"20091025013000 +0000", Local(2009, 10, 25, 2, 30), "an hour later, winter: the same wall time"},
        {u"20090230120000", CDateTime(), "30 February"},
        {u"20090407250000", CDateTime(), "hour 25"},
        {u"2009040720000", CDateTime(), "an odd number of digits"},
        {u"20090407200000 +01", CDateTime(), "a cut zone"},
        {u"20010829000500 BST", Local(2001, 8, 29, 1, 5), "British summer time: 23:05 UTC the day before"},
        {u"20090407200000 EST", Local(2009, 4, 8, 3, 0), "a US zone name"},
        {u"20090407200000 CEST", Local(2009, 4, 7, 20, 0), "Berlin's own summer name"},
        {u"20090407200000 UTC", Local(2009, 4, 7, 22, 0), "UTC by name"},
        {u"20090407200000 Nowhere", CDateTime(), "a name that is no zone"},
        {u"tomorrow", CDateTime(), "no time"},
    };
    // The trace puts the row's reason into a failure message, since all rows share one
    // expectation.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Date values are floating-point and the two sides are calculated differently, so they are
        // compared within a tolerance.
        EXPECT_NEAR(ParseXMLTVTime(c.szText).GetValue(), c.expected.GetValue(), 1e-7);
    }
}

// The import reads its times from the guide's bytes: each form reads as its text does, and the
// zoned ones land on their true instant.
TEST_F(XMLTVTest, TheGuidesBytesReadAsTheirText)
{
    // The offsets are subtracted to reach UTC: 06:30 at -0800 is 14:30 UTC and 15:30 in Berlin's
    // winter, and 06:30 at +0530 is 01:00 UTC and 02:00. The name "bst" works in lower case and
    // keeps its one hour in December too. White space around the zone is allowed, even a no-break
    // space after it, but other text after the zone makes the whole time invalid.
    struct SCase {
        const char* szBytes;
        CDateTime expected;
    };
    // Berlin, as the test sets it: +0200 in summer, +0100 in winter.
    const SCase kCases[] = {
        {"20261220063000 +0000", Local(2026, 12, 20, 7, 30)},
        {"20260620063000 +0000", Local(2026, 6, 20, 8, 30)},
        {"20261220063000 -0800", Local(2026, 12, 20, 15, 30)},
        {"20261220063000 +0530", Local(2026, 12, 20, 2, 0)},
        {"20261220063000\t+0100 ", Local(2026, 12, 20, 6, 30)},
        {"20261220063000 bst", Local(2026, 12, 20, 6, 30)},
        {"20261220063000 Z", Local(2026, 12, 20, 7, 30)},
        {"20261220063000 +0100\xC2\xA0", Local(2026, 12, 20, 6, 30)},
        {"20261220063000", Local(2026, 12, 20, 6, 30)},
        {"202612200630 ", Local(2026, 12, 20, 6, 30)},
        {"20261220063000 +2400", CDateTime()},
        {"20261220063000 +01:00", CDateTime()},
        {"20261220063000 Europe/Berlin+0100", CDateTime()},
        {"20261220063000 +0100 junk", CDateTime()},
        {"2026122006300\xC3\xA9", CDateTime()},
        {"", CDateTime()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szBytes);
        // The explicit string_view picks the overload that reads bytes, which is the one under
        // test here.
        EXPECT_NEAR(ParseXMLTVTime(std::string_view(c.szBytes)).GetValue(), c.expected.GetValue(), 1e-7);
        // The same input converted to a CWString must give exactly the same value, for refused
        // texts as well. A form added to one overload therefore has to be added to the other.
        EXPECT_EQ(ParseXMLTVTime(std::string_view(c.szBytes)).GetValue(),
                  ParseXMLTVTime(CWString::FromUtf8(c.szBytes)).GetValue());
    }
}

// Two channels with XMLTV identifiers and a helper that imports a guide given as a string. The
// identifier "Nine.Test" is in mixed case on purpose: the guides below write it in other cases and
// must still reach the channel.
class XMLTVImportTest : public CTVLibraryTest {
protected:
    // The base set-up comes first because the channels are added to the library it prepares. The
    // identifiers must be in the records before a test imports, as the import finds its channels
    // by that field.
    void SetUp() override
    {
        CTVLibraryTest::SetUp();
        ASSERT_TRUE(AddTVChannel(u"DTV 7 (7-1)", u"Seven", u"DVB-T"));
        ASSERT_TRUE(AddTVChannel(u"DTV 9 (9-1)", u"Nine", u"DVB-T"));
        m_pSeven = FindTVChannelRecord(u"DTV 7 (7-1)", u"DVB-T");
        m_pNine = FindTVChannelRecord(u"DTV 9 (9-1)", u"DVB-T");
        // A failed assertion here keeps the test body from running, so the tests use both pointers
        // without checking them again.
        ASSERT_TRUE(m_pSeven && m_pNine);
        (void)m_pSeven->SetString(u"TV XMLTV ID", u"seven.test", false);
        (void)m_pNine->SetString(u"TV XMLTV ID", u"Nine.Test", false);
    }
    // Text that does not parse gives a default result, whose bParsed is false, and the import is
    // not called. Every call has a document of its own, so two imports share nothing but the
    // library.
    static SXMLTVImport Import(const std::string& strXml)
    {
        CXmlDocument document;
        if (!document.ParseUtf8(strXml))
            return {};
        return ImportXMLTVPrograms(document);
    }
    // The null channel and the two empty dates set no limit, so programmes of both channels are
    // counted together.
    static int CountPrograms()
    {
        CMediaInfoArray list;
        (void)GetTVPrograms(nullptr, list, CDateTime(), CDateTime(), false);
        return list.GetCount();
    }

    // Both records belong to the library; the fixture only borrows them and must not delete them.
    CMediaFile* m_pSeven = nullptr;
    CMediaFile* m_pNine = nullptr;
};

// Five of the guide's programmes test one rule each: "Early" stands before the channel elements,
// "News" is ordinary, "Backwards" stops before it starts, the next names an unknown channel, and
// the last has no readable start. Only "News" and "Backwards" are written.
TEST_F(XMLTVImportTest, ProgrammesBecomeRecordsOnceEach)
{
    const std::string strGuide =
        "<tv><programme channel=\"seven.test\" start=\"20090407180000\" stop=\"20090407190000\"><title>Early"
        "</title></programme><channel id=\"seven.test\"/><channel id=\"nine.test\"/>"
        "<programme channel=\"seven.test\" start=\"20090407200000 +0200\" stop=\"20090407213000 +0200\">"
        "<title>News</title><desc>Today.</desc></programme>"
        "<programme channel=\"NINE.TEST\" start=\"20090407200000\" stop=\"20090407193000\"><title>Backwards</title>"
        "</programme><programme channel=\"other\" start=\"20090407200000\" stop=\"20090407210000\"/>"
        "<programme channel=\"seven.test\" start=\"soon\" stop=\"20090407210000\"><title>No start</title></programme>"
        "</tv>";
    const SXMLTVImport first = Import(strGuide);
    EXPECT_TRUE(first.bParsed);
    EXPECT_EQ(first.nWritten, 2) << "only programmes after the last channel, of known channels, with a start";
    // nWritten counts programmes written and not records created, so the second import reports 2
    // again while the library still holds 2.
    EXPECT_EQ(Import(strGuide).nWritten, 2);
    EXPECT_EQ(CountPrograms(), 2) << "a second import reuses the records";

    // A programme's record is found by a file name made from the channel's key and the local
    // start. "+0200" is Berlin's summer offset, so the start stays at 20:00.
    CMediaFile* pNews = GetHVDB()->GetFileMap()->FindFileByFilename(
        GetTVProgramFileName(m_pSeven->GetKey(), Local(2009, 4, 7, 20, 0)), 0xFFFFFFFF);
    ASSERT_NE(pNews, nullptr);
    EXPECT_EQ(pNews->GetString(u"Name"), u"News");
    EXPECT_EQ(pNews->GetString(u"Description"), u"Today.");
    // The duration is in seconds: 20:00 to 21:30 is 90 minutes, or 5400.
    EXPECT_EQ(pNews->GetInt(u"Duration"), 5400);
    // The mask checks two things at once: the programme flag is set and the library flag is not.
    EXPECT_EQ(pNews->GetSavedFlags() & (kProgramFlag | kLibraryFlag), kProgramFlag);
    CMediaFile* pBackwards = GetHVDB()->GetFileMap()->FindFileByFilename(
        GetTVProgramFileName(m_pNine->GetKey(), Local(2009, 4, 7, 20, 0)), 0xFFFFFFFF);
    ASSERT_NE(pBackwards, nullptr);
    // A stop before the start is kept as a negative duration: 19:30 less 20:00 is -1800 seconds.
    // Code that reads the field has to expect this.
    EXPECT_EQ(pBackwards->GetInt(u"Duration"), -1800);

    // The guide breaks off inside a tag, so bParsed separates a broken file from one that merely
    // has no programmes, as in the next check.
    const SXMLTVImport broken = Import("<tv><channel id=\"seven.test\"/><programme");
    EXPECT_FALSE(broken.bParsed);
    EXPECT_EQ(Import("<guide/>").nWritten, 0);
}

// A guide as the usual XMLTV tools write it: ISO-8859-1 by its declaration, HTML entities
// nobody declared, escaped entities, named zones.
TEST_F(XMLTVImportTest, ADeclaredEncodingAndUndeclaredEntitiesReadAsTheGuideMeantThem)
{
    // This guide goes through a file because ReadXMLTVChannels takes a path and must find the
    // encoding in the file's own declaration.
    const std::filesystem::path file = HomePath() / "guide.xml";
    // The unnamed stream closes at the end of this statement, so the guide is completely on disk
    // before it is read. Binary mode keeps the bytes as written, among them 0xE9 and 0xA3, which
    // are single characters in ISO-8859-1 but not valid UTF-8 here.
    std::ofstream(file, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n"
           "<tv><channel id=\"seven.test\"><display-name>Sept &eacute;toiles</display-name></channel>"
           "<programme channel=\"seven.test\" start=\"20010829000500 BST\" stop=\"20010829010500 BST\">"
           "<title>Caf\xE9 &amp; Cr&egrave;me</title><desc>\xA3 5&nbsp;only &amp;amp; &amp;eacute; "
           "<![CDATA[&eacute;]]></desc></programme></tv>";
    CXmlDocument document;
    std::map<CWString, CWString> mapChannels;
    // One call fills both the channel names and the document, and the import below uses that same
    // document without reading the file again.
    ASSERT_TRUE(ReadXMLTVChannels(CWString::FromUtf8(file.string()), document, mapChannels));
    EXPECT_EQ(mapChannels[u"seven.test"].ToUtf8(), "Sept \xC3\xA9toiles");
    EXPECT_EQ(ImportXMLTVPrograms(document).nWritten, 1);
    // 00:05 British summer time is 23:05 UTC on the 28th, which is 01:05 on the 29th in Berlin,
    // hence the start in the file name.
    CMediaFile* pRecord = GetHVDB()->GetFileMap()->FindFileByFilename(
        GetTVProgramFileName(m_pSeven->GetKey(), Local(2001, 8, 29, 1, 5)), 0xFFFFFFFF);
    ASSERT_NE(pRecord, nullptr) << "a named zone keeps the programme";
    // The title mixes a raw ISO-8859-1 byte, a standard entity and an undeclared HTML entity; all
    // three end up as plain characters.
    EXPECT_EQ(pRecord->GetString(u"Name").ToUtf8(), "Caf\xC3\xA9 & Cr\xC3\xA8me");
    // "&amp;amp;" loses one level and becomes "&amp;", and "&amp;eacute;" becomes "&eacute;".
    // Decoding twice would turn them into "&" and an accented letter. The CDATA text is literal,
    // so its "&eacute;" stays untouched.
    EXPECT_EQ(pRecord->GetString(u"Description").ToUtf8(), "\xC2\xA3 5\xC2\xA0only &amp; &eacute; &eacute;")
        << "each text is decoded once";
    EXPECT_EQ(pRecord->GetInt(u"Duration"), 3600);
}

// The last of the guide's programmes with one channel and start gives the record its values, whether the
// record is new or already in the library; records of the other programmes are rewritten as well.
TEST_F(XMLTVImportTest, TheLastProgrammeOfAChannelAndStartGivesTheRecordItsValues)
{
    // The description repeats the title, so a record that mixed values of two programmes would
    // show. The arguments go into the XML unescaped and must not contain markup characters.
    const auto programmeOf = [](const char* pszChannel, const char* pszStart, const char* pszStop,
                                const char* pszTitle) {
        return std::string("<programme channel=\"") + pszChannel + "\" start=\"" + pszStart + "\" stop=\"" + pszStop +
               "\"><title>" + pszTitle + "</title><desc>" + pszTitle + " again.</desc></programme>";
    };
    const auto programme = [&](const char* pszStart, const char* pszStop, const char* pszTitle) {
        return programmeOf("seven.test", pszStart, pszStop, pszTitle);
    };
    // Finds Seven's record that starts at the given hour on 7 April 2009, or null. It searches
    // anew at each call, so it reflects the latest import.
    const auto record = [&](int nHour) {
        return GetHVDB()->GetFileMap()->FindFileByFilename(
            GetTVProgramFileName(m_pSeven->GetKey(), Local(2009, 4, 7, nHour, 0)), 0xFFFFFFFF);
    };
    // "Draft" and "Film" share the 20:00 start, and "Film" comes last with the shorter time. Its
    // 1800 seconds show that the later programme wins, not the longer one.
    const std::string strFirst = "<tv><channel id=\"seven.test\"/>" +
                                 programme("20090407200000", "20090407210000", "Draft") +
                                 programme("20090407200000", "20090407203000", "Film") +
                                 programme("20090407210000", "20090407220000", "Late") + "</tv>";
    // All three programmes count as written, the replaced "Draft" included, but they make only two
    // records.
    EXPECT_EQ(Import(strFirst).nWritten, 3);
    EXPECT_EQ(CountPrograms(), 2);
    ASSERT_NE(record(20), nullptr);
    EXPECT_EQ(record(20)->GetString(u"Name"), u"Film");
    EXPECT_EQ(record(20)->GetString(u"Description"), u"Film again.");
    EXPECT_EQ(record(20)->GetInt(u"Duration"), 1800);

    // The starts are out of order here, 21:00 before 20:00, and two of them exist already. "Cut"
    // and "Director's cut" repeat the clash on a record that is in the library, and 23:00 adds a
    // new one.
    const std::string strSecond = "<tv><channel id=\"seven.test\"/>" +
                                  programme("20090407210000", "20090407223000", "Later") +
                                  programme("20090407200000", "20090407213000", "Cut") +
                                  programme("20090407200000", "20090407214500", "Director's cut") +
                                  programme("20090407230000", "20090407233000", "News") + "</tv>";
    EXPECT_EQ(Import(strSecond).nWritten, 4);
    EXPECT_EQ(CountPrograms(), 3);
    // The durations follow from the last programme of each start: 20:00 to 21:45 is 6300 seconds,
    // 21:00 to 22:30 is 5400 and 23:00 to 23:30 is 1800.
    const struct {
        int nHour;
        const char16_t* pszName;
        int nDuration;
    } kExpected[] = {{20, u"Director's cut", 6300}, {21, u"Later", 5400}, {23, u"News", 1800}};
    for (const auto& expected : kExpected) {
        SCOPED_TRACE(expected.nHour);
        CMediaFile* pRecord = record(expected.nHour);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->GetString(u"Name"), expected.pszName);
        EXPECT_EQ(pRecord->GetString(u"Description"), CWString(expected.pszName) + u" again.");
        EXPECT_EQ(pRecord->GetInt(u"Duration"), expected.nDuration);
        // The type, the channel and the flags must be right on rewritten records as well as on the
        // new one at 23:00.
        EXPECT_EQ(pRecord->GetString(u"Media Type"), u"TV");
        EXPECT_EQ(pRecord->GetInt(u"TV Channel"), m_pSeven->GetKey());
        EXPECT_EQ(pRecord->GetSavedFlags() & (kProgramFlag | kLibraryFlag), kProgramFlag);
    }

    // The channel's id in another case is the same channel: its repeated start, listed before
    // a later one, is still one programme.
    const std::string strThird = "<tv><channel id=\"seven.test\"/>" +
                                 programmeOf("seven.test", "20090408010000", "20090408020000", "Night") +
                                 programmeOf("SEVEN.TEST", "20090408000000", "20090408003000", "Midnight") +
                                 programmeOf("Seven.Test", "20090408000000", "20090408004500", "Midnight, longer") +
                                 "</tv>";
    // Three programmes are written but only two starts are new, 01:00 and 00:00 on the 8th, so the
    // count goes from 3 to 5.
    EXPECT_EQ(Import(strThird).nWritten, 3);
    EXPECT_EQ(CountPrograms(), 5);
    // The record helper is tied to the 7th, so this lookup on the 8th is written out.
    CMediaFile* pMidnight = GetHVDB()->GetFileMap()->FindFileByFilename(
        GetTVProgramFileName(m_pSeven->GetKey(), Local(2009, 4, 8, 0, 0)), 0xFFFFFFFF);
    ASSERT_NE(pMidnight, nullptr);
    EXPECT_EQ(pMidnight->GetString(u"Name"), u"Midnight, longer");
    // 00:00 to 00:45 is 2700 seconds, from the last of the two midnight programmes.
    EXPECT_EQ(pMidnight->GetInt(u"Duration"), 2700);
}

// With the clock at 17 December 12:00, the limit of 14 days falls on 3 December 12:00. "Exactly"
// lies on the limit and goes, while "Younger" starts an hour later and stays. "Exactly" ends only
// at 13:00, so the age counts from the start, not from the end.
TEST_F(XMLTVImportTest, ThePurgeRemovesProgrammesFourteenDaysOldUnlessARuleNamesThem)
{
    SetLocalNow(2026, 12, 17, 12, 0);
    const int nSeven = m_pSeven->GetKey();
    ASSERT_TRUE(AddTVProgram(nSeven, 3600, u"Exactly", u"", nullptr, Local(2026, 12, 3, 12, 0)));
    ASSERT_TRUE(AddTVProgram(nSeven, 3600, u"Younger", u"", nullptr, Local(2026, 12, 3, 13, 0)));
    ASSERT_TRUE(AddTVProgram(nSeven, 3600, u"Kept", u"", nullptr, Local(2026, 11, 1, 12, 0)));
    const CWString strKept = GetTVProgramFileName(nSeven, Local(2026, 11, 1, 12, 0));
    // The rule check is asked about keys, so the key is taken before the purge, which also lets
    // the record be found by key afterwards.
    const int nKept = GetHVDB()->GetFileMap()->FindFileByFilename(strKept, 0xFFFFFFFF)->GetKey();
    // The count of 2 covers "Exactly" and "Kept": a programme that a rule names is purged as a
    // programme too, though its record survives.
    EXPECT_EQ(PurgeTVPrograms(14, [nKept](int nKey) { return nKey == nKept; }), 2);
    // Only "Younger" is still listed as a programme.
    EXPECT_EQ(CountPrograms(), 1);
    EXPECT_EQ(GetHVDB()->GetFileMap()->FindFileByFilename(GetTVProgramFileName(nSeven, Local(2026, 12, 3, 12, 0)),
                                                          0xFFFFFFFF),
              nullptr)
        << "a purged programme no rule names leaves the library";
    CMediaFile* pKept = GetHVDB()->GetFileMap()->GetFile(nKept);
    ASSERT_NE(pKept, nullptr) << "a rule still names it";
    // The record loses its programme flag, which takes it out of the programme list while the rule
    // can still refer to it.
    EXPECT_EQ(pKept->GetSavedFlags() & kProgramFlag, 0u);
}

} // namespace
