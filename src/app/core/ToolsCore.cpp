/*
 * Owns the program's tools in an array with one slot per EHVTool value and makes a tool on the
 * first getter call that allows it. The getters end in LockGetTool, which holds m_lock and fills
 * an empty slot from the registered creator or, without one, from MakeOwnTool. Creators and the
 * delete-files dialog sit in a process-wide registry with its own mutex. Modeless windows and
 * worker threads are owned in separate lists. Destroy takes everything down in a fixed order
 * except the wake timer, which lasts until the destructor.
 */
#include "app/core/ToolsCore.h"

#include <memory>
#include <utility>

#include "app/core/EventReporterThread.h"
#include "app/core/Factory.h"
#include "app/core/HVCore.h"
#include "app/core/RecentCommands.h"
#include "app/core/ServerHelper.h"
#include "app/core/ToolHelpers.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/threads/Thread.h"
#include "system/tools/ProductInfo.h"

namespace {

// One creator per tool, indexed like the tools themselves. The mutex is not recursive, so nothing
// may call back into the registry while holding it.
struct SToolsCoreRegistry {
    std::mutex m_mutex;
    CHVToolsCore::ToolCreator m_afnCreators[kHVToolCount];
    DeleteFilesDialog m_fnDeleteFilesDialog;
};

SToolsCoreRegistry& ToolsCoreRegistry()
{
    static SToolsCoreRegistry s_registry;
    return s_registry;
}

// Product option: remote plug-ins allowed.
constexpr int kToolsCoreRemotePluginsOption = 17;

struct SToolsCoreDestroyStep {
    EHVTool m_eTool;
    const char16_t* m_pszLine;
};

// The tools Destroy deletes one by one, in its order, with their log lines.
const SToolsCoreDestroyStep kToolsCoreDestroySteps[] = {
    {EHVTool::LoaderThread, u"Destroying loader thread"},
    {EHVTool::HandheldEngine, u"Destroying handheld engine"},
    {EHVTool::Scheduler, u"Destroying scheduler"},
    {EHVTool::RipList, u"Destroying rip list"},
    {EHVTool::Clipboard, u"Destroying clipboard"},
    {EHVTool::DragDropHelper, u"Destroying drag-n-drop helper"},
    {EHVTool::ReportingHelper, u"Destroying reporting helper"},
    {EHVTool::RipHelper, u"Destroying rip helper"},
    {EHVTool::DVDRipHelper, u"Destroying DVD rip helper"},
    {EHVTool::ServerHelper, u"Destroying server helper"},
    {EHVTool::MediaModeHelper, u"Destroying media mode helper"},
    {EHVTool::RemotePlugins, u"Destroying remote plugins"},
    {EHVTool::ServerModeHelper, u"Destroying server mode helper"},
    {EHVTool::HotKeyHelper, u"Destroying hot key helper"},
    {EHVTool::TasksArray, u"Destroying tasks array"},
    {EHVTool::Podcasting, u"Destroying podcasting"},
    {EHVTool::AcquireImagesHelper, u"Destroying acquire images helper"},
    {EHVTool::SynchronizeDatabase, u"Destroying synchronize database"},
    {EHVTool::WebMediaPlugins, u"Destroying web media plugins"},
    {EHVTool::MRUCommandHelper, u"Destroying MRU command helper"},
    {EHVTool::MRUSendToInfo, u"Destroying MRU send to info"},
    {EHVTool::GalleryHelper, u"Destroying gallery helper"},
    {EHVTool::CDManager, u"Destroying CD manager"},
    {EHVTool::AutoPlay, u"Destroying auto-play"},
    {EHVTool::DownloadQueue, u"Destroying download queue"},
    {EHVTool::ConvertHelper, u"Destroying convert helper"},
    {EHVTool::CDWriters, u"Destroying CD writers"},
    {EHVTool::InterfacePlugins, u"Destroying interface plugins"},
    {EHVTool::StoreManager, u"Destroying store manager"},
    {EHVTool::TVGuideScanner, u"Destroying TV guide scanner"},
    {EHVTool::TVControl, u"Destroying TV control"},
};

const EHVTool kToolsCoreCommandHelpers[] = {
    EHVTool::FileCommandHelper,     EHVTool::ToolsCommandHandler,     EHVTool::HelpCommandHandler,
    EHVTool::GeneralCommandHandler, EHVTool::PlaylistsCommandHandler, EHVTool::KeyCommandHelper,
    EHVTool::OtherCommandHandler,
};

// These tools may still have a window, which Destroy closes before it deletes the tool, so they
// cannot be moved into the plain steps.
const SToolsCoreDestroyStep kToolsCoreModelessDialogs[] = {
    {EHVTool::Recorder, u"Destroying recorder"},
    {EHVTool::Converter, u"Destroying converter"},
    {EHVTool::AudioAnalyzer, u"Destroying audio analyzer"},
    {EHVTool::SkinManager, u"Destroying skin manager"},
    {EHVTool::PluginManager, u"Destroying plugin manager"},
};

// The tools the tools core makes itself when no creator is registered.
// The factory makes the command handlers.
CHVTool* MakeCommandHandler(EHVTool eTool)
{
    CHVFactory* pFactory = GetFactory();
    if (!pFactory)
        return nullptr;
    std::unique_ptr<CHVCommandHandler> spHandler;
    switch (eTool) {
    case EHVTool::PlaylistsCommandHandler:
        spHandler = pFactory->CreatePlaylistsCommandHandler();
        break;
    case EHVTool::ToolsCommandHandler:
        spHandler = pFactory->CreateToolsCommandHandler();
        break;
    case EHVTool::HelpCommandHandler:
        spHandler = pFactory->CreateHelpCommandHandler();
        break;
    case EHVTool::GeneralCommandHandler:
        spHandler = pFactory->CreateGeneralCommandHandler();
        break;
    case EHVTool::OtherCommandHandler:
        spHandler = pFactory->CreateOtherCommandHandler();
        break;
    default:
        break;
    }
    return spHandler.release();
}

// The fallback for tools without a registered creator. Tools not listed here give null, and so
// does a failed allocation of the object, since the nothrow form of new returns null instead of
// throwing.
CHVTool* MakeOwnTool(EHVTool eTool)
{
    switch (eTool) {
    case EHVTool::PlaylistsCommandHandler:
    case EHVTool::ToolsCommandHandler:
    case EHVTool::HelpCommandHandler:
    case EHVTool::GeneralCommandHandler:
    case EHVTool::OtherCommandHandler:
        return MakeCommandHandler(eTool);
    case EHVTool::ReportingHelper:
        return new (std::nothrow) CEventReporterThread(ReadEventReportingAddress());
    case EHVTool::MediaModeHelper:
        return new (std::nothrow) CMediaModeHelper;
    case EHVTool::ServerModeHelper:
        return new (std::nothrow) CServerModeHelper;
    case EHVTool::CDManager:
        return new (std::nothrow) CDManager;
    case EHVTool::WakeTimer:
        return new (std::nothrow) CWakeTimer;
    default:
        return nullptr;
    }
}

} // namespace

