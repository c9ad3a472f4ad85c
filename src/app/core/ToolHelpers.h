#pragma once
// Tools of the tools core's own: the CD manager, which opens and ejects optical drives through
// the platform's volume layer, and the wake timer.
// Thread: the UI thread.

#include <cstdint>
#include <optional>

#include "app/core/Tools.h"
#include "core/WString.h"

// Opens a drive by its device ("/dev/sr0") or its mount point, opens its tray and releases it.
class CDManager : public CHVTool {
public:
    // False when no optical drive of that name exists.
    bool OpenDrive(const CWString& strDrive);
    // True when the tray of the open drive opened.
    bool OpenTray();
    void ReleaseDrive();
    const CWString& GetOpenDevice() const { return m_strDevice; }

private:
    CWString m_strDevice;
};

// The timer that wakes the computer for recordings and scheduled tasks. Nothing on this system
// wakes a sleeping machine for us, so it is a due time on the program's clock, which the power
// handling reads; a delay of 0 or less counts as 1 ms.
class CWakeTimer : public CHVTool {
public:
    // Replaces any earlier due time; true.
    bool Set(int64_t nDelayMs);
    void Cancel() { m_nDueTick.reset(); }
    bool IsSet() const { return m_nDueTick.has_value(); }
    // Whether the due time has come.
    bool IsSignalled() const;
    // The due tick of the program's clock; 0 when not set.
    uint64_t GetDueTick() const { return m_nDueTick.value_or(0); }

private:
    std::optional<uint64_t> m_nDueTick;
};
