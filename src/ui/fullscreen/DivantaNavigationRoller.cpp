/*
 * Fills the strip along the bottom of the full-screen interface from the current item and shows at
 * most one sub-roller, right of the focused entry. PlaceIn sizes the strip and rebuilds it through
 * Update; PlaceSubRollers then gives the focused entry's sub-roller the space that is left and the
 * others an empty rectangle. While either runs, m_bLayingOut keeps OnLayout and OnChildClosed from
 * placing the sub-rollers again. The path and search rollers act as soon as an entry is focused,
 * the plug-in buttons only when executed, and these report back through OnChildDone.
 */
#include "ui/fullscreen/DivantaNavigationRoller.h"

#include <algorithm>

#include "platform/window/Window.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/fullscreen/DivantaKeyboard.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaPlugins.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTelevision.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"

namespace {

constexpr int kActionBackLevel = 15;
constexpr int kActionLeaveForDisplay = 0;
constexpr int kLeaveToDisplayMode = -995;
constexpr UINT_PTR kNavigationBackTimer = 4;
constexpr UINT kNavigationBackMs = 5;
// Upper limit of the strip's height as a share of the area given to PlaceIn: in an area 100 high,
// a line height of 90 is cut to 80, while 40 stays 40.
constexpr double kStripShare = 0.8;
// PlaceSubRollers and OnFrame use SubRollerById's result for these ids without a null check, so
// each id here needs its case there.
constexpr int kSubRollerIds[] = {eDivantaNavPath,         eDivantaNavView,       eDivantaNavPlayChoices,
                                 eDivantaNavOptions,      eDivantaNavMediaTypes, eDivantaNavSearchFields,
                                 eDivantaNavPluginButtons};

// The caption is translated for display, while the value goes into the search as it stands, so the
// two may differ: "Images" sets "Image".
constexpr CDivantaSearchValueRoller::SChoice kMediaTypeChoices[] = {
    {u"All Media Types", u""},
    {u"Audio", u"Audio"},
    {u"Images", u"Image"},
    {u"Video", u"Video"},
};
constexpr CDivantaSearchValueRoller::SChoice kSearchFieldChoices[] = {
    {u"All Fields", u""}, {u"Name", u"Name"},   {u"Artist", u"Artist"},
    {u"Album", u"Album"}, {u"Genre", u"Genre"}, {u"Keywords", u"Keywords"},
};

CDivantaSearchKeyboard& SearchKeyboardOf(CDivantaTheme* pTheme)
{
    return pTheme->GetSearchKeyboard();
}

} // namespace

// ---- Path

void CDivantaPathRoller::BuildEntries(CDivantaRollerItems& aEntries, int& nSelected)
{
    // Empty path elements are dropped, and the ids count from Home: "A\B" gives Home 0, A 1 and B
    // 2, with B selected. An empty path leaves Home alone, selected at 0.
    CWStringArray astrPath;
    (void)astrPath.Split(GetDivantaCurrentItem().GetPathText(false).View(), u"\\", false, ESplitEmpty::DropAll);
    aEntries.push_back(std::make_unique<CDivantaRollerItem>(0, Translate(u"Home")));
    for (int i = 0; i < astrPath.GetCount(); ++i)
        aEntries.push_back(std::make_unique<CDivantaRollerItem>(i + 1, astrPath[i]));
    nSelected = int(aEntries.size()) - 1;
}

// The last entry is the current location, so focusing it changes nothing: with Home, A and B, Home
// jumps to a view, A (1 < 2) goes back and B does nothing.
void CDivantaPathRoller::OnEntryFocused(CDivantaRollerItem& entry)
{
    CDivantaState& state = GetDivantaState();
    if (entry.m_nKind == 0)
        (void)state.JumpToView(1);
    else if (entry.m_nKind < GetEntryCount() - 1 && GetOwner()->GetWindow())
        (void)GetOwner()->GetWindow()->ExecuteMenuAction(kActionBackLevel, 0);
}

// ---- Search values

void CDivantaSearchValueRoller::BuildEntries(CDivantaRollerItems& aEntries, int& nSelected)
{
    // The values are kept parallel to the entries, because each entry's id is the index
    // OnEntryFocused uses to find its value.
    m_astrValues.RemoveAll();
    nSelected = 0;
    const CWString& strCurrent = Target();
    for (int i = 0; i < m_nChoices; ++i) {
        aEntries.push_back(std::make_unique<CDivantaRollerItem>(i, Translate(m_pChoices[i].pszCaption)));
        m_astrValues.Add(CWString(m_pChoices[i].pszValue));
        // The comparison ignores case. If the keyboard holds a text that is none of the values,
        // the first choice stays selected.
        if (nSelected == 0 && strCurrent.CompareNoCase(m_pChoices[i].pszValue) == 0)
            nSelected = i;
    }
}

