#pragma once
// CStackItemDrawer: the item drawer of a list of stacks (a category list's values): the list
// shows its items as tiles, and each tile shows the item's files as a stack of their pictures
// (fanned out when the view asks for fanned thumbnails, else the first picture), the item's
// name and its number of files under it.
//
// Rulings:
// - One thumbnail cache serves every tile; pictures it finishes later repaint the list.
// - A stack's picture is made of files whose pictures differ (an album's songs share one).
// Thread: the UI thread.

#include <memory>

#include "library/Forward.h"
#include "ui/framework/lists/ListWnd.h"
#include "ui/framework/MessageWnd.h"

class CThumbnailCache;
class VXHiddenWnd;
class VXListCtrl;
class VXViewItem;

// What the list tells its drawer about an item.
class IStackItemSource {
public:
    virtual ~IStackItemSource() = default;
    // The files of the item's stack; null when it has none.
    virtual const CMediaInfoArray* GetStackFiles(const VXViewItem* pItem) const = 0;
    virtual bool ShowFannedStacks() const = 0;
};

// A stack tile's size and the height of its picture.
inline constexpr int kStackTileWidth = 144;
inline constexpr int kStackPictureSide = 128;

class CStackItemDrawer final : public VXListPresenterFactory {
public:
    CStackItemDrawer(VXListCtrl& list, IStackItemSource& source, HVDB* pLibrary);
    ~CStackItemDrawer() override;
    CStackItemDrawer(const CStackItemDrawer&) = delete;
    CStackItemDrawer& operator=(const CStackItemDrawer&) = delete;

    std::unique_ptr<VXListPresenter> CreatePresenter() override;

    // Lays the list's items out as stack tiles (true) or back as its rows (false).
    void ShowStacks(bool bOn);
    bool IsShowingStacks() const;
    int GetTileHeight() const;

    VXListCtrl& GetList() const { return m_list; }
    IStackItemSource& GetSource() const { return m_source; }
    // Made with the list's window on first use.
    CThumbnailCache* GetCache();

private:
    VXListCtrl& m_list;
    IStackItemSource& m_source;
    HVDB* m_pLibrary;
    VXWndPtr<VXHiddenWnd> m_spNotify;
    std::unique_ptr<CThumbnailCache> m_spCache;
};
