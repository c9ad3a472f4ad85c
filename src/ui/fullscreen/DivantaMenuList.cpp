/*
 * Shows the entries of the current full-screen level as tiles, rows or preview strips, and opens,
 * marks, plays or records them. Layout picks the display mode, sets room aside for the details
 * screen and calls Fill, which lets one filler per sort of level build plain entries and wraps
 * them in entry objects. An entry's m_nValue is a child index, a file key or a playing position,
 * so it has meaning just for the level it was filled from. Actions arrive at OnCommand; selection
 * changes arrive at OnSelectionChanging, which renews the summary, the status lines and the
 * details. DrawEntry paints one entry into an image by the display mode chosen in Layout.
 */
#include "ui/fullscreen/DivantaMenuList.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/core/HVCore.h"
#include "core/NumberText.h"
#include "core/WStringArray.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/databases/LibraryTreeNode.h"
#include "library/expressions/Expression.h"
#include "library/expressions/FileColumn.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/ThumbnailCache.h"
#include "library/organise/BrowserPath.h"
#include "library/root/FieldRef.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "library/search/SortInfo.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/HiddenWnd.h"
#include "ui/fullscreen/DivantaDetailsScreen.h"
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaEntryMenu.h"
#include "ui/fullscreen/DivantaEntryObject.h"
#include "ui/fullscreen/DivantaEntrySummary.h"
#include "ui/fullscreen/DivantaExecute.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaStatusBar.h"
#include "ui/fullscreen/DivantaTelevision.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaViewTree.h"
#include "ui/fullscreen/DivantaWnd.h"

namespace {

// Pixels between a picture and the text beside it. DrawSideImage includes it in the width it
// returns, so its callers move the text by that result alone.
constexpr int kMenuTextGap = 8;
// Between the selected caption and its summary.
constexpr int kSummaryGap = 16;
// Modes run 0, 1, 2. Mode 1, the plain rows, has no constant and is what remains when a mode is
// neither tile nor preview.
constexpr int kDisplayModeCount = 3;
constexpr int kTileMode = 0;
constexpr int kPreviewMode = 2;
// A text shown standing back keeps this share of its colour over what is beneath it.
constexpr double kDimmedTextShare = 0.3;

// The colour over the image's pixel at the point, as a text drawn at that opacity shows.
COLORREF BlendOverImage(const VXPaintImage& image, POINT pt, COLORREF crText, double fShare)
{
    (void)GdiFlush();
    // GDI may hold drawing back in a batch, so the flush has to come before the bits are read;
    // otherwise the pixel could still lack the background just drawn.
    const uint32_t* pBits = image.GetBits();
    // Without bits, or with the point outside the image, the text keeps its full colour.
    if (!pBits || pt.x < 0 || pt.y < 0 || pt.x >= image.GetWidth() || pt.y >= image.GetHeight())
        return crText;
    const uint32_t nPixel = pBits[size_t(pt.y) * size_t(image.GetWidth()) + size_t(pt.x)];
    // At a share of 0.3 a text channel of 216 over a back channel of 16 gives 64.8 + 11.2 = 76.
    const auto Mix = [fShare](int nText, int nBack) {
        return int(std::lround(nText * fShare + nBack * (1.0 - fShare)));
    };
    // The image's pixel has red in bits 16 to 23 while a COLORREF has it in the lowest byte, so
    // the back colour is taken apart by shifts and the text colour by the GetRValue family.
    return RGB(Mix(GetRValue(crText), int(nPixel >> 16 & 0xFF)), Mix(GetGValue(crText), int(nPixel >> 8 & 0xFF)),
               Mix(GetBValue(crText), int(nPixel & 0xFF)));
}
constexpr double kPreviewRowLines = 2.75;
// A selected song's facts line keeps half of the text's colour; an entry beside the open
// details keeps 30 % of itself.
constexpr int kFactsShare = 50;
constexpr double kDetailsOpenShare = 0.3;
constexpr char16_t kFactsSeparator[] = u" \u2022 ";

// Every pixel of the picture (premultiplied) at the share of its opacity.
void ScaleImageAlpha(VXPaintImage& image, double fShare)
{
    (void)GdiFlush();
    uint32_t* pBits = image.GetBits();
    if (!pBits)
        return;
    // The share becomes a count of 256ths, so the loop works in integers: 0.3 gives 76.8, rounded
    // to 77, and a channel of 200 becomes 200 * 77 >> 8 = 60.
    const uint32_t nScale = uint32_t(std::lround(fShare * 256));
    for (size_t i = 0, n = size_t(image.GetWidth()) * size_t(image.GetHeight()); i < n; ++i) {
        const uint32_t nPixel = pBits[i];
        uint32_t nOut = 0;
        // Alpha is scaled with the three colours because the pixels are premultiplied: fading
        // alpha alone would leave colours larger than their alpha, and fading the colours alone
        // would darken the entry instead of making it fainter.
        for (int nShift = 0; nShift < 32; nShift += 8)
            nOut |= (((nPixel >> nShift) & 0xFFU) * nScale >> 8) << nShift;
        pBits[i] = nOut;
    }
}
// The details screen takes the right 49.5 % after a gap of 0.5 %.
constexpr double kDetailsShare = 0.495;
constexpr double kDetailsGap = 0.005;

// Null without a player. The callers test the result before they reach for its playing list or
// play to it.
CPlayerZone* CurrentDivantaZone()
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    return pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
}

// A colour the skin holds as kDivantaNoColor gives way to the caller's default.
COLORREF ToColorRef(uint32_t nColor, COLORREF crDefault)
{
    return nColor == kDivantaNoColor ? crDefault : COLORREF(nColor);
}

// 1 gives upper case, 2 lower case, and other values leave the text as it is. The change is made
// on a copy, so the entry keeps its own spelling for comparing and logging.
CWString Capitalize(const CWString& strText, int nCapitalization)
{
    CWString strOut = strText;
    if (nCapitalization == 1)
        strOut.MakeUpper();
    else if (nCapitalization == 2)
        strOut.MakeLower();
    return strOut;
}

} // namespace

// The list is its own sink, which is how the base list's actions and selection changes come back
// to the handlers of this class.
CDivantaMenuList::CDivantaMenuList(CDivantaTheme* pTheme) : CDivantaScreenObjectList(pTheme)
{
    SetSink(this);
    UseSkinHighlight();
}

// The entry objects were given a pointer to this list, so they are removed while the derived part
// is still whole; when the base destructor runs, this class's own members are already gone.
CDivantaMenuList::~CDivantaMenuList()
{
    (void)RemoveAll(CWString());
}

// Fill passes the address of an element of its local vector, so the object has to take what it
// needs from pEntry while it is being constructed and must not keep the pointer.
CDivantaEntryObject* CDivantaMenuList::CreateEntryObject(const CDivantaEntry* pEntry)
{
    return new CDivantaEntryObject(GetOwner(), this, pEntry);
}

// Fill adds nothing but objects from CreateEntryObject, so the static cast holds. Callers whose
// index may be -1 test the result for null.
CDivantaEntryObject* CDivantaMenuList::GetEntry(int nIndex) const
{
    return static_cast<CDivantaEntryObject*>(GetItem(nIndex));
}

