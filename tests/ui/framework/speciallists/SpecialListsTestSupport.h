/*
 * Builds the surroundings a file list needs before it can be made: SetUp brings up the UI thread,
 * preferences, program core, library, zone and parent window in that order, and TearDown starts
 * with the list and works back. The service doubles answer from public fields that a test sets
 * beforehand, and write what they were asked into logs that it reads afterwards. The delete
 * question goes into the same log as the list services' calls, so a test can check the order
 * between them. A test can add songs, make a list with MakeList, call Settle and then compare
 * ShownKeys or the logs.
 */
#pragma once
// Shared by the tests of the specialised file lists: a program core with the current library
// (generated songs) and one player zone, services that record what the lists ask of the
// download queue, the podcasting engine, the conversion queue, the store and the scheduler,
// and a visible kit window for the lists.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../filelist/FileListOpsTestSupport.h"
#include "../KitTestSupport.h"
#include "app/core/HVCore.h"
#include "core/ScopedLock.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/UiThread.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/settings/Preferences.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/speciallists/SpecialListServices.h"

namespace speciallists_test {

// Records every request; the answers are the test's.
class CSpecialListsTestServices : public ISpecialListServices {
public:
    bool IsDownloadRunning(int nKey) override
    {
        // The key is noted before the answer, so questions answered with false are recorded too.
        m_anAskedRunning.push_back(nKey);
        // -1 asks whether anything at all is running: with m_anRunning = {7}, the keys 7 and -1
        // give true and 8 gives false.
        return m_anRunning.count(nKey) != 0 || (nKey == -1 && !m_anRunning.empty());
    }
    void CancelDownload(int nKey) override
    {
        m_astrCalls.push_back("cancel " + std::to_string(nKey));
        // Taking the key out makes the next IsDownloadRunning for it answer false, and the one for
        // -1 as well once the set is empty.
        m_anRunning.erase(nKey);
    }
    bool QueueDownload(CMediaFile* pFile) override
    {
        // A null file is logged as "queue -1".
        m_astrCalls.push_back("queue " + std::to_string(pFile ? pFile->GetKey() : -1));
        return true;
    }
    bool HasPodcasting() override { return m_bPodcasting; }
    void RequestEpisodeDownload(CMediaFile* pFile) override
    {
        m_astrCalls.push_back("episode " + std::to_string(pFile->GetKey()));
    }
    bool IsConversionIdle() override { return m_bConversionIdle; }
    void RemoveFromConversion(int nKey) override { m_astrCalls.push_back("unconvert " + std::to_string(nKey)); }
    void OpenStoreLink(const CWString& strStore, const CWString& strUrl) override
    {
        m_astrCalls.push_back("store " + strStore.ToUtf8() + " " + strUrl.ToUtf8());
    }
    int GetTaskCount() override { return static_cast<int>(m_aTasks.size()); }
    bool GetTaskText(int nTask, int nColumn, CWString& strText) override
    {
        // Rows run from 0 to the task count and columns from 0 to 4; outside them strText stays
        // untouched. The column is checked against 5 and not against the row's length, so each row
        // a test puts into m_aTasks must hold five strings.
        if (nTask < 0 || nTask >= GetTaskCount() || nColumn < 0 || nColumn >= 5)
            return false;
        strText = CWString::FromUtf8(m_aTasks[static_cast<size_t>(nTask)][static_cast<size_t>(nColumn)]);
        return true;
    }
    bool EditTask(int nTask) override
    {
        // Logged whatever m_bEditOk says, so a refused edit can be told from one that was not
        // asked for.
        m_astrCalls.push_back("edit " + std::to_string(nTask));
        return m_bEditOk;
    }
    void SaveTasks() override { m_astrCalls.push_back("save"); }
    void DeleteTask(int nTask) override { m_astrCalls.push_back("delete " + std::to_string(nTask)); }
    bool WasLastStepForward(CPlayerZone* /*pZone*/) override { return m_bForward; }
    void PlayFileList(const CMediaInfoArray& files) override
    {
        // A key is logged for exactly one file; an empty or a longer array gives "preview -1".
        m_astrCalls.push_back("preview " + std::to_string(files.GetCount() == 1 ? files.GetKeyAt(0) : -1));
    }
    int TrackSingleItemMenu(CZNFileListCtrl& /*list*/, const CWString& strText, POINT /*ptScreen*/) override
    {
        // No menu opens: the text is kept and the choice the test has set is returned at once.
        m_astrMenus.push_back(strText.ToUtf8());
        return m_nMenuChoice;
    }

