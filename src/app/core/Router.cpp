/*
 * Finds a taker for each code of the command bus. ExecuteCommand broadcasts a notice to the
 * matching entries; any other code goes to its block's handler, and an answer of 0 there lets
 * RouteToWindows offer it until somebody returns non-zero. A query nobody answered gets a fixed
 * default. Both walks over m_aEntries may run nested and may call code that registers or
 * unregisters entries. They therefore raise m_nRoutingDepth, work on copied entries and leave
 * empty slots for the outermost walk to remove.
 */
#include "app/core/Router.h"

#include <cassert>
#include <cstdlib>
#include <limits>
#include <memory>

#include "app/core/CommandHandler.h"
#include "app/core/HVCore.h"
#include "app/core/LibrarySaveReport.h"
#include "app/core/UICore.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/base/WorkingSet.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/modules/IPlaybackEngine.h"
#include "system/tools/Skinning.h"

namespace {

// Sent to a pane whose focus state changed; a pane that does not answer is repainted.
constexpr int kRouterFocusChangeNotice = 34008;
// Sent to the current zone's engine window when the track changed.
constexpr UINT kRouterEngineTrackChanged = WM_USER + 8;
constexpr intptr_t kRouterTrackChangedBit = 0x40;

// Lists positive codes only; both callers check first that the code is a command and not a query.
bool RouterIsTreeSyncCode(int nCode)
{
    switch (nCode) {
    case 26000:
    case 26001:
    case 26007:
    case 26009:
    case 25001:
    case 21026:
        return true;
    default:
        return false;
    }
}

// Copy, paste, delete, rename and cut: only the pane with the focus may act on them.
bool RouterIsFocusedOnlyCode(int nCode)
{
    // Expects the code without its sign. ExecuteCommand negates a query before asking, except for
    // the smallest int, which has no positive counterpart.
    switch (nCode) {
    case 21000:
    case 21001:
    case 21004:
    case 21005:
    case 21014:
        return true;
    default:
        return false;
    }
}

// Queries that nobody answered and that count as disabled.
bool RouterIsDisabledByDefault(int nCode)
{
    switch (nCode) {
    case -20002:
    case -20003:
    case -20015:
    case -21000:
    case -21001:
    case -21002:
    case -21003:
    case -21008:
    case -21012:
    case -21013:
    case -21014:
    case -21015:
    case -22005:
    case -22006:
    case -25001:
    case -25016:
    case -26009:
        return true;
    default:
        return false;
    }
}

// The code whose block routes the command: a query routes as its command, and the range
// 100000 higher as the code 100000 lower. -1 for a code outside every block.
int RouterBlockCode(int nCode)
{
    // Widened first because the absolute value of the smallest int does not fit an int. For
    // example -121001 becomes 121001 and then 21001, so it shares the block of 21001, while 250000
    // gives -1.
    const long long nAbs = std::llabs(static_cast<long long>(nCode));
    if (nAbs >= 100000 && nAbs < 200000)
        return static_cast<int>(nAbs - 100000);
    return nAbs < 100000 ? static_cast<int>(nAbs) : -1;
}

// A window counts as within itself, and IsChild covers descendants at any depth.
bool RouterIsWithin(HWND hWnd, HWND hOuter)
{
    return hWnd == hOuter || IsChild(hOuter, hWnd);
}

} // namespace

HWND GetRegisteredWindowObject(const CRouterEntry& entry)
{
    // The entry keeps only a handle, which can outlive its window, so it is checked again at each
    // use.
    return entry.window && IsWindow(entry.window) ? entry.window : nullptr;
}

LRESULT SendToRegisteredWindow(const CRouterEntry& entry, int nCode, intptr_t nParam)
{
    if (entry.callback)
        return entry.callback->OnHVCommand(nCode, nParam);
    if (const HWND hWnd = GetRegisteredWindowObject(entry))
        return SendMessageW(hWnd, WM_HVCOMMAND, static_cast<WPARAM>(nCode), static_cast<LPARAM>(nParam));
    return 0;
}

