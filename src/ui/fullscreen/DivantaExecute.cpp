/*
 * Carries out a menu entry according to its kind: it gives a command, asks the window or a
 * plug-in, starts a program, or opens another level of the state. Opening a level pushes the
 * current one where that is asked for, gives the item that is then current its new path, view or
 * files, and redraws. What is needed from the old level is read before the push. The result
 * travels back to DivantaExecuteItem, which chooses between the invalid sound and the transition.
 */
#include "ui/fullscreen/DivantaExecute.h"

#include <memory>
#include <string>
#include <vector>

#include "core/NumberText.h"
#include "core/Stopwatch.h"
#include "core/WStringArray.h"
#include "library/databases/LibraryTreeNode.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "platform/shell/ProgramLaunch.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/process/CommandLine.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "ui/fullscreen/DivantaEntryMenu.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaPlugins.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaViewTree.h"
#include "ui/fullscreen/DivantaWnd.h"
#include "ui/fullscreen/ItemRoller.h"
#include "ui/main/mainmenus/ZoneMenuSections.h"
#include "ui/main/menus/HVMenu.h"

namespace {

constexpr int kRefreshAfterCommand = 25014;

CDivantaWnd* StateWindow(const CDivantaState& state)
{
    CDivantaTheme* pTheme = state.GetCurrent().GetTheme();
    return pTheme ? pTheme->GetWindow() : nullptr;
}

// The level opened: it is drawn, and the theme gives the focus to its main screen.
int RedrawAndShowMainScreen(CDivantaState& state)
{
    const int nResult = state.Redraw(0, 1, 1);
    if (CDivantaTheme* pTheme = state.GetCurrent().GetTheme())
        (void)pTheme->ShowMainScreen();
    return nResult;
}

// A view given by its path; 0 when a disc was asked for and none came.
int OpenViewByPath(CDivantaState& state, const CWString& strPath)
{
    CWStringArray astrPath;
    (void)astrPath.SplitPath(strPath.View());
    // The disc and the playing list are recognised only as a path of exactly one part; the same
    // text deeper in a path opens an ordinary view.
    if (astrPath.GetCount() == 1 && astrPath[0] == GetProductText(kDivantaDiscText)) {
        const CHVPlayerCore* pPlayer = GetPlayerCore();
        CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
        // Without a zone or a disc that plays, the state is sent to a view instead of being left
        // at the level that was about to open.
        if (!pZone || !pZone->PlayDisc()) {
            (void)state.JumpToView(1);
            return 0;
        }
        return state.GoToPlayingNow();
    }
    if (astrPath.GetCount() == 1 && astrPath[0] == GetProductText(kDivantaPlayingNowText))
        return state.GoToPlayingNow();
    (void)state.GetCurrent().SetPath(eDivantaItemView, astrPath);
    return RedrawAndShowMainScreen(state);
}

// A child of the current library view in the view tree; levels with one choice are skipped.
int OpenViewChild(CDivantaState& state, CLibraryTreeNode& node, int nIndex)
{
    CDivantaMenuItem& item = state.GetCurrent();
    CWStringArray astrPath = item.GetPath();
    std::unique_ptr<CLibraryTreeNode> spChild = node.GetChild(nIndex);
    // Levels with a single child are passed over, but their names stay in the path. If "Rock"
    // holds only "Queen" and that has 5 children, the path gains "Rock" and "Queen" and the level
    // opened is "Queen". A child without children ends the loop as well.
    while (spChild && spChild->GetChildCount() == 1) {
        astrPath.Add(spChild->GetName());
        spChild = spChild->GetChild(0);
    }
    // The item has not been changed up to here, so a missing child leaves the current level as it
    // was.
    if (!spChild)
        return 0;
    astrPath.Add(spChild->GetName());
    (void)item.SetView(astrPath, spChild->GetNames());
    item.SetValue(spChild->GetName());
    return RedrawAndShowMainScreen(state);
}

// A child of the current level: a view's child in the view tree, else (a search's album) its files.
int OpenChildLevel(CDivantaState& state, const CDivantaEntry& entry)
{
    CDivantaMenuItem& item = state.GetCurrent();
    CDivantaViewTree* pViews = item.GetTheme() ? item.GetTheme()->GetOptions().GetViewTree() : nullptr;
    // A null node means that the current path is not in the view tree, or that there is no tree;
    // the entry is then opened by its name as a level of files.
    if (std::unique_ptr<CLibraryTreeNode> spNode = pViews ? pViews->MakeNode(item.GetTreePath()) : nullptr)
        return OpenViewChild(state, *spNode, entry.m_nValue);
    CWStringArray astrPath = item.GetPath();
    astrPath.Add(entry.m_strName);
    // The files have to be collected before SetFiles gives the item its new path, since the
    // collecting starts from the search that is still current.
    if (item.GetKind() == eDivantaItemSearch && item.GetTheme()) {
        // The album's files as the search found them: the level keeps them.
        CMediaInfoArray files(GetHVDB());
        item.GetTheme()->GetMenuList().CollectEntryFiles(files, entry);
        (void)item.SetFiles(astrPath, files, astrPath);
    } else {
        (void)item.SetFiles(astrPath, astrPath);
    }
    item.SetValue(entry.m_strText);
    return state.Redraw(0, 1, 1);
}

// A child of the current view without levels below it runs: its files play, or under Playing
// Now its player command is given.
int RunViewChild(CDivantaState& state, const CDivantaEntry& entry)
{
    // Finds the child the same way as OpenChildLevel, but has no level of files to fall back on: a
    // missing tree, node or child gives 0.
    const CDivantaMenuItem& item = state.GetCurrent();
    CDivantaViewTree* pViews = item.GetTheme() ? item.GetTheme()->GetOptions().GetViewTree() : nullptr;
    std::unique_ptr<CLibraryTreeNode> spNode = pViews ? pViews->MakeNode(item.GetTreePath()) : nullptr;
    std::unique_ptr<CLibraryTreeNode> spChild = spNode ? spNode->GetChild(entry.m_nValue) : nullptr;
    if (!spChild)
        return 0;
    if (CDivantaWnd* pWindow = StateWindow(state))
        (void)pWindow->PostDeferredRefresh();
    spChild->DoCommand();
    return 1;
}

int OpenSubLevel(CDivantaState& state, const CDivantaEntry& entry, bool bPushLevel)
{
    // Read before the push, because GetCurrent may refer to another item afterwards. The value is
    // then carried over to the new level, except to one with an empty path.
    const CWString strButtons = state.GetCurrent().GetState().GetString(u"Buttons");
    if (bPushLevel)
        (void)state.PushLevel();
    if (!state.GetCurrent().GetPath().IsEmpty())
        state.GetCurrent().GetState().SetString(u"Buttons", strButtons);
    if (CDivantaTheme* pTheme = state.GetCurrent().GetTheme())
        pTheme->PlaySound(eDivantaSoundForward);
    // Other kinds that carry the opens-level flag are finished after the push and the sound.
    if (entry.m_nKind != eDivantaEntryView)
        return 1;
    // A negative number means that the text holds the view's path; from 0 up it is the number of a
    // child of the current level.
    if (entry.m_nValue < 0) {
        (void)OpenViewByPath(state, entry.m_strText);
        return 1;
    }
    return OpenChildLevel(state, entry);
}

// A web page's level: its path is the entry's text split at ",", its value the address.
int OpenWebPage(CDivantaState& state, const CDivantaEntry& entry)
{
    (void)state.PushLevel();
    // Empty parts are kept, so "News,,Today" gives a path of three parts with an empty one in the
    // middle.
    CWStringArray astrPath;
    (void)astrPath.Split(entry.GetText().View(), u",", false, ESplitEmpty::Keep);
    (void)state.GetCurrent().SetPath(eDivantaItemWebPage, astrPath);
    state.GetCurrent().SetValue(entry.m_strText);
    (void)state.Redraw(0, 1, 1);
    return 1;
}

// A plug-in's own screen: the layout tells the plug-in where it is shown.
int OpenPluginScreen(CDivantaState& state, const CDivantaEntry& entry)
{
    (void)state.PushLevel();
    CWStringArray astrPath;
    astrPath.Add(entry.m_strText);
    (void)state.GetCurrent().SetPath(eDivantaItemPlugin, astrPath);
    state.GetCurrent().SetPluginIndex(entry.m_nValue);
    (void)state.Redraw(0, 1, 1);
    return 1;
}

int RunPluginCommand(CDivantaState& state, const CDivantaEntry& entry)
{
    const CDivantaMenuItem& item = state.GetCurrent();
    CDivantaTheme* pTheme = item.GetTheme();
    // The command goes to the plug-in whose screen is current, so outside a plug-in level, or with
    // an index that finds no plug-in, there is nobody to receive it.
    if (!pTheme || item.GetKind() != eDivantaItemPlugin || !pTheme->GetPluginList().GetAt(item.GetPluginIndex()))
        return 0;
    // Each nonzero answer is turned into 1, because DivantaExecuteItem runs the transition for
    // exactly 1.
    return pTheme->GetPluginList().DoCommand(item.GetPluginIndex(), u"Plugin Command", entry.m_strText) != 0 ? 1 : 0;
}

// The popup of the "Controls" group at the entry: the display submenu, the current zone's
// commands and Cancel. Always 0.
int ShowControlsMenu(CDivantaState& state, const CDivantaEntry& entry, const VXRect& rect)
{
    CDivantaTheme* pTheme = state.GetCurrent().GetTheme();
    if (entry.m_strText != u"Controls" || !pTheme)
        return 0;
    const int bChosen = TrackDivantaMenu(*pTheme, rect, [](CHVMenu& menu) {
        (void)menu.AddSection(CWString(), std::make_unique<CDivantaDisplayMenuSection>());
    });
    // The window is refreshed only after a choice, while the main screen is activated again below
    // in either case.
    if (CDivantaWnd* pWindow = pTheme->GetWindow(); pWindow && bChosen)
        (void)pWindow->Refresh(1);
    (void)pTheme->ActivateScreen(pTheme->GetMainScreen());
    return 0;
}

// Kinds with an action of their own are dealt with in the switch. The opens-level flag and bPlay
// matter only for the kinds that fall out of it, and the flag comes first: a view with levels
// below it opens even when playing was asked for.
int ExecuteByKind(CDivantaState& state, const CDivantaEntry& entry, const VXRect& rect, bool bPlay, bool bPushLevel)
{
    switch (entry.m_nKind) {
    case eDivantaEntryPlayingPosition: {
        HVCommand command;
        command.code = kHVCPlayPlayingNowIndex;
        command.param = entry.m_nValue;
        (void)PostHVCommand(command);
        return 1;
    }
    // The entry's number is the action code and its text holds the parameter in digits, so a text
    // of "3" passes 3. Commands and screen actions use the same form.
    case eDivantaEntryAction: {
        CDivantaWnd* pWindow = StateWindow(state);
        return pWindow ? pWindow->ExecuteMenuAction(entry.m_nValue, ParseLeadingInt(entry.m_strText.View())) : 0;
    }
    case eDivantaEntryCommand:
        (void)SendHVCommandArgs(entry.m_nValue, ParseLeadingInt(entry.m_strText.View()));
        if (CDivantaWnd* pWindow = StateWindow(state); pWindow && entry.m_nValue == kRefreshAfterCommand)
            (void)pWindow->Refresh(1);
        return 1;
    case eDivantaEntryProgram:
        return RunDivantaExternalProgram(entry.m_strText);
    case eDivantaEntryControls:
        return ShowControlsMenu(state, entry, rect);
    case eDivantaEntryList:
        return OpenWebPage(state, entry);
    case eDivantaEntryPlugin:
        return OpenPluginScreen(state, entry);
    case eDivantaEntryPluginCommand:
        return RunPluginCommand(state, entry);
    case eDivantaEntryScreenAction: {
        CDivantaWnd* pWindow = StateWindow(state);
        return pWindow ? pWindow->SendActionToScreen(entry.m_nValue, ParseLeadingInt(entry.m_strText.View())) : 0;
    }
    case eDivantaEntrySearch:
        (void)state.OpenSearch();
        return 1;
    default:
        break;
    }
    if (entry.m_nFlags & kDivantaEntryOpensLevel)
        return OpenSubLevel(state, entry, bPushLevel);
    if (entry.m_nKind == eDivantaEntryView && bPlay)
        return RunViewChild(state, entry);
    return 0;
}

std::string ToUtf8(const CWString& str)
{
    return str.ToUtf8();
}

} // namespace

