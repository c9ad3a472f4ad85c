#pragma once
// The installer helper's "/Update <file>": installs what the saved update information offers.
// The offer is decided again against this machine's installed versions, as the check did.
// - An entry with a package: its URL must be https (loopback http aside, for tests) and it must
//   carry the SHA-256 of the file there ("SHA256", 64 hexadecimal digits); anything else is not
//   downloaded. The file is a package description; it is installed only when its hash matches,
//   and the package it names only when that matches the description's own "SHA256".
// - A newer data file carried in the information ("PDT.xml", "FileAssociations.xml") is written
//   to the user's custom resources, where the program looks first.
// Every entry is tried; the result is the worst (EUpdateInstallExit), and each failure is
// written to standard error and the log with the entry's name.
// Nothing here shows a window: the program that waits for the helper reports the result.
// Thread: any one.

#include "core/WString.h"

int InstallOfferedUpdates(const CWString& strUpdateFile);
