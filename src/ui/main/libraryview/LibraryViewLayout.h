#pragma once
// CLibraryViewLayoutBase: what a library view shows, as an object that owns the view's child
// windows: the header, the file list of the Panes mode, the category list, the file list of a
// category list with its caption header, the 3D wall and the filter panes. It holds the stack
// of drill-down levels; Apply makes the windows match the current level (the header is made
// anew on every change), BuildLayout places them in the view's pane layout under their pane
// names, and UpdateFilesCaption keeps the caption above the files of a category list current
// (deferred while that list is hidden).
// CLibraryViewLayout: the layout of a CLibraryView, which gives it its panes setting, headers
// and relayout.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "app/core/Router.h"
#include "ui/framework/MessageWnd.h"
#include "ui/framework/WndRef.h"
#include "ui/main/libraryview/LibraryPanes.h"
#include "ui/main/libraryview/LibraryViewMode.h"

class CHVPaneLayout;
class CHVViewInfo;
class CLibraryCategoryList;
class CLibraryFilesPane;
class CLibraryView;
class CLibraryViewHeaderWnd;
class CFileViewListCtrl;
class CZNFileListCtrl;
class VXWnd;

inline constexpr const char16_t* kLibraryPaneList = u"Library View - List";
inline constexpr const char16_t* kLibraryPaneFilesList = u"Library View - Files List";
inline constexpr const char16_t* kLibraryPaneFilesListList = u"Library View - Files List List";
inline constexpr const char16_t* kLibraryPaneFilesListHeader = u"Library View - Files List Header";
inline constexpr const char16_t* kLibraryPane3D = u"Library View - 3D";
inline constexpr const char16_t* kLibraryPanePanes = u"Library View - Panes";
inline constexpr const char16_t* kLibraryPaneHeader = u"Library View - Header";
inline constexpr int kLibraryHeaderRole = 0;
inline constexpr int kLibraryFilesHeaderRole = 1;

class CLibraryViewLayoutBase : public CHVCommandListener, public ILibraryViewRefresh {
public:
    // The view information (its view state is the view's settings) and the library.
    CLibraryViewLayoutBase(CHVViewInfo* pViewInfo, HVDB* pLibrary, const VXWndRef& refParent);
    ~CLibraryViewLayoutBase() override;
    CLibraryViewLayoutBase(const CLibraryViewLayoutBase&) = delete;
    CLibraryViewLayoutBase& operator=(const CLibraryViewLayoutBase&) = delete;

    // ---- CHVCommandListener
    LRESULT OnHVCommand(int /*nCode*/, intptr_t /*nParam*/) override { return 0; }
    GUID GetCallbackId() const override { return m_guid; }

    // ---- The operations a layout kind decides
    // Returns true when the caption was set or deferred.
    virtual bool UpdateFilesCaption() { return UpdateFilesCaptionNow(true); }
    virtual void UpdateFilesCaptionIfDeferred();
    virtual bool ArePanesShown() const { return false; }
    virtual CLibraryCategoryList* CreateCategoryList() { return nullptr; }
    virtual CLibraryViewHeaderWnd* CreateHeader() { return nullptr; }
    virtual CLibraryViewHeaderWnd* CreateFilesHeader() { return nullptr; }
    virtual void Relayout() {}
    // The files list is about to refill: the view stores the files it is to show.
    virtual void PrepareFilesList() {}
    // ---- ILibraryViewRefresh
    void Refresh() override;

    // False with no levels or no change; else the windows match the current level.
    bool Apply();
    // Adds the windows to the view's pane layout.
    void BuildLayout(CHVPaneLayout& layout);
    // "Pane Alignment" of the view, 0 when not stored.
    int GetPaneAlignment() const;

    // ---- Levels
    std::vector<CLibraryViewFilter>& GetLevels() { return m_aLevels; }
    const std::vector<CLibraryViewFilter>& GetLevels() const { return m_aLevels; }
    CLibraryViewFilter* GetCurrentLevel() { return m_aLevels.empty() ? nullptr : &m_aLevels.back(); }
    const CLibraryViewFilter* GetCurrentLevel() const { return m_aLevels.empty() ? nullptr : &m_aLevels.back(); }
    int GetCurrentKind() const { return m_aLevels.empty() ? eLibraryModeNone : m_aLevels.back().Mode.Kind; }
    const CLibraryViewMode& GetAppliedMode() const { return m_appliedMode; }

    // ---- Windows
    // The Panes mode's file list at kind 1, else the category list.
    VXWnd* GetCurrentList() const;
    CLibraryCategoryList* GetCategoryList() const;
    // The Panes mode's file list at kind 1, else the category list's file list.
    CFileViewListCtrl* GetFilesList() const;
    CFileViewListCtrl* GetPanesFileList() const { return m_spPanesFileList.get(); }
    CLibraryViewHeaderWnd* GetHeader() const { return m_spHeader.get(); }
    CLibraryViewHeaderWnd* GetFilesHeader() const { return m_spFilesHeader.get(); }
    ILibraryPanes* GetPanes() const { return m_spPanes.get(); }
    VXWnd* Get3DWall() const { return m_sp3DWall.get(); }
    CHVViewInfo* GetViewInfo() const { return m_pViewInfo; }
    HVDB* GetLibrary() const { return m_pLibrary; }
    bool IsCaptionDeferred() const { return m_bCaptionDeferred; }

protected:
    bool UpdateFilesCaptionNow(bool bDeferIfHidden);
    const VXWndRef& GetParentRef() const { return m_refParent; }

private:
    void DestroyContent();
    void MakePanesFileList();
    void MakeCategoryWindows();
    void Make3DWall();
    void MakePanes();
    void MakeHeader();

    GUID m_guid{};
    CHVViewInfo* m_pViewInfo;
    HVDB* m_pLibrary;
    VXWndRef m_refParent;
    CLibraryViewMode m_appliedMode;
    std::vector<CLibraryViewFilter> m_aLevels;
    bool m_bCaptionDeferred = false;
    bool m_bRegistered = false;

    VXWndPtr<CLibraryViewHeaderWnd> m_spHeader;
    VXWndPtr<CFileViewListCtrl> m_spPanesFileList;
    VXWndPtr<CLibraryCategoryList> m_spCategoryList;
    VXWndPtr<CLibraryFilesPane> m_spFilesPane;
    VXWndPtr<VXWnd> m_sp3DWall;
    VXWndPtr<CLibraryViewHeaderWnd> m_spFilesHeader;
    std::unique_ptr<ILibraryPanes> m_spPanes;
};

class CLibraryViewLayout final : public CLibraryViewLayoutBase {
public:
    CLibraryViewLayout(CLibraryView& view, CHVViewInfo* pViewInfo, HVDB* pLibrary);

    bool ArePanesShown() const override;
    CLibraryCategoryList* CreateCategoryList() override;
    CLibraryViewHeaderWnd* CreateHeader() override;
    CLibraryViewHeaderWnd* CreateFilesHeader() override;
    void Relayout() override;
    void PrepareFilesList() override;

    CLibraryView& GetView() const { return m_view; }

private:
    CLibraryView& m_view;
};
