/*
 * Works out which modes and list modes a view offers, lists them as View As entries and applies
 * the chosen one to the settings. Modes are rebuilt from the scheme copy whenever they are needed,
 * and the current one is stored only as a position in that list, so inserting or removing a
 * category must also correct the position. Each entry carries its choice as text:
 * BuildViewAsEntries writes it, FillViewAsMenu attaches it to the menu item and SetViewAs reads it
 * back. A view outside the library has no modes, and its entries choose a list mode alone.
 */
#include "ui/main/libraryview/ViewModes.h"

#include <algorithm>

#include "app/frame/FrameServices.h"
#include "library/organise/BrowserScheme.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/viewsettings/ViewSettings.h"

namespace {

constexpr uint32_t kVideoOnly = 4;
// These two are list indexes for GetListSettings, unlike kListModeGrid, which is a list mode.
// SetViewAs switches between index 0 and kGroupingList as the mode changes.
constexpr int kGroupingList = 1;
constexpr int kGroupingDetailsList = 2;
constexpr int kListModeGrid = 3;

bool IsLibraryPlace(CViewSettings& settings)
{
    return settings.GetViewInfo() && settings.GetViewInfo()->GetKind() == eViewKindLibrary;
}

int GetModeIndexSetting(CViewSettings& settings)
{
    return settings.GetLibrarySettings().GetInt(kLibraryModeIndexSetting, 0);
}

void SetModeIndexSetting(CViewSettings& settings, int nIndex)
{
    settings.GetLibrarySettings().SetInt(kLibraryModeIndexSetting, nIndex);
}

// The list modes a mode offers; -1 stands for a mode without a list.
std::vector<int> ListModesOf(const CLibraryViewMode* pMode, int nDefaultListMode, int nViewKind)
{
    if (pMode && pMode->Kind == eLibraryModeCategory)
        return {kListModeThumbnails};
    if (pMode && pMode->Kind == eLibraryMode3D)
        return {-1};
    // Reached for the Panes mode and for views without modes. The default list mode comes first
    // and so becomes the first entry of its mode.
    std::vector<int> anModes{nDefaultListMode, kListModeDetails, kListModeThumbnails};
    if (nViewKind != eViewKindPlayingNow && nViewKind != eViewKindPlaylist)
        anModes.push_back(kListModeGrid);
    // Drops repeats but keeps the first place of each: with thumbnails as the default, thumbnails,
    // details, thumbnails, grid becomes thumbnails, details, grid.
    std::vector<int> anUnique;
    for (int nMode : anModes) {
        if (std::find(anUnique.begin(), anUnique.end(), nMode) == anUnique.end())
            anUnique.push_back(nMode);
    }
    return anUnique;
}

} // namespace

std::vector<CLibraryViewMode> BuildViewModes(CViewSettings& settings, bool* pbSingleArtistCaption)
{
    const CBrowserScheme* pScheme = IsLibraryPlace(settings) ? settings.GetSchemeCopy() : nullptr;
    // Here *pbSingleArtistCaption stays untouched, so a caller has to initialise it.
    if (!pScheme)
        return {};
    bool bSingle = true;
    // A scheme that doesn't store the property counts as bidirectional.
    const bool bBidirectional = pScheme->GetProperties().GetInt(kSchemeBidirectionalFiltering, 1) == 1;
    std::vector<CLibraryViewMode> aModes = BuildLibraryViewModes(pScheme->GetCategories(), bBidirectional, bSingle);
    if (pbSingleArtistCaption)
        *pbSingleArtistCaption = bSingle;
    return aModes;
}

std::optional<CLibraryViewMode> GetCurrentMode(CViewSettings& settings)
{
    std::vector<CLibraryViewMode> aModes = BuildViewModes(settings);
    const int nIndex = settings.GetLibrarySettings().GetInt(kLibraryModeIndexSetting, 0);
    // The stored position can outlive its mode: with two categories, 3 means 3D, and it is out of
    // range as soon as the wall can't be shown.
    if (nIndex < 0 || nIndex >= static_cast<int>(aModes.size()))
        return std::nullopt;
    return std::move(aModes[static_cast<size_t>(nIndex)]);
}

bool IsCategoryMode(CViewSettings& settings)
{
    const std::optional<CLibraryViewMode> mode = GetCurrentMode(settings);
    return IsLibraryPlace(settings) && mode && mode->Kind == eLibraryModeCategory;
}

