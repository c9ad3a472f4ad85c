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
#include "library/filelists/MediaInfoArray.h"
#include "library/media/ThumbnailCache.h"
#include "library/organise/BrowserPath.h"
#include "library/root/HVDBCore.h"
#include "library/search/SearchHelper.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "system/window/WindowGeometry.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/fullscreen/DivantaDetailsScreen.h"
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaEntryMenu.h"
#include "ui/fullscreen/DivantaEntrySummary.h"
#include "ui/fullscreen/DivantaExecute.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaListEffects.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTelevision.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaViewTree.h"
#include "ui/fullscreen/DivantaWnd.h"

namespace {

constexpr int kTextGap = 8;
// Between the selected caption and its summary.
constexpr int kSummaryGap = 16;

CPlayerZone* CurrentDivantaZone()
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    return pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
}

COLORREF ToColorRef(uint32_t nColor, COLORREF crDefault)
{
    return nColor == kDivantaNoColor ? crDefault : COLORREF(nColor);
}

// The point of a mouse action: y in the high word, x in the low.
POINT PointFromParam(int nParam)
{
    return POINT{int(int16_t(uint32_t(nParam) & 0xFFFFU)), int(int16_t(uint32_t(nParam) >> 16))};
}

constexpr int kNumpad0 = 0x60;
constexpr int kDisplayModeCount = 3;
constexpr int kPreviewMode = 2;
constexpr double kPreviewRowLines = 2.75;
constexpr int kMaxPreviewFiles = 64;
constexpr double kPreviewAdvanceMs = 2000.0;
// Off the row's sides, between the caption and the strip, between thumbnails.
constexpr int kPreviewInset = 16;
constexpr int kPreviewGap = 8;
constexpr char16_t kDivantaMarkPrefix[] = u"\u2713 ";
constexpr uint64_t kKeypadResetMs = 5000;
constexpr uint64_t kKeypadCycleMs = 2000;
constexpr uint64_t kLetterResetMs = 1500;
constexpr const char16_t* kKeypadLetters[] = {u"abc", u"def", u"ghi", u"jkl", u"mno", u"pqrs", u"tuv", u"wxyz"};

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

CDivantaMenuList::CDivantaMenuList(CDivantaTheme* pTheme) : CDivantaScreen(pTheme)
{
}

CDivantaMenuList::~CDivantaMenuList()
{
    if (m_spThumbnails)
        m_spThumbnails->Shutdown();
}

int CDivantaMenuList::Layout(const VXRect& rc)
{
    if (const CWString strLevel = GetDivantaCurrentItem().GetPathText(false); strLevel != m_strLevelShown) {
        m_strLevelShown = strLevel;
        StartFlip();
    }
    m_rcLayout = rc;
    m_nDisplayMode = GetDivantaState().GetViewMode();
    ReadScrollBarOptions();
    (void)SetRect(rc);
    if (rc.IsRectEmpty()) {
        m_spDetails.reset();
        m_aEntries.clear();
        m_nSelection = -1;
        return 1;
    }
    return Fill();
}

void CDivantaMenuList::PlaceDetails()
{
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    // A search level keeps its keyboard beside the list instead.
    const bool bDetails = item.GetKind() == eDivantaItemFiles || item.IsPlayingNowView() || item.IsTelevisionItem();
    if (!bDetails || m_rcLayout.IsRectEmpty()) {
        m_spDetails.reset();
        (void)SetRect(m_rcLayout);
        return;
    }
    if (!m_spDetails)
        m_spDetails = std::make_unique<CDivantaDetailsScreen>(GetOwner(), this);
    // The details take the right 49.5 % after a gap of 0.5 %.
    const int nWidth = m_rcLayout.Width();
    const int nDetails = int(nWidth * 0.495);
    const int nGap = int(nWidth * 0.005);
    (void)SetRect(VXRect(m_rcLayout.left, m_rcLayout.top, m_rcLayout.right - nDetails - nGap, m_rcLayout.bottom));
    const VXRect rcDetails(m_rcLayout.right - nDetails, m_rcLayout.top, m_rcLayout.right, m_rcLayout.bottom);
    (void)m_spDetails->Show(&rcDetails, nullptr, -1);
    UpdateDetails(-1);
}

void CDivantaMenuList::UpdateDetails(int nIndex)
{
    if (!m_spDetails)
        return;
    if (nIndex < 0)
        nIndex = m_nSelection;
    CMediaInfoArray files(GetHVDB());
    if (nIndex >= 0 && nIndex < int(m_aEntries.size()))
        GetEntryFiles(files, m_aEntries[size_t(nIndex)]);
    (void)m_spDetails->Show(nullptr, &files, -1);
}

int CDivantaMenuList::Fill()
{
    m_aEntries.clear();
    m_mapPreviews.clear();
    m_nFirstShown = 0;
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    if (item.IsTelevisionItem())
        FillTelevision();
    else if (item.GetKind() == eDivantaItemFiles)
        FillFiles();
    else if (item.IsPlayingNowView())
        FillPlayingNow();
    else if (item.GetKind() == eDivantaItemSearch)
        FillSearchAlbums(item.GetCaption(0));
    else if (item.GetPath().IsEmpty())
        (void)GetOwner()->GetOptions().BuildHomeEntries(*GetOwner(), m_aEntries);
    else
        (void)FillViewChildren();
    m_nSelection = m_aEntries.empty() ? -1 : 0;
    DescribeSelection();
    PlaceDetails();
    Invalidate();
    return 1;
}

