/*
 * Implements the root object of the automation interface, from which clients reach playback,
 * playlists, files, the library tree and the other objects. Calls arrive through the dispatch map,
 * read their arguments from the CDispatchCall and mostly answer with a newly made object. In the
 * other direction, each root registers with the router, and OnNotification turns the codes it
 * knows into events for clients. Two process-wide counters follow the live roots; the one for
 * factory-made roots decides whether a hidden program exits when its last client goes.
 */
#include "automation/objects/ZNAutomation.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/core/UICore.h"
#include "app/frame/MainFrame.h"
#include "automation/objects/CallOrigin.h"
#include "automation/objects/CDDVDAutomation.h"
#include "automation/objects/CurPlaylistAutomation.h"
#include "automation/objects/FileAutomation.h"
#include "automation/objects/FilesAutomation.h"
#include "automation/objects/InternetAutomation.h"
#include "automation/objects/PlaybackAutomation.h"
#include "automation/objects/PlaylistsAutomation.h"
#include "automation/objects/SchemeAutomation.h"
#include "automation/objects/VersionAutomation.h"
#include "automation/objects/ViewItemAutomation.h"
#include "core/Encoding.h"
#include "core/NumberText.h"
#include "core/WStringArray.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/ThreadId.h"
#include "platform/com/RunningObjects.h"
#include "platform/window/Window.h"
#include "playback/zones/VisData.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/modules/IToolsSkinning.h"
#include "system/tools/Skinning.h"
#include "tools/import/SynchronizeDatabase.h"
#include "ui/render3d/VisRedrawHelper.h"

namespace {

// Counts every live root, while s_nFactoryRoots counts only those made with bCreatedByFactory.
// Constructor and destructor must change both in step, or the exit test in the destructor goes
// wrong.
std::atomic<int> s_nRoots{0};
std::atomic<int> s_nFactoryRoots{0};

// Keeps the low 32 bits of the handle. That loses nothing on 64-bit Windows, where window handles
// have only 32 significant bits.
LONG HandleToI4(HWND hWnd)
{
    return static_cast<LONG>(reinterpret_cast<uintptr_t>(hWnd));
}

HWND HandleFromI4(LONG n)
{
    // The step through ULONG stops sign extension: in a 64-bit process -2 becomes 0xFFFFFFFE and
    // not 0xFFFFFFFFFFFFFFFE.
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<ULONG>(n)));
}

// A record of the current library by name (any kind); -1 when there is none.
int FindFileKey(const CWString& strName)
{
    // Every link of the chain may be null, and each case ends in -1. Callers pass that -1 on as
    // the key of a file object instead of returning a null object.
    HVDB* pDatabase = GetHVDB();
    CMediaDatabase* pMFDB = pDatabase ? pDatabase->GetMFDB() : nullptr;
    CMediaFile* pFile = pMFDB ? pMFDB->FindFile(strName, 0xFFFFFFFFu) : nullptr;
    return pFile ? pFile->GetKey() : -1;
}

// Splits before it decodes, so an escaped backslash stays part of a name: with bEscaped, "A%5CB\C"
// gives the two names "A\B" and "C". Decoding first would give three. A plus sign is kept as it is
// and does not become a space.
CWStringArray SplitItemPath(const CWString& strPath, bool bEscaped)
{
    CWStringArray aNames;
    aNames.Split(strPath, u"\\", false, ESplitEmpty::NoItemForEmptyText);
    if (bEscaped)
        for (int i = 0; i < aNames.GetSize(); ++i)
            UrlDecode(aNames[i], u'%', EEscapedEscape::Decode, EPlusSign::Keep);
    return aNames;
}

} // namespace

