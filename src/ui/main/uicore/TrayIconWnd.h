#pragma once
// CTrayIconWnd: a hidden kit window that owns one icon in the notification area and reports
// clicks on it to a callback: a left release (kind 0; one per 500 ms) or a right release
// (kind 1). Tips are cut to 63 characters. Deleting it removes the icon. The server mode and
// the main frame (as its CTrayIcon) each keep one.
// Thread: the UI thread.

#include <cstdint>

#include "app/frame/FrameServices.h"
#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "platform/shell/TrayIcon.h"
#include "ui/framework/HiddenWnd.h"

inline constexpr UINT kTrayIconId = 0xF234E;
inline constexpr int kTrayTipLength = 63;
inline constexpr uint32_t kTrayClickDebounceMs = 500;

enum ETrayClick : int { eTrayClickLeft = 0, eTrayClickRight = 1 };

class CTrayIconWnd final : public VXHiddenWnd, public CTrayIcon {
public:
    CTrayIconWnd();
    ~CTrayIconWnd() override;

    // Adds the icon (copied; the caller keeps its own) with the tip; false when the desktop
    // has no notification area.
    bool AddIcon(const CWString& strTip, HICON hIcon) override;
    void SetIcon(HICON hIcon);
    void SetTip(const CWString& strTip) override;
    void SetClickCallback(FClickCallback fnCallback, void* pUserData) override;
    bool IsAdded() const { return m_bAdded; }

    // The icon's callback message: 1 for the icon's own, 0 for others.
    LRESULT OnTrayMessage(UINT nIconId, UINT nMouseMessage);

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    void RemoveIcon();

    bool m_bAdded = false;
    NOTIFYICONDATAW m_data{};
    FClickCallback m_fnCallback = nullptr;
    void* m_pUserData = nullptr;
    uint32_t m_nLastLeftClick = 0;
    bool m_bLeftClicked = false;
};
