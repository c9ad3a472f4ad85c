/*
 * Moves the user through a stack of menu levels: going in copies the current level onto the stack
 * and gives the current one a new path, going back copies the top of the stack over it.
 * NavigateTo, OpenSearch and OpenEntry go in through PushLevel, which must run before the path is
 * changed, since its copy is what ExitLevel later restores. Each move then calls Redraw, with or
 * without the flip. Two such states live in a holder that makes them on first use, and the free
 * functions at the end reach the current one.
 */
#include "ui/fullscreen/DivantaState.h"

#include "core/NumberText.h"
#include "core/Stopwatch.h"
#include "library/databases/LibraryTreeNode.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/BrowserPath.h"
#include "library/root/HVDBCore.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/fullscreen/DivantaEntryObject.h"
#include "ui/fullscreen/DivantaKeyboard.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaViewTree.h"
#include "ui/fullscreen/DivantaWnd.h"
#include "ui/render3d/DXCore.h"

namespace {

constexpr char16_t kNoChange[] = u"No Change";
constexpr char16_t kListStateName[] = u"List";

// One row per jump: the texts of the path, where 0 adds nothing, and a caption, where kNoChange
// leaves it alone. Kinds 8 to 10 share one path and differ in the caption. Home, kind 1, has no
// row because unwinding alone leads there.
struct SJumpTarget {
    int nKind;
    int anTexts[2];
    const char16_t* pszCaption;
};
constexpr SJumpTarget kJumpTargets[] = {
    {2, {kDivantaPlayingNowText, 0}, kNoChange},
    {3, {kDivantaLibraryText, kDivantaAudioText}, kNoChange},
    {4, {kDivantaLibraryText, kDivantaImagesText}, kNoChange},
    {5, {kDivantaLibraryText, kDivantaVideoText}, kNoChange},
    {6, {kDivantaPlaylistsText, 0}, kNoChange},
    {7, {kDivantaDiscText, 0}, kNoChange},
    {8, {kDivantaTelevisionText, 0}, kNoChange},
    {9, {kDivantaTelevisionText, 0}, u"TV: Guide"},
    {10, {kDivantaTelevisionText, 0}, u"TV: Recordings"},
};

} // namespace

// The stacked levels are bound too, because ExitLevel copies a whole level back into m_current;
// one left out would come back with the theme it had before.
int CDivantaState::BindWindow(CDivantaTheme* pTheme)
{
    m_pTheme = pTheme;
    m_current.SetTheme(pTheme);
    for (const auto& spLevel : m_aspLevels)
        spLevel->SetTheme(pTheme);
    return 1;
}

// The list state is saved before the copy, so the stacked level remembers its place; after that
// the current level's state is emptied. Its path stays until the caller sets a new one, which lets
// OpenSearch and OpenEntry extend the path of the level they came from.
int CDivantaState::PushLevel()
{
    (void)m_current.SaveListState(false);
    m_aspLevels.push_back(std::make_unique<CDivantaMenuItem>(m_current));
    m_current.GetState().RemoveAll();
    return 1;
}

int CDivantaState::ExitLevel()
{
    if (m_aspLevels.empty())
        return 0;
    CStopwatch stopwatch;
    (void)m_current.SaveListState(false);
    // Both values describe the level being left and must be read before m_current is overwritten
    // below.
    const CWString strButtons = m_current.GetState().GetString(u"Buttons");
    const bool bLeftPlayingNow = m_current.IsPlayingNowView();
    if (CDivantaWnd* pWindow = m_pTheme ? m_pTheme->GetWindow() : nullptr) {
        const VXRect rcNone;
        pWindow->PlaceDisplayWindow(std::nullopt, &rcNone);
    }
    m_current = *m_aspLevels.back();
    m_aspLevels.pop_back();
    // The level above starts in its list.
    m_nActiveScreen = -1;
    // The navigation buttons keep their place across the step back, but not out of playing now.
    if (!m_current.GetPath().IsEmpty() && !bLeftPlayingNow)
        m_current.GetState().SetString(u"Buttons", strButtons);
    if (m_pTheme)
        m_pTheme->PlaySound(eDivantaSoundBack);
    const int nResult = TransitionRedraw();
    stopwatch.TraceElapsed(u"Divanta exit view: ");
    return nResult;
}

