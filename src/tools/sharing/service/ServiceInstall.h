#pragma once
// Start-up step of the gallery service: the action-window page "MyGal" ("Share to Web"), the
// tools core's gallery helper, and Send To > Email / Web > Gallery > "Share to Web...", which
// opens the page with the selected files.
// Thread: the UI thread, at start-up.

void InstallGalleryService();