// Translates a router notification into an event name and a number. The event is filled in only
// when the result is true; on false the caller must not send it.
bool MapNotificationToEvent(int nCode, intptr_t nParam, SAutomationEvent& event)
{
    if (nCode == kPlayerNotificationCode) {
        // One notification gives one event, and the order of the tests settles which: a parameter
        // with both 0x40 and 0x01 set is reported as a track change only.
        if (nParam & 0x40)
            event.strName = u"HVC: NOTIFY_TRACK_CHANGE";
        else if (nParam & 0x01)
            event.strName = u"HVC: NOTIFY_PLAYERSTATE_CHANGE";
        else if (nParam & 0x10)
            event.strName = u"HVC: NOTIFY_EQ_CHANGED";
        else if (nParam & 0x02)
            event.strName = u"HVC: NOTIFY_VOLUME_CHANGED";
        else
            return false;
        // The cut to 32 bits makes bit 31 the sign. The event number is the top byte less one:
        // 0x03000040 gives 2, while a top byte of 0, or any negative word, gives -1.
        const int32_t nWord = static_cast<int32_t>(nParam);
        event.nParam = nWord < 0 ? -1 : (nWord >> 24) - 1;
        return true;
    }
    static const struct {
        int nCode;
        const char16_t* pszName;
    } kEvents[] = {
        {34043, u"HVC: NOTIFY_SKIN_CHANGED"},
        {34047, u"HVC: NOTIFY_PLAYLIST_FILES_CHANGED"},
        {34048, u"HVC: NOTIFY_PLAYLIST_INFO_CHANGED"},
        {34050, u"HVC: NOTIFY_PLAYLIST_ADDED"},
        {34051, u"HVC: NOTIFY_PLAYLIST_REMOVED"},
        {34052, u"HVC: NOTIFY_PLAYLIST_COLLECTION_CHANGED"},
        {34053, u"HVC: NOTIFY_PLAYLIST_PROPERTIES_CHANGED"},
    };
    // These codes pass their parameter on as a plain int, without the unpacking done for player
    // notifications. A code outside the table produces no event.
    for (const auto& entry : kEvents) {
        if (entry.nCode == nCode) {
            event.strName = entry.pszName;
            event.nParam = static_cast<int>(nParam);
            return true;
        }
    }
    return false;
}

// Sets up identity and dispatch ids before the object is shown to others, first to the running
// object table if bRegister asks for it, then to the router. The destructor undoes the counters,
// the registration and the callback.
CZNAutomation::CZNAutomation(bool bCreatedByFactory, bool bRegister)
    : m_bCreatedByFactory(bCreatedByFactory), m_bRegister(bRegister)
{
    (void)CoCreateGuid(&m_guid);
    m_piidEvents = &DIID_IZNAutomationEvents;
    m_piidDispatch = &IID_IZNAutomation;
    if (m_bCreatedByFactory)
        ++s_nFactoryRoots;
    if (m_bRegister) {
        // The table's reference is a strong one: the loader's main root revokes it at shutdown.
        (void)RegisterActiveObject(GetIdentity(), CLSID_ZNAutomation, ACTIVEOBJECT_STRONG, &m_nCookie);
    }
    // The router gets a bare pointer to this object, so the destructor has to unregister it.
    // Without a router the object still works but receives no notifications.
    if (CHVRouter* pRouter = GetRouter())
        pRouter->RegisterCallback(this);
    // The count is taken from the increment itself, so the log shows the value this constructor
    // produced even if another thread changes the counter meanwhile.
    const int nCount = ++s_nRoots;
    LogLine(eLogSDK, u"CZNAutomation::CZNAutomation", u"Global Count: %d, Main %d, %x", nCount,
            static_cast<int>(m_bCreatedByFactory), static_cast<int>(reinterpret_cast<uintptr_t>(this)));
}

CZNAutomation::~CZNAutomation()
{
    const int nCount = --s_nRoots;
    LogLine(eLogSDK, u"CZNAutomation::~CZNAutomation", u"Global Count: %d", nCount);
    // Comes early in the destructor so that the router no longer holds a pointer to an object that
    // is going away.
    if (CHVRouter* pRouter = GetRouter())
        pRouter->UnregisterCallback(this);
    // A zero cookie means there is no registration to revoke.
    if (m_nCookie != 0) {
        (void)RevokeActiveObject(m_nCookie, nullptr);
        m_nCookie = 0;
    }
    if (!m_bCreatedByFactory)
        return;
    // The decrement comes before the shutdown test, so the counter stays right even while the
    // program is closing. The exit command needs all three conditions: no shutdown under way,
    // hidden mode and no factory-made root left. A root created inside the program returned above
    // and never triggers it.
    const int nLeft = --s_nFactoryRoots;
    // A program that a client started and kept hidden closes when the last such client goes.
    if (IsShutdownStarted())
        return;
    CHVUICore* pUICore = GetUICore();
    if (pUICore && pUICore->GetMode() == kUIModeHidden && nLeft <= 0)
        PostHVCommandArgs(kExitCommand, 0, -1);
}

int CZNAutomation::GetRootCount()
{
    return s_nRoots.load();
}

int CZNAutomation::GetFactoryRootCount()
{
    return s_nFactoryRoots.load();
}