// A result of 0 plays the invalid sound and exactly 1 allows the transition. Other values, which
// the window or a redraw may give, are passed on with neither.
int DivantaExecuteItem(CDivantaState& state, const CDivantaEntry& entry, const VXRect& rect, bool bPlay,
                       bool bPushLevel, bool bFlipIn)
{
    CStopwatch stopwatch;
    const int nResult = ExecuteByKind(state, entry, rect, bPlay, bPushLevel);
    if (nResult == 0) {
        // The theme is fetched through the state again, since carrying out the entry may have
        // changed the current item.
        if (CDivantaTheme* pTheme = state.GetCurrent().GetTheme())
            pTheme->PlaySound(eDivantaSoundInvalid);
    }
    if (bFlipIn && nResult == 1)
        (void)state.TransitionIn();
    stopwatch.TraceElapsed(u"Divanta enter view: ");
    return nResult;
}

// RunDivantaExternalProgram reads the three parts back in this order, so the two functions must be
// changed together.
CWString MakeExternalProgramValue(const CWString& strProgram, const CWString& strArguments, int nHide)
{
    CWString strValue;
    strValue.AppendCountedToken(strProgram.View());
    strValue.AppendCountedToken(strArguments.View());
    strValue.AppendCountedInt(nHide);
    return strValue;
}

