/*
 * Turns a search text and a field into a show of a library place in a tab. ShowFileTool picks the
 * field and the file, ShowFilesWithValue reads the value and the media mode from them, and
 * ShowSearchInLibrary finds the scheme and shows it with the search left at the main UI window for
 * the new view.
 */
#include "ui/main/viewsettings/LibrarySearchShows.h"

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/BrowserDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "platform/window/Input.h"
#include "system/log/LogScope.h"
#include "ui/main/uicore/HVMainUIHelper.h"
#include "ui/main/uicore/MainUIServices.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/views/ViewTab.h"
#include "ui/main/viewsettings/LibraryViewInfo.h"
#include "ui/main/viewsettings/MediaModeHelper.h"

int ShowSearchInLibrary(int nMediaMode, CHVViewTab& tab, const CWString& strSearch, bool bFocus,
                        const CWString& strField)
{
    CHVViewTabView& view = CHVViewTabView::Of(tab);
    if (const CHVViewInfo* pShown = view.GetViewInfo(); pShown && pShown->GetStoreFlagB())
        return 0;
    CBrowserDB* pSchemes = GetCurrentBSDB();
    if (!pSchemes)
        return 0;
    if (nMediaMode < 0 || nMediaMode >= kMediaModeCount)
        nMediaMode = 0;
    const int nSchemeID = pSchemes->GetMediaTypeSchemeID(true, nMediaMode);
    if (nSchemeID == 0)
        return 0;
    CHVLibraryViewInfo root(nSchemeID);
    // A null target means the root shows itself. The target is owned here because shown refers to
    // it until ShowViewInfo returns.
    const std::unique_ptr<CHVViewInfo> spTarget = root.GetSelectionTarget(0);
    CHVViewInfo& shown = spTarget ? *spTarget : root;
    LogLine(eLogGeneral, u"ShowSearchInLibrary", u"Searching %s in %s", strField.IsEmpty() ? strSearch : strField,
            shown.GetDisplayName());
    CMainUIWnd* pMain = GetMainUIWnd();
    // The search has to be in place before the show and is cleared right after it, so a later show
    // doesn't pick it up.
    if (pMain)
        pMain->SetCarriedSearch(strSearch, strField);
    const int nResult = view.ShowViewInfo(shown, 0, false);
    if (pMain)
        pMain->ClearCarriedSearch();
    const CHVMainUIHelper* pHelper = pMain ? pMain->GetHelper() : nullptr;
    // Done after the show, so focus that the new view took ends up on the tree.
    if (bFocus && pHelper && pHelper->GetTree())
        ::SetFocus(pHelper->GetTree());
    return nResult;
}

int ShowFilesWithValue(const CLibraryField& field, CMediaFile& file, CHVViewTab& tab)
{
    const CWString strValue = file.GetString(field.m_strName);
    return ShowSearchInLibrary(CHVMediaModeHelper().GetFileMediaMode(&file), tab, strValue, false,
                               field.GetDisplayName(true));
}

int ShowFileTool(int nTool, CMediaInfoArray& files, CHVViewTab& tab)
{
    HVDB* pLibrary = files.GetDatabase();
    CFieldArray* pFields = pLibrary ? pLibrary->GetFieldArray() : nullptr;
    // The first file alone supplies the value; the others in the list play no part.
    CMediaFile* pFile = files.GetCount() > 0 ? files.GetFileAt(0) : nullptr;
    if (!pFields || !pFile || nTool < 0 || nTool >= pFields->GetCount())
        return 0;
    return ShowFilesWithValue(*pFields->GetAt(nTool), *pFile, tab);
}