bool MatchesEntry(const CRouterEntry& entry, int nTarget, HWND hWithin, HWND hExcept, int nViewsOnly, int nVisibleOnly)
{
    // A target of -1 means no restriction. With any other value an entry without a target object
    // is refused, and that includes every callback, since those register without one.
    if (nTarget != -1 && !(entry.targetObject && entry.targetObject->GetCommandTargetId() == nTarget))
        return false;
    // Each of these three restrictions needs a live window, so a callback fails them all. Without
    // them an entry passes here even when its window is gone; sending to it then just yields 0.
    if (hWithin || hExcept || nVisibleOnly) {
        const HWND hWnd = GetRegisteredWindowObject(entry);
        if (!hWnd)
            return false;
        if (hWithin && !RouterIsWithin(hWnd, hWithin))
            return false;
        if (hExcept && RouterIsWithin(hWnd, hExcept))
            return false;
        if (nVisibleOnly && !IsWindowVisible(hWnd))
            return false;
    }
    if (nViewsOnly) {
        const CHVUICore* pUICore = GetUICore();
        if (!entry.window || !pUICore || !pUICore->FindViewTabOfWindow(entry.window))
            return false;
    }
    return true;
}

void SetCommandText(const CWString& strText, int nCode, CIntToStringMap& mapTexts)
{
    mapTexts.SetAt(nCode, strText);
}

CHVRouter::CHVRouter() : m_pServices(&GetDefaultRouterServices())
{
}

CHVRouter::~CHVRouter() = default;

void CHVRouter::SetServices(IHVRouterServices* pServices)
{
    m_threadChecker.Check();
    // m_pServices is therefore never null, and the routing code uses it without checking.
    m_pServices = pServices ? pServices : &GetDefaultRouterServices();
}

LRESULT CHVRouter::ExecuteCommand(int nCode, intptr_t nParam, int nTarget, HWND hWithin, int nViewsOnly, int nAskFirst,
                                  HWND hExcept, int nVisibleOnly)
{
    m_threadChecker.Check();
    (void)nAskFirst; // the bus asked first already
    // A command run from inside another one clears the texts too, so a caller must read its text
    // before the next command starts.
    if (!m_mapCommandTexts.IsEmpty())
        m_mapCommandTexts.RemoveAll();
    // Done before the code is handed to anyone, so whoever hears it comes after the refresh. It
    // also happens when only the views are addressed.
    if (nCode == HVC_LIBRARY_LIST_CHANGED)
        m_pServices->RefreshLibraryList();

    LRESULT nResult = 0;
    if (!nViewsOnly) {
        // A notice restricted to the views skips the broadcast: only the views hear it.
        const int nBlockCode = RouterBlockCode(nCode);
        // The sign and the high range are already folded away, so -34008 and 134008 are broadcast
        // as well. A broadcast ends the routing here.
        if (nBlockCode >= 34000 && nBlockCode <= 34999)
            return BroadcastNotification(nCode, nParam, nTarget, hWithin, hExcept);
        // The handlers are not told of the target or window restrictions; those narrow down the
        // registered entries only.
        nResult = RunBlockHandler(nCode, nParam);
        if (nResult)
            return nResult;
    }
    // Copy, paste, delete, rename and cut go to the focused window only; so do their queries,
    // or a menu would offer them while no window takes them.
    const bool bFocusedOnly = nCode != std::numeric_limits<int>::min() &&
                              RouterIsFocusedOnlyCode(nCode < 0 ? -nCode : nCode);
    nResult = RouteToWindows(nCode, nParam, nTarget, hWithin, nCode >= 0, bFocusedOnly, hExcept, nViewsOnly,
                             nVisibleOnly);
    if (nResult || nCode >= 0)
        return nResult;
    // -21005 is not in the default list but comes out disabled because it is a focused-only code.
    // -21026 is in neither list and comes out enabled.
    return bFocusedOnly || RouterIsDisabledByDefault(nCode) ? kHVQueryDisabled : kHVQueryEnabled;
}

