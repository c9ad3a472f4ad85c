#pragma once
// VXHiddenWnd: the kit's hidden message-only window ("Vantrel Notification Class", "Vantrel
// Notification Window" by default), a target for posted notifications and timers that has no
// place on the screen. Unhandled messages get the kit's default handling.
// VXNoticeWnd: a hidden window that hands the word of each posted message of one kind to its
// owner's handler, so that a worker's notices are answered on the window's thread.
// Thread: the UI thread (the thread that creates it owns it).

#include <functional>

#include "ui/framework/MessageWnd.h"
#include "ui/framework/Wnd.h"

inline constexpr const char16_t* kVXNotificationClass = u"Vantrel Notification Class";
inline constexpr const char16_t* kVXNotificationTitle = u"Vantrel Notification Window";

class VXHiddenWnd : public VXWnd {
public:
    VXHiddenWnd() = default;
    ~VXHiddenWnd() override;

    // Creates the window once; true when it exists afterwards.
    bool CreateHidden(const CWString& strClassName = kVXNotificationClass,
                      const CWString& strTitle = kVXNotificationTitle);
};

class VXNoticeWnd final : public VXHiddenWnd {
public:
    using FNotice = std::function<void(WPARAM)>;

    // The window, created; null when it could not be made.
    static VXWndPtr<VXNoticeWnd> Make(UINT nMessage, FNotice fnNotice);

protected:
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;

private:
    VXNoticeWnd(UINT nMessage, FNotice fnNotice);

    const UINT m_nMessage;
    const FNotice m_fnNotice;
};
