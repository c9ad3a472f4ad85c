#pragma once
// The server-mode helper of the user interface: while the program runs as a headless library
// server ("Quillon" mode) it shows a tray icon whose menu shows the normal interface again or
// closes the server. The mode is the running program's choice alone: it changes no setting.
// Thread: the UI thread.

#include <memory>

#include "app/core/Tools.h"

class CHVMenu;
class CTrayIconWnd;

inline constexpr char16_t kServerModeTip[] = u"Quillon";

class CServerModeTrayHelper final : public CServerModeHelper {
public:
    CServerModeTrayHelper();
    ~CServerModeTrayHelper() override;

    void SetServerMode(bool bOn) override;
    // The tray icon's callback: a left or right click shows the server menu at the cursor.
    void OnServerTrayClick(int nKind);
    CTrayIconWnd* GetTrayIcon() const { return m_spTrayIcon.get(); }

    // Fills the server menu (for its tests): "Show " + the product name, then "Close Quillon".
    static void FillServerMenu(CHVMenu& menu);

private:
    std::unique_ptr<CTrayIconWnd> m_spTrayIcon;
};

// Registers the tools core's creator of the helper (start-up).
void InstallServerModeHelper();