void CHVToolsCore::SetToolCreator(EHVTool eTool, ToolCreator fnCreator)
{
    SToolsCoreRegistry& registry = ToolsCoreRegistry();
    std::lock_guard lock(registry.m_mutex);
    // Replaces an earlier creator; an empty function takes it away, so MakeOwnTool serves the tool
    // again. A tool that is already made stays as it is.
    registry.m_afnCreators[Index(eTool)] = std::move(fnCreator);
}

void CHVToolsCore::SetDeleteFilesDialog(DeleteFilesDialog fnDialog)
{
    SToolsCoreRegistry& registry = ToolsCoreRegistry();
    std::lock_guard lock(registry.m_mutex);
    registry.m_fnDeleteFilesDialog = std::move(fnDialog);
}

DeleteFilesDialog CHVToolsCore::GetDeleteFilesDialog()
{
    SToolsCoreRegistry& registry = ToolsCoreRegistry();
    std::lock_guard lock(registry.m_mutex);
    return registry.m_fnDeleteFilesDialog;
}

CHVToolsCore::CHVToolsCore() = default;

CHVToolsCore::~CHVToolsCore()
{
    // The call names this class's version because the derived part is already gone by now. The
    // check avoids a second teardown when Destroy has run before.
    if (HoldsDestroyableTools())
        CHVToolsCore::Destroy();
    m_astrModelessNames.RemoveAll();
    m_apModelessWindows.clear();
    m_astrWorkerNames.RemoveAll();
    m_apWorkerThreads.clear();
    // Frees what Destroy leaves behind, which is the wake timer.
    for (COwnedPtr<CHVTool>& spTool : m_aspTools)
        spTool.Reset();
}

