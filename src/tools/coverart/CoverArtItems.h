#pragma once
// The cover-art chooser's items: CCoverArtFileItem, a row per file (its picture, album and the
// chosen candidate's caption), and CCoverArtImageItem, a tile per candidate of the selected
// file (picture with its caption). Both measure and draw themselves in a kit list.
// Thread: the UI thread.

#include <memory>

#include "platform/base/WinTypes.h"
#include "system/modules/IToolsImage.h"
#include "ui/framework/ItemView.h"
#include "ui/framework/lists/ListWnd.h"

class CCoverArtCandidate;

// The chooser window's title and its two sizes (preferred, smallest).
inline constexpr char16_t kCoverArtChooserTitle[] = u"Get Cover Art";
inline constexpr SIZE kCoverArtChooserSize = {640, 640};
inline constexpr SIZE kCoverArtChooserMinimumSize = {480, 320};

inline constexpr int kCoverArtRowMinimumHeight = 40;
inline constexpr int kCoverArtTileMinimumSize = 32;
inline constexpr int kCoverArtItemInset = 4;

class CCoverArtFileItem : public VXTreeItem, public VXDrawnItem {
public:
    CCoverArtFileItem(VXItemView* pView, int nFileKey) : VXTreeItem(pView), m_nFileKey(nFileKey) {}

    int IsFullRow() const override { return 1; }
    int CanDrawInParallel() const override { return 0; }
    // Two lines of the standard font and 8 pixels, at least 40.
    int GetHeight() const override;
    int Draw(VXListWnd& list, int nPass, VXListPaintContext& paint) override;
    // The row's markup: the title in bold, then the lookup's state or the candidate's caption.
    CWString GetMarkup() const;

    int m_nFileKey;
    int m_bLookedUp = 0;
    const CCoverArtCandidate* m_pCandidate = nullptr; // the album's selected candidate, not owned
};

class CCoverArtImageItem : public VXTreeItem, public VXDrawnItem {
public:
    CCoverArtImageItem(VXItemView* pView, const CCoverArtCandidate* pCandidate)
        : VXTreeItem(pView), m_pCandidate(pCandidate)
    {
    }

    int IsTile() const override { return 1; }
    int CanDrawInParallel() const override { return 0; }
    // The view's width by its columns; a third of that without a picture; at least 32.
    int GetHeight() const override;
    int Draw(VXListWnd& list, int nPass, VXListPaintContext& paint) override;

    const CCoverArtCandidate* GetCandidate() const { return m_pCandidate; }

private:
    const CCoverArtCandidate* m_pCandidate;
};

// The picture of a tile for the kit: a copy the caller owns, and 1; a tile without candidate
// or no item gives none and 0.
int GetCoverArtTileImage(VXViewItem* pItem, std::unique_ptr<CVXImage>& spImage);
