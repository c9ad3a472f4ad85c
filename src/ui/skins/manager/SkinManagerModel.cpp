/*
 * Lists, describes, deletes and installs skins by working on their folders, without a window of
 * its own. Deletion rests on CheckSkinDelete, which a caller may ask beforehand and
 * DeleteSkinFolder asks again before it removes anything. Installation unpacks into a staging
 * folder, finds out there which kind of skin it holds, and then moves it into that kind's skins
 * folder. Folders are passed around as CWString and turned into fs::path through UTF-8 for the
 * file work.
 */
#include "ui/skins/manager/SkinManagerModel.h"

#include <unistd.h>

#include <filesystem>
#include <map>
#include <system_error>

#include "core/WStringArray.h"
#include "system/archive/Unzip.h"
#include "system/files/DVDPaths.h"
#include "system/files/FindFile.h"
#include "system/folders/Folders.h"
#include "system/xml/XmlDocument.h"
#include "ui/skins/selection/SkinSelection.h"

namespace fs = std::filesystem;

namespace {

fs::path PathOf(const CWString& str)
{
    return fs::path(str.ToUtf8());
}

// Whether the folder lies strictly inside the skins folder, compared by whole components.
bool IsInsideSkinsFolder(const CWString& strFolder, int nKind)
{
    std::error_code error;
    const fs::path root = fs::weakly_canonical(PathOf(GetSkinsFolder(nKind)), error);
    // Resolves links and ".." and accepts a path whose end does not exist. Both calls report into
    // one error variable, so a failure of the first can be overwritten; the test for an empty root
    // covers that.
    const fs::path folder = fs::weakly_canonical(PathOf(NormalizeSkinPath(strFolder)), error);
    if (error || root.empty())
        return false;
    auto itRoot = root.begin();
    auto itFolder = folder.begin();
    // A trailing slash gives an empty last component, which ends the root here. Comparing
    // components keeps "Skins2/Blue" out of "Skins", though the text of one begins with the other.
    for (; itRoot != root.end() && !itRoot->empty(); ++itRoot, ++itFolder) {
        if (itFolder == folder.end() || *itRoot != *itFolder)
            return false;
    }
    // Something must follow the root: the skins folder itself, with or without a trailing slash,
    // does not count as inside.
    return itFolder != folder.end() && !itFolder->empty();
}

// The folder of the unpacked package that holds the skin: the package's own top, or its one
// sub-folder when everything lies in one.
fs::path SkinRootOf(const fs::path& unpacked)
{
    std::error_code error;
    fs::path single;
    int nEntries = 0;
    for (const auto& entry : fs::directory_iterator(unpacked, error)) {
        ++nEntries;
        single = entry.path();
    }
    // A package with just "Blue/main.xml" gives the sub-folder "Blue"; one with "main.xml" and
    // "TheSkin.png" at the top has two entries and gives the top. A lone file also gives the top.
    // Only one level is entered.
    if (nEntries == 1 && fs::is_directory(single, error))
        return single;
    return unpacked;
}

int KindOfUnpackedSkin(const fs::path& root)
{
    const CWString strRoot = NormalizeSkinPath(CWString::FromUtf8(root.string()));
    // The mini test comes first, so a folder that passes both tests counts as a mini skin.
    if (IsValidSkin(eSkinKindMini, strRoot))
        return eSkinKindMini;
    if (IsValidSkin(eSkinKindStandard, strRoot))
        return eSkinKindStandard;
    return -1;
}

CWString CleanFolderName(const fs::path& package)
{
    // Drops the extension, replaces characters that file names may not hold, then trims. "A:B.zip"
    // becomes "A_B"; a name of dots alone is trimmed to nothing and becomes "Skin", so it cannot
    // point at a parent folder.
    CWString str = CWString::FromUtf8(package.stem().string());
    for (const char16_t ch : std::u16string_view(u"/\\:*?\"<>|"))
        str.ReplaceChar(ch, u'_');
    str.Trim();
    str.TrimChar(u'.');
    return str.IsEmpty() ? CWString(u"Skin") : str;
}

} // namespace

