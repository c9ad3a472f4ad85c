/*
 * Builds what a player bar needs to run in a test: a UI thread, preferences, a core with a
 * library, and one zone served by a fake engine. Tests write engine and now-playing state
 * directly, and the zone's readers get it back through the engine's getters. SetUp must succeed
 * before the accessors are used, since they dereference the core's objects unchecked.
 */
#include "PlayerBarTestSupport.h"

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
#include "system/settings/Preferences.h"

// Position and duration come from the fields, before the map is looked at. SetInfo writes only to
// the map, so a seek leaves the reported position alone and the requested one stays in m_mapInfo
// for the test to read.
CWString CPlayerBarFakeEngine::GetInfo(int nCode)
{
    if (nCode == eEngineInfoPosition)
        return CWString::FormatNew(u"%d", m_nPositionMs);
    if (nCode == eEngineInfoDuration)
        return CWString::FormatNew(u"%d", m_nDurationMs);
    const auto it = m_mapInfo.find(nCode);
    return it == m_mapInfo.end() ? CWString() : it->second;
}

int CPlayerBarFakeEngine::GetValue(int nCode)
{
    switch (nCode) {
    case eEngineValuePosition:
        return m_nPositionMs;
    case eEngineValueDuration:
        return m_nDurationMs;
    case eEngineValueBitRate:
        return m_nBitrate;
    case eEngineValueSampleRate:
        return m_nSampleRate;
    case eEngineValueState:
        return m_nState;
    case eEngineValueSeekable:
        return m_bSeekable;
    default:
        return 0;
    }
}

void CPlayerBarTest::SetUp()
{
    CHalvoraTest::SetUp();
    ASSERT_TRUE(AttachUiThread());
    ASSERT_TRUE(OpenPreferencesKey());
    g_pCore.Reset(new CHVPlayerAppCore);
    ASSERT_TRUE(g_pCore->CreateDB());
    ASSERT_TRUE(g_pCore->CreatePlayer());
    for (const char16_t* pszField : {u"Name", u"Artist", u"Album", u"Media Type", u"Duration"}) {
        auto* pField = new CLibraryField(&Db());
        pField->m_strName = pszField;
        pField->m_strDisplayName = pszField;
        Db().GetFieldArray()->AddField(pField, MergeNone);
    }
    auto* pFilename = new CLibraryField(&Db());
    pFilename->m_strName = u"Filename";
    pFilename->m_strDisplayName = u"Filename";
    pFilename->m_nDataType = TypePath;
    Db().GetFieldArray()->AddField(pFilename, MergeNone);

    // The two command hooks report a result and drop the command, so nothing posted or sent
    // through them comes back to change the test's state.
    SPlayerZoneServices services;
    services.fnCreateEngine = [](HWND, VXPlaybackEngineSink*) {
        return std::unique_ptr<VXPlaybackEngine>(std::make_unique<CPlayerBarFakeEngine>());
    };
    services.fnPostCommand = [](int, intptr_t) { return TRUE; };
    services.fnSendCommand = [](int, intptr_t, int) { return LRESULT(0); };
    InstallPlayerZoneServices(std::move(services));
    g_PreferencesKey.WriteInt(kZoneCountSetting, 1);
    ASSERT_TRUE(GetPlayerCore()->CreateZones());
}

void CPlayerBarTest::TearDown()
{
    // The core goes while the thread and the preferences still exist; the pump then clears
    // messages left in the queue before the thread is detached.
    DestroyHVCore();
    ResetPlayerZoneServices();
    Pump();
    ClosePreferencesKey();
    DetachUiThread();
    CHalvoraTest::TearDown();
}

HVDB& CPlayerBarTest::Db()
{
    return *GetHVDB();
}

CPlayerZone& CPlayerBarTest::Zone()
{
    return *GetPlayerCore()->GetZone(0);
}

CPlayerBarFakeEngine& CPlayerBarTest::Engine()
{
    // The cast holds only while the installed services make CPlayerBarFakeEngine; a fixture that
    // installs another maker must not call this.
    return *static_cast<CPlayerBarFakeEngine*>(Zone().GetPlaybackEngine(true));
}

CMediaFile* CPlayerBarTest::AddFile(const char16_t* pszFileName, const char16_t* pszName, const char16_t* pszArtist,
                                    const char16_t* pszAlbum)
{
    CMediaFile* pRecord = Db().GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
    pRecord->SetString(u"Filename", pszFileName, false);
    pRecord->SetString(u"Media Type", u"Audio", false);
    pRecord->SetString(u"Name", pszName, false);
    pRecord->SetString(u"Artist", pszArtist, false);
    pRecord->SetString(u"Album", pszAlbum, false);
    return pRecord;
}

void CPlayerBarTest::PlayFile(CMediaFile* pFile, int nState, int nPositionMs, int nDurationMs)
{
    // The list and the now-playing entries are emptied first, so a second call in one test
    // replaces the earlier record.
    CMediaInfoArray& list = Zone().GetCPLDB()->GetList();
    list.Clear();
    list.Append(pFile->GetKey());
    list.SetCurrent(0);
    CPlayerBarFakeEngine& engine = Engine();
    engine.m_nState = nState;
    engine.m_nPositionMs = nPositionMs;
    engine.m_nDurationMs = nDurationMs;
    CNowPlayingState& nowPlaying = Zone().GetNowPlaying();
    nowPlaying.entries.clear();
    nowPlaying.AddStream(pFile->GetKey(), 0);
}

void CPlayerBarTest::Pump()
{
    MSG msg;
    // The limit of 1000 messages keeps a window that goes on posting to itself from hanging the
    // test.
    for (int nGuard = 0; nGuard < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++nGuard)
        DispatchMessageW(&msg);
}
