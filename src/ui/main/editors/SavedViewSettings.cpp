/*
 * Carries settings between a live view and a saved view file. Saving collects list settings,
 * library settings and a copy of the scheme into a CSavedView, adds the preview and writes the
 * text; loading reads the file, checks that it fits, and lays its values over the settings. Both
 * directions depend on ListCount to go through the same lists.
 */
#include "ui/main/editors/SavedViewSettings.h"

#include "library/organise/BrowserScheme.h"
#include "library/root/HVDBCore.h"
#include "system/files/TextFile.h"
#include "system/xml/XmlPropertyHolder.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewsettings/ViewSettings.h"

namespace {

// A library view has the lists from 0 up to and including kListSettingsGroupingDetails, hence the
// + 1; other kinds have only list 0.
int ListCount(const CHVViewInfo& viewInfo)
{
    return viewInfo.GetKind() == eViewKindLibrary ? kListSettingsGroupingDetails + 1 : 1;
}

} // namespace

CSavedView SavedViewFromSettings(CViewSettings& settings, const CHVViewInfo& viewInfo, const CWString& strName,
                                 const CWString& strDescription)
{
    CSavedView view;
    view.nViewKind = viewInfo.GetKind();
    view.nMediaTypes = settings.GetMediaTypes();
    view.strName = strName;
    view.strDescription = strDescription;
    CXmlPropertyHolder lists;
    int nChanged = 0;
    // All lists write into the one holder, which becomes a single text; ApplySavedViewToSettings
    // reads them back under the same indexes.
    for (int nList = 0; nList < ListCount(viewInfo); ++nList)
        settings.GetListSettings(nList).Save(nullptr, &lists, nChanged);
    view.strListSettings = lists.ToXml();
    if (viewInfo.GetKind() == eViewKindLibrary) {
        CXmlPropertyHolder library;
        library.CopyFrom(settings.GetLibrarySettings());
        view.strLibrarySettings = library.ToXml();
        if (const CBrowserScheme* pScheme = settings.GetSchemeCopy()) {
            // The saved view gets a scheme object of its own instead of sharing the one the
            // settings hold.
            view.spScheme = MakeRef<CBrowserScheme>(pScheme->GetDatabase());
            view.spScheme->CopyFrom(*pScheme, true, false);
        }
    }
    return view;
}

bool ApplySavedViewToSettings(const CSavedView& view, CViewSettings& settings, CHVViewInfo& viewInfo)
{
    // This comes before any change, so a view that does not fit leaves the settings as they were.
    if (!SavedViewFits(view, viewInfo.GetKind(), settings.GetMediaTypes()))
        return false;
    const CXmlPropertyHolder lists(view.strListSettings);
    for (int nList = 0; nList < ListCount(viewInfo); ++nList)
        settings.GetListSettings(nList).Load(&viewInfo, &lists, nullptr);
    if (viewInfo.GetKind() == eViewKindLibrary) {
        const CXmlPropertyHolder library(view.strLibrarySettings);
        CWString strSetting;
        CWString strValue;
        // Values are set one by one over the present ones, so a setting the saved view does not
        // name keeps its value.
        for (auto pos = library.GetStartPosition(); library.GetNextProperty(pos, strSetting, strValue);)
            settings.GetLibrarySettings().SetString(strSetting, strValue);
        // A saved view without a scheme leaves the current scheme in place.
        if (CBrowserScheme* pScheme = settings.GetSchemeCopy(); pScheme && view.spScheme)
            pScheme->CopyFrom(*view.spScheme, false, false);
    }
    settings.m_strName = view.strName;
    settings.m_strDescription = view.strDescription;
    return true;
}

int SaveSavedView(CViewSettings& settings, const CHVViewInfo& viewInfo, const CWString& strFile,
                  const CWString& strName, const CWString& strDescription, const std::vector<uint8_t>& aPreview)
{
    CSavedView view = SavedViewFromSettings(settings, viewInfo, strName, strDescription);
    view.aPreview = aPreview;
    return SaveTextFile(WriteSavedViewText(view), strFile, eTextFileUtf8) ? 1 : 0;
}

int LoadSavedView(CViewSettings& settings, CHVViewInfo& viewInfo, const CWString& strFile)
{
    // The media types compared below come from the settings, so these are loaded first. They stay
    // reloaded even when the file is then refused and 0 is returned.
    settings.Load(&viewInfo, false);
    CSavedView view;
    // ApplySavedViewToSettings tests the fit again, but it has to be known here, before the
    // library settings are loaded anew.
    if (!ReadSavedViewFile(strFile, GetHVDB(), view) ||
        !SavedViewFits(view, viewInfo.GetKind(), settings.GetMediaTypes()))
        return 0;
    // This has to run before the view is applied; in the other order it could overwrite the values
    // just taken from the file.
    if (viewInfo.GetKind() == eViewKindLibrary)
        LoadLibrarySettings(settings.GetLibrarySettings(), nullptr);
    return ApplySavedViewToSettings(view, settings, viewInfo) ? 1 : 0;
}