CHVTool* CHVToolsCore::MakeToolLocked(EHVTool eTool, intptr_t nArgument)
{
    ToolCreator fnCreator;
    {
        // The creator is copied out and the registry unlocked before the call, so a creator may
        // use the registry itself without locking the mutex twice.
        SToolsCoreRegistry& registry = ToolsCoreRegistry();
        std::lock_guard lock(registry.m_mutex);
        fnCreator = registry.m_afnCreators[Index(eTool)];
    }
    // A registered creator has the last word: when it returns null, MakeOwnTool is not tried. Only
    // a registered creator sees nArgument.
    if (fnCreator)
        return fnCreator(*this, nArgument);
    return MakeOwnTool(eTool);
}

// Returns the slot's content, filling an empty slot first when bCreate is set. The core keeps
// ownership: callers must not delete the pointer, and it is valid only until the slot is reset.
// The lock does not cover its later use.
CHVTool* CHVToolsCore::LockGetTool(EHVTool eTool, bool bCreate, intptr_t nArgument)
{
    std::lock_guard lock(m_lock);
    COwnedPtr<CHVTool>& spTool = m_aspTools[Index(eTool)];
    if (!spTool && bCreate) {
        // The creator runs with m_lock held and the slot still empty. It may fetch other tools,
        // because the lock is recursive, but asking for its own tool with bCreate would start the
        // creator again.
        CHVTool* pNew = MakeToolLocked(eTool, nArgument);
        spTool.Reset(pNew);
    }
    return spTool.Get();
}

// Deletes the tool and leaves the slot empty, so the next creating getter makes a new one. Takes
// no lock itself.
void CHVToolsCore::ResetTool(EHVTool eTool)
{
    m_aspTools[Index(eTool)].Reset();
}

bool CHVToolsCore::ReleaseModelessTool(EHVTool eTool, const CHVModelessTool* pTool)
{
    std::lock_guard lock(m_lock);
    // Only the tool now in the slot is released. A late call for an earlier dialog, whose slot has
    // since been refilled, returns false and leaves the new one alone.
    if (!pTool || Peek<CHVModelessTool>(eTool) != pTool)
        return false;
    ResetTool(eTool);
    return true;
}

// Brings an open dialog to the front, or has fnCreate open the window of a tool that has none. If
// that fails, the tool in the slot is deleted, so pTool must not be used after false.
bool CHVToolsCore::ShowModelessTool(EHVTool eTool, CHVModelessTool* pTool, const std::function<bool()>& fnCreate,
                                    const CWString& strScope, const CWString& strFailure)
{
    if (!pTool)
        return false;
    if (pTool->GetSafeHwnd()) {
        ::SetForegroundWindow(pTool->GetSafeHwnd());
        return true;
    }
    if (fnCreate())
        return true;
    LogLine(eLogGeneral, strScope, u"%s", strFailure);
    (void)ReleaseModelessTool(eTool, pTool);
    return false;
}

bool CHVToolsCore::HoldsDestroyableTools() const
{
    if (!m_apModelessWindows.empty() || !m_apWorkerThreads.empty())
        return true;
    for (size_t i = 0; i < kHVToolCount; ++i) {
        // The wake timer does not count, because Destroy never deletes it; counting it would make
        // the destructors run Destroy again after an explicit call.
        if (m_aspTools[i] && i != Index(EHVTool::WakeTimer))
            return true;
    }
    return false;
}

