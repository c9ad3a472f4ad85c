/*
 * Holds one library object per test, which the accessors dereference, so they work only between
 * SetUp and TearDown. The field helpers look a name up before creating anything, and a calculated
 * field is a stored one changed in place. Reopen replaces the object over the same folder, and
 * WriteLibraryFile puts a file of a chosen version there.
 */
#include "LibraryTest.h"

#include <filesystem>

#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFileMap.h"

void CLibraryTest::SetUp()
{
    CHalvoraTest::SetUp();
    std::filesystem::create_directories(HomePath() / "Library");
    m_pDatabase = std::make_unique<HVDB>(u"Test", LibraryFolder());
    m_pDatabase->SetMergeBuiltInFields(false);
}

void CLibraryTest::TearDown()
{
    // Left to the member's own destructor, the library would outlive the base's teardown.
    m_pDatabase.reset();
    CHalvoraTest::TearDown();
}

CWString CLibraryTest::LibraryFolder() const
{
    // File names are appended directly to this path, so it must end in a slash.
    return CWString::FromUtf8((HomePath() / "Library").string() + "/");
}

CMediaDatabase& CLibraryTest::MFDB()
{
    return *m_pDatabase->GetMFDB();
}
CFieldArray& CLibraryTest::Fields()
{
    return *m_pDatabase->GetFieldArray();
}
CMediaFileMap& CLibraryTest::FileMap()
{
    return *m_pDatabase->GetFileMap();
}

CLibraryField* CLibraryTest::AddField(const CWString& strName, int nDataType, uint32_t nFlags)
{
    // An existing field keeps its own type and flags, whatever the caller asked for.
    if (CLibraryField* pExisting = Fields().FindField(strName))
        return pExisting;
    auto* pField = new CLibraryField(m_pDatabase.get());
    pField->m_strName = strName;
    pField->m_strDisplayName = strName;
    pField->m_nDataType = nDataType;
    pField->m_nFlags = nFlags;
    Fields().AddField(pField, MergeNone);
    return Fields().FindField(strName);
}

CLibraryField* CLibraryTest::AddCalculatedField(const CWString& strName, const CWString& strExpression)
{
    if (CLibraryField* pExisting = Fields().FindField(strName))
        return pExisting;
    CLibraryField* pField = AddField(strName);
    pField->m_bCalculated = true;
    pField->m_strExpression = strExpression;
    pField->m_nEditType = EditCannotEdit;
    return pField;
}

void CLibraryTest::AddCommonFields()
{
    AddField(u"Filename", TypePath);
    AddField(u"Name");
    AddField(u"Artist");
    AddField(u"Album");
    AddField(u"Genre");
    AddField(u"Track #", TypeInteger);
}

CMediaFile* CLibraryTest::AddRecord(uint32_t nSavedFlags)
{
    return FileMap().CreateFile(kSourceLibrary, nSavedFlags);
}

void CLibraryTest::Reopen()
{
    // Assigning alone would build the new library while the old one still existed. References
    // taken from Db() earlier are invalid after this.
    m_pDatabase.reset();
    m_pDatabase = std::make_unique<HVDB>(u"Test", LibraryFolder());
    m_pDatabase->SetMergeBuiltInFields(false);
}

void CLibraryTest::WriteLibraryFile(int nVersion, int32_t nNextFileKey, const CWString& strGuid)
{
    CMediaFileIOSave stream;
    stream.Load(LibraryFolder() + u"mediafiles.zrd");
    stream.WriteString(u"MFDB");
    stream.WriteInt(nVersion);
    // Version 6 goes straight from version to next key; 7 puts the GUID between them, 8 the GUID
    // and a zero.
    if (nVersion >= 7)
        stream.WriteString(strGuid);
    if (nVersion >= 8)
        stream.WriteInt(0);
    stream.WriteBytes(&nNextFileKey, sizeof(nNextFileKey));
    Fields().Save(stream);
    // A failed ASSERT leaves only this method; the calling test runs on.
    ASSERT_TRUE(FileMap().SaveMediaFiles(stream));
    ASSERT_TRUE(stream.Commit());
    ASSERT_TRUE(Fields().SaveDataHolders());
}

std::vector<int> ListKeys(const CMediaInfoArray& list)
{
    std::vector<int> anKeys;
    for (int i = 0; i < list.GetCount(); ++i)
        anKeys.push_back(list.GetKeyAt(i));
    return anKeys;
}
