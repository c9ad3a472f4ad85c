#pragma once
// Start-up step of the web gallery and the FTP upload: the send-to entry "Local Web
// Gallery..." starts a publishing job for the selected files, "Web or FTP Server..." puts them
// on an FTP server.
// Thread: the UI thread, at start-up.

void InstallWebGalleryTools();
