/*
 * Registers the kinds of places at start-up and tells the navigation tree how to make and
 * recognize playlist items. The installers run first; the playlist kind is then filled in and
 * handed to the tree handler as a whole.
 */
#include "ui/main/tree/PlaceKinds.h"

#include "ui/main/headers/LinkFilesViewHeaderWnd.h"
#include "ui/main/headers/PodcastViewHeaderWnd.h"
#include "ui/main/tree/TreeHandler.h"
#include "ui/main/viewinfo/PodcastViewInfos.h"
#include "ui/main/viewinfo/ServiceViewInfos.h"
#include "ui/main/viewinfo/WebPageViewInfos.h"
#include "ui/main/views/ListHeaderViews.h"
#include "ui/main/views/PlayingNowViewInfo.h"
#include "ui/main/views/PlaylistViewInfo.h"

void InstallPlaceKinds()
{
    InstallPlaylistViewInfos();
    InstallWebPageViewInfos();
    InstallPodcastViewInfos();
    InstallServiceViewInfos();
    InstallLinkFilesHeader();
    InstallPodcastViewHeaders();
    InstallListHeaderViews();
    SHVTreePlaylistKind kind;
    kind.fnMake = [](int nPlaylistID) { return std::make_unique<CHVPlaylistViewInfo>(nPlaylistID); };
    kind.fnGetID = [](const CHVViewInfo& viewInfo) {
        const auto* pPlaylist = dynamic_cast<const CHVPlaylistViewInfo*>(&viewInfo);
        // 0 stands for a view info that is not a playlist's.
        return pPlaylist ? pPlaylist->GetPlaylistID() : 0;
    };
    SetTreePlaylistKind(std::move(kind));
}
