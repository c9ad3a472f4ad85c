#pragma once
// Start-up step of the web gallery: the send-to entry "Local Web Gallery..." starts a
// publishing job for the selected files.
// Thread: the UI thread, at start-up.

void InstallWebGalleryTools();
