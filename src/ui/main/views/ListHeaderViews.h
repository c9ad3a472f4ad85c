#pragma once
// The list-and-header views: one list (a file list of a special kind, or the scheduler's task
// list) with the place's header above it.
// CPodcastFeedView: a podcast feed's episodes (or every downloaded episode); showing it again
// after a minute asks the podcasting engine to refresh the feed. CDownloadView: the files
// being downloaded. CConvertView: the files queued for conversion. CWebMediaView (type name "CWebMediaView"): a stored
// web-media search, whose header narrows the search (GetSearchText/SetSearchText). CSchedulerView (type name
// "CSchedulerView"): the scheduler's tasks, counted again every second, with the operations of
// its header. CInterfacePluginView: an interface plug-in's own window under the header; the
// plug-ins open and close their windows through IInterfacePluginWindows (none until set).
// InstallListHeaderViews gives the places of kinds 9, 19, 20, 21, 25 and 27 these views, and
// the stored searches of kind 17 a file view (start-up).
// Thread: the UI thread.

#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/main/headers/SchedulerViewHeaderWnd.h"
#include "ui/main/views/PlaylistViews.h"

class VXSchedulerTaskList;
class CWebMediaListCtrl;

inline constexpr char16_t kPodcastFeedViewListPane[] = u"Podcast Feed View - List";
inline constexpr char16_t kPodcastFeedViewHeaderPane[] = u"Podcast Feed View - Header";
inline constexpr char16_t kDownloadViewListPane[] = u"Download View - List";
inline constexpr char16_t kDownloadViewHeaderPane[] = u"Download View - Header";
inline constexpr char16_t kConvertViewListPane[] = u"Convert View - List";
inline constexpr char16_t kConvertViewHeaderPane[] = u"Convert View - Header";
inline constexpr char16_t kInterfacePluginViewPane[] = u"Interface Plugin View - Plugin";
inline constexpr char16_t kInterfacePluginViewHeaderPane[] = u"Interface Plugin View - Header";
inline constexpr char16_t kWebMediaViewListPane[] = u"WebMedia View - List";
inline constexpr char16_t kWebMediaViewHeaderPane[] = u"WebMedia View - Header";
inline constexpr char16_t kSchedulerViewListPane[] = u"Scheduler View - Task List";
inline constexpr char16_t kSchedulerViewHeaderPane[] = u"Scheduler View - Header";
inline constexpr UINT_PTR kSchedulerRefreshTimer = 1;
inline constexpr UINT kSchedulerRefreshMs = 1000;

// A file list of the kind MakeList gives, under the place's header; the list shows the place's
// files from the start and reloads them on every view update.
class CListHeaderView : public CHVViewContainerWnd {
public:
    CListHeaderView(const char16_t* pszListPane, const char16_t* pszHeaderPane)
        : m_pszListPane(pszListPane), m_pszHeaderPane(pszHeaderPane)
    {
    }
    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    int BuildLayout() override;
    CZNFileListCtrl* GetList() const { return m_parts.GetList(); }
    CViewHeaderWnd* GetHeader() const { return m_parts.GetHeader(); }

protected:
    virtual VXWndPtr<CZNFileListCtrl> MakeList() = 0;
    // After the list and the header exist.
    virtual void OnPartsCreated() {}

private:
    CListViewParts m_parts;
    const char16_t* m_pszListPane;
    const char16_t* m_pszHeaderPane;
};

class CPodcastFeedView : public CListHeaderView {
public:
    // The feed's URL; empty for the downloaded episodes of every feed.
    explicit CPodcastFeedView(const CWString& strFeedUrl);
    const CWString& GetFeedUrl() const { return m_strFeedUrl; }
    // The header's pane starts again at its natural height; then the base.
    int Initialize(intptr_t nParam) override;
    // 34007: a feed last refreshed a minute or more ago is marked for update and the podcast
    // scheduler asked to run, and the header shows the feed's state again; then the base.
    int OnViewNotify(int nCode, intptr_t nParam) override;

protected:
    VXWndPtr<CZNFileListCtrl> MakeList() override;

private:
    CWString m_strFeedUrl;
};

class CDownloadView : public CListHeaderView {
public:
    CDownloadView() : CListHeaderView(kDownloadViewListPane, kDownloadViewHeaderPane) {}

protected:
    VXWndPtr<CZNFileListCtrl> MakeList() override;
};

class CConvertView : public CListHeaderView {
public:
    CConvertView() : CListHeaderView(kConvertViewListPane, kConvertViewHeaderPane) {}

protected:
    VXWndPtr<CZNFileListCtrl> MakeList() override;
};

class CWebMediaView : public CListHeaderView {
public:
    CWebMediaView() : CListHeaderView(kWebMediaViewListPane, kWebMediaViewHeaderPane) {}
    const char* GetTypeName() const override { return "CWebMediaView"; }
    // The place's "Search"; empty without a list.
    CWString GetSearchText() const;
    // Stores the text as the place's "Search" and lists its files again.
    void SetSearchText(const CWString& strSearch);
    CWebMediaListCtrl* GetWebMediaList() const;

protected:
    VXWndPtr<CZNFileListCtrl> MakeList() override;
    void OnPartsCreated() override;
};

class CSchedulerView : public CHVViewContainerWnd, public IHVSchedulerTasks {
public:
    CSchedulerView();
    ~CSchedulerView() override;
    const char* GetTypeName() const override { return "CSchedulerView"; }
    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    int BuildLayout() override;
    VXSchedulerTaskList* GetTaskList() const { return m_spTasks.get(); }
    CViewHeaderWnd* GetHeader() const { return m_spHeader.get(); }
    // The task count again, and a repaint.
    void RefreshTasks();

    // ---- IHVSchedulerTasks
    void AddTask() override;
    void DeleteSelectedTask() override;
    void EditSelectedTask() override;

protected:
    void OnTimer(UINT_PTR nId) override;

private:
    int GetSelectedTask() const;

    VXWndPtr<VXSchedulerTaskList> m_spTasks;
    std::unique_ptr<CViewHeaderWnd> m_spHeader;
};

// The interface plug-ins' windows, by plug-in name.
class IInterfacePluginWindows {
public:
    virtual ~IInterfacePluginWindows() = default;
    // The plug-in's window made inside the parent; null when there is no such plug-in.
    virtual HWND OpenWindow(const CWString& strPlugin, HWND hParent) = 0;
    virtual void CloseWindow(const CWString& strPlugin) = 0;
};
// The caller keeps ownership; null: no plug-ins.
void SetInterfacePluginWindows(IInterfacePluginWindows* pWindows);

class CInterfacePluginView : public CHVViewContainerWnd {
public:
    explicit CInterfacePluginView(const CWString& strPlugin) : m_strPlugin(strPlugin) {}
    int Initialize(intptr_t nParam) override;
    int DestroyChildren() override;
    // The plug-in's window is made at the first layout.
    int BuildLayout() override;
    CViewHeaderWnd* GetHeader() const { return m_spHeader.get(); }
    HWND GetPluginWindow() const { return m_hPlugin; }

private:
    CWString m_strPlugin;
    std::unique_ptr<CViewHeaderWnd> m_spHeader;
    bool m_bPluginCreated = false;
    HWND m_hPlugin = nullptr;
};

void InstallListHeaderViews();