void CDivantaSearchValueRoller::OnEntryFocused(CDivantaRollerItem& entry)
{
    if (entry.m_nKind < 0 || entry.m_nKind >= m_astrValues.GetCount())
        return;
    // Target() is a reference into the search keyboard, so this assignment already changes the
    // search's text. It has to come before ApplySearch, which would otherwise run with the
    // previous choice.
    Target() = m_astrValues[entry.m_nKind];
    (void)SearchKeyboardOf(GetOwner()).ApplySearch(0);
    Relayout();
}

CDivantaMediaTypeRoller::CDivantaMediaTypeRoller(CDivantaTheme* pTheme, CDivantaRoller* pParent)
    : CDivantaSearchValueRoller(pTheme, pParent, kMediaTypeChoices, int(std::size(kMediaTypeChoices)))
{
}

// The choice has no copy in the roller. BuildEntries finds the selected entry again from this same
// text at the next rebuild.
CWString& CDivantaMediaTypeRoller::Target()
{
    return SearchKeyboardOf(GetOwner()).m_strMediaType;
}

CDivantaSearchFieldRoller::CDivantaSearchFieldRoller(CDivantaTheme* pTheme, CDivantaRoller* pParent)
    : CDivantaSearchValueRoller(pTheme, pParent, kSearchFieldChoices, int(std::size(kSearchFieldChoices)))
{
}

CWString& CDivantaSearchFieldRoller::Target()
{
    return SearchKeyboardOf(GetOwner()).m_strField;
}

// ---- Plug-in buttons

void CDivantaPluginButtonRoller::BuildEntries(CDivantaRollerItems& aEntries, int& nSelected)
{
    // The plug-in is handed this object's address as text and answers by calling ClearButtons and
    // AddButton while GetProperty runs. The buttons gather in this local list, which m_paTarget
    // makes reachable for just that time.
    std::vector<CDivantaEntry> aButtons;
    m_nPendingSelection = 0;
    m_paTarget = &aButtons;
    const CDivantaMenuItem& cur = GetDivantaCurrentItem();
    const CDivantaPluginList& plugins = GetOwner()->GetPluginList();
    if (cur.GetKind() == eDivantaItemPlugin && plugins.GetAt(cur.GetPluginIndex())) {
        // The conversion to the interface has to happen before the cast to void. The class has two
        // bases, so the address of its IDivantaButtonSink part can differ from that of the roller,
        // and the plug-in would call through the wrong table.
        const IDivantaButtonSink* pSink = this;
        (void)plugins.GetProperty(cur.GetPluginIndex(), u"Button Configuration",
                                  CWString::FormatNew(u"%p", static_cast<const void*>(pSink)));
    }
    // The target is a local variable, so the pointer must be cleared before the function ends;
    // from then on AddButton refuses buttons.
    m_paTarget = nullptr;
    for (const CDivantaEntry& button : aButtons)
        aEntries.push_back(std::make_unique<CDivantaItemRollerItem>(button));
    nSelected = m_nPendingSelection;
}

// Outside a request there is nothing to clear, and the call still reports success.
int CDivantaPluginButtonRoller::ClearButtons()
{
    if (m_paTarget)
        m_paTarget->clear();
    return 1;
}

int CDivantaPluginButtonRoller::AddButton(const char16_t* pszName, const char16_t* pszValue, int bSelect)
{
    // Buttons count only while the plug-in is asked for them.
    if (!m_paTarget)
        return 0;
    m_paTarget->emplace_back(eDivantaEntryPluginCommand, CWString(pszName), 0, 0, CWString(pszValue));
    // The index is that of the button just added, so the third button gives 2. When several
    // buttons ask to be selected, the last one wins.
    if (bSelect)
        m_nPendingSelection = int(m_paTarget->size()) - 1;
    return 1;
}

