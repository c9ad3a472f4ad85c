/*
 * Carries out the playlist, podcast, undo and properties commands and answers whether some of them
 * are available. HandleCommand takes a negative code as a query and passes the others to
 * RunCommand, which returns 1 for a command it knows and 0 otherwise. New lists go through
 * CreatePlaylist, which names, fills and announces them and opens the editor for a smartlist. The
 * playlist database and the podcast engine are fetched from m_services when needed and may be
 * null.
 */
#include "ui/main/handlers/PlaylistsCommandHandler.h"

#include <memory>

#include "app/core/Tools.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/PlaylistsDB.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/CommandHandles.h"
#include "ui/main/commands/GeneralCommandHandler.h"

namespace {

constexpr int kRecentlyPlayedText = 22;
constexpr int kTopHitsText = 20;
// The update masks: the list after undo and redo, the tree after new stock smartlists.
constexpr intptr_t kUpdateAfterUndo = 3;
constexpr intptr_t kUpdateAfterStockSmartlists = 8;
constexpr char16_t kFilePropertiesPage[] = u"File Properties";

// An unlisted kind is named like a plain playlist. The text is still untranslated; CreatePlaylist
// passes it through Translate.
const char16_t* NewItemName(int nKind)
{
    switch (nKind) {
    case PLAYLIST_KIND_GROUP:
        return u"New Group";
    case PLAYLIST_KIND_SMARTLIST:
        return u"New Smartlist";
    default:
        return u"New Playlist";
    }
}

} // namespace

// The services are held by reference, so those passed in must live as long as the handler.
CHVPlaylistsCommandHandler::CHVPlaylistsCommandHandler(IHVHandlerServices* pServices)
    : m_services(pServices ? *pServices : GetProgramHandlerServices())
{
}

LRESULT CHVPlaylistsCommandHandler::HandleCommand(int nCode, intptr_t nParam)
{
    m_threadChecker.Check();
    if (nCode == -HVC_UNDO)
        return m_services.CanUndo() ? kHVQueryEnabled : kHVQueryDisabled;
    if (nCode == -HVC_REDO)
        return m_services.CanRedo() ? kHVQueryEnabled : kHVQueryDisabled;
    switch (nCode) {
    case -HVC_ADD_PODCAST_FEED:
    case -HVC_EDIT_PODCAST_FEED:
        return m_services.HasTool(EHandlerTool::PodcastFeed) ? kHVQueryEnabled : kHVQueryDisabled;
    case -HVC_ADD_DEFAULT_PODCASTS:
    case -HVC_UPDATE_PODCASTS:
    case -HVC_UPDATE_PODCASTS_NO_MODE:
        // These act on the podcast engine only once something has made it.
        return m_services.GetPodcasting() ? kHVQueryEnabled : kHVQueryDisabled;
    default:
        break;
    }
    // Queries without a rule above get 0 and must not reach RunCommand, which carries commands
    // out.
    if (nCode < 0)
        return 0;
    return RunCommand(nCode, nParam);
}