// Rebuilds the whole list for the current level. The order of steps matters: the mode is needed
// for the row heights, and the details screen has to exist before Fill, because Fill ends by
// sending it the files of the first entry. The rectangle is kept so that OnRecord and
// OnDisplayMode can lay out again in the same place.
int CDivantaMenuList::Layout(const VXRect& rc)
{
    m_rcLayout = rc;
    m_nDisplayMode = GetLevelDisplayMode();
    (void)RemoveAll(CWString());
    // Without room the details screen goes, nothing is selected and Fill does not run, so the list
    // stays empty until a rectangle with an area arrives.
    if (rc.IsRectEmpty()) {
        m_spDetails.reset();
        (void)SetSelection(-1, false);
        return CDivantaScreenObjectList::Layout(&rc);
    }
    const VXRect rcList = PlaceDetails();
    // Fill lays the list out itself when it is called on its own. The flag holds that back here,
    // since LayoutMainList does it below, once the row heights are known.
    m_bLayingOut = true;
    (void)Fill();
    m_bLayingOut = false;
    // Tiles have no row heights, so both stay at -1 in that mode; DrawRowPicture takes a negative
    // result as no limit.
    m_nNormalHeight = m_nSelectedHeight = -1;
    if (m_nDisplayMode != kTileMode) {
        const int nItem = GetRowHeight();
        m_nNormalHeight = GetRowsExtent(nItem, 1, rcList.Height());
        // The selected entry gets the extent of two rows, which is where DrawRowCaption finds the
        // height for its line of facts under the caption.
        m_nSelectedHeight = GetRowsExtent(nItem, 2, rcList.Height());
    }
    const int nResult = GetOwner()->GetLayout().LayoutMainList(*this, rcList, m_nDisplayMode);
    Invalidate();
    return nResult;
}

// A level of files without a stored mode gets one from its content, and so does a search; other
// levels, and files with a stored mode, take the state's view mode.
int CDivantaMenuList::GetLevelDisplayMode() const
{
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    const bool bFileLevel = item.GetKind() == eDivantaItemFiles || item.GetKind() == eDivantaItemSearch;
    // The default asked for is -1, so that a stored mode of 0 can be told apart from no stored
    // mode.
    const bool bStored = item.GetKind() != eDivantaItemSearch &&
                         item.GetSetting(GetDivantaState().GetListModeKey(), u"-1") != u"-1";
    if (!bFileLevel || bStored)
        return GetDivantaState().GetViewMode();
    // Files are shown as tiles only when they are all pictures or all videos.
    CMediaInfoArray files(GetHVDB());
    if (item.GetKind() == eDivantaItemFiles)
        CollectLevelFiles(files);
    else
        CollectSearchFiles(files, item.GetCaption(0));
    // An empty level is shown as plain rows.
    if (files.GetCount() == 0)
        return 1;
    // The first file decides what the rest must match. Ten images give 0, the tiles; nine images
    // and a video leave the loop at the video with 1; ten songs skip the loop and give 1.
    const CWString strFirst = files.GetFieldByNameAt(0, u"Media Type");
    const bool bPictures = strFirst == u"Image" || strFirst == u"Video";
    for (int i = 1; bPictures && i < files.GetCount(); ++i)
        if (files.GetFieldByNameAt(i, u"Media Type") != strFirst)
            return 1;
    return bPictures ? 0 : 1;
}

// Returns what is left for the list. At a width of 1920 the details take int(950.4) = 950 pixels
// and the gap int(9.6) = 9, so the list keeps 961.
VXRect CDivantaMenuList::PlaceDetails()
{
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    // A search level keeps its keyboard beside the list instead.
    const bool bDetails = item.GetKind() == eDivantaItemFiles || item.IsPlayingNowView() || item.IsTelevisionItem();
    if (!bDetails || m_rcLayout.IsRectEmpty()) {
        // A details screen left over from the level before is dropped, and the list gets the whole
        // rectangle.
        m_spDetails.reset();
        return m_rcLayout;
    }
    // An existing screen is kept and merely placed again, so laying the same level out anew does
    // not build another.
    if (!m_spDetails)
        m_spDetails = std::make_unique<CDivantaDetailsScreen>(GetOwner(), this);
    const int nWidth = m_rcLayout.Width();
    const int nDetails = int(nWidth * kDetailsShare);
    const int nGap = int(nWidth * kDetailsGap);
    // Just the place is given here; the files follow from UpdateDetails when Fill has made the
    // entries.
    const VXRect rcDetails(m_rcLayout.right - nDetails, m_rcLayout.top, m_rcLayout.right, m_rcLayout.bottom);
    (void)m_spDetails->Show(&rcDetails, nullptr, -1);
    return VXRect(m_rcLayout.left, m_rcLayout.top, m_rcLayout.right - nDetails - nGap, m_rcLayout.bottom);
}

// The order of the tests decides what a level is. Files and searches are recognised before the
// empty path is tested, so one without a path is not taken for the home level. Web pages and
// plug-in screens get no entries here.
int CDivantaMenuList::Fill()
{
    (void)RemoveAll(CWString());
    std::vector<CDivantaEntry> aEntries;
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    // Starting values for the fillers. Of these, FillFiles alone changes them: an image clears the
    // first, and a level that is one album of songs sets the second.
    m_bNoImages = true;
    m_bOneAudioAlbum = false;
    if (item.IsTelevisionItem())
        FillTelevision(aEntries);
    else if (item.GetKind() == eDivantaItemFiles)
        FillFiles(aEntries);
    else if (item.IsPlayingNowView())
        FillPlayingNow(aEntries);
    else if (item.GetKind() == eDivantaItemSearch)
        FillSearchAlbums(aEntries, item.GetCaption(0));
    else if (item.GetPath().IsEmpty())
        (void)GetOwner()->GetOptions().BuildHomeEntries(*GetOwner(), aEntries);
    else if (item.GetKind() != eDivantaItemWebPage && item.GetKind() != eDivantaItemPlugin)
        (void)FillViewChildren(aEntries);
    for (const CDivantaEntry& entry : aEntries)
        (void)AddItem(CreateEntryObject(&entry));
    // A new level starts at its first entry, quietly.
    m_bBusy = true;
    (void)SetSelection(aEntries.empty() ? -1 : 0, false);
    m_bBusy = false;
    // Called directly, so that the summary and the details match the new entries even when the
    // selected index is the same as before the refill.
    DescribeSelection(GetSelection());
    UpdateDetails(-1);
    // Filled again on its own, the level keeps its place.
    if (!m_bLayingOut && !GetRect().IsRectEmpty())
        (void)CDivantaScreenObjectList::Layout(nullptr);
    Invalidate();
    return 1;
}

// With text 40 pixels high and margins of 5 above and below, a plain row is 50 high and a preview
// row 110 + 10 = 120.
int CDivantaMenuList::GetRowHeight() const
{
    const RECT& rcMargins = GetOwner()->GetSkin().GetList().rcMargins;
    const int nText = GetOwner()->GetLayout().GetTextHeight(kDivantaMediumFont);
    // A preview strip's row is 2.75 text lines high.
    const int nContent = m_nDisplayMode == kPreviewMode ? int(nText * kPreviewRowLines) : nText;
    return nContent + int(rcMargins.top + rcMargins.bottom);
}

// Gathers the entry's files once and makes both texts from them. For a view's entry this resolves
// the view tree or runs the search again, and it happens on each selection change, so it is a
// costly step to call more often.
void CDivantaMenuList::DescribeSelection(int nIndex)
{
    // Emptied first, so that an index without an entry, or a missing database, does not leave the
    // texts of the entry selected before.
    m_strSelectedSummary.Empty();
    m_astrStatusLines.RemoveAll();
    const CDivantaEntryObject* pEntry = GetEntry(nIndex);
    CMediaInfoArray files(GetHVDB());
    if (!pEntry || !files.GetDatabase())
        return;
    // A view's entry is described by the files it opens, as its preview shows them.
    CollectEntryFiles(files, *pEntry);
    m_strSelectedSummary = DescribeDivantaEntryFiles(files);
    if (GetDivantaCurrentItem().GetKind() != eDivantaItemFiles)
        return;
    m_astrStatusLines = BuildDivantaStatusLines(files);
    GetOwner()->GetStatusBar().SetMessages(&m_astrStatusLines);
    if (!m_astrStatusLines.IsEmpty())
        LogLine(eLogGeneral, u"Divanta", u"Status lines '%s'", m_astrStatusLines.Join(u" | "));
}