bool CanGroup(CViewSettings& settings, int nListIndex)
{
    const int nKind = settings.GetViewInfo() ? settings.GetViewInfo()->GetKind() : -1;
    if (nKind == eViewKindPlayingNow || nKind == eViewKindPlaylist || nListIndex == kGroupingList)
        return false;
    if (settings.GetListSettings(nListIndex).GetListMode() == kListModeGrid)
        return false;
    const std::optional<CLibraryViewMode> mode = GetCurrentMode(settings);
    // Having no current mode, as in a view outside the library, doesn't prevent grouping; only the
    // 3D mode does.
    return !mode || mode->Kind != eLibraryMode3D;
}

// Returns a position in the mode list, not a category index. Panes takes position 0, so a category
// that is found gives at least 1, and callers can test for more than 0.
int FindCategoryMode(CViewSettings& settings, int nCategory)
{
    const std::vector<CLibraryViewMode> aModes = BuildViewModes(settings);
    for (size_t i = 0; i < aModes.size(); ++i) {
        if (aModes[i].Kind == eLibraryModeCategory && aModes[i].CategoryIndex == nCategory)
            return static_cast<int>(i);
    }
    return -1;
}

void InsertCategory(CViewSettings& settings, int nIndex, const CBrowserCategory& category)
{
    CBrowserScheme* pScheme = settings.GetSchemeCopy();
    if (!pScheme)
        return;
    // The lookup rebuilds the modes from the scheme, so it must come before the insertion. With
    // Panes, Artist, Album and position 2 current, inserting at category 0 finds mode 1 and moves
    // the position to 3, which is still Album. Position 0, Panes, doesn't move.
    const int nMode = FindCategoryMode(settings, nIndex);
    if (nMode > 0 && GetModeIndexSetting(settings) >= nMode)
        SetModeIndexSetting(settings, GetModeIndexSetting(settings) + 1);
    CBrowserCategoryArray& aCategories = pScheme->GetCategories();
    // An index outside the array is brought to the nearer end, and the array receives a copy, so
    // the caller keeps its own category.
    aCategories.InsertAt(std::clamp(nIndex, 0, aCategories.GetCount()), new CBrowserCategory(category));
}

void RemoveCategory(CViewSettings& settings, int nIndex)
{
    CBrowserScheme* pScheme = settings.GetSchemeCopy();
    if (!pScheme || nIndex < 0 || nIndex >= pScheme->GetCategories().GetCount())
        return;
    // Looked up while the category is still in the scheme. If position 3 is current and category 0
    // goes, mode 1 lies before it and the position drops to 2, the same mode as before. When the
    // only category goes while it is current, the position returns to Panes.
    const int nMode = FindCategoryMode(settings, nIndex);
    if (nMode > 0 && nMode < GetModeIndexSetting(settings))
        SetModeIndexSetting(settings, GetModeIndexSetting(settings) - 1);
    else if (pScheme->GetCategories().GetCount() == 1)
        SetModeIndexSetting(settings, 0);
    pScheme->GetCategories().RemoveAt(nIndex);
}

CWString GetListModeName(int nListMode)
{
    IHVKeyboardShortcuts* pShortcuts = GetKeyboardShortcuts();
    return pShortcuts ? pShortcuts->GetCommandText(HVC_LIST_MODE, nListMode, false, true) : CWString();
}

CWString GetListModeKeyText(int nListMode)
{
    IHVKeyboardShortcuts* pShortcuts = GetKeyboardShortcuts();
    const CWString strText = pShortcuts ? pShortcuts->GetCommandText(HVC_LIST_MODE, nListMode, true, true) : CWString();
    // The key follows a tab in the command text, so "Details\tF5" would give "F5"; a text without
    // a tab means no key to show.
    const int nTab = strText.Find(u'\t');
    return nTab < 0 ? CWString() : strText.MidFrom(nTab + 1);
}

