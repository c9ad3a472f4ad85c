#pragma once
// Start-up's step for television: the tools core makes the TV manager on first use (with the
// tuners of the machine, or the simulated tuner HALVORA_TV_TUNER names), and "Play TV"
// (30002) plays the first channel of the library in name order; standby asks the manager for
// the next recording's wake-up (the power service sets it); the TV place shows the programme
// guide; a recording deleted from the disk goes with its own files only. "Tune TV" (30006)
// opens the remote-control pad, the zones' engines play the TV pseudo-files, and Open URL's
// "-tv " plays the shows of an internet station.
// Thread: the UI thread.

class CTVDeviceManager;

void InstallTelevision();
// The TV manager of the tools core; with bCreate made when missing.
CTVDeviceManager* GetTVDeviceManager(bool bCreate);
