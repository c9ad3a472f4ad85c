/*
 * Answers what the file list's modes need to know from the view settings and the stack classes.
 * The object has no state: each call works from the list it is given, taking the view, the library
 * or the tile factory from it. The stack methods share one path, from the list's mode state to its
 * tile factory and on to the indicator or helper, and a missing link makes them do nothing or
 * return false.
 */
#include "ui/main/viewsettings/ViewListModes.h"

#include "core/NumberText.h"
#include "library/root/HVDB.h"
#include "library/search/SortInfo.h"
#include "library/stacks/FileStackHelper.h"
#include "library/stacks/StackIndicator.h"
#include "library/storage/MediaFileMap.h"
#include "system/modules/IToolsImage.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/filelist/ThumbnailTiles.h"
#include "ui/main/viewinfo/ViewGrouping.h"
#include "ui/main/viewsettings/ViewSettings.h"

int CViewListModes::GetDefaultListMode(CZNFileListCtrl& list)
{
    // The leading colons reach the free function; without them the name would find this member.
    return ::GetDefaultListMode(list.GetShownFiles());
}

bool CViewListModes::ParseGrouping(CZNFileListCtrl& list, const CWString& strText, SFileListGrouping& grouping)
{
    // Parsed into a local object first, so on false the caller's grouping is untouched.
    CViewGrouping parsed(list.GetLibrary());
    if (!parsed.LoadFromText(strText) || parsed.m_strGroupingExpression.IsEmpty())
        return false;
    grouping.strExpression = parsed.m_strGroupingExpression;
    grouping.strCaption = parsed.m_strCaptionExpression;
    grouping.strDetail = parsed.m_strDetailExpression;
    // Cleared so that a grouping used before does not keep its old sort; it stays null when the
    // text names no sort columns.
    grouping.spSort.reset();
    if (parsed.GetSort().GetColumnCount() > 0) {
        grouping.spSort = std::make_unique<CSortInfo>(list.GetLibrary());
        // A copy is needed because the parsed sort ends with the local object.
        grouping.spSort->CopyFrom(&parsed.GetSort());
    }
    return true;
}

int CViewListModes::GetViewSetting(CZNFileListCtrl& list, const CWString& strName, int nDefault)
{
    IFileListView* pView = list.GetViewInfo();
    if (!pView)
        return nDefault;
    // A name with a stored name is a library setting, kept in the group the whole view shares.
    // Other names are looked up under this list's key, so two lists of a view can differ.
    const CWString strStored = GetLibrarySettingStoredName(strName);
    const CWString strValue = strStored.IsEmpty() ? pView->GetProperty(list.GetListOptions().GetListKey(), strName)
                                                  : pView->GetProperty(kLibraryViewGroup, strStored);
    // Only an empty text gives the default; a stored "0" is returned as 0.
    return strValue.IsEmpty() ? nDefault : ParseLeadingInt(strValue.View());
}

namespace {

// The stretching mode of DrawThumbnailImage.
constexpr int kStretchToRect = 1;

const CThumbnailTileFactory* TileFactoryOf(CZNFileListCtrl& list)
{
    return list.ModeState().m_spTileFactory.get();
}

CStackIndicator* StackIndicatorOf(CZNFileListCtrl& list)
{
    const CThumbnailTileFactory* pFactory = TileFactoryOf(list);
    return pFactory ? pFactory->GetStackIndicator() : nullptr;
}

} // namespace

void CViewListModes::DrawStackIndicator(CZNFileListCtrl& list, HDC hDC, int nFileKey, const VXRect& rcPicture)
{
    CStackIndicator* pIndicator = StackIndicatorOf(list);
    // No indicator or no overlay for this file means nothing is drawn.
    const CVXImage* pOverlay = pIndicator ? pIndicator->GetFileOverlay(nFileKey) : nullptr;
    if (!pOverlay)
        return;
    const RECT rcOverlay = CStackIndicator::GetOverlayRect(rcPicture.ToRECT());
    DrawThumbnailImage(hDC, *pOverlay, VXRect(rcOverlay), 255, kStretchToRect);
}

bool CViewListModes::HitTestStackIndicator(CZNFileListCtrl& list, int nFileKey, const VXRect& rcPicture, VXPoint pt)
{
    const CStackIndicator* pIndicator = StackIndicatorOf(list);
    // The point and the picture rectangle must be in the same coordinates.
    return pIndicator && pIndicator->HitTest(rcPicture.ToRECT(), nFileKey, pt.x, pt.y) != kStackRoleNone;
}

bool CViewListModes::ToggleStack(CZNFileListCtrl& list, int nFileKey)
{
    const CThumbnailTileFactory* pFactory = TileFactoryOf(list);
    CFileStackHelper* pHelper = pFactory ? pFactory->GetStackHelper() : nullptr;
    HVDB* pDatabase = list.GetLibrary();
    // The file is looked up only with both a helper and a library, so a file found here also
    // proves the helper exists for the call below.
    CMediaFile* pFile = pHelper && pDatabase ? pDatabase->GetFileMap()->GetFile(nFileKey) : nullptr;
    return pFile && pHelper->ToggleStackView(pFile) != 0;
}