// Passes a notification on to clients as one event with three text arguments: a fixed type, the
// event name and the number in decimal, so 2 arrives as "2". Codes that MapNotificationToEvent
// rejects are dropped silently, and the result is 0 either way.
LRESULT CZNAutomation::OnNotification(int nCode, intptr_t nParam)
{
    SAutomationEvent event;
    if (!MapNotificationToEvent(nCode, nParam, event))
        return 0;
    CVariant aArgs[3];
    aArgs[0] = CVariant(MakeVariantBstr(u"ZNEvent type: HVCommand"));
    aArgs[1] = CVariant(MakeVariantBstr(event.strName));
    aArgs[2] = CVariant(MakeVariantBstr(IntToText(event.nParam)));
    FireEvent(kZNEventDispId, aArgs, 3);
    return 0;
}

const CDispatchMap& CZNAutomation::GetDispatchMap() const
{
    // Built once, on the first call, and shared by all roots, so it holds member pointers and no
    // object state. The entries give names but no numbers, so their order matters wherever ids
    // follow position. Skip() takes up a place without a name; keep it, and add new methods at the
    // end.
    static const CDispatchMap s_map = [] {
        CDispatchMap map;
        map.Method<&CZNAutomation::GetPlayback>(u"GetPlayback")
            .Method<&CZNAutomation::Search>(u"Search")
            .Method<&CZNAutomation::GetCurPlaylist>(u"GetCurPlaylist")
            .Method<&CZNAutomation::GetPlaylists>(u"GetPlaylists")
            .Method<&CZNAutomation::GetViewScheme>(u"GetViewScheme")
            .Method<&CZNAutomation::GetZNMixer>(u"GetZNMixer")
            .Method<&CZNAutomation::GetVersion>(u"GetVersion")
            .Method<&CZNAutomation::GetFile>(u"GetFile")
            .Method<&CZNAutomation::EnableSkinning>(u"EnableSkinning")
            .Method<&CZNAutomation::SkinWindow>(u"SkinWindow")
            .Method<&CZNAutomation::GetInternet>(u"GetInternet")
            .Method<&CZNAutomation::GetSkinInfo>(u"GetSkinInfo")
            .Skip()
            .Property<&CZNAutomation::GetIVersion, &CZNAutomation::PutIVersion>(u"IVersion")
            .Method<&CZNAutomation::GetViewItem>(u"GetViewItem")
            .Method<&CZNAutomation::GetWindowHandle>(u"GetWindowHandle")
            .Method<&CZNAutomation::GetFileByKey>(u"GetFileByKey")
            .Method<&CZNAutomation::ShowProgram>(u"ShowProgram")
            .Method<&CZNAutomation::ImportFile>(u"ImportFile")
            .Method<&CZNAutomation::SetGlobalFocusedWindow>(u"SetGlobalFocusedWindow")
            .Method<&CZNAutomation::GetFields>(u"GetFields")
            .Method<&CZNAutomation::GetZones>(u"GetZones")
            .Method<&CZNAutomation::CreateFiles>(u"CreateFiles")
            .Method<&CZNAutomation::GetTask>(u"GetTask")
            .Method<&CZNAutomation::GetServices>(u"GetServices")
            .Method<&CZNAutomation::ReportEvent>(u"ReportEvent")
            .Method<&CZNAutomation::GetPlaylistByID>(u"GetPlaylistByID")
            .Method<&CZNAutomation::RegisterWindowWithRouter>(u"RegisterWindowWithRouter")
            .Method<&CZNAutomation::GetCDDVD>(u"GetCDDVD")
            .Method<&CZNAutomation::ProperlyMarshaled>(u"ProperlyMarshaled")
            .Method<&CZNAutomation::SetGlobalSelectedFiles>(u"SetGlobalSelectedFiles")
            .Method<&CZNAutomation::SkinThread>(u"SkinThread")
            .Method<&CZNAutomation::GetViewItemEscaped>(u"GetViewItemEscaped")
            .Method<&CZNAutomation::GetLibrary>(u"GetLibrary")
            .Method<&CZNAutomation::CreateInterface>(u"CreateInterface")
            .Method<&CZNAutomation::ImportFileBackground>(u"ImportFileBackground");
        return map;
    }();
    return s_map;
}

HRESULT CZNAutomation::GetPlayback(CDispatchCall& call)
{
    return ReturnObject(call, new CZNPlaybackAutomation(-1));
}

