#pragma once
// CHVRouter: where every command of the command bus runs. A code goes to the handler of its
// block of one thousand; when that handler does not take it, to the registered windows: the
// focused pane first, then the windows of the active view tab, then all others. Notices of
// the 34000 block go to every registered window. The router also keeps the pane with the
// program's focus, the display texts that handlers attach to commands while answering a
// query, and the callback objects of the automation interface.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/HashMap.h"
#include "core/WString.h"
#include "platform/base/Guid.h"
#include "platform/base/ThreadChecker.h"
#include "platform/base/WinTypes.h"

class CHVCommandHandler;
class VXPlaybackEngine;

// An object that carries a target identifier; a registering view passes itself.
class IHVCommandTarget {
public:
    virtual ~IHVCommandTarget() = default;
    virtual int GetCommandTargetId() const = 0;
};

// A callback of the automation interface; one registration per identifier.
class CHVCommandListener {
public:
    virtual ~CHVCommandListener() = default;
    virtual LRESULT OnHVCommand(int nCode, intptr_t nParam) = 0;
    virtual GUID GetCallbackId() const = 0;
};

// One registration: a window (with an optional target object) or a callback.
struct CRouterEntry {
    HWND window = nullptr;
    IHVCommandTarget* targetObject = nullptr;
    CHVCommandListener* callback = nullptr;
};

// The window of an entry while it is a window; null otherwise.
HWND GetRegisteredWindowObject(const CRouterEntry& entry);
// The callback's answer, else WM_HVCOMMAND sent to the entry's window; 0 when it has neither.
LRESULT SendToRegisteredWindow(const CRouterEntry& entry, int nCode, intptr_t nParam);
// Whether the entry may receive a command with these restrictions (see HVCommand).
bool MatchesEntry(const CRouterEntry& entry, int nTarget, HWND hWithin, HWND hExcept, int nViewsOnly, int nVisibleOnly);

// Stores a command's display text (a handler does this while it answers the query).
void SetCommandText(const CWString& strText, int nCode, CIntToStringMap& mapTexts);

enum class EHVCommandHandlerKind { Playlists, General, Tools, Help, Other };

// The neighbours the router hands commands to. The default reaches them through the core's
// parts; tests put their own in place.
class IHVRouterServices {
public:
    virtual ~IHVRouterServices() = default;
    // The 10000 block: the player core sends it to the zone named in the parameter.
    virtual LRESULT RouteZoneCommand(intptr_t nParam, int nCode) = 0;
    // The 20000 block, after the tools core made its file-command helper.
    virtual LRESULT ExecuteFileCommand(intptr_t nParam, int nCode) = 0;
    // The 27000 block, after the tools core made its key-command helper.
    virtual LRESULT ExecuteKeyCommand(int nCode, intptr_t nParam) = 0;
    // The tools core's handler of a block, made on first use; null when it has none.
    virtual CHVCommandHandler* GetCommandHandler(EHVCommandHandlerKind eKind) = 0;
    // The playback engine of the current zone; null without a zone or engine.
    virtual VXPlaybackEngine* GetCurrentZoneEngine() = 0;
    // The library's list changed: drop the cached file list and refresh the library list.
    virtual void RefreshLibraryList() = 0;
    // Selects the view's item in the navigation tree before a tree command acts on it.
    virtual void SyncNavigationTree(int nCode) = 0;
    // After a focus change: every customisable toolbar refreshes its buttons.
    virtual void RefreshToolbars() = 0;
};

// The services over the core's parts.
IHVRouterServices& GetDefaultRouterServices();

class CHVRouter {
public:
    CHVRouter();
    virtual ~CHVRouter();
    CHVRouter(const CHVRouter&) = delete;
    CHVRouter& operator=(const CHVRouter&) = delete;

    // Runs the eight words of an HVCommand; for a query the answer bits.
    LRESULT ExecuteCommand(int nCode, intptr_t nParam, int nTarget, HWND hWithin, int nViewsOnly, int nAskFirst,
                           HWND hExcept, int nVisibleOnly);
    // The first non-zero answer of a registered window, or 0.
    LRESULT RouteToWindows(int nCode, intptr_t nParam, int nTarget, HWND hWithin, bool bIsCommand, bool bFocusedOnly,
                           HWND hExcept, int nViewsOnly, int nVisibleOnly);

    // An earlier entry of the window goes first; the new one is last. 1; 0 for a null window.
    int RegisterWindow(HWND hWnd, IHVCommandTarget* pTarget = nullptr);
    bool UnregisterWindow(HWND hWnd);
    // An earlier entry with the same identifier goes first. 1; 0 for a null callback.
    int RegisterCallback(CHVCommandListener* pCallback);
    bool UnregisterCallback(CHVCommandListener* pCallback);
    // The registrations in order (null slots may appear while a command runs).
    const std::vector<std::unique_ptr<CRouterEntry>>& GetEntries() const { return m_aEntries; }

    // Refreshes the old pane and, with bRepaintNew, the new one.
    void SetGlobalFocusedWindow(HWND hWnd, bool bRepaintNew);
    HWND GetGlobalFocusedWindow() const { return m_hFocusedWindow; }

    // The text a handler stored for the code while answering the last command; empty if none.
    CWString GetCommandText(int nCode) const;
    CIntToStringMap& GetCommandTexts() { return m_mapCommandTexts; }

    // Null puts the default services back; the router does not own them.
    void SetServices(IHVRouterServices* pServices);

private:
    LRESULT RunBlockHandler(int nCode, intptr_t nParam);
    LRESULT BroadcastNotification(int nCode, intptr_t nParam, int nTarget, HWND hWithin, HWND hExcept);
    void FollowUpNotification(int nCode, intptr_t nParam);
    LRESULT OfferCommand(const CRouterEntry& entry, int nCode, intptr_t nParam, bool bIsCommand);
    void RefreshFocusWindow(HWND hWnd);
    void RemoveEntryAt(size_t nIndex);
    void CompactEntries();

    CThreadChecker m_threadChecker;
    IHVRouterServices* m_pServices;
    HWND m_hFocusedWindow = nullptr;
    std::vector<std::unique_ptr<CRouterEntry>> m_aEntries;
    CIntToStringMap m_mapCommandTexts;
    // While a command is offered, unregistered slots are emptied rather than erased, so the
    // walk over them stays valid; the outermost walk compacts them.
    int m_nRoutingDepth = 0;
    bool m_bHasEmptySlots = false;
    // The notice last written to the log as not sent to other programs: a player's position
    // ticks would repeat it twice a second.
    int m_nLastLoggedCode = 0;
    intptr_t m_nLastLoggedParam = 0;
};

// The main frame's handling of WM_HVCOMMAND_RECORD (system/commands/HVCommand.h): the record
// runs through the core's router; with lParam non-zero the record is the receiver's and is
// deleted, also when there is no router. 0 for a null record or without a router.
LRESULT RunHVCommandRecord(WPARAM wParam, LPARAM lParam);
