#pragma once
// The playlist and Playing Now places: their kinds registered with the view-info factory and the
// navigation tree's playlist items made from them (start-up).
// Thread: the UI thread.

void InstallPlaylistPlaces();