bool CDivantaMenuList::FillViewChildren()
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
        if (pValue && (pValue->m_nFlags & kValueClassMask) == kValueClassAll)
            continue;
        const CWString strName = spNode->GetChildName(i);
        m_aEntries.emplace_back(eDivantaEntryView, strName.IsEmpty() ? CWString(u"?") : strName,
                                kDivantaEntryOpensLevel, i, strName);
    }
    CLogScope scope(eLogGeneral, u"CDivantaMenuList::FillViewChildren");
    scope.Log(u"View '%s' shows %d entries", GetDivantaCurrentItem().GetTreePath().Join(u"\\"), int(m_aEntries.size()));
    return true;
}

void CDivantaMenuList::FillSearchAlbums(const CWString& strSearch)
{
    CMediaInfoArray files(GetHVDB());
    if (!files.GetDatabase() || strSearch.IsEmpty())
        return;
    (void)GetSearchResults(files.GetDatabase(), strSearch, &files, false, nullptr, true, 1, nullptr);
    AddAlbumEntries(files);
    CLogScope scope(eLogGeneral, u"CDivantaMenuList::FillSearchAlbums");
    scope.Log(u"Search '%s' found %d files in %d albums", strSearch, files.GetCount(), int(m_aEntries.size()));
}

void CDivantaMenuList::AddAlbumEntries(const CMediaInfoArray& files)
{
    std::set<CWString> setAlbums;
    for (int i = 0; i < files.GetCount(); ++i)
        setAlbums.insert(files.GetFieldByNameAt(i, u"Album"));
    for (const CWString& strAlbum : setAlbums)
        m_aEntries.emplace_back(eDivantaEntryView, strAlbum.IsEmpty() ? CWString(u"?") : strAlbum,
                                kDivantaEntryOpensLevel, int(m_aEntries.size()), strAlbum);
}

void CDivantaMenuList::CollectLevelFiles(CMediaInfoArray& files) const
{
    CDivantaViewTree* pViews = GetOwner()->GetOptions().GetViewTree();
    const std::unique_ptr<CLibraryTreeNode> spNode = pViews ? pViews->MakeNode(GetDivantaCurrentItem().GetTreePath())
                                                            : nullptr;
    if (!files.GetDatabase() || !spNode)
        return;
    spNode->GetFiles(files, nullptr);
    files.SortByText(u"[Disc #],[Track #],[Name]", false);
}

void CDivantaMenuList::FillFiles()
{
    CMediaInfoArray files(GetHVDB());
    CollectLevelFiles(files);
    // A file's caption is the "File caption" expression on it.
    CExpression caption(files.GetDatabase(), GetOwner()->GetOptions().GetFileCaption());
    caption.BindFields();
    for (int i = 0; i < files.GetCount(); ++i)
        if (CMediaFile* pFile = files.GetFileAt(i))
            m_aEntries.emplace_back(eDivantaEntryFile, caption.Evaluate(pFile), 0, files.GetKeyAt(i), CWString());
    caption.UnbindFields();
}

void CDivantaMenuList::FillTelevision()
{
    CDivantaMenuItem& item = GetDivantaCurrentItem();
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
        CWString strCaption = GetDivantaTelevisionServices().fnGetTVProgramCaption(pFile);
        if (strCaption.IsEmpty())
            strCaption = caption.Evaluate(pFile);
        m_aEntries.emplace_back(eDivantaEntryFile, strCaption, 0, files.GetKeyAt(i), CWString());
    }
    caption.UnbindFields();
    CLogScope scope(eLogGeneral, u"CDivantaMenuList::FillTelevision");
    scope.Log(u"Television list '%s' shows %d entries", item.GetCaption(1), int(m_aEntries.size()));
}

void CDivantaMenuList::FillPlayingNow()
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
        m_aEntries.emplace_back(eDivantaEntryPlayingPosition,
                                pFile ? caption.Evaluate(pFile) : playing.GetFieldByNameAt(i, u"Name"), 0, i,
                                CWString());
    }
}

int CDivantaMenuList::GetRowHeight() const
{
    const RECT& rcMargins = GetOwner()->GetSkin().GetList().rcMargins;
    const int nText = GetOwner()->GetLayout().GetTextHeight(kDivantaMediumFont);
    // A preview strip's row is 2.75 text lines high.
    const int nContent = m_nDisplayMode == kPreviewMode ? int(nText * kPreviewRowLines) : nText;
    return nContent + int(rcMargins.top + rcMargins.bottom);
}
int CDivantaMenuList::GetRowsShown() const
{
    return PlaceRows().nShown;
}

bool CDivantaMenuList::ShowsScrollBar() const
{
    return m_bScrollBarsOption && int(m_aEntries.size()) > GetRowsShown();
}

CDivantaMenuList::SRowPlace CDivantaMenuList::PlaceRows() const
{
    SRowPlace rows;
    rows.nHeight = GetRowHeight();
    const int nSpacing = GetOwner()->GetLayout().GetListSpacing();
    rows.nPitch = std::max(1, rows.nHeight + nSpacing);
    rows.nShown = rows.nHeight + nSpacing > 0 ? std::max(1, (GetHeight() + nSpacing) / rows.nPitch) : 1;
    rows.rc = GetRect();
    if (m_bScrollBarsOption && int(m_aEntries.size()) > rows.nShown)
        rows.rc.right = std::max(rows.rc.left, rows.rc.right - m_nScrollBarThickness - kTextGap);
    return rows;
}

const CDivantaScrollBar& CDivantaMenuList::GetScrollBar() const
{
    const VXRect& rc = GetRect();
    m_scrollBar.Place(VXRect(rc.right - m_nScrollBarThickness, rc.top, rc.right, rc.bottom), m_nScrollBarThickness,
                      GetScrollFraction());
    return m_scrollBar;
}

