#pragma once
// The podcasting engine and the download queue in the running program: the tools core makes
// them on first use (the start-up loader starts podcasting), and the podcast places read the
// engine through IHVPodcasting.
// Thread: the UI thread, at start-up.

void InstallPodcasting();
