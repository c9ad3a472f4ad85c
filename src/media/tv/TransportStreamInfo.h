#pragma once
// What a broadcast's MPEG transport stream tells about itself: its services (the PAT's
// programmes with the names of the SDT's service descriptors) and the programme events of its
// EIT (start in seconds since 1970-01-01 UTC, duration, the short event's title and text). Only
// sections whose CRC holds are read; a section's lengths are checked against its bytes. A
// repeated section adds nothing twice. The simulated tuner's control scans with it.
// Thread: any.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/WString.h"

struct STSService {
    int nServiceId = 0;
    int nTransportStreamId = 0;
    int nOriginalNetworkId = 0;
    CWString strName; // empty when the stream names none
};

struct STSEvent {
    int nServiceId = 0;
    int64_t nStart = 0;
    int nDuration = 0;
    CWString strTitle;
    CWString strDescription;
};

struct STSInfo {
    std::vector<STSService> aServices;
    std::vector<STSEvent> aEvents;
};

// The packets of a stream, from its first sync byte.
STSInfo ParseTransportStream(std::string_view bytes);
// At most the first 64 MiB of the file; false when it cannot be read.
bool ReadTransportStreamInfo(const CWString& strFile, STSInfo& info);
// CRC-32 of MPEG-2 sections (polynomial 0x04C11DB7, no reflection, initial 0xFFFFFFFF).
uint32_t GetSectionCrc(std::string_view bytes);
