#pragma once
// VXHiddenWnd: the kit's hidden message-only window ("Vantrel Notification Class", "Vantrel
// Notification Window" by default), a target for posted notifications and timers that has no
// place on the screen. Unhandled messages get the kit's default handling.
// Thread: the UI thread (the thread that creates it owns it).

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
