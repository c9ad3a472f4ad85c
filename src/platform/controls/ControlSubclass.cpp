// Windows watched by controls.

#include "platform/controls/ControlSubclass.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/window/Message.h"
#include "platform/window/Window.h"

namespace {

// Puts one shared window procedure in front of a watched window's own and offers each message to
// the watching controls, in the order they were added, until one takes it. AddControlSubclass and
// RemoveControlSubclass keep the watchers in a map by window, under a lock that
// ControlSubclassProc takes too. Messages nobody takes go on to the procedure saved at the first
// add.
struct SControlSubclassWatcher {
    HWND hControl;
    ControlSubclassHook pfnHook;
};

struct SControlSubclassEntry {
    WNDPROC pfnOld = nullptr;
    std::vector<SControlSubclassWatcher> aWatchers;
};

std::mutex s_controlSubclassLock;
std::map<HWND, SControlSubclassEntry> s_mapControlSubclasses;

LRESULT CALLBACK ControlSubclassProc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    SControlSubclassEntry entry;
    {
        std::lock_guard lock(s_controlSubclassLock);
        auto it = s_mapControlSubclasses.find(hWnd);
        if (it == s_mapControlSubclasses.end())
            return DefWindowProcW(hWnd, nMessage, wParam, lParam);
        // Hooks run from a copy with the lock released: one that adds or removes a watcher would
        // otherwise wait for a lock its own thread holds. Such a change counts from the next
        // message.
        entry = it->second;
        if (nMessage == WM_NCDESTROY) {
            SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(entry.pfnOld));
            s_mapControlSubclasses.erase(it);
        }
    }
    for (const auto& watcher : entry.aWatchers) {
        LRESULT lResult = 0;
        if (IsWindow(watcher.hControl) && watcher.pfnHook(watcher.hControl, hWnd, nMessage, wParam, lParam, lResult))
            return lResult;
    }
    return CallWindowProcW(entry.pfnOld, hWnd, nMessage, wParam, lParam);
}

} // namespace

void AddControlSubclass(HWND hWnd, HWND hControl, ControlSubclassHook pfnHook)
{
    if (!IsWindow(hWnd) || !pfnHook)
        return;
    std::lock_guard lock(s_controlSubclassLock);
    auto [it, bNew] = s_mapControlSubclasses.try_emplace(hWnd);
    // An entry may already exist without watchers, when another subclass was on top at removal.
    // Saving the procedure again would then store one that leads back to ControlSubclassProc, and
    // messages would loop without end.
    if (bNew) {
        it->second.pfnOld = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hWnd, GWLP_WNDPROC));
        SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlSubclassProc));
    }
    for (const auto& watcher : it->second.aWatchers)
        if (watcher.hControl == hControl)
            return;
    it->second.aWatchers.push_back(SControlSubclassWatcher{hControl, pfnHook});
}

void RemoveControlSubclass(HWND hWnd, HWND hControl)
{
    std::lock_guard lock(s_controlSubclassLock);
    auto it = s_mapControlSubclasses.find(hWnd);
    if (it == s_mapControlSubclasses.end())
        return;
    std::erase_if(it->second.aWatchers, [hControl](const auto& watcher) { return watcher.hControl == hControl; });
    if (!it->second.aWatchers.empty())
        return;
    // Someone who subclassed after us keeps their procedure, which calls ours; ours then
    // passes everything on.
    if (IsWindow(hWnd) && reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hWnd, GWLP_WNDPROC)) == &ControlSubclassProc) {
        SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(it->second.pfnOld));
        s_mapControlSubclasses.erase(it);
    }
}