LRESULT CHVPlaylistsCommandHandler::RunCommand(int nCode, intptr_t nParam)
{
    switch (nCode) {
    case HVC_UNDO:
    case HVC_REDO: {
        if (nCode == HVC_UNDO)
            m_services.Undo();
        else
            m_services.Redo();
        HVCommand update;
        update.code = HVC_UPDATE_VIEW;
        update.param = kUpdateAfterUndo;
        (void)m_services.SendCommand(update);
        return 1;
    }
    case HVC_NEW_PLAYLIST: {
        // spFiles keeps ownership and lends CreatePlaylist a raw pointer, so the files live until
        // that call has returned; a null pointer makes an empty playlist.
        std::unique_ptr<CMediaInfoArray> spFiles = TakeNewPlaylistFiles(nParam);
        (void)CreatePlaylist(PLAYLIST_KIND_PLAYLIST, spFiles.get(), 0, true);
        return 1;
    }
    case HVC_NEW_SMARTLIST:
        (void)CreatePlaylist(PLAYLIST_KIND_SMARTLIST, nullptr, 0, true);
        return 1;
    case HVC_NEW_PLAYLIST_GROUP:
        (void)CreatePlaylist(PLAYLIST_KIND_GROUP, nullptr, 0, true);
        return 1;
    case HVC_PROPERTIES:
        ShowProperties(nParam);
        return 1;
    case HVC_ADD_PODCAST_FEED:
        (void)m_services.OpenTool(EHandlerTool::PodcastFeed, {});
        return 1;
    case HVC_EDIT_PODCAST_FEED:
        // Without a feed view there is nothing to edit, yet the command still counts as handled.
        if (m_services.IsPodcastFeedViewCurrent())
            (void)m_services.OpenTool(EHandlerTool::PodcastFeed, {SHandlerFile{kEditCurrentPodcastFeed, CWString()}});
        return 1;
    case HVC_ADD_DEFAULT_PODCASTS:
        if (CPodcastingTool* pPodcasting = m_services.GetPodcasting()) {
            (void)pPodcasting->AddDefaultFeeds();
            HVCommand refresh;
            refresh.code = HVC_REFRESH;
            (void)m_services.PostCommand(refresh);
        }
        return 1;
    case HVC_UPDATE_PODCASTS:
    case HVC_UPDATE_PODCASTS_NO_MODE:
        if (CPodcastingTool* pPodcasting = m_services.GetPodcasting())
            pPodcasting->RequestUpdate(nCode == HVC_UPDATE_PODCASTS ? 1 : 0);
        return 1;
    case HVC_ADD_STOCK_SMARTLISTS:
        AddStockSmartlists(true);
        return 1;
    case HVC_EDIT_PLAYLIST:
        // False, because cancelling the edit of an existing list must not delete it.
        EditPlaylist(static_cast<int>(nParam), false);
        return 1;
    default:
        // The edit commands belong to the focused window; the rest of the block is unused.
        return 0;
    }
}

// Creates the two stock smartlists. Without bForce it does nothing when the library already
// records the current kStockSmartlistsVersion; with it the lists are requested whatever is
// recorded, and a view update is posted.
void CHVPlaylistsCommandHandler::AddStockSmartlists(bool bForce)
{
    CPlaylistsExDB* pPlaylists = m_services.GetPlaylists();
    if (!pPlaylists)
        return;
    if (!bForce && m_services.ReadLibraryInt(kStockSmartlistsSetting, 0) == kStockSmartlistsVersion)
        return;
    (void)pPlaylists->CreateDefaultSmartlist(m_services.GetProductText(kRecentlyPlayedText), kRecentlyPlayedSearch,
                                             kPlaylistRecentlyPlayed);
    (void)pPlaylists->CreateDefaultSmartlist(m_services.GetProductText(kTopHitsText), kTopHitsSearch, kPlaylistTopHits);
    pPlaylists->SetChanged();
    // Recorded after the lists are requested, so a return for lack of a database leaves the
    // setting alone and a later call tries again.
    m_services.WriteLibraryInt(kStockSmartlistsSetting, kStockSmartlistsVersion);
    if (bForce) {
        HVCommand update;
        update.code = HVC_UPDATE_VIEW;
        update.param = kUpdateAfterStockSmartlists;
        (void)m_services.PostCommand(update);
    }
}

// Climbs from nParentId to the nearest group and returns its path with a trailing backslash, ready
// for a name to be appended. Starting from a playlist inside a group Rock gives "Rock\"; starting
// from a group gives that group's own path. With no group above, an unknown id or no database, the
// result is empty and the new list gets no group prefix.
CWString CHVPlaylistsCommandHandler::GroupPathPrefix(int nParentId)
{
    CPlaylistsExDB* pPlaylists = m_services.GetPlaylists();
    // A cycle of parents in a damaged database must not hold the walk.
    for (int nSteps = 0; pPlaylists && nParentId != 0 && nSteps < 1000; ++nSteps) {
        CRefPtr<CPlaylistEx> spPlaylist = pPlaylists->GetPlaylistByID(nParentId);
        if (!spPlaylist)
            break;
        if (spPlaylist->GetKind() == PLAYLIST_KIND_GROUP) {
            CWString strPath = pPlaylists->GetPlaylistPath(spPlaylist->GetID(), u"\\");
            strPath.EnsureTrailingBackslash();
            return strPath;
        }
        nParentId = spPlaylist->GetParentID();
    }
    return CWString();
}

