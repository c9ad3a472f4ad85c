/*
 * Draws each item of a list as a stack: a picture on top, the item's name below and its file count
 * under that. ShowStacks makes the drawer the list's presenter factory; the list then gets its
 * tiles from CreatePresenter, places them by index and has them draw. A tile asks the source for
 * the item's files and the drawer for the thumbnail cache, which is made at the first need and
 * repaints the list when a picture is ready. Tiles refer back to their drawer, so they must be
 * released before it goes.
 */
#include "ui/framework/filelist/StackItemDrawer.h"

#include <algorithm>
#include <memory>

#include "core/TextFormat.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/ThumbnailCache.h"
#include "ui/framework/filelist/ThumbnailImageItem.h"
#include "ui/framework/filelist/ThumbnailTiles.h"
#include "ui/framework/HiddenWnd.h"
#include "ui/framework/lists/ItemDrawing.h"
#include "ui/framework/lists/ListCtrl.h"

namespace {

constexpr int kStackMargin = 8;
constexpr int kStackTextGap = 4;
// A stack draws at most this many different pictures.
constexpr int kStackPictures = 5;

constexpr UINT kStackTextFormat = DT_CENTER | DT_TOP | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX;

// One place on screen, not one item: Place sets the index and Draw looks up whichever item is
// there at that time.
class CStackTile final : public VXListPresenter {
public:
    explicit CStackTile(CStackItemDrawer& drawer) : m_drawer(drawer) {}

    void Place(int nLeft, int nTop, int nRight, int nBottom, int nVisibleIndex) override
    {
        m_rcTile = VXRect(nLeft, nTop, nRight, nBottom);
        m_nIndex = nVisibleIndex;
    }
    VXRect GetRect() const override { return m_rcTile; }
    void Draw(HDC hDC, bool bHighlighted, bool bHot) override;

private:
    // The stack's picture, owned by the cache; null while it has none.
    CVXImage* GetPicture(const VXViewItem* pItem, const CMediaInfoArray& files, int64_t& nIdentity);

    CStackItemDrawer& m_drawer;
    VXRect m_rcTile;
    // Until Place gives an index, -1 makes Draw paint nothing.
    int m_nIndex = -1;
    // The files with different pictures of the item last drawn: the list drops its tiles
    // when it drops its items, so an item's address names it while the tile lives.
    const VXViewItem* m_pPicturesOf = nullptr;
    std::unique_ptr<CMediaInfoArray> m_spPictures;
};

CVXImage* CStackTile::GetPicture(const VXViewItem* pItem, const CMediaInfoArray& files, int64_t& nIdentity)
{
    // Stays -1 unless the result is the picture of a single file.
    nIdentity = -1;
    CThumbnailCache* pCache = m_drawer.GetCache();
    if (!pCache || files.GetCount() == 0)
        return nullptr;
    // Choosing the different pictures means going through the stack's files, so the choice is kept
    // and made again only when the tile shows another item.
    if (m_pPicturesOf != pItem || !m_spPictures) {
        m_spPictures = std::make_unique<CMediaInfoArray>(files.GetDatabase());
        CopyDistinctPictures(files, *m_spPictures, kStackPictures, true);
        m_pPicturesOf = pItem;
    }
    const CMediaInfoArray& pictures = *m_spPictures;
    if (pictures.GetCount() == 0)
        return nullptr;
    // A fan needs at least two different pictures and the source's consent; otherwise the first
    // picture stands for the stack. A fan mixes several files, so no single key can identify it.
    if (pictures.GetCount() > 1 && m_drawer.GetSource().ShowFannedStacks()) {
        int nStart = 0;
        return pCache->GetFannedImage(pictures, &nStart, false, kStackPictureSide, kStackPictureSide);
    }
    nIdentity = pictures.GetKeyAt(0);
    return pCache->GetThumbnailImageOrPlaceholder(pictures.GetKeyAt(0), -1, nullptr, kStackPictureSide,
                                                  kStackPictureSide);
}

void CStackTile::Draw(HDC hDC, bool bHighlighted, bool bHot)
{
    VXListCtrl& list = m_drawer.GetList();
    VXViewItem* pItem = m_nIndex < 0 ? nullptr : list.GetItemByIndex(m_nIndex);
    if (!pItem || m_rcTile.Width() <= 0)
        return;
    DrawItemSelection(list, hDC, pItem, bHighlighted, m_rcTile, bHot);

    // The picture shrinks in a narrow tile: at a width of 100 it gets at most 100 - 16 = 84, and
    // is then centred.
    const int nSide = std::min(kStackPictureSide, m_rcTile.Width() - 2 * kStackMargin);
    const int nLeft = m_rcTile.left + (m_rcTile.Width() - nSide) / 2;
    const VXRect rcPicture(nLeft, m_rcTile.top + kStackMargin, nLeft + nSide, m_rcTile.top + kStackMargin + nSide);
    const CMediaInfoArray* pFiles = m_drawer.GetSource().GetStackFiles(pItem);
    if (pFiles) {
        int64_t nIdentity = -1;
        // Without a picture its place stays empty, but the name and count are still drawn at the
        // same height.
        if (CVXImage* pPicture = GetPicture(pItem, *pFiles, nIdentity))
            DrawThumbnailImage(hDC, *pPicture, rcPicture, 255, 0, nIdentity);
    }

    const VXListColours& colours = list.Colours();
    const COLORREF crText = bHighlighted ? colours.selectedText : colours.text;
    const int nLine = list.GetLineHeight() + 2;
    const VXRect rcName(m_rcTile.left + 2, rcPicture.bottom + kStackTextGap, m_rcTile.right - 2,
                        rcPicture.bottom + kStackTextGap + nLine);
    TileDrawText(hDC, pItem->GetText(0), rcName, list.GetItemFont(true), crText, kStackTextFormat);
    // The count line depends on the source knowing the item's files; an empty stack still gets
    // one, while an item without a file list shows its name only.
    if (pFiles) {
        const VXRect rcCount(rcName.left, rcName.bottom, rcName.right, rcName.bottom + nLine);
        TileDrawText(hDC, FormatCount(pFiles->GetCount(), u"File", u"s"), rcCount, list.GetItemFont(false),
                     colours.emphasisedText, kStackTextFormat);
    }
}

} // namespace

