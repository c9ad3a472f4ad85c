/*
 * Checks the library object itself: how it finds fields, guards them with its lock, cancels
 * searches, keeps its settings and folders, and saves or drops its contents. Most tests add fields
 * and records straight to the fixture's library and need no file; the later ones load, save and
 * unload to see what reaches the disk. Reopen() replaces the library object, which shows what
 * lives in the settings or files and what only in memory. The cancel and lock tests use real
 * threads, so their waits depend on the order of the steps.
 */
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "library/fields/FieldArray.h"
#include "library/root/FieldRef.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "library/support/LibraryTest.h"
#include "platform/base/ThreadId.h"
#include "system/folders/Folders.h"

namespace fs = std::filesystem;

namespace {

// The well-known fields, in the order of EWellKnownField.
const char16_t* const kWellKnownNames[] = {
    u"Filename",
    u"Artist",
    u"Album",
    u"Genre",
    u"Album Artist",
    u"Media Type",
    u"Track #",
    u"Disc #",
    u"Duration",
    u"Date",
    u"Image File",
    u"File Type",
    u"Date Created",
    u"Mix Album",
    u"Complete Album",
    u"Replay Gain",
    u"Album Gain",
    u"Name",
    u"Feed URL",
    u"Media Sub Type",
    u"Thumbnail Info",
    u"Thumbnail Info (Local)",
    u"Thumbnail Offset Small",
    u"Thumbnail Offset Medium",
    u"Thumbnail Offset Large",
    u"Stack Top",
    u"Stack Files",
    u"Stack View",
};
// Catches an entry added to the enum or the table alone. Two entries swapped keep the count and
// show only in the test below.
static_assert(std::size(kWellKnownNames) == eWellKnownFieldCount);

// Makes the missing parent folders first, since a stream does not. The temporary stream closes at
// the end of its statement, so the file is complete on return.
void Touch(const fs::path& path, const char* pszText = "x")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << pszText;
}

using CHVDBTest = CLibraryTest;

TEST_F(CHVDBTest, RefreshFieldRefsFollowsTheEnumOrder)
{
    // Added backwards, with a gap, so that neither the table order nor a shift can pass.
    AddField(u"Comment");
    for (int i = eWellKnownFieldCount - 1; i >= 0; --i) {
        if (i != eFieldMixAlbum)
            AddField(kWellKnownNames[i]);
    }
    // The cached fields are looked up by this call, so it comes after the last field has been
    // added.
    Db().RefreshFieldRefs();
    for (int i = 0; i < eWellKnownFieldCount; ++i) {
        SCOPED_TRACE(CWString(kWellKnownNames[i]).ToUtf8());
        CLibraryField* pField = Db().GetCachedField(static_cast<EWellKnownField>(i));
        // The field left out must give null in its own slot, without moving the fields after it.
        if (i == eFieldMixAlbum) {
            EXPECT_EQ(pField, nullptr);
            continue;
        }
        ASSERT_NE(pField, nullptr);
        EXPECT_EQ(pField->m_strName, kWellKnownNames[i]);
    }
}