// Deletes the wizard that reports itself done, so the pointer must not be used once this returns.
// A wizard other than the one in the slot is ignored.
void CHVToolsCore::OnPrintWizardDone(IVXImagePrintWizard* pWizard)
{
    if (pWizard && Peek<CHVTool>(EHVTool::PrintWizard) == pWizard)
        ResetTool(EHVTool::PrintWizard);
}

// Takes down windows first, then threads, then the tools they might use. A second run finds empty
// lists and empty slots. The tables and the two last resets cover 31 + 7 + 5 + 2 = 45 of the 46
// tools; the one left is the wake timer. A new EHVTool value needs a place here as well.
bool CHVToolsCore::Destroy()
{
    CLogScope scope(eLogGeneral, u"CHVToolsCore::Destroy");
    scope.Log(u"Destroying modeless windows");
    // The front entry is read again in each round, because the removal erases it and a window's
    // destructor may change the list too.
    while (!m_apModelessWindows.empty())
        RemoveModelessWindow(m_apModelessWindows.front());
    scope.Log(u"Destroying worker threads");
    while (!m_apWorkerThreads.empty())
        RemoveWorkerThread(m_apWorkerThreads.front());

    for (const SToolsCoreDestroyStep& step : kToolsCoreDestroySteps) {
        scope.Log(step.m_pszLine);
        ResetTool(step.m_eTool);
    }
    scope.Log(u"Destroying menu command helpers");
    for (EHVTool eTool : kToolsCoreCommandHelpers)
        ResetTool(eTool);
    for (const SToolsCoreDestroyStep& step : kToolsCoreModelessDialogs) {
        scope.Log(step.m_pszLine);
        if (auto* pDialog = Peek<CHVModelessTool>(step.m_eTool)) {
            const HWND hWnd = pDialog->GetSafeHwnd();
            // The window goes before its object. pDialog is not touched after DestroyWindow, since
            // closing may already have released the tool; ResetTool then finds an empty slot.
            if (hWnd && IsWindow(hWnd))
                DestroyWindow(hWnd);
        }
        ResetTool(step.m_eTool);
    }
    scope.Log(u"Destroying print wizard");
    ResetTool(EHVTool::PrintWizard);
    scope.Log(u"Destroying image editor");
    ResetTool(EHVTool::ImageEditor);
    return true;
}

// ---- Registries

bool CHVToolsCore::AddModelessWindow(IModelessWindow* pWindow, const CWString& strName)
{
    // The core owns the window from here on. Add a window only once: the removal deletes it but
    // drops just the first matching entry.
    m_apModelessWindows.push_back(pWindow);
    m_astrModelessNames.Add(strName);
    return true;
}

bool CHVToolsCore::RemoveModelessWindow(IModelessWindow* pWindow)
{
    for (size_t i = 0; i < m_apModelessWindows.size(); ++i) {
        if (m_apModelessWindows[i] != pWindow)
            continue;
        // Both lists lose the same index, so names keep matching their windows. The entry is gone
        // before the delete, so a destructor that calls back here finds nothing and does not
        // delete twice.
        m_apModelessWindows.erase(m_apModelessWindows.begin() + static_cast<std::ptrdiff_t>(i));
        m_astrModelessNames.RemoveAt(static_cast<int>(i));
        std::unique_ptr<IModelessWindow> spDelete(pWindow);
        return true;
    }
    return false;
}

bool CHVToolsCore::AddWorkerThread(CThread* pThread, const CWString& strName)
{
    if (!pThread)
        return true;
    // A thread whose state is 0 or below is deleted at once instead of listed, still with true, so
    // the caller must not count on the pointer afterwards.
    if (pThread->GetThreadState() <= 0) {
        std::unique_ptr<CThread> spDelete(pThread);
        return true;
    }
    m_apWorkerThreads.push_back(pThread);
    m_astrWorkerNames.Add(strName);
    return true;
}

