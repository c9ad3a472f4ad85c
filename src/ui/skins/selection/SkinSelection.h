#pragma once
// The chosen skin of each kind: kind 0 is the standard view's skin (folders of "MegaSkins"
// beside the program), kind 1 the mini view's (Tessark skins and classic player skins, folders
// of "MiniSkins"). A skin is addressed by its folder with one trailing "/"; the built-in mini
// skin "Slim" by kSlimSkinPath. The choice lives in "Properties" under a value name that the
// product definition may rename; a missing or invalid choice falls back to the default, which
// is written back. Nothing is cached: every call reads the settings and the disk.
// Thread: the UI thread.

#include <map>

#include "core/WString.h"
#include "core/WStringArray.h"

enum ESkinKind : int {
    eSkinKindStandard = 0,
    eSkinKindMini = 1,
};

inline constexpr char16_t kSlimSkinPath[] = u"skin:\\Slim\\";
inline constexpr char16_t kSlimSkinName[] = u"Slim";

// Empty for another kind.
CWString GetSkinsFolder(int nKind);
// Where installed skin packages go: the user's data folder, since the program's folder is not
// the user's to write (the test root when one is set).
CWString GetInstalledSkinsFolder(int nKind);
// Tests keep their skins folders in a folder of their own (empty: the program's folder).
void SetSkinsRootForTest(const CWString& strRoot);
CWString GetSkinRootTag(int nKind);
CWString GetSkinSettingName(int nKind);
CWString GetDefaultSkinPath(int nKind);
CWString GetCurrentSkinPath(int nKind);
void SetCurrentSkinPath(int nKind, const CWString& strPath);
// A folder of main.xml with the kind's root and version, or (mini kind) a classic player skin
// folder holding "main.bmp".
bool IsValidSkin(int nKind, const CWString& strPath);
// The "Name" of the skin file's "Skin" element, "Unknown" without one, else the folder's name.
CWString GetSkinDisplayName(const CWString& strPath, int nKind);
// Lists the valid skins of the kind's folder by display name, sorted; a later folder of the
// same name takes the map entry. Returns 1.
int EnumerateSkins(int nKind, CWStringArray& aNames, std::map<CWString, CWString>& mapNameToPath,
                   CWString& strCurrentName);
// Whether the folder is a classic player skin (a mini skin folder without a Tessark skin file).
bool IsClassicSkinFolder(const CWString& strPath);
// The path with exactly one trailing "/" (kept as it is for the built-in skin); empty stays empty.
CWString NormalizeSkinPath(const CWString& strPath);
