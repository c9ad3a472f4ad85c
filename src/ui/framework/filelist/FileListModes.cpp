/*
 * Decides in which mode a file list is shown and sets the list up for it. ApplyListMode reads the
 * stored mode and sizes from the view, settles the mode with ResolveListMode, and for the
 * thumbnail modes measures a common picture shape, computes the tile size and switches presenters
 * on; for the others it takes all that down again. What it prepares is kept in the mode state,
 * created on first use, which drawing and the grouping code read later. Whatever depends on the
 * host program goes through IFileListModeServices, whose neutral versions here serve until others
 * are installed.
 */
#include "ui/framework/filelist/FileListModes.h"

#include <algorithm>
#include <cmath>

#include "core/NumberText.h"
#include "library/expressions/Expression.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/ThumbnailCache.h"
#include "library/storage/MediaFile.h"
#include "platform/gdi/ImageList.h"
#include "platform/window/Paint.h"
#include "platform/window/ThreadQueue.h"
#include "system/modules/IToolsImage.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/ProductInfo.h"
#include "ui/framework/filelist/FileListCells.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListGrouping.h"
#include "ui/framework/filelist/FileListThumbnails.h"
#include "ui/framework/filelist/ThumbnailTiles.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/MenuResult.h"

namespace {

// Not owned: an installed object has to live until it is replaced or set back to null.
IFileListModeServices* g_pModeServices = nullptr;

// The default covers a missing view and an empty property only; any other text goes to
// ParseLeadingInt.
int ModesReadInt(IFileListView* pView, const CWString& strKey, const char16_t* szName, int nDefault)
{
    if (!pView)
        return nDefault;
    const CWString strValue = pView->GetProperty(strKey, szName);
    return strValue.IsEmpty() ? nDefault : ParseLeadingInt(strValue.View());
}

} // namespace

bool IsListModeValid(int nMode, bool bAlbumAllowed)
{
    if (nMode == kFileListModeAlbums)
        return bAlbumAllowed;
    return nMode >= kFileListModeNone && nMode <= kFileListModeThumbnails;
}

// Forced details win over everything, then comes the stored mode, then the default mode. Details
// are also the last resort, when the default is "none" or not allowed. The result is therefore a
// mode that can be shown, not "none".
int ResolveListMode(int nMode, bool bAlbumAllowed, bool bForceDetails, int nDefaultMode)
{
    // A value the program never stores is no step away from a mode: it is "none".
    int nResolved = nMode < kFileListModeNone || nMode > kFileListModeAlbums ? kFileListModeNone : nMode;
    while (!IsListModeValid(nResolved, bAlbumAllowed))
        nResolved = (nResolved + 1) % 4;
    if (bForceDetails)
        return kFileListModeDetails;
    if (nResolved != kFileListModeNone)
        return nResolved;
    if (nDefaultMode == kFileListModeNone || !IsListModeValid(nDefaultMode, bAlbumAllowed))
        return kFileListModeDetails;
    return nDefaultMode;
}

int GetAspectSampleStride(int nFileCount)
{
    // Aims at about 25 samples: 1000 files give a stride of 40, while up to 49 files give 1 and
    // are all looked at. The result must not be 0, since MeasureAspectRatio adds it to its loop
    // counter.
    const int nStride = nFileCount / 25;
    return nStride < 2 ? 1 : nStride;
}

float MedianAspectRatio(std::vector<int>& anRatios)
{
    if (anRatios.empty())
        return 1.0F;
    std::sort(anRatios.begin(), anRatios.end());
    const size_t n = anRatios.size();
    // The middle of the sorted ratios, the upper one for an even count: 4 entries give 3 * 0.5 +
    // 0.5 = 2. So 750, 1000, 1333, 1500 yield 1333, which is 1.333 before the clamp. The caller's
    // vector is left sorted.
    const size_t nIndex = std::min(static_cast<size_t>(static_cast<double>(n - 1) * 0.5 + 0.5), n - 1);
    const float fRatio = static_cast<float>(anRatios[nIndex]) / 1000.0F;
    return std::clamp(fRatio, kMinThumbnailAspect, kMaxThumbnailAspect);
}

