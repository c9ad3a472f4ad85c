#pragma once
// CViewHeaderWnd: the strip above a main view. One top row holds the title bar (its item
// "Title" names the place and opens its menu), or the split-view tab row when tabs are on, the
// thumbnail-size slider and the collapse arrow; below it, while expanded, a picture, a line of
// text, a description box and a row of buttons. Place kinds derive from it and decide the
// picture, texts and buttons through the hooks below; this base is the plain header, which
// starts collapsed and shows only the top row.
//
// At the left of the top row a navigation bar (Back and Forward) heads the view, unless a
// place kind turns the toolbar flag off; the header paints its background and gives it its
// colours.
//
// The header registers with the router: it refreshes on 34007 and 34078, follows the view's
// selection (34011) with its picture, rolls up and down on 22021 (remembered per pane name in
// "View Header - Rollup (%s)") and tells the views with 34044. Clicks in the tab row post 22023
// (show that tab, -3 for the "new tab" cell) and 22024.
//
// Colours come from the product (49 text, 50 highlight, 51 edit, 52 background); a header
// outside the active view tab dims its background halfway toward the text colour.
//
// Rulings:
// - The tab row is the kit's border row of the skin section "SplitViewTab"; its three sizing
//   values are its left margin 0, its text width scale 120 % and its text height scale 100 %.
// - PlayHeaderFiles clears the request's fall-back to the current view (UseViewWhenEmpty), so
//   an empty header list plays nothing rather than another view's files.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/com/Unknown.h"
#include "platform/gdi/Icon.h"
#include "ui/framework/ItemHostWnd.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/headers/HVBarWnd.h"
#include "ui/main/mainbar/HVToolbarWnd.h"

class CEditCtrlEx;
class CHVMenu;
class CHVViewInfo;
class CSkinButtonItem;
class CThumbnailSizeSlider;
class CViewHeaderCollapseItem;
class CZNFileListCtrl;
class CMediaInfoArray;

// The web links a header's links bar offers for its files, and running one (the links install
// them; without them the bar stays empty).
struct SHeaderLink {
    CWString strName;
    CWString strAddress;
};
struct SHeaderLinkServices {
    std::function<std::vector<SHeaderLink>(const CMediaInfoArray& files)> fnGetLinks;
    std::function<bool(const SHeaderLink& link, CMediaInfoArray& files, bool bNewTab)> fnRunLink;
    // "Customize Links...": the link editor.
    std::function<void()> fnCustomize;
};
void SetHeaderLinkServices(SHeaderLinkServices services);

// The links bar's button before the links, "Customize Links...": pressing it runs the link
// editor as the bar's menu entry does.
class CCustomizeLinksButton final : public CHVBarItem {
public:
    static constexpr const char16_t* c_pszName = u"Customize Links";
    CCustomizeLinksButton();
    void Press() const;
};
class VXBorderRow;
class VXImageWnd;
class VXThumbnailImageItem;

inline constexpr int HVC_HEADER_ROLLUP = 22021;
inline constexpr int HVC_SHOW_SPLIT_TAB = 22023;
inline constexpr int HVC_SPLIT_TAB_CLICKED = 22024;
inline constexpr int HVC_HEADER_ROLLUP_CHANGED = 34044;
inline constexpr int HVC_VIEW_AREA_UPDATING = 34003;
inline constexpr int HVC_VIEW_SELECTION_CHANGED = 34011;
inline constexpr int HVC_SKIN_CHANGED = 34043;
inline constexpr int HVC_VIEW_SETTINGS_APPLIED = 34078;
// The identifier 22023 carries for the "new tab" cell.
inline constexpr int kHeaderNewTabId = -3;
inline constexpr int kHeaderMaxSplitTabs = 6;
inline constexpr int kHeaderDescriptionId = 1001;

// The pane layout of a view, as far as its header docks into it (the views' pane layout
// implements it).
class IHVHeaderPaneLayout {
public:
    virtual ~IHVHeaderPaneLayout() = default;
    // Docks the window at the top as a pane of that height under the name; nFlags 1 when the
    // header is collapsed. Non-zero on success.
    virtual int AddPane(HWND hWnd, int nHeight, const CWString& strName, int nFlags) = 0;
};

// Installs the maker through which the view informations make their plain header
// (CHVViewInfo::CreateHeaderWnd, whose parameter is the view's list window or 0). Start-up.
void InstallViewHeaderMakers();

class CViewHeaderWnd : public VXItemHostWnd, public IHVBarOwner, private VXToolbarHost {
public:
    static constexpr const char16_t* c_pszClassName = u"Vantrel Owner Draw Class";
    static constexpr const char16_t* c_pszRollupSetting = u"View Header - Rollup (%s)";

    CViewHeaderWnd();
    ~CViewHeaderWnd() override;

    const char* GetTypeName() const override { return "CViewHeaderWnd"; }
    // The window (a visible child of the view at an empty rectangle), then Initialize.
    bool CreateHeader(const VXWndRef& refParent, CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd);
    // The plain header: compact and without description; null when its window failed.
    static std::unique_ptr<CViewHeaderWnd> CreatePlain(CHVViewInfo* pViewInfo, const VXWndRef& refParent,
                                                       CZNFileListCtrl* pListWnd);

