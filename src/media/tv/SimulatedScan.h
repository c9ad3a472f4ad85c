#pragma once
// The scans of a simulated tuner, whose broadcast is a transport stream file: the channel scan
// reports each service of the stream as a channel, and the guide scan reports the EIT events
// of the channels it is given. Both write the control's XML files into the temporary folder,
// report each through the control's callback (channel scan: type 3 "done|total" and type 1
// with a progress file, then type 1 empty at the end; guide scan: type 0 with a result file,
// then type 0 empty) and delete each file once reported.
// A service's channel text: physical = transport stream id, major = original network id,
// minor = service id (ATSC "DTV %d (%d-%d)", DVB-T its long form, analog the service id); its
// name is the SDT's, else "Service <id>".
// Thread: the UI thread; the callbacks arrive before the call returns.

#include "core/WString.h"

class ITVControlEvents;

// False when the stream cannot be read.
bool RunSimulatedChannelScan(const CWString& strStreamFile, int nInputType, ITVControlEvents* pSink);
// The channel file is a "TVChannels" document of "ShortString" channels; false when the stream
// or the channel file cannot be read.
bool RunSimulatedGuideScan(const CWString& strStreamFile, const CWString& strChannelFile, ITVControlEvents* pSink);
// The XML files a scan hands over live only in the temporary folder.
bool IsTVScanFile(const CWString& strPath);
