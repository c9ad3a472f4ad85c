#pragma once
// Start-up: Tools > Skin Manager opens the skin manager dialog.
void InstallSkinManager();