void CDivantaMenuList::ReadScrollBarOptions()
{
    CDivantaOptionsPage& options = GetOwner()->GetOptions();
    m_bScrollBarsOption = options.GetShowScrollbars() != 0;
    const RECT rcClient = GetOwner()->GetLayoutRect(u"Client");
    m_nScrollBarThickness = std::max(
        1, CDivantaScrollBar::GetThickness(rcClient.right - rcClient.left, options.GetSize()));
}

int CDivantaMenuList::CanStep(int nDirection) const
{
    if (nDirection < 0)
        return m_nFirstShown > 0 ? 1 : 0;
    return m_nFirstShown + GetRowsShown() < int(m_aEntries.size()) ? 1 : 0;
}

double CDivantaMenuList::GetScrollFraction() const
{
    const int nRange = int(m_aEntries.size()) - GetRowsShown();
    return nRange > 0 ? double(m_nFirstShown) / double(nRange) : 0.0;
}

VXRect CDivantaMenuList::GetItemRect(int nIndex) const
{
    const int nRow = nIndex - m_nFirstShown;
    if (nIndex < 0 || nIndex >= int(m_aEntries.size()) || nRow < 0 || nRow >= GetRowsShown())
        return VXRect();
    return RowRectIn(PlaceRows(), nRow);
}

VXRect CDivantaMenuList::RowRectIn(const SRowPlace& rows, int nRow)
{
    const int nTop = rows.rc.top + nRow * rows.nPitch;
    return VXRect(rows.rc.left, nTop, rows.rc.right, std::min(rows.rc.bottom, nTop + rows.nHeight));
}

int CDivantaMenuList::GetShownRows(std::vector<VXRect>& arcRows) const
{
    arcRows.clear();
    const SRowPlace rows = PlaceRows();
    const int nShown = std::min(int(m_aEntries.size()) - m_nFirstShown, rows.nShown);
    for (int nRow = 0; nRow < nShown; ++nRow)
        arcRows.push_back(RowRectIn(rows, nRow));
    return int(arcRows.size());
}

int CDivantaMenuList::SetSelection(int nIndex)
{
    if (m_aEntries.empty())
        return 0;
    nIndex = std::clamp(nIndex, 0, int(m_aEntries.size()) - 1);
    if (nIndex == m_nSelection)
        return 0;
    m_nSelection = nIndex;
    m_nPreviewStart = 0;
    m_previewAdvance.Restart();
    const int nShown = GetRowsShown();
    if (m_nSelection < m_nFirstShown)
        m_nFirstShown = m_nSelection;
    else if (m_nSelection >= m_nFirstShown + nShown)
        m_nFirstShown = m_nSelection - nShown + 1;
    GetOwner()->PlaySound(eDivantaSoundSelect);
    DescribeSelection();
    UpdateDetails(-1);
    Invalidate();
    return 1;
}

void CDivantaMenuList::DescribeSelection()
{
    m_strSelectedSummary.Empty();
    m_astrStatusLines.RemoveAll();
    if (m_nSelection < 0 || m_nSelection >= int(m_aEntries.size()))
        return;
    CMediaInfoArray files(GetHVDB());
    if (!files.GetDatabase())
        return;
    GetEntryFiles(files, m_aEntries[size_t(m_nSelection)]);
    m_strSelectedSummary = DescribeDivantaEntryFiles(files);
    if (GetDivantaCurrentItem().GetKind() == eDivantaItemFiles)
        m_astrStatusLines = BuildDivantaStatusLines(files);
}

int CDivantaMenuList::HandleAction(int nAction, int nParam)
{
    switch (nAction) {
    case eDivantaActionUp:
        return SetSelection(m_nSelection - 1);
    case eDivantaActionDown:
        return SetSelection(m_nSelection + 1);
    case eDivantaActionPageUp:
        return SetSelection(m_nSelection - GetRowsShown());
    case eDivantaActionPageDown:
        return SetSelection(m_nSelection + GetRowsShown());
    case eDivantaActionFirst:
        return SetSelection(0);
    case eDivantaActionLast:
        return SetSelection(int(m_aEntries.size()) - 1);
    case eDivantaActionActivate:
        return OnActivate();
    case eDivantaActionContextMenu:
        return OnContextMenu(nParam);
    case eDivantaActionClick:
        return OnClick(PointFromParam(nParam));
    case eDivantaActionWheel:
        return OnWheel(nParam);
    case eDivantaActionTypedKey:
        return OnTypedKey(nParam);
    case eDivantaActionDisplayMode: {
        // The level's display mode cycles and is kept for the level.
        const int nMode = (GetDivantaState().GetViewMode() + 1) % kDisplayModeCount;
        GetDivantaCurrentItem().SetSetting(GetDivantaState().GetListModeKey(), IntToText(nMode));
        LogLine(eLogGeneral, u"CDivantaMenuList::HandleAction", u"The level's display mode is %d", nMode);
        (void)Layout(m_rcLayout);
        return 1;
    }
    case eDivantaActionDragStart:
    case eDivantaActionDrag:
    case eDivantaActionDragEnd:
        return OnDrag(nAction, PointFromParam(nParam));
    case eDivantaActionHover:
        // Hovering selects once a click has switched it on, and not while a flick runs.
        if (const int nIndex = HitTest(PointFromParam(nParam));
            nIndex >= 0 && m_bClickActivates && !m_motion.IsMoving())
            (void)SetSelection(nIndex);
        return 1;
    default:
        return 0;
    }
}

int CDivantaMenuList::OnActivate()
{
    if (m_nSelection < 0)
        return 1;
    const CDivantaEntry& entry = m_aEntries[size_t(m_nSelection)];
    const bool bMenu = entry.m_nKind == eDivantaEntryFile || entry.m_nKind == eDivantaEntryPlayingPosition ||
                       (entry.m_nKind == eDivantaEntryView && GetOwner()->GetOptions().GetEnterKeyAction() != 1);
    if (bMenu)
        (void)ShowEntryMenu(m_nSelection);
    else
        (void)ActivateEntry(m_nSelection);
    return 1;
}