std::vector<SSkinRow> ListSkinRows(int nKind)
{
    // The names as EnumerateSkins lists and orders them; the rows carry their own folders.
    CWStringArray aNames;
    std::map<CWString, CWString> mapPaths;
    CWString strCurrentName;
    (void)EnumerateSkins(nKind, aNames, mapPaths, strCurrentName);
    // A multimap, because two folders may show the same display name, while mapPaths holds one
    // path for a name.
    std::multimap<CWString, CWString> mapFolders;
    CFindFile finder;
    const CWString strSkins = GetSkinsFolder(nKind);
    for (bool bMore = strSkins.IsNotEmpty() && finder.FindFirst(strSkins); bMore; bMore = finder.FindNext()) {
        const CWString strFolder = NormalizeSkinPath(finder.GetFilePath());
        if (finder.IsFolder() && IsValidSkin(nKind, strFolder))
            mapFolders.emplace(GetSkinDisplayName(strFolder, nKind), strFolder);
    }
    const CWString strCurrentFolder = GetCurrentSkinPath(nKind);
    std::vector<SSkinRow> aRows;
    for (int i = 0; i < aNames.GetCount(); ++i) {
        SSkinRow row;
        row.strName = aNames[i];
        const auto it = mapFolders.find(aNames[i]);
        if (it != mapFolders.end()) {
            row.strFolder = it->second;
            // Each folder is used up by one row. With two skins named "Blue", the first row takes
            // one folder and the second row the other.
            mapFolders.erase(it);
        } else {
            // A name with no folder left in the skins folder takes the path EnumerateSkins gave
            // for it.
            row.strFolder = mapPaths[aNames[i]];
        }
        // Compared by folder, so of two skins with one name just the one in use is marked.
        row.bCurrent = row.strFolder == strCurrentFolder;
        aRows.push_back(row);
    }
    return aRows;
}

SSkinDetails ReadSkinDetails(const CWString& strFolder)
{
    SSkinDetails details;
    // For this path nothing is looked up on disk and the details stay empty.
    if (strFolder == kSlimSkinPath)
        return details;
    for (const char16_t* pszExtension : {u".png", u".jpg", u".gif", u".bmp"}) {
        details.strPreview = FindFileNoCase(strFolder, CWString(u"TheSkin") + pszExtension);
        if (details.strPreview.IsNotEmpty())
            break;
    }
    // The preview is already set at this point, so a skin with a missing or unreadable main.xml
    // still shows its picture.
    CXmlDocument doc;
    const CWString strFile = FindFileNoCase(strFolder, u"main.xml");
    if (strFile.IsEmpty() || !doc.LoadFile(strFile))
        return details;
    const CXmlElementView root = doc.GetRootView();
    const CXmlElementView skin = root ? root.FirstChild("Skin") : CXmlElementView();
    // The texts are taken just from a root named "ZNS" or "ZNMS", in either case of letters, that
    // has a "Skin" child.
    if (!skin || (root.GetName().CompareNoCase(u"ZNS") != 0 && root.GetName().CompareNoCase(u"ZNMS") != 0))
        return details;
    details.strAuthor = skin.GetAttribute("Author");
    details.strAbout = skin.GetAttribute("About");
    details.strContact = skin.GetAttribute("WebSite");
    if (details.strContact.IsEmpty() && skin.GetAttribute("EMail").IsNotEmpty())
        details.strContact = u"mailto:" + skin.GetAttribute("EMail");
    return details;
}

ESkinDelete CheckSkinDelete(int nKind, const CWString& strFolder)
{
    const CWString strPath = NormalizeSkinPath(strFolder);
    // Tested before the current skin, so a default skin that is in use is reported as built-in.
    if (strPath == kSlimSkinPath || strPath == GetDefaultSkinPath(nKind))
        return ESkinDelete::BuiltIn;
    if (strPath == GetCurrentSkinPath(nKind))
        return ESkinDelete::Current;
    if (!IsInsideSkinsFolder(strPath, nKind))
        return ESkinDelete::OutsideSkinsFolder;
    std::error_code error;
    // Deleted is the answer for "may be deleted"; nothing is removed here. A path that is no
    // folder gives NotFound.
    return fs::is_directory(PathOf(strPath), error) ? ESkinDelete::Deleted : ESkinDelete::NotFound;
}

