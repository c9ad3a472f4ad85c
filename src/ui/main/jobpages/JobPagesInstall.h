#pragma once
// Start-up: the job pages join the action window's page factory: "Download", "Burner" with a
// "Progress: " parameter, "Handheld\<device>" with "Progress", and "Rip Disc" with a progress
// parameter ("DVD..." for the DVD rip, any other for the CD rip).
// Thread: the UI thread.

void InstallJobPages();
