/*
 * Resolves which skin folder a view uses and tests whether a folder really holds a skin of the
 * wanted kind. Paths go through NormalizeSkinPath before they are stored or searched, so a missing
 * or doubled trailing slash makes no difference. IsValidSkin hands a folder to the check for its
 * kind, which loads the XML and looks at root, version and style. GetCurrentSkinPath runs the
 * stored choice through that check and may write the default back, so even EnumerateSkins, which
 * asks it for the current name, can change the settings.
 */
#include "ui/skins/selection/SkinSelection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "system/files/DVDPaths.h"
#include "system/files/FileOps.h"
#include "system/files/FindFile.h"
#include "system/folders/Folders.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr double kVersionTolerance = 0.01;
// The product option that lists the built-in "Slim" among the mini skins.
constexpr int kSlimListedOption = 8;

// A function-local static is built at first use, so it is ready whenever it is asked for. Empty
// stands for the program's own folder.
CWString& SkinsRootForTest()
{
    static CWString s_strRoot;
    return s_strRoot;
}

bool IsKnownKind(int nKind)
{
    return nKind == eSkinKindStandard || nKind == eSkinKindMini;
}

// Empty covers a missing product, a missing entry and a blank entry alike, so callers need one
// test before they fall back.
CWString DefinitionText(const char16_t* pszPath)
{
    std::u16string strValue;
    CProductInfo* pProduct = GetProductInfo();
    if (!pProduct || !pProduct->GetDefinitionText(pszPath, strValue))
        return CWString();
    CWString str(strValue);
    str.Trim();
    return str;
}

double VersionNumber(const CWString& strVersion)
{
    const std::string str = strVersion.ToUtf8();
    return std::strtod(str.c_str(), nullptr);
}

// The skin file of a folder when it loads with the kind's root element.
bool LoadSkinFile(const CWString& strFolder, int nKind, CXmlDocument& doc)
{
    const CWString strFile = FindFileNoCase(strFolder, u"main.xml");
    if (strFile.IsEmpty() || !doc.LoadFile(strFile))
        return false;
    // On false the document may still hold a file with another root, so callers read it after true
    // or load it again.
    const CXmlElementView root = doc.GetRootView();
    return root && root.GetName().CompareNoCase(GetSkinRootTag(nKind)) == 0;
}

// The program's own standard skins are the window kit's ("skin.xml" with a "Skin" root).
bool LoadKitSkinFile(const CWString& strFolder, CXmlDocument& doc)
{
    const CWString strFile = FindFileNoCase(strFolder, u"skin.xml");
    if (strFile.IsEmpty() || !doc.LoadFile(strFile))
        return false;
    const CXmlElementView root = doc.GetRootView();
    return root && root.GetName().CompareNoCase(u"Skin") == 0;
}

// Splits the definition's list at semicolons. For "A; B;" the loop takes "A", then "B" after
// trimming, then an empty tail that is skipped.
std::vector<CWString> AcceptedStandardStyles()
{
    std::vector<CWString> aStyles;
    std::u16string_view sv = DefinitionText(u"/*/General/MegaSkinStyles").View();
    CWString strAll(sv);
    int nStart = 0;
    while (nStart <= strAll.GetLength()) {
        int nEnd = strAll.Find(u';', nStart);
        if (nEnd < 0)
            nEnd = strAll.GetLength();
        CWString strStyle = strAll.Mid(nStart, nEnd - nStart);
        strStyle.Trim();
        if (strStyle.IsNotEmpty())
            aStyles.push_back(strStyle);
        nStart = nEnd + 1;
    }
    // Without a listed style the one accepted style is the empty one, so skins that name no style
    // pass.
    if (aStyles.empty())
        aStyles.emplace_back();
    return aStyles;
}

// A kit skin passes on its root element alone. A "main.xml" also needs a version near 3.0, an
// accepted style and a MAINFRAME child; version 3.005 passes, 3.02 does not.
bool IsValidStandardSkin(const CWString& strPath)
{
    CXmlDocument doc;
    if (LoadKitSkinFile(strPath, doc))
        return true;
    if (!LoadSkinFile(strPath, eSkinKindStandard, doc))
        return false;
    const CXmlElementView root = doc.GetRootView();
    if (std::fabs(VersionNumber(root.GetAttribute("version")) - 3.0) > kVersionTolerance)
        return false;
    const CWString strStyle = root.GetAttribute("style");
    const auto aStyles = AcceptedStandardStyles();
    const bool bStyleAccepted = std::any_of(aStyles.begin(), aStyles.end(),
                                            [&](const CWString& s) { return s.CompareNoCase(strStyle) == 0; });
    return bStyleAccepted && root.FirstChild("MAINFRAME");
}