SThumbnailTileSize ComputeThumbnailTileSize(int nSizeX, int nSizeY, float fAspect, SIZE sizeSpacing, int nLineHeight,
                                            int nLineCount, int nFitWidth)
{
    SThumbnailTileSize result;
    result.sizeSpacing = sizeSpacing;
    const float fAspectUsed = std::clamp(fAspect > 0.0F ? fAspect : 1.0F, kMinThumbnailAspect, kMaxThumbnailAspect);
    int nX = nSizeX;
    int nY = nSizeY;
    // Fit takes the whole width less one spacing. A height that was given is kept; otherwise it
    // follows from the width and the aspect.
    if (nX == kThumbnailSizeFit) {
        nX = std::max(nFitWidth - static_cast<int>(sizeSpacing.cx), 1);
        if (nY < 1)
            nY = static_cast<int>(static_cast<float>(nX) / fAspectUsed);
    } else if (nY < 1) {
        // Keeps the area of a square of side nX while its shape follows the aspect, so wide and
        // tall pictures look equally large. For 128 and an aspect of 1.5 the root is 156.8, which
        // gives 156 by 104.
        const double dX = std::sqrt(static_cast<double>(nX) * nX * fAspectUsed);
        nX = static_cast<int>(dX);
        nY = static_cast<int>(dX / fAspectUsed);
    }
    result.sizePicture = SIZE{std::max(nX, 1), std::max(nY, 1)};
    result.nTextHeight = nLineHeight * std::max(nLineCount, 0);
    // The text lies under the picture, so it adds to the height only. A picture of 128 by 128 with
    // two lines of 16 and a spacing of 8 by 8 makes a tile of 136 by 168.
    result.sizeTile = SIZE{result.sizePicture.cx + sizeSpacing.cx,
                           result.sizePicture.cy + result.nTextHeight + sizeSpacing.cy};
    return result;
}

CWString PrepareThumbnailText(const CWString& strText, int nMode)
{
    if (nMode != kFileListModeAlbums)
        return strText;
    CWString strResult = strText;
    strResult.Replace(u"[Album]", u"[Name]");
    return strResult;
}

int CountThumbnailTextLines(const CWString& strText)
{
    if (strText.IsEmpty())
        return 0;
    const std::u16string_view sv = strText.View();
    // Counts the lines of the expression's own text, not of its results, so one height can be
    // reserved for all tiles. Two lines with one break give 2, and a break at the end counts as a
    // further line.
    return static_cast<int>(std::count(sv.begin(), sv.end(), u'\n')) + 1;
}

// ---- Neutral services

int IFileListModeServices::GetDefaultListMode(CZNFileListCtrl& /*list*/)
{
    return kFileListModeDetails;
}

bool IFileListModeServices::ParseGrouping(CZNFileListCtrl& /*list*/, const CWString& /*strText*/,
                                          SFileListGrouping& /*grouping*/)
{
    // With false, RebuildItems shows plain rows whatever the grouping text says.
    return false;
}

int IFileListModeServices::GetViewSetting(CZNFileListCtrl& /*list*/, const CWString& /*strName*/, int nDefault)
{
    return nDefault;
}

void IFileListModeServices::SetThumbnailSizeKind(CZNFileListCtrl& /*list*/, int /*nKind*/)
{
}

void IFileListModeServices::DropThumbnails(CZNFileListCtrl& list)
{
    list.Thumbnails().ClearCache();
}

bool IFileListModeServices::GetCachedThumbnailSize(CZNFileListCtrl& list, int nFileKey, SIZE& size)
{
    CThumbnailCache* pCache = GetThumbnailCache(list);
    const CVXImage* pImage = pCache ? pCache->GetThumbnailImage(nFileKey, false, -1, nullptr, false, nullptr, 64, 64)
                                    : nullptr;
    if (!pImage || !pImage->IsValid())
        return false;
    size = SIZE{pImage->GetWidth(), pImage->GetHeight()};
    return true;
}

CThumbnailCache* IFileListModeServices::GetThumbnailCache(CZNFileListCtrl& list)
{
    return list.Thumbnails().GetThumbnailCache();
}

