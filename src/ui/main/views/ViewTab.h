#pragma once
// CHVViewTabView: the view side of a view tab (the UI core's CHVViewTab, which owns it): what
// the tab shows now (a CHVViewContent: the clone of the view information and its view window),
// the back and forward history of view-information clones, and a stack of flags that callers
// push around view switches (the view container reads the top). History entries carry a
// serial number from one process-wide counter; the view information's per-tab search is keyed
// by the current entry's serial.
// The accessors of the current view are here too.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/core/UICore.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "ui/framework/WndRef.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/viewinfo/HVViewInfo.h"

struct SViewHistoryEntry {
    uint32_t nSerial = 0;
    std::unique_ptr<CHVViewInfo> spViewInfo;
};

class CHVViewTabView final : public IHVViewTabPart {
public:
    explicit CHVViewTabView(CHVViewTab& tab) : m_tab(tab) {}
    ~CHVViewTabView() override;

    // The tab's view side, made on first use.
    static CHVViewTabView& Of(CHVViewTab& tab);

    CHVViewTab& GetTab() const { return m_tab; }
    CHVViewContent* GetContent() const { return m_spContent.get(); }
    CHVViewInfo* GetViewInfo() const { return m_spContent ? m_spContent->GetViewInfo() : nullptr; }
    CWString GetViewKey() const override
    {
        const CHVViewInfo* pViewInfo = GetViewInfo();
        return pViewInfo ? pViewInfo->SaveToText() : CWString();
    }
    HWND GetViewWindow() const;

    // Shows the view information in this tab (or, with bNewTab, in a new tab of this tab's
    // split view when one can be added) through the main UI window; the caller keeps it. The
    // main UI window's answer.
    int ShowViewInfo(CHVViewInfo& viewInfo, int nShowOption, bool bNewTab);
    // Replaces what the tab shows; a content gets the tab's id as "View Key", a history entry
    // and becomes the UI core's record of the tab's view.
    void SetContent(std::unique_ptr<CHVViewContent> spContent);
    // Drops the forward history and appends, unless the tab is re-showing an entry; keeps at
    // most the limit (dropping the oldest).
    void RecordHistory(std::unique_ptr<SViewHistoryEntry> spEntry);
    // A clone of the view information as a new history entry (a view that changed its place).
    void RecordHistoryOf(const CHVViewInfo& viewInfo);
    // Back (-1) or forward (+1) after purging; nothing outside the history. 1 when shown.
    int GoHistory(int nStep);
    // Drops the entries whose view information is no longer valid; 1 when any went.
    int PurgeHistory();
    // 0 without a view window; with bCheck, whether the shown view information is valid.
    int IsCurrentViewValid(bool bCheck) const;

    void SetHistoryLimit(int nLimit) { m_nHistoryLimit = nLimit; }
    int GetHistoryIndex() const { return m_nHistoryIndex; }
    int GetHistoryCount() const { return static_cast<int>(m_aspHistory.size()); }
    const SViewHistoryEntry* GetHistoryEntry(int nIndex) const;
    bool HasHistoryChanged() const { return m_bHistoryChanged; }
    bool IsNavigating() const { return m_bNavigating; }
    // The current entry's serial, 0 without one.
    int GetCurrentSerial() const;

    int TopState() const { return m_anStates.empty() ? 0 : m_anStates.back(); }
    void PushState() { m_anStates.push_back(1); }
    void PopState()
    {
        if (!m_anStates.empty())
            m_anStates.pop_back();
    }

    // ---- IHVViewTabPart
    void ReleaseView() override;

private:
    CHVViewTab& m_tab;
    std::unique_ptr<CHVViewContent> m_spContent;
    std::vector<std::unique_ptr<SViewHistoryEntry>> m_aspHistory;
    int m_nHistoryIndex = -1;
    bool m_bNavigating = false;
    int m_nHistoryLimit = -1;
    bool m_bHistoryChanged = false;
    std::vector<int> m_anStates;
};

// A view information as the main UI window shows it: its view is made with the view area as
// parent and handed, as the tab's content, to the tab the main UI window names.
class CViewInfoMainUIView final : public IMainUIViewInfo {
public:
    explicit CViewInfoMainUIView(CHVViewInfo& viewInfo, intptr_t nParam = 0) : m_viewInfo(viewInfo), m_nParam(nParam) {}
    CWString GetName() const override { return m_viewInfo.GetDisplayName(); }
    HWND CreateView(HWND hParent, int nTabId) override;

private:
    CHVViewInfo& m_viewInfo;
    intptr_t m_nParam;
};

// ---- The current view (each answers null, -1 or an empty reference when there is nothing)
CHVViewTab* GetActiveViewTab();
// A negative id: the active tab.
CHVViewTab* GetViewTab(int nId);
// The UI core's context view information while one is set, else the active tab's.
CHVViewInfo* GetCurrentViewInfo();
int GetCurrentViewKind();
VXWndRef GetActiveViewWindow();
// The files the active view shows: a file view's own list, else what the place saved of it,
// else all the place's files; empty without a view.
CMediaInfoArray GetCurrentViewFiles();
// Their count; -1 without a view.
int GetCurrentViewFileCount();
VXWndRef GetViewTabWindow(const CHVViewTab* pTab);
// The context view information (the navigation tree sets it while its menu is open); null
// clears it.
void SetContextViewInfo(std::unique_ptr<CHVViewInfo> spViewInfo);

// Start-up: the view information gets the file-view makers and the tabs' history serials, the
// main UI window its default view.
void InstallViewTabs();
