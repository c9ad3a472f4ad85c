#pragma once
// Plug-in registrations in the settings store: "Plugins\<category>\<name>" of the user's
// settings, and "SOFTWARE\Vantrel\Zantio\Plugins\<category>\<name>" of HKEY_LOCAL_MACHINE.
//
// Rulings:
// - OpenPluginKey takes (category, name, version): ReadPluginEntry with the version as both
//   lowest and highest.
// - ReadPluginEntry looks at the user's entry without creating it, so asking about a plug-in
//   never makes an empty entry that LoadPluginList would then list.
// Thread: as CSettingsKey.

#include <memory>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "system/settings/SettingsKey.h"

inline constexpr char16_t kPluginsKeyName[] = u"Plugins";
inline constexpr char16_t kMachinePluginsKeyName[] = u"SOFTWARE\\Vantrel\\Zantio\\Plugins";

// Replaces the list by the user's sub-key names of "Plugins\<category>"; with bMerge then adds
// the machine-wide names that are not in it yet (compared without regard to case). A missing
// key adds nothing.
void LoadPluginList(const CWString& strCategory, CWStringArray& aNames, bool bMerge);

// The entry's key when its integer "IVersion" (-1 when absent) lies in [low, high]: the user's
// entry first, then the machine-wide one; null when neither is in range. The caller owns it.
std::unique_ptr<CSettingsKey> ReadPluginEntry(const CWString& strCategory, const CWString& strName, int nLowestVersion,
                                              int nHighestVersion);
std::unique_ptr<CSettingsKey> OpenPluginKey(const CWString& strCategory, const CWString& strName, int nVersion);
