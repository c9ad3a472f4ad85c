/*
 * Builds, hands out and tears down the program's parts through the single core held in g_pCore.
 * The core's constructor registers hooks with the player, command bus and zone layers, Create then
 * fills the members one by one, and the free accessors read them through g_pCore. The
 * application's core overrides three creators, so the same Create sequence yields its own tools,
 * factory and flavor. DestroyHVCore is the way down: tools first, then the core and its remaining
 * parts.
 */
#include "app/core/HVCore.h"

#include "app/core/Factory.h"
#include "app/core/Flavor.h"
#include "app/core/LibraryHost.h"
#include "app/core/Router.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "library/organise/FileColumnFactory.h"
#include "library/organise/Playlist.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/base/ThreadId.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/ZoneServices.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

COwnedPtr<CHVCore> g_pCore;

namespace {

// Answers null both without a core and while the core has no player part yet.
CHVPlayerCore* CorePlayerCore()
{
    return g_pCore ? g_pCore->GetPlayerCore() : nullptr;
}

// Ties the command bus to the UI core's lifetime. Create makes the UI after the factory, flavor,
// database and player, so the answer is false while those are constructed; Destroy removes the UI
// first, so it is false again for the rest of the teardown.
bool CommandsMayTravel()
{
    return GetUICore() != nullptr;
}

// The zones' services that only the core can answer: the flavor's (the base flavor's without
// one) and the router's.
void FillCoreZoneServices(SPlayerZoneServices& services)
{
    // Without a record the file name stays empty and the flavor is still asked, so the text always
    // comes from a flavor.
    services.fnGetNothingPlayedText = [](CMediaFile* pRecord) {
        CWString strFile;
        if (pRecord)
            strFile = pRecord->GetString(u"Filename");
        CHVFlavor* pFlavor = GetFlavor();
        return pFlavor ? pFlavor->GetNothingPlayedText(strFile) : CHVFlavor().GetNothingPlayedText(strFile);
    };
    services.fnGetPlayFailedText = [](const CWString& strDetails) {
        CHVFlavor* pFlavor = GetFlavor();
        return pFlavor ? pFlavor->GetPlayFailedText(strDetails) : CHVFlavor().GetPlayFailedText(strDetails);
    };
    services.fnPlayCurrentOnEmptyRequest = [] {
        CHVFlavor* pFlavor = GetFlavor();
        // Just the value 1 counts as yes; no flavor, or another number, means no.
        return pFlavor && pFlavor->PlayCurrentOnEmptyRequest() == 1;
    };
    services.fnShowNowPlayingExtras = [] {
        CHVFlavor* pFlavor = GetFlavor();
        return pFlavor && pFlavor->ShowNowPlayingExtras() == 1;
    };
    services.fnOnCoverArtShown = [](CPlayerZone*) {
        if (CHVFlavor* pFlavor = GetFlavor())
            pFlavor->OnCoverArtShown();
    };
    services.fnRegisterWindow = [](HWND hWnd) {
        if (CHVRouter* pRouter = GetRouter())
            (void)pRouter->RegisterWindow(hWnd);
    };
    services.fnUnregisterWindow = [](HWND hWnd) {
        if (CHVRouter* pRouter = GetRouter())
            (void)pRouter->UnregisterWindow(hWnd);
    };
}

} // namespace

// Without a core both steps do nothing, because GetToolsCore answers null.
void DestroyHVCore()
{
    if (CHVToolsCore* pTools = GetToolsCore())
        (void)pTools->Destroy();
    g_pCore.Reset();
}

CHVCore::CHVCore() : m_nCreatorThreadId(GetCurrentThreadId())
{
    // The layers below reach the core through these.
    SetPlayerCoreSource(&CorePlayerCore);
    // The hooks are plain functions that look up g_pCore when they are called, so they can be
    // registered here, before g_pCore holds this object.
    SetCommandBusOpenCheck(&CommandsMayTravel);
    SetZoneServiceCoreDefaults(&FillCoreZoneServices);
}

CHVCore::~CHVCore()
{
    // A virtual call in a destructor runs this class's own Destroy, not an override. After an
    // earlier Destroy the members are already empty and nothing is deleted twice.
    Destroy();
}