void CHVPlaylistsCommandHandler::Announce(int nCode, int nPlaylistId)
{
    HVCommand notice;
    notice.code = nCode;
    notice.param = nPlaylistId;
    (void)m_services.SendCommand(notice);
}

// Returns the new list's id, or 0 when there is no database or the creation failed. A smartlist
// may be deleted again by a cancelled edit before this returns, so its id has to be looked up
// before use.
int CHVPlaylistsCommandHandler::CreatePlaylist(int nKind, CMediaInfoArray* pFiles, int nParentId, bool bUseCurrentGroup)
{
    CPlaylistsExDB* pPlaylists = m_services.GetPlaylists();
    if (!pPlaylists)
        return 0;
    // A parent given by the caller wins over the view on screen. The view may be a plain playlist,
    // in which case GroupPathPrefix climbs to the group around it.
    if (bUseCurrentGroup && nParentId == 0)
        nParentId = m_services.GetCurrentPlaylistView();
    const CWString strPath = GroupPathPrefix(nParentId) + Translate(NewItemName(nKind));
    const int nId = pPlaylists->CreatePlaylistByPath(strPath, nKind, 1, true, true, CRefPtr<CPlaylistEx>(), 0, true);
    if (nId == 0)
        return 0;
    // The contents are set before Announce, so those who hear of the new list find it already
    // filled.
    if (nKind == PLAYLIST_KIND_PLAYLIST) {
        CMediaInfoArray empty;
        pPlaylists->SetPlaylistFiles(nId, pFiles ? *pFiles : empty, true);
    } else if (nKind == PLAYLIST_KIND_SMARTLIST) {
        if (CRefPtr<CPlaylistEx> spSmartlist = pPlaylists->GetPlaylistByID(nId))
            spSmartlist->SetProperty(u"Search", u"[Media Type]=[Audio]");
    }
    pPlaylists->SetChanged();
    Announce(HVC_NOTIFY_PLAYLIST_ADDED, nId);
    if (nKind == PLAYLIST_KIND_SMARTLIST) {
        m_services.ShowPlaylistView(nId);
        m_services.ClearTreeSelection();
        EditPlaylist(nId, true);
    }
    return nId;
}

// Does nothing for an unknown or read-only list. A positive answer from the editor announces the
// change, 0 means it was cancelled, and a negative one leaves the list as it is.
void CHVPlaylistsCommandHandler::EditPlaylist(int nPlaylistId, bool bRemoveWhenCancelled)
{
    CPlaylistsExDB* pPlaylists = m_services.GetPlaylists();
    CRefPtr<CPlaylistEx> spPlaylist = pPlaylists ? pPlaylists->GetPlaylistByID(nPlaylistId) : CRefPtr<CPlaylistEx>();
    if (!spPlaylist || spPlaylist->GetProperties().GetInt(u"Read Only", 0) != 0)
        return;
    if (m_services.GetCurrentPlaylistView() != nPlaylistId)
        m_services.ShowPlaylistView(nPlaylistId);
    const int nAnswer = m_services.RunSmartlistEditor(nPlaylistId);
    if (nAnswer > 0) {
        Announce(HVC_NOTIFY_PLAYLIST_INFO_CHANGED, nPlaylistId);
        return;
    }
    // Without an editor a new smartlist keeps its first search rather than vanish.
    if (nAnswer == 0 && bRemoveWhenCancelled) {
        // Reached just for a smartlist that CreatePlaylist has made a moment ago; its arrival was
        // already announced, so the views have to be refreshed.
        pPlaylists->DeletePlaylist(nPlaylistId);
        m_services.RefreshAllViews();
    }
}

void CHVPlaylistsCommandHandler::ShowProperties(intptr_t nParam)
{
    // When the page is already showing it gets the focus instead of being opened again; a
    // parameter of -1 is passed on as true.
    if (m_services.GetActionPageName() == kFilePropertiesPage) {
        m_services.FocusActionPage(nParam == -1);
        return;
    }
    (void)m_services.ShowActionPage(kFilePropertiesPage, CWString());
}
