#pragma once
// What the view header asks of the place it shows and of the view tabs: the header text, the
// place's menu, the saved selection of a tab's view. A missing place answers empty.
// Thread: the UI thread.

#include <functional>

#include "core/WString.h"
#include "ui/framework/WndRef.h"

class CHVMenu;
class CHVViewInfo;
class CMediaInfoArray;

CWString PlaceHeaderText(CHVViewInfo* pViewInfo);
bool PlaceHasMenu(CHVViewInfo* pViewInfo);
// The place fills the menu for the target window (mode 1); its answer.
int PlaceFillMenu(CHVViewInfo* pViewInfo, CHVMenu& menu, const VXWndRef& refTarget);
// The view information of the view a tab shows, from the provider the views install (the
// tabs' contents rank above the headers); null without one.
using FViewTabInfoProvider = std::function<CHVViewInfo*(int nTabId)>;
void SetViewTabInfoProvider(FViewTabInfoProvider fnProvider);
CHVViewInfo* TabViewInfo(int nTabId);
// True when the place's saved state holds a selection (copied into files).
bool PlaceSavedSelection(CHVViewInfo* pViewInfo, CMediaInfoArray& files);