// 1 means the action has been used up here. 0 lets it go on, as with Left and Right, which then
// reach the screen beside the list.
int CDivantaMenuList::OnCommand(CDivantaScreenObjectList* /*pList*/, int nAction, int nParam)
{
    switch (nAction) {
    case eDivantaActionActivate:
        return OnActivate();
    case eDivantaActionContextMenu:
        return OnContextMenu(nParam);
    case eDivantaActionClick: {
        const POINT pt = DivantaPointFromParam(nParam);
        const int nIndex = HitTest(pt.x, pt.y, true, false);
        // A click that hits no entry is left to others.
        if (nIndex < 0)
            return 0;
        if (!GetHoverSelects()) {
            // The first click switches hovering on, and selects.
            SetHoverBehaviour(true, true);
            // The hover action gets the same point, so this click selects the entry under it
            // without opening it; the next click opens.
            return HandleAction(eDivantaActionHover, nParam);
        }
        // The click's own entry, which hovering has selected.
        (void)Activate();
        (void)SetSelection(nIndex, true);
        (void)ActivateEntry(nIndex);
        // Opening a level removes the entries, so nIndex must not be used after ActivateEntry. The
        // click counts as used whatever that call returned.
        return 1;
    }
    case eDivantaActionDisplayMode:
        return OnDisplayMode();
    case eDivantaActionRecord:
        return OnRecord();
    case eDivantaActionLeft:
    case eDivantaActionRight:
        return ReadOnPastRow(nAction);
    default:
        return 0;
    }
}

// Lets Left and Right run on from one row of tiles to the next, as reading does. With four columns
// Right on tile 3 goes to tile 4, the first of the next row, and Left on tile 4 goes back to 3.
int CDivantaMenuList::ReadOnPastRow(int nAction)
{
    const int nColumns = GetColumns();
    const int nSelection = GetSelection();
    // Plain rows, a single column and a horizontal list have no row end to read past.
    if (m_nDisplayMode != 0 || nColumns < 2 || IsHorizontal() || nSelection < 0 || nSelection >= GetCount())
        return 0;
    // Only where that tile is out of sight: one in sight is reached with Down or Up, and the
    // arrow goes on to the screen beside the list.
    const bool bRight = nAction == eDivantaActionRight;
    // With four columns the right edge is tile 3, 7, 11, where the remainder is 3, and the left
    // edge is tile 0, 4, 8, where it is 0.
    const bool bAtEdge = bRight ? nSelection % nColumns == nColumns - 1 : nSelection % nColumns == 0;
    const int nNext = nSelection + (bRight ? 1 : -1);
    if (!bAtEdge || nNext < 0 || nNext >= GetCount() || IsItemVisible(nNext, true))
        return 0;
    (void)SetSelection(nNext, true);
    return 1;
}

// Applies to a file entry whose file the television services recognise; for anything else 0 leaves
// the action to others.
int CDivantaMenuList::OnRecord()
{
    const CDivantaEntryObject* pEntry = GetEntry(GetSelection());
    if (!pEntry || pEntry->m_nKind != eDivantaEntryFile)
        return 0;
    CMediaInfoArray files(GetHVDB());
    GetEntryFiles(files, *pEntry);
    CMediaFile* pFile = files.GetCount() > 0 ? files.GetFileAt(0) : nullptr;
    const SDivantaTelevisionServices& tv = GetDivantaTelevisionServices();
    if (!pFile || !tv.fnIsTVChannelFile(pFile))
        return 0;
    // A command that did not succeed still uses up the action, but the list is not built again
    // since no mark has changed.
    if (!tv.fnExecuteTVProgramCommand(pFile, kDivantaTVRecord))
        return 1;
    LogLine(eLogGeneral, u"CDivantaMenuList::OnCommand", u"The recording of '%s' is switched",
            pFile->GetString(u"Name"));
    // The programme's mark changes with its recording; the list keeps its place.
    const CWString strState = GetListState();
    // The state has to be read before Layout, which empties the list and selects entry 0, and put
    // back afterwards. When no rectangle has been kept, the layout's "View" rectangle serves
    // instead.
    const RECT rcView = GetOwner()->GetLayoutRect(u"View");
    (void)Layout(m_rcLayout.IsRectEmpty() ? VXRect(rcView) : m_rcLayout);
    SetListState(strState);
    return 1;
}

int CDivantaMenuList::OnDisplayMode()
{
    // The level's display mode cycles and is kept for the level.
    const int nMode = (m_nDisplayMode + 1) % kDisplayModeCount;
    // Stored before Layout runs, because Layout asks for the level's mode anew.
    GetDivantaCurrentItem().SetSetting(GetDivantaState().GetListModeKey(), IntToText(nMode));
    LogLine(eLogGeneral, u"CDivantaMenuList::OnCommand", u"The level's display mode is %d", nMode);
    const RECT rcView = GetOwner()->GetLayoutRect(u"View");
    (void)Layout(m_rcLayout.IsRectEmpty() ? VXRect(rcView) : m_rcLayout);
    return 1;
}

void CDivantaMenuList::OnSelectionChanging(CDivantaScreenObjectList* /*pList*/, int /*nOld*/, int nNew)
{
    // Busy marks selections the program makes itself, when a level is filled or its place
    // restored; those make no sound.
    if (!m_bBusy)
        GetOwner()->PlaySound(eDivantaSoundSelect);
    if (const CDivantaEntryObject* pEntry = GetEntry(nNew))
        LogLine(eLogGeneral, u"Divanta", u"The list selects entry %d of %d, '%s'", nNew, GetCount(), pEntry->GetText());
    // Both calls get nNew instead of asking for the selection, so they do not depend on whether
    // the base list has stored the new index yet.
    DescribeSelection(nNew);
    UpdateDetails(nNew);
    Invalidate();
}

// Returns 0 and leaves the selection alone outside the playing-now view, without a playing list,
// or when no entry has the playing position.
int CDivantaMenuList::SelectPlayingEntry()
{
    CPlayerZone* pZone = CurrentDivantaZone();
    CCurPlaylistDB* pList = pZone ? pZone->GetCPLDB() : nullptr;
    if (!pList || !GetDivantaCurrentItem().IsPlayingNowView())
        return 0;
    const int nPlaying = pList->GetList().GetCurrent();
    // Positions are compared, not file keys, so when a file is in the playing list twice the copy
    // that plays is the one selected.
    for (int i = 0; i < GetCount(); ++i)
        if (GetEntry(i)->m_nKind == eDivantaEntryPlayingPosition && GetEntry(i)->m_nValue == nPlaying) {
            (void)SetSelection(i, false);
            (void)ScrollTo(i, true);
            return 1;
        }
    return 0;
}

void CDivantaMenuList::SetListState(const CWString& strText)
{
    m_bBusy = true;
    // SaveListState can leave the playing-now view without a saved place, and the empty text then
    // opens it at the playing file. Elsewhere the text goes to the base list as it is, empty or
    // not.
    if (strText.IsEmpty() && GetDivantaCurrentItem().IsPlayingNowView())
        (void)SelectPlayingEntry();
    else
        SetStateText(strText);
    m_bBusy = false;
}

const std::vector<int>& CDivantaMenuList::GetPreviewFiles(int nIndex)
{
    // Static, so that the returned reference stays valid when there is no entry to take it from.
    static const std::vector<int> kNone;
    CDivantaEntryObject* pEntry = GetEntry(nIndex);
    return pEntry ? pEntry->GetPreviewFiles() : kNone;
}

