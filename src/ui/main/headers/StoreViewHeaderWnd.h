#pragma once
// CStoreViewHeaderWnd: the compact header over an online store's place. Its top row carries,
// right of the title, a button labelled by the store that drops its favorite pages down as a
// menu, a "Favorites" button that shows the store's favorites object and takes dropped files
// into it, a button titled by the store's account menu that drops the menu down (for a store
// that has one), and a links bar with the store's links. The store is found by the place's "Store
// Name" on each use; without it the buttons show but do nothing.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "app/core/Tools.h"
#include "ui/main/headers/ViewHeaderWnd.h"
#include "ui/main/viewinfo/StoreViewInfo.h"

class CSkinButtonItem;

// The drop-down elements a store view puts on its header's title bar (its filter panes): each
// element's name and caption, and opening the drop-down of an element under its rectangle
// (screen); false for a name that is not one of them.
struct SStoreHeaderDropdowns {
    using FAdd = std::function<void(const CWString& strName, const CWString& strCaption)>;
    std::function<void(const FAdd& fnAdd)> fnAddItems;
    std::function<bool(const CWString& strName, const VXRect& rcScreen, int nFlags, const VXWndRef& refOwner)> fnShow;
};

inline constexpr int kStoreButtonGap = 8;

class CStoreViewHeaderWnd final : public CViewHeaderWnd {
public:
    explicit CStoreViewHeaderWnd(const CWString& strStoreName);
    ~CStoreViewHeaderWnd() override;

    const char* GetTypeName() const override { return "CStoreViewHeaderWnd"; }
    int Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd) override;
    int InternalUpdateUI(int nFlag) override;
    int GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight) override;
    int LayoutRightArea(VXLayoutRect& row) override;
    int GetTopRowHeight() override;
    int IsUpdateNotification(int nCode, intptr_t nParam) override;
    int IsRightAreaFirst() override { return 1; }
    // Its own links bar carries the store's links in place of the web links.
    int WantsWebLinksBar() override { return 0; }
    CWString GetDefaultImage() override { return u"image:ViewHeaderDownload"; }
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;
    int OnBarItemChosen(CHVBarWnd* pBar, const CWString& strItem, int nFlags) override;
    int OnBarItemMenu(CHVBarWnd* pBar, const CWString& strItem, const VXRect& rcScreen, int nFlags) override;
    int LayoutTitleBar(VXLayoutRect& row) override;
    int TakesDropAt(VXPoint pt) override;
    int DropPaths(VXPoint pt, const std::vector<CWString>& aPaths) override;

    // Replaces the store's links and refills the bar with them; 0 without a bar.
    int FillLinksBar();
    // The title bar gets the drop-downs' elements after the title from the next update on.
    void SetDropdowns(SStoreHeaderDropdowns dropdowns);

    // The store of the place's name; null when the store manager has none of it.
    CStore* GetStore() const;
    CSkinButtonItem* GetMenuButton() const { return m_pMenuButton; }
    CSkinButtonItem* GetFavoritesButton() const { return m_pFavoritesButton; }
    CSkinButtonItem* GetAccountButton() const { return m_pAccountButton; }
    CHVBarWnd* GetLinksBar() const { return m_spLinksBar.get(); }
    const std::vector<SStoreFavorite>& GetFavorites() const { return m_aFavorites; }

private:
    void ShowFavoritesMenu();
    void ShowAccountMenu();
    // Places the button at the right of the row when its width + 8 fits.
    void PlaceButton(CSkinButtonItem* pButton, VXLayoutRect& row);
    void LogFavoritesButtonPlace();
    void LogButtonPlace(CSkinButtonItem* pButton, const char16_t* pszName, VXRect& rcLogged);

    CWString m_strStoreName;
    CWString m_strButtonText;
    std::vector<SStoreFavorite> m_aFavorites;
    std::vector<SStoreHeaderLink> m_aLinks;
    VXWndPtr<CHVBarWnd> m_spLinksBar;
    CSkinButtonItem* m_pMenuButton = nullptr;
    CSkinButtonItem* m_pFavoritesButton = nullptr;
    CSkinButtonItem* m_pAccountButton = nullptr;
    CWString m_strAccountTitle;
    std::vector<SStoreAccountItem> m_aAccountItems;
    VXRect m_rcLoggedFavorites;
    VXRect m_rcLoggedAccount;
    VXRect m_rcLoggedLinks;
    CWString m_strLoggedLinks;
    SStoreHeaderDropdowns m_dropdowns;
    CWString m_strLoggedDropdowns;
};

// The store places' (kind 30) header (start-up, after InstallViewHeaderMakers).
void InstallStoreViewHeader();