HRESULT CZNAutomation::Search(CDispatchCall& call)
{
    // The files object is made before the library is looked for, so a search without a library
    // gives an empty list and not a null object.
    auto* pFiles = new CZNFilesAutomation;
    if (HVDB* pDatabase = GetHVDB()) {
        CZNSearchHelper helper(pDatabase, StringArg(call, 0), nullptr, 1);
        helper.GetResults(nullptr, &pFiles->GetList(), true);
    }
    return ReturnObject(call, pFiles);
}

HRESULT CZNAutomation::GetCurPlaylist(CDispatchCall& call)
{
    return ReturnObject(call, new CZNCurPlaylistAutomation(-1));
}

HRESULT CZNAutomation::GetPlaylists(CDispatchCall& call)
{
    return ReturnObject(call, new CZNPlaylistsAutomation);
}

HRESULT CZNAutomation::GetViewScheme(CDispatchCall& call)
{
    // The path is split at backslashes and never unescaped here. Without a library FromNames gives
    // null, and so does this call.
    return ReturnObject(call, CZNSchemeAutomation::FromNames(SplitItemPath(StringArg(call, 0), false)));
}

HRESULT CZNAutomation::GetZNMixer(CDispatchCall& call)
{
    return ReturnObject(call, new CZNMixerAutomation(-1));
}

HRESULT CZNAutomation::GetVersion(CDispatchCall& call)
{
    return ReturnObject(call, new CZNVersionAutomation);
}

HRESULT CZNAutomation::GetFile(CDispatchCall& call)
{
    // An unknown name still gives the client a file object, one that carries the key -1, so a null
    // test on the client's side does not reveal a missing file.
    return ReturnObject(call, new CZNFileAutomation(FindFileKey(StringArg(call, 0))));
}

HRESULT CZNAutomation::EnableSkinning(CDispatchCall&)
{
    // The skin engine draws every window of the program itself: there is nothing to switch.
    return S_OK;
}

HRESULT CZNAutomation::SkinWindow(CDispatchCall& call)
{
    // The window argument is not read: the answer depends only on whether a skin is active, the
    // same test SkinThread makes.
    const CVXSkinning* pSkinning = GetSkinning();
    if (!pSkinning || !pSkinning->IsActive())
        return ReturnI4(call, 0);
    // Windows of the program are drawn skinned by the window kit whatever their kind.
    return ReturnI4(call, 1);
}

HRESULT CZNAutomation::GetInternet(CDispatchCall& call)
{
    return ReturnObject(call, new CZNInternetAutomation);
}

// Reads a number of the skin by section and key. The result is -1 without a skin engine, and the
// same -1 is handed to GetInt as its default.
HRESULT CZNAutomation::GetSkinInfo(CDispatchCall& call)
{
    const CVXSkinning* pSkinning = GetSkinning();
    if (!pSkinning)
        return ReturnI4(call, -1);
    // Both texts are kept in named variables because the string views below point into their
    // buffers and must not outlive them.
    const CWString strSection = StringArg(call, 0);
    const CWString strKey = StringArg(call, 1);
    return ReturnI4(call, pSkinning->GetInt(std::u16string_view(strSection.GetString(), strSection.GetLength()),
                                            std::u16string_view(strKey.GetString(), strKey.GetLength()), -1));
}

HRESULT CZNAutomation::GetIVersion(CDispatchCall& call)
{
    return ReturnI4(call, m_nIVersion);
}

HRESULT CZNAutomation::PutIVersion(CDispatchCall& call)
{
    // The value is kept for this root object alone, and GetIVersion gives it back; no other method
    // here acts on it.
    m_nIVersion = PutInt(call);
    return S_OK;
}

// Shared body of GetViewItem and GetViewItemEscaped, which differ only in whether percent escapes
// are decoded in each name.
HRESULT CZNAutomation::ViewItemOf(CDispatchCall& call, bool bEscaped)
{
    return ReturnObject(call, CZNViewItemAutomation::FromNames(SplitItemPath(StringArg(call, 0), bEscaped)));
}

HRESULT CZNAutomation::GetViewItem(CDispatchCall& call)
{
    return ViewItemOf(call, false);
}

HRESULT CZNAutomation::GetWindowHandle(CDispatchCall& call)
{
    // The main frame is asked for only once the UI core exists. A client sees 0 when there is no
    // window yet.
    CMainFrame* pFrame = GetUICore() ? GetMainFrame() : nullptr;
    return ReturnI4(call, pFrame ? HandleToI4(pFrame->GetSafeHwnd()) : 0);
}

