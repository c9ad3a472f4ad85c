#pragma once
// Removing plug-ins: which plug-ins are the system's own, deleting a plug-in's registration
// entries and carrying out its uninstall record ("Plugins\Uninstall\<name>", values whose first
// character is the action: K deletes a key (machine-wide and in the user's settings, where our
// installers write), V a machine-wide value, F a file, D a
// folder). Files and folders are deleted only inside the plug-in folders (the install folder's
// and the data folder's "Plugins"), through the trash; what was refused or failed is reported.
// Thread: the UI thread.

#include "core/WString.h"
#include "core/WStringArray.h"

inline constexpr char16_t kUninstallKey[] = u"Plugins\\Uninstall";
inline constexpr char16_t kSystemPluginsKey[] = u"Plugins\\System";

// "installed" under "Plugins\System" (exactly that text), or one of the built-in names.
bool IsSystemPlugin(const CWString& strName);
// Deletes the entry of the name under the user's and the machine-wide category key.
void DeletePluginEntries(const CWString& strCategory, const CWString& strName);
// Carries out the plug-in's uninstall record, then deletes the record. The files and folders
// that could not be deleted (or lie outside the plug-in folders), one per line.
CWStringArray RunUninstallRecords(const CWString& strName);
// The folders plug-in files may be removed from, each ending in '/'.
CWStringArray GetPluginFolders();
