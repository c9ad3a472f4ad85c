/*
 * Gives each podcast test a loaded library named Main in a Library folder under the test's home,
 * plus raw access to its podcast.xml. The core lives from SetUp to TearDown, and a reload swaps it
 * for a new one over the same folder, so what a test finds afterwards comes from disk.
 */
#pragma once
// A current library in the test's home for the podcast engine's tests.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "library/root/HVDBCore.h"
#include "support/HalvoraTest.h"

class CPodcastLibraryTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_spCore = std::make_unique<CHVDBCore>();
        std::filesystem::create_directories(LibraryPath());
        ASSERT_EQ(m_spCore->LoadLibrary(u"Main", CWString::FromUtf8(LibraryPath().string() + "/"), false, -1),
                  eLibraryLoaded);
    }
    void TearDown() override
    {
        // The core goes before the base class tears down the home that its library lies in.
        m_spCore.reset();
        CHalvoraTest::TearDown();
    }
    std::filesystem::path LibraryPath() const { return HomePath() / "Library"; }
    // The library as a new start of the program finds it.
    bool ReloadLibrary()
    {
        // Without this reset, make_unique would build the new core while the old one still
        // existed.
        m_spCore.reset();
        m_spCore = std::make_unique<CHVDBCore>();
        return m_spCore->LoadLibrary(u"Main", CWString::FromUtf8(LibraryPath().string() + "/"), false, -1) ==
               eLibraryLoaded;
    }
    std::filesystem::path ConfigPath() const { return LibraryPath() / "podcast.xml"; }
    // The temporary stream closes at the end of the statement, so the text is in the file on
    // return.
    void WriteConfig(const std::string& strText) const { std::ofstream(ConfigPath(), std::ios::binary) << strText; }
    std::string ReadConfig() const
    {
        std::ifstream in(ConfigPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::unique_ptr<CHVDBCore> m_spCore;
};
