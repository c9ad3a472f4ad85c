#pragma once
// The fixture of the library tests: a fresh library "Test" in HALVORA_HOME/Library/ with a
// few plain fields, and helpers to add fields and records. Its loads merge no built-in
// fields (Db().SetMergeBuiltInFields(true) asks for them), so a test has only its own.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "support/HalvoraTest.h"

class CFieldArray;
class CMediaInfoArray;
class CMediaDatabase;
class CMediaFileMap;

class CLibraryTest : public CHalvoraTest {
protected:
    void SetUp() override;
    void TearDown() override;

    HVDB& Db() { return *m_pDatabase; }
    CMediaDatabase& MFDB();
    CFieldArray& Fields();
    CMediaFileMap& FileMap();
    CWString LibraryFolder() const;

    // Adds a stored field (no-op when it exists) and returns it.
    CLibraryField* AddField(const CWString& strName, int nDataType = TypeString, uint32_t nFlags = FlagAllMedia);
    // Adds a calculated field whose value is the expression (no-op when the name exists).
    CLibraryField* AddCalculatedField(const CWString& strName, const CWString& strExpression);
    // The plain fields most tests use: Filename, Name, Artist, Album, Genre, Track #.
    void AddCommonFields();
    // A new library record with the flags.
    CMediaFile* AddRecord(uint32_t nSavedFlags = kSavedInLibrary);
    // Drops the library object and opens the same folder again (for round trips).
    void Reopen();
    // "mediafiles.zrd" as a writer of that "MFDB" version would make it, with this library's
    // fields and records; the stores are saved too.
    void WriteLibraryFile(int nVersion, int32_t nNextFileKey, const CWString& strGuid = u"{GUID}");

private:
    std::unique_ptr<HVDB> m_pDatabase;
};

// The file keys of a list, in order.
std::vector<int> ListKeys(const CMediaInfoArray& list);