CStackItemDrawer::CStackItemDrawer(VXListCtrl& list, IStackItemSource& source, HVDB* pLibrary)
    : m_list(list), m_source(source), m_pLibrary(pLibrary)
{
}

CStackItemDrawer::~CStackItemDrawer()
{
    // The list may be going too: only its tiles and its hold on this drawer go.
    if (IsShowingStacks()) {
        // Released while this drawer is still whole, since the tiles hold a reference to it. A
        // list that has since taken another factory is left alone.
        m_list.ReleasePresenters();
        m_list.presenterFactory = nullptr;
        m_list.presentersEnabled = 0;
    }
}

std::unique_ptr<VXListPresenter> CStackItemDrawer::CreatePresenter()
{
    return std::make_unique<CStackTile>(*this);
}

void CStackItemDrawer::ShowStacks(bool bOn)
{
    if (IsShowingStacks() == bOn)
        return;
    // The old tiles go before the factory changes, so none from the previous mode stays in use.
    m_list.ReleasePresenters();
    m_list.presenterFactory = bOn ? this : nullptr;
    m_list.presentersEnabled = bOn ? 1 : 0;
    if (bOn)
        m_list.SetTileSize(SIZE{kStackTileWidth, GetTileHeight()}, SIZE{0, 0});
    m_list.ApplyStyles();
    m_list.MarkDirty(kDirtyLayout);
    m_list.Invalidate();
}

bool CStackItemDrawer::IsShowingStacks() const
{
    return m_list.presenterFactory == this && m_list.presentersEnabled != 0;
}

int CStackItemDrawer::GetTileHeight() const
{
    // Must match the layout in Draw: margin, picture, gap, two text lines and margin. With a line
    // height of 16 that is 8 + side + 4 + 36 + 8, or the picture side plus 56.
    return kStackMargin + kStackPictureSide + kStackTextGap + 2 * (m_list.GetLineHeight() + 2) + kStackMargin;
}

CThumbnailCache* CStackItemDrawer::GetCache()
{
    // Without a library there is never a cache, and tiles draw text only.
    if (m_spCache || !m_pLibrary)
        return m_spCache.get();
    // The cache's notices of pictures made repaint the list.
    m_spNotify = VXNoticeWnd::Make(kThumbnailReadyMessage, [this](WPARAM) { m_list.Invalidate(); });
    // The notice window comes first because the cache is given its handle. If it cannot be made,
    // no cache is kept and the next call tries again.
    if (!m_spNotify)
        return nullptr;
    m_spCache = std::make_unique<CThumbnailCache>(m_pLibrary, m_spNotify->GetHwnd());
    return m_spCache.get();
}
