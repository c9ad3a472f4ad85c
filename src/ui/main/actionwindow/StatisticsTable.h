#pragma once
// The statistics page's table: the files summed up in one of four styles (overview, artist /
// album, albums, rating breakdown). Distinct values are told apart by their exact text;
// "File Size" is summed as 64-bit sizes, so files over 2 GiB count in full.
// The library's column stores are read on the kept worker threads, a pass per field, while the
// caller holds the library's lock; files the stores do not hold are read on the caller's thread.
// Thread: the caller's; it takes the library's lock for the whole build.

#include <utility>
#include <vector>

#include "core/WString.h"

class CMediaInfoArray;

inline constexpr int kStatisticsStyleCount = 4;

struct SStatisticsTable {
    CWString strFirstColumn;
    CWString strSecondColumn;
    std::vector<std::pair<CWString, CWString>> aRows;
};

int ClampStatisticsStyle(int nStyle);
SStatisticsTable BuildStatisticsTable(int nStyle, const CMediaInfoArray& files);
