#pragma once
// The notification area of a real desktop: one StatusNotifierItem per icon, on its own
// connection to the session bus, registered with the desktop's StatusNotifierWatcher.
// Private to TrayIcon.cpp.
// Thread: the UI thread; each item serves the bus on a private thread of its own and hands
// clicks to the UI thread with PostToUiThread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

// What an item shows and where its clicks go.
struct STraySniState {
    HWND m_hWnd = nullptr;
    UINT m_uID = 0;
    UINT m_uCallbackMessage = 0;
    UINT m_uVersion = 0;
    CWString m_strTip;
    int m_nIconWidth = 0;
    int m_nIconHeight = 0;
    std::vector<uint8_t> m_aIconArgb; // ARGB32, network byte order
};

// The icon's pixels as the protocol wants them; an empty state for a null icon.
void TraySniSetIcon(STraySniState& state, HICON hIcon);

class CTraySniItem {
public:
    // Connects (an empty address: the session bus), owns the item's name, exports the item
    // and registers it; null with the reason when any step fails.
    static std::unique_ptr<CTraySniItem> Create(const std::string& strBusAddress, const STraySniState& state,
                                                CWString& strReason);
    // Unexports the item and releases its name.
    ~CTraySniItem();
    CTraySniItem(const CTraySniItem&) = delete;
    CTraySniItem& operator=(const CTraySniItem&) = delete;

    // Takes the new state and tells the watcher what changed.
    void Update(const STraySniState& state, bool bIconChanged, bool bTipChanged);

private:
    CTraySniItem();
    class CImpl;
    std::unique_ptr<CImpl> m_spImpl;
};

// Posts an icon's callback message for a mouse message, packed for its version (version 3
// follows a left release with NIN_SELECT and a right one with WM_CONTEXTMENU).
void TrayPostCallback(HWND hWnd, UINT uID, UINT uCallbackMessage, UINT uVersion, UINT nMessage, POINT pt);