TEST_F(CHVDBTest, ResolveFieldRefByPositionOrName)
{
    CLibraryField* pArtist = AddField(u"Artist");
    CLibraryField* pAlbum = AddField(u"Album");
    struct SCase {
        CFieldRef ref;
        CLibraryField* pExpected;
        const char* szWhy;
    };
    // With two fields the valid positions are 0 and 1, so 2 is the first one past the end.
    const SCase kCases[] = {
        {CFieldRef::FromIndex(0), pArtist, "first position"},       {CFieldRef::FromIndex(1), pAlbum, "last position"},
        {CFieldRef::FromIndex(2), nullptr, "past the end"},         {CFieldRef(u"aLBUM"), pAlbum, "a name in any case"},
        {CFieldRef(u"Genre"), nullptr, "a name the library lacks"}, {CFieldRef(), nullptr, "no name"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        EXPECT_EQ(Db().ResolveFieldRef(c.ref), c.pExpected);
        EXPECT_EQ(c.ref.Resolve(&Db()), c.pExpected);
    }
}

// A reference must not keep a field of a library that was closed, even when the next library
// object takes the same address.
TEST_F(CHVDBTest, FieldRefFollowsTheLibraryItIsUsedWith)
{
    const CFieldRef ref(u"Artist");
    // Resolved once before the field exists: a reference that remembered this miss would fail the
    // check after the field is added.
    EXPECT_EQ(ref.Resolve(&Db()), nullptr);
    CLibraryField* pFirst = AddField(u"Artist");
    EXPECT_EQ(ref.Resolve(&Db()), pFirst);

    Reopen();
    EXPECT_EQ(ref.Resolve(&Db()), nullptr);
    CLibraryField* pSecond = AddField(u"Artist");
    EXPECT_EQ(ref.Resolve(&Db()), pSecond);
    EXPECT_EQ(ref.Resolve(nullptr), nullptr);
}

TEST_F(CHVDBTest, LockedFieldHoldsTheLockAgainstOtherThreads)
{
    AddField(u"Artist");
    {
        CLockedField field(&Db(), u"ARTIST");
        ASSERT_TRUE(field);
        EXPECT_EQ(field.GetField()->m_strName, u"Artist");
        // Starts as the wrong answer, so the check passes only if the thread really tried the lock
        // and was refused.
        bool bTaken = true;
        std::thread([&] { bTaken = Db().GetLock().TryLock(); }).join();
        EXPECT_FALSE(bTaken);
    }
    bool bTaken = false;
    std::thread([&] {
        // The lock is released on the thread that took it, and only if it was taken.
        bTaken = Db().GetLock().TryLock();
        if (bTaken)
            Db().GetLock().Unlock();
    }).join();
    EXPECT_TRUE(bTaken);
    // A missing field and a missing library both leave the object false, so callers must test it
    // before using GetField().
    EXPECT_FALSE(CLockedField(&Db(), u"Genre"));
    EXPECT_FALSE(CLockedField(nullptr, u"Artist"));
}

TEST_F(CHVDBTest, LockedFieldsReadTextsAndNumbersOfARecord)
{
    CLibraryField* pArtist = AddField(u"Artist");
    CLibraryField* pRating = AddField(u"Rating", TypeInteger);
    CMediaFile* pFile = AddRecord();
    pFile->SetFieldValue(pArtist, u"Ada", false);
    // The value goes in as text and comes out of ReadNumber as 4.0, because the field is of
    // integer type.
    pFile->SetFieldValue(pRating, u"4", false);

    const CLockedFieldAccess artist(&Db(), u"Artist");
    EXPECT_EQ(artist.ReadText(pFile), u"Ada");
    EXPECT_EQ(artist.ReadText(nullptr), u"");
    // Neither a missing record nor a missing field is an error for a reader: texts come back empty
    // and numbers as 0.
    EXPECT_EQ(CLockedFieldAccess(&Db(), u"Composer").ReadText(pFile), u"");

    CLockedField rating(&Db(), u"Rating");
    EXPECT_EQ(rating.ReadNumber(pFile), 4.0);
    EXPECT_EQ(rating.GetLastValue(), 4.0);
    // A read without a record leaves no value of the last one behind.
    EXPECT_EQ(rating.ReadNumber(nullptr), 0.0);
    EXPECT_EQ(rating.GetLastValue(), 0.0);
    EXPECT_EQ(CLockedField(&Db(), u"Composer").ReadNumber(pFile), 0.0);
}

TEST_F(CHVDBTest, SettingsPathAndSharedFolders)
{
    EXPECT_EQ(Db().GetLibrarySettingsPath(), u"Library Specific\\Test");
    Db().SetLibraryName(CWString());
    // Without a name the path would end in the parent of all library settings, so a fixed name
    // takes its place.
    EXPECT_EQ(Db().GetLibrarySettingsPath(), u"Library Specific\\Invalid Library");

    const CWString strShared = GetSharedDataFolder();
    // The shared folder already ends in a slash, which is why the names are appended directly.
    EXPECT_EQ(HVDB::GetConnectedLibraryFolder(), strShared + u"Connected Library/");
    EXPECT_EQ(HVDB::GetReadOnlyFolder(), strShared + u"Read-Only Library/");
    EXPECT_EQ(HVDB::GetPartyModeFolder(), strShared + u"Party Mode Library/");

    Db().SetLibraryFolder(u"/somewhere/else");
    // The setter adds the closing slash, so code that builds file names can append to the folder
    // directly.
    EXPECT_EQ(Db().GetLibraryFolder(), u"/somewhere/else/");
}

TEST_F(CHVDBTest, ClearLibraryFolderTakesOnlyLibraryFiles)
{
    const fs::path library = HomePath() / "Clear";
    const fs::path outside = HomePath() / "Outside";
    for (const char* pszName : {"Cache/File List Sort/Index.dat", "Thumbnails/a.jpg", "Logs/log.txt", "mediafiles.zrd",
                                "export.xml", "mediafiles.zrd.tmp"})
        Touch(library / pszName);
    // These have to stay: another file type, a library extension inside a folder that is not the
    // library's, and an extension that merely begins with .zrd.
    for (const char* pszName : {"keep.mp3", "Music/song.zrd", "notes.zrdx"})
        Touch(library / pszName);
    Touch(outside / "precious.zrd");
    fs::create_symlink(outside / "precious.zrd", library / "linked.zrd");
    fs::create_directories(library / "Linked");
    fs::create_symlink(outside, library / "Linked" / "Outside");
    // The loop above made "Logs" a real folder. It has to go first, because a link cannot be
    // created where something already exists.
    fs::remove_all(library / "Logs");
    fs::create_symlink(outside, library / "Logs");

    EXPECT_TRUE(HVDB::ClearLibraryFolder(CWString::FromUtf8(library.string())));

    for (const char* pszName :
         {"Cache", "Thumbnails", "Logs", "mediafiles.zrd", "export.xml", "mediafiles.zrd.tmp", "linked.zrd"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(library / pszName))) << pszName;
    for (const char* pszName : {"keep.mp3", "Music/song.zrd", "notes.zrdx", "Linked/Outside"})
        EXPECT_TRUE(fs::exists(fs::symlink_status(library / pszName))) << pszName;
    // Two removed links led here, "linked.zrd" to the file and "Logs" to its folder. Only the
    // links may go, never what they point to.
    EXPECT_TRUE(fs::exists(outside / "precious.zrd"));
    // An empty path names no folder, so the call reports failure instead of clearing anything.
    EXPECT_FALSE(HVDB::ClearLibraryFolder(CWString()));
}

TEST_F(CHVDBTest, CancelFlagsOnlyForRegisteredThreads)
{
    EXPECT_FALSE(Db().IsSearchCancelled(42));
    // Nobody is registered under 42 yet, so the request is dropped and does not wait for a later
    // registration.
    Db().CancelSearchThread(42);
    EXPECT_FALSE(Db().IsSearchCancelled(42));

    Db().RegisterSearchThread(42);
    EXPECT_FALSE(Db().IsCancelled(42));
    Db().CancelSearchThread(42);
    EXPECT_TRUE(Db().IsCancelled(42));
    EXPECT_FALSE(Db().IsCancelled(43));

    // Unregistering takes the request along. Thread IDs can be used again, and a new search must
    // not stop because of an old request.
    Db().UnregisterSearchThread(42);
    EXPECT_FALSE(Db().IsSearchCancelled(42));
    Db().RegisterSearchThread(42);
    EXPECT_FALSE(Db().IsSearchCancelled(42)) << "a new operation starts without the old request";
}

TEST_F(CHVDBTest, CancelFlagsThreadEachWorkerStopsOnItsOwnRequest)
{
    constexpr int kWorkers = 8;
    // Sized once, as atomics cannot be moved. A slot of 0 means that its worker has not registered
    // yet.
    std::vector<std::atomic<uint64_t>> aIds(kWorkers);
    std::atomic<int> nStopped{0};
    std::vector<std::thread> aThreads;
    for (int i = 0; i < kWorkers; ++i) {
        aThreads.emplace_back([&, i] {
            const uint64_t nId = GetCurrentThreadId();
            Db().RegisterSearchThread(nId);
            // Published only after registering. The main thread cancels by this ID, and a request
            // that came before the registration would be lost, leaving the worker in its loop for
            // good.
            aIds[i] = nId;
            while (!Db().IsSearchCancelled(nId))
                std::this_thread::yield();
            Db().UnregisterSearchThread(nId);
            ++nStopped;
        });
    }
    for (int i = 0; i < kWorkers; ++i) {
        while (aIds[i] == 0)
            std::this_thread::yield();
    }
    // Half of them are cancelled first; the others keep running meanwhile.
    for (int i = 0; i < kWorkers; i += 2)
        Db().CancelSearchThread(aIds[i]);
    // Waits for the four workers with even numbers, 0 to 6, so the check below runs after their
    // requests have taken full effect.
    while (nStopped < kWorkers / 2)
        std::this_thread::yield();
    // EXPECT rather than ASSERT: leaving the test here would destroy threads that are still
    // running, which ends the whole process.
    for (int i = 1; i < kWorkers; i += 2)
        EXPECT_FALSE(Db().IsSearchCancelled(aIds[i]));
    for (int i = 1; i < kWorkers; i += 2)
        Db().CancelSearchThread(aIds[i]);
    for (auto& thread : aThreads)
        thread.join();
    // Read after the joins, when no worker can still be counting.
    EXPECT_EQ(nStopped, kWorkers);
}

TEST_F(CHVDBTest, GlobalFilterIsKeptInTheSettings)
{
    EXPECT_EQ(Db().GetGlobalFilter(false), u"");
    Db().SetGlobalFilter(true, u"[Genre]=Jazz");
    EXPECT_EQ(Db().GetGlobalFilter(true), u"[Genre]=Jazz");

    Reopen();
    EXPECT_EQ(Db().GetGlobalFilter(true), u"[Genre]=Jazz");
    Db().SetGlobalFilter(false, u"[Genre]=Rock");
    Reopen();
    // Setting the filter for false has replaced the one for true: "Jazz" is gone although nobody
    // cleared it.
    EXPECT_EQ(Db().GetGlobalFilter(true), u"");
    EXPECT_EQ(Db().GetGlobalFilter(false), u"[Genre]=Rock");
}

TEST_F(CHVDBTest, HostCallbackAndMovingFiles)
{
    // Without a callback the call has no one to ask and returns 0.
    EXPECT_EQ(Db().CallHost(eHostIsZoneActive, 1), 0);
    struct SCall {
        int nCode = -1;
        intptr_t nValue1 = 0, nValue2 = 0;
    } call;
    // The lambda captures nothing and gets its target through the context pointer, which comes
    // back unchanged with each call.
    Db().SetHostCallback(
        [](void* pContext, int nCode, intptr_t nValue1, intptr_t nValue2) -> int64_t {
            *static_cast<SCall*>(pContext) = {nCode, nValue1, nValue2};
            return 77;
        },
        &call);
    EXPECT_EQ(Db().CallHost(eHostPostNotification, 5, 6), 77);
    EXPECT_EQ(call.nCode, eHostPostNotification);
    EXPECT_EQ(call.nValue1, 5);
    EXPECT_EQ(call.nValue2, 6);

    Db().AddMovingFile(u"/music/a.mp3");
    EXPECT_TRUE(Db().IsFileMoving(u"/music/a.mp3"));
    EXPECT_FALSE(Db().IsFileMoving(u"/music/A.mp3")) << "another file on Linux";
    Db().RemoveMovingFile(u"/music/a.mp3");
    EXPECT_FALSE(Db().IsFileMoving(u"/music/a.mp3"));
}

// After a failed load the library is empty: saving it would put that emptiness over the
// file that could not be read.
TEST_F(CHVDBTest, FailedLoadKeepsTheFilesItCouldNotRead)
{
    const fs::path file = HomePath() / "Library" / "mediafiles.zrd";
    // 18 bytes: the text is announced with 4 characters but only 2 bytes of it follow, so reading
    // runs out in the middle of the tag. The length is given because of the zeros inside.
    const std::string strDamaged("ZND-0018\0\0\0\0\x04\0\0\0MF", 18);
    std::ofstream(file, std::ios::binary) << strDamaged;

    EXPECT_FALSE(Db().Load());
    EXPECT_FALSE(Db().IsLoaded());
    EXPECT_FALSE(Db().GetLastError().IsEmpty());
    // Even a forced save is refused, and so is the one that Unload(true) asks for next.
    EXPECT_FALSE(Db().Save(false, true));
    Db().Unload(true);
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), strDamaged);
}

