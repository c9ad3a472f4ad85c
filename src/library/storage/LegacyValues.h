#pragma once
// The inline value block of records in old MEDIAFILES sections (version 1002 and older): one
// zero-terminated string per non-calculated field, in field-table order. It is held in memory
// as per-unit UTF-8, with the offset where its second half starts, so that a string of that
// half is counted from there.
// Thread: the reader's.

#include <cstddef>
#include <string>

#include "core/WString.h"
#include "library/Forward.h"

struct SLegacyValueBlock {
    std::string m_strUtf8;
    int m_nHalfIndex = 0;                     // the first string of the second half
    size_t m_nHalfOffset = std::string::npos; // where it starts; npos when the block ends before
};

// Reads int32 n and the block: n 8-bit characters in the stream's narrow-text mode, else n
// bytes of UTF-8 for a section version above 1000, else n UTF-16 units. nStringCount is the
// number of non-calculated fields. Memory grows only as the data really arrives. Throws
// CFileException for a negative n or a block that runs past the end of the stream.
void ReadLegacyValueBlock(CMediaFileIOLoad& stream, SLegacyValueBlock& block, int nSectionVersion, int nStringCount);

// The i-th string of the block; empty when the block holds fewer strings.
CWString GetLegacyValue(const SLegacyValueBlock& block, int nIndex);