int CDivantaMenuList::OnClick(POINT pt)
{
    // A click during a flick only stops it.
    if (m_motion.IsMoving()) {
        m_motion.StopFlick();
        return 1;
    }
    if (ShowsScrollBar())
        if (const int nScrolled = OnScrollBar(pt, false); nScrolled >= 0)
            return 1;
    const int nIndex = HitTest(pt);
    if (nIndex < 0)
        return 0;
    (void)GetOwner()->GetScreens().Activate(this);
    const bool bActivates = m_bClickActivates;
    m_bClickActivates = true;
    if (SetSelection(nIndex) || !bActivates)
        return 1;
    return OnActivate();
}

int CDivantaMenuList::OnContextMenu(int nParam)
{
    if (nParam == -1)
        return m_nSelection >= 0 ? (ShowEntryMenu(m_nSelection), 1) : 0;
    const int nIndex = HitTest(PointFromParam(nParam));
    if (nIndex < 0)
        return 0;
    (void)SetSelection(nIndex);
    (void)ShowEntryMenu(nIndex);
    return 1;
}

int CDivantaMenuList::OnWheel(int nSteps)
{
    if (nSteps == 0 || m_aEntries.empty())
        return 0;
    return ScrollTo(m_nFirstShown + (nSteps > 0 ? -1 : 1));
}

int CDivantaMenuList::ScrollTo(int nFirst)
{
    const int nShown = GetRowsShown();
    nFirst = std::clamp(nFirst, 0, std::max(0, int(m_aEntries.size()) - nShown));
    if (nFirst == m_nFirstShown)
        return 0;
    m_nFirstShown = nFirst;
    m_nSelection = std::clamp(m_nSelection, m_nFirstShown, m_nFirstShown + nShown - 1);
    Invalidate();
    return 1;
}

int CDivantaMenuList::GetRowPitch() const
{
    return std::max(1, GetRowHeight() + GetOwner()->GetLayout().GetListSpacing());
}

int CDivantaMenuList::OnDrag(int nAction, POINT pt)
{
    if (nAction == eDivantaActionDragStart) {
        m_bBarDrag = ShowsScrollBar() && GetScrollBar().HitTest(pt) >= 0;
        m_motion.SetRange(double(std::max(0, int(m_aEntries.size()) - GetRowsShown()) * GetRowPitch()));
        if (!m_bBarDrag)
            m_motion.StartDrag(pt.y, double(m_nFirstShown * GetRowPitch()));
        return 1;
    }
    if (nAction == eDivantaActionDragEnd) {
        m_motion.EndDrag();
        m_bBarDrag = false;
        return 1;
    }
    if (!m_motion.IsDragging())
        return ShowsScrollBar() && OnScrollBar(pt, true) >= 0 ? 1 : 0;
    (void)m_motion.DragTo(pt.y);
    ShowMotionOffset();
    m_frameTime.Restart();
    return 1;
}

void CDivantaMenuList::ShowMotionOffset()
{
    (void)ScrollTo(int(std::lround(m_motion.GetOffset() / double(GetRowPitch()))));
}

void CDivantaMenuList::OnFrame()
{
    const double dSeconds = std::min(0.1, m_frameTime.ElapsedMs(true) / 1000.0);
    if (!m_motion.IsMoving())
        return;
    (void)m_motion.Step(dSeconds);
    ShowMotionOffset();
}

int CDivantaMenuList::OnScrollBar(POINT pt, bool bDrag)
{
    const CDivantaScrollBar& bar = GetScrollBar();
    const int nPart = bar.HitTest(pt);
    if (nPart < 0)
        return -1;
    const int nRows = GetRowsShown();
    if (!bDrag && nPart == eDivantaScrollUp)
        return ScrollTo(m_nFirstShown - nRows);
    if (!bDrag && nPart == eDivantaScrollDown)
        return ScrollTo(m_nFirstShown + nRows);
    const int nRange = std::max(0, int(m_aEntries.size()) - nRows);
    return ScrollTo(int(std::lround(bar.FractionAt(pt.y) * double(nRange))));
}

int CDivantaMenuList::OnTypedKey(int nKey)
{
    if (nKey >= kNumpad0 && nKey <= kNumpad0 + 9)
        nKey = nKey - kNumpad0 + '0';
    const uint64_t nSince = m_typing.ElapsedMs();
    if (nKey == '0')
        return SetSelection(int(m_aEntries.size()) - 1), 1;
    if (nKey == '1') {
        m_strTyped.Empty();
        return SetSelection(0), 1;
    }
    if (nKey >= '2' && nKey <= '9') {
        const char16_t* pszLetters = kKeypadLetters[nKey - '2'];
        if (nSince > kKeypadResetMs)
            m_strTyped.Empty();
        const CWString strLetters(pszLetters);
        const int nLength = m_strTyped.GetLength();
        const int nAt = nLength > 0 ? strLetters.Find(m_strTyped[nLength - 1]) : -1;
        if (nSince < kKeypadCycleMs && nKey == m_nLastTypedKey && nAt >= 0) {
            const char16_t chNext = strLetters[(nAt + 1) % strLetters.GetLength()];
            m_strTyped = m_strTyped.Left(nLength - 1);
            m_strTyped += chNext;
        } else {
            m_strTyped += strLetters[0];
        }
    } else if (nKey >= 'A' && nKey <= 'Z') {
        if (nSince > kLetterResetMs)
            m_strTyped.Empty();
        m_strTyped += char16_t(nKey - 'A' + 'a');
    } else {
        return 0;
    }
    m_nLastTypedKey = nKey;
    m_typing.Restart();
    return SelectTyped();
}

