#pragma once
// VXWorker's device analysis: the connected portable players, for the enumeration thread.

#include "core/WStringArray.h"

// One device description ("XMLPH" bag text) per mounted USB mass-storage player whose name is not
// among the ignored ones.
CWStringArray AnalyzeMassStorage(const CWStringArray& astrIgnored);
// One description per MTP player libmtp finds, served by the MTP device plug-in.
inline constexpr char16_t kMtpPluginName[] = u"Media Devices (MTP)";
CWStringArray AnalyzeMtp(const CWStringArray& astrIgnored);
// Reads the request, writes the answer; 0 on success.
int AnalyzeDevices(const char* pszInput, const char* pszOutput);
