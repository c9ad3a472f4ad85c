// Playlist files as other programs write them, imported: the entries each list keeps, with the
// titles and lengths it gives, and the lists that cannot be read named in the summary.

#include <string>
#include <vector>

#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "support/WavFixture.h"
#include "system/modules/FieldNames.h"
#include "tools/import/ImportTestSupport.h"

namespace {

namespace fs = std::filesystem;

struct SEntry {
    const char* pszFile; // the record's "Filename" after the tree's folder, or a whole address
    // For a local media file this is the title from its own tags, or the bare file name when it
    // has none, even if the list gives another. A web address takes the list's title, and a cue
    // track takes the sheet's.
    const char* pszName;
    const char* pszDuration; // as the record gives it; empty for none
};

struct SCase {
    const char* pszWhat;
    const char* pszList;
    std::string strText;
    std::vector<SEntry> aEntries;
    const char* pszFailed = ""; // a text the summary's failures hold
};

class PlaylistImportTest : public CImportTest {
protected:
    fs::path Tree() const { return HomePath() / "media"; }

    void WriteMedia()
    {
        // The tag titles differ from those in the lists ("Tagged A" against "Listed A"), so a row
        // shows which of the two was kept.
        Write(Tree() / "a.mp3", Mp3("Tagged A"));
        Write(Tree() / "b.mp3", Mp3("Tagged B"));
        Write(Tree() / "h.flac", Flac("Tagged H"));
        // Videos no reader can take the length of, one for each list.
        for (const char* pszClip : {"clip1.mp4", "clip2.mp4", "clip3.mp4"})
            Write(Tree() / pszClip, std::string(64, 'x'));
        Write(Tree() / "old.bpl", "not a list anyone documented");
        Write(Tree() / "inner.pls", "[playlist]\nFile1=a.mp3\nNumberOfEntries=1\n");
        // Three seconds of sound: the cue sheet starts track 2 at 00:01:00, one second in, which
        // leaves 1 second for track 1 and 2 seconds for track 2.
        WriteTestWav(Tree() / "disc.wav", kTestWavSampleRate * 3);
    }

