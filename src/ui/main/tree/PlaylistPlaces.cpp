/*
 * Registers the playlist view infos, then gives the tree handler two functions: one makes a
 * playlist's view info from its ID, the other reads the ID back, 0 for other places.
 */
#include "ui/main/tree/PlaylistPlaces.h"

#include "ui/main/tree/TreeHandler.h"
#include "ui/main/views/PlayingNowViewInfo.h"
#include "ui/main/views/PlaylistViewInfo.h"

void InstallPlaylistPlaces()
{
    InstallPlaylistViewInfos();
    SHVTreePlaylistKind kind;
    kind.fnMake = [](int nPlaylistID) { return std::make_unique<CHVPlaylistViewInfo>(nPlaylistID); };
    kind.fnGetID = [](const CHVViewInfo& viewInfo) {
        const auto* pPlaylist = dynamic_cast<const CHVPlaylistViewInfo*>(&viewInfo);
        return pPlaylist ? pPlaylist->GetPlaylistID() : 0;
    };
    SetTreePlaylistKind(std::move(kind));
}
