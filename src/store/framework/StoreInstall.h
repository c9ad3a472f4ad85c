#pragma once
// Start-up: the tools core makes the store manager (with the download queue) on first use, the
// web stores are among the stores it can make, and the player zones ask the stores for the
// streams of their tracks and the download queue whether a file it brings may play yet.

void InstallStores();
