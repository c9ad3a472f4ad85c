#pragma once
// CActionWindows: the action window, the side panel below the navigation tree: a vertical
// stack of panes (CActionWindowPane), each holding one page. At most one pane is expanded and
// it is always the first; the others show only their headers. The host opens pages by name,
// expands and closes panes, keeps the file list the pages work on, answers the commands that
// open pages, and reports the height it needs to the main UI window.
// IActionWindowsListener: what the navigation pages ask of the host.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "ui/framework/SkinWnd.h"
#include "ui/main/actionwindow/ActionWindowGeometry.h"

class CActionWindowPane;
class IVXActionWindowPageOwner;
class CMediaInfoArray;

inline constexpr const char16_t* kActionWindowsClassName = u"Vantrel Action Windows Class";

class IActionWindowsListener {
public:
    virtual ~IActionWindowsListener() = default;
    virtual int ShowBurner() = 0;
    // Adds the files to the playlist (by its id); 0 without a playlist.
    virtual int AddFilesToPlaylist(int nPlaylistID, const CMediaInfoArray& files) = 0;
    virtual int ShowBurnerForFiles(const CMediaInfoArray& files) = 0;
    virtual int ShowDevice(const CWString& strDevice, bool bMayBeCamera) = 0;
    virtual void CloseInvalidPanes(bool bPost) = 0;
};

class CActionWindows : public VXSkinWnd, public IActionWindowsListener {
public:
    explicit CActionWindows(const VXWndRef& refParent);
    ~CActionWindows() override;

    const char* GetTypeName() const override { return "CActionWindows"; }
    // The window, its router registration and the expanded "Navigation" page. 1; 0 when the
    // window could not be made.
    int Create();

    CActionWindowPane* ShowPage(const CWString& strName, const CWString& strParameter, bool bForceNew,
                                bool bBringIntoView, const CMediaInfoArray* pFiles, bool bExpand);
    CActionWindowPane* FindPane(const CWString& strName) const;
    int ClosePane(int nIndex);
    void ClosePage(const CWString& strName);
    void ExpandPane(int nIndex, bool bBringIntoView);
    CActionWindowPane* GetExpandedPane() const;
    bool IsExpandedPane(const CActionWindowPane* pPane) const;
    void UpdateExpandedPage(int nReason);
    void Relayout();
    int GetContentHeight();
    int GetCachedContentHeight();
    // With bOwned the host takes the list (and deletes it when a page refuses).
    bool SetFileList(CMediaInfoArray* pFiles, bool bOwned);
    // pFiles: a list, null, or kToggleClose to close an expanded "File Properties" pane.
    void ToggleFileProperties(const CMediaInfoArray* pFiles);
    static const CMediaInfoArray* const kToggleClose;

    const CMediaInfoArray& GetFiles() const { return *files; }
    int GetPaneCount() const { return static_cast<int>(panes.size()); }
    CActionWindowPane* GetPane(int nIndex) const;
    int IndexOf(const CActionWindowPane* pPane) const;
    int IndexOfOwner(const IVXActionWindowPageOwner* pOwner) const;
    int GetExpandedIndex() const { return expandedIndex; }
    void SetLayoutDirty() { layoutDirty = true; }
    const SActionWindowMetrics& GetMetrics() const { return m_metrics; }

    // IActionWindowsListener
    int ShowBurner() override;
    int AddFilesToPlaylist(int nPlaylistID, const CMediaInfoArray& files) override;
    int ShowBurnerForFiles(const CMediaInfoArray& files) override;
    int ShowDevice(const CWString& strDevice, bool bMayBeCamera) override;
    void CloseInvalidPanes(bool bPost) override;

    VXSize GetIdealSize() override;
    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnHVCommand(WPARAM wParam, LPARAM lParam) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    void LayoutChildren(VXLayoutRect& area) override;

protected:
    void OnDestroy() override;

private:
    // Opens a page as commands do: expanded and brought into view.
    CActionWindowPane* OpenPage(const CWString& strName, const CWString& strParameter = CWString());
    void DestroyPanes();
    std::vector<SActionPaneExtent> PaneExtents();
    void RenderBackground(VXDrawContext& dc, const VXRect& rc);
    // The current view's files become the host's list (34011).
    void TakeCurrentViewFiles();
    void ShowPlaylistPage(int nPlaylistID);
    // A transfer starts (34054): the device's start page gives way to its progress page.
    void ShowTransferProgress(int nDeviceNumber);

    VXWndRef parent;
    std::vector<VXWndPtr<CActionWindowPane>> panes;
    int expandedIndex = -1;
    std::unique_ptr<CMediaInfoArray> files;
    bool inUpdate = false;
    bool layoutDirty = false;
    int contentHeight = -1;
    SActionWindowMetrics m_metrics;
};

// The running program's action window; null while there is none.
CActionWindows* GetActionWindows();

// The "DeviceUID" of the device the handheld engine knows by that number; empty when none.
// The device engine installs it (without one no transfer starts).
using FTransferDeviceResolver = std::function<CWString(int nDeviceNumber)>;
void SetTransferDeviceResolver(FTransferDeviceResolver fnResolve);
