/*
 * Finds plug-in registrations in two places, the user's settings and the machine-wide key, with
 * the user's taking precedence. EntryPath builds the key path for both. LoadPluginList gathers
 * names without looking at versions, while ReadPluginEntry and OpenPluginKey return a key only if
 * its version fits.
 */
#include "system/settings/PluginKeys.h"

namespace {

constexpr char16_t kVersionValue[] = u"IVersion";

CWString EntryPath(const char16_t* pszRoot, const CWString& strCategory, const CWString& strName = CWString())
{
    CWString strPath = CWString(pszRoot) + u"\\" + strCategory;
    // Without a name the path ends at the category, as "Plugins\X"; with one it is "Plugins\X\Y".
    if (strName.IsNotEmpty())
        strPath += u"\\" + strName;
    return strPath;
}

std::unique_ptr<CSettingsKey> OpenIfInRange(HKEY hive, const CWString& strPath, int nLowest, int nHighest)
{
    auto spKey = OpenRegistrySettingsKey(hive, strPath);
    if (!spKey)
        return nullptr;
    // An entry without a version reads as -1 and so fails any range that starts at 0 or above.
    const int nVersion = spKey->ReadInt(kVersionValue, -1);
    if (nVersion < nLowest || nVersion > nHighest)
        return nullptr;
    return spKey;
}

} // namespace

void LoadPluginList(const CWString& strCategory, CWStringArray& aNames, bool bMerge)
{
    aNames.RemoveAll();
    if (auto spUser = OpenRegistrySettingsKey(HKEY_CURRENT_USER, EntryPath(kPluginsKeyName, strCategory)))
        aNames = spUser->GetSubKeyNames();
    if (!bMerge)
        return;
    auto spMachine = OpenRegistrySettingsKey(HKEY_LOCAL_MACHINE, EntryPath(kMachinePluginsKeyName, strCategory));
    if (!spMachine)
        return;
    for (const auto& strName : spMachine->GetSubKeyNames()) {
        // Tested against the growing list, so the user's spelling of a name wins and stays first.
        if (!aNames.ContainsNoCase(strName.View()))
            aNames.Add(strName);
    }
}

std::unique_ptr<CSettingsKey> ReadPluginEntry(const CWString& strCategory, const CWString& strName, int nLowestVersion,
                                              int nHighestVersion)
{
    // An empty name would otherwise open the category key itself.
    if (strName.IsEmpty())
        return nullptr;
    if (auto spKey = OpenIfInRange(HKEY_CURRENT_USER, EntryPath(kPluginsKeyName, strCategory, strName), nLowestVersion,
                                   nHighestVersion))
        return spKey;
    // Also reached when the user's entry exists with a version out of range; such an entry does
    // not hide the machine-wide one.
    return OpenIfInRange(HKEY_LOCAL_MACHINE, EntryPath(kMachinePluginsKeyName, strCategory, strName), nLowestVersion,
                         nHighestVersion);
}

std::unique_ptr<CSettingsKey> OpenPluginKey(const CWString& strCategory, const CWString& strName, int nVersion)
{
    return ReadPluginEntry(strCategory, strName, nVersion, nVersion);
}
