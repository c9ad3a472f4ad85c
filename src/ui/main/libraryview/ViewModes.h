#pragma once
// The view modes of a view's settings (CViewSettings) and the "View As" choices: the modes a
// library place offers (all categories as panes, one category as a list, the 3D wall), the
// current one by the library setting "Mode Index", whether "Group By" makes sense, keeping the
// chosen mode while categories are inserted or removed, and the "View As" entries, each a mode
// with a list mode. A "View As" value is two counted tokens: the mode index (-1 without modes)
// and the list mode.
// Thread: the UI thread.

#include <optional>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "ui/main/libraryview/LibraryViewMode.h"

class CViewSettings;
class VXMenuLevel;

inline constexpr int HVC_LIST_MODE = 22008;
inline constexpr const char16_t* kLibraryModeIndexSetting = u"Mode Index";

// The modes of the settings' place: the scheme copy's modes for a library place ending at a
// scheme, else none.
std::vector<CLibraryViewMode> BuildViewModes(CViewSettings& settings, bool* pbSingleArtistCaption = nullptr);
std::optional<CLibraryViewMode> GetCurrentMode(CViewSettings& settings);
bool IsCategoryMode(CViewSettings& settings);
// Whether "Group By" is offered for the list.
bool CanGroup(CViewSettings& settings, int nListIndex);
// The index of the Category-list mode of the category, -1 without one.
int FindCategoryMode(CViewSettings& settings, int nCategory);
// Insert or remove a category of the scheme copy; "Mode Index" follows the chosen mode.
void InsertCategory(CViewSettings& settings, int nIndex, const CBrowserCategory& category);
void RemoveCategory(CViewSettings& settings, int nIndex);

// The command text of 22008 for the list mode.
CWString GetListModeName(int nListMode);
// The shortcut file's key text bound to 22008 with the list mode; empty when none is.
CWString GetListModeKeyText(int nListMode);
struct SViewAsEntries {
    CWStringArray aTexts;
    CWStringArray aValues;
    // The key text of each entry's shortcut (empty: none).
    CWStringArray aKeys;
    std::vector<bool> abInMore;
    int nCurrent = -1;
};
SViewAsEntries BuildViewAsEntries(CViewSettings& settings, int nListIndex);
// The entries outside "More" as items (the current one checked, a shortcut's key text after a
// tab) and the others in a "More" submenu; each item's data text is its value.
void FillViewAsMenu(VXMenuLevel& menu, CViewSettings& settings, int nListIndex, int nCommand);
// Stores a chosen value: the mode in "Mode Index" (the list index 0 or 1 follows it) and the
// list mode in that list's settings.
void SetViewAs(CViewSettings& settings, int& nListIndex, const CWString& strValue);
