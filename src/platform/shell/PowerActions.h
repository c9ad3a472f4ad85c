#pragma once
// The machine's power actions through logind on the system bus ("DBUS_SYSTEM_BUS_ADDRESS"
// when set): sleep, hibernate, restart and shut down. An action is listed when logind says
// the user may take it, perhaps after asking ("yes" or "challenge"); without a bus none is.
// Thread: any (each call opens its own connection and waits for the answer).

#include <vector>

enum EPowerAction {
    ePowerActionSleep = 1,
    ePowerActionHibernate = 2,
    ePowerActionRestart = 3,
    ePowerActionShutdown = 4,
};

std::vector<int> ListPowerActions();
// "Sleep", "Hibernate", "Restart", "Shutdown"; empty for any other code.
const char16_t* GetPowerActionName(int nAction);
// Asks logind to take the action without asking the user again; false when it refused or
// could not be reached.
bool PerformPowerAction(int nAction);
