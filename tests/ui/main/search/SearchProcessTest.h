#pragma once
// What the search box's end-to-end tests share: a library of generated songs imported by the
// built program, the scripted input pipe and finding the Audio view in the tree.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"

struct SProcessSong {
    std::string strTitle;
    std::string strArtist;
};

class CSearchProcessTest : public CHalvoraTest {
protected:
    // Writes the songs as tagged MP3 files and imports them with the built program.
    void ImportSongs(const std::vector<SProcessSong>& aSongs);
    // Starts the program with the input pipe and a first screenshot.
    pid_t StartWithInput(SProgramStart& start);
    // Clicks the tree's items top down until one shows the Audio view with its nFiles files.
    bool ShowAudioView(const SProgramStart& start, int nFiles);
    bool WriteInput(const std::string& strLines);
    // A click, the text typed key by key, a snapshot.
    static std::string Click(int x, int y);
    static std::string Type(const std::string& strText);
    static std::string Snapshot(const std::filesystem::path& png);

    std::filesystem::path m_input;
    RECT m_rcPlayer{};
};

// The middle lines of the bands of non-background pixels in the tree column of a screenshot.
std::vector<int> TreeItemLines(const std::filesystem::path& png, const RECT& rcTree);
// How many pixels of the rectangle differ between two screenshots of one size.
int CountChangedPixels(const std::filesystem::path& before, const std::filesystem::path& after, const RECT& rc);
