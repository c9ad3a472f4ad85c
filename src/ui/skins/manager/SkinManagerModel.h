#pragma once
// What the skin manager does with skins, apart from its window: the rows of a kind's tab, the
// details of a skin (author, about text, contact address, preview picture), deleting a skin's
// folder and installing a skin from a zip package. Rows are keyed by folder, so two skins of one
// name stay apart; only folders inside the kind's skins folder are ever deleted, never the
// built-in skin nor the one in use.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "core/WString.h"

struct SSkinRow {
    CWString strName;
    CWString strFolder;
    bool bCurrent = false;
};

struct SSkinDetails {
    CWString strAuthor;
    CWString strAbout;
    // The web site, else "mailto:" and the e-mail address; empty without either.
    CWString strContact;
    // "TheSkin" with the first of .png, .jpg, .gif, .bmp that exists; empty without one.
    CWString strPreview;
};

enum class ESkinDelete {
    Deleted,
    NotFound,
    BuiltIn,
    Current,
    OutsideSkinsFolder,
    Failed,
};

// The valid skins of the kind, sorted as EnumerateSkins sorts them, the current one marked.
std::vector<SSkinRow> ListSkinRows(int nKind);
SSkinDetails ReadSkinDetails(const CWString& strFolder);
// Why the skin's folder may not go (Deleted when it may).
ESkinDelete CheckSkinDelete(int nKind, const CWString& strFolder);
// Removes the skin's folder with everything in it when it may go.
ESkinDelete DeleteSkinFolder(int nKind, const CWString& strFolder);

struct SSkinInstall {
    bool bInstalled = false;
    int nKind = -1;
    CWString strFolder;
    CWString strError;
};
// Unpacks the package into a new folder of the skins folder of its kind (a mini skin when it
// holds a Tessark skin file of root "ZNS" or a classic skin's "main.bmp", else a standard
// skin); the folder is named strName, or after the package when it is empty. A package that
// holds no skin, or whose entries would leave the folder, installs nothing.
SSkinInstall InstallSkinPackage(const CWString& strPackage, const CWString& strName = CWString());

// What the skin manager's "Browse" installs a chosen package with: InstallSkinPackage until the
// program sets the package installer. A failure without an error text was already reported.
using FSkinPackageInstaller = std::function<SSkinInstall(const CWString& strPackage)>;
void SetSkinPackageInstaller(FSkinPackageInstaller fnInstall);
SSkinInstall InstallChosenSkinPackage(const CWString& strPackage);
