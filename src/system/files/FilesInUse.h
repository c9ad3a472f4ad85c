#pragma once
// Files held open by playback. Linux has no share modes: nothing but an advisory flock can
// keep another writer out, so a player that must not have its file rewritten under it
// registers the file here, and CanWriteFile reports a registered file as locked. Registrations
// are counted (two zones may play one file); paths compare exactly.
// Thread: any.

#include "core/WString.h"

void RegisterFileInUse(const CWString& strPath);
// Drops one registration; the file is free when the last one goes.
void UnregisterFileInUse(const CWString& strPath);
bool IsFileInUse(const CWString& strPath);
