/*
 * Sets up a working application core with an empty library on disk for each test and takes it down
 * again afterwards. Its helpers then fill the library: AddSong makes files, AddScheme makes view
 * schemes and returns their ids, and Place and ValuePlace turn such an id into the view info that
 * the settings load from. They all work on the one current library, so they are usable only
 * between SetUp and TearDown.
 */
#pragma once
// Shared by the view-settings tests: the application's core with a current library of a few
// songs, its view schemes, the library kind registered, and places of the schemes.

#include <filesystem>
#include <memory>

#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "core/RefCounted.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserPath.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "system/settings/Preferences.h"
#include "ui/framework/filelist/FileListCellServices.h"
#include "ui/framework/filelist/FileListOpsServices.h"
#include "ui/framework/filelist/FileListProgramServices.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"

namespace viewsettings_test {

class CLibraryPlacesTest : public CHalvoraTest {
protected:
    // The order matters: the preferences key is open and the file list services are installed
    // before the core is created, and the library is loaded through that core. The library kind is
    // registered last.
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(OpenPreferencesKey());
        // The column sets of the application's factory.
        InstallFileListProgramServices();
        g_pCore.Reset(new CHVPlayerAppCore);
        ASSERT_TRUE(g_pCore->Create());
        const std::filesystem::path pathLibrary = HomePath() / "Library";
        std::filesystem::create_directories(pathLibrary);
        // The folder is created beforehand and handed over with a trailing slash.
        ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(
                                      u"Main", CWString::FromUtf8(pathLibrary.string() + "/"), false, -1));
        InstallLibraryViewInfo();
    }
    // The view kinds and window makers are reset while the core still exists. The preferences key,
    // opened first, is closed last, after the core and the services are gone.
    void TearDown() override
    {
        ResetViewInfoKinds();
        ResetViewInfoWindowMakers();
        DestroyHVCore();
        ResetFactoryMakers();
        SetFileListOpsServices(nullptr);
        SetFileListCellServices(nullptr);
        ClosePreferencesKey();
        CHalvoraTest::TearDown();
    }

    // Dereferences the current library without a check, so a library must be loaded.
    HVDB& Db() { return *GetHVDB(); }
    CBrowserDB& Schemes() { return *Db().GetBSDB(); }
    int FirstScheme() { return Schemes().GetFirstScheme()->GetID(); }
    int MediaScheme(int nType) { return Schemes().GetMediaTypeSchemeID(true, nType); }

    // A scheme under the parent with field categories; its id.
    int AddScheme(int nParentID, const CWString& strName, std::initializer_list<const char16_t*> apszFields,
                  int nImageType = 0)
    {
        // The categories and the image type are put on the scheme before it is added, so it enters
        // the database complete. The id returned is the one AddScheme hands out there.
        auto spScheme = MakeRef<CBrowserScheme>(&Db());
        spScheme->SetName(strName);
        for (const char16_t* pszField : apszFields)
            spScheme->GetCategories().Add(
                new CBrowserCategory(&Db(), BROWSER_CATEGORY_FIELD, pszField, CWString(), false, 3));
        spScheme->GetProperties().SetInt(kSchemeImageType, nImageType);
        return Schemes().AddScheme(nParentID, spScheme);
    }
    // Gives the stored scheme's own properties, so a value set through the reference takes effect
    // without a further save call. The id must belong to an existing scheme.
    CPropertyObject& SchemeProperties(int nID) { return Schemes().GetScheme(nID)->GetProperties(); }

    // The file is created inside the library's file map, and callers use the returned pointer
    // without deleting it. The name also forms the path: "One" becomes "/music/One.mp3", so songs
    // of the same name share a path. The type is Audio until a test overwrites it.
    CMediaFile* AddSong(const CWString& strName, const CWString& strGenre, const CWString& strAlbum = u"A1")
    {
        CMediaFile* pFile = Db().GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(u"Filename", u"/music/" + strName + u".mp3", false);
        pFile->SetString(u"Name", strName, false);
        pFile->SetString(u"Media Type", u"Audio", false);
        pFile->SetString(u"Genre", strGenre, false);
        pFile->SetString(u"Album", strAlbum, false);
        return pFile;
    }

    // The place of the scheme's child value of that name (null when the scheme lists none).
    std::unique_ptr<CHVLibraryViewInfo> ValuePlace(int nSchemeID, const CWString& strValue)
    {
        // The place is found by opening the scheme and going through its children by displayed
        // name; the first match wins.
        CBrowserPath path(&Db(), nSchemeID, 0);
        for (int i = 0; i < path.GetChildCount(); ++i) {
            if (path.GetChildName(i, false) == strValue) {
                // GetChildPath hands over a raw pointer, which is owned here so that the child
                // path is freed on return.
                std::unique_ptr<CBrowserPath> spChild(path.GetChildPath(i));
                return std::make_unique<CHVLibraryViewInfo>(*spChild, u"Album");
            }
        }
        return nullptr;
    }

    static std::unique_ptr<CHVLibraryViewInfo> Place(int nSchemeID)
    {
        return std::make_unique<CHVLibraryViewInfo>(nSchemeID);
    }
};

} // namespace viewsettings_test