    // Each entry of the imported playlist as "file|name|duration".
    std::vector<std::string> ImportedEntries(const CWString& strName)
    {
        HVDB* pDatabase = m_spCore->GetDatabase();
        std::vector<std::string> aRows;
        // Imported lists are looked up by path, under one folder and by the list file's name
        // without its extension. A list that is not there gives a row of text, so the comparison
        // fails readably instead of using a null pointer.
        CRefPtr<CPlaylistEx> spList = pDatabase->GetPLDB()->GetPlaylistByPath(u"Imported Playlists\\" + strName);
        if (!spList)
            return {"no playlist"};
        CMediaInfoArray entries(pDatabase);
        pDatabase->GetPLDB()->GetPlaylistFiles(spList->GetID(), entries);
        // Cutting this prefix leaves "a.mp3" for a file in the tree, while a web address does not
        // start with it and stays whole.
        const std::string strFolder = Tree().string() + "/";
        for (int i = 0; i < entries.GetCount(); ++i) {
            CMediaFile* pFile = entries.GetFileAt(i);
            std::string strFile = pFile->GetString(kFieldFilename).ToUtf8();
            if (strFile.starts_with(strFolder))
                strFile = strFile.substr(strFolder.size());
            aRows.push_back(strFile + "|" + pFile->GetString(kFieldName).ToUtf8() + "|" +
                            pFile->GetString(kFieldDuration).ToUtf8());
        }
        return aRows;
    }
};

TEST_F(PlaylistImportTest, EachFormKeepsItsEntriesWithTheTitlesAndLengthsItGives)
{
    // A length in the list counts only where the file gives none: a.mp3 is listed with 61 seconds
    // but keeps 0.209, which is 8 frames of 1152 samples at 44100 Hz, while clip1.mp4 takes 95500
    // ms as 95.5. Clock times add up, so 00:03:25.5 is 3 * 60 + 25.5 = 205.5 and 01:02 is 62. A
    // length of -1 leaves the field empty. The first list names six files but expects five rows,
    // since old.bpl is dropped.
    const SCase kCases[] = {
        {"a listed playlist is an entry of its own; one on the web is not fetched; an unreadable one is named",
         "outer.pls",
         "[playlist]\nFile1=a.mp3\nTitle1=Listed A\nLength1=61\nFile2=inner.pls\nFile3=http://127.0.0.1:9/"
         "station.pls\nTitle3=Station\nFile4=old.bpl\nFile5=b.mp3\nFile6=http://radio.invalid/live\nTitle6=Live\n"
         "Length6=-1\nNumberOfEntries=6\n",
         {{"a.mp3", "Tagged A", "0.209"},
          {"inner.pls", "inner", ""},
          {"http://127.0.0.1:9/station.pls", "Station", ""},
          {"b.mp3", "Tagged B", "0.209"},
          {"http://radio.invalid/live", "Live", ""}},
         "old.bpl cannot be imported as a playlist: no description of the .bpl form is published"},
        {"XSPF durations are milliseconds",
         "list.xspf",
         "<?xml version=\"1.0\"?><playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\"><trackList>"
         "<track><location>h.flac</location><title>Listed H</title><duration>64000</duration></track>"
         "<track><location>clip1.mp4</location><title>Listed Clip</title><duration>95500</duration></track>"
         "<track><location>http://radio.invalid/show</location><title>Show</title><duration>120000</duration>"
         "</track></trackList></playlist>",
         {{"h.flac", "Tagged H", "2"}, {"clip1.mp4", "clip1", "95.5"}, {"http://radio.invalid/show", "Show", "120"}}},
        {"#EXTINF lengths are seconds; a comma inside a quoted attribute is no title's start",
         "tv.m3u",
         "#EXTM3U\n#EXTINF:-1 tvg-name=\"One, HD\" group-title=\"News, Local\",One HD\nhttp://tv.invalid/one\n"
         "#EXTINF:95,Listed Clip\nclip2.mp4\n#EXTINF:1800,Talk, Part 1\nhttp://radio.invalid/talk\n",
         {{"http://tv.invalid/one", "One HD", ""},
          {"clip2.mp4", "clip2", "95"},
          {"http://radio.invalid/talk", "Talk, Part 1", "1800"}}},
        {"ASX durations are clock times",
         "list.asx",
         "<ASX VERSION=\"3.0\"><ENTRY><TITLE>Morning</TITLE><REF HREF=\"http://radio.invalid/am\"/>"
         "<DURATION VALUE=\"00:03:25.5\"/></ENTRY><ENTRY><REF HREF=\"clip3.mp4\"/><DURATION VALUE=\"01:02\"/>"
         "</ENTRY></ASX>",
         {{"http://radio.invalid/am", "Morning", "205.5"}, {"clip3.mp4", "clip3", "62"}}},
        {"a cue sheet beside its WAV gives a record per track range",
         "disc.cue",
         "TITLE \"Disc\"\nPERFORMER \"Band\"\nFILE \"disc.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"One\"\n"
         "    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    TITLE \"Two\"\n    INDEX 01 00:01:00\n",
         {{"disc.wav;1", "One", "1"}, {"disc.wav;2", "Two", "2"}}},
        {"a QuickTime media link plays its src",
         "link.qtl",
         "<?xml version=\"1.0\"?><?quicktime type=\"application/x-quicktime-media-link\"?>"
         "<embed src=\"http://video.invalid/trailer.mov\" autoplay=\"true\"/>",
         {{"http://video.invalid/trailer.mov", "trailer", ""}}},
    };
    WriteMedia();
    // The cases share one library, so records made by one list are still there for the next. That
    // is why each list with a clip has its own: a length kept from an earlier list could otherwise
    // hide a wrong one.
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        // The list goes into the same folder as the media, because its relative entries such as
        // "a.mp3" are expected to resolve from there.
        Write(Tree() / c.pszList, c.strText);
        ImportAndWait(Paths({Tree() / c.pszList}));
        std::vector<std::string> aExpected;
        for (const SEntry& entry : c.aEntries)
            aExpected.push_back(std::string(entry.pszFile) + "|" + entry.pszName + "|" + entry.pszDuration);
        // Comparing whole vectors checks order and count as well as content. list.xspf and
        // list.asx both end up under the name "list", so the later case also shows that this path
        // then holds only the ASX entries.
        EXPECT_EQ(aExpected, ImportedEntries(CWString::FromUtf8(fs::path(c.pszList).stem().string())));
        // Find gives -1 when the text is absent. A case with a failure text must show it in the
        // details; the others must not have "Failed" anywhere in the summary.
        if (*c.pszFailed)
            EXPECT_NE(-1, m_strDetails.Find(CWString::FromUtf8(c.pszFailed))) << m_strDetails.ToUtf8();
        else
            EXPECT_EQ(-1, m_strSummary.Find(u"Failed")) << m_strSummary.ToUtf8();
        // The list itself is a playlist file of the library, never a data record.
        CMediaFile* pList = Find(Tree() / c.pszList);
        // Stops the test here on a missing record, as the next line uses the pointer.
        ASSERT_NE(nullptr, pList);
        EXPECT_EQ(u"Playlist", pList->GetString(kFieldMediaType));
    }
    // Uses the record that the cue case in the loop made. Its range starts at 1000 ms, from the
    // index at one second, and has no end because no track follows. The album is the TITLE that
    // stands above the first FILE line of the sheet.
    CMediaFile* pTrack = Find(Tree() / "disc.wav;2");
    ASSERT_NE(nullptr, pTrack);
    EXPECT_EQ(u"1000-", pTrack->GetString(u"Playback Range"));
    EXPECT_EQ(u"Disc", pTrack->GetString(u"Album"));
}

TEST_F(PlaylistImportTest, ACueSheetWithoutItsImageIsRefusedWithWhy)
{
    // The sheet itself is well formed; only gone.wav is never written, so the missing sound file
    // is what makes the import refuse it.
    Write(Tree() / "lost.cue", "FILE \"gone.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n");
    ImportAndWait(Paths({Tree() / "lost.cue"}));
    // A refused list leaves no record behind, unlike the lists above, which become playlist files
    // of the library.
    EXPECT_EQ(nullptr, Find(Tree() / "lost.cue"));
    EXPECT_NE(-1, m_strDetails.Find(u"lost.cue cannot be imported as a playlist: it names no audio track"))
        << m_strDetails.ToUtf8();
}

} // namespace