CVXImage* IFileListModeServices::GetThumbnailImage(CZNFileListCtrl& list, int nFileKey, int nUpdateKey, SIZE size,
                                                   bool& bReady)
{
    CThumbnailCache* pCache = GetThumbnailCache(list);
    CVXImage* pImage = pCache ? pCache->GetThumbnailImage(nFileKey, true, nUpdateKey, nullptr, true, nullptr, size.cx,
                                                          size.cy)
                              : nullptr;
    bReady = pImage != nullptr;
    return pImage;
}

CWString IFileListModeServices::GetThumbnailText(CZNFileListCtrl& list, int nRow)
{
    CFileListModeState& state = list.ModeState();
    CMediaFile* pFile = list.GetShownFiles().GetFileAt(nRow);
    // The expression is compiled by ApplyListMode in a thumbnail mode; until that has run the text
    // is empty.
    if (!state.m_spThumbnailText || !pFile)
        return {};
    return state.m_spThumbnailText->Evaluate(pFile, list.GetShownFiles().GetEntryAt(nRow));
}

bool IFileListModeServices::DrawStateOverlay(CZNFileListCtrl& list, HDC hDC, int nRow, const VXRect& rcOverlay)
{
    CCellImage* pOverlay = list.Cells().GetStateOverlay(nRow, list.GetShownFiles().GetFileAt(nRow));
    const HIMAGELIST hFrames = pOverlay ? pOverlay->GetFrames(1) : nullptr;
    if (!hFrames)
        return false;
    ImageList_DrawEx(hFrames, 0, hDC, rcOverlay.left, rcOverlay.top, rcOverlay.Width(), rcOverlay.Height(), CLR_NONE,
                     CLR_NONE, ILD_TRANSPARENT);
    return true;
}

void IFileListModeServices::DrawStackIndicator(CZNFileListCtrl& /*list*/, HDC /*hDC*/, int /*nFileKey*/,
                                               const VXRect& /*rcPicture*/)
{
}

bool IFileListModeServices::HitTestStackIndicator(CZNFileListCtrl& /*list*/, int /*nFileKey*/,
                                                  const VXRect& /*rcPicture*/, VXPoint /*pt*/)
{
    return false;
}

bool IFileListModeServices::ToggleStack(CZNFileListCtrl& /*list*/, int /*nFileKey*/)
{
    return false;
}

void IFileListModeServices::GetBrowseCategories(CZNFileListCtrl& /*list*/, int /*nFileKey*/, CWStringArray& aTexts)
{
    aTexts.RemoveAll();
}

void IFileListModeServices::ApplyBrowseCategory(CZNFileListCtrl& /*list*/, int /*nFileKey*/, int /*nCategory*/)
{
}

int IFileListModeServices::ChooseFromMenu(CZNFileListCtrl& list, const CWStringArray& aTexts, POINT ptScreen)
{
    if (aTexts.GetCount() == 0)
        return -1;
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(&list), nullptr);
    // Ids start at 1 because a result below 1 means that nothing was chosen. Text 0 has id 1, and
    // the return value takes the 1 off again.
    for (int i = 0; i < aTexts.GetCount(); ++i)
        pRoot->AddItem(i + 1, aTexts.GetAt(i), 0);
    VXMenuResult result;
    bool bDestroyed = false;
    menu.Track(result, VXRect(ptScreen.x, ptScreen.y, ptScreen.x, ptScreen.y), &bDestroyed);
    return bDestroyed || result.m_nId < 1 ? -1 : result.m_nId - 1;
}

bool IFileListModeServices::IsDoubleClickPlay(CZNFileListCtrl& /*list*/, int /*nActionIndex*/)
{
    return false;
}

bool IFileListModeServices::GetProductOption(int nOption)
{
    // The leading colons pick the global function; without them the method would call itself.
    return ::GetProductOption(nOption);
}

IFileListModeServices& GetFileListModeServices()
{
    static IFileListModeServices s_neutral;
    return g_pModeServices ? *g_pModeServices : s_neutral;
}

void SetFileListModeServices(IFileListModeServices* pServices)
{
    g_pModeServices = pServices;
}

CFileListModeState::CFileListModeState() = default;
CFileListModeState::~CFileListModeState() = default;

// ---- The list's operations of its modes

CFileListModeState& CZNFileListCtrl::ModeState()
{
    // Created on demand, so callers get a reference without a null test.
    if (!m_spModeState)
        m_spModeState = std::make_shared<CFileListModeState>();
    return *m_spModeState;
}

