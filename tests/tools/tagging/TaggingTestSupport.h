#pragma once
// The tag tools' fixture: a loaded library with its built-in fields and records made in memory
// with the values a test gives.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "system/modules/FieldNames.h"

using CValues = std::map<std::u16string, std::u16string>;

class CTaggingTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        std::filesystem::create_directories(HomePath() / "Library");
        m_spCore = std::make_unique<CHVDBCore>();
        ASSERT_EQ(
            eLibraryLoaded,
            m_spCore->LoadLibrary(u"Test", CWString::FromUtf8((HomePath() / "Library").string()) + u"/", false, -1));
    }
    void TearDown() override
    {
        m_spCore.reset();
        CHalvoraTest::TearDown();
    }

    // A record of "Abba", "Gold", "Dancing Queen", track 7 at strPath, with the values changed.
    CMediaFile* Record(const CWString& strPath, const CValues& mapValues = {})
    {
        CMediaFile* pRecord = m_spCore->GetDatabase()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        CValues mapAll = {{kFieldFilename, strPath.View().data()},
                          {kFieldArtist, u"Abba"},
                          {u"Album", u"Gold"},
                          {u"Name", u"Dancing Queen"},
                          {kFieldTrackNumber, u"7"}};
        for (const auto& [strName, strValue] : mapValues)
            mapAll[strName] = strValue;
        for (const auto& [strName, strValue] : mapAll)
            (void)pRecord->SetString(CWString(strName), CWString(strValue), false);
        return pRecord;
    }

    std::unique_ptr<CHVDBCore> m_spCore;
};
