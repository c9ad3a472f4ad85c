#pragma once
// The machine's power actions through logind on the system bus ("DBUS_SYSTEM_BUS_ADDRESS"
// when set): sleep, hibernate, restart and shut down. An action is listed when logind says
// the user may take it, perhaps after asking ("yes" or "challenge"); without a bus none is.
// Its inhibitor locks hold such actions off.
// Thread: any (each call opens its own connection and waits for the answer).

#include <vector>

#include "core/WString.h"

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

// Takes a logind inhibitor lock (pszWhat "shutdown", "sleep:idle" ...; pszMode "block" or
// "delay") and gives its descriptor, which holds the lock until it is closed; -1 when logind
// could not be reached or refused, with the reason in *pstrError when given.
int TakeLogindInhibitor(const char* pszWhat, const CWString& strWho, const CWString& strWhy, const char* pszMode,
                        CWString* pstrError = nullptr);