int RunDivantaExternalProgram(const CWString& strValue)
{
    // Each read moves nPos past its part, so the reads must keep the order in which the value was
    // written.
    int nPos = 0;
    const CWString strProgram = strValue.ReadCountedToken(nPos);
    const CWString strArguments = strValue.ReadCountedToken(nPos);
    const int nHide = strValue.ReadCountedInt(nPos, 1);
    std::string strPath = ToUtf8(strProgram);
    // Only a bare name is searched for: "player" is looked up on the path, while "/opt/player" and
    // "./player" are taken as they stand. An empty name skips the search and is turned down below.
    if (!strPath.empty() && strPath.find('/') == std::string::npos)
        strPath = FindProgramOnPath(strPath);
    // By convention the first argument is the program itself. The log line therefore subtracts 1:
    // the arguments "-f film" make three elements and are logged as 2.
    std::vector<std::string> aArguments{strPath};
    for (const CWString& strArgument : SplitCommandLine(strArguments))
        aArguments.push_back(ToUtf8(strArgument));
    CLogScope scope(eLogGeneral, u"RunDivantaExternalProgram");
    pid_t nPid = -1;
    // The tests run from left to right, so a process is only created for a path that is not empty
    // and can be executed. After a failure nPid is not used.
    if (strPath.empty() || !IsExecutableProgram(strPath) || SpawnProgram(strPath, aArguments, nPid) != 0) {
        scope.Log(u"Cannot start '%s'", strProgram);
        ShowInformationBox(u"Error starting external program.");
        return 0;
    }
    scope.Log(u"Started '%s' (%d arguments)", strProgram, int(aArguments.size()) - 1);
    // Asked for only once the program has started, so a failed start leaves the window as it is.
    if (nHide)
        (void)PostHVCommandArgs(kHVCMinimizeWindow, 0);
    (void)ReapProgramInBackground(nPid, [nHide] {
        // This can run after the function has returned, which is why the flag is captured by
        // value. The window is restored only where it was minimised above.
        if (nHide)
            (void)PostHVCommandArgs(kHVCRestoreWindow, 0);
    });
    return 1;
}
