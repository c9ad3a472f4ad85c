#pragma once
// The program's automation at start-up: the loader's registration action registers the root's
// class factory ("Orvelle Application") and starts the socket server; its next action makes
// the main root (the one in the running object table), kept until shutdown. The main frame
// learns the count of roots clients hold and the root for the registered message.
// Thread: the UI thread.

void InstallAutomation();
// At the start of the shutdown, on the UI thread: the socket closes and the connections end.
void ShutdownAutomation();
// "/Register" writes the record clients start the program from; "/Unregister" removes it.
bool RegisterAutomationProgram(bool bRegister);
