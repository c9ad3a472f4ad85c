#pragma once
// CSearchBox: the main window's search field. Typed text filters the current view after a
// pause that grows with the library's size; Enter (or the go button) searches at once, and in
// the start view only Enter or the go button searches, through HVC_SEARCH. In an online store
// view the text goes to the store: to its current search type's page, else to the store's own
// search, whose tracks the store list shows; the right-click menu there lists the store's search
// types. Wizard mode shows the search as one clickable
// token that stands for a search built in the search editor. While the user types, a popup
// under the box offers matching values and commands (CQuickSearch).
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "core/WStringArray.h"
#include "ui/framework/controls/Edit.h"
#include "ui/main/search/QuickSearch.h"

class CHVViewInfo;
class VXMenuLevel;

inline constexpr const char16_t* kSearchBoxClassName = u"Vantrel Search Class";

// The box's menu: on a wizard token, and its main menu.
inline constexpr int kSearchMenuTokenWizard = 100;
inline constexpr int kSearchMenuTokenTyping = 101;
inline constexpr int kSearchMenuTyping = 1000;
inline constexpr int kSearchMenuWizard = 1001;
inline constexpr int kSearchMenuPlayResults = 2000;
inline constexpr int kSearchMenuClear = 2001;
inline constexpr int kSearchMenuHelp = 3000;

// The pause before typed text is searched, by the number of files in the library:
// 250 ms up to 8,499 files, 40 ms more per thousand after that, at most 2,000 ms.
int SearchChangeDelay(int nLibraryFiles);

// A store's URL template with the encoded search text in its one "%s": everything else of the
// template stays as it is (a "%20" or another "%" is no format directive).
CWString ExpandStoreSearchTemplate(const CWString& strTemplate, const CWString& strEncodedText);

// One search type of a store: a search (its URL template takes the text in its "%s") or a page
// that opens as it is.
struct SSearchBoxStoreType {
    CWString strName;
    // The cue while the type is current (empty: the default cue).
    CWString strCaption;
    CWString strTemplate;
    bool bPage = false;
};

// The online store behind a store view (kind 30), by the view's store name; the store
// subsystem plugs in here.
class ISearchBoxStore {
public:
    virtual ~ISearchBoxStore() = default;
    // The store's search types in menu order, replacing the list; the current one's place, -1
    // for none.
    virtual int GetSearchTypes(const CWString& strStore, std::vector<SSearchBoxStoreType>& aTypes) = 0;
    virtual void SetSearchType(const CWString& strStore, const CWString& strName) = 0;
    // Shows the address (a search type's page) in the store view.
    virtual void OpenStoreSearch(const CWString& strStore, const CWString& strUrl) = 0;
    // The store's own search for the text, its tracks in the store list; false when the store
    // has no search of its own.
    virtual bool SearchCatalog(const CWString& strStore, const CWString& strText) = 0;

    // ---- Search as you type over a store view
    // The store's catalog and the fields its popup offers, with their captions in a parallel
    // list; null (and the lists empty) for a store without a catalog.
    virtual HVDB* GetCatalogSearchFields(const CWString& /*strStore*/, CWStringArray& astrFields,
                                         CWStringArray& astrCaptions)
    {
        astrFields.RemoveAll();
        astrCaptions.RemoveAll();
        return nullptr;
    }
    // Shows the first store's search for the text.
    virtual void OpenCatalogSearch(const CWString& /*strText*/) {}
    // Shows the first store's page of what the catalog's files share: their album, their
    // artist or their genre.
    virtual void OpenCatalogPage(const CMediaInfoArray& /*files*/) {}
};
// Not owned; null: no store answers, and a store view is searched like any other view.
void SetSearchBoxStore(ISearchBoxStore* pStore);
ISearchBoxStore* GetSearchBoxStore();

// The search wizard (the search editor); answers the search it built, or false when cancelled.
using FSearchWizard = std::function<bool(HWND hOwner, const CWString& strSearch, CWString& strResult)>;
void SetSearchWizard(FSearchWizard fnWizard);

// Start-up: the main UI helper makes the main window's box (acting on the current view), and
// the main window brings it into line with a tab's search through SyncTabSearch.
void InstallSearchBox();
// The tab's view information keeps its search; the active tab's shows in the main window's box.
// -1: the active tab.
void SyncTabSearch(int nTabId);
// The view's search and the main window's box are emptied, without searching (a store view that
// goes to another page).
void ClearViewSearch(CHVViewInfo* pViewInfo);