// A "main.xml" with the right root settles the answer by itself: a wrong version or a named style
// makes the folder invalid even if it also holds "main.bmp". The bitmap counts when that load
// fails.
bool IsValidMiniSkin(const CWString& strPath)
{
    CXmlDocument doc;
    if (LoadSkinFile(strPath, eSkinKindMini, doc)) {
        const CXmlElementView root = doc.GetRootView();
        return std::fabs(VersionNumber(root.GetAttribute("version")) - 1.0) <= kVersionTolerance &&
               root.GetAttribute("style").IsEmpty();
    }
    return FindFileNoCase(strPath, u"main.bmp").IsNotEmpty();
}

// The trailing slashes go first, or the part after the last separator would be empty:
// "MiniSkins/Foo/" gives "Foo".
CWString FolderName(const CWString& strPath)
{
    CWString str = strPath;
    str.TrimRightSet(u"/\\");
    return str.AfterLastOfSet(u"/\\");
}

// Reading opens the key as it is; only writing creates it.
std::unique_ptr<CSettingsKey> OpenProperties(int nFlags = 0)
{
    auto spKey = std::make_unique<CSettingsKey>();
    (void)spKey->Open(kPreferencesKeyName, nFlags);
    return spKey;
}

} // namespace

// The built-in path ends in a backslash, so it must be recognised before the trim, which would
// turn that into "/" and break later comparisons with kSlimSkinPath.
CWString NormalizeSkinPath(const CWString& strPath)
{
    if (strPath == kSlimSkinPath || strPath.IsEmpty())
        return strPath;
    CWString str = strPath;
    str.TrimRightSet(u"/\\");
    return str + u"/";
}

CWString GetSkinsFolder(int nKind)
{
    if (!IsKnownKind(nKind))
        return CWString();
    // The folder name is appended without a separator, so the root has to end in one;
    // SetSkinsRootForTest sees to that for the test root.
    const CWString strRoot = SkinsRootForTest().IsEmpty() ? GetInstallFolder() : SkinsRootForTest();
    return strRoot + (nKind == eSkinKindStandard ? u"MegaSkins/" : u"MiniSkins/");
}

CWString GetInstalledSkinsFolder(int nKind)
{
    // Under a test root both folders are the same, which EnumerateSkins notices so that it does
    // not list the skins twice.
    if (!IsKnownKind(nKind) || SkinsRootForTest().IsNotEmpty())
        return GetSkinsFolder(nKind);
    CWString strRoot = GetApplicationDataFolder();
    if (strRoot.IsEmpty())
        return GetSkinsFolder(nKind);
    // Indexing the last character relies on the empty case having returned above.
    if (strRoot[strRoot.GetLength() - 1] != u'/')
        strRoot += u"/";
    return strRoot + (nKind == eSkinKindStandard ? u"MegaSkins/" : u"MiniSkins/");
}

void SetSkinsRootForTest(const CWString& strRoot)
{
    SkinsRootForTest() = NormalizeSkinPath(strRoot);
}

CWString GetSkinRootTag(int nKind)
{
    if (!IsKnownKind(nKind))
        return CWString();
    return nKind == eSkinKindStandard ? u"ZNMS" : u"ZNS";
}

// The product definition can change the name, so reading and writing the choice both go through
// here to meet at the same value.
CWString GetSkinSettingName(int nKind)
{
    if (!IsKnownKind(nKind))
        return CWString();
    const bool bStandard = nKind == eSkinKindStandard;
    const CWString strName = DefinitionText(bStandard ? u"/*/General/MegaSkinKey" : u"/*/General/MiniSkinKey");
    if (strName.IsNotEmpty())
        return strName;
    return bStandard ? u"Standard View Skin" : u"Mini View Skin";
}

CWString GetDefaultSkinPath(int nKind)
{
    if (!IsKnownKind(nKind))
        return CWString();
    // The definition may name the built-in skin, which has no folder, so that name becomes
    // kSlimSkinPath instead of being joined to the skins folder.
    if (nKind == eSkinKindMini) {
        const CWString strSkin = DefinitionText(u"/*/General/MiniSkin");
        if (strSkin.CompareNoCase(kSlimSkinName) == 0)
            return kSlimSkinPath;
        return NormalizeSkinPath(GetSkinsFolder(nKind) + strSkin);
    }
    return NormalizeSkinPath(GetSkinsFolder(nKind) + DefinitionText(u"/*/General/MegaSkin"));
}