bool CHVToolsCore::RemoveWorkerThread(CThread* pThread)
{
    for (size_t i = 0; i < m_apWorkerThreads.size(); ++i) {
        if (m_apWorkerThreads[i] != pThread)
            continue;
        m_apWorkerThreads.erase(m_apWorkerThreads.begin() + static_cast<std::ptrdiff_t>(i));
        m_astrWorkerNames.RemoveAt(static_cast<int>(i));
        std::unique_ptr<CThread> spDelete(pThread);
        return true;
    }
    return false;
}

CThread* CHVToolsCore::FindWorkerThread(const CWString& strName)
{
    for (size_t i = 0; i < m_apWorkerThreads.size(); ++i) {
        // The case does not matter, and among threads of the same name the one added first wins.
        if (m_astrWorkerNames[static_cast<int>(i)].CompareNoCase(strName.GetString()) == 0)
            return m_apWorkerThreads[i];
    }
    return nullptr;
}

// ---- Getters

CHVCommandHandler* CHVToolsCore::GetToolsCommandHandler()
{
    return LockGet<CHVCommandHandler>(EHVTool::ToolsCommandHandler, true);
}

CHVCommandHandler* CHVToolsCore::GetHelpCommandHandler()
{
    return LockGet<CHVCommandHandler>(EHVTool::HelpCommandHandler, true);
}

CHVCommandHandler* CHVToolsCore::GetGeneralCommandHandler()
{
    return LockGet<CHVCommandHandler>(EHVTool::GeneralCommandHandler, true);
}

CHVCommandHandler* CHVToolsCore::GetPlaylistsCommandHandler()
{
    return LockGet<CHVCommandHandler>(EHVTool::PlaylistsCommandHandler, true);
}

CHVTool* CHVToolsCore::GetFileCommandHelper()
{
    return LockGetTool(EHVTool::FileCommandHelper, true);
}

CHVCommandHandler* CHVToolsCore::GetOtherCommandHandler()
{
    return LockGet<CHVCommandHandler>(EHVTool::OtherCommandHandler, true);
}

CHVTool* CHVToolsCore::GetKeyCommandHelper()
{
    return LockGetTool(EHVTool::KeyCommandHelper, true);
}

CHVTool* CHVToolsCore::GetRipList(bool bCreate)
{
    return LockGetTool(EHVTool::RipList, bCreate);
}

CHVTool* CHVToolsCore::GetClipboard()
{
    return LockGetTool(EHVTool::Clipboard, true);
}

CHVTool* CHVToolsCore::GetDragDropHelper(bool bCreate)
{
    return LockGetTool(EHVTool::DragDropHelper, bCreate);
}

CHVTool* CHVToolsCore::EnsureDragDropHelper()
{
    return LockGetTool(EHVTool::DragDropHelper, true);
}

CEventReporterThread* CHVToolsCore::GetReportingHelper()
{
    return LockGet<CEventReporterThread>(EHVTool::ReportingHelper, true);
}

CBurnManager* CHVToolsCore::GetCDWriters()
{
    return LockGet<CBurnManager>(EHVTool::CDWriters, true);
}

CRipManager* CHVToolsCore::GetRipHelper(bool bCreate)
{
    return LockGet<CRipManager>(EHVTool::RipHelper, bCreate);
}

CDVDRipHelper* CHVToolsCore::GetDVDRipHelper(bool bCreate)
{
    return LockGet<CDVDRipHelper>(EHVTool::DVDRipHelper, bCreate);
}

CHHManagerMap* CHVToolsCore::GetHandheldEngine(bool bCreate)
{
    std::lock_guard lock(m_lock);
    // Noted before the slot is filled, so Init runs only on the call that makes the engine. The
    // lock is held until Init returns, so no other thread gets an engine that is not initialised.
    const bool bMake = bCreate && !HasTool(EHVTool::HandheldEngine);
    auto* pEngine = LockGet<CHHManagerMap>(EHVTool::HandheldEngine, bCreate);
    if (bMake && pEngine)
        pEngine->Init();
    return pEngine;
}

