/*
 * Carries out the removal of a plug-in: its recorded uninstall steps, its registration entries and
 * the test for the system's own plug-ins. RunUninstallRecords reads one action per value and
 * passes each to a helper for keys, values or files. File and folder actions first have their real
 * path checked against GetPluginFolders, and paths that were not moved to the trash are returned
 * to the caller. DeletePluginEntries is a separate step that the records do not trigger.
 */
#include "automation/plugins/PluginInstall.h"

#include <cstdlib>
#include <memory>

#include "system/files/FileOps.h"
#include "system/files/Trash.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr const char16_t* kBuiltInSystemPlugins[] = {u"Monkey's Audio (APE)", u"Ogg Vorbis", u"Uncompressed Wave",
                                                     u"Windows Media", u"Portable Drives"};

// An empty folder stays empty instead of becoming "/", which IsInsidePluginFolder relies on when a
// folder does not resolve.
CWString WithSlash(CWString strFolder)
{
    if (strFolder.IsNotEmpty() && strFolder[strFolder.GetLength() - 1] != u'/')
        strFolder += u"/";
    return strFolder;
}

// The real path of an existing file or folder; empty when it does not resolve.
CWString RealPath(const CWString& strPath)
{
    // With a null buffer realpath allocates the result, so it is freed here once copied.
    char* pszReal = realpath(strPath.ToUtf8().c_str(), nullptr);
    if (!pszReal)
        return {};
    CWString strReal = CWString::FromUtf8(pszReal);
    free(pszReal);
    return strReal;
}

// Both sides are resolved first, so links and ".." count by where they lead. The closing slash
// keeps sibling names apart: against "/data/Plugins/", the first 14 characters of
// "/data/Plugins2/x" are "/data/Plugins2" and do not match. The plug-in folder itself is refused,
// as the path must be longer than the prefix, and a prefix that is empty or just "/" is skipped.
bool IsInsidePluginFolder(const CWString& strPath)
{
    const CWString strReal = RealPath(strPath);
    if (strReal.IsEmpty())
        return false;
    const CWStringArray aFolders = GetPluginFolders();
    for (int i = 0; i < aFolders.GetCount(); ++i) {
        const CWString strFolder = WithSlash(RealPath(aFolders[i]));
        if (strFolder.GetLength() > 1 && strReal.GetLength() > strFolder.GetLength() &&
            strReal.Left(strFolder.GetLength()) == strFolder)
            return true;
    }
    return false;
}

// Splits at the last backslash: "Plugins\DSP\Foo" opens "Plugins\DSP" and deletes "Foo" there. A
// path without a parent is ignored, so a top-level key is not deleted.
void DeleteMachineKey(const CWString& strPath)
{
    const int nSlash = strPath.ReverseFind(u'\\');
    if (nSlash <= 0)
        return;
    if (auto spParent = OpenRegistrySettingsKey(HKEY_LOCAL_MACHINE, strPath.Left(nSlash)))
        spParent->DeleteSubKey(strPath.MidFrom(nSlash + 1));
}

// Our installers write into the user's settings, where the key of a K record lives too.
void DeleteSettingsKey(const CWString& strPath)
{
    const int nSlash = strPath.ReverseFind(u'\\');
    CSettingsKey parent;
    if (nSlash > 0 && OpenSettingsKey(strPath.Left(nSlash), parent))
        parent.DeleteSubKey(strPath.MidFrom(nSlash + 1));
}

// The part after the last backslash is the value's name: "A\B\Size" deletes "Size" in "A\B". With
// no backslash the whole text is the name and the key path is empty.
void DeleteMachineValue(const CWString& strPath)
{
    const int nSlash = strPath.ReverseFind(u'\\');
    const CWString strKey = nSlash < 0 ? CWString() : strPath.Left(nSlash);
    if (auto spKey = OpenRegistrySettingsKey(HKEY_LOCAL_MACHINE, strKey))
        spKey->DeleteValue(strPath.MidFrom(nSlash + 1));
}

// F and D records: only inside the plug-in folders, and into the trash so nothing is lost.
bool TrashPluginPath(const CWString& strPath, bool bFolder)
{
    // The kind must match the record: an F record naming a folder, or a path that no longer
    // exists, returns false and so ends up in the caller's list.
    if ((bFolder ? !FolderExists(strPath) : !FileExists(strPath)) || !IsInsidePluginFolder(strPath))
        return false;
    return MoveToTrash(strPath).IsOk();
}

} // namespace

CWStringArray GetPluginFolders()
{
    CWStringArray aFolders;
    aFolders.Add(WithSlash(GetInstallFolder()) + u"Plugins/");
    aFolders.Add(WithSlash(GetApplicationDataFolder()) + u"Plugins/");
    return aFolders;
}

bool IsSystemPlugin(const CWString& strName)
{
    CSettingsKey key;
    // A name with other text here is still compared with the built-in names, so the settings can
    // add system plug-ins but not take a built-in one away.
    if (OpenSettingsKey(kSystemPluginsKey, key) && key.ReadString(strName) == u"installed")
        return true;
    for (const char16_t* pszBuiltIn : kBuiltInSystemPlugins) {
        if (strName == pszBuiltIn)
            return true;
    }
    return false;
}

void DeletePluginEntries(const CWString& strCategory, const CWString& strName)
{
    // Without a name there is no single entry to delete, so neither category key is opened.
    if (strName.IsEmpty())
        return;
    CSettingsKey key;
    if (OpenSettingsKey(CWString(kPluginsKeyName) + u"\\" + strCategory, key, kSettingsCreate))
        key.DeleteSubKey(strName);
    if (auto spMachine = OpenRegistrySettingsKey(HKEY_LOCAL_MACHINE,
                                                 CWString(kMachinePluginsKeyName) + u"\\" + strCategory))
        spMachine->DeleteSubKey(strName);
}

// A failed step does not stop the rest, and the record is deleted even when files remain. The
// returned list is therefore the caller's one chance to report them. Failures of K and V records
// are not in it.
CWStringArray RunUninstallRecords(const CWString& strName)
{
    CLogScope scope(eLogGeneral, u"RunUninstallRecords");
    CWStringArray aFailed;
    CSettingsKey record;
    if (strName.IsEmpty() || !OpenSettingsKey(CWString(kUninstallKey) + u"\\" + strName, record, kSettingsCreate))
        return aFailed;
    const CWStringArray aValues = record.GetValueNames();
    for (int i = 0; i < aValues.GetCount(); ++i) {
        const CWString strRecord = record.ReadString(aValues[i]);
        if (strRecord.IsEmpty())
            continue;
        // The first character is the action and the rest its argument: "F/data/Plugins/a.so"
        // trashes the file "/data/Plugins/a.so". Records with another first character are logged
        // and passed over.
        const char16_t chAction = strRecord[0];
        const CWString strArgument = strRecord.MidFrom(1);
        scope.Log(u"%s", strRecord);
        if (chAction == u'K') {
            DeleteMachineKey(strArgument);
            DeleteSettingsKey(strArgument);
        } else if (chAction == u'V')
            DeleteMachineValue(strArgument);
        else if ((chAction == u'F' || chAction == u'D') && !TrashPluginPath(strArgument, chAction == u'D'))
            aFailed.Add(strArgument);
    }
    // The record's own key is closed before its parent deletes it.
    record.Close();
    CSettingsKey uninstall;
    if (OpenSettingsKey(kUninstallKey, uninstall, kSettingsCreate))
        uninstall.DeleteSubKey(strName);
    return aFailed;
}
