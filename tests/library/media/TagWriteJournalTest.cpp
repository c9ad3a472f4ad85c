// The copies a killed tag write leaves beside a song: which names are such copies, the journal
// of running writes, and what the clean-up removes and keeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/media/TagWriteJournal.h"
#include "support/HalvoraTest.h"

namespace fs = std::filesystem;

namespace {

// Both tests build their paths from HomePath(), so journal, songs and copies stay inside the
// test's own home folder.
class TagWriteJournalTest : public CHalvoraTest {
protected:
    // The home folder as text ending in a slash, the form in which the journal functions are given
    // it here; the journal is then expected directly in HomePath().
    CWString Folder() const { return CWString::FromUtf8(HomePath().string() + "/"); }
};

TEST_F(TagWriteJournalTest, OnlyTheWritersOwnCopyNamesTellTheirFile)
{
    // A copy's name is a dot, the song's stem, ".tag-", six letters or digits, then the extension.
    // Taking out the first dot and ".tag-aB3dE9" turns ".01 - song.tag-aB3dE9.flac" into "01 -
    // song.flac". Where the marker occurs twice, the last one counts.
    const struct {
        const char16_t* m_pszName;
        const char16_t* m_pszOf; // empty: no copy
    } aCases[] = {
        {u".01 - song.tag-aB3dE9.flac", u"01 - song.flac"},
        {u".a.b.tag-000000.mp3", u"a.b.mp3"},
        {u".x.tag-abcdef.tag-QWERTY.ogg", u"x.tag-abcdef.ogg"},
        {u".song.tag-aB3dE9", u"song"},
        {u"..tag-aB3dE9.hidden", u".hidden"},
        {u"01 - song.tag-aB3dE9.flac", u""},  // not hidden
        {u".01 - song.tag-aB3d.flac", u""},   // too short a random part
        {u".01 - song.tag-aB3d_9.flac", u""}, // not a random character
        {u".01 - song.tag-aB3dE9.fl.ac", u""},
        {u".a.b.tag-aB3dE9", u""}, // "a.b" would have kept its ".b"
        {u".tag-aB3dE9.flac", u""},
    };
    for (const auto& test : aCases)
        EXPECT_EQ(TagWriteCopyOf(test.m_pszName), CWString(test.m_pszOf)) << CWString(test.m_pszName).ToUtf8();
}

TEST_F(TagWriteJournalTest, TheJournalNamesRunningWritesAndTheCleanUpRemovesOnlyTheirCopies)
{
    const fs::path music = HomePath() / "music";
    fs::create_directories(music);
    const fs::path song = music / "01 - song.flac";
    std::ofstream(song) << "song";
    const CWString strSong = CWString::FromUtf8(song.string());
    {
        // Two entries live at once and end in reverse order, so the journal has to outlast the end
        // of the second.
        const CTagWriteJournalEntry first(Folder(), strSong);
        const CTagWriteJournalEntry second(Folder(), u"/elsewhere/other.mp3");
        EXPECT_TRUE(fs::exists(HomePath() / "tagwrites.zrl"));
    }
    EXPECT_FALSE(fs::exists(HomePath() / "tagwrites.zrl")) << "the last write to end removes the journal";
    {
        // This entry is still alive when the journal is taken, which leaves the disk as a killed
        // run would.
        const CTagWriteJournalEntry running(Folder(), strSong);
        // What a run killed now leaves to the next.
        EXPECT_EQ(TakeTagWriteJournal(Folder()), std::vector<CWString>{strSong});
        EXPECT_FALSE(fs::exists(HomePath() / "tagwrites.zrl"));
    }

    const fs::path copy = music / ".01 - song.tag-aB3dE9.flac";
    // Each name fails for another reason: a random part of four characters, no leading dot, and a
    // song that is not in the list handed to the clean-up.
    const std::vector<fs::path> aKept{music / ".01 - song.tag-aB3d.flac", music / "01 - song.tag-aB3dE9.flac",
                                      music / ".other.tag-aB3dE9.flac"};
    std::ofstream(copy) << "half a song";
    for (const fs::path& kept : aKept)
        std::ofstream(kept) << "mine";
    // The name fits "02 - song.flac", which is in the list, so only its being a link can save it.
    fs::create_symlink(song, music / ".02 - song.tag-aB3dE9.flac");
    std::ofstream(music / "02 - song.flac") << "song";
    EXPECT_EQ(RemoveUnfinishedTagWriteCopies(
                  {CWString::FromUtf8(song.string()), CWString::FromUtf8((music / "02 - song.flac").string())}),
              1);
    EXPECT_FALSE(fs::exists(copy));
    for (const fs::path& kept : aKept)
        EXPECT_TRUE(fs::exists(kept)) << kept;
    // is_symlink looks at the link itself; exists would follow it and answer for the song.
    EXPECT_TRUE(fs::is_symlink(music / ".02 - song.tag-aB3dE9.flac")) << "a link is never taken for a copy";
    EXPECT_TRUE(fs::exists(song));
}

} // namespace
