#pragma once
// Start-up: the tools core makes the store manager (with the download queue) on first use, and
// the web stores are among the stores it can make.

void InstallStores();
