/*
 * Carries out the full-screen interface's actions that put a question to the user: leaving, power
 * actions, saving the listed files as a playlist, deleting a playlist and choosing a view.
 * Questions with their own button labels go through AskDivantaButtons, which turns the chosen
 * label back into its index, so the order in which an action builds its buttons must agree with
 * the index tests after it. Leaving and power actions are posted as commands; the others work on
 * the playlist database, the shared navigation state and the theme's window.
 */
#include "ui/fullscreen/DivantaActions.h"

#include <vector>

#include "core/DateTime.h"
#include "core/WStringArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/shell/PowerActions.h"
#include "system/commands/HVCommand.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaViewTree.h"
#include "ui/fullscreen/DivantaWnd.h"
#include "ui/main/uicore/UIModes.h"

namespace {

constexpr int kLeaveEscapeParam = -999;
constexpr int kExitParam = 2;
constexpr int kPlaylistsUIMode = 3;
constexpr int kActionDisplayMode = 20;

// The power menu; 1 whatever was chosen.
int AskPowerAction()
{
    const std::vector<int> anActions = ListPowerActions();
    std::vector<CWString> astrButtons{CWString::FormatNew(Translate(u"Close %s").GetString(), GetProductDisplayName())};
    for (int nAction : anActions)
        astrButtons.push_back(Translate(CWString(GetPowerActionName(nAction))));
    astrButtons.push_back(Translate(u"Cancel"));
    const int nChosen = AskDivantaButtons(astrButtons.front(), GetProductDisplayName(), astrButtons);
    // Button 0 closes the program and the last one is Cancel, with the power actions between them.
    // With three actions, answers 1 to 3 pick anActions[0] to anActions[2], while 4 (Cancel) and
    // -1 post nothing.
    if (nChosen == 0)
        (void)PostHVCommandArgs(kHVCExit, kExitParam);
    else if (nChosen > 0 && nChosen <= int(anActions.size()))
        (void)PostHVCommandArgs(kHVCShutdown, anActions[size_t(nChosen - 1)]);
    return 1;
}

} // namespace

int AskDivantaButtons(const CWString& strText, const CWString& strCaption, const std::vector<CWString>& astrButtons,
                      CWString* pstrInput)
{
    SMessageBoxRequest request;
    request.m_strText = strText.View();
    request.m_strCaption = strCaption.View();
    for (const CWString& strButton : astrButtons)
        request.m_astrButtons.emplace_back(strButton.View());
    // The last label is taken as the cancel button, so callers put theirs at the end.
    if (!astrButtons.empty())
        request.m_strCancelButton = astrButtons.back().View();
    if (pstrInput) {
        request.m_bPrompt = true;
        request.m_strDefaultInput = pstrInput->View();
    }
    const SMessageBoxAnswer answer = ShowMessageBoxRequest(request);
    // Written back whichever button was chosen, so the caller has to test the index before using
    // the text.
    if (pstrInput)
        *pstrInput = CWString(answer.m_strInput);
    // Matched by text: of two buttons with equal labels the first index is returned, and an answer
    // that matches none gives -1.
    for (size_t i = 0; i < astrButtons.size(); ++i)
        if (answer.m_strButton == astrButtons[i].View())
            return int(i);
    return -1;
}

int DivantaLeave(CDivantaWnd& window, int nParam)
{
    // Only the escape parameter with an initialized engine asks first; any other call posts the
    // command at once.
    if (nParam == kLeaveEscapeParam && window.GetEngine().IsInitialized()) {
        const CWString strExit = CWString::FormatNew(Translate(u"Exit %s").GetString(), GetProductText(3));
        const std::vector<CWString> astrButtons{strExit, Translate(u"System Sleep, Shutdown, & More..."),
                                                Translate(u"Cancel")};
        // The flag spans just this question and is lowered before the answer is acted on, so the
        // power menu runs without it.
        window.SetExitMenuOpen(true);
        const int nChosen = AskDivantaButtons(strExit, strExit, astrButtons);
        window.SetExitMenuOpen(false);
        // Answer 1 goes on to the power menu, Cancel (2) and no answer (-1) stay in the interface,
        // and 0 alone reaches the command below.
        if (nChosen == 1)
            return AskPowerAction();
        if (nChosen != 0)
            return 1;
    }
    (void)PostHVCommandArgs(kDivantaApplyUIMode, nParam);
    return 1;
}

