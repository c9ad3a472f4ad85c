// PackageInstaller: the program's installer helper, run by the program when something must
// change outside its own settings.
//   PackageInstaller [/Q] /Update <file>
// installs what the update information saved in the file offers (see UpdateInstall.h): exit
// code 0 when everything offered was installed, else an EUpdateInstallExit code. "/Q" asks for
// no windows; the helper shows none either way, as the program reports the result.
//   PackageInstaller /RegFileAssociations
// makes the program the desktop's default for the file types chosen on the File associations
// page (the setting "File Associations - Selected Media Types", extensions joined with ";")
// and gives up the types that are ours but no longer chosen: our desktop file's MimeType= and
// the user's mimeapps.list, written only in the user's own folders.
// Exit code 0 on success, 1 for a bad command line, 3 when a file could not be written.

#include <strings.h>

#include <cstdio>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "dialogs/packages/UpdateInstall.h"
#include "system/associations/DesktopAssociations.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 1;
constexpr int kExitWriteFailed = 3;

bool IsSwitch(const char* pszArgument, const char* pszName)
{
    return (pszArgument[0] == '/' && strcasecmp(pszArgument + 1, pszName) == 0) ||
           (pszArgument[0] == '-' && pszArgument[1] == '-' && strcasecmp(pszArgument + 2, pszName) == 0);
}

int RegisterFileAssociations()
{
    CWString strSelected;
    {
        CSettingsKey key;
        if (key.Open(kPreferencesKeyName))
            strSelected = key.ReadString(u"File Associations - Selected Media Types");
    }
    CWStringArray aExtensions;
    (void)aExtensions.Split(strSelected.View(), u";", true, ESplitEmpty::DropAll);
    if (!SetAssociatedExtensions(aExtensions)) {
        std::fprintf(stderr, "PackageInstaller: the file associations could not be written\n");
        return kExitWriteFailed;
    }
    return kExitSuccess;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && IsSwitch(argv[1], "RegFileAssociations"))
        return RegisterFileAssociations();
    int nNext = 1;
    if (nNext < argc && IsSwitch(argv[nNext], "Q"))
        ++nNext;
    if (argc == nNext + 2 && IsSwitch(argv[nNext], "Update"))
        return InstallOfferedUpdates(CWString::FromUtf8(argv[nNext + 1]));
    std::fprintf(stderr, "usage: PackageInstaller /RegFileAssociations\n"
                         "       PackageInstaller [/Q] /Update <update information file>\n");
    return kExitUsage;
}
