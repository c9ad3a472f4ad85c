#pragma once
// The views and menus of places whose windows and menu sections rank above this layer: the
// list-and-header views (podcast feed, downloads, scheduler, web media) and the menus of the
// podcast and web-media places. Each is installed per kind at start-up; a kind without one
// gets no view and adds nothing to a menu.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "ui/main/viewinfo/HVViewInfo.h"

// A new view window for the place, not created yet (null: none).
using FPlaceViewMaker = std::function<std::unique_ptr<IHVViewWindow>(const CHVViewInfo& viewInfo)>;
void SetPlaceViewMaker(int nKind, FPlaceViewMaker fnMaker);
// The view of the kind's maker for a clone of the place; null without a maker or window.
std::unique_ptr<CHVViewContent> CreatePlaceViewContent(const VXWndRef& refParent, intptr_t nParam,
                                                       const CHVViewInfo& viewInfo);

// Fills the place's menu as CHVViewInfo::FillMenu does; the answer is FillMenu's.
using FPlaceMenuFiller = std::function<int(CHVViewInfo& viewInfo, CHVMenu& menu, VXMenuLevel* pParent, int nMode,
                                           const VXWndRef& refWindow)>;
void SetPlaceMenuFiller(int nKind, FPlaceMenuFiller fnFiller);
// 0 without a filler for the place's kind.
int FillPlaceMenu(CHVViewInfo& viewInfo, CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow);