void CZNFileListCtrl::ApplyListMode(int nMode)
{
    VXItemViewUpdate update(*this);
    IFileListModeServices& services = GetFileListModeServices();
    const CWString& strKey = m_options.GetListKey();
    int nStored = nMode;
    // -1 rereads the mode from the view. Without a view the present mode stays, raised to "none"
    // if it lies below.
    if (nStored == -1)
        nStored = m_pViewInfo ? ModesReadInt(m_pViewInfo, strKey, kModesPropListMode, kFileListModeNone)
                              : std::max(m_nListMode, kFileListModeNone);
    const int nDefault = services.GetDefaultListMode(*this);
    m_nListMode = ResolveListMode(nStored, m_options.m_bAlbumModeAllowed, m_options.m_bForceDetails, nDefault);

    CFileListModeState& state = ModeState();
    const bool bThumbnails = m_nListMode == kFileListModeThumbnails || m_nListMode == kFileListModeAlbums;
    const HWND hWnd = GetHwnd();
    if (!bThumbnails) {
        // Only leaving a thumbnail mode drops the pictures: the details' own thumbnail
        // column keeps them across fills.
        if (presentersEnabled)
            services.DropThumbnails(*this);
        // Cleared only after the test above, which needs the old value to tell that a thumbnail
        // mode is being left.
        presentersEnabled = 0;
        if (hWnd)
            KillTimer(hWnd, kVXListTimerPresenters);
        ReleasePresenters();
        // The window still has the icon style. m_nListMode already holds the new mode, so
        // ApplyStyles does not set that style again.
        if (IsIconMode())
            ApplyStyles();
        MarkDirty(kDirtyLayout);
        return;
    }

    if (!state.m_spTileFactory)
        state.m_spTileFactory = std::make_unique<CThumbnailTileFactory>(*this, m_pViewInfo);
    presenterFactory = state.m_spTileFactory.get();
    presentersEnabled = 1;
    if (hWnd)
        SetTimer(hWnd, kVXListTimerPresenters, kFileListPresenterIntervalMs, nullptr);

    const int nSizeX = ModesReadInt(m_pViewInfo, strKey, kModesPropSizeX, 128);
    const int nSizeY = ModesReadInt(m_pViewInfo, strKey, kModesPropSizeY, 0);
    state.m_sizeSpacing = SIZE{ModesReadInt(m_pViewInfo, strKey, kModesPropSpacingX, 0),
                               ModesReadInt(m_pViewInfo, strKey, kModesPropSpacingY, 0)};
    const CWString strText = PrepareThumbnailText(
        m_pViewInfo ? m_pViewInfo->GetProperty(strKey, kModesPropText) : CWString(), m_nListMode);
    // Compiled again only when the text has changed, since this method also runs on each rebuild
    // and refresh.
    if (!state.m_spThumbnailText || strText != state.m_strThumbnailText)
        state.m_spThumbnailText = std::make_unique<CExpression>(m_pLibrary, strText);
    state.m_strThumbnailText = strText;
    state.m_nThumbnailLines = CountThumbnailTextLines(strText);
    services.SetThumbnailSizeKind(*this, 2);

    // The aspect matters only when the height is left open. With a fixed height the sampling is
    // skipped and the 1.0 has no effect on the size.
    const float fAspect = nSizeY < 1 ? MeasureAspectRatio() : 1.0F;
    const SThumbnailTileSize size = ComputeThumbnailTileSize(nSizeX, nSizeY, fAspect, state.m_sizeSpacing,
                                                             GetLineHeight(), state.m_nThumbnailLines,
                                                             static_cast<int>(GetItemsArea().Width()));
    state.m_sizePicture = size.sizePicture;
    if (!IsIconMode())
        ApplyStyles();
    // The spacing is inside the tile: the tile insets its parts by half of it.
    SetTileSize(size.sizeTile, SIZE{0, 0});
    MarkDirty(kDirtyLayout);
}