    std::set<int> m_anRunning;
    std::vector<int> m_anAskedRunning;
    // Calls in the order they came, as "verb argument" texts. CSpecialListsOpsServices writes into
    // this vector too.
    std::vector<std::string> m_astrCalls;
    std::vector<std::string> m_astrMenus;
    std::vector<std::vector<std::string>> m_aTasks;
    bool m_bPodcasting = true;
    bool m_bConversionIdle = true;
    bool m_bEditOk = true;
    bool m_bForward = true;
    int m_nMenuChoice = kSpecialListMenuItem;
};

// The delete question, answered "library only", noted among the special-list calls.
class CSpecialListsOpsServices : public fileops_test::CFileOpsTestServices {
public:
    // Keeps a reference to the log, which must therefore outlive this object.
    explicit CSpecialListsOpsServices(std::vector<std::string>& astrLog) : m_astrLog(astrLog) {}
    DeleteFilesDialog GetDeleteFilesDialog() override
    {
        // The returned function holds this object's address, so it must not be called after the
        // object is gone. The note is written when the question is put, not when the dialog
        // function is fetched.
        return [this](const SDeleteFilesRequest&, SDeleteFilesAnswer& answer) {
            m_astrLog.push_back("ask delete");
            answer.m_nMode = kDeleteFilesLibraryOnly;
            return true;
        };
    }

private:
    std::vector<std::string>& m_astrLog;
};

// A program core whose current library holds the songs and whose player core has one zone.
class CSpecialListsFixture : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateDB());
        ASSERT_EQ(eLibraryLoaded,
                  g_pCore->GetDBCore()->LoadLibrary(
                      u"Special Lists", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1));
        // MakeList takes its Name column from this factory, so it must be in place before a list
        // is made.
        Library().SetColumnFactory(std::make_unique<filelist_test::CFileListTestColumnFactory>(&Library()));
        ASSERT_TRUE(g_pCore->CreatePlayer());
        // The count is written before CreateZones, so that the player core comes up with the one
        // zone that Zone() and ZoneList() address as 0.
        g_PreferencesKey.WriteInt(kZoneCountSetting, 1);
        ASSERT_TRUE(GetPlayerCore()->CreateZones());
        // The services are members of the fixture handed over by address; TearDown takes them out
        // again before the members end.
        SetFileListServices(&m_executor);
        SetFileListOpsServices(&m_opsServices);
        SetSpecialListServices(&m_services);
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 420, 460)));
    }
    void TearDown() override
    {
        // The list goes before its parent window and before the library it was constructed with,
        // and the pump handles what is still posted while the services are installed.
        m_spList.reset();
        m_spParent.reset();
        Pump();
        SetSpecialListServices(nullptr);
        SetFileListOpsServices(nullptr);
        SetFileListServices(nullptr);
        DestroyHVCore();
        Pump();
        ClosePreferencesKey();
        DetachUiThread();
        kit_test::CKitTest::TearDown();
    }

    HVDB& Library() { return *GetHVDB(); }
    // A text field the library lacks.
    void AddTextField(const char16_t* pszName)
    {
        // Handed over to the library's field array and not deleted here.
        auto* pField = new CLibraryField(&Library());
        pField->m_strName = pszName;
        pField->m_strDisplayName = pszName;
        Library().GetFieldArray()->AddField(pField, MergeNone);
    }
    CPlayerZone& Zone() { return *GetPlayerCore()->GetZone(0); }
    CCurPlaylistDB& ZoneList() { return *Library().GetCPLDB(0); }

    // Songs "Song <i>" by "Artist <i % 5>", in the library; their keys.
    std::vector<int> AddSongs(int nCount, uint32_t nSavedFlags = kSavedInLibrary)
    {
        std::vector<int> anKeys;
        // Held over the whole loop, so that the files are created and filled in one piece.
        CScopedLock lock(Library().GetLock());
        for (int i = 0; i < nCount; ++i) {
            CMediaFile* pFile = Library().GetFileMap()->CreateFile(kSourceLibrary, nSavedFlags);
            // m_nSongs runs on across calls: after AddSongs(3), AddSongs(2) makes Song 3 by Artist
            // 3 and Song 4 by Artist 4, and the next song is by Artist 0 again.
            pFile->SetString(u"Name", CWString::FormatNew(u"Song %d", m_nSongs), false);
            pFile->SetString(u"Artist", CWString::FormatNew(u"Artist %d", m_nSongs % 5), false);
            pFile->SetString(u"Media Type", u"Audio", false);
            ++m_nSongs;
            anKeys.push_back(pFile->GetKey());
        }
        return anKeys;
    }
    CMediaInfoArray FilesOf(const std::vector<int>& anKeys)
    {
        CMediaInfoArray files(&Library());
        for (int nKey : anKeys)
            files.Append(nKey);
        files.Renumber();
        return files;
    }
    // Makes the list in the window, attached to the view, with the Name column.
    template <typename TList, typename... TArgs>
    TList& MakeList(IFileListView* pView, TArgs&&... args)
    {
        auto spList = MakeVXWnd<TList>(&Library(), std::forward<TArgs>(args)...);
        TList& list = *spList;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(list.Create(VXWndRef::FromWnd(m_spParent.get()), VXRect(0, 0, 400, 440)));
        list.SetListStyle(list.GetListStyle() | LVS_REPORT);
        // Read, changed and written back whole, so that the other options keep their values.
        CListOptions options = list.GetListOptions();
        options.m_bWaitForLoader = true;
        list.SetListOptions(options);
        CFileColumnArray columns(&Library());
        columns.InsertColumn(-1, Library().GetColumnFactory()->CreateFieldColumn(u"Name"), false);
        list.SetColumnSource(&columns);
        list.AttachView(pView);
        // The fixture owns the list. The returned reference holds until TearDown or the next
        // MakeList, which replaces m_spList.
        m_spList = std::move(spList);
        return list;
    }
    void Settle()
    {
        // The first pump handles what the test's action posted, then layout and painting are
        // forced, and the second pump handles what these posted in turn.
        Pump();
        m_spList->RecalcLayout(0);
        UpdateWindow(m_spList->GetHwnd());
        Pump();
    }
    std::vector<int> ShownKeys()
    {
        // Keys in the order shown, so that sorting can be compared as well as content.
        std::vector<int> anKeys;
        for (int i = 0; i < m_spList->GetShownFiles().GetCount(); ++i)
            anKeys.push_back(m_spList->GetShownFiles().GetKeyAt(i));
        return anKeys;
    }
    static std::vector<int> KeysOf(const CMediaInfoArray& files)
    {
        std::vector<int> anKeys;
        for (int i = 0; i < files.GetCount(); ++i)
            anKeys.push_back(files.GetKeyAt(i));
        return anKeys;
    }
    POINT RowPoint(int nRow)
    {
        // A point 20 pixels in from the row's left edge and half way down: a row from 40 to 60
        // with its left at 0 gives (20, 50). The row needs its layout first, so call Settle
        // before.
        const VXItemRect rc = m_spList->GetItemRect(m_spList->GetItemByIndex(nRow), 1, 1, 0);
        return POINT{static_cast<LONG>(rc.left + 20), static_cast<LONG>((rc.top + rc.bottom) / 2)};
    }

    fileops_test::CFileOpsTestExecutor m_executor;
    CSpecialListsTestServices m_services;
    // Bound to the log inside m_services, which must therefore stay declared before it.
    CSpecialListsOpsServices m_opsServices{m_services.m_astrCalls};
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CZNFileListCtrl> m_spList;
    int m_nSongs = 0;
};

} // namespace speciallists_test
