#pragma once
// CHVPlayerAppMainUIHelper: the application's main UI helper. Each time the main UI window
// rebuilds its layout it calls BuildLayout, which chooses the layout by UI mode and by the
// family of the current skin and fills the pane layout, making and dropping the windows that
// only some families use (the logo window, the top bar, the source window).
//
// The parts of the main window that the helper places (tree, action windows, player bar,
// borders, status bar, playback display, the view area, the frame panes) belong to the main
// UI window of the kit; the helper reaches them through IMainUIParts.
// Thread: the UI thread.

#include <functional>

#include "app/frame/PaneLayout.h"
#include "core/WString.h"
#include "platform/base/WinTypes.h"

inline constexpr const char16_t* kSkinFamilyHV12 = u"Orvelle - HV12";
inline constexpr const char16_t* kSkinFamilyFamily = u"Orvelle - Family";
inline constexpr const char16_t* kSkinFamilyDiziv = u"Orvelle - Diziv";
inline constexpr int kDizivLeftColumnWidth = 168;

enum class EFamilyWindow { Logo, TopBar, Source };

// What the main UI window gives the helper.
class IMainUIParts {
public:
    virtual ~IMainUIParts() = default;
    virtual int GetUIMode() = 0; // the raw UI mode
    virtual CWString GetSkinFamily() = 0;
    virtual HWND GetMainUIWindow() = 0;
    virtual HWND GetTree() = 0;
    virtual HWND GetActionWindows() = 0;
    virtual HWND GetPlayerBar() = 0;
    virtual HWND GetLeftBorder() = 0;
    virtual HWND GetRightBorder() = 0;
    virtual HWND GetStatusBar() = 0;
    virtual HWND GetPlaybackDisplay() = 0;
    virtual HWND GetFullScreenContainer() = 0;
    // The preferred size of a window (its ideal size).
    virtual SIZE GetIdealSize(HWND hWnd) = 0;
    virtual int GetActionWindowsPreferredHeight() = 0;
    // Skin item sizes: "MainFrame"/"LeftBorder" width and so on; 0 without the item.
    virtual SIZE GetSkinItemSize(const CWString& strSection, const CWString& strItem) = 0;
    virtual bool AreFramePartsShown() = 0;
    // The base helper's parts of a layout.
    virtual CPaneLayout* CreateViewArea(CPaneLayout& root) = 0;
    virtual void AddFramePanes(CPaneLayout& root, RECT& rcInsets) = 0;
    virtual void ComputeFrameInsets(RECT& rcInsets) = 0;
    virtual int BuildBaseLayout(CPaneLayout& root) = 0;
    // Makes the window of a family (a child of the main UI window); null when it cannot.
    virtual HWND CreateFamilyWindow(EFamilyWindow eWindow) = 0;
    // The main UI window's stored properties ("Properties\MUI"); 0 when missing.
    virtual int GetMUIProperty(const CWString& strName, int nDefault) = 0;
    virtual void SetMUIProperty(const CWString& strName, int nValue) = 0;
    virtual bool IsAutoSizeTree() = 0;
    // After a skin change: a new search control and player bar, no menu bar.
    virtual void RecreateSearchAndPlayerBar() {}
};

class CHVPlayerAppMainUIHelper {
public:
    // Ensures the three stored properties (a write only when the value differs).
    explicit CHVPlayerAppMainUIHelper(IMainUIParts& parts);
    ~CHVPlayerAppMainUIHelper();
    CHVPlayerAppMainUIHelper(const CHVPlayerAppMainUIHelper&) = delete;
    CHVPlayerAppMainUIHelper& operator=(const CHVPlayerAppMainUIHelper&) = delete;

    // Fills the (reset) root layout. 1.
    int BuildLayout(CPaneLayout& root);
    // The tree column: tree, action windows, and the logo window over them when it exists.
    // Writes -1, then the tree's preferred width. 1.
    int AddTreeColumn(CPaneLayout& root, int& nTreeWidth);
    // After a skin change: the top bar goes (the next layout makes it again). 1.
    int RecreateBars();

    HWND GetFamilyWindow(EFamilyWindow eWindow) const;
    const RECT& GetFrameInsets() const { return m_rcFrameInsets; }

private:
    void Ensure(EFamilyWindow eWindow);
    void Drop(EFamilyWindow eWindow);
    void BuildStandard(CPaneLayout& root);
    void BuildDizivStandard(CPaneLayout& root);
    void BuildDisplay(CPaneLayout& root, const CWString& strFamily);
    void AddDizivFrame(CPaneLayout& root);

    IMainUIParts& m_parts;
    HWND m_ahFamily[3] = {nullptr, nullptr, nullptr};
    RECT m_rcFrameInsets{};
};

// Hands the application factory its maker of this helper (start-up, before the core exists).
void InstallMainUIHelperMaker();