// All kinds but 11 first unwind the stack. From home, A and B, with B current, the loop makes A
// and then home current; a table row then pushes home once, so one step back from the target leads
// home. A kind without a row just redraws home.
int CDivantaState::JumpToView(int nKind)
{
    if (nKind == 11)
        return Redraw(0, 1, 1);
    const bool bUnwound = !m_aspLevels.empty();
    while (!m_aspLevels.empty()) {
        m_current = *m_aspLevels.back();
        m_aspLevels.pop_back();
    }
    for (const SJumpTarget& target : kJumpTargets) {
        if (target.nKind != nKind)
            continue;
        CWStringArray astrPath;
        for (int nText : target.anTexts)
            if (nText != 0)
                astrPath.Add(GetProductText(nText));
        // The list still shows the level jumped from: home keeps the place it had.
        const CWString strHomeList = m_current.GetState().GetString(kListStateName);
        const int nResult = NavigateTo(target.pszCaption, astrPath);
        // PushLevel has just saved home's state from a list that showed another level, so the
        // value read before is written over it. Without unwinding the list did show home, and its
        // fresh state is right.
        if (bUnwound && !m_aspLevels.empty())
            m_aspLevels.front()->GetState().SetString(kListStateName, strHomeList);
        return nResult;
    }
    return Redraw(0, 1, 1);
}

int CDivantaState::GoToPlayingNow()
{
    if (m_current.IsPlayingNowView())
        return 1;
    CWStringArray astrPath;
    astrPath.Add(GetProductText(kDivantaPlayingNowText));
    return NavigateTo(kNoChange, astrPath);
}

int CDivantaState::NavigateTo(const CWString& strCaption, const CWStringArray& astrPath)
{
    PushLevel();
    m_current.SetPath(eDivantaItemView, astrPath);
    if (strCaption != CWString(kNoChange))
        m_current.SetCaption(1, strCaption);
    (void)TransitionRedraw();
    return 1;
}

int CDivantaState::OpenSearch()
{
    if (m_current.GetKind() == eDivantaItemSearch)
        return 0;
    PushLevel();
    if (m_pTheme)
        m_pTheme->GetSearchKeyboard().Clear();
    CWStringArray astrPath = m_current.GetPath();
    astrPath.Add(Translate(u"Search") + u": _");
    (void)m_current.Reset();
    m_current.SetPath(eDivantaItemSearch, astrPath);
    (void)Redraw(0, 1, 1);
    if (m_pTheme)
        (void)m_pTheme->GetScreens().Activate(&m_pTheme->GetSearchKeyboard());
    return 1;
}

int CDivantaState::OpenEntry(int nIndex)
{
    CDivantaMenuList* pList = m_pTheme ? m_pTheme->FindMenuList() : nullptr;
    const CDivantaEntryObject* pEntry = pList ? pList->GetEntry(nIndex) : nullptr;
    if (m_current.GetKind() == eDivantaItemFiles || !pEntry)
        return 1;
    const CDivantaEntry entry = *pEntry;
    CMediaInfoArray files(GetHVDB());
    pList->CollectEntryFiles(files, entry);
    PushLevel();
    CWStringArray astrPath = m_current.GetPath();
    astrPath.Add(entry.GetText());
    CWStringArray astrTreePath = m_current.GetTreePath();
    // Only a view entry is a step in the view tree. Other entries lengthen the shown path alone,
    // and GetViewNodeID goes on using the same tree path.
    if (entry.m_nKind == eDivantaEntryView)
        astrTreePath.Add(entry.GetText());
    (void)m_current.SetFiles(astrPath, files, astrTreePath);
    return Redraw(0, 1, 1);
}

// The layout comes before the restore, so that the saved place is applied to the list as the
// layout leaves it. Callers that have just changed levels pass bSaveState 0, since saving then
// would store the old list's place under the new level.
int CDivantaState::Redraw(int bSaveState, int /*bRefresh*/, int bRelayout)
{
    if (bSaveState)
        (void)m_current.SaveListState(false);
    CDivantaWnd* pWindow = m_pTheme ? m_pTheme->GetWindow() : nullptr;
    if (bRelayout && pWindow)
        pWindow->RecalcLayout();
    (void)m_current.RestoreListState();
    return 1;
}

void CDivantaState::StopAnimationTime() const
{
    // The next frame's paint starts the time again.
    if (CDivantaWnd* pWindow = m_pTheme ? m_pTheme->GetWindow() : nullptr)
        pWindow->GetEngine().SetSpeedFactor(0.0F);
}

