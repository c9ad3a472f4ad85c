#pragma once
// Start-up: a foreground import shows its progress on the action window's "Synchronize
// Library" page. The import holds the page's progress through a counted reference, so the
// pane may go while the import still calls in.
// Thread: the UI thread.

void InstallImportProgressPage();