HRESULT CZNAutomation::GetFileByKey(CDispatchCall& call)
{
    const LONG nKey = IntArg(call, 0);
    HVDB* pDatabase = GetHVDB();
    CMediaFileMap* pMap = pDatabase ? pDatabase->GetFileMap() : nullptr;
    CMediaFile* pFile = pMap ? pMap->GetFile(nKey) : nullptr;
    // The key is taken from the record found and not from the argument, so a number that matches
    // no record gives a file object with -1.
    return ReturnObject(call, new CZNFileAutomation(pFile ? pFile->GetKey() : -1));
}

HRESULT CZNAutomation::ShowProgram(CDispatchCall& call)
{
    CMainFrame* pFrame = GetUICore() ? GetMainFrame() : nullptr;
    // With no main window there is nothing to show or hide, and the call still succeeds.
    if (!pFrame || !IsWindow(pFrame->GetSafeHwnd()))
        return S_OK;
    // Showing goes through the program's restore command, while hiding acts on the window
    // directly.
    if (IntArg(call, 0) != 0)
        SendHVCommandArgs(kRestoreMainWindowCommand);
    else
        ShowWindow(pFrame->GetSafeHwnd(), SW_HIDE);
    return S_OK;
}

// Adds a file to the library and returns it as an object. A missing library and a refused file
// both give null, so the client cannot tell them apart.
HRESULT CZNAutomation::ImportFile(CDispatchCall& call)
{
    const CWString strName = StringArg(call, 0);
    HVDB* pDatabase = GetHVDB();
    CMediaDatabase* pMFDB = pDatabase ? pDatabase->GetMFDB() : nullptr;
    if (!pMFDB)
        return ReturnObject(call, nullptr);
    CMediaInfoArray scratch(pDatabase);
    if (!pMFDB->AddFile(strName, &scratch, kSavedInLibrary, kListModeNone, true, true, kAnalyzeNew, 0, 0, 0, false))
        return ReturnObject(call, nullptr);
    // AddFile reports only success or failure here, so the record is found again by its name to
    // get the key.
    return ReturnObject(call, new CZNFileAutomation(FindFileKey(strName)));
}

HRESULT CZNAutomation::SetGlobalFocusedWindow(CDispatchCall& call)
{
    // A window handle means something only inside this process.
    if (IsRemoteAutomationCall())
        return S_OK;
    if (CHVRouter* pRouter = GetRouter())
        pRouter->SetGlobalFocusedWindow(HandleFromI4(IntArg(call, 0)), IntArg(call, 1) != 0);
    return S_OK;
}

HRESULT CZNAutomation::GetFields(CDispatchCall& call)
{
    return ReturnObject(call, new CZNFieldsAutomation);
}

HRESULT CZNAutomation::GetZones(CDispatchCall& call)
{
    return ReturnObject(call, new CZNZonesAutomation);
}

HRESULT CZNAutomation::CreateFiles(CDispatchCall& call)
{
    return ReturnObject(call, new CZNFilesAutomation);
}

HRESULT CZNAutomation::GetTask(CDispatchCall& call)
{
    return ReturnObject(call, new CZNTaskAutomation(StringArg(call, 0)));
}

HRESULT CZNAutomation::GetServices(CDispatchCall& call)
{
    return ReturnObject(call, new CZNServicesAutomation);
}

HRESULT CZNAutomation::ReportEvent(CDispatchCall&)
{
    return S_OK;
}

HRESULT CZNAutomation::GetPlaylistByID(CDispatchCall& call)
{
    // The id is checked once here to give null for an unknown playlist. The new object keeps only
    // the id and looks the playlist up on each call, so it may outlive the playlist.
    const LONG nId = IntArg(call, 0);
    CPlaylistsExDB* pPlaylists = GetAutomationPlaylists();
    if (!pPlaylists || !pPlaylists->GetPlaylistByID(nId))
        return ReturnObject(call, nullptr);
    return ReturnObject(call, new CZNPlaylistAutomation(nId));
}

HRESULT CZNAutomation::RegisterWindowWithRouter(CDispatchCall& call)
{
    CHVRouter* pRouter = GetRouter();
    const HWND hWnd = HandleFromI4(IntArg(call, 0));
    // Registering and unregistering share these conditions: the call must come from this process,
    // a router must exist and the handle must name an existing window. Otherwise the call does
    // nothing and still reports success.
    if (IsRemoteAutomationCall() || !pRouter || !IsWindow(hWnd))
        return S_OK;
    if (IntArg(call, 1) != 0)
        pRouter->RegisterWindow(hWnd);
    else
        pRouter->UnregisterWindow(hWnd);
    return S_OK;
}

