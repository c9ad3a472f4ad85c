/*
 * Builds a small running player for each zone test and takes it down again. SetUp attaches the UI
 * thread, opens the preferences, creates the core with its database and player, adds the library
 * fields and installs services that record into the fixture's members. A test then calls
 * MakeZones, fills a playlist and drives a zone, whose commands, messages and engines can be read
 * back from those members. Zones do not exist until MakeZones has run, so Zone, Playlist and
 * Engine must come after it.
 */
#include "ZonesTestSupport.h"

#include "app/core/HVCore.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/ZoneServices.h"
#include "system/files/FileName.h"
#include "system/settings/Preferences.h"

// Parses the packed name and keeps just its path part.
CZonesFakeEngine::CFileNameProbe::CFileNameProbe(const CWString& strPacked)
{
    CFileName name;
    name.ParsePackedName(strPacked);
    m_strPath = name.GetPath();
}

void CZonesTest::SetUp()
{
    CHalvoraTest::SetUp();
    ASSERT_TRUE(AttachUiThread());
    ASSERT_TRUE(OpenPreferencesKey());
    // The application's core: tests that make its flavor or router get the program's own.
    g_pCore.Reset(new CHVPlayerAppCore);
    ASSERT_TRUE(g_pCore->CreateDB());
    ASSERT_TRUE(g_pCore->CreatePlayer());
    // Records made by AddAudio set some of these fields by name, so the fields are added before
    // any test can create a record.
    for (const char16_t* pszField :
         {u"Name", u"Artist", u"Album", u"Media Type", u"File Type", u"Bookmark", u"Album Artist (auto)", u"Duration",
          u"Rating", u"TV Channel", u"TV Tuner Input Type"}) {
        auto* pField = new CLibraryField(&Db());
        pField->m_strName = pszField;
        pField->m_strDisplayName = pszField;
        Db().GetFieldArray()->AddField(pField, MergeNone);
    }
    auto* pFilename = new CLibraryField(&Db());
    pFilename->m_strName = u"Filename";
    pFilename->m_strDisplayName = u"Filename";
    // Filename is added apart from the others because it alone gets the path data type.
    pFilename->m_nDataType = TypePath;
    Db().GetFieldArray()->AddField(pFilename, MergeNone);

    // Combines the two service sets: the recorders from one and the fake engine maker from the
    // other.
    SPlayerZoneServices services = RecordingServices();
    services.fnCreateEngine = FakeEngineServices().fnCreateEngine;
    InstallPlayerZoneServices(std::move(services));
}

void CZonesTest::TearDown()
{
    // The core goes first, while the UI thread, the preferences and the recording services are
    // still in place. Messages left in the queue are then dispatched before the thread is
    // detached.
    DestroyHVCore();
    ResetPlayerZoneServices();
    Pump();
    ClosePreferencesKey();
    DetachUiThread();
    CHalvoraTest::TearDown();
}

SPlayerZoneServices CZonesTest::RecordingServices()
{
    SPlayerZoneServices services;
    // The lambdas hold a pointer to the fixture, so these services must not outlive it; TearDown
    // resets them. Posted commands are recorded with bSent false, sent ones with true.
    services.fnPostCommand = [this](int nCode, intptr_t nParam) {
        m_aCommands.push_back({nCode, nParam, false});
        return TRUE;
    };
    services.fnSendCommand = [this](int nCode, intptr_t nParam, int) {
        m_aCommands.push_back({nCode, nParam, true});
        return LRESULT(0);
    };
    // The Playing Now view request goes as command 30009 with the place it shows.
    services.fnShowPlayingNowView = [this] { m_aCommands.push_back({30009, 0, true}); };
    // Only the text is kept; the caption is dropped.
    services.fnShowMessage = [this](const CWString& strText, const CWString&) { m_aMessages.push_back(strText); };
    // An option is on when its number is in m_anOptions, so a test switches one by editing the
    // set.
    services.fnGetProductOption = [this](int nOption) { return m_anOptions.count(nOption) != 0; };
    return services;
}

SPlayerZoneServices CZonesTest::FakeEngineServices()
{
    SPlayerZoneServices services;
    services.fnCreateEngine = [this](HWND, VXPlaybackEngineSink*) {
        auto spEngine = std::make_unique<CZonesFakeEngine>();
        // The fixture keeps a plain pointer while ownership passes to the caller, so an entry is
        // valid only as long as that engine lives.
        m_apEngines.push_back(spEngine.get());
        return std::unique_ptr<VXPlaybackEngine>(std::move(spEngine));
    };
    return services;
}

HVDB& CZonesTest::Db()
{
    return *GetHVDB();
}

CHVPlayerCore& CZonesTest::PlayerCore()
{
    return *GetPlayerCore();
}

void CZonesTest::MakeZones(int nCount)
{
    // The count travels through the preferences, as CreateZones takes no argument.
    g_PreferencesKey.WriteInt(kZoneCountSetting, nCount);
    ASSERT_TRUE(PlayerCore().CreateZones());
}

CPlayerZone& CZonesTest::Zone(int nIndex)
{
    return *PlayerCore().GetZone(nIndex);
}

CCurPlaylistDB& CZonesTest::Playlist(int nZone)
{
    return *Zone(nZone).GetCPLDB();
}

CZonesFakeEngine& CZonesTest::Engine(int nZone)
{
    // The cast holds only while the installed services make fake engines. A test that installs
    // RecordingServices alone must not call this.
    return *static_cast<CZonesFakeEngine*>(Zone(nZone).GetPlaybackEngine(true));
}

CMediaFile* CZonesTest::AddAudio(const char16_t* pszFileName, const char16_t* pszType)
{
    CMediaFile* pRecord = Db().GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    pRecord->SetString(u"Filename", pszFileName, false);
    pRecord->SetString(u"Media Type", pszType, false);
    // The file name serves as the display name too.
    pRecord->SetString(u"Name", pszFileName, false);
    return pRecord;
}

void CZonesTest::SetPlaylist(const std::vector<const char16_t*>& aFiles, int nCurrent, int nZone)
{
    // Each call replaces the list with newly created records, so keys from an earlier call are not
    // in it. The current entry is set last, when the index has an entry to point to.
    CMediaInfoArray& list = Playlist(nZone).GetList();
    list.Clear();
    for (const char16_t* pszFile : aFiles)
        list.Append(AddAudio(pszFile)->GetKey());
    list.SetCurrent(nCurrent);
}

void CZonesTest::Pump()
{
    MSG msg;
    // The limit of 1000 messages ends the loop even if handlers keep posting new ones.
    for (int nGuard = 0; nGuard < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++nGuard)
        DispatchMessageW(&msg);
}

std::vector<SZonesCommand> CZonesTest::Commands(int nCode) const
{
    std::vector<SZonesCommand> aOut;
    // Posted and sent commands are both returned, in the order they were recorded; bSent tells
    // them apart.
    for (const auto& command : m_aCommands) {
        if (command.nCode == nCode)
            aOut.push_back(command);
    }
    return aOut;
}