// Sends the button's text to the plug-in of the current item. A refused command plays the invalid
// sound and leaves the strip as it is; an accepted one lets the parent rebuild its entries, since
// the command may have changed what they show.
void CDivantaPluginButtonRoller::ExecuteEntry(CDivantaRollerItem& entry)
{
    // The class name is what makes the cast below valid; an entry of another class carries no
    // button and is ignored.
    if (std::u16string_view(entry.GetClassName()) != u"CDivantaItemRollerItem")
        return;
    const CDivantaEntry& button = static_cast<const CDivantaItemRollerItem&>(entry).GetEntry();
    const int nPlugin = GetDivantaCurrentItem().GetPluginIndex();
    if (!GetOwner()->GetPluginList().DoCommand(nPlugin, u"Plugin Command", button.m_strText)) {
        GetOwner()->PlaySound(eDivantaSoundInvalid);
        return;
    }
    if (m_pParent)
        m_pParent->OnChildDone(this);
}

// ---- Navigation

CDivantaNavigationRoller::CDivantaNavigationRoller(CDivantaTheme* pTheme)
    : CDivantaRoller(pTheme, nullptr, 1),
      m_pathRoller(pTheme, this),
      m_viewRoller(pTheme, this),
      m_playChoices(pTheme, this),
      m_optionsRoller(pTheme, this),
      m_mediaTypes(pTheme, this),
      m_searchFields(pTheme, this),
      m_pluginButtons(pTheme, this)
{
    m_bWraps = 0;
    m_bForwardPageActions = 1;
}

CDivantaNavigationRoller::~CDivantaNavigationRoller() = default;

// Null for an entry that has no sub-roller, such as Back or Playing Now; HandleAction,
// OpenSubRoller and Draw tell the two sorts apart by this. The result points to a member, so the
// caller must not delete it.
CDivantaRoller* CDivantaNavigationRoller::SubRollerById(int nId)
{
    switch (nId) {
    case eDivantaNavPath:
        return &m_pathRoller;
    case eDivantaNavView:
        return &m_viewRoller;
    case eDivantaNavPlayChoices:
        return &m_playChoices;
    case eDivantaNavOptions:
        return &m_optionsRoller;
    case eDivantaNavMediaTypes:
        return &m_mediaTypes;
    case eDivantaNavSearchFields:
        return &m_searchFields;
    case eDivantaNavPluginButtons:
        return &m_pluginButtons;
    default:
        return nullptr;
    }
}

// Adds the entries in the order they stand in the strip. The sub-rollers are rebuilt first, with
// an empty area and unshown, because their captions and entry counts decide below which entries
// appear.
void CDivantaNavigationRoller::BuildEntries(CDivantaRollerItems& aEntries, int& nSelected)
{
    const CDivantaMenuItem& cur = GetDivantaCurrentItem();
    const bool bHasPath = !cur.GetPath().IsEmpty();
    const auto Add = [&aEntries](int nId, const CWString& strCaption) {
        aEntries.push_back(std::make_unique<CDivantaRollerItem>(nId, strCaption));
    };
    // The sub-rollers' captions as they stand now: the path roller's names the location.
    for (int nId :
         {eDivantaNavPath, eDivantaNavView, eDivantaNavPlayChoices, eDivantaNavOptions, eDivantaNavSearchFields})
        (void)SubRollerById(nId)->Update(VXRect(), 1, 0, 1);
    if (bHasPath)
        Add(eDivantaNavBack, Translate(u"Back"));
    // The television level has Back and its own lists only; the rest of the entries are skipped.
    if (cur.IsTelevisionItem()) {
        AddTelevisionEntries(aEntries, nSelected);
        return;
    }
    // Sibling views are offered only near the top of the library, at a path of two elements or
    // fewer. Deeper down the location is shown in that place.
    const bool bViews = cur.GetPath().GetCount() <= 2 && cur.IsLibraryView() && m_viewRoller.GetEntryCount() > 0;
    const bool bPluginScreen = cur.GetKind() == eDivantaItemPlugin &&
                               GetOwner()->GetPluginList().GetAt(cur.GetPluginIndex());
    // On a search the location opens the media types; on a plug-in's screen, its buttons.
    const int nLocationId = cur.GetKind() == eDivantaItemSearch ? eDivantaNavMediaTypes
                            : bPluginScreen                     ? eDivantaNavPluginButtons
                                                                : eDivantaNavLocation;
    // In Playing Now the location entry carries the play choices' id, so the choices open from the
    // location itself, and no second entry is added for them further down.
    const bool bPlayingNow = cur.IsPlayingNowView() && nLocationId == eDivantaNavLocation;
    if (bViews)
        Add(eDivantaNavView, m_viewRoller.GetCurrentCaption());
    else
        Add(bPlayingNow ? eDivantaNavPlayChoices : nLocationId, m_pathRoller.GetCurrentCaption());
    // The entry just added is the location or view, and it gets the focus: index 1 after Back, 0
    // without a path. During OnChildDone the index focused before is used in its place.
    nSelected = m_nRestoreIndex >= 0 ? m_nRestoreIndex : int(aEntries.size()) - 1;
    if (cur.GetKind() == eDivantaItemSearch)
        Add(eDivantaNavSearchFields, m_searchFields.GetCurrentCaption());
    if (!bPlayingNow && m_playChoices.GetEntryCount() > 0)
        Add(eDivantaNavPlayChoices, m_playChoices.GetCurrentCaption());
    // A single option is shown under its own caption, and ExecuteEntry can run it directly. Two or
    // more are gathered under "More", which has to be opened.
    if (bHasPath && m_optionsRoller.GetEntryCount() > 0)
        Add(eDivantaNavOptions,
            m_optionsRoller.GetEntryCount() == 1 ? m_optionsRoller.GetCurrentCaption() : Translate(u"More"));
    const CWString strView = cur.GetPath().GetCount() >= 2 ? cur.GetPath()[1] : CWString();
    if (bHasPath && cur.IsLibraryView() &&
        (strView == GetProductText(kDivantaAudioText) || strView == GetProductText(kDivantaVideoText)))
        Add(eDivantaNavPlayingNow, GetProductText(kDivantaPlayingNowText));
    if (cur.IsPlayingNowView())
        Add(eDivantaNavBigScreen, Translate(u"Big Screen"));
}