float CZNFileListCtrl::MeasureAspectRatio()
{
    CFileListModeState& state = ModeState();
    // 0 stands for "not measured". The result is kept until ClearModeState, including the 1.0 that
    // comes back when no sampled file has a cached picture, so tiles do not change shape as
    // pictures arrive.
    if (state.m_fAspectRatio > 0.0F)
        return state.m_fAspectRatio;
    IFileListModeServices& services = GetFileListModeServices();
    const int nCount = m_aFiles.GetCount();
    const int nStride = GetAspectSampleStride(nCount);
    std::vector<int> anRatios;
    for (int i = 0; i < nCount; i += nStride) {
        SIZE size{};
        // Width per 1000 of height, as MedianAspectRatio expects: 400 by 300 gives 1333. The
        // product is formed in 64 bits so that it cannot overflow.
        if (services.GetCachedThumbnailSize(*this, m_aFiles.GetKeyAt(i), size) && size.cx > 0 && size.cy > 0)
            anRatios.push_back(static_cast<int>(static_cast<int64_t>(size.cx) * 1000 / size.cy));
    }
    state.m_fAspectRatio = MedianAspectRatio(anRatios);
    return state.m_fAspectRatio;
}

void CZNFileListCtrl::RefreshAllRows()
{
    {
        // The update must be closed before the repaint below, hence the block of its own.
        VXItemViewUpdate update(*this);
        ApplyListMode(-1);
    }
    if (const HWND hWnd = GetHwnd()) {
        ::InvalidateRect(hWnd, nullptr, FALSE);
        ::UpdateWindow(hWnd);
    }
}

int CZNFileListCtrl::GetDrawThreadCount()
{
    if (m_nListMode != kFileListModeThumbnails && m_nListMode != kFileListModeAlbums)
        return 1;
    CSettingsKey key;
    key.Open(u"Properties", kSettingsCreate);
    // Writes the default out when the value is absent, so that it can be found and changed in the
    // settings.
    if (key.ValueExists(u"Threads - List Drawing") < 0)
        key.WriteInt(u"Threads - List Drawing", kFileListDefaultDrawThreads);
    return std::max(key.ReadInt(u"Threads - List Drawing", kFileListDefaultDrawThreads), 1);
}

void CZNFileListCtrl::ApplyStyles()
{
    VXViewListCtrl::ApplyStyles();
    if (m_nListMode != kFileListModeThumbnails && m_nListMode != kFileListModeAlbums)
        return;
    // The base has set the style for a row list by now. The type bits are replaced as a whole,
    // because they form one value and not separate flags, and the VXListCtrl level is then called
    // by name to apply the result.
    m_dwListStyle = (m_dwListStyle & ~DWORD(LVS_TYPEMASK)) | LVS_ICON;
    VXListCtrl::ApplyStyles();
}

int CZNFileListCtrl::DrawItem(int nPass, VXViewItem* pItem, VXListPaintContext& paint)
{
    // A bound tile draws the row; the list level would draw it as a row.
    if (presentersEnabled && GetPresenter(pItem))
        return VXListWnd::DrawItem(nPass, pItem, paint);
    return VXViewListCtrl::DrawItem(nPass, pItem, paint);
}

void CZNFileListCtrl::ClearModeState()
{
    if (!m_spModeState)
        return;
    // The next ApplyListMode with an open height measures again. With the store gone, IsGrouped()
    // is false and row numbers count as file indexes until RebuildItems runs. The tile factory and
    // the compiled text stay.
    m_spModeState->m_fAspectRatio = 0.0F;
    m_spModeState->m_spGroupStore.reset();
}

int CZNFileListCtrl::OnPresenterClick(VXPoint pt)
{
    if (!presentersEnabled)
        return 0;
    for (auto& entry : m_mapPresenters) {
        const VXRect rc = entry.second->GetRect();
        // The first hit ends the loop, so the map is not read again after OnClick has run.
        if (VXRect::PtInRect(&rc, pt.x, pt.y))
            return entry.second->OnClick(pt);
    }
    return 0;
}

int CZNFileListCtrl::IsItemInUse(const VXViewItem* pItem)
{
    // The presenter map is keyed by the item's pointer, so an item with a tile counts as in use.
    // The const_cast only matches the key type; the item is not changed.
    if (m_mapPresenters.count(const_cast<VXViewItem*>(pItem)))
        return 1;
    return VXViewListCtrl::IsItemInUse(pItem);
}