HRESULT CZNAutomation::GetCDDVD(CDispatchCall& call)
{
    return ReturnObject(call, new CZNCDDVDAutomation);
}

HRESULT CZNAutomation::ProperlyMarshaled(CDispatchCall& call)
{
    // Gives 1 only when this call runs on the thread that created the core, which tells a client
    // whether its calls are brought over to that thread. Without a core the answer is 0.
    return ReturnI4(call, g_pCore && g_pCore->GetCreatorThreadId() == GetCurrentThreadId() ? 1 : 0);
}

HRESULT CZNAutomation::SetGlobalSelectedFiles(CDispatchCall&)
{
    // Accepts the call without reading its arguments, as ReportEvent does, so client scripts that
    // use it go on running.
    return S_OK;
}

HRESULT CZNAutomation::SkinThread(CDispatchCall& call)
{
    const CVXSkinning* pSkinning = GetSkinning();
    return ReturnI4(call, pSkinning && pSkinning->IsActive() ? 1 : 0);
}

HRESULT CZNAutomation::GetViewItemEscaped(CDispatchCall& call)
{
    return ViewItemOf(call, true);
}

// Writes the library's name and folder into the caller's own strings. Both are empty texts when no
// library is loaded.
HRESULT CZNAutomation::GetLibrary(CDispatchCall& call)
{
    HVDB* pDatabase = GetHVDB();
    const CWString strName = pDatabase ? pDatabase->GetLibraryName() : CWString();
    const CWString strPath = pDatabase ? pDatabase->GetLibraryFolder() : CWString();
    // Out-parameters arrive by reference: [0] the name, [1] the path.
    for (UINT i = 0; i < 2 && i < call.GetArgCount(); ++i) {
        const VARIANT& arg = call.GetArg(i);
        // An argument of another type is passed over, so a client may leave either one out and
        // still get the other.
        if (arg.vt == (VT_BSTR | VT_BYREF) && arg.pbstrVal) {
            // The string the caller passed in is freed before its pointer is replaced, or it would
            // leak. The new string belongs to the caller.
            SysFreeString(*arg.pbstrVal);
            *arg.pbstrVal = AllocSysString(i == 0 ? strName : strPath);
        }
    }
    return S_OK;
}

HRESULT CZNAutomation::CreateInterface(CDispatchCall& call)
{
    // The object's address, for a plug-in in this process, which deletes it through its first
    // slot. A 64-bit integer: a 32-bit one would cut the address.
    const CWString strName = StringArg(call, 0);
    void* pObject = nullptr;
    // Another process could neither use nor free the object.
    const bool bLocal = !IsRemoteAutomationCall();
    // The cast to the interface comes before the conversion to void*, so the address is that of
    // the interface part even if the class has several bases. An unknown name or a remote call
    // leaves the pointer null, and the client reads 0.
    if (bLocal && strName == u"IVisData")
        pObject = static_cast<IVisData*>(new CVisData(ParseLeadingInt(StringArg(call, 1).View())));
    else if (bLocal && strName == u"IVisRedrawHelper")
        pObject = static_cast<IVisRedrawHelper*>(new CVisRedrawHelper());
    VARIANT result = {};
    result.vt = VT_I8;
    result.llVal = LONGLONG(reinterpret_cast<intptr_t>(pObject));
    call.SetResult(result);
    return S_OK;
}

// Hands one path to the import tool and returns no object, unlike ImportFile. The client gets S_OK
// even if the tool is not available, so success here does not mean that the file was added.
HRESULT CZNAutomation::ImportFileBackground(CDispatchCall& call)
{
    CHVToolsCore* pTools = GetToolsCore();
    CSynchronizeDatabase* pImport = pTools ? pTools->GetSynchronizeDatabase(true) : nullptr;
    if (!pImport)
        return S_OK;
    CWStringArray aPaths;
    aPaths.Add(StringArg(call, 0));
    pImport->ImportPath(aPaths, true, false, false);
    return S_OK;
}

// ---- CZNServicesAutomation

bool CZNServicesAutomation::GetDispatchIID(IID* pIID) const
{
    *pIID = IID_IZNServicesAutomation;
    return true;
}

const CDispatchMap& CZNServicesAutomation::GetDispatchMap() const
{
    // The map is empty on purpose of the interface as it stands: a client can hold the object, but
    // it finds no member to call by name.
    static const CDispatchMap s_map;
    return s_map;
}