TEST_F(CHVDBTest, UnloadSavesWhenAskedAndEmptiesTheLibrary)
{
    ASSERT_TRUE(Db().Load());
    AddCommonFields();
    AddRecord();
    Db().RefreshFieldRefs();
    ASSERT_NE(Db().GetCachedField(eFieldArtist), nullptr);

    Db().Unload(true);
    EXPECT_FALSE(Db().IsLoaded());
    // The cached pointers have to go with the fields they point to, or they would lead to freed
    // memory.
    EXPECT_EQ(Db().GetCachedField(eFieldArtist), nullptr);
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(MFDB().CountFiles(0xFFFFFFFF), 1);

    Db().Unload(false);
    // This record goes into an unloaded library and is dropped by the next unload. The count stays
    // 1, so it reached neither the file nor the following load.
    AddRecord();
    Db().Unload(false);
    ASSERT_TRUE(Db().Load());
    EXPECT_EQ(MFDB().CountFiles(0xFFFFFFFF), 1);
}

// Letting a library go unsaved (unloading or loading it again) keeps the files as they were
// saved: no column store is written while its records go.
TEST_F(CHVDBTest, UnsavedChangesGoWithoutTouchingTheFiles)
{
    ASSERT_TRUE(Db().Load());
    AddCommonFields();
    CMediaFile* pRecord = AddRecord();
    pRecord->SetString(CWString(u"Artist"), u"Saved", false);
    ASSERT_TRUE(Db().Save(false, true));

    // The second round starts from the library the first one loaded, and there Load() itself has
    // to drop the unsaved record before reading.
    for (const bool bUnloadFirst : {true, false}) {
        SCOPED_TRACE(bUnloadFirst ? "unloaded" : "loaded again");
        FileMap().GetFile(1)->SetString(CWString(u"Artist"), u"Not saved", false);
        if (bUnloadFirst)
            Db().Unload(false);
        ASSERT_TRUE(Db().Load());
        ASSERT_NE(FileMap().GetFile(1), nullptr);
        // The old text shows that dropping the change did not write it to disk on the way out.
        EXPECT_EQ(FileMap().GetFile(1)->GetString(CWString(u"Artist")), u"Saved");
    }
}

} // namespace