// The details are drawn first, so entries and strips lie on top wherever the two meet.
void CDivantaMenuList::Draw(HDC hdc)
{
    if (m_spDetails)
        m_spDetails->Draw(hdc);
    DrawItems(hdc);
}

void CDivantaMenuList::DrawItems(HDC hdc)
{
    CDivantaScreenObjectList::Draw(hdc);
    // The preview strips over their entries, seen through the list as the entries are: the strip
    // of a row that is partly scrolled out does not stand over the controls beside the list.
    const VXRect& rcList = GetRect();
    // The saved state holds the caller's clip region. Without the restore after the loop, the
    // narrowed clip would cut off whatever is drawn next on this device context.
    const int nSaved = SaveDC(hdc);
    (void)IntersectClipRect(hdc, rcList.left, rcList.top, rcList.right, rcList.bottom);
    const int nLast = GetLastVisible();
    // The loop uses each entry without testing it for null, so the first index is kept from being
    // negative.
    for (int i = std::max(0, GetFirstVisible()); i <= nLast; ++i)
        if (CDivantaScreenObjectList* pStrip = GetEntry(i)->GetStrip())
            pStrip->Draw(hdc);
    (void)RestoreDC(hdc, nSaved);
}

// Paints one entry completely: background, then pictures and caption by display mode, then the
// fading. The background has to come first, as BlendOverImage reads the pixels under the caption.
// An image without an area is refused with 0.
int CDivantaMenuList::DrawEntry(CDivantaEntryObject& entry, VXPaintImage& image, bool bSelected)
{
    if (image.GetWidth() <= 0 || image.GetHeight() <= 0)
        return 0;
    CDivantaTheme& theme = *GetOwner();
    const SDivantaSkinList& list = theme.GetSkin().GetList();
    // Being selected is not enough to light an entry; the list has to be active too. A selected
    // entry in an inactive list is drawn like its neighbours, yet it is still spared the fading,
    // which tests bSelected.
    const bool bLit = bSelected && IsActive();
    const RECT rc{0, 0, image.GetWidth(), image.GetHeight()};
    HDC hdc = image.GetDC();
    (void)theme.DrawSkinItem(hdc, list.background, rc, bLit ? 1 : 0);
    // The old font is put back before the end, since a font should not be deleted while it is
    // still selected into a device context.
    const HGDIOBJ hOldFont = SelectObject(hdc, theme.GetLayout().GetFont(kDivantaMediumFont));
    (void)SetBkMode(hdc, TRANSPARENT);
    (void)SetTextColor(hdc, bLit ? ToColorRef(list.nSelectedTextColor, RGB(255, 255, 255))
                                 : ToColorRef(list.nTextColor, RGB(216, 232, 240)));
    const RECT rcContent{rc.left + list.rcMargins.left, rc.top + list.rcMargins.top, rc.right - list.rcMargins.right,
                         rc.bottom - list.rcMargins.bottom};
    const bool bPlaying = entry.IsPlayingEntry();
    // While some entry is marked, every markable one shows its check, checked or not.
    const bool bCheck = entry.IsMarkable() && !IsNothingMarked();
    const int nChecked = (entry.m_nFlags & kDivantaEntryMarked) ? 1 : 0;
    if (m_nDisplayMode == kTileMode) {
        const RECT rcPicture = DrawTile(hdc, entry, rcContent);
        // The mark's lower left corner sits on the picture's, so it lies over the picture. A check
        // takes the place of the playing mark, as there is one spot for both.
        const POINT ptCorner{rcPicture.left, rcPicture.bottom};
        if (bCheck)
            DrawSideImage(hdc, list.check, nChecked, ptCorner, 0, 1);
        else if (bPlaying)
            DrawSideImage(hdc, list.playOverlay, 0, ptCorner, 0, 1);
    } else if (m_nDisplayMode == kPreviewMode) {
        // In this mode a strip shares the row with the caption, so the entry itself says where the
        // caption goes. DrawItems draws the strips later, over the finished entries.
        RECT rcText = entry.GetCaptionRect().ToRECT();
        const POINT ptLeft{rcText.left, (rcText.top + rcText.bottom) / 2};
        if (bCheck)
            rcText.left += DrawSideImage(hdc, list.check, nChecked, ptLeft, 0, 0);
        else if (bPlaying)
            rcText.left += DrawSideImage(hdc, list.playOverlay, 0, ptLeft, 0, 0);
        DrawRowCaption(hdc, entry, rcText, bLit);
    } else {
        // The default left edge for an album's songs. Other rows replace it with the right edge of
        // their picture.
        RECT rcText{rcContent.left + kMenuTextGap, rcContent.top, rcContent.right, rcContent.bottom};
        // An album's songs need no pictures; other rows show theirs at the left.
        if (!m_bOneAudioAlbum)
            rcText.left = DrawRowPicture(hdc, entry, rcContent) + kMenuTextGap;
        // A check stands at the row's right end. In Playing Now the files that do not play stand
        // back; elsewhere the playing one is marked there.
        const POINT ptRight{rcText.right, (rcText.top + rcText.bottom) / 2};
        if (bCheck) {
            rcText.right -= DrawSideImage(hdc, list.check, nChecked, ptRight, 2, 0);
        } else if (entry.m_nKind == eDivantaEntryPlayingPosition) {
            // The colour is sampled once, where the caption starts at half the row's height, and
            // used for the whole caption.
            if (!bPlaying && !bSelected)
                (void)SetTextColor(hdc, BlendOverImage(image, POINT{rcText.left, (rcText.top + rcText.bottom) / 2},
                                                       GetTextColor(hdc), kDimmedTextShare));
        } else if (bPlaying) {
            rcText.right -= DrawSideImage(hdc, list.playOverlay, 0, ptRight, 2, 0);
        }
        // Facts are asked for on the lit row alone, which spares the other rows a lookup of their
        // files whenever they are drawn.
        DrawRowCaption(hdc, entry, rcText, bLit, bLit ? DescribeSong(entry) : CWString());
    }
    (void)SelectObject(hdc, hOldFont);
    // While the details are open the entries beside them stand back.
    if (!bSelected && m_spDetails && m_spDetails->IsExpanded())
        ScaleImageAlpha(image, kDetailsOpenShare);
    // The fading comes after all the drawing, so background, pictures and text stand back
    // together.
    return 1;
}

// Returns the x at which the picture's square ends, even when nothing could be drawn in it, so
// that the captions of all rows start in line.
int CDivantaMenuList::DrawRowPicture(HDC hdc, CDivantaEntryObject& entry, const RECT& rcContent)
{
    const RECT& rcMargins = GetOwner()->GetSkin().GetList().rcMargins;
    const int nContent = int(rcContent.bottom - rcContent.top);
    // The side comes from the normal row height, so the picture does not grow in the taller
    // selected row. With a normal height of 50 and margins of 5 and 5 it is 40, and a selected row
    // with 90 of content sets it 25 down.
    int nSide = m_nNormalHeight - int(rcMargins.top + rcMargins.bottom);
    nSide = nSide < 0 ? nContent : std::min(nSide, nContent);
    if (nSide <= 0)
        return int(rcContent.left);
    const int nTop = int(rcContent.top) + (nContent - nSide) / 2;
    const RECT rcPicture{rcContent.left, nTop, rcContent.left + nSide, nTop + nSide};
    if (const CDivantaSkinItem* pFixed = entry.GetFixedPreview())
        (void)GetOwner()->DrawSkinItem(hdc, *pFixed, rcPicture, 0);
    else if (const CVXImage* pImage = entry.GetEntryThumbnail(nSide, nSide))
        DrawThumbnailImage(hdc, *pImage, VXRect(rcPicture), 255, 0);
    return int(rcPicture.right);
}