CWString GetCurrentSkinPath(int nKind)
{
    if (!IsKnownKind(nKind))
        return CWString();
    CWString strPath = NormalizeSkinPath(OpenProperties()->ReadString(GetSkinSettingName(nKind)));
    // A stored folder may have been deleted or changed since it was chosen, so it is checked again
    // on each read.
    if (!IsValidSkin(nKind, strPath))
        strPath.Empty();
    if (strPath.IsEmpty()) {
        strPath = GetDefaultSkinPath(nKind);
        SetCurrentSkinPath(nKind, strPath);
    }
    return strPath;
}

void SetCurrentSkinPath(int nKind, const CWString& strPath)
{
    if (!IsKnownKind(nKind))
        return;
    (void)OpenProperties(kSettingsCreate)->WriteString(GetSkinSettingName(nKind), NormalizeSkinPath(strPath));
}

bool IsValidSkin(int nKind, const CWString& strPath)
{
    const CWString strFolder = NormalizeSkinPath(strPath);
    if (strFolder.IsEmpty())
        return false;
    // The built-in skin has no folder to inspect, so it is settled by kind before the disk is
    // searched.
    if (strFolder == kSlimSkinPath)
        return nKind == eSkinKindMini;
    if (nKind == eSkinKindMini)
        return IsValidMiniSkin(strFolder);
    return nKind == eSkinKindStandard && IsValidStandardSkin(strFolder);
}

bool IsClassicSkinFolder(const CWString& strPath)
{
    const CWString strFolder = NormalizeSkinPath(strPath);
    return strFolder.IsNotEmpty() && strFolder != kSlimSkinPath && FindFileNoCase(strFolder, u"main.xml").IsEmpty() &&
           FindFileNoCase(strFolder, u"main.bmp").IsNotEmpty();
}

CWString GetSkinDisplayName(const CWString& strPath, int nKind)
{
    if (strPath == kSlimSkinPath)
        return kSlimSkinName;
    const CWString strFolder = NormalizeSkinPath(strPath);
    if (strFolder.IsEmpty())
        return u"Unknown";
    CXmlDocument doc;
    // The order follows IsValidStandardSkin: in a folder with both files the name comes from the
    // file that made it valid.
    if (nKind == eSkinKindStandard && LoadKitSkinFile(strFolder, doc)) {
        const CWString strName = doc.GetRootView().GetAttribute("Name");
        return strName.IsEmpty() ? FolderName(strFolder) : strName;
    }
    if (IsKnownKind(nKind) && LoadSkinFile(strFolder, nKind, doc)) {
        const CXmlElementView skin = doc.GetRootView().FirstChild("Skin");
        return skin ? skin.GetAttribute("Name") : CWString(u"Unknown");
    }
    return FolderName(strFolder);
}

// The user's folder is searched second, so its skin replaces the program's in the map when the
// display names are equal. For another kind both folder names are empty and nothing is found.
int EnumerateSkins(int nKind, CWStringArray& aNames, std::map<CWString, CWString>& mapNameToPath,
                   CWString& strCurrentName)
{
    aNames.RemoveAll();
    mapNameToPath.clear();
    strCurrentName = GetSkinDisplayName(GetCurrentSkinPath(nKind), nKind);
    // The program's own skins, then the ones the user installed.
    const CWString astrFolders[] = {GetSkinsFolder(nKind), GetInstalledSkinsFolder(nKind)};
    for (const CWString& strFolder : astrFolders) {
        // The address test keeps the first folder from being compared with itself.
        if (&strFolder != astrFolders && strFolder == astrFolders[0])
            break;
        CFindFile finder;
        for (bool bMore = strFolder.IsNotEmpty() && finder.FindFirst(strFolder); bMore; bMore = finder.FindNext()) {
            if (!finder.IsFolder())
                continue;
            const CWString strPath = NormalizeSkinPath(finder.GetFilePath());
            if (!IsValidSkin(nKind, strPath))
                continue;
            const CWString strName = GetSkinDisplayName(strPath, nKind);
            aNames.Add(strName);
            mapNameToPath[strName] = strPath;
        }
    }
    std::vector<CWString> aSorted;
    for (int i = 0; i < aNames.GetCount(); ++i)
        aSorted.push_back(aNames[i]);
    // Names sort as users read them: ignoring case, then by case to keep the order stable.
    std::stable_sort(aSorted.begin(), aSorted.end(), [](const CWString& a, const CWString& b) {
        const int nCompare = a.CompareNoCase(b);
        return nCompare != 0 ? nCompare < 0 : a < b;
    });
    aNames.RemoveAll();
    for (const auto& str : aSorted)
        aNames.Add(str);
    // The built-in skin is added after the sort, which keeps it at the head of the list.
    if (nKind == eSkinKindMini && GetProductOption(kSlimListedOption)) {
        aNames.InsertAt(0, kSlimSkinName);
        mapNameToPath[kSlimSkinName] = kSlimSkinPath;
    }
    return 1;
}