int CDivantaMenuList::SelectTyped()
{
    const int nCount = int(m_aEntries.size());
    for (int i = 0; i < nCount; ++i) {
        const int nIndex = (std::max(m_nSelection, 0) + i) % nCount;
        CWString strText = m_aEntries[size_t(nIndex)].GetText();
        strText.MakeLower();
        if (strText.Left(m_strTyped.GetLength()) == m_strTyped) {
            (void)SetSelection(nIndex);
            return 1;
        }
    }
    return 1;
}

int CDivantaMenuList::HitTest(POINT pt) const
{
    const SRowPlace rows = PlaceRows();
    const VXRect& rc = rows.rc;
    if (pt.x < rc.left || pt.x >= rc.right || pt.y < rc.top || pt.y >= rc.bottom)
        return -1;
    const int nRow = (pt.y - rc.top) / rows.nPitch;
    const int nIndex = m_nFirstShown + nRow;
    if (nRow >= rows.nShown || nIndex >= int(m_aEntries.size()))
        return -1;
    // Not in the gap below the row.
    return pt.y < RowRectIn(rows, nRow).bottom ? nIndex : -1;
}

int CDivantaMenuList::ActivateEntry(int nIndex)
{
    if (nIndex < 0 || nIndex >= int(m_aEntries.size()))
        return 0;
    const CDivantaEntry entry = m_aEntries[size_t(nIndex)];
    CDivantaState& state = GetDivantaState();
    GetOwner()->PlaySound(eDivantaSoundEnter);
    if (entry.m_nKind == eDivantaEntrySearch)
        return state.OpenSearch();
    if (entry.m_nKind == eDivantaEntryPlugin) {
        // The plug-in's own screen: the layout tells the plug-in where it is shown.
        CWStringArray astrPath;
        astrPath.Add(entry.m_strText);
        (void)state.PushLevel();
        (void)state.GetCurrent().SetPath(eDivantaItemPlugin, astrPath);
        state.GetCurrent().SetPluginIndex(entry.m_nValue);
        return state.Redraw(0, 1, 1);
    }
    if (entry.m_nKind == eDivantaEntryAction || entry.m_nKind == eDivantaEntryControls ||
        entry.m_nKind == eDivantaEntryCommand) {
        (void)DivantaExecuteItem(state, entry, GetItemRect(nIndex), false, true, false);
        return 0;
    }
    if (!(entry.m_nFlags & kDivantaEntryOpensLevel))
        return ShowEntryMenu(nIndex);
    const VXRect rcItem = GetItemRect(nIndex);
    (void)state.PushLevel();
    (void)RemoveAll(u"Explode Selection");
    (void)DivantaExecuteItem(state, entry, rcItem, false, false, true);
    return 1;
}

int CDivantaMenuList::ShowEntryMenu(int nIndex)
{
    if (nIndex < 0 || nIndex >= int(m_aEntries.size()))
        return 0;
    if (m_spDetails) {
        // The file menu of the details screen takes the focus.
        (void)m_spDetails->Show(nullptr, nullptr, 1);
        (void)m_spDetails->GetFileMenu().ActivateScreen();
        Invalidate();
        return 0;
    }
    VXRect rc = GetItemRect(nIndex);
    POINT pt{(rc.left + rc.right) / 2, rc.bottom};
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::ClientToScreen(pWindow->GetHwnd(), &pt);
    CDivantaEntryMenuHost host(*this, nIndex);
    host.Show(pt.x, pt.y);
    // The keys come back to the interface when the menu closes.
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow(); pWindow && ::IsWindow(pWindow->GetHwnd())) {
        ForceForegroundWindow(::GetAncestor(pWindow->GetHwnd(), GA_ROOT));
        (void)::SetFocus(pWindow->GetHwnd());
    }
    Invalidate();
    return 0;
}

int CDivantaMenuList::CollectFiles(CMediaInfoArray& files, bool bAll) const
{
    files.Clear();
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    const bool bFromHere = item.GetKind() == eDivantaItemFiles || item.IsTelevisionItem();
    const bool bSelectionCounts = (IsActive() || (m_spDetails && m_spDetails->IsExpanded())) && m_nSelection >= 0;
    const bool bMarks = !IsNothingMarked();
    // A file that two entries stand for is taken once; two playing-list positions are two entries.
    std::set<int> setKeys;
    for (int i = 0; i < int(m_aEntries.size()); ++i) {
        const CDivantaEntry& entry = m_aEntries[size_t(i)];
        const bool bTaken = bMarks ? (entry.m_nFlags & kDivantaEntryMarked) != 0
                                   : (!bSelectionCounts || (bAll && bFromHere) || i == m_nSelection);
        if (!bTaken)
            continue;
        CMediaInfoArray own(files.GetDatabase());
        GetEntryFiles(own, entry);
        const int nBefore = files.GetCount();
        for (int n = 0; n < own.GetCount(); ++n) {
            if (!setKeys.insert(own.GetKeyAt(n)).second && entry.m_nKind != eDivantaEntryPlayingPosition)
                continue;
            files.CopyEntry(own, n);
            files.SetFilePropertyAt(files.GetCount() - 1, kDivantaEntryNumberProperty, IntToText(entry.m_nValue));
        }
        if (bSelectionCounts && bFromHere && i == m_nSelection)
            files.SetCurrent(nBefore + std::max(own.GetCurrent(), 0));
    }
    return files.GetCount() > 0 ? 1 : 0;
}

