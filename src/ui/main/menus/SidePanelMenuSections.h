#pragma once
// The menus of side-panel pages and of a portable device's view. CCopyTextMenuSection: the
// format page's text to the clipboard. CStatisticsMenuSection: the statistics page's four
// styles, its report copied (all rows or the selection) and printed. A copy the clipboard
// refuses (over 2 MB) is told to the user. CEmptyMenuSection: the file-list page's own part
// after its list's menu: its drop band offers nothing. CHandheldPluginMenuSection: the device
// plug-in's own items, or "n/a (device busy)" while the device is busy.
// The pages and the device manager are reached through the small interfaces here, which they
// implement when they are built.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "ui/main/menus/MenuSection.h"

inline constexpr int kCopyTextMenuCopy = 1000;
inline constexpr int kStatisticsMenuStyleFirst = 100;
inline constexpr int kStatisticsMenuPrint = 200;
inline constexpr int kStatisticsMenuCopySelection = 201;
inline constexpr int kStatisticsMenuCopyAll = 202;

class ICopyTextPage {
public:
    virtual ~ICopyTextPage() = default;
    // The rows of the page's information list as text.
    virtual CWString GetPageText() = 0;
    virtual HWND GetPageWindow() = 0;
};

class CCopyTextMenuSection final : public VXCommandHandler {
public:
    explicit CCopyTextMenuSection(ICopyTextPage& page) : m_page(page) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    ICopyTextPage& m_page;
};

class IStatisticsPage {
public:
    virtual ~IStatisticsPage() = default;
    // 0 overview, 1 artist / album, 2 albums, 3 rating breakdown.
    virtual int GetStyle() = 0;
    virtual void SetStyle(int nStyle) = 0;
    virtual bool HasSelectedRows() = 0;
    virtual void SelectAllRows() = 0;
    // Through the tools core's clipboard helper; false when the clipboard refused the text.
    virtual bool CopySelectedRows() = 0;
    virtual void PrintReport(const CWString& strTitle) = 0;
};

class CStatisticsMenuSection final : public VXCommandHandler {
public:
    explicit CStatisticsMenuSection(IStatisticsPage& page) : m_page(page) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    IStatisticsPage& m_page;
};

class CEmptyMenuSection final : public VXCommandHandler {
public:
    int Fill(VXMenuLevel* /*pPopup*/, CHVMenu& /*menu*/) override { return 0; }
    int Execute(VXMenuResult& /*chosen*/, CHVMenu& /*menu*/) override { return 1; }
};

// A device manager with its plug-in, as the device view's menu sees it.
class IHandheldPluginMenu {
public:
    virtual ~IHandheldPluginMenu() = default;
    virtual bool HasPlugin() = 0;
    // The status checker is idle and an upload runs or a plug-in call is pending.
    virtual bool IsBusy() = 0;
    // On the plug-in's thread: it adds its items (path empty: none given) or runs the chosen one.
    virtual void FillPluginMenu(const CWString& strPath, VXMenuLevel* pPopup) = 0;
    virtual void ExecutePluginMenu(const CWString& strPath, VXMenuResult& chosen) = 0;
};

class CHandheldPluginMenuSection final : public VXCommandHandler {
public:
    // Null device: nothing is added.
    CHandheldPluginMenuSection(IHandheldPluginMenu* pDevice, const CWString& strPath)
        : m_pDevice(pDevice), m_strPath(strPath)
    {
    }
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    IHandheldPluginMenu* m_pDevice;
    CWString m_strPath;
};
