/*
 * Keeps the process-wide preferences key and answers two questions from stored values: whether an
 * interval has passed and whether this is the first run after an install. Both checks open a key
 * of their own, so they do not depend on OpenPreferencesKey having been called.
 */
#include "system/settings/Preferences.h"

#include <atomic>

#include "core/Calendar.h"
#include "core/Clock.h"

CSettingsKey g_PreferencesKey;

namespace {

// -1: not recorded; else 0 or 1.
std::atomic<int> g_nFirstRunAfterInstall{-1};

int64_t NowSeconds()
{
    return CClock::Get().GetUnixTimeSeconds();
}

} // namespace

bool OpenPreferencesKey()
{
    return g_PreferencesKey.Open(kPreferencesKeyName);
}

void ClosePreferencesKey()
{
    g_PreferencesKey.Close();
}

bool CheckIntervalElapsed(const CWString& strName, int nDays, bool bDueWhenNever)
{
    CSettingsKey key;
    key.Open(kPreferencesKeyName);
    const int64_t nNow = NowSeconds();
    const int64_t nLast = key.ReadInt64(strName, 0);
    // A stored 0 is the same as no entry. The time is recorded even when false is returned, so the
    // interval starts counting now.
    if (nLast == 0) {
        key.WriteInt64(strName, nNow);
        return bDueWhenNever;
    }
    // With nDays 7 the limit is 604800 seconds. Returning early leaves the stored time alone;
    // writing it here would push the due date back at each check.
    if (nNow - nLast < static_cast<int64_t>(nDays) * kSecondsPerDay)
        return false;
    key.WriteInt64(strName, nNow);
    return true;
}

bool IsFirstRunAfterInstall()
{
    const int nRecorded = g_nFirstRunAfterInstall.load();
    // A recorded answer wins over the setting, so it stays the same if the run count is changed
    // later in the session.
    if (nRecorded >= 0)
        return nRecorded != 0;
    CSettingsKey key;
    key.Open(kPreferencesKeyName);
    return key.ReadInt(u"Install - Number Runs After Last Install", 0) == 0;
}

void NoteFirstRunAfterInstall(bool bFirstRun)
{
    g_nFirstRunAfterInstall.store(bFirstRun ? 1 : 0);
}
