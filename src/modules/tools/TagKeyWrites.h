#pragma once
// Writes the keys of TagLib's property map that an edit changed into the file's own tag, each
// into the frames, atoms or attributes that already hold it, leaving every other one as it
// was: TagLib's own write of a whole map renders every value anew (an ID3v2 comment loses its
// language, an MP4 free-form item gets a second, upper-case twin). Also the ratings that
// TagLib's map leaves out (ID3v2 POPM, MP4 "rate", ASF "WM/SharedUserRating"), as "RATING".
// Thread: any.

#include <string>
#include <vector>

// TagLib stays in the module's sources.
namespace TagLib {
class File;
class PropertyMap;
namespace ID3v2 {
class Tag;
} // namespace ID3v2
} // namespace TagLib

// The property key of a rating, in percent (20 a star) where the tag's own form is another.
inline constexpr char kRatingKey[] = "RATING";

// The ID3v2 tag of a file whose tags are ID3v2's (MP3, WAV, AIFF); with bCreate an MP3
// without one gets one. Null for other files.
TagLib::ID3v2::Tag* Id3v2TagIn(TagLib::File* pFile, bool bCreate);

// Adds the file's native rating to map as "RATING" (in percent), over a text rating.
void AddNativeRating(TagLib::File* pFile, TagLib::PropertyMap& map);

// Puts every key whose values differ between original and edited into the file's tags (not
// saved yet). The keys the format cannot hold are returned; nothing of theirs was written.
std::vector<std::string> WriteChangedKeys(TagLib::File& file, const TagLib::PropertyMap& original,
                                          const TagLib::PropertyMap& edited);