void CDivantaNavigationRoller::AddTelevisionEntries(CDivantaRollerItems& aEntries, int& nSelected) const
{
    struct STelevisionList {
        const char16_t* pszCaption;
        const char16_t* pszViewName;
    };
    const STelevisionList guide{u"Guide", kDivantaTVGuideList};
    const STelevisionList recordings{u"Recordings", kDivantaTVRecordingsList};
    const STelevisionList channels{u"Channels", kDivantaTVChannelsList};
    const bool bRecordingsFirst = GetDivantaTelevisionServices().fnHasTVRecordings();
    const CWString& strShown = GetDivantaCurrentItem().GetCaption(1);
    // The first list is selected unless a later match moves the selection. With Back at 0 and
    // recordings present, Recordings is 1, Guide 2 and Channels 3, so showing the channels selects
    // 3.
    nSelected = int(aEntries.size());
    for (const STelevisionList& list :
         {bRecordingsFirst ? recordings : guide, bRecordingsFirst ? guide : recordings, channels}) {
        if (strShown == list.pszViewName)
            nSelected = int(aEntries.size());
        aEntries.push_back(
            std::make_unique<CDivantaTelevisionViewRollerItem>(Translate(list.pszCaption), CWString(list.pszViewName)));
    }
}

// The view name is stored in the current item before the strip is placed, because
// AddTelevisionEntries reads it there to select the matching entry. Since the rebuild may destroy
// this object, no member may be used after PlaceIn; only the theme and its layout are.
int CDivantaTelevisionViewRollerItem::OnFocused(CDivantaTheme* pTheme)
{
    // Placing the roller again rebuilds its entries, this one among them.
    GetDivantaCurrentItem().SetCaption(1, m_strViewName);
    CDivantaLayout& layout = pTheme->GetLayout();
    (void)pTheme->GetNavigationRoller().PlaceIn(layout.GetItemRect(u"NavigationRoller"), 1, 1, 1);
    return pTheme->GetMenuList().Layout(layout.GetItemRect(u"View"));
}

// Centres the strip in the given area and lays it out: an area 100 high with its top at 500 and a
// line height of 60 gives a strip from 520 to 580. An empty area takes the sub-rollers off the
// screen too.
int CDivantaNavigationRoller::PlaceIn(const VXRect& rc, int bRebuild, int bShow, int bPlaceSubRollers)
{
    const int nHeight = std::max(0, std::min(GetLineHeight(), int(kStripShare * rc.Height())));
    const int nTop = rc.top + (rc.Height() - nHeight) / 2;
    m_rcArea = rc.IsRectEmpty() ? VXRect() : VXRect(rc.left, nTop, rc.right, nTop + nHeight);
    // A first pass rebuilds the sub-rollers without showing them; the second, after Update, shows
    // the right one beside the newly placed entry. BuildEntries does not rebuild the media types
    // or the plug-in buttons, so they depend on this pass.
    if (bPlaceSubRollers && !m_rcArea.IsRectEmpty())
        PlaceSubRollers(0, 1);
    m_bLayingOut = 1;
    (void)Update(m_rcArea, bRebuild, bShow, 1);
    m_bLayingOut = 0;
    if (bPlaceSubRollers)
        PlaceSubRollers(1, 0);
    return 1;
}

