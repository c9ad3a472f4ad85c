#pragma once
// The program's folders. Every function returns a full path with a trailing '/',
// or an empty text where the folder does not exist on this system. Any thread may call them.
//
// Without HALVORA_HOME (XDG base directories, one product folder "halvora"):
//   settings  $XDG_CONFIG_HOME/halvora/   (default ~/.config/halvora/)
//   data      $XDG_DATA_HOME/halvora/     (default ~/.local/share/halvora/): the library, "Log.txt"
//   cache     $XDG_CACHE_HOME/halvora/    (default ~/.cache/halvora/)
//   runtime   $XDG_RUNTIME_DIR/halvora/   (when unset: /tmp/halvora-<uid>/, mode 0700, ours alone)
//   user folders from $XDG_CONFIG_HOME/user-dirs.dirs; where it names none, the standard
//   folder of the home (~/Music, ~/Documents, ~/Pictures, ~/Videos) when it exists; empty
//   where the file switches the folder off ("$HOME/") or nothing exists.
// With HALVORA_HOME=<home> every folder lies inside <home>:
//   settings <home>/config/   data <home>/data/   cache <home>/cache/   runtime <home>/runtime/
//   user folders from <home>/config/user-dirs.dirs, where "$HOME" means <home>.
// The settings, data, cache, runtime and temporary folders are created on first use.
//
// The shared data folder is the data folder: the log and the shared files live there.
// The temporary folder is "Temp/" inside the data folder.
// The Windows and system folders have no counterpart here and are empty.

#include "core/WString.h"

CWString GetInstallFolder();         // the program's own folder (from /proc/self/exe)
CWString GetProgramFolder();         // the same folder as GetInstallFolder
CWString GetModuleFolder();          // where the companion modules live: the program's folder
CWString GetApplicationDataFolder(); // the data folder
CWString GetSettingsFolder();
CWString GetSettingsFolderPath(); // the settings folder's path, without making the folder
CWString GetCacheFolder();
CWString GetRuntimeFolder();
CWString GetSharedDataFolder(); // the data folder
CWString GetTempFolder();       // "Temp/" in the data folder
CWString GetMyMusicFolder();
CWString GetMyDocumentsFolder();
CWString GetMyPicturesFolder();
CWString GetMyVideosFolder();
CWString GetWindowsFolder(); // always empty
CWString GetSystemFolder();  // always empty

// Where FindDataFile looks, below "Data/" of the data folder and then of the install folder
// (the install folder carries the defaults that ship with the program).
enum EFindDataFileMode : int {
    eFindDataFileAll = 0,         // Custom Resources, Default Resources, Custom Art, Default Art, web pages
    eFindDataFileDefaultOnly = 1, // Default Resources only
    eFindDataFileCustomOnly = 2,  // Custom Resources only
    eFindDataFileArt = 3,         // Custom Art, then Default Art
    eFindDataFileWebPages = 6,    // Custom Webpages/<language>, Custom Webpages/English, Default Webpages
};

// The full path of a data file, or empty when there is none. "image:Name" tries Name with
// .png .jpg .gif .bmp .tif in turn. A name may hold sub-folders ("Podcasts/index.html"), but
// an absolute name or one with a ".." component is refused (empty): names can come from outside.
CWString FindDataFile(const CWString& strName, int nMode = eFindDataFileAll);

// The language folder that FindDataFile's web-page mode tries first ("English" by default).
void SetDataFileLanguage(const CWString& strLanguage);