int DivantaSavePlaylist(CDivantaTheme& theme)
{
    HVDB* pLibrary = GetHVDB();
    CPlaylistsExDB* pPlaylists = pLibrary ? pLibrary->GetPLDB() : nullptr;
    if (!pPlaylists)
        return 0;
    // Collected before the question is shown, so the playlist gets the list as it stood when
    // saving was asked for.
    CMediaInfoArray files(pLibrary);
    (void)theme.GetMenuList().CollectFiles(files, true);
    CWString strDate;
    CWString strTime;
    (void)GetLocalTimeAsDate().FormatLocale(strDate, CWString(), CWString(), CWString(), true);
    // The suggested name is a path, the mode's name and the local date joined by a backslash, and
    // the edited text is used as a path below.
    CWString strName = GetUIModeName(kPlaylistsUIMode) + u"\\" + strDate;
    const std::vector<CWString> astrButtons{
        Translate(u"Save Playlist"), Translate(u"Save Playlist & Take Me To The New Playlist"), Translate(u"Cancel")};
    const int nChosen = AskDivantaButtons(Translate(u"Please enter a playlist name:"), Translate(u"Save Playlist"),
                                          astrButtons, &strName);
    // Trimmed before the test, so a name of blanks alone counts as empty and creates nothing.
    strName.Trim();
    if ((nChosen != 0 && nChosen != 1) || strName.IsEmpty())
        return 0;
    const int nID = pPlaylists->CreatePlaylistByPath(strName, PLAYLIST_KIND_PLAYLIST, 0, true, true,
                                                     CRefPtr<CPlaylistEx>(), 0, true);
    if (nID == 0)
        return 0;
    pPlaylists->SetPlaylistFiles(nID, files, false);
    pPlaylists->SetChanged();
    if (nChosen == 1) {
        CWStringArray astrPath;
        (void)astrPath.SplitPath(strName.View());
        // Paths in this interface begin with the playlists heading, which the database path lacks;
        // DivantaDeletePlaylist removes the same first element.
        astrPath.InsertAt(0, GetProductText(kDivantaPlaylistsText));
        // The new level lists the files saved.
        CDivantaState& state = GetDivantaState();
        (void)state.PushLevel();
        (void)state.GetCurrent().SetFiles(astrPath, files, astrPath);
        if (CDivantaWnd* pWindow = theme.GetWindow())
            (void)pWindow->Refresh(1);
        else
            (void)state.Redraw(0, 1, 1);
    }
    return 1;
}

int DivantaDeletePlaylist()
{
    const CDivantaMenuItem& item = GetDivantaCurrentItem();
    HVDB* pLibrary = GetHVDB();
    CPlaylistsExDB* pPlaylists = pLibrary ? pLibrary->GetPLDB() : nullptr;
    if (!item.IsPlaylistsView() || item.GetKind() != eDivantaItemFiles || !pPlaylists)
        return 0;
    CWStringArray astrPath = item.GetPath();
    // Drops the heading to get the database path: heading, "Rock", "Best" becomes "Rock\Best".
    astrPath.RemoveAt(0);
    const CRefPtr<CPlaylistEx> spPlaylist = pPlaylists->GetPlaylistByPath(astrPath.Join(u"\\"));
    if (!spPlaylist)
        return 0;
    const CWString strQuestion = CWString::FormatNew(
        Translate(u"Are you sure you want to delete the %s '%s'?").GetString(),
        pPlaylists->GetKindNameByID(spPlaylist->GetID()), spPlaylist->GetName());
    if (AskMessageBox(strQuestion, Translate(u"Confirm Playlist Deletion"), MB_YESNO, IDNO, u"Delete Playlist") !=
        IDYES)
        return 0;
    // The level shown belongs to the playlist just deleted, so the state then leaves it.
    pPlaylists->DeletePlaylist(spPlaylist->GetID());
    (void)GetDivantaState().ExitLevel();
    return 1;
}

int DivantaChooseView(CDivantaTheme& theme)
{
    // The styles first, then the views beside the one shown, then Cancel.
    std::vector<CWString> astrButtons;
    const bool bStyles = GetDivantaCurrentItem().SupportsViewStyles();
    if (bStyles)
        astrButtons.push_back(Translate(u"Toggle Thumbnails/Details/Lineup"));
    // Without a view tree the view names stay empty, and only Cancel and perhaps the styles button
    // are offered.
    CDivantaViewTree* pViews = theme.GetOptions().GetViewTree();
    CWStringArray astrViews;
    CDynArray<int> anViewIDs;
    int nCurrent = -1;
    if (pViews)
        (void)pViews->GetVisibleChildren(GetDivantaCurrentItem(), astrViews, anViewIDs, nCurrent);
    for (int i = 0; i < astrViews.GetCount(); ++i)
        astrButtons.push_back(astrViews[i]);
    astrButtons.push_back(Translate(u"Cancel"));
    const int nChosen = AskDivantaButtons(Translate(u"How would you like to view this media?"), Translate(u"View"),
                                          astrButtons);
    // Shifts the answer past the optional styles button. With it and three views, answers 1 to 3
    // give nView 0 to 2; without it the answer is the view's index already.
    const int nView = nChosen - (bStyles ? 1 : 0);
    if (bStyles && nChosen == 0) {
        if (CDivantaWnd* pWindow = theme.GetWindow())
            (void)pWindow->ExecuteMenuAction(kActionDisplayMode, 0);
        return 1;
    }
    // Cancel gives an nView equal to the number of views and no answer a negative one, so the
    // range test turns both away. Names and IDs share their index.
    if (nView >= 0 && nView < astrViews.GetCount() && pViews)
        return pViews->SelectChild(GetDivantaState(), anViewIDs[nView]) ? 1 : 0;
    return 0;
}
