#include "ui/fullscreen/DivantaMenuList.h"

#include <algorithm>
#include <set>

#include "app/core/HVCore.h"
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
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaLayout.h"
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
        BuildDefaultRootEntries(m_aEntries, &GetOwner()->GetPluginList());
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
                                kDivantaEntryOpensLevel, 0, strAlbum);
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

VXRect CDivantaMenuList::GetItemRect(int nIndex) const
{
    const int nRow = nIndex - m_nFirstShown;
    if (nIndex < 0 || nIndex >= int(m_aEntries.size()) || nRow < 0 || nRow >= GetRowsShown())
        return VXRect();
    const VXRect& rc = GetRect();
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

int CDivantaMenuList::HandleAction(int nAction, int /*nParam*/)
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
        return m_nSelection >= 0 ? ActivateEntry(m_nSelection) : 1;
    default:
        return 0;
    }
}

int CDivantaMenuList::ActivateEntry(int nIndex)
{
    if (nIndex < 0 || nIndex >= int(m_aEntries.size()))
        return 0;
    const CDivantaEntry entry = m_aEntries[size_t(nIndex)];
    CDivantaState& state = GetDivantaState();
    CDivantaMenuItem& item = state.GetCurrent();
    GetOwner()->PlaySound(eDivantaSoundEnter);
    switch (entry.m_nKind) {
    case eDivantaEntryFile:
        return PlayOrAddFiles(false);
    case eDivantaEntryAction:
        if (entry.m_strText == CWString(kDivantaExitValue) && GetOwner()->GetWindow())
            return GetOwner()->GetWindow()->ExecuteMenuAction(0, -999);
        return 0;
    case eDivantaEntryView:
        if (item.GetPath().IsEmpty()) {
            // A root view: the library's views of a media type sit under the library.
            CWStringArray astrPath;
            for (const SLibraryMediaType& type : kLibraryMediaTypes)
                if (entry.m_strName == GetProductText(type.nProductText))
                    astrPath.Add(GetProductText(kDivantaLibraryText));
            astrPath.Add(entry.m_strName);
            return state.NavigateTo(CWString(u"No Change"), astrPath);
        }
        if (entry.m_nFlags & kDivantaEntryOpensLevel) {
            CWStringArray astrPath = item.GetPath();
            astrPath.Add(entry.m_strName);
            (void)state.PushLevel();
            (void)state.GetCurrent().SetFiles(astrPath, astrPath);
            state.GetCurrent().SetValue(entry.m_strText);
            return state.Redraw(0, 1, 1);
        }
        return 0;
    case eDivantaEntrySearch:
        return state.OpenSearch();
    case eDivantaEntryPlugin: {
        // The plug-in's own screen: the layout tells the plug-in where it is shown.
        CWStringArray astrPath;
        astrPath.Add(entry.m_strText);
        (void)state.PushLevel();
        (void)state.GetCurrent().SetPath(eDivantaItemPlugin, astrPath);
        state.GetCurrent().SetPluginIndex(entry.m_nValue);
        return state.Redraw(0, 1, 1);
    }
    default:
        // Plug-ins, programs and commands come with their parts.
        return 0;
    }
}

int CDivantaMenuList::PlayOrAddFiles(bool bAdd)
{
    CMediaInfoArray files(GetHVDB());
    if (GetDivantaCurrentItem().GetKind() == eDivantaItemFiles) {
        CollectLevelFiles(files);
        if (m_nSelection >= 0) {
            const int nAt = files.FindKey(m_aEntries[size_t(m_nSelection)].m_nValue);
            files.SetCurrent(nAt >= 0 ? nAt : 0);
        }
    } else if (m_nSelection >= 0) {
        GetEntryFiles(files, m_aEntries[size_t(m_nSelection)]);
    }
    CPlayerZone* pZone = CurrentDivantaZone();
    if (files.GetCount() == 0 || !pZone)
        return 0;
    CLogScope scope(eLogGeneral, u"CDivantaMenuList::PlayOrAddFiles");
    scope.Log(bAdd ? u"Adding %d files from '%s'" : u"Playing %d files from '%s'", files.GetCount(),
              files.GetFieldByNameAt(std::max(files.GetCurrent(), 0), u"Name"));
    CPlayRequest request(files, bAdd ? kInsertAppend : kInsertReplace);
    request.StartPlayback = bAdd ? 0 : 1;
    pZone->PlayFiles(request);
    return 1;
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
        const CWString strText = Capitalize(m_aEntries[size_t(i)].GetText(), list.nCapitalization);
        (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strText.GetString()), -1, &rc,
                        DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    (void)SelectObject(hdc, hOldFont);
}
