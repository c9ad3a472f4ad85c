#pragma once
// The five text fields of an ASF file's content description object (title, author, copyright,
// description, rating). TagLib writes every one of them, an empty one as a lone terminator that
// other tag readers show as an empty field; a file whose field was absent gets it back absent.
// Thread: any; works on a file nobody else writes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The stored byte length of each field; all 0 for an ASF file without the object, none for a
// file that is not ASF or cannot be read.
std::optional<std::array<uint16_t, 5>> ReadAsfContentFieldLengths(const std::string& strPath);

// Makes each field that is empty now and was absent before (a length of 0 in anBefore) absent
// again, moving the rest of the file up. False when the file could not be rewritten; a file
// that is not ASF or needs nothing is left alone (true).
bool DropAddedEmptyAsfContentFields(const std::string& strPath, const std::array<uint16_t, 5>& anBefore);