// The second line of a selected song. It is empty for entries that are not a file or a playing
// position, and for files that are not audio.
CWString CDivantaMenuList::DescribeSong(const CDivantaEntry& entry)
{
    if (entry.m_nKind != eDivantaEntryFile && entry.m_nKind != eDivantaEntryPlayingPosition)
        return CWString();
    CMediaInfoArray files(GetHVDB());
    GetEntryFiles(files, entry);
    if (files.GetCount() == 0 || files.GetFieldByNameAt(0, u"Media Type") != u"Audio")
        return CWString();
    CWStringArray astrFacts;
    // Empty fields are left out, so a song without a year gives three facts with two separators
    // and no gap.
    for (const char16_t* pszField : {u"Artist", u"Album", u"Date (year)", u"Duration"})
        if (const CWString strFact = files.GetFieldByNameAt(0, pszField); strFact.IsNotEmpty())
            (void)astrFacts.Add(strFact);
    return astrFacts.Join(kFactsSeparator);
}

// Returns the width the text has to give up: the picture and the gap after it. A skin without this
// picture gives 0, and the text then does not move.
int CDivantaMenuList::DrawSideImage(HDC hdc, const CDivantaSkinItem& item, int nState, POINT ptAnchor, int nAlignX,
                                    int nAlignY) const
{
    const CDivantaPicture* pPicture = item.GetImage();
    // The item is tested before its picture, so pPicture is not used when the item is empty.
    if (item.IsEmpty() || pPicture->IsEmpty())
        return 0;
    // A square of the medium text's height.
    const int nText = GetOwner()->GetLayout().GetTextHeight(kDivantaMediumFont);
    // When the text height is not known the picture keeps its own size.
    const int nWidth = nText > 0 ? nText : pPicture->GetWidth();
    const int nHeight = nText > 0 ? nText : pPicture->GetHeight();
    // The anchor is the picture's left, centre or right edge across, its top, centre or bottom down.
    const int x = int(ptAnchor.x) - (nAlignX == 1 ? nWidth / 2 : nAlignX == 2 ? nWidth : 0);
    // Down, 1 puts the picture's bottom edge on the anchor and other values centre it. For an
    // anchor at 100 and a height of 40 the top is at 60 or at 80.
    const int y = int(ptAnchor.y) - (nAlignY == 1 ? nHeight : nHeight / 2);
    (void)GetOwner()->DrawSkinItem(hdc, item, RECT{x, y, x + nWidth, y + nHeight}, nState);
    return nWidth + kMenuTextGap;
}

// Returns the area set aside for the picture, which DrawEntry uses to place the mark. It is the
// whole area even when the thumbnail fills a smaller square of it.
RECT CDivantaMenuList::DrawTile(HDC hdc, CDivantaEntryObject& entry, const RECT& rcContent)
{
    const SDivantaSkinList& list = GetOwner()->GetSkin().GetList();
    RECT rcPicture = rcContent;
    // Captions appear on tiles when no file of the level is an image; a single image among the
    // files removes them from all tiles.
    if (m_bNoImages) {
        // The caption takes the bottom of the tile.
        const CWString strText = Capitalize(entry.GetText(), list.nCapitalization);
        RECT rcText = rcContent;
        (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strText.GetString()), -1, &rcText,
                        DT_CENTER | DT_BOTTOM | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        const int nText = GetOwner()->GetLayout().GetTextHeight(kDivantaMediumFont);
        // A tile lower than one line of text would otherwise get a picture of negative height.
        // Held at the top edge it is empty, and the test below ends the drawing there.
        rcPicture.bottom = std::max(rcPicture.top, rcPicture.bottom - nText);
    }
    if (rcPicture.bottom <= rcPicture.top)
        return rcPicture;
    if (const CDivantaSkinItem* pFixed = entry.GetFixedPreview()) {
        (void)GetOwner()->DrawSkinItem(hdc, *pFixed, rcPicture, 0);
        return rcPicture;
    }
    const int nWidth = int(rcPicture.right - rcPicture.left);
    const int nHeight = int(rcPicture.bottom - rcPicture.top);
    // Until a thumbnail is there the tile shows its background. OnThumbnailReady marks the entry
    // for drawing again when one arrives.
    if (const CVXImage* pImage = entry.GetEntryThumbnail(nWidth, nHeight)) {
        // The picture keeps its shape, centred in its area.
        const int nSide = std::min(nWidth, nHeight);
        const int nLeft = int(rcPicture.left) + (nWidth - nSide) / 2;
        const int nTop = int(rcPicture.top) + (nHeight - nSide) / 2;
        DrawThumbnailImage(hdc, *pImage, VXRect(nLeft, nTop, nLeft + nSide, nTop + nSide), 255, 0);
    }
    return rcPicture;
}

// Draws the caption, and the facts below it when there are any and they fit. In preview mode a
// selected entry also gets its summary at the right.
void CDivantaMenuList::DrawRowCaption(HDC hdc, CDivantaEntryObject& entry, RECT rc, bool bSelected,
                                      const CWString& strFacts)
{
    const SDivantaSkinList& list = GetOwner()->GetSkin().GetList();
    const CWString strText = Capitalize(entry.GetText(), list.nCapitalization);
    const int nLine = GetOwner()->GetLayout().GetTextHeight(kDivantaMediumFont);
    RECT rcFacts = rc;
    // Facts need two full lines, otherwise the caption has the row to itself. In a row of 100 with
    // lines of 40 the caption starts 10 down and the facts 50 down.
    if (strFacts.IsNotEmpty() && nLine > 0 && rc.bottom - rc.top >= 2 * nLine) {
        // The two lines together in the middle of the row.
        rc.top += (rc.bottom - rc.top - 2 * nLine) / 2;
        rc.bottom = rc.top + nLine;
        rcFacts.top = rc.bottom;
        rcFacts.bottom = rcFacts.top + nLine;
        // Kept because the facts are drawn first, in half strength (216 becomes 108); the caption
        // that follows needs the full colour back.
        const COLORREF crText = GetTextColor(hdc);
        (void)SetTextColor(hdc, RGB(GetRValue(crText) * kFactsShare / 100, GetGValue(crText) * kFactsShare / 100,
                                    GetBValue(crText) * kFactsShare / 100));
        const CWString strShown = Capitalize(strFacts, list.nCapitalization);
        (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strShown.GetString()), -1, &rcFacts,
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        (void)SetTextColor(hdc, crText);
    }
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strText.GetString()), -1, &rc,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (bSelected && m_nDisplayMode == kPreviewMode)
        DrawSelectedSummary(hdc, rc, strText);
}

void CDivantaMenuList::UpdateDetails(int nIndex)
{
    if (!m_spDetails)
        return;
    // A negative index stands for the current selection.
    if (nIndex < 0)
        nIndex = GetSelection();
    // Without a valid entry the array stays empty and is sent all the same, so the details do not
    // go on showing files of an entry that is no longer there.
    CMediaInfoArray files(GetHVDB());
    if (nIndex >= 0 && nIndex < GetCount())
        GetEntryFiles(files, (*GetEntry(nIndex)));
    (void)m_spDetails->Show(nullptr, &files, -1);
}

