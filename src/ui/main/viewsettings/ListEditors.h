#pragma once
// The menus and small editors that change a list's columns and grouping: the "Group By" menu,
// the menu that adds a column, editing an expression column and choosing the thumbnail column.
// Rulings:
// - The expression editor belongs to the editors area; it installs itself here
//   (SetExpressionEditor). Without it no expression column is confirmed.
// - Menus are tracked through an installable tracker, so tests can stand in for the user.
// Thread: the UI thread.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/WString.h"
#include "ui/framework/BasicWnd.h"

class CFileColumn;
class CFileColumnArray;
class VXMenu;
class VXMenuItem;
class VXMenuLevel;

// Asks for an expression column's name and expression under the title; true when confirmed.
using FExpressionEditor =
    std::function<bool(const CWString& strTitle, CWString& strName, CWString& strExpression, const VXWndRef& refOwner)>;
void SetExpressionEditor(FExpressionEditor fnEditor);
// The installed editor on a column's name and expression; false when cancelled or without one.
bool RunExpressionColumnEditor(CWString& strName, CWString& strExpression, const VXWndRef& refOwner);
// The chosen item of a tracked menu (null: dismissed); empty: the user tracks it.
using FViewSettingsMenuTracker = std::function<VXMenuItem*(VXMenu& menu, const VXRect& rcAnchor)>;
void SetViewSettingsMenuTracker(FViewSettingsMenuTracker fnTracker);
// Tracks the menu at the anchor (screen) through the installed tracker or the user.
VXMenuItem* TrackViewSettingsMenu(VXMenu& menu, const VXRect& rcAnchor);

// Adds the groupings the view's media types offer; each item has the command as its id and
// the grouping's text as its data text, checked when that is the current grouping.
void FillGroupByMenu(uint32_t nMediaTypes, const CWString& strCurrent, VXMenuLevel& menu, int nCommand);
// A menu of "Add Expression Column..." and the default columns the array lacks at the point
// (screen); the chosen column, none when dismissed.
std::unique_ptr<CFileColumn> ShowAddColumnMenu(const CFileColumnArray& columns, const VXWndRef& refOwner,
                                               const VXPoint& ptScreen);
// Edits the expression column at the index; 1 when it was replaced. Another column shows why
// it cannot be edited.
int EditExpressionColumn(CFileColumnArray& columns, int nIndex, const VXWndRef& refOwner);
// The thumbnail columns go and the large (a text given) or small thumbnail comes first.
void SetThumbnailColumn(const CWString& strText, CFileColumnArray& columns);
