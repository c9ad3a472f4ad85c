#pragma once
// CHVPlaylistsCommandHandler: the playlist and library commands of the 21000 block: undo and
// redo of library changes, new playlists, groups and smartlists (inside the group of the
// playlist shown), playlist editing and properties, podcast feeds and updates, and the stock
// smartlists of a library. The edit commands of the block belong to the focused window and
// are declined. A new smartlist whose editor is cancelled does not survive.
// Thread: the UI thread.

#include <cstdint>
#include <memory>

#include "app/core/CommandHandler.h"
#include "platform/base/ThreadChecker.h"
#include "ui/main/commands/CommandHandles.h"
#include "ui/main/commands/SendToExecutor.h"
#include "ui/main/commands/SendToServices.h"
#include "ui/main/handlers/HandlerServices.h"

class CMediaInfoArray;

inline constexpr int HVC_UNDO = 21006;
inline constexpr int HVC_REDO = 21007;
inline constexpr int HVC_NEW_SMARTLIST = 21010;
inline constexpr int HVC_NEW_PLAYLIST_GROUP = 21011;
inline constexpr int HVC_ADD_PODCAST_FEED = 21017;
inline constexpr int HVC_EDIT_PODCAST_FEED = 21018;
// Edit Feed opens the podcast feed tool with one entry of this key: the feed on screen.
inline constexpr int kEditCurrentPodcastFeed = 1;
inline constexpr int HVC_ADD_DEFAULT_PODCASTS = 21019;
inline constexpr int HVC_ADD_STOCK_SMARTLISTS = 21020;
inline constexpr int HVC_UPDATE_PODCASTS = 21021;
inline constexpr int HVC_UPDATE_PODCASTS_NO_MODE = 21022;
inline constexpr int HVC_EDIT_PLAYLIST = 21026;

// The library setting that says the stock smartlists were defined, and its value.
inline constexpr char16_t kStockSmartlistsSetting[] = u"Stock Smartlists Loaded";
inline constexpr int kStockSmartlistsVersion = 3;
inline constexpr char16_t kRecentlyPlayedSearch[] = u"-[number plays]=0 ~sort=[last played]-d ~seq ~n=100";
inline constexpr char16_t kTopHitsSearch[] = u"[number plays]=>0 ~seq=[number plays] ~sort=[seq]-d ~n=100";

class CHVPlaylistsCommandHandler final : public CHVCommandHandler, public IPlaylistCreator {
public:
    // Null: the program's services.
    explicit CHVPlaylistsCommandHandler(IHVHandlerServices* pServices = nullptr);

    LRESULT HandleCommand(int nCode, intptr_t nParam) override;

    virtual void AddStockSmartlists(bool bForce);
    // Kind 0 playlist, 1 group, 2 smartlist; the new ID, 0 when none was made.
    int CreatePlaylist(int nKind, CMediaInfoArray* pFiles, int nParentId, bool bUseCurrentGroup) override;
    virtual void EditPlaylist(int nPlaylistId, bool bRemoveWhenCancelled);
    virtual void ShowProperties(intptr_t nParam);

private:
    LRESULT RunCommand(int nCode, intptr_t nParam);
    // The path of the nearest group at or above the parent, ending in "\"; empty without one.
    CWString GroupPathPrefix(int nParentId);
    void Announce(int nCode, int nPlaylistId);

    CThreadChecker m_threadChecker;
    IHVHandlerServices& m_services;
};