class CSearchBox : public VXEdit, public IQuickSearchBox {
public:
    CSearchBox();
    ~CSearchBox() override;
    const char* GetTypeName() const override { return "CSearchBox"; }

    // Makes the window under the parent (moved onto the parent's dialog control nPlaceholderId
    // unless it is -1); false without parent or window.
    virtual bool Create(const VXWndRef& refParent, int bActsOnView, int nPlaceholderId, int bAlwaysEditable);
    virtual void SetCueText(const CWString& strText, int nDrawFlags);
    virtual HWND GetParentWnd() const;
    virtual void SetParentWnd(HWND hParent);
    virtual CWString GetSearchString(int bSelectedOnly) const;
    virtual void SetSearchString(const CWString& strText, int nNoticeMode, const CWString& strScope);
    virtual void Relayout();
    virtual void BindView(CHVViewInfo* pViewInfo);
    // Binds the view and shows its search (text and scope) without searching; text the user
    // typed and that has not been searched yet stays.
    void SyncWithView(CHVViewInfo* pViewInfo);
    virtual int RunSearch();
    virtual void SetWizardMode(bool bOn);

    bool IsWizardMode() const { return m_bWizardMode != 0; }
    const CWString& GetScope() const { return m_strScope; }

    // ---- Window and text-model hooks
    CWString GetCueText() override;
    int IsEnabled() override;
    int ShowsGoButton() override;
    int GetNotifyDelay() override;
    int OnCommit(const CWString& strText) override;
    int OnEnter() override;
    int OnLockedItemClick(int nItem, VXPoint pt) override;
    int OnKeyDown(UINT nKey, int bCtrl, int bShift) override;
    int OnGoButton() override;
    int OnChanged() override;
    int NotifyChanged() override;
    int OnLayoutDone() override;
    void ShowContextMenu(VXPoint ptScreen) override;

    // Searches the text; with bForced also in the start view. True when a search went out.
    bool ApplySearch(bool bForced);
    void PlayResults();
    void OpenWizard();
    void SwitchToTyping();
    // The main menu of the box (not on a token, not in a store view).
    void FillMainMenu(VXMenuLevel& root) const;
    // Runs a command of the box's menu (kSearchMenu... and the edit commands).
    void RunMenuChoice(int nId);
    // In a store view: the store's search type at the place becomes current, or its page opens.
    void ChooseStoreSearchType(int nType);
    CQuickSearch* GetQuickSearch() const { return m_spQuickSearch.get(); }

    // ---- IQuickSearchBox
    VXWndRef GetBoxWindow() override { return VXWndRef::FromWnd(this); }
    void SetBoxSearch(const CWString& strText, const CWString& strField, bool bSearch) override;

protected:
    void OnDestroy() override;
    void OnSetFocus(const VXWndRef& refLosing) override;
    void OnKillFocus(const VXWndRef& refReceiving) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void RebuildTokens();
    // The shown view's own search, without searching again (the main window's box); text typed
    // for the view still shown stays.
    void ShowViewSearch();
    void DoSearch(const CWString& strText);
    bool SearchStore(CHVViewInfo& viewInfo, const CWString& strText);
    // The store of the current view (its name), or empty when the view is no store's.
    CWString CurrentStoreName() const;
    // The current view's store's current search type; false without one.
    bool GetCurrentStoreType(SSearchBoxStoreType& type) const;
    // Ends search as you type; one that is carrying out a result goes once that has ended.
    void ResetQuickSearch();

    CWString m_strSearch;
    int m_bActsOnView = 0;
    CWString m_strCue;
    int m_bAlwaysEditable = 1;
    int m_bWizardMode = 0;
    int m_bSwitchingMode = 0;
    std::unique_ptr<CQuickSearch> m_spQuickSearch;
    CWString m_strScope;
    int m_bSettingText = 0;
    // The user typed text that has not been searched yet.
    int m_bTyped = 0;
    // The view window whose search the box last showed.
    HWND m_hShownView = nullptr;
};

// The dialogs that hold a search box know it by this name.
using CSearchBoxCtrl = CSearchBox;
