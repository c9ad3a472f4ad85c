#pragma once
// The Burning options page's view of the writer drives: the drive list of the burning area.
// InstallBurningPageWriters gives the page its maker, which lists the page in Options.
// Thread: the UI thread.

void InstallBurningPageWriters();