// 0 sends the command on to the windows.
LRESULT CHVRouter::RunBlockHandler(int nCode, intptr_t nParam)
{
    const int nBlockCode = RouterBlockCode(nCode);
    // Whole-number division: -22005 gives block 22. The -1 of a code outside every block gives 0
    // and so ends in the default case.
    switch (nBlockCode / 1000) {
    case 10:
        // This call and ExecuteFileCommand take the parameter before the code, ExecuteKeyCommand
        // the code before the parameter. Both are integers, so the types do not guard against a
        // mix-up.
        return m_pServices->RouteZoneCommand(nParam, nCode);
    case 20:
        return m_pServices->ExecuteFileCommand(nParam, nCode);
    case 21:
        if (auto* pHandler = m_pServices->GetCommandHandler(EHVCommandHandlerKind::Playlists))
            return pHandler->HandleCommand(nCode, nParam);
        return 0;
    case 22:
        if (auto* pHandler = m_pServices->GetCommandHandler(EHVCommandHandlerKind::General))
            return pHandler->HandleCommand(nCode, nParam);
        return 0;
    case 23:
    case 31:
        if (auto* pHandler = m_pServices->GetCommandHandler(EHVCommandHandlerKind::Tools))
            return pHandler->HandleCommand(nCode, nParam);
        return 0;
    case 24:
        // Only the help commands themselves: other codes of the block, queries and the high
        // range belong to the windows.
        if (nCode >= 24000 && nCode <= 24022) {
            if (auto* pHandler = m_pServices->GetCommandHandler(EHVCommandHandlerKind::Help))
                return pHandler->HandleHelpCommand(nCode - 24000);
        }
        // Their queries too: a topic without a page is offered greyed.
        if (nCode <= -24000 && nCode >= -24022) {
            if (auto* pHandler = m_pServices->GetCommandHandler(EHVCommandHandlerKind::Help))
                return pHandler->HandleCommand(nCode, nParam);
        }
        return 0;
    case 27:
        return m_pServices->ExecuteKeyCommand(nCode, nParam);
    case 28:
        // Without an engine the answer is 0, which still gives the windows a chance at the
        // command.
        if (VXPlaybackEngine* pEngine = m_pServices->GetCurrentZoneEngine())
            return pEngine->ExecuteCommand(nCode, nParam);
        return 0;
    default:
        if (auto* pHandler = m_pServices->GetCommandHandler(EHVCommandHandlerKind::Other))
            return pHandler->HandleCommand(nCode, nParam);
        return 0;
    }
}

LRESULT CHVRouter::BroadcastNotification(int nCode, intptr_t nParam, int nTarget, HWND hWithin, HWND hExcept)
{
    CHVUICore* pUICore = GetUICore();
    // Counted by hand here, so nothing between this line and the decrement may return early, or
    // emptied slots would no longer be compacted.
    ++m_nRoutingDepth;
    // Windows registered while the notice runs do not get it.
    const size_t nCount = m_aEntries.size();
    // Each slot is read afresh by index because a registration can reallocate the vector. It
    // cannot shrink below nCount, since removal during a walk only empties slots.
    for (size_t i = 0; i < nCount; ++i) {
        const CRouterEntry* pEntry = m_aEntries[i].get();
        if (!pEntry || !MatchesEntry(*pEntry, nTarget, hWithin, hExcept, 0, 0))
            continue;
        if (nCode == HVC_UPDATE_VIEW && pUICore && pEntry->window) {
            // A hidden tab's view catches up when the tab is shown again.
            CHVViewTab* pTab = pUICore->FindViewTabOfWindow(pEntry->window);
            // Only the tab's current view is put off; another window belonging to a hidden tab
            // still gets the notice.
            if (pTab && !pTab->IsShown() && pTab->GetCurrentViewWindow() == pEntry->window) {
                pTab->MarkForUpdate();
                continue;
            }
        }
        // Copied: the window may unregister itself while it handles the notice.
        const CRouterEntry entry = *pEntry;
        // The answer is ignored: unlike a command, a notice does not stop at the first taker.
        SendToRegisteredWindow(entry, nCode, nParam);
    }
    if (--m_nRoutingDepth == 0)
        CompactEntries();
    // Runs after the entries have heard the notice and after this walk has given up its depth
    // count.
    FollowUpNotification(nCode, nParam);
    // Only the last logged pair is compared: the notices A, A, B, A write three lines, for A, B
    // and A.
    if (nCode != HVC_UPDATE_VIEW && (nCode != m_nLastLoggedCode || nParam != m_nLastLoggedParam)) {
        // Other programs hear our notices through a system-wide broadcast, which this desktop
        // does not have.
        m_nLastLoggedCode = nCode;
        m_nLastLoggedParam = nParam;
        LogLine(eLogGeneral, u"CHVRouter::ExecuteCommand", u"Notification %d (%d) not broadcast to other programs",
                nCode, static_cast<long long>(nParam));
    }
    // Non-zero even when no entry matched, so a notice counts as handled.
    return 1;
}

