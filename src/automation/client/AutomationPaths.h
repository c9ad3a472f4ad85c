#pragma once
// Where the automation socket and the program's registration live, for the program and its
// clients alike: the socket "automation" in the runtime folder (a folder only the user may
// enter; the socket itself 0600), and the record "Automation Server" in the data folder,
// which "/Register" writes with the program's path and "/Unregister" removes.
// Thread: any.

#include <string>

// Empty when the runtime folder cannot be made private.
std::string GetAutomationSocketPath();
std::string GetAutomationRecordPath();
// The program path the record names; empty without a record.
std::string ReadAutomationRecord();
// Writes the running program's own path into the record; false when it cannot.
bool WriteAutomationRecord();
bool RemoveAutomationRecord();
