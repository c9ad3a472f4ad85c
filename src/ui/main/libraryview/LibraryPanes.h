#pragma once
// The category panes as the library view's layout uses them: the layout makes them through the
// installed maker (start-up installs the filter panes window; without a maker a library view
// shows no panes) and places, refreshes and resets them through this interface.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "core/WString.h"
#include "platform/base/WinTypes.h"

class CHVPaneLayout;
class CHVViewInfo;
class CViewHeaderWnd;
class HVDB;
struct VXRect;
class VXWndRef;

// What the panes call back when they need the view refreshed.
class ILibraryViewRefresh {
public:
    virtual ~ILibraryViewRefresh() = default;
    virtual void Refresh() = 0;
};

class ILibraryPanes {
public:
    virtual ~ILibraryPanes() = default;
    // Makes the window under the parent for the view information. False on failure.
    virtual bool CreatePanes(CHVViewInfo& viewInfo, const VXWndRef& refParent) = 0;
    virtual HWND GetPanesWindow() const = 0;
    virtual void DestroyPanes() = 0;
    virtual void SetAlignment(int nAlignment) = 0;
    virtual void SetSingleArtistCaption(bool bSingle) = 0;
    // Rebuilds the panes after the changed pane (-1: all).
    virtual int UpdatePanes(int nChanged, int nKeepSelections, int nUpdateView, int nNotify) = 0;
    // Every pane refreshes itself.
    virtual void RefreshPanes() = 0;
    virtual bool HasSelection() const = 0;
    // Clears every pane's selection and rebuilds.
    virtual void ResetSelection() = 0;
    // Adds itself to the view's pane layout by alignment (3: not at all).
    virtual void AddToLayout(CHVPaneLayout& layout, int nAlignment, const CWString& strName) = 0;
    // In alignment 3 the header carries a drop-down button per pane.
    virtual void AddDropdownButtons(CViewHeaderWnd& header) = 0;
    // A click on a header item at its rectangle (screen): true when it was one of the
    // drop-down buttons, whose pane then opens under it.
    virtual bool OnHeaderItemClicked(CViewHeaderWnd& header, const CWString& strItem, const VXRect& rcScreen) = 0;
};

using FLibraryPanesMaker = std::function<std::unique_ptr<ILibraryPanes>(HVDB* pLibrary, ILibraryViewRefresh& owner)>;
// An empty maker: no panes.
void InstallLibraryPanesMaker(FLibraryPanesMaker fnMaker);
std::unique_ptr<ILibraryPanes> MakeLibraryPanes(HVDB* pLibrary, ILibraryViewRefresh& owner);
// The filter panes window of library views behind this interface.
std::unique_ptr<ILibraryPanes> MakeFilterPanes(HVDB* pLibrary, ILibraryViewRefresh& owner);