// Returns false when the view tree has no node for the level's tree path; aEntries is then left as
// it was.
bool CDivantaMenuList::FillViewChildren(std::vector<CDivantaEntry>& aEntries)
{
    CDivantaViewTree* pViews = GetOwner()->GetOptions().GetViewTree();
    const std::unique_ptr<CLibraryTreeNode> spNode = pViews ? pViews->MakeNode(GetDivantaCurrentItem().GetTreePath())
                                                            : nullptr;
    if (!spNode)
        return false;
    const int nCount = spNode->GetChildCount();
    CBrowserPath* pPath = spNode->GetBrowserPath();
    for (int i = 0; i < nCount; ++i) {
        // The level's play choices stand for the "All" row.
        const CBrowserCategoryValue* pValue = pPath ? pPath->GetChildValue(i) : nullptr;
        // The skipped row still counts in i, so entry numbers and child numbers can differ.
        if (pValue && (pValue->m_nFlags & kValueClassMask) == kValueClassAll)
            continue;
        const CWString strName = spNode->GetChildName(i);
        // i becomes the entry's m_nValue, by which CollectEntryFiles finds the child again. With
        // the "All" row at child 0 the first entry added has the value 1, and the value goes with
        // the entry when the list is put in order below.
        aEntries.emplace_back(eDivantaEntryView, strName.IsEmpty() ? CWString(u"?") : strName, kDivantaEntryOpensLevel,
                              i, strName);
    }
    OrderEntriesNumbersByValue(aEntries);
    CLogScope scope(eLogGeneral, u"CDivantaMenuList::FillViewChildren");
    scope.Log(u"View '%s' shows %d entries", GetDivantaCurrentItem().GetTreePath().Join(u"\\"), int(aEntries.size()));
    return true;
}

// Lists the albums of the files found, not the files. CollectEntryFiles runs the same search again
// to get one album's files.
void CDivantaMenuList::FillSearchAlbums(std::vector<CDivantaEntry>& aEntries, const CWString& strSearch)
{
    CMediaInfoArray files(GetHVDB());
    CollectSearchFiles(files, strSearch);
    if (files.GetCount() == 0)
        return;
    AddAlbumEntries(aEntries, files);
    CLogScope scope(eLogGeneral, u"CDivantaMenuList::FillSearchAlbums");
    scope.Log(u"Search '%s' found %d files in %d albums", strSearch, files.GetCount(), int(aEntries.size()));
}

namespace {

// The order of an album's files in its level.
constexpr const char16_t* kLevelOrder = u"[Disc #],[Track #],[Name]";

} // namespace

// files has to come with a database. Without one, or with an empty search text, the result is an
// empty list and not the whole library.
void CDivantaMenuList::CollectSearchFiles(CMediaInfoArray& files, const CWString& strSearch)
{
    files.Clear();
    if (files.GetDatabase() && strSearch.IsNotEmpty())
        (void)GetSearchResults(files.GetDatabase(), strSearch, &files, false, nullptr, true, 1, nullptr);
}

void CDivantaMenuList::AddAlbumEntries(std::vector<CDivantaEntry>& aEntries, const CMediaInfoArray& files)
{
    // The set reduces the files to one of each album name. Files without an album share a single
    // entry, shown as "?", whose own name stays empty.
    std::set<CWString> setAlbums;
    for (int i = 0; i < files.GetCount(); ++i)
        setAlbums.insert(files.GetFieldByNameAt(i, u"Album"));
    for (const CWString& strAlbum : setAlbums)
        aEntries.emplace_back(eDivantaEntryView, strAlbum.IsEmpty() ? CWString(u"?") : strAlbum,
                              kDivantaEntryOpensLevel, int(aEntries.size()), strAlbum);
    // In the order the library's views give albums.
    SortEntriesByName(aEntries);
}

void CDivantaMenuList::CollectLevelFiles(CMediaInfoArray& files) const
{
    if (const CMediaInfoArray* pOwn = GetDivantaCurrentItem().GetOwnFiles()) {
        // The missing files are taken out of this copy; the level's own list stays as it was.
        files = *pOwn;
        // A file removed from the library meanwhile is no longer listed.
        (void)files.RemoveMissingFiles(-1, false);
        return;
    }
    CDivantaViewTree* pViews = GetOwner()->GetOptions().GetViewTree();
    const std::unique_ptr<CLibraryTreeNode> spNode = pViews ? pViews->MakeNode(GetDivantaCurrentItem().GetTreePath())
                                                            : nullptr;
    // files is left as it came, so callers pass an array that is still empty.
    if (!files.GetDatabase() || !spNode)
        return;
    // A playlist keeps the order its user gave it.
    if (!spNode->GetBrowserPath()) {
        spNode->GetFiles(files, nullptr);
        return;
    }
    // A view node sorts its files by the album preset when they do not come sorted, and the
    // level orders them by disc, track and name, the node's order breaking the ties: the node
    // is given that order whole (one sort, not two), marked, and a list it did not sort is
    // sorted here.
    constexpr const char16_t* kLevelOrderMark = u"Divanta Level Order";
    CSortInfo order(files.GetDatabase());
    order.SetFromString(kLevelOrder);
    CSortInfo preset(files.GetDatabase());
    preset.SetPreset(eSortPresetMediaTypeAlbum);
    // The preset's columns go behind disc, track and name, where they decide between files equal
    // in all three. Each is cloned, since preset still holds its own columns and ends with this
    // call.
    for (int i = 0; i < preset.GetColumnCount(); ++i)
        (void)order.InsertColumn(-1, preset.GetColumn(i)->Clone(), preset.GetColumn(i)->GetInt(kSortDescending) != 0);
    order.SetInt(kLevelOrderMark, 1);
    spNode->GetFiles(files, &order);
    // The mark shows whether the files came back in this very order. With no sort information, or
    // with another order's, the sort is done here.
    if (!files.GetSortInfo() || files.GetSortInfo()->GetInt(kLevelOrderMark) == 0)
        files.SortByText(kLevelOrder, false);
}

void CDivantaMenuList::FillFiles(std::vector<CDivantaEntry>& aEntries)
{
    CMediaInfoArray files(GetHVDB());
    CollectLevelFiles(files);
    // A file's caption is the "File caption" expression on it.
    CExpression caption(files.GetDatabase(), GetOwner()->GetOptions().GetFileCaption());
    // The fields stay bound for the whole loop and are released after it, so the loop has no early
    // return.
    caption.BindFields();
    // Looked up once, not per file.
    const CFieldRef mediaType(u"Media Type");
    const CFieldRef album(u"Album");
    const CWString strFirstAlbum = files.GetCount() > 0 ? files.GetFieldByNameAt(0, u"Album") : CWString();
    // True for a level with files until one of them is not audio or has another album than the
    // first. Rows then drop their pictures, which would all be the same cover.
    m_bOneAudioAlbum = files.GetCount() > 0;
    aEntries.reserve(size_t(files.GetCount()));
    for (int i = 0; i < files.GetCount(); ++i)
        if (CMediaFile* pFile = files.GetFileAt(i)) {
            // The entry keeps the file's key, not its position, because the array ends with this
            // call.
            aEntries.emplace_back(eDivantaEntryFile, caption.Evaluate(pFile), 0, files.GetKeyAt(i), CWString());
            const CWString strType = pFile->GetString(mediaType);
            if (m_bNoImages && strType == u"Image")
                m_bNoImages = false;
            if (m_bOneAudioAlbum && (strType != u"Audio" || pFile->GetString(album) != strFirstAlbum))
                m_bOneAudioAlbum = false;
        }
    caption.UnbindFields();
}