SViewAsEntries BuildViewAsEntries(CViewSettings& settings, int nListIndex)
{
    SViewAsEntries entries;
    bool bSingle = true;
    std::vector<CLibraryViewMode> aModes;
    if (IsLibraryPlace(settings) && nListIndex != kGroupingDetailsList)
        aModes = BuildViewModes(settings, &bSingle);
    // A single mode leaves nothing to choose, as with a scheme that has no categories and no 3D.
    // Its entries are then built like those of a view without modes, with plain list mode names
    // and keys.
    if (aModes.size() == 1)
        aModes.clear();
    const CListSettings& list = settings.GetListSettings(nListIndex);
    const int nViewKind = settings.GetViewInfo() ? settings.GetViewInfo()->GetKind() : -1;
    const int nModeIndex = GetModeIndexSetting(settings);
    // At least one pass is made, so a view without modes still gets its list modes.
    const size_t nModes = std::max<size_t>(aModes.size(), 1);
    for (size_t m = 0; m < nModes; ++m) {
        const CLibraryViewMode* pMode = aModes.empty() ? nullptr : &aModes[m];
        const std::vector<int> anListModes = ListModesOf(pMode, list.GetDefaultListMode(), nViewKind);
        for (size_t j = 0; j < anListModes.size(); ++j) {
            const int nListMode = anListModes[j];
            CWString strText;
            if (!pMode) {
                strText = GetListModeName(nListMode);
            } else {
                strText = pMode->GetCaption(bSingle, pMode->ShownCategory);
                if (pMode->Kind == eLibraryModePanes)
                    strText += Translate(u" and");
                if (nListMode != -1)
                    strText += u" " + GetListModeName(nListMode);
            }
            CWString strValue;
            // SetViewAs reads these two numbers in the same order. A mode index of -1 tells it to
            // leave the current mode alone.
            strValue.AppendCountedInt(pMode ? static_cast<int>(m) : -1);
            strValue.AppendCountedInt(nListMode);
            // Decides what moves to the More submenu: 3D, and the list modes of Panes after the
            // first, or after the second when the media types are exactly kVideoOnly. A Category
            // list has one list mode and stays in the main menu, and without modes nothing is
            // moved.
            bool bInMore = false;
            if (pMode && pMode->Kind == eLibraryMode3D)
                bInMore = true;
            else if (pMode && pMode->Kind == eLibraryModePanes && settings.GetMediaTypes() == kVideoOnly)
                bInMore = j >= 2;
            else if (pMode)
                bInMore = j >= 1;
            // The list mode alone isn't enough when there are modes, since several of them offer
            // the same one, such as thumbnails.
            if (nListMode == list.GetListMode() && (!pMode || static_cast<int>(m) == nModeIndex))
                entries.nCurrent = entries.aTexts.GetCount();
            entries.aTexts.Add(strText);
            entries.aValues.Add(strValue);
            // The shortcut sets the list mode alone: it does the item's work only without modes.
            entries.aKeys.Add(pMode ? CWString() : GetListModeKeyText(nListMode));
            entries.abInMore.push_back(bInMore);
        }
    }
    return entries;
}

void FillViewAsMenu(VXMenuLevel& menu, CViewSettings& settings, int nListIndex, int nCommand)
{
    const SViewAsEntries entries = BuildViewAsEntries(settings, nListIndex);
    VXMenuLevel* pMore = nullptr;
    for (int i = 0; i < entries.aTexts.GetCount(); ++i) {
        const DWORD dwFlags = i == entries.nCurrent ? kVXMenuChecked : 0;
        const CWString strText = entries.aKeys[i].IsEmpty() ? entries.aTexts[i]
                                                            : entries.aTexts[i] + u"\t" + entries.aKeys[i];
        if (!entries.abInMore[static_cast<size_t>(i)]) {
            menu.AddItem(nCommand, strText, dwFlags, 0, entries.aValues[i]);
            continue;
        }
        // The submenu is made at the first entry that needs it, so a menu without such entries
        // shows no empty More.
        if (!pMore)
            pMore = menu.AddSubmenu(Translate(u"More"));
        pMore->AddItem(nCommand, strText, dwFlags, 0, entries.aValues[i]);
    }
}

void SetViewAs(CViewSettings& settings, int& nListIndex, const CWString& strValue)
{
    int nPos = 0;
    const int nModeIndex = strValue.ReadCountedInt(nPos, -1);
    const int nListMode = strValue.ReadCountedInt(nPos, 0);
    if (nModeIndex >= 0) {
        // The position must be stored before IsCategoryMode is asked, because that reads it back
        // from the settings.
        SetModeIndexSetting(settings, nModeIndex);
        if (nListIndex == 0 || nListIndex == kGroupingList)
            nListIndex = IsCategoryMode(settings) ? kGroupingList : 0;
    }
    // nListIndex may have changed above, and the caller gets the new value. Going from Panes to a
    // Category list turns 0 into 1, so thumbnails is stored for list 1 and list 0 keeps its own
    // list mode.
    settings.GetListSettings(nListIndex).SetListMode(nListMode);
}