// The creators' results are not looked at: a part that could not be allocated leaves its member
// empty and the next one is still made, so users of the accessors must check for null.
bool CHVCore::Create()
{
    CLogScope scope(eLogGeneral, u"CHVCore::Create");
    scope.Log(u"Creating factory");
    CreateFactory();
    scope.Log(u"Creating flavor");
    CreateFlavor();
    scope.Log(u"Creating DB");
    // Must follow CreateFactory, since CreateDB also takes the column and playlist factories from
    // m_spFactory.
    CreateDB();
    scope.Log(u"Creating player");
    CreatePlayer();
    scope.Log(u"Creating UI");
    CreateUI();
    scope.Log(u"Creating tools");
    CreateTools();
    scope.Log(u"Creating router");
    CreateRouter();
    return true;
}

// The order is not the reverse of Create: the UI goes before the tools although it was made first.
// The player goes before the database, and the factory, which the database's creation relies on,
// goes after it.
void CHVCore::Destroy()
{
    CLogScope scope(eLogGeneral, u"CHVCore::Destroy");
    scope.Log(u"Deleting UI");
    m_spUICore.Reset();
    scope.Log(u"Deleting Tools");
    m_spToolsCore.Reset();
    scope.Log(u"Deleting Player");
    m_spPlayerCore.Reset();
    scope.Log(u"Deleting DB");
    m_spDBCore.Reset();
    scope.Log(u"Deleting Router");
    m_spRouter.Reset();
    scope.Log(u"Deleting Factory");
    m_spFactory.Reset();
    scope.Log(u"Deleting Flavor");
    m_spFlavor.Reset();
}

bool CHVCore::CreatePlayer()
{
    return CreatePart<CHVPlayerCore>(m_spPlayerCore);
}

bool CHVCore::CreateUI()
{
    return CreatePart<CHVUICore>(m_spUICore);
}

bool CHVCore::CreateTools()
{
    return CreatePart<CHVToolsCore>(m_spToolsCore);
}

// False means there is no database core. A missing database or factory still gives true, and then
// the column and playlist factories are simply not set.
bool CHVCore::CreateDB()
{
    if (!CreatePart<CHVDBCore>(m_spDBCore))
        return false;
    HVDB* pDatabase = m_spDBCore->GetDatabase();
    if (pDatabase)
        InstallLibraryHost(*pDatabase);
    // The library takes the edition's column and playlist objects (the factory exists by now).
    if (!m_spFactory || !pDatabase)
        return true;
    // Ownership moves to the database. When the factory returns null the setter is not called, and
    // the database keeps what it had.
    if (std::unique_ptr<CFileColumnFactory> spColumns = m_spFactory->CreateColumnTypeFactory(pDatabase))
        pDatabase->SetColumnFactory(std::move(spColumns));
    if (std::unique_ptr<CPlaylistObjectFactory> spPlaylists = m_spFactory->CreatePlaylistObjectFactory(pDatabase))
        pDatabase->SetPlaylistFactory(std::move(spPlaylists));
    return true;
}

bool CHVCore::CreateRouter()
{
    return CreatePart<CHVRouter>(m_spRouter);
}

bool CHVCore::CreateFactory()
{
    return CreatePart<CHVFactory>(m_spFactory);
}

bool CHVCore::CreateFlavor()
{
    return CreatePart<CHVFlavor>(m_spFlavor);
}

// Reached through the virtual call in CHVCore::Create; the derived object is stored in the base's
// member, so GetToolsCore works the same for both cores.
bool CHVPlayerAppCore::CreateTools()
{
    return CreatePart<CHVPlayerAppToolsCore>(m_spToolsCore);
}

bool CHVPlayerAppCore::CreateFactory()
{
    return CreatePart<CHVPlayerAppFactory>(m_spFactory);
}

bool CHVPlayerAppCore::CreateFlavor()
{
    return CreatePart<CHVPlayerAppFlavor>(m_spFlavor);
}

CHVUICore* GetUICore()
{
    return g_pCore ? g_pCore->GetUICore() : nullptr;
}

CHVToolsCore* GetToolsCore()
{
    return g_pCore ? g_pCore->GetToolsCore() : nullptr;
}

CHVDBCore* GetDBCore()
{
    return g_pCore ? g_pCore->GetDBCore() : nullptr;
}

CHVRouter* GetRouter()
{
    return g_pCore ? g_pCore->GetRouter() : nullptr;
}

CHVFactory* GetFactory()
{
    return g_pCore ? g_pCore->GetFactory() : nullptr;
}

CHVFlavor* GetFlavor()
{
    return g_pCore ? g_pCore->GetFlavor() : nullptr;
}

CWString GetProductIdentifier()
{
    return CWString(u"5E3A9C41-7B2D-4F68-A1C0-93D84E6B27F5");
}