// In a strip from 0 to 1000, an entry ending at 300 leaves 300 to 1000. An entry reaching past the
// strip's end leaves a width of zero, not a negative one.
VXRect CDivantaNavigationRoller::SubRollerArea() const
{
    const CDivantaRollerItem* pEntry = GetCurrentEntry();
    if (!pEntry || pEntry->m_rect.IsRectEmpty())
        return VXRect();
    return VXRect(std::min(m_rcArea.right, pEntry->m_rect.right), m_rcArea.top, m_rcArea.right, m_rcArea.bottom);
}

// Mind the order of the arguments: it is the reverse of Update's, so (0, 1) rebuilds without
// showing. On the home level, where the path is empty, no sub-roller gets an area.
void CDivantaNavigationRoller::PlaceSubRollers(int bShow, int bRebuild)
{
    // The old value is put back at the end, not 0, so that a call made during an outer layout does
    // not end that layout's guard.
    const int bWasLayingOut = m_bLayingOut;
    m_bLayingOut = 1;
    const bool bHome = GetDivantaCurrentItem().GetPath().IsEmpty();
    bool bVisible = false;
    if (!bHome) {
        bVisible = IsShown() || GetOwner()->GetOptions().UsesStandardNavigation();
        for (int nId : kSubRollerIds)
            bVisible = bVisible || SubRollerById(nId)->IsShown();
    }
    const CDivantaRollerItem* pEntry = GetCurrentEntry();
    // Without a focused entry the id is -1, which matches no sub-roller, so all of them get an
    // empty area.
    const int nCurrentId = pEntry ? pEntry->m_nKind : -1;
    const VXRect rcSub = bVisible ? SubRollerArea() : VXRect();
    for (int nId : kSubRollerIds) {
        const bool bThis = nId == nCurrentId && nId != eDivantaNavPath;
        (void)SubRollerById(nId)->Update(bThis ? rcSub : VXRect(), bRebuild, bShow, 1);
    }
    m_bLayingOut = bWasLayingOut;
}

// Moves the sub-rollers along when the strip is laid out outside PlaceIn. The timer restarts here
// as well, so an Up that follows a layout at once does not send the list to its last entry.
void CDivantaNavigationRoller::OnLayout()
{
    CDivantaRoller::OnLayout();
    if (!m_bLayingOut)
        PlaceSubRollers(1, 0);
    m_upTimer.Restart();
}

int CDivantaNavigationRoller::HandleAction(int nAction, int nParam)
{
    if (nAction == eDivantaActionUp) {
        // The list above starts at its last entry when the focus moves up into it.
        if (m_upTimer.ElapsedMs() > kDivantaRollerWrapMs)
            (void)GetOwner()->GetMenuList().HandleAction(eDivantaActionLast, 0);
        // Restarting at each Up keeps the measured time short while the key repeats, so only the
        // first press after a pause moves the list.
        m_upTimer.Restart();
        return 0;
    }
    if (nAction == eDivantaActionActivate) {
        const CDivantaRollerItem* pEntry = GetCurrentEntry();
        // A sub-roller without a list cannot be opened; the key then gets the base roller's normal
        // handling.
        if (pEntry && SubRollerById(pEntry->m_nKind) && pEntry->m_nKind != eDivantaNavPath)
            return OpenSubRoller(1) ? 1 : CDivantaRoller::HandleAction(nAction, nParam);
    }
    return CDivantaRoller::HandleAction(nAction, nParam);
}

// The entries that are commands run by themselves once the focus has rested on them. The others
// only need a new layout, which brings their sub-roller up.
void CDivantaNavigationRoller::OnEntryFocused(CDivantaRollerItem& entry)
{
    if (entry.m_nKind == eDivantaNavBack || entry.m_nKind == eDivantaNavPlayingNow ||
        entry.m_nKind == eDivantaNavBigScreen)
        ActivateSelectionAfter(kDivantaRollerRestMs);
    else
        Relayout();
}