void CDivantaMenuList::FillTelevision(std::vector<CDivantaEntry>& aEntries)
{
    CDivantaMenuItem& item = GetDivantaCurrentItem();
    // The default list is written into the level, so the level names the list it shows from then
    // on.
    if (item.GetCaption(1).IsEmpty())
        item.SetCaption(1, GetDivantaTelevisionDefaultList());
    CMediaInfoArray files(GetHVDB());
    FillDivantaTelevisionList(item.GetCaption(1), files);
    CExpression caption(files.GetDatabase(), GetOwner()->GetOptions().GetFileCaption());
    caption.BindFields();
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        // The programme's own caption comes first, and the file caption expression stands in when
        // that is empty.
        CWString strCaption = GetDivantaTelevisionServices().fnGetTVProgramCaption(pFile);
        if (strCaption.IsEmpty())
            strCaption = caption.Evaluate(pFile);
        aEntries.emplace_back(eDivantaEntryFile, strCaption, 0, files.GetKeyAt(i), CWString());
    }
    caption.UnbindFields();
    CLogScope scope(eLogGeneral, u"CDivantaMenuList::FillTelevision");
    scope.Log(u"Television list '%s' shows %d entries", item.GetCaption(1), int(aEntries.size()));
}

void CDivantaMenuList::FillPlayingNow(std::vector<CDivantaEntry>& aEntries)
{
    CPlayerZone* pZone = CurrentDivantaZone();
    CCurPlaylistDB* pList = pZone ? pZone->GetCPLDB() : nullptr;
    if (!pList)
        return;
    // One entry per position: two copies of a file are two entries.
    const CMediaInfoArray& playing = pList->GetList();
    CExpression caption(playing.GetDatabase(), GetOwner()->GetOptions().GetFileCaption());
    for (int i = 0; i < playing.GetCount(); ++i) {
        CMediaFile* pFile = playing.GetFileAt(i);
        // A position whose file cannot be had still gets an entry under its name. Leaving it out
        // would shift the entries after it against the playing list's positions.
        aEntries.emplace_back(eDivantaEntryPlayingPosition,
                              pFile ? caption.Evaluate(pFile) : playing.GetFieldByNameAt(i, u"Name"), 0, i, CWString());
    }
    LogLine(eLogGeneral, u"CDivantaMenuList::FillPlayingNow", u"Playing Now shows %d entries", int(aEntries.size()));
}

int CDivantaMenuList::OnContextMenu(int nParam)
{
    // -1 carries no point, so the menu opens for the selected entry, and without a selection the
    // action is not used.
    if (nParam == -1)
        return GetSelection() >= 0 ? (ShowEntryMenu(GetSelection()), 1) : 0;
    const POINT pt = DivantaPointFromParam(nParam);
    const int nIndex = HitTest(pt.x, pt.y, true, false);
    if (nIndex < 0)
        return 0;
    (void)SetSelection(nIndex, true);
    (void)ShowEntryMenu(nIndex);
    return 1;
}

// Opens, runs or shows the menu of an entry, by its kind. A 1 from the last path says that a new
// level has taken the list's place.
int CDivantaMenuList::ActivateEntry(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return 0;
    // A copy, not a reference: when a level is opened the entries are removed before
    // DivantaExecuteItem reads this one.
    const CDivantaEntry entry = (*GetEntry(nIndex));
    CDivantaState& state = GetDivantaState();
    GetOwner()->PlaySound(eDivantaSoundEnter);
    // A search, a plug-in's screen and a web page open their own levels.
    if (entry.m_nKind == eDivantaEntrySearch || entry.m_nKind == eDivantaEntryPlugin ||
        entry.m_nKind == eDivantaEntryList)
        return DivantaExecuteItem(state, entry, GetItemRect(nIndex), false, true, false);
    // These act in place and open no level, so the result is 0.
    if (entry.m_nKind == eDivantaEntryAction || entry.m_nKind == eDivantaEntryControls ||
        entry.m_nKind == eDivantaEntryCommand) {
        (void)DivantaExecuteItem(state, entry, GetItemRect(nIndex), false, true, false);
        return 0;
    }
    // A file or a playing position has no level of its own to open, so it gets its menu.
    if (!(entry.m_nFlags & kDivantaEntryOpensLevel))
        return ShowEntryMenu(nIndex);
    // Taken while the entry still exists; after RemoveAll the index has no rectangle.
    const VXRect rcItem = GetItemRect(nIndex);
    (void)state.PushLevel();
    (void)SetSelection(nIndex, false);
    (void)RemoveAll(u"Explode Selection");
    (void)DivantaExecuteItem(state, entry, rcItem, false, false, true);
    return 1;
}

// With a details screen the menu is the one inside it, otherwise a menu opened at the entry. Both
// ways return 0, so the callers decide for themselves what to report.
int CDivantaMenuList::ShowEntryMenu(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return 0;
    if (m_spDetails) {
        // The file menu of the details screen takes the focus.
        (void)m_spDetails->Show(nullptr, nullptr, 1);
        (void)m_spDetails->GetFileMenu().ActivateScreen();
        Invalidate();
        return 0;
    }
    VXRect rc = GetItemRect(nIndex);
    // A tile's menu opens from its middle.
    if (m_nDisplayMode == 0)
        rc.left = rc.right = (rc.left + rc.right) / 2;
    CDivantaEntryMenuHost host(*this, nIndex);
    host.Show(*GetOwner(), rc);
    Invalidate();
    return 0;
}

// Gathers the files to be played or added. Marks come before everything else, then the selection,
// and with neither the whole list is taken. bAll widens a selection to the whole level for files
// and television lists, where the selected file becomes the current one so that playing can start
// there.
int CDivantaMenuList::CollectFiles(CMediaInfoArray& files, bool bAll) const
{
    files.Clear();
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    const bool bFromHere = item.GetKind() == eDivantaItemFiles || item.IsTelevisionItem();
    // The selection still counts when the focus has moved into the expanded details, which belong
    // to the selected entry.
    const bool bSelectionCounts = (IsActive() || (m_spDetails && m_spDetails->IsExpanded())) && GetSelection() >= 0;
    const bool bMarks = !IsNothingMarked();
    // A file that two entries stand for is taken once; two playing-list positions are two entries.
    std::set<int> setKeys;
    for (int i = 0; i < GetCount(); ++i) {
        const CDivantaEntry& entry = (*GetEntry(i));
        // Ten files with entry 3 selected and no marks: bAll takes all ten, without it entry 3
        // alone. With entries 2 and 5 marked, those two are taken and the selection is ignored.
        const bool bTaken = bMarks ? (entry.m_nFlags & kDivantaEntryMarked) != 0
                                   : (!bSelectionCounts || (bAll && bFromHere) || i == GetSelection());
        if (!bTaken)
            continue;
        CMediaInfoArray own(files.GetDatabase());
        GetEntryFiles(own, entry);
        const int nBefore = files.GetCount();
        for (int n = 0; n < own.GetCount(); ++n) {
            if (!setKeys.insert(own.GetKeyAt(n)).second && entry.m_nKind != eDivantaEntryPlayingPosition)
                continue;
            files.CopyEntry(own, n);
            // The file just copied carries its entry's m_nValue, so it can be traced back to the
            // entry.
            files.SetFilePropertyAt(files.GetCount() - 1, kDivantaEntryNumberProperty, IntToText(entry.m_nValue));
        }
        // The current file is the entry's own current one, counted from where its files begin.
        // With four files before it and no current of its own (-1, taken as 0), it is number 4.
        if (bSelectionCounts && bFromHere && i == GetSelection())
            files.SetCurrent(nBefore + std::max(own.GetCurrent(), 0));
    }
    return files.GetCount() > 0 ? 1 : 0;
}