    // ---- Hooks of the place kinds
    virtual int Initialize(CHVViewInfo* pViewInfo, CZNFileListCtrl* pListWnd);
    virtual int SetTitleText(const CWString& /*strText*/) { return 0; }
    virtual int AttachToLayout(IHVHeaderPaneLayout* pLayout, const CWString& strPaneName);
    virtual void OnWebViewChanged() {}
    virtual int InternalUpdateUI(int /*nFlag*/) { return 1; }
    virtual int CommitDescription() { return 1; }
    virtual int UpdateSplitTabs();
    virtual int LayoutTitleBar(VXLayoutRect& row);
    virtual int LayoutToolbar(VXLayoutRect& row);
    virtual int LayoutRightArea(VXLayoutRect& row);
    virtual int IsRightAreaFirst() { return 0; }
    virtual int LayoutContent(VXLayoutRect& area);
    virtual int LayoutButtons(VXLayoutRect& area);
    virtual int GetButtons(std::vector<VXSkinItem*>& /*apLeft*/, std::vector<VXSkinItem*>& /*apRight*/) { return 1; }
    virtual int GetTopRowHeight();
    virtual int GetContentHeight();
    virtual int GetDescriptionLines() { return 3; }
    virtual int UsesViewImage() { return 1; }
    virtual CWString GetDefaultImage();
    virtual int IsUpdateNotification(int nCode, intptr_t nParam);
    virtual int CanRollUp() { return 0; }
    virtual int IsSplitViewTabsEnabled();
    virtual int FillItemMenu(CHVMenu& menu, const CWString& strItem);
    // Whether a drag over the point may drop there (it shows the link effect); the plain
    // header takes no drops.
    virtual int TakesDropAt(VXPoint /*pt*/) { return 0; }
    // The dropped paths at the point (client coordinates); 1 when taken.
    virtual int DropPaths(VXPoint /*pt*/, const std::vector<CWString>& /*aPaths*/) { return 0; }
    virtual int PaintItemBackground(VXDrawContext& dc, const VXRect& rc);
    // Whether the header shows the web links bar: with the product's links option. A header
    // with a links bar of its own (the store's) answers 0.
    virtual int WantsWebLinksBar();
    // The files the links bar works on: the list window's; false without any.
    virtual bool CollectLinkFiles(CMediaInfoArray& files);

    // ---- Updates, commands and rollup
    // The one full refresh: colours, the title, the subclass's texts, the layout.
    void UpdateUI();
    // Refills the web links bar with the links that fit the link files; 0 without the bar.
    int FillWebLinksBar();
    // Posts what the list window shows to be played (30016).
    int PlayHeaderFiles();
    // A drag over a tab of the tab row shows that tab (22023, once per tab entered); the
    // header itself takes no drops.
    void DragOver(VXPoint pt);
    int IsExpanded() const { return m_nExpanded; }

    // ---- Kit
    // The description box's colour notices go back to it: the header is no class-library
    // window that would reflect them.
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    VXSize GetIdealSize() override;
    void LayoutChildren(VXLayoutRect& area) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;

    // ---- IHVBarOwner
    void PaintBarBackground(CHVBarWnd* pBar, VXDrawContext& dc, const VXRect& rcScreen) override;
    void GetBarColors(COLORREF& crText, COLORREF& crHighlight, COLORREF& crPressed) override;
    int OnBarItemMenu(CHVBarWnd* pBar, const CWString& strItem, const VXRect& rcScreen, int nFlags) override;
    int OnBarItemChosen(CHVBarWnd* pBar, const CWString& strItem, int nFlags) override;
    void OnBarContextMenu(CHVBarWnd* pBar, VXPoint ptScreen) override;

    // ---- Parts, for the place kinds and tests
    CHVViewInfo* GetViewInfo() const { return m_pViewInfo; }
    CZNFileListCtrl* GetListWnd() const { return m_pListWnd; }
    CHVBarWnd* GetTitleBar() const { return m_spTitleBar.get(); }
    CHVBarWnd* GetWebLinksBar() const { return m_spWebLinksBar.get(); }
    // The navigation bar; null when the place has none.
    CHVToolbarWnd* GetToolbar() const { return m_spToolbar.get(); }
    VXBorderRow* GetTabRow() const { return m_pTabRow; }
    VXThumbnailImageItem* GetImageItem() const { return m_pImageItem; }
    CSkinTextItem* GetTextItem() const { return m_pTextItem; }
    CEditCtrlEx* GetDescriptionBox() const { return m_spDescription.get(); }
    CThumbnailSizeSlider* GetSlider() const { return m_pSlider; }
    // The picture that "image:ViewHeaderAd" names, at the top of the top row; null without one.
    VXImageWnd* GetAdvertisement() const { return m_spAd.get(); }
    VXSkinItem* GetCollapseItem() const;
    const VXRect& GetIconRect() const { return m_rcIcon; }
    const CWString& GetPaneName() const { return m_strPaneName; }
    COLORREF GetBackgroundColor() const { return m_crBackground; }
    COLORREF GetTextColor() const { return m_crText; }
    const RECT& GetInternalMargins() const { return m_rcMargins; }
    // The tab ids of the row's cells, in order (the "new tab" cell is not among them).
    const std::vector<int>& GetSplitTabIds() const { return m_anSplitTabIds; }