int CDivantaState::TransitionRedraw()
{
    (void)TransitionOut();
    const int nResult = Redraw(0, 1, 1);
    (void)TransitionIn();
    return nResult;
}

int CDivantaState::TransitionIn()
{
    StopAnimationTime();
    if (IDivantaObjectList* pList = m_pTheme ? m_pTheme->GetMainScreenObjectList() : nullptr)
        (void)pList->PlayTransition(u"Flip In");
    return 1;
}

int CDivantaState::TransitionOut()
{
    StopAnimationTime();
    if (IDivantaObjectList* pList = m_pTheme ? m_pTheme->GetMainScreenObjectList() : nullptr) {
        (void)pList->PlayTransition(u"Flip Out");
        (void)pList->RemoveAll(u"Fade All");
    }
    return 1;
}

int CDivantaState::GetViewNodeID() const
{
    CDivantaViewTree* pViews = m_pTheme ? m_pTheme->GetOptions().GetViewTree() : nullptr;
    if (!pViews)
        return 0;
    const std::unique_ptr<CLibraryTreeNode> spNode = pViews->MakeNode(m_current.GetTreePath());
    CBrowserPath* pPath = spNode ? spNode->GetBrowserPath() : nullptr;
    return pPath ? pPath->GetSchemeNodeID() : pViews->GetNodeID(m_current.GetTreePath());
}

// A file list at node 12 gives "List Mode (1) (Library View 12) (Files)", so a view and the file
// lists under it keep separate modes.
CWString CDivantaState::GetListModeKey() const
{
    // Each library view keeps its own mode.
    const CWString strView = m_current.IsLibraryView() ? CWString::FormatNew(u"Library View %d", GetViewNodeID())
                                                       : m_current.GetName();
    CWString strKey = CWString::FormatNew(u"List Mode (1) (%s)", strView);
    if (m_current.GetKind() == eDivantaItemFiles)
        strKey += u" (Files)";
    return strKey;
}

// The order decides: home is 0, then a stored mode wins, with -1 standing for none stored, and
// last come the defaults, 1 for television and playing now, otherwise 0. Search and television
// levels skip the stored mode.
int CDivantaState::GetViewMode() const
{
    if (m_current.GetPath().IsEmpty())
        return 0;
    if (m_current.GetKind() != eDivantaItemSearch && !m_current.IsTelevisionItem()) {
        const int nStored = ParseLeadingInt(m_current.GetSetting(GetListModeKey(), u"-1").View());
        if (nStored != -1)
            return nStored;
    }
    if (m_current.IsTelevisionItem())
        return 1;
    return m_current.IsPlayingNowView() ? 1 : 0;
}

// With bRecreate the slot's old state is destroyed, so references taken from it earlier no longer
// hold.
CDivantaState& CDivantaStateHolder::GetCurrent(bool bRecreate)
{
    std::unique_ptr<CDivantaState>& spState = m_aspStates[m_nCurrent];
    if (!spState || bRecreate)
        spState = std::make_unique<CDivantaState>();
    return *spState;
}

int CDivantaStateHolder::SwitchTo(CDivantaTheme* pTheme, bool bRecreate)
{
    m_nCurrent = (m_nCurrent + 1) % 2;
    GetCurrent(bRecreate).BindWindow(pTheme);
    return 1;
}

// The current state is asked first and, if it is away from home, nothing switches. An empty other
// slot is filled for the question, and its new state stands at home, so the answer is 0. With
// bKeep set the other stays current whatever the answer.
int CDivantaStateHolder::TryOther(CDivantaTheme* pTheme, int bKeep)
{
    const int nEntry = m_nCurrent;
    if (!GetCurrent().GetCurrent().GetPath().IsEmpty())
        return 1;
    m_nCurrent = (m_nCurrent + 1) % 2;
    CDivantaState& other = GetCurrent();
    other.BindWindow(pTheme);
    const bool bFound = !other.GetCurrent().GetPath().IsEmpty();
    if (!bKeep)
        m_nCurrent = nEntry;
    return bFound ? 1 : 0;
}

CDivantaStateHolder& GetDivantaStateHolder()
{
    static CDivantaStateHolder holder;
    return holder;
}

CDivantaState& GetDivantaState()
{
    return GetDivantaStateHolder().GetCurrent();
}

CDivantaMenuItem& GetDivantaCurrentItem()
{
    return GetDivantaState().GetCurrent();
}