void CHVRouter::FollowUpNotification(int nCode, intptr_t nParam)
{
    if (nCode == HVC_NOTIFY_PLAYER) {
        if (CHVUICore* pUICore = GetUICore(); pUICore && pUICore->GetSkinMiniPlayer())
            pUICore->GetSkinMiniPlayer()->OnPlayerNotify(nParam);
        // The parameter is tested as bits: 0x41 contains 0x40 and informs the engine's window,
        // 0x3F does not.
        if (nParam & kRouterTrackChangedBit) {
            if (VXPlaybackEngine* pEngine = m_pServices->GetCurrentZoneEngine()) {
                if (const HWND hEngine = pEngine->GetWindow(0); hEngine && IsWindow(hEngine))
                    SendMessageW(hEngine, kRouterEngineTrackChanged, 0, 0);
            }
        }
    }
    if (nCode == HVC_MAIN_WINDOW_HIDDEN) {
        // With the window gone the user will not wait: write the library, let the skins go and
        // give the heap's free pages back.
        if (HVDB* pDatabase = GetHVDB()) {
            // IsLoaded is asked only after Save returned false; a database that is not loaded is
            // then reported as saved, since it had nothing to write.
            const bool bSaved = pDatabase->Save(false, false) || !pDatabase->IsLoaded();
            (void)ReportLibrarySave(bSaved, pDatabase->GetLibraryFolder(), pDatabase->GetSaveError());
        }
        if (CVXSkinning* pSkinning = GetSkinning(false))
            pSkinning->ReleaseUnused();
        (void)TrimProcessWorkingSet();
    }
}