void CDivantaNavigationRoller::ExecuteEntry(CDivantaRollerItem& entry)
{
    CDivantaWnd* pWindow = GetOwner()->GetWindow();
    switch (entry.m_nKind) {
    case eDivantaNavBack:
        // Back only starts a timer on the window, so this call returns before the timer fires.
        // Starting it again with the same id replaces the running one, so quick repeats do not
        // pile up.
        if (pWindow && pWindow->GetHwnd())
            (void)::SetTimer(pWindow->GetHwnd(), kNavigationBackTimer, kNavigationBackMs, nullptr);
        return;
    case eDivantaNavPlayingNow:
        (void)GetDivantaState().GoToPlayingNow();
        return;
    case eDivantaNavBigScreen:
        if (pWindow)
            (void)pWindow->ExecuteMenuAction(kActionLeaveForDisplay, kLeaveToDisplayMode);
        return;
    case eDivantaNavPlayChoices:
        (void)m_playChoices.ActivateCurrent();
        return;
    case eDivantaNavOptions:
        if (m_optionsRoller.GetEntryCount() == 1)
            (void)m_optionsRoller.ActivateCurrent();
        return;
    default:
        return;
    }
}

// Gives the keyboard to the focused entry's sub-roller, or returns 0 if there is none with a list.
// With standard navigation the flag must be set before the rebuild that reads it, and the
// selection made after, because a rebuild chooses its own.
int CDivantaNavigationRoller::OpenSubRoller(int bWithBack)
{
    if (!HasList())
        return 0;
    (void)ActivateScreen();
    const CDivantaRollerItem* pEntry = GetCurrentEntry();
    CDivantaRoller* pSub = pEntry ? SubRollerById(pEntry->m_nKind) : nullptr;
    if (!pSub || !pSub->HasList())
        return 0;
    if (bWithBack && GetOwner()->GetOptions().UsesStandardNavigation()) {
        pSub->m_bHasBackEntries = 1;
        PlaceSubRollers(1, 1);
        (void)pSub->SetSelection(1);
    }
    return pSub->ActivateScreen();
}

void CDivantaNavigationRoller::OnChildClosed(CDivantaRoller* pChild)
{
    // Placing the sub-rollers can itself close one; without this check that would start another
    // placement inside the first.
    if (m_bLayingOut)
        return;
    if (pChild->m_bHasBackEntries) {
        // The extra entries were there only while the roller was open, so it is rebuilt without
        // them. A roller opened without them just needs placing again.
        pChild->m_bHasBackEntries = 0;
        PlaceSubRollers(1, 1);
    } else {
        PlaceSubRollers(1, 0);
    }
}

void CDivantaNavigationRoller::OnChildDone(CDivantaRoller* /*pChild*/)
{
    // Keeps the focus at the same index through the rebuild, where BuildEntries would otherwise
    // return it to the location. The reset to -1 afterwards lets later rebuilds choose the
    // location again.
    m_nRestoreIndex = GetSelectedIndex();
    (void)PlaceIn(GetOwner()->GetLayout().GetItemRect(u"NavigationRoller"), 1, 1, 0);
    m_nRestoreIndex = -1;
}

void CDivantaNavigationRoller::OnFrame()
{
    CDivantaRoller::OnFrame();
    for (int nId : kSubRollerIds)
        SubRollerById(nId)->OnFrame();
}

void CDivantaNavigationRoller::Draw(HDC hdc)
{
    // What lies right of the focused entry is its sub-roller's when that is shown.
    const CDivantaRollerItem* pEntry = GetCurrentEntry();
    CDivantaRoller* pSub = pEntry ? SubRollerById(pEntry->m_nKind) : nullptr;
    if (pSub && !pSub->GetRect().IsRectEmpty()) {
        // The clip keeps the strip's entries out of the sub-roller's area. It has to be undone
        // before the sub-roller draws, or the sub-roller would be cut off entirely.
        const int nSave = SaveDC(hdc);
        (void)IntersectClipRect(hdc, GetRect().left, GetRect().top, pSub->GetRect().left, GetRect().bottom);
        CDivantaRoller::Draw(hdc);
        (void)RestoreDC(hdc, nSave);
        pSub->Draw(hdc);
        return;
    }
    CDivantaRoller::Draw(hdc);
}
