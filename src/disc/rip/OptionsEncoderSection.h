#pragma once
// The Options pages' view of one encoder section, over the encoder manager.
// Thread: the UI thread.

// Start-up: the Options pages make their encoder sections here.
void InstallOptionsEncoderSections();
