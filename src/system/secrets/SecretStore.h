#pragma once
// Stored credentials (login tokens, passwords): the desktop's secret service (libsecret, loaded
// at run time) where one runs, else one file per secret in the settings folder's "Secrets/"
// (folder 0700, files 0600). With HALVORA_HOME set (a test or a portable home) the files are
// always used, so the user's keyring is never touched. Secrets are never logged.
// Thread: any; calls are not serialised against each other for the same name.

#include "core/WString.h"

// The stored secret; empty when there is none.
CWString LoadSecret(const CWString& strName);
// Stores the secret; an empty one removes it. False when it could not be stored.
bool StoreSecret(const CWString& strName, const CWString& strSecret);
