#pragma once
// The main preferences key "Properties" and the run checks kept in it.
// Thread: g_PreferencesKey is opened and closed on the UI thread, at start-up and shutdown.

#include <cstdint>

#include "core/WString.h"
#include "system/settings/SettingsKey.h"

inline constexpr char16_t kPreferencesKeyName[] = u"Properties";

// The process-wide open key "Properties"; unopened (defaults, writes ignored) outside
// OpenPreferencesKey ... ClosePreferencesKey.
extern CSettingsKey g_PreferencesKey;
bool OpenPreferencesKey();
void ClosePreferencesKey();

// Reads the time (seconds since 1970) stored under that name in "Properties". When it is set:
// true once at least nDays whole days of 86400 s have passed, and then the current time is
// stored. When it is not set: the current time is stored and bDueWhenNever is returned.
// The time is 64-bit, so it does not run out in 2038.
bool CheckIntervalElapsed(const CWString& strName, int nDays, bool bDueWhenNever);

// True when "Install - Number Runs After Last Install" was 0 at start-up. Start-up records
// what it read with NoteFirstRunAfterInstall; before that the setting is read as it is now.
bool IsFirstRunAfterInstall();
void NoteFirstRunAfterInstall(bool bFirstRun);