LRESULT CHVRouter::RouteToWindows(int nCode, intptr_t nParam, int nTarget, HWND hWithin, bool bIsCommand,
                                  bool bFocusedOnly, HWND hExcept, int nViewsOnly, int nVisibleOnly)
{
    m_threadChecker.Check();
    // Happens once before the first window is asked, even if no window takes the command
    // afterwards.
    if (bIsCommand && RouterIsTreeSyncCode(nCode))
        m_pServices->SyncNavigationTree(nCode);

    // The first candidate: the program's focused pane, registered or not, else the
    // registered window with the keyboard focus.
    CRouterEntry first;
    HWND hFirstRegistered = nullptr;
    bool bHasFirst = false;
    // The router's own focused pane outranks the keyboard focus, which GetFocus reports for the
    // calling thread only.
    const HWND hFocus = m_hFocusedWindow ? m_hFocusedWindow : GetFocus();
    if (hFocus) {
        for (const auto& spEntry : m_aEntries) {
            if (spEntry && spEntry->window == hFocus) {
                hFirstRegistered = spEntry->window;
                // Copied whole to keep the target object, and because the window may unregister
                // itself while it handles the command.
                first = *spEntry;
                bHasFirst = true;
                break;
            }
        }
        // A pane that is not registered gets a bare entry without a target object, so it matches
        // only when nTarget is -1. A window that merely has the keyboard focus is not offered
        // anything unless it is registered.
        if (!bHasFirst && m_hFocusedWindow) {
            first.window = m_hFocusedWindow;
            bHasFirst = true;
        }
    }

    struct SDepth {
        CHVRouter& router;
        explicit SDepth(CHVRouter& r) : router(r) { ++router.m_nRoutingDepth; }
        // A destructor does the counting down because the function returns from several places
        // below.
        ~SDepth()
        {
            if (--router.m_nRoutingDepth == 0)
                router.CompactEntries();
        }
    } depth(*this);

    if (bHasFirst && MatchesEntry(first, nTarget, hWithin, hExcept, nViewsOnly, nVisibleOnly)) {
        if (const LRESULT nResult = OfferCommand(first, nCode, nParam, bIsCommand))
            return nResult;
    }
    // A copy or delete the focused pane refused must not land in another pane.
    if (bFocusedOnly)
        return 0;

    const CHVUICore* pUICore = GetUICore();
    const CHVViewTab* pActiveTab = pUICore ? pUICore->GetActiveViewTab() : nullptr;
    // Indexes, not iterators: a window may register or unregister while it runs; those
    // registered meanwhile are not offered this command.
    const size_t nCount = m_aEntries.size();
    // With an active tab, pass 0 offers the command to that tab's windows and pass 1 to the rest.
    // Without one the loop starts at pass 1 and the tab test is skipped, so all entries are walked
    // once in order of registration.
    for (int nPass = pActiveTab ? 0 : 1; nPass < 2; ++nPass) {
        for (size_t i = 0; i < nCount; ++i) {
            const CRouterEntry* pEntry = m_aEntries[i].get();
            // The registered focused window had its turn above and is not asked twice.
            if (!pEntry || (hFirstRegistered && !pEntry->callback && pEntry->window == hFirstRegistered))
                continue;
            if (pActiveTab) {
                // Callbacks have no window and so wait for pass 1.
                const bool bInActiveTab = pEntry->window && pUICore->FindViewTabOfWindow(pEntry->window) == pActiveTab;
                if (bInActiveTab != (nPass == 0))
                    continue;
            }
            if (!MatchesEntry(*pEntry, nTarget, hWithin, hExcept, nViewsOnly, nVisibleOnly))
                continue;
            const CRouterEntry entry = *pEntry;
            if (const LRESULT nResult = OfferCommand(entry, nCode, nParam, bIsCommand))
                return nResult;
        }
    }
    return 0;
}

LRESULT CHVRouter::OfferCommand(const CRouterEntry& entry, int nCode, intptr_t nParam, bool bIsCommand)
{
    // Tree commands act on the view's item: a tree window gets it selected first.
    if (bIsCommand && RouterIsTreeSyncCode(nCode) && entry.window) {
        char16_t szClass[64] = {};
        if (GetClassNameW(entry.window, szClass, 64) > 0 && CWString(szClass).CompareNoCase(u"SysTreeView32") == 0)
            m_pServices->SyncNavigationTree(nCode);
    }
    return SendToRegisteredWindow(entry, nCode, nParam);
}

int CHVRouter::RegisterWindow(HWND hWnd, IHVCommandTarget* pTarget)
{
    m_threadChecker.Check();
    if (!hWnd)
        return 0;
    // Registering again moves the window to the end and replaces its target object. During a walk
    // the new entry lies beyond the counted slots, so a window that does this before its turn
    // misses the command under way.
    UnregisterWindow(hWnd);
    m_aEntries.push_back(std::make_unique<CRouterEntry>(CRouterEntry{hWnd, pTarget, nullptr}));
    return 1;
}

bool CHVRouter::UnregisterWindow(HWND hWnd)
{
    m_threadChecker.Check();
    bool bRemoved = false;
    for (size_t i = m_aEntries.size(); i-- > 0;) {
        // Callback entries carry a null window, so without the callback test a call with a null
        // handle would remove them all.
        if (m_aEntries[i] && !m_aEntries[i]->callback && m_aEntries[i]->window == hWnd) {
            RemoveEntryAt(i);
            bRemoved = true;
        }
    }
    return bRemoved;
}

int CHVRouter::RegisterCallback(CHVCommandListener* pCallback)
{
    m_threadChecker.Check();
    if (!pCallback)
        return 0;
    // Matching goes by identifier, not by address: a different object with the same identifier is
    // replaced as well.
    UnregisterCallback(pCallback);
    m_aEntries.push_back(std::make_unique<CRouterEntry>(CRouterEntry{nullptr, nullptr, pCallback}));
    return 1;
}

