#pragma once
// The podcasting engine and the download queue in the running program: the tools core makes
// them on first use (the start-up loader starts podcasting), and the podcast places read the
// engine through IHVPodcasting, the file lists' cells its episode states and the queue.
// Thread: the UI thread, at start-up, after the file lists' program services.

void InstallPodcasting();
