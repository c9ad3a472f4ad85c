// The scheduler's Play task on a library of three songs and two player zones with fake
// engines: the whole library goes to the chosen zone, or to the current one for zone -1, a
// search plays what it finds, and a zone out of range, an empty search or a playlist that no
// longer exists play nothing while the task still counts as started.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/HVCore.h"
#include "dialogs/scheduler/SchedulerTask.h"
#include "dialogs/scheduler/TaskActions.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "playback/zones/FakePlaybackEngine.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "support/HalvoraTest.h"
#include "system/files/FileName.h"
#include "system/settings/Preferences.h"

// Starts the scheduler's Play action on a small library and reads back which songs landed in each
// zone's playlist. The constructor here gives the fake engine the plain path from a packed file
// name. SetUp builds the core, the fields, the services, the zones and the records in that order,
// since the later steps use the earlier ones. The test then clears both playlists before each
// case, sets the task's properties, starts the action and compares the zones' contents. TearDown
// takes the core down before the services and the UI thread it runs on.
CZonesFakeEngine::CFileNameProbe::CFileNameProbe(const CWString& strPacked)
{
    CFileName name;
    name.ParsePackedName(strPacked);
    m_strPath = name.GetPath();
}

namespace {

class PlayTaskTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateDB());
        ASSERT_TRUE(g_pCore->CreatePlayer());
        // The fields are added before any record exists, as the records below are filled by these
        // names.
        for (const char16_t* pszField : {u"Name", u"Media Type", u"File Type", u"Artist"}) {
            auto* pField = new CLibraryField(GetHVDB());
            pField->m_strName = pszField;
            pField->m_strDisplayName = pszField;
            GetHVDB()->GetFieldArray()->AddField(pField, MergeNone);
        }
        auto* pFilename = new CLibraryField(GetHVDB());
        pFilename->m_strName = u"Filename";
        pFilename->m_strDisplayName = u"Filename";
        // Filename is added apart from the loop because it is the one field that is given the path
        // type.
        pFilename->m_nDataType = TypePath;
        GetHVDB()->GetFieldArray()->AddField(pFilename, MergeNone);
        // The services are installed before CreateZones, so the zones are made with the fake
        // engine. Posted commands report success and messages are swallowed, so no window is
        // needed to answer them.
        SPlayerZoneServices services;
        services.fnCreateEngine = [](HWND, VXPlaybackEngineSink*) {
            return std::unique_ptr<VXPlaybackEngine>(std::make_unique<CZonesFakeEngine>());
        };
        services.fnPostCommand = [](int, intptr_t) { return TRUE; };
        services.fnSendCommand = [](int, intptr_t, int) { return LRESULT(0); };
        services.fnShowMessage = [](const CWString&, const CWString&) {};
        InstallPlayerZoneServices(std::move(services));
        // The zone count is read from the preferences, so it has to be written before the zones
        // are created. Two zones are the least that can show a task going to the wrong one.
        g_PreferencesKey.WriteInt(kZoneCountSetting, 2);
        ASSERT_TRUE(GetPlayerCore()->CreateZones());
        for (const char* pszSong : {"a.wav", "b.wav", "c.wav"}) {
            const std::filesystem::path path = HomePath() / "m" / pszSong;
            std::filesystem::create_directories(path.parent_path());
            // One byte is enough for the file to exist on disk, and the unnamed stream closes it
            // right away.
            std::ofstream(path).put('x');
            CMediaFile* pRecord = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
            pRecord->SetString(u"Filename", CWString::FromUtf8(path.string()), false);
            pRecord->SetString(u"Media Type", u"Audio", false);
            pRecord->SetString(u"Name", CWString::FromUtf8(pszSong), false);
            // Just b.wav has the artist Quincy, so the search case has exactly one match and the
            // order of results plays no part in it.
            pRecord->SetString(u"Artist", std::string(pszSong) == "b.wav" ? u"Quincy" : u"Other", false);
        }
    }
    void TearDown() override
    {
        DestroyHVCore();
        ResetPlayerZoneServices();
        MSG msg;
        // Messages left in the queue are dispatched before the UI thread is detached. The limit of
        // 1000 ends the loop even if a handler keeps posting new ones.
        for (int nGuard = 0; nGuard < 1000 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++nGuard)
            ::DispatchMessageW(&msg);
        ClosePreferencesKey();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }
    // The names come back in playlist order, so comparing with the expected list checks the order
    // as well as the songs.
    static std::vector<std::string> Queued(int nZone)
    {
        std::vector<std::string> astrNames;
        const CMediaInfoArray& list = GetPlayerCore()->GetZone(nZone)->GetCPLDB()->GetList();
        for (int n = 0; n < list.GetCount(); ++n)
            astrNames.push_back(list.GetFileAt(n)->GetString(u"Name").ToUtf8());
        return astrNames;
    }
};

} // namespace

TEST_F(PlayTaskTest, TheTaskPlaysItsChoiceInItsZoneOrNothing)
{
    InstallTaskActions();
    struct SCase {
        const char16_t* pszType;
        const char16_t* pszZone;
        const char16_t* pszExtra; // the search or the playlist id
        // This is the zone whose playlist is examined, which need not be the zone asked for: zone
        // -1 is expected to end up in 0, and for zone 5 the check looks at 0.
        int nZone;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> kAll = {"a.wav", "b.wav", "c.wav"};
    const SCase kCases[] = {
        {u"All", u"1", u"", 1, kAll},
        {u"All", u"-1", u"", 0, kAll},
        {u"Search", u"0", u"[Artist]=Quincy", 0, {"b.wav"}},
        {u"Search", u"0", u"[Artist]=Nobody", 0, {}},
        {u"Playlist", u"0", u"424242", 0, {}},
        {u"All", u"5", u"", 0, {}},
    };
    for (const SCase& c : kCases) {
        SCOPED_TRACE(CWString(c.pszType).ToUtf8() + " zone " + CWString(c.pszZone).ToUtf8());
        // The zones live on through all cases, so songs queued by one case would otherwise be
        // counted in the next.
        for (int nZone : {0, 1})
            GetPlayerCore()->GetZone(nZone)->GetCPLDB()->GetList().Clear();
        CSchedulerTask task;
        task.SetProperty(kTaskType, kTaskTypePlay);
        task.SetProperty(kPlayType, c.pszType);
        task.SetProperty(kPlayZoneIndex, c.pszZone);
        task.SetProperty(kPlaySearch, c.pszExtra);
        // The same text is stored both as the search and as the playlist id, and the play type
        // decides which one matters. This lets one column of the table serve both kinds of case.
        task.SetProperty(kPlayPlaylistId, c.pszExtra);
        const std::unique_ptr<CSchedulerTaskAction> spAction = CreateTaskAction(&task, kTaskTypePlay);
        ASSERT_NE(spAction, nullptr);
        EXPECT_EQ(spAction->Start(), 1);
        EXPECT_EQ(Queued(c.nZone), c.expected);
        // With two zones, 1 - nZone is the other one. For the out-of-range zone the two checks
        // together show that neither playlist received a song.
        EXPECT_TRUE(Queued(1 - c.nZone).empty());
    }
}