int CDivantaMenuList::PlayOrAddFiles(bool bAdd, bool bShuffle, int nStart)
{
    CPlayerZone* pZone = CurrentDivantaZone();
    if (GetDivantaCurrentItem().IsPlayingNowView()) {
        if (m_nSelection < 0 || m_aEntries[size_t(m_nSelection)].m_nKind != eDivantaEntryPlayingPosition)
            return 0;
        (void)SendHVCommandArgs(kHVCPlayPlayingNowIndex, m_aEntries[size_t(m_nSelection)].m_nValue);
        return 1;
    }
    CMediaInfoArray files(GetHVDB());
    if (!CollectFiles(files, !bAdd) || !pZone)
        return 0;
    if (bShuffle)
        files.Shuffle(u"Artist");
    CLogScope scope(eLogGeneral, u"CDivantaMenuList::PlayOrAddFiles");
    scope.Log(bAdd ? u"Adding %d files from '%s'" : u"Playing %d files from '%s'", files.GetCount(),
              files.GetFieldByNameAt(std::max(files.GetCurrent(), 0), u"Name"));
    CPlayRequest request(files, bAdd ? kInsertAppend : kInsertReplace);
    request.StartPlayback = bAdd ? 0 : (nStart == 0 ? 1 : nStart);
    pZone->PlayFiles(request);
    return 1;
}

int CDivantaMenuList::SetMarked(int nIndex, bool bMarked)
{
    if (nIndex < 0 || nIndex >= int(m_aEntries.size()) || !m_aEntries[size_t(nIndex)].IsMarkable())
        return 0;
    uint32_t& nFlags = m_aEntries[size_t(nIndex)].m_nFlags;
    const uint32_t nOld = nFlags;
    nFlags = bMarked ? (nFlags | kDivantaEntryMarked) : (nFlags & ~kDivantaEntryMarked);
    if (nFlags != nOld)
        Invalidate();
    return nFlags != nOld ? 1 : 0;
}

void CDivantaMenuList::MarkAll()
{
    for (int i = 0; i < int(m_aEntries.size()); ++i)
        if (m_aEntries[size_t(i)].m_nKind != eDivantaEntryPlayingPosition)
            (void)SetMarked(i, true);
}

void CDivantaMenuList::UnmarkAll()
{
    for (int i = 0; i < int(m_aEntries.size()); ++i)
        (void)SetMarked(i, false);
}

int CDivantaMenuList::IsNothingMarked() const
{
    return std::none_of(m_aEntries.begin(), m_aEntries.end(),
                        [](const CDivantaEntry& entry) { return (entry.m_nFlags & kDivantaEntryMarked) != 0; })
               ? 1
               : 0;
}

CWString CDivantaMenuList::GetPageText() const
{
    const int nCount = int(m_aEntries.size());
    if (nCount == 0)
        return CWString::FormatNew(u"%d-%d of %d", 0, 0, 0);
    const int nLast = std::min(nCount, m_nFirstShown + GetRowsShown());
    return CWString::FormatNew(u"%d-%d of %d", m_nFirstShown + 1, nLast, nCount);
}

void CDivantaMenuList::Invalidate() const
{
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
}

void CDivantaMenuList::DrawSelectedSummary(HDC hdc, const RECT& rcText, const CWString& strCaption) const
{
    // The summary takes the band right of the caption, 16 pixels on, when it fits there.
    RECT rcCaption = rcText;
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strCaption.GetString()), -1, &rcCaption,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    RECT rcArea = rcText;
    rcArea.left = rcCaption.right + kSummaryGap;
    const CWString strShown = FitDivantaSummary(hdc, m_strSelectedSummary, int(rcArea.right - rcArea.left));
    if (strShown.IsEmpty())
        return;
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strShown.GetString()), -1, &rcArea,
                    DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void CDivantaMenuList::DrawRow(HDC hdc, int nIndex, const VXRect& rcItem)
{
    CDivantaTheme& theme = *GetOwner();
    const RECT rc = rcItem.ToRECT();
    (void)theme.DrawSkinItem(hdc, theme.GetSkin().GetList().background, rc,
                             nIndex == m_nSelection && IsActive() ? 1 : 0);
    DrawRowCaption(hdc, nIndex, rc);
}

int CDivantaMenuList::RemoveAll(const CWString& strTransition)
{
    const int nLast = std::min(int(m_aEntries.size()), m_nFirstShown + GetRowsShown());
    for (int i = m_nFirstShown; i < nLast; ++i) {
        EDivantaRowEffect eEffect = eDivantaRowFadeOut;
        double dMs = 0.0;
        const VXRect rcItem = GetItemRect(i);
        if (rcItem.IsRectEmpty() ||
            !CDivantaRowTransition::EffectsFor(strTransition, i == m_nSelection, &eEffect, &dMs))
            continue;
        // The row as it is drawn now, on a clear picture of its own.
        auto spPicture = std::make_unique<VXPaintImage>();
        if (!spPicture->SetSize(rcItem.Width(), rcItem.Height()))
            continue;
        spPicture->Clear();
        HGDIOBJ hOldFont = SelectObject(spPicture->GetDC(), GetOwner()->GetLayout().GetFont(kDivantaMediumFont));
        (void)SetBkMode(spPicture->GetDC(), TRANSPARENT);
        DrawRow(spPicture->GetDC(), i, VXRect(0, 0, rcItem.Width(), rcItem.Height()));
        (void)SelectObject(spPicture->GetDC(), hOldFont);
        m_transition.Add(std::move(spPicture), rcItem, eEffect, dMs);
    }
    m_aEntries.clear();
    m_nFirstShown = 0;
    m_motion.StopFlick();
    Invalidate();
    return 1;
}

