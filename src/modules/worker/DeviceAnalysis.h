#pragma once
// VXWorker's device analysis: the connected portable players, for the enumeration thread.

#include "core/WStringArray.h"

// One device description ("XMLPH" bag text) per mounted USB mass-storage player whose name is not
// among the ignored ones.
CWStringArray AnalyzeMassStorage(const CWStringArray& astrIgnored);
// Reads the request, writes the answer; 0 on success.
int AnalyzeDevices(const char* pszInput, const char* pszOutput);
