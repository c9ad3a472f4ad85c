/*
 * Writes a view's settings to one XML property bag and reads them back onto a place of the same
 * kind. Saving puts the name, description, kind and media types in the bag, and nests the lists'
 * values and the library settings in it as XML text of their own. Loading first loads the settings
 * from the place, then tests the file's size, root, version, kind and media types, and only after
 * that overwrites values, so a refused file leaves the place's own settings loaded.
 */
#include "ui/main/viewsettings/SavedViews.h"

#include <sys/stat.h>

#include "system/files/TextFile.h"
#include "system/xml/PropertyObjectXml.h"
#include "system/xml/XmlPropertyHolder.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewsettings/ViewSettings.h"

namespace {

constexpr char16_t kSavedViewRoot[] = u"ZPX";
constexpr double kSavedViewVersion = 1.1;
// The text is written and the number above is compared on load, so the two have to change
// together.
constexpr char16_t kSavedViewVersionText[] = u"1.1";
constexpr char16_t kSavedViewName[] = u"Name";
constexpr char16_t kSavedViewDescription[] = u"Description";
constexpr char16_t kSavedViewKind[] = u"View Info Type";
constexpr char16_t kSavedViewMediaTypes[] = u"Media Types";
constexpr char16_t kSavedViewLists[] = u"List Settings";
constexpr char16_t kSavedViewLibrary[] = u"Library Settings";
// A saved view is a few kilobytes; anything far larger is not one.
constexpr off_t kMaxSavedViewBytes = 4 * 1024 * 1024;

// Saving and loading both take their list count from here, which keeps them walking the same
// lists.
int SavedViewListCount(const CHVViewInfo& viewInfo)
{
    return viewInfo.GetKind() == eViewKindLibrary ? 3 : 1;
}

// Needs an existing regular file of at most 4194304 bytes. A folder or a path that stat cannot
// find is refused before the text loader sees it.
bool SavedViewFitsSizeCap(const CWString& strFile)
{
    struct stat st;
    return ::stat(strFile.ToUtf8().c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxSavedViewBytes;
}

} // namespace

int SaveSavedView(CViewSettings& settings, CHVViewInfo& viewInfo, const CWString& strFile, const CWString& strName,
                  const CWString& strDescription)
{
    CPropertyObject bag;
    bag.SetString(kSavedViewName, strName);
    bag.SetString(kSavedViewDescription, strDescription);
    bag.SetInt(kSavedViewKind, viewInfo.GetKind());
    bag.SetInt(kSavedViewMediaTypes, static_cast<int>(settings.GetMediaTypes()));
    CXmlPropertyHolder lists;
    int nChanged = 0;
    for (int nList = 0; nList < SavedViewListCount(viewInfo); ++nList)
        settings.GetListSettings(nList).Save(nullptr, &lists, nChanged);
    bag.SetString(kSavedViewLists, lists.ToXml());
    if (viewInfo.GetKind() == eViewKindLibrary) {
        CXmlPropertyHolder library;
        library.CopyFrom(settings.GetLibrarySettings());
        bag.SetString(kSavedViewLibrary, library.ToXml());
    }
    return SaveTextFile(SavePropertyObjectXml(bag, kSavedViewRoot, kSavedViewVersionText), strFile, eTextFileUtf8) ? 1
                                                                                                                   : 0;
}

int LoadSavedView(CViewSettings& settings, CHVViewInfo& viewInfo, const CWString& strFile)
{
    settings.Load(&viewInfo, false);
    CWString strText;
    if (!SavedViewFitsSizeCap(strFile) || !LoadTextFromFileOrUrl(strFile, strText))
        return 0;
    CPropertyObject bag;
    if (LoadPropertyObjectXml(bag, strText, kSavedViewRoot, kSavedViewVersion) != 1 || strText.IsEmpty())
        return 0;
    // A bag without the kind reads as -1 and is refused like one of another kind.
    if (bag.GetInt(kSavedViewKind, -1) != viewInfo.GetKind())
        return 0;
    const uint32_t nMediaTypes = settings.GetMediaTypes();
    // One shared bit is enough: settings with mask 5 accept a file with 4 but refuse one with 2. A
    // settings mask of 0 skips the test, and a file without the entry counts as 0.
    if (nMediaTypes != 0 && (nMediaTypes & static_cast<uint32_t>(bag.GetInt(kSavedViewMediaTypes, 0))) == 0)
        return 0;
    const CXmlPropertyHolder lists(bag.GetString(kSavedViewLists));
    for (int nList = 0; nList < SavedViewListCount(viewInfo); ++nList)
        settings.GetListSettings(nList).Load(&viewInfo, &lists, nullptr);
    if (viewInfo.GetKind() == eViewKindLibrary) {
        const CXmlPropertyHolder library(bag.GetString(kSavedViewLibrary));
        CPropertyObject& target = settings.GetLibrarySettings();
        // Runs before the loop so that the values from the file are set last and win.
        LoadLibrarySettings(target, nullptr);
        CWString strSetting;
        CWString strValue;
        for (auto pos = library.GetStartPosition(); library.GetNextProperty(pos, strSetting, strValue);)
            target.SetString(strSetting, strValue);
    }
    settings.m_strName = bag.GetString(kSavedViewName, u"Unnamed View");
    settings.m_strDescription = bag.GetString(kSavedViewDescription);
    return 1;
}