// Plays or adds what CollectFiles gathers, in the current zone. In the playing-now view the files
// are in the list already, so it jumps to the selected position and the arguments have no part in
// it.
int CDivantaMenuList::PlayOrAddFiles(bool bAdd, bool bShuffle, int nStart)
{
    CPlayerZone* pZone = CurrentDivantaZone();
    if (GetDivantaCurrentItem().IsPlayingNowView()) {
        if (GetSelection() < 0 || (*GetEntry(GetSelection())).m_nKind != eDivantaEntryPlayingPosition)
            return 0;
        (void)SendHVCommandArgs(kHVCPlayPlayingNowIndex, (*GetEntry(GetSelection())).m_nValue);
        return 1;
    }
    CDivantaWnd* pWindow = GetOwner()->GetWindow();
    if (pWindow)
        (void)pWindow->ShowBusyText(Translate(bAdd ? u"Adding files..." : u"Starting playback..."));
    CMediaInfoArray files(GetHVDB());
    // Playing asks for the whole level with the selected file as current, adding for the selection
    // alone; marks override both.
    const bool bPlayed = CollectFiles(files, !bAdd) && pZone;
    if (bPlayed) {
        if (bShuffle)
            files.Shuffle(u"Artist");
        CLogScope scope(eLogGeneral, u"CDivantaMenuList::PlayOrAddFiles");
        scope.Log(bAdd ? u"Adding %d files from '%s'" : u"Playing %d files from '%s'", files.GetCount(),
                  files.GetFieldByNameAt(std::max(files.GetCurrent(), 0), u"Name"));
        CPlayRequest request(files, bAdd ? kInsertAppend : kInsertReplace);
        // Adding does not start playback. When playing, an nStart of 0 becomes 1 and other values
        // pass through.
        request.StartPlayback = bAdd ? 0 : (nStart == 0 ? 1 : nStart);
        pZone->PlayFiles(request);
    }
    // The busy text is taken away on this path whether or not anything was played, so it cannot be
    // left standing.
    if (pWindow && pWindow->GetHwnd())
        (void)pWindow->ShowBusyText(CWString());
    return bPlayed ? 1 : 0;
}

// Returns 1 just when the mark has changed. An index out of range, an entry that cannot be marked
// and a mark already as wished give 0 without drawing again.
int CDivantaMenuList::SetMarked(int nIndex, bool bMarked)
{
    if (nIndex < 0 || nIndex >= GetCount() || !(*GetEntry(nIndex)).IsMarkable())
        return 0;
    uint32_t& nFlags = (*GetEntry(nIndex)).m_nFlags;
    const uint32_t nOld = nFlags;
    nFlags = bMarked ? (nFlags | kDivantaEntryMarked) : (nFlags & ~kDivantaEntryMarked);
    if (nFlags == nOld)
        return 0;
    // Marks the entry's own picture for drawing again; Invalidate alone asks the window to paint.
    MarkItemDirty(nIndex);
    Invalidate();
    return 1;
}

// Playing positions are passed over here, and SetMarked refuses entries that cannot be marked.
void CDivantaMenuList::MarkAll()
{
    for (int i = 0; i < GetCount(); ++i)
        if ((*GetEntry(i)).m_nKind != eDivantaEntryPlayingPosition)
            (void)SetMarked(i, true);
}

void CDivantaMenuList::UnmarkAll()
{
    for (int i = 0; i < GetCount(); ++i)
        (void)SetMarked(i, false);
}

// An empty list counts as unmarked. DrawEntry asks this for each markable entry it paints, so the
// walk ends at the first mark.
int CDivantaMenuList::IsNothingMarked() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (GetEntry(i)->m_nFlags & kDivantaEntryMarked)
            return 0;
    return 1;
}

void CDivantaMenuList::Invalidate() const
{
    // Without a window there is nothing to paint. FALSE leaves the background unerased, which
    // avoids a flicker before the full redraw.
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
}

void CDivantaMenuList::DrawSelectedSummary(HDC hdc, const RECT& rcText, const CWString& strCaption) const
{
    // The summary takes the band right of the caption, 16 pixels on, when it fits there.
    RECT rcCaption = rcText;
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strCaption.GetString()), -1, &rcCaption,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    // DT_CALCRECT measured the caption without drawing it, so rcCaption.right is where the caption
    // ends. A caption from 100 that is 180 wide leaves the summary the band from 296 on.
    RECT rcArea = rcText;
    rcArea.left = rcCaption.right + kSummaryGap;
    const CWString strShown = FitDivantaSummary(hdc, m_strSelectedSummary, int(rcArea.right - rcArea.left));
    if (strShown.IsEmpty())
        return;
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strShown.GetString()), -1, &rcArea,
                    DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// Finds what an entry stands for, views included. A missing tree, node or child leaves files as it
// came.
void CDivantaMenuList::CollectEntryFiles(CMediaInfoArray& files, const CDivantaEntry& entry) const
{
    if (entry.m_nKind != eDivantaEntryView) {
        GetEntryFiles(files, entry);
        return;
    }
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    if (item.GetKind() == eDivantaItemSearch) {
        // The search gives the files of all albums, so they go into an array of their own and the
        // ones of this album are copied over.
        CMediaInfoArray found(files.GetDatabase());
        CollectSearchFiles(found, item.GetCaption(0));
        files.Clear();
        for (int i = 0; i < found.GetCount(); ++i)
            if (found.GetFieldByNameAt(i, u"Album") == entry.m_strText)
                files.CopyEntry(found, i);
        // In the album's own order.
        files.SortByText(kLevelOrder, false);
        return;
    }
    // A view's value: the files of that child of the level's node.
    CDivantaViewTree* pViews = GetOwner()->GetOptions().GetViewTree();
    const std::unique_ptr<CLibraryTreeNode> spNode = pViews ? pViews->MakeNode(GetDivantaCurrentItem().GetTreePath())
                                                            : nullptr;
    if (const std::unique_ptr<CLibraryTreeNode> spChild = spNode ? spNode->GetChild(entry.m_nValue) : nullptr)
        spChild->GetFiles(files, nullptr);
}

CThumbnailCache* CDivantaMenuList::GetThumbnails()
{
    // Only a list in a window shows thumbnails; the ones made later come back to it.
    CDivantaWnd* pWindow = GetOwner()->GetWindow();
    // Gives the existing cache, or null while the database or the window is lacking. Nothing is
    // remembered about a refusal, so a later call tries again.
    if (m_spThumbnails || !GetHVDB() || !pWindow || !pWindow->GetHwnd())
        return m_spThumbnails.get();
    // The callback holds this list's pointer, so the notice window must not outlive the list.
    m_spNotify = VXNoticeWnd::Make(kThumbnailReadyMessage, [this](WPARAM wParam) { OnThumbnailReady(int(wParam)); });
    if (!m_spNotify)
        return nullptr;
    m_spThumbnails = std::make_unique<CThumbnailCache>(GetHVDB(), m_spNotify->GetHwnd());
    return m_spThumbnails.get();
}

void CDivantaMenuList::OnThumbnailReady(int nIndex)
{
    MarkItemDirty(nIndex);
    // The index comes from a message, so the entry may be gone by then and is tested first. A
    // preview strip draws its own items, so it is marked apart from the entry.
    if (CDivantaEntryObject* pEntry = GetEntry(nIndex); pEntry && pEntry->GetStrip())
        pEntry->GetStrip()->MarkAllDirty();
    Invalidate();
}

// Handles the activate action. Unlike a click, which goes straight to ActivateEntry, it shows the
// menu for files and playing positions, and for views unless the Enter key action is 1.
int CDivantaMenuList::OnActivate()
{
    if (GetSelection() < 0)
        return 1;
    const CDivantaEntry& entry = (*GetEntry(GetSelection()));
    // Worked out before either call, since opening a level destroys the object that entry refers
    // to.
    const bool bMenu = entry.m_nKind == eDivantaEntryFile || entry.m_nKind == eDivantaEntryPlayingPosition ||
                       (entry.m_nKind == eDivantaEntryView && GetOwner()->GetOptions().GetEnterKeyAction() != 1);
    if (bMenu)
        (void)ShowEntryMenu(GetSelection());
    else
        (void)ActivateEntry(GetSelection());
    return 1;
}
