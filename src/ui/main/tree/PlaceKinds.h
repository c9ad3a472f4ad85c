#pragma once
// The kinds of places beside the library's: Playing Now, the playlists, FindCD, the artist
// page, links, Drives and Devices, podcasts, web media and the service places, registered
// with the view-info factory, the navigation tree's playlist items made from them, and the
// link-files header of the web-page places, and the list-and-header views of the podcast feeds,
// downloads, converter queue, interface plug-ins, scheduler and stored searches (start-up).
// Thread: the UI thread.

void InstallPlaceKinds();
