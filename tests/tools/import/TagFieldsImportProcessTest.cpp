// The built program imports generated files tagged with every tag the library has a field for
// (FLAC's Vorbis comments, MP4's atoms and free-form items, ID3v2): "/SilentImport <folder>"
// ends with each field holding its tag's value; a Matroska file, which TagLib cannot open,
// still comes in with its length from GStreamer.

#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "app/startup/AppCommandLineActions.h"
#include "core/NumberText.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/AudioFixtures.h"
#include "support/GeneratedTags.h"
#include "support/HalvoraTest.h"
#include "support/ProgramProcess.h"
#include "system/modules/FieldNames.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program's silent import as a separate process over freshly made audio files, then
// opens the saved library in the test's own process and compares it with the tags written.
// MakeTaggedFiles decides which formats take part, and its map drives the checks; ReadRecords
// supplies the values under the same full paths. The library is read only after the import has
// exited, because the two processes share nothing but the files below the home folder.
class TagFieldsImportProcessTest : public CHalvoraTest {
protected:
    fs::path Media() const { return HomePath() / "media"; }

    // The formats' files that could be made, by extension.
    std::map<std::string, fs::path> MakeTaggedFiles()
    {
        std::map<std::string, fs::path> mapMade;
        fs::create_directories(Media());
        for (const SAudioFormat& format : TaggedAudioFormats()) {
            const std::string strExtension = format.m_pszExtension;
            if (strExtension != "flac" && strExtension != "m4a" && strExtension != "mp3")
                continue;
            // A format whose encoder is missing drops out with a printed note, and the test goes
            // on with the others.
            if (!MissingGstElement(format).empty() || !MakeAudioFile(Media(), format)) {
                std::cout << "[ SKIPPED  ] no " << strExtension << " file could be made\n";
                continue;
            }
            const fs::path path = Media() / (std::string("tone.") + format.m_pszExtension);
            // A file whose tags could not be written is left out too, so no later check expects
            // values from it.
            if (WriteEveryTagFieldCase(path))
                mapMade[strExtension] = path;
        }
        const SAudioFormat kMatroska = {"mka", "vorbisenc ! matroskamux", "vorbisenc matroskamux"};
        // No tags are written here; this file is checked only for its length and sample rate.
        if (MissingGstElement(kMatroska).empty() && MakeAudioFile(Media(), kMatroska))
            mapMade["mka"] = Media() / "tone.mka";
        return mapMade;
    }

    // The library's records by file name.
    static std::map<std::string, std::map<std::u16string, CWString>> ReadRecords(const fs::path& home)
    {
        std::map<std::string, std::map<std::u16string, CWString>> mapRecords;
        HVDB library(kDefaultLibraryName, CWString::FromUtf8((home / "data" / "Library").string() + "/"));
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed load is
        // recorded and reading carries on.
        EXPECT_TRUE(library.Load());
        CMediaInfoArray files(&library);
        CMediaInfoArray::FillFromFileMap(files, library.GetFileMap(), kSavedInLibrary);
        for (int i = 0; i < files.GetCount(); ++i) {
            CMediaFile* pFile = files.GetFileAt(i);
            // Keyed by the Filename field, which the test looks up with the full path, not the
            // bare name.
            auto& mapValues = mapRecords[pFile->GetString(kFieldFilename).ToUtf8()];
            // Each case gets an entry even when the field is empty, so at() in the test finds its
            // key and a lost tag shows up as a differing value.
            for (const STagFieldCase& c : TagFieldCases())
                mapValues[c.m_pszField] = pFile->GetString(c.m_pszField);
            mapValues[kFieldDuration] = pFile->GetString(kFieldDuration);
            mapValues[kFieldSampleRate] = pFile->GetString(kFieldSampleRate);
        }
        return mapRecords;
    }
};

TEST_F(TagFieldsImportProcessTest, SilentImportGivesEveryTaggedFieldItsValue)
{
    const std::map<std::string, fs::path> mapMade = MakeTaggedFiles();
    if (mapMade.empty())
        GTEST_SKIP() << "no audio file could be made";
    const pid_t nImport = StartProgram({"/SilentImport", Media().string()});
    ASSERT_GT(nImport, 0);
    ASSERT_EQ(0, ProgramExitCode(nImport));

    const auto mapRecords = ReadRecords(HomePath());
    for (const auto& [strExtension, path] : mapMade) {
        SCOPED_TRACE(strExtension);
        const auto it = mapRecords.find(path.string());
        ASSERT_NE(it, mapRecords.end()) << "the file was imported";
        const auto& mapValues = it->second;
        if (strExtension == "mka") {
            // 12 * 1024 samples at 44100 a second last about 0.279 s, so lengths from about 0.229
            // to 0.329 s pass.
            EXPECT_NEAR(TextToDouble(mapValues.at(kFieldDuration)), 12 * 1024 / 44100.0, 0.05);
            EXPECT_EQ(mapValues.at(kFieldSampleRate), CWString(u"44100"));
            continue;
        }
        for (const STagFieldCase& c : TagFieldCases()) {
            // The library works Album Gain out from the album's tracks.
            if (CWString(c.m_pszField) != u"Album Gain") {
                EXPECT_EQ(mapValues.at(c.m_pszField), CWString(c.m_pszValue)) << c.m_pszKey;
            }
        }
    }
}

} // namespace