void CDivantaMenuList::StartFlip()
{
    m_spLeaving = m_aEntries.empty() || GetRect().IsRectEmpty() ? nullptr : PaintRows();
    m_rcLeaving = GetRect();
    m_leaving.Restart();
    m_bFlyingIn = true;
    m_flyingIn.Restart();
    // The new level's highlight starts on its row.
    m_rcHighlightTo = VXRect();
}

VXRect CDivantaMenuList::MoveHighlight()
{
    const VXRect rcTarget = IsActive() ? GetItemRect(m_nSelection) : VXRect();
    if (rcTarget != m_rcHighlightTo) {
        m_rcHighlightFrom = m_rcHighlightTo.IsRectEmpty() || rcTarget.IsRectEmpty() ? rcTarget : m_rcHighlight;
        m_rcHighlightTo = rcTarget;
        m_highlightMove.Restart();
    }
    m_rcHighlight = ApproachDivantaRect(m_rcHighlightFrom, m_rcHighlightTo, m_highlightMove.ElapsedMs());
    return m_rcHighlight;
}

std::shared_ptr<VXPaintImage> CDivantaMenuList::PaintRows()
{
    const VXRect& rc = GetRect();
    auto spPicture = std::make_shared<VXPaintImage>();
    if (!spPicture->SetSize(rc.Width(), rc.Height()))
        return nullptr;
    spPicture->Clear();
    (void)SetViewportOrgEx(spPicture->GetDC(), -rc.left, -rc.top, nullptr);
    DrawRows(spPicture->GetDC());
    (void)SetViewportOrgEx(spPicture->GetDC(), 0, 0, nullptr);
    return spPicture;
}

void CDivantaMenuList::DrawFlight(HDC hdc)
{
    if (m_spLeaving) {
        const SDivantaFlipLook look = GetDivantaFlipOutLook(m_leaving.ElapsedMs());
        if (look.bDone)
            m_spLeaving.reset();
        else
            BlendDivantaPicture(hdc, *m_spLeaving, m_rcLeaving, look.dOpacity, look.dScale);
    }
    if (GetRect().IsRectEmpty() || m_aEntries.empty())
        return;
    const SDivantaFlipLook look = GetDivantaFlipInLook(m_flyingIn.ElapsedMs());
    m_bFlyingIn = !look.bDone;
    if (!m_bFlyingIn) {
        DrawRows(hdc);
        return;
    }
    if (const std::shared_ptr<VXPaintImage> spRows = PaintRows())
        BlendDivantaPicture(hdc, *spRows, GetRect(), look.dOpacity, look.dScale);
}

void CDivantaMenuList::Draw(HDC hdc)
{
    if (m_spDetails)
        m_spDetails->Draw(hdc);
    if (m_transition.IsRunning())
        m_transition.Draw(hdc);
    if (m_bFlyingIn || m_spLeaving)
        DrawFlight(hdc);
    else if (!GetRect().IsRectEmpty() && !m_aEntries.empty())
        DrawRows(hdc);
}

const std::vector<int>& CDivantaMenuList::GetPreviewFiles(int nIndex)
{
    if (const auto it = m_mapPreviews.find(nIndex); it != m_mapPreviews.end())
        return it->second;
    std::vector<int> anKeys;
    const bool bHome = GetDivantaCurrentItem().GetPath().IsEmpty();
    if (!bHome && nIndex >= 0 && nIndex < int(m_aEntries.size())) {
        CMediaInfoArray files(GetHVDB());
        if (files.GetDatabase()) {
            CollectEntryFiles(files, m_aEntries[size_t(nIndex)]);
            // One file per album, at most 64 albums.
            (void)files.RemoveDuplicates(true, u"Album", 1, kMaxPreviewFiles);
            for (int i = 0; i < files.GetCount(); ++i)
                anKeys.push_back(files.GetKeyAt(i));
        }
        LogLine(eLogGeneral, u"CDivantaMenuList::GetPreviewFiles", u"The preview of '%s' shows %d files",
                m_aEntries[size_t(nIndex)].GetText(), int(anKeys.size()));
    }
    return m_mapPreviews.emplace(nIndex, std::move(anKeys)).first->second;
}

void CDivantaMenuList::CollectEntryFiles(CMediaInfoArray& files, const CDivantaEntry& entry) const
{
    if (entry.m_nKind != eDivantaEntryView) {
        GetEntryFiles(files, entry);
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
    if (!m_spThumbnails && GetHVDB()) {
        CDivantaWnd* pWindow = GetOwner()->GetWindow();
        m_spThumbnails = std::make_unique<CThumbnailCache>(GetHVDB(), pWindow ? pWindow->GetHwnd() : nullptr);
    }
    return m_spThumbnails.get();
}

RECT CDivantaMenuList::CaptionBand(HDC hdc, const RECT& rcWork, const CWString& strCaption, bool bSelected) const
{
    CDivantaLayout& layout = GetOwner()->GetLayout();
    const int nText = layout.GetTextHeight(kDivantaMediumFont);
    // The selected entry's caption takes the top line, the others' a band on the left.
    if (bSelected)
        return RECT{rcWork.left, rcWork.top, rcWork.right, std::min(rcWork.bottom, rcWork.top + nText)};
    RECT rcMeasure{0, 0, 0, 0};
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strCaption.GetString()), -1, &rcMeasure,
                    DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    const int nWork = int(rcWork.right - rcWork.left);
    const int nLeast = int(std::lround(1.3 * layout.m_fReferenceTileWidth));
    const int nBand = std::max(nLeast, std::min(nWork * 3 / 4, int(rcMeasure.right - rcMeasure.left) + nText + 8));
    return RECT{rcWork.left, rcWork.top, std::min(rcWork.right, rcWork.left + nBand), rcWork.bottom};
}

