#pragma once
// What TagLib's save of an ASF file gets wrong, mended on the saved file. The five text fields of an ASF file's content
// description object (title, author, copyright, description, rating). TagLib writes every one of them, an empty one as
// a lone terminator that other tag readers show as an empty field; a file whose field was absent gets it back absent.
// Thread: any; works on a file nobody else writes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The stored byte length of each field; all 0 for an ASF file without the object, none for a
// file that is not ASF or cannot be read.
std::optional<std::array<uint16_t, 5>> ReadAsfContentFieldLengths(const std::string& strPath);

// Makes each field that is empty now and was absent before (a length of 0 in anBefore) absent
// again, moving the rest of the file up. False when the file could not be rewritten; a file
// that is not ASF or needs nothing is left alone (true).
bool DropAddedEmptyAsfContentFields(const std::string& strPath, const std::array<uint16_t, 5>& anBefore);

// Appends the "WM/Picture" values (each a picture as the attribute stores it) to the metadata
// library object, in their order. TagLib puts the first small value of a name into the extended
// content description and the rest into other objects, which reads back in another order.
// False when the file could not be rewritten.
bool AppendAsfPictures(const std::string& strPath, const std::vector<std::string>& aPictures);
