#pragma once
// Start-up: the job pages join the action window's page factory. "Download"; "Burner" (its
// setup while no writer has a disc type, "Drive: " its start page, "Progress: " its progress);
// "Handheld\<device>" (its start page, "Progress" its progress); "Rip Disc" (empty: the rip
// start page, "DVD..." the DVD rip, any other the CD rip); "Camera" (the acquisition start
// page, "Progress..." its progress); "Converter".
// Thread: the UI thread.

void InstallJobPages();