CServerHelper* CHVToolsCore::GetServerHelper()
{
    return LockGet<CServerHelper>(EHVTool::ServerHelper, true);
}

CMediaModeHelper* CHVToolsCore::GetMediaModeHelper()
{
    return LockGet<CMediaModeHelper>(EHVTool::MediaModeHelper, true);
}

CHVTool* CHVToolsCore::GetRemotePlugins()
{
    std::lock_guard lock(m_lock);
    // The option governs only the making: an object made earlier is still returned after the
    // option is turned off.
    const bool bAllowed = GetProductOption(kToolsCoreRemotePluginsOption);
    return LockGetTool(EHVTool::RemotePlugins, bAllowed);
}

CInterfacePlugins* CHVToolsCore::GetInterfacePlugins()
{
    return LockGet<CInterfacePlugins>(EHVTool::InterfacePlugins, true);
}

CServerModeHelper* CHVToolsCore::GetServerModeHelper(bool bCreate)
{
    return LockGet<CServerModeHelper>(EHVTool::ServerModeHelper, bCreate);
}

CHotKeyHelper* CHVToolsCore::GetHotKeyHelper()
{
    std::lock_guard lock(m_lock);
    const HWND hFrame = GetCommandFrameWindow();
    // Without a live frame window the helper is not made, only returned if it exists; a later call
    // with the frame in place makes it.
    const bool bFrame = hFrame && IsWindow(hFrame);
    return LockGet<CHotKeyHelper>(EHVTool::HotKeyHelper, bFrame);
}

CSynchronizeDatabase* CHVToolsCore::GetSynchronizeDatabase(bool bCreate)
{
    return LockGet<CSynchronizeDatabase>(EHVTool::SynchronizeDatabase, bCreate);
}

CTasksArray* CHVToolsCore::GetTasksArray()
{
    return LockGet<CTasksArray>(EHVTool::TasksArray, true);
}

CPodcastingTool* CHVToolsCore::GetPodcasting(bool bCreate)
{
    return LockGet<CPodcastingTool>(EHVTool::Podcasting, bCreate);
}

CHVTool* CHVToolsCore::GetAcquireImagesHelper()
{
    return LockGetTool(EHVTool::AcquireImagesHelper, true);
}

CHVTool* CHVToolsCore::GetScheduler()
{
    return LockGetTool(EHVTool::Scheduler, true);
}

CHVTool* CHVToolsCore::GetWebMediaPlugins()
{
    return LockGetTool(EHVTool::WebMediaPlugins, true);
}

CMRUCommandHelper* CHVToolsCore::GetMRUCommandHelper()
{
    return LockGet<CMRUCommandHelper>(EHVTool::MRUCommandHelper, true);
}

CMRUSendToInfo* CHVToolsCore::GetMRUSendToInfo()
{
    return LockGet<CMRUSendToInfo>(EHVTool::MRUSendToInfo, true);
}

CHVTool* CHVToolsCore::GetGalleryHelper(bool bCreate)
{
    return LockGetTool(EHVTool::GalleryHelper, bCreate);
}

void CHVToolsCore::DeleteGalleryHelper()
{
    std::lock_guard lock(m_lock);
    ResetTool(EHVTool::GalleryHelper);
}

CHVTool* CHVToolsCore::GetAutoPlay()
{
    return LockGetTool(EHVTool::AutoPlay, true);
}

CDownloadQueue* CHVToolsCore::GetDownloadQueue(bool bCreate)
{
    return LockGet<CDownloadQueue>(EHVTool::DownloadQueue, bCreate);
}

CHVTool* CHVToolsCore::GetConvertHelper()
{
    return LockGetTool(EHVTool::ConvertHelper, true);
}

CLoaderThread* CHVToolsCore::GetLoaderThread()
{
    return LockGet<CLoaderThread>(EHVTool::LoaderThread, true);
}