ESkinDelete DeleteSkinFolder(int nKind, const CWString& strFolder)
{
    const ESkinDelete eCheck = CheckSkinDelete(nKind, strFolder);
    if (eCheck != ESkinDelete::Deleted)
        return eCheck;
    std::error_code error;
    const fs::path folder = PathOf(NormalizeSkinPath(strFolder));
    fs::remove_all(folder, error);
    // After a failure some of the folder's files may already be gone.
    return error ? ESkinDelete::Failed : ESkinDelete::Deleted;
}

SSkinInstall InstallSkinPackage(const CWString& strPackage, const CWString& strFolderName)
{
    SSkinInstall result;
    std::error_code error;
    // The process id keeps two running programs out of each other's staging folder. Remains under
    // the same name are removed first, so old files cannot mix with the package.
    const fs::path staging = PathOf(GetTempFolder()) / ("skin-install-" + std::to_string(::getpid()));
    fs::remove_all(staging, error);
    if (!UnzipFile(strPackage, CWString::FromUtf8(staging.string()), eUnzipOverwrite)) {
        fs::remove_all(staging, error);
        result.strError = u"The skin package cannot be read.";
        return result;
    }
    const fs::path root = SkinRootOf(staging);
    // Must be known before the target is chosen, since each kind has its own skins folder.
    result.nKind = KindOfUnpackedSkin(root);
    if (result.nKind < 0) {
        fs::remove_all(staging, error);
        result.strError = u"The package holds no skin.";
        return result;
    }
    const fs::path skins = PathOf(GetInstalledSkinsFolder(result.nKind));
    // CleanFolderName cuts off an extension, so a given name gets one to lose: "Blue 1.2" would
    // otherwise become "Blue 1".
    const CWString strName = CleanFolderName(strFolderName.IsEmpty() ? PathOf(strPackage)
                                                                     : PathOf(strFolderName + u".zip"));
    fs::path target = skins / strName.ToUtf8();
    // An existing skin is not overwritten: if "Blue" is taken, "Blue (2)" is tried, then "Blue
    // (3)".
    for (int n = 2; fs::exists(target, error); ++n)
        target = skins / (strName.ToUtf8() + " (" + std::to_string(n) + ")");
    fs::create_directories(skins, error);
    fs::rename(root, target, error);
    if (error) {
        // Another file system: copied, then the staging copy goes.
        error.clear();
        fs::copy(root, target, fs::copy_options::recursive, error);
    }
    // Needed after a successful move as well: when the skin lay in a sub-folder, the staging
    // folder around it is still there.
    fs::remove_all(staging, error);
    if (!fs::is_directory(target)) {
        result.strError = u"The skin cannot be written to the skins folder.";
        return result;
    }
    result.bInstalled = true;
    result.strFolder = NormalizeSkinPath(CWString::FromUtf8(target.string()));
    return result;
}

namespace {

FSkinPackageInstaller& SkinPackageInstaller()
{
    // Created at the first call, so an installer can be set during start-up regardless of the
    // order in which other statics are built.
    static FSkinPackageInstaller s_fnInstall;
    return s_fnInstall;
}

} // namespace

void SetSkinPackageInstaller(FSkinPackageInstaller fnInstall)
{
    SkinPackageInstaller() = std::move(fnInstall);
}

SSkinInstall InstallChosenSkinPackage(const CWString& strPackage)
{
    const FSkinPackageInstaller& fnInstall = SkinPackageInstaller();
    // An empty function, whether never set or set back, falls through to InstallSkinPackage, which
    // then names the folder after the package.
    return fnInstall ? fnInstall(strPackage) : InstallSkinPackage(strPackage);
}