    // Per-channel blend toward the text colour: background + ((text - background) * n) >> 7.
    static COLORREF BlendColor(COLORREF crBackground, COLORREF crText, int nWeight);

protected:
    void OnDestroy() override;
    void OnLButtonDown(VXPoint pt) override;
    void OnLButtonUp(VXPoint pt) override;
    void OnRButtonUp(VXPoint pt) override;
    void OnEditKillFocusCommand(UINT nId) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

    void LoadSkinSettings(bool bInitial);
    // The description box shows the text read-only, without placeholder, and only when the
    // text is not empty.
    void ShowFixedDescription(const CWString& strText);
    // The collapse item's picture for the current state.
    void UpdateCollapseItem();
    // Takes the button out of the children and empties its slot.
    void RemoveButton(CSkinButtonItem*& rpButton);

    // Set by the place kinds before Initialize.
    int m_nExpanded = 1;
    int m_nShowDescription = 1;
    int m_nToolbar = 1;
    // A device icon drawn in place of the picture; destroyed with the header.
    HICON m_hIcon = nullptr;

private:
    // ---- VXToolbarHost (the navigation bar)
    int DrawToolbarBackground(VXDrawContext& dc, const VXRect& rcScreen) override;
    int GetToolbarTextColors(COLORREF& crText, COLORREF& crHighlight, COLORREF& crSelected) override;
    void ShowToolbarItemMenu(VXToolbarWnd* /*pToolbar*/, int /*nIndex*/, const VXToolbarItem& /*item*/, int /*nLeft*/,
                             int /*nTop*/, int /*nRight*/, int /*nBottom*/, int /*nHow*/) override
    {
    }
    void ExecuteToolbarItem(VXToolbarWnd* /*pToolbar*/, const VXToolbarItem& /*item*/, int /*nHow*/) override {}

    int HandleRollup(intptr_t nParam);
    int QueryRollup();
    void FollowViewSelection(HWND hViewWnd);
    // The tab id of the row's cell at the index; -3 for the "new tab" cell, -1 for none.
    int SplitTabIdAt(int nIndex) const;
    bool IsInTabRow(VXPoint pt);
    void ShowPlaceMenu(const VXRect& rcScreen);
    void ApplyColorsToParts();
    void CreateAdvertisement();
    int GetAdvertisementHeight() const;
    void EnableDrop();
    void DisableDrop();

    class CDropTarget;
    CComPtr<CDropTarget> m_spDropTarget;
    // The tab a drag showed last; -1 before one.
    int m_nDragTabId = -1;
    CHVViewInfo* m_pViewInfo = nullptr;
    CZNFileListCtrl* m_pListWnd = nullptr;
    // Items are owned by the child list.
    VXBorderRow* m_pTabRow = nullptr;
    VXThumbnailImageItem* m_pImageItem = nullptr;
    VXWndPtr<CHVBarWnd> m_spTitleBar;
    VXWndPtr<CHVBarWnd> m_spWebLinksBar;
    std::vector<SHeaderLink> m_aWebLinks;
    int m_nWebLinksFillCount = -1;
    VXWndPtr<CHVToolbarWnd> m_spToolbar;
    CSkinTextItem* m_pTextItem = nullptr;
    std::unique_ptr<CEditCtrlEx> m_spDescription;
    CThumbnailSizeSlider* m_pSlider = nullptr;
    std::unique_ptr<VXImageWnd> m_spAd;
    CViewHeaderCollapseItem* m_pCollapseItem = nullptr;
    int m_nUpdating = 0;
    COLORREF m_crText = 0;
    COLORREF m_crHighlight = 0;
    COLORREF m_crEdit = 0;
    COLORREF m_crBackground = 0;
    RECT m_rcMargins{8, 0, 8, 6};
    VXRect m_rcIcon;
    CWString m_strPaneName;
    std::vector<int> m_anSplitTabIds;
    bool m_bRegistered = false;
};

// A place kind's own header, made by that maker instead of the plain one (start-up, after
// InstallViewHeaderMakers). The maker answers null when its window could not be made.
using FPlaceHeaderMaker = std::function<std::unique_ptr<CViewHeaderWnd>(
    CHVViewInfo& viewInfo, const VXWndRef& refParent, CZNFileListCtrl* pList)>;
void SetPlaceViewHeaderMaker(int nKind, FPlaceHeaderMaker fnMaker);
bool HasPlaceViewHeaderMaker(int nKind);
// The header of the place's kind; null when the kind has none or its window could not be made.
std::unique_ptr<CViewHeaderWnd> CreatePlaceViewHeader(CHVViewInfo& viewInfo, const VXWndRef& refParent,
                                                      CZNFileListCtrl* pList);