void CDivantaMenuList::DrawPreview(HDC hdc, int nIndex, const RECT& rcWork, const RECT& rcCaption, bool bSelected)
{
    RECT rcPreview = rcWork;
    if (bSelected)
        rcPreview.top = rcCaption.bottom + kPreviewGap;
    else
        rcPreview.left = rcCaption.right + kPreviewInset;
    const int nSide = int(rcPreview.bottom - rcPreview.top);
    if (nSide <= 0 || rcPreview.right - rcPreview.left < nSide)
        return;
    const int nColumns = std::max(1, int(std::lround(double(rcPreview.right - rcPreview.left) / nSide)));
    const std::vector<int>& anFiles = GetPreviewFiles(nIndex);
    const SDivantaSkinList& list = GetOwner()->GetSkin().GetList();
    if (anFiles.empty()) {
        // At home and for entries without files, the skin's folder picture.
        const RECT rcThumb{rcPreview.right - nSide, rcPreview.top, rcPreview.right, rcPreview.bottom};
        (void)GetOwner()->DrawSkinItem(hdc, list.folderThumb, rcThumb, 0);
        return;
    }
    const int nCount = int(anFiles.size());
    // The selected strip moves on a strip's width every 2 seconds, then starts over.
    if (bSelected && m_previewAdvance.ElapsedMs() > kPreviewAdvanceMs) {
        m_nPreviewStart = m_nPreviewStart + nColumns >= nCount ? 0 : m_nPreviewStart + nColumns;
        m_previewAdvance.Restart();
    }
    const int nStart = bSelected ? m_nPreviewStart : 0;
    const int nShown = std::min(nColumns, nCount - nStart);
    CThumbnailCache* pThumbnails = GetThumbnails();
    for (int c = 0; c < nShown && pThumbnails; ++c) {
        // Aligned to the strip's end.
        const int nLeft = int(rcPreview.right) - (nShown - c) * (nSide + kPreviewGap) + kPreviewGap;
        const VXRect rcThumb(nLeft, rcPreview.top, nLeft + nSide, rcPreview.bottom);
        if (const CVXImage* pImage = pThumbnails->GetThumbnailImageOrPlaceholder(anFiles[size_t(nStart + c)], nIndex,
                                                                                 nullptr, nSide, nSide))
            DrawThumbnailImage(hdc, *pImage, rcThumb, 255, 0);
    }
}

void CDivantaMenuList::DrawRowCaption(HDC hdc, int nIndex, RECT rc)
{
    const SDivantaSkinList& list = GetOwner()->GetSkin().GetList();
    const bool bSelected = nIndex == m_nSelection && IsActive();
    rc.left += list.rcMargins.left + kTextGap;
    rc.top += list.rcMargins.top;
    rc.right -= list.rcMargins.right;
    rc.bottom -= list.rcMargins.bottom;
    if (m_nDisplayMode == kPreviewMode) {
        const HGDIOBJ hFont = GetCurrentObject(hdc, OBJ_FONT);
        const RECT rcWork{rc.left - kTextGap + kPreviewInset, rc.top, rc.right - kPreviewInset, rc.bottom};
        const RECT rcCaption = CaptionBand(hdc, rcWork, m_aEntries[size_t(nIndex)].GetText(), bSelected);
        DrawPreview(hdc, nIndex, rcWork, rcCaption, bSelected);
        (void)SelectObject(hdc, hFont);
        rc = rcCaption;
    }
    (void)SetTextColor(hdc, bSelected ? ToColorRef(list.nSelectedTextColor, RGB(255, 255, 255))
                                      : ToColorRef(list.nTextColor, RGB(216, 232, 240)));
    // A marked entry shows a check before its caption.
    CWString strText = Capitalize(m_aEntries[size_t(nIndex)].GetText(), list.nCapitalization);
    if (m_aEntries[size_t(nIndex)].m_nFlags & kDivantaEntryMarked)
        strText = CWString(kDivantaMarkPrefix) + strText;
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strText.GetString()), -1, &rc,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    if (bSelected)
        DrawSelectedSummary(hdc, rc, strText);
}

void CDivantaMenuList::DrawRows(HDC hdc)
{
    CDivantaTheme& theme = *GetOwner();
    const SDivantaSkinList& list = theme.GetSkin().GetList();
    (void)GetShownRows(m_arcShownRows);
    const int nLast = m_nFirstShown + int(m_arcShownRows.size());
    // The rows' backgrounds, then the highlight where it is on its way, then the captions.
    const VXRect rcHighlight = MoveHighlight();
    const bool bSettled = rcHighlight == m_rcHighlightTo;
    for (int i = m_nFirstShown; i < nLast; ++i) {
        RECT rc = m_arcShownRows[size_t(i - m_nFirstShown)].ToRECT();
        (void)theme.DrawSkinItem(hdc, list.background, rc, bSettled && i == m_nSelection && IsActive() ? 1 : 0);
    }
    if (!bSettled && !rcHighlight.IsRectEmpty())
        (void)theme.DrawSkinItem(hdc, list.background, rcHighlight.ToRECT(), 1);
    HFONT hFont = theme.GetLayout().GetFont(kDivantaMediumFont);
    HGDIOBJ hOldFont = SelectObject(hdc, hFont);
    (void)SetBkMode(hdc, TRANSPARENT);
    for (int i = m_nFirstShown; i < nLast; ++i)
        DrawRowCaption(hdc, i, m_arcShownRows[size_t(i - m_nFirstShown)].ToRECT());
    (void)SelectObject(hdc, hOldFont);
    if (ShowsScrollBar())
        GetScrollBar().Draw(hdc, ToColorRef(list.nTextColor, RGB(216, 232, 240)), CanStep(-1) != 0, CanStep(1) != 0);
}
