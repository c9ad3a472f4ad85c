#include "ui/fullscreen/DivantaMenuList.h"

#include <algorithm>
#include <set>

#include "app/core/HVCore.h"
#include "core/NumberText.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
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
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaEntryMenu.h"
#include "ui/fullscreen/DivantaExecute.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"

namespace {

constexpr int kTextGap = 8;

struct SLibraryMediaType {
    int nProductText;
    const char16_t* pszMediaType;
};
constexpr SLibraryMediaType kLibraryMediaTypes[] = {
    {kDivantaAudioText, u"Audio"},
    {kDivantaImagesText, u"Image"},
    {kDivantaVideoText, u"Video"},
};

CPlayerZone* CurrentDivantaZone()
{
    CHVPlayerCore* pPlayer = GetPlayerCore();
    return pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
}

void SearchMediaType(CMediaInfoArray& files, const CWString& strMediaType)
{
    // The type is one of our own words, never the user's text.
    (void)GetSearchResults(files.GetDatabase(), CWString::FormatNew(u"[Media Type]=[%s]", strMediaType), &files, false,
                           nullptr, true, 1, nullptr);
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

int CDivantaMenuList::Layout(const VXRect& rc)
{
    (void)SetRect(rc);
    if (rc.IsRectEmpty()) {
        m_aEntries.clear();
        m_nSelection = -1;
        return 1;
    }
    return Fill();
}

int CDivantaMenuList::Fill()
{
    m_aEntries.clear();
    m_nFirstShown = 0;
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    if (item.GetKind() == eDivantaItemFiles)
        FillFiles();
    else if (item.GetKind() == eDivantaItemSearch)
        FillSearchAlbums(item.GetCaption(0));
    else if (item.GetPath().IsEmpty())
        (void)GetOwner()->GetOptions().BuildHomeEntries(*GetOwner(), m_aEntries);
    else if (const CWString strMediaType = GetLibraryMediaType(); strMediaType.IsNotEmpty())
        FillAlbums(strMediaType);
    m_nSelection = m_aEntries.empty() ? -1 : 0;
    Invalidate();
    return 1;
}

CWString CDivantaMenuList::GetLibraryMediaType() const
{
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    if (!item.IsLibraryView() || item.GetPath().GetCount() < 2)
        return CWString();
    for (const SLibraryMediaType& type : kLibraryMediaTypes)
        if (item.GetPath()[1] == GetProductText(type.nProductText))
            return CWString(type.pszMediaType);
    return CWString();
}

void CDivantaMenuList::FillAlbums(const CWString& strMediaType)
{
    CMediaInfoArray files(GetHVDB());
    if (!files.GetDatabase())
        return;
    SearchMediaType(files, strMediaType);
    AddAlbumEntries(files);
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
    // A file level's path is the library view's path and the album.
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    const CWStringArray& astrPath = item.GetPath();
    if (!files.GetDatabase() || astrPath.GetCount() < 3)
        return;
    CWString strMediaType;
    for (const SLibraryMediaType& type : kLibraryMediaTypes)
        if (astrPath[1] == GetProductText(type.nProductText))
            strMediaType = type.pszMediaType;
    if (strMediaType.IsEmpty())
        return;
    CMediaInfoArray all(files.GetDatabase());
    SearchMediaType(all, strMediaType);
    const CWString& strAlbum = item.GetValue();
    for (int i = 0; i < all.GetCount(); ++i)
        if (all.GetFieldByNameAt(i, u"Album") == strAlbum)
            files.CopyEntry(all, i);
    files.SortByText(u"[Disc #],[Track #],[Name]", false);
}

void CDivantaMenuList::FillFiles()
{
    CMediaInfoArray files(GetHVDB());
    CollectLevelFiles(files);
    for (int i = 0; i < files.GetCount(); ++i)
        if (files.GetFileAt(i))
            m_aEntries.emplace_back(eDivantaEntryFile, files.GetFieldByNameAt(i, u"Name"), 0, files.GetKeyAt(i),
                                    CWString());
}

int CDivantaMenuList::GetRowHeight() const
{
    const RECT& rcMargins = GetOwner()->GetSkin().GetList().rcMargins;
    return GetOwner()->GetLayout().GetTextHeight(kDivantaMediumFont) + int(rcMargins.top + rcMargins.bottom);
}

int CDivantaMenuList::GetRowsShown() const
{
    const int nRow = GetRowHeight() + GetOwner()->GetLayout().GetListSpacing();
    return nRow > 0 ? std::max(1, (GetHeight() + GetOwner()->GetLayout().GetListSpacing()) / nRow) : 1;
}

bool CDivantaMenuList::ShowsScrollBar() const
{
    return GetOwner()->GetOptions().GetShowScrollbars() && int(m_aEntries.size()) > GetRowsShown();
}

VXRect CDivantaMenuList::GetRowsRect() const
{
    VXRect rc = GetRect();
    if (ShowsScrollBar())
        rc.right = std::max(rc.left, rc.right - GetScrollBar().GetArea().Width() - kTextGap);
    return rc;
}

const CDivantaScrollBar& CDivantaMenuList::GetScrollBar() const
{
    const VXRect& rc = GetRect();
    const RECT rcClient = GetOwner()->GetLayoutRect(u"Client");
    const int nThickness = std::max(
        1, CDivantaScrollBar::GetThickness(rcClient.right - rcClient.left, GetOwner()->GetOptions().GetSize()));
    m_scrollBar.Place(VXRect(rc.right - nThickness, rc.top, rc.right, rc.bottom), nThickness, GetScrollFraction());
    return m_scrollBar;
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
    const VXRect rc = GetRowsRect();
    const int nTop = rc.top + nRow * (GetRowHeight() + GetOwner()->GetLayout().GetListSpacing());
    return VXRect(rc.left, nTop, rc.right, std::min(rc.bottom, nTop + GetRowHeight()));
}

int CDivantaMenuList::SetSelection(int nIndex)
{
    if (m_aEntries.empty())
        return 0;
    nIndex = std::clamp(nIndex, 0, int(m_aEntries.size()) - 1);
    if (nIndex == m_nSelection)
        return 0;
    m_nSelection = nIndex;
    const int nShown = GetRowsShown();
    if (m_nSelection < m_nFirstShown)
        m_nFirstShown = m_nSelection;
    else if (m_nSelection >= m_nFirstShown + nShown)
        m_nFirstShown = m_nSelection - nShown + 1;
    GetOwner()->PlaySound(eDivantaSoundSelect);
    Invalidate();
    return 1;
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
        Invalidate();
        return 1;
    }
    case eDivantaActionDrag:
        return ShowsScrollBar() && OnScrollBar(PointFromParam(nParam), true) >= 0 ? 1 : 0;
    case eDivantaActionHover:
        // Hovering selects once a click has switched it on.
        if (const int nIndex = HitTest(PointFromParam(nParam)); nIndex >= 0 && m_bClickActivates)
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
    const int nLast = std::min(int(m_aEntries.size()), m_nFirstShown + GetRowsShown());
    for (int i = m_nFirstShown; i < nLast; ++i) {
        const VXRect rc = GetItemRect(i);
        if (VXRect::PtInRect(&rc, pt.x, pt.y))
            return i;
    }
    return -1;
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
    (void)state.PushLevel();
    (void)DivantaExecuteItem(state, entry, GetItemRect(nIndex), false, false, true);
    return 1;
}

int CDivantaMenuList::ShowEntryMenu(int nIndex)
{
    if (nIndex < 0 || nIndex >= int(m_aEntries.size()))
        return 0;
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
    const bool bSelectionCounts = IsActive() && m_nSelection >= 0;
    const bool bMarks = !IsNothingMarked();
    // A file that two entries stand for is taken once.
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
            if (!setKeys.insert(own.GetKeyAt(n)).second)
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

void CDivantaMenuList::Draw(HDC hdc)
{
    if (GetRect().IsRectEmpty() || m_aEntries.empty())
        return;
    CDivantaTheme& theme = *GetOwner();
    const SDivantaSkinList& list = theme.GetSkin().GetList();
    HFONT hFont = theme.GetLayout().GetFont(kDivantaMediumFont);
    HGDIOBJ hOldFont = SelectObject(hdc, hFont);
    (void)SetBkMode(hdc, TRANSPARENT);
    const int nLast = std::min(int(m_aEntries.size()), m_nFirstShown + GetRowsShown());
    for (int i = m_nFirstShown; i < nLast; ++i) {
        const VXRect rcItem = GetItemRect(i);
        const bool bSelected = i == m_nSelection && IsActive();
        RECT rc = rcItem.ToRECT();
        (void)theme.DrawSkinItem(hdc, list.background, rc, bSelected ? 1 : 0);
        rc.left += list.rcMargins.left + kTextGap;
        rc.top += list.rcMargins.top;
        rc.right -= list.rcMargins.right;
        rc.bottom -= list.rcMargins.bottom;
        (void)SetTextColor(hdc, bSelected ? ToColorRef(list.nSelectedTextColor, RGB(255, 255, 255))
                                          : ToColorRef(list.nTextColor, RGB(216, 232, 240)));
        // A marked entry shows a check before its caption.
        CWString strText = Capitalize(m_aEntries[size_t(i)].GetText(), list.nCapitalization);
        if (m_aEntries[size_t(i)].m_nFlags & kDivantaEntryMarked)
            strText = CWString(kDivantaMarkPrefix) + strText;
        (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strText.GetString()), -1, &rc,
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    (void)SelectObject(hdc, hOldFont);
    if (ShowsScrollBar())
        GetScrollBar().Draw(hdc, ToColorRef(list.nTextColor, RGB(216, 232, 240)), CanStep(-1) != 0, CanStep(1) != 0);
}
