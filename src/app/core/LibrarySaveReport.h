#pragma once
// A library save that failed is told where the user is: a box on a desktop, the log and
// standard error. A run of failed saves (the periodic one every two minutes) is told once,
// until a save succeeds again.
// Thread: the UI thread.

#include "core/WString.h"

// Tells of a failed save into the folder, with why when the library knows it
// (HVDB::GetSaveError); without bAskDesktop no box is shown (the session is ending), only
// the log and standard error.
void ReportLibraryNotSaved(const CWString& strFolder, bool bAskDesktop, const CWString& strWhy = CWString());

// Tells of a failed save (bSaved false) unless the failure was told since the last save that
// succeeded. Returns bSaved.
bool ReportLibrarySave(bool bSaved, const CWString& strFolder, const CWString& strWhy = CWString());
