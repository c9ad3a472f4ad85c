#pragma once
// Known folders: the CSIDL numbers the program asks for, on this desktop's folders.
//
// The XDG base folders are $XDG_DATA_HOME, $XDG_CONFIG_HOME and $XDG_CACHE_HOME when they hold
// absolute paths, else ~/.local/share, ~/.config and ~/.cache. With HALVORA_HOME=<home> (a
// relative one taken from the working folder) the home is <home> and the bases are
// <home>/data, <home>/config and <home>/cache, so tests never touch the real home.
// User folders (music, pictures, ...) come from "user-dirs.dirs" in the config base, read as
// xdg-user-dir reads it. A known folder that the file does not name is the standard folder in
// the home ("Music", "Documents", ...).
//
// CSIDL to folder:
//   CSIDL_DESKTOPDIRECTORY  XDG_DESKTOP_DIR     CSIDL_PERSONAL     XDG_DOCUMENTS_DIR
//   CSIDL_MYMUSIC           XDG_MUSIC_DIR       CSIDL_MYPICTURES   XDG_PICTURES_DIR
//   CSIDL_MYVIDEO           XDG_VIDEOS_DIR      CSIDL_PROFILE      the home
//   CSIDL_APPDATA, CSIDL_LOCAL_APPDATA, CSIDL_COMMON_APPDATA        the data base (one user)
//   CSIDL_INTERNET_CACHE    the cache base
// The desktop (CSIDL_DESKTOP), the computer (CSIDL_DRIVES) and the network (CSIDL_NETWORK) are
// virtual folders without a path; the Windows, system and program folders have none here.
// Thread: any.

#include <string>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

inline constexpr int CSIDL_DESKTOP = 0x0000;
inline constexpr int CSIDL_PERSONAL = 0x0005;
inline constexpr int CSIDL_MYDOCUMENTS = CSIDL_PERSONAL;
inline constexpr int CSIDL_MYMUSIC = 0x000D;
inline constexpr int CSIDL_MYVIDEO = 0x000E;
inline constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
inline constexpr int CSIDL_DRIVES = 0x0011;
inline constexpr int CSIDL_NETWORK = 0x0012;
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
inline constexpr int CSIDL_INTERNET_CACHE = 0x0020;
inline constexpr int CSIDL_COMMON_APPDATA = 0x0023;
inline constexpr int CSIDL_WINDOWS = 0x0024;
inline constexpr int CSIDL_SYSTEM = 0x0025;
inline constexpr int CSIDL_PROGRAM_FILES = 0x0026;
inline constexpr int CSIDL_MYPICTURES = 0x0027;
inline constexpr int CSIDL_PROFILE = 0x0028;

inline constexpr int CSIDL_FLAG_DONT_VERIFY = 0x4000;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;
inline constexpr int CSIDL_FLAG_MASK = 0xFF00;

inline constexpr DWORD SHGFP_TYPE_CURRENT = 0;
inline constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

// ---- The XDG folders (UTF-8, with a trailing '/')

enum class EXdgBase { Data, Config, Cache };

// HALVORA_HOME with a trailing '/', a relative one taken from the working folder; empty when
// it is not set.
std::string GetHalvoraHomeUtf8();
// Makes a relative HALVORA_HOME absolute in the environment (start-up, before any thread), so
// that the program's children and a later change of folder see the same home.
void PinHalvoraHome();
// The user's home: <HALVORA_HOME>/ when set, else $HOME, else the password entry's.
std::string GetUserHomeUtf8();
std::string GetXdgBaseFolderUtf8(EXdgBase eBase);
// The folder that user-dirs.dirs names for a key ("XDG_MUSIC_DIR"): empty when the file does
// not name it, names the home itself ("$HOME/") or a folder that does not exist.
std::string ReadXdgUserDirUtf8(const char* pszKey);
// The user's folder for the key as a user expects it: the folder user-dirs.dirs names; when the
// file names none (or there is no file), the standard folder of the home ("Music") when it
// exists. Empty when the entry switches the folder off or names one that does not exist.
std::string GetXdgUserFolderUtf8(const char* pszKey, const char* pszStandard);
// mkdir -p with folders private to the user; true when the folder exists afterwards.
bool CreateFolderTreeUtf8(const std::string& strPath);

// ---- The Windows calls

// The folder's path without a trailing '/'. CSIDL_FLAG_CREATE creates a missing folder.
// S_OK; E_FAIL for a virtual folder, one that has no counterpart here, one that does not exist
// (without CSIDL_FLAG_CREATE or CSIDL_FLAG_DONT_VERIFY) or one longer than the buffer;
// E_INVALIDARG for an unknown CSIDL. hToken is ignored (one user).
HRESULT GetKnownFolderPath(int nCsidl, CWString& strPath);
// pszPath holds MAX_PATH characters; it is emptied on failure.
HRESULT SHGetFolderPathW(HWND hOwner, int nCsidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);
BOOL SHGetSpecialFolderPathW(HWND hOwner, LPWSTR pszPath, int nCsidl, BOOL bCreate);