bool CHVRouter::UnregisterCallback(CHVCommandListener* pCallback)
{
    m_threadChecker.Check();
    if (!pCallback)
        return false;
    const GUID id = pCallback->GetCallbackId();
    bool bRemoved = false;
    for (size_t i = m_aEntries.size(); i-- > 0;) {
        const CRouterEntry* pEntry = m_aEntries[i].get();
        // The entries hold bare pointers and this calls into the registered listeners, so a
        // listener must stay alive until it is unregistered.
        if (pEntry && pEntry->callback && IsEqualGUID(pEntry->callback->GetCallbackId(), id)) {
            RemoveEntryAt(i);
            bRemoved = true;
        }
    }
    return bRemoved;
}

void CHVRouter::RemoveEntryAt(size_t nIndex)
{
    // Erasing during a walk would shift the later slots. With a walk at slot 2, erasing slot 1
    // would move slot 3 to position 2, and the next step to 3 would skip it. The reset destroys
    // the entry itself, which is why the walks send from a copy.
    if (m_nRoutingDepth > 0) {
        m_aEntries[nIndex].reset();
        m_bHasEmptySlots = true;
        return;
    }
    m_aEntries.erase(m_aEntries.begin() + static_cast<std::ptrdiff_t>(nIndex));
}

void CHVRouter::CompactEntries()
{
    // Must run only at depth 0, as both callers ensure, because it moves slots. The flag spares
    // the scan when nothing was unregistered during the walk.
    if (!m_bHasEmptySlots)
        return;
    std::erase_if(m_aEntries, [](const auto& spEntry) { return !spEntry; });
    m_bHasEmptySlots = false;
}

void CHVRouter::SetGlobalFocusedWindow(HWND hWnd, bool bRepaintNew)
{
    m_threadChecker.Check();
    if (hWnd == m_hFocusedWindow)
        return;
    const HWND hOld = m_hFocusedWindow;
    // Stored before any message goes out, so a pane that asks for the focused window while it
    // refreshes gets the new one. Null is accepted and leaves no focused pane.
    m_hFocusedWindow = hWnd;
    if (CHVUICore* pUICore = GetUICore())
        pUICore->ReportFocusedWindow(hWnd);
    if (hOld && IsWindow(hOld))
        RefreshFocusWindow(hOld);
    if (bRepaintNew && hWnd && IsWindow(hWnd))
        RefreshFocusWindow(hWnd);
    m_pServices->RefreshToolbars();
}

void CHVRouter::RefreshFocusWindow(HWND hWnd)
{
    // InvalidateRect only marks the pane, background included; the painting follows with a later
    // WM_PAINT.
    if (!SendMessageW(hWnd, WM_HVCOMMAND, kRouterFocusChangeNotice, 0))
        InvalidateRect(hWnd, nullptr, TRUE);
}

CWString CHVRouter::GetCommandText(int nCode) const
{
    m_threadChecker.Check();
    if (const auto* pNode = m_mapCommandTexts.Find(nCode))
        return pNode->m_value;
    return CWString();
}

LRESULT RunHVCommandRecord(WPARAM wParam, LPARAM lParam)
{
    auto* pRecord = reinterpret_cast<HVCommand*>(wParam);
    // Takes ownership before the checks below, so each early return frees the record too. With
    // lParam zero it holds null and the sender keeps the record.
    std::unique_ptr<HVCommand> spOwned(lParam ? pRecord : nullptr);
    if (!pRecord)
        return 0;
    CHVRouter* pRouter = GetRouter();
    if (!pRouter)
        return 0;
    // An owned record is deleted only after the command has finished, when spOwned goes out of
    // scope.
    return pRouter->ExecuteCommand(pRecord->code, pRecord->param, pRecord->target, pRecord->withinWindow,
                                   pRecord->viewsOnly, pRecord->askFirst, pRecord->exceptWindow, pRecord->visibleOnly);
}
