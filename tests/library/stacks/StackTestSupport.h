#pragma once
// The fixture of the stack tests: a library with the stack fields as the built-in table
// defines them (per-file, "Stack Top" reading -1 when empty), a few plain fields and the
// tools module with its built-in product definition; files made with a name, size and media
// type, and stacks written straight into the records so that a test starts from a known state.

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "core/NumberText.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/stacks/FileStackHelper.h"
#include "library/support/LibraryTest.h"
#include "system/files/PathText.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ToolsModule.h"

class CStackTest : public CLibraryTest {
protected:
    static constexpr uint32_t kPerFileFlags = 0x13001f;

    void SetUp() override
    {
        CLibraryTest::SetUp();
        // The built-in product definition: a collapsed top passes its values on (option 141).
        CToolsModule::ResetForTests();
        AddField(u"Filename", TypePath, kPerFileFlags);
        AddField(u"Album");
        AddField(u"Artist");
        AddField(u"Media Type", TypeString, kPerFileFlags);
        AddField(u"File Type", TypeString, kPerFileFlags);
        AddField(u"File Size", TypeFileSize, kPerFileFlags);
        AddField(u"Stack Top", TypeInteger, kPerFileFlags)->m_strDefaultValue = u"-1";
        AddField(u"Stack Files", TypeString, kPerFileFlags);
        AddField(u"Stack View", TypeInteger, kPerFileFlags)->m_strDefaultValue = u"0";
    }

    void TearDown() override
    {
        CToolsModule::ResetForTests();
        CloseSettingsRegistry();
        CLibraryTest::TearDown();
    }

    // A library file; the file type follows the name.
    CMediaFile* AddFile(const CWString& strPath, int64_t nSize = 0, const CWString& strMediaType = u"Audio")
    {
        CMediaFile* pFile = AddRecord();
        pFile->SetString(u"Filename", strPath, false);
        pFile->SetString(u"File Type", GetFileTypeOfPath(strPath), false);
        pFile->SetInt64(u"File Size", nSize, false);
        pFile->SetString(u"Media Type", strMediaType, false);
        return pFile;
    }

    // Writes a consistent stack straight into the records.
    void MakeStack(CMediaFile* pTop, std::initializer_list<CMediaFile*> apMembers, bool bCollapsed)
    {
        CWStringArray aKeys;
        for (CMediaFile* pMember : apMembers) {
            aKeys.Add(IntToText(pMember->GetKey()));
            WriteStackState(pMember, pTop->GetKey(), u"", bCollapsed);
            pMember->SetSavedFlagsRaw(bCollapsed ? kStackHidden : kStackShown);
        }
        WriteStackState(pTop, pTop->GetKey(), aKeys.Join(u"|"), bCollapsed);
        pTop->SetSavedFlagsRaw(kStackShown);
    }

    CMediaInfoArray List(std::initializer_list<CMediaFile*> apFiles)
    {
        CMediaInfoArray list(&Db());
        for (CMediaFile* pFile : apFiles)
            list.Append(pFile->GetKey());
        return list;
    }

    static int TopOf(CMediaFile* pFile) { return pFile->GetInt(u"Stack Top"); }
    static int ViewOf(CMediaFile* pFile) { return pFile->GetInt(u"Stack View"); }
    // The keys of "Stack Files", sorted: their order is the set order.
    static std::vector<int> MembersOf(CMediaFile* pFile)
    {
        std::vector<int> anKeys;
        ParseIntList(anKeys, pFile->GetString(u"Stack Files"), u'|');
        std::sort(anKeys.begin(), anKeys.end());
        return anKeys;
    }
    static std::vector<int> KeysOf(std::initializer_list<CMediaFile*> apFiles)
    {
        std::vector<int> anKeys;
        for (CMediaFile* pFile : apFiles)
            anKeys.push_back(pFile->GetKey());
        std::sort(anKeys.begin(), anKeys.end());
        return anKeys;
    }

    // Top, "Stack Files" and view of a whole stack; members hidden when collapsed.
    void ExpectStack(CMediaFile* pTop, std::initializer_list<CMediaFile*> apMembers, bool bCollapsed)
    {
        EXPECT_EQ(pTop->GetKey(), TopOf(pTop));
        EXPECT_EQ(KeysOf(apMembers), MembersOf(pTop));
        EXPECT_EQ(bCollapsed ? 1 : 0, ViewOf(pTop));
        EXPECT_EQ(kStackShown, pTop->GetSavedFlags());
        for (CMediaFile* pMember : apMembers) {
            EXPECT_EQ(pTop->GetKey(), TopOf(pMember)) << "member " << pMember->GetKey();
            EXPECT_EQ(u"", pMember->GetString(u"Stack Files"));
            EXPECT_EQ(bCollapsed ? 1 : 0, ViewOf(pMember));
            EXPECT_EQ(bCollapsed ? kStackHidden : kStackShown, pMember->GetSavedFlags());
        }
    }
    void ExpectUnstacked(CMediaFile* pFile)
    {
        EXPECT_EQ(-1, TopOf(pFile)) << "file " << pFile->GetKey();
        EXPECT_EQ(u"", pFile->GetString(u"Stack Files"));
        EXPECT_EQ(0, ViewOf(pFile));
        EXPECT_EQ(kStackShown, pFile->GetSavedFlags());
    }

private:
    static void WriteStackState(CMediaFile* pFile, int nTop, const CWString& strFiles, bool bCollapsed)
    {
        pFile->SetInt64(u"Stack Top", nTop, false);
        pFile->SetString(u"Stack Files", strFiles, false);
        pFile->SetInt64(u"Stack View", bCollapsed ? 1 : 0, false);
    }
};