CStoreManagerTool* CHVToolsCore::GetStoreManager(bool bCreate)
{
    std::lock_guard lock(m_lock);
    // The download queue is made first, so that it is there when the store manager's creator runs.
    // A missing queue does not stop the store manager.
    if (bCreate && !HasTool(EHVTool::StoreManager))
        GetDownloadQueue(true);
    return LockGet<CStoreManagerTool>(EHVTool::StoreManager, bCreate);
}

CHVTool* CHVToolsCore::GetTVGuideScanner(bool bCreate)
{
    return LockGetTool(EHVTool::TVGuideScanner, bCreate);
}

CTVManager* CHVToolsCore::GetTVControl(bool bCreate)
{
    return LockGet<CTVManager>(EHVTool::TVControl, bCreate);
}

CWakeTimer* CHVToolsCore::GetWakeTimer()
{
    // static_cast checks nothing at run time, so a creator registered for this tool must return a
    // CWakeTimer.
    return static_cast<CWakeTimer*>(LockGetTool(EHVTool::WakeTimer, true));
}

CHVModelessTool* CHVToolsCore::GetRecorder()
{
    return LockGet<CHVModelessTool>(EHVTool::Recorder, true);
}

CHVModelessTool* CHVToolsCore::GetConverter()
{
    return LockGet<CHVModelessTool>(EHVTool::Converter, true);
}

CHVModelessTool* CHVToolsCore::GetAudioAnalyzer(intptr_t nArgument)
{
    return LockGet<CHVModelessTool>(EHVTool::AudioAnalyzer, true, nArgument);
}

CHVModelessTool* CHVToolsCore::GetSkinManager(bool bCreate)
{
    return LockGet<CHVModelessTool>(EHVTool::SkinManager, bCreate);
}

CHVModelessTool* CHVToolsCore::GetPluginManager()
{
    return LockGet<CHVModelessTool>(EHVTool::PluginManager, true);
}

IVXImagePrintWizard* CHVToolsCore::GetPrintWizard(bool bCreate)
{
    return LockGet<IVXImagePrintWizard>(EHVTool::PrintWizard, bCreate);
}

IVXImageEditor* CHVToolsCore::GetImageEditor(bool bCreate)
{
    return LockGet<IVXImageEditor>(EHVTool::ImageEditor, bCreate);
}

// ---- Derived getters

CHVTool* CHVToolsCore::GetHandheldDevice(const CWString& strDeviceKey, bool bCreate)
{
    std::lock_guard lock(m_lock);
    // Never makes the engine: without one the result is null even with bCreate, which only asks an
    // existing engine to make the device's manager.
    CHHManagerMap* pEngine = GetHandheldEngine(false);
    return pEngine ? pEngine->GetManager(strDeviceKey, bCreate) : nullptr;
}

CHVTool* CHVToolsCore::GetHandheldDeviceTable()
{
    CHHManagerMap* pEngine = GetHandheldEngine(false);
    return pEngine ? pEngine->GetDeviceTable() : nullptr;
}

CHVTool* CHVToolsCore::GetCDWriter(const CWString& strDrive, bool bCreate)
{
    std::lock_guard lock(m_lock);
    // The burn manager itself is made when needed, whatever bCreate says; the flag is only for the
    // writer.
    CBurnManager* pWriters = GetCDWriters();
    return pWriters ? pWriters->GetWriter(strDrive, bCreate) : nullptr;
}

CHVTool* CHVToolsCore::GetCDWriterDrive(const CWString& strDrive, bool bCreate)
{
    std::lock_guard lock(m_lock);
    CBurnManager* pWriters = GetCDWriters();
    return pWriters ? pWriters->GetWriterDrive(strDrive, bCreate) : nullptr;
}

// ---- The application's tools core

CHVPlayerAppToolsCore::~CHVPlayerAppToolsCore()
{
    // Done here while this class is still whole; the base destructor then has only the wake timer
    // left to free.
    if (HoldsDestroyableTools())
        Destroy();
}

// No link is handled at this level: the arguments are ignored and the answer is 0.
int CHVPlayerAppToolsCore::ProcessFileLink(int /*nValue*/, CMediaFile* /*pFile*/, const CWString& /*strFieldName*/)
{
    return 0;
}
