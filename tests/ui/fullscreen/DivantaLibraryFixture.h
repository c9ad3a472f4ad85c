/*
 * Puts a working library core under each test and takes it away again, so that tests of the
 * full-screen interface have real records to list. SetUp opens the preferences first, then makes
 * the core, its database and the library. AddMedia and any list filled from the library work on
 * that global core, so they need SetUp to have succeeded. TearDown lets go of the interface's
 * state first and closes the preferences after the core.
 */
#pragma once
// The fixture of the full-screen interface's library tests: a loaded library in the test's
// home, with helpers for songs and pictures and for the names of the menu list's entries.

#include <initializer_list>
#include <string>
#include <vector>

#include "app/core/HVCore.h"
#include "core/WStringArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "ui/fullscreen/DivantaEntryObject.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaState.h"

class CDivantaLibraryTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        // A failed ASSERT leaves SetUp at once. GoogleTest then skips the test's body but still
        // runs TearDown.
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateDB());
        ASSERT_EQ(eLibraryLoaded,
                  g_pCore->GetDBCore()->LoadLibrary(
                      u"Views", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1));
    }
    void TearDown() override
    {
        // The test's themes are gone: the state forgets them before it goes home.
        (void)GetDivantaState().BindWindow(nullptr);
        (void)GetDivantaState().JumpToView(1);
        (void)GetDivantaState().GetCurrent().Reset();
        // The core goes before the preferences it was created under, the reverse of SetUp's order.
        DestroyHVCore();
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }
    static CMediaFile* AddMedia(const char16_t* pszName, const char16_t* pszArtist, const char16_t* pszAlbum,
                                const char16_t* pszMediaType = u"Audio", const char16_t* pszKeywords = u"")
    {
        // Only the record is made, no file on disk: the name a.mp3 gives the path /media/a.mp3.
        CMediaFile* pRecord = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pRecord->SetString(u"Filename", CWString(u"/media/") + pszName, false);
        pRecord->SetString(u"Name", pszName, false);
        pRecord->SetString(u"Artist", pszArtist, false);
        pRecord->SetString(u"Album", pszAlbum, false);
        pRecord->SetString(u"Media Type", pszMediaType, false);
        pRecord->SetString(u"Keywords", pszKeywords, false);
        return pRecord;
    }
    static CWStringArray LevelPath(std::initializer_list<const char16_t*> apszNames)
    {
        CWStringArray astrPath;
        for (const char16_t* pszName : apszNames)
            astrPath.Add(pszName);
        return astrPath;
    }
    static std::vector<std::string> EntryNames(const CDivantaMenuList& list)
    {
        std::vector<std::string> astrNames;
        // The names keep the list's own order, so a test can compare order and content at once.
        for (int nEntry = 0; nEntry < list.GetCount(); ++nEntry)
            astrNames.push_back(list.GetEntry(nEntry)->GetName().ToUtf8());
        return astrNames;
    }
};
