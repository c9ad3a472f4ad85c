/*
 * Loads a library under the test's home folder and replaces the import's summary display with a
 * callback that stores the texts. Tests write small generated files, pass their paths to an import
 * that returns once the job is done, then check the records and the stored texts. One import
 * object serves a whole test, so a later import meets the records of the earlier ones. Teardown
 * mirrors setup, since the import works on the library and the callback writes into the fixture.
 */
#pragma once
// The import tests' fixture: a loaded library "Test" as the program's current library, a
// generated media tree, and the import control with its summary caught.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>

#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Message.h"
#include "support/HalvoraTest.h"
#include "support/TagFixtures.h"
#include "tools/import/ImportServices.h"
#include "tools/import/SynchronizeDatabase.h"

class CImportTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        std::filesystem::create_directories(HomePath() / "Library");
        m_spCore = std::make_unique<CHVDBCore>();
        ASSERT_EQ(eLibraryLoaded, m_spCore->LoadLibrary(u"Test", Utf(HomePath() / "Library") + u"/", false, -1));
        SImportServices services;
        services.fnShowSummary = [this](const CWString& strSummary, const CWString& strDetails) {
            m_strSummary = strSummary;
            m_strDetails = strDetails;
            ++m_nSummaries;
        };
        SetImportServices(std::move(services));
    }

    void TearDown() override
    {
        // The import goes first, while the library and the callback still exist. Clearing the
        // services drops the lambda that holds this, and messages still queued are dispatched
        // before the core goes.
        m_spImport.reset();
        SetImportServices({});
        PumpAll();
        m_spCore.reset();
        CHalvoraTest::TearDown();
    }

    static CWString Utf(const std::filesystem::path& path) { return CWString::FromUtf8(path.string()); }
    static CWStringArray Paths(std::initializer_list<std::filesystem::path> aPaths)
    {
        CWStringArray astrPaths;
        for (const auto& path : aPaths)
            astrPaths.Add(Utf(path));
        return astrPaths;
    }

    static void PumpAll()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    static void Write(const std::filesystem::path& path, const std::string& strBytes)
    {
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before an import starts. Writing to an existing path replaces its content.
        std::ofstream(path, std::ios::binary) << strBytes;
    }

    static std::string Mp3(const std::string& strTitle)
    {
        return Id3v23Tag(Id3v2TextFrame("TIT2", strTitle) + Id3v2TextFrame("TPE1", "Artist")) + MpegFrames(8);
    }

    static std::string Flac(const std::string& strTitle)
    {
        // No audio follows the two metadata blocks, so the length a reader finds can come only
        // from STREAMINFO. The true marks the comment block as the last one.
        return "fLaC" + FlacBlock(0, false, FlacStreamInfo()) + FlacBlock(4, true, FlacComments({"TITLE=" + strTitle}));
    }

    // A foreground import of the paths that waits for its end and its finish.
    void ImportAndWait(const CWStringArray& astrPaths)
    {
        if (!m_spImport)
            m_spImport = std::make_unique<CSynchronizeDatabaseImpl>();
        m_spImport->ImportPath(astrPaths, false, false, true);
    }

    CMediaFile* Find(const std::filesystem::path& path)
    {
        return m_spCore->GetDatabase()->GetMFDB()->FindFile(Utf(path), 0xFFFFFFFF);
    }

    int LibraryCount() { return m_spCore->GetDatabase()->GetMFDB()->CountFiles(kSavedInLibrary); }

    std::unique_ptr<CHVDBCore> m_spCore;
    std::unique_ptr<CSynchronizeDatabaseImpl> m_spImport;
    // Both texts belong to the latest import alone, as each summary overwrites them; the counter
    // below keeps growing.
    CWString m_strSummary;
    CWString m_strDetails;
    int m_nSummaries = 0;
};
