#pragma once
// ID3v2 comment frames written back as they were. TagLib reads a comment's text up to its first
// null and writes it without what followed: iTunes' gap comment ("iTunPGAP") holds "0" and an
// empty second string, which a save would drop. A comment the save leaves as it read goes back
// byte for byte.
// Thread: any; the file is read through its own stream.

// TagLib stays in the module's sources; a forward MPEG::File would change what TagLib's own MPEG
// headers name File in a unity build.
namespace TagLib {
class File;
} // namespace TagLib

// Puts an MPEG file's comment frames as its ID3v2 tag at the file's start holds them in place of
// TagLib's, where they still read as they did. Call before the save; the tag's frame order stays.
// Other files are left alone.
void KeepCommentsAsWritten(TagLib::File& file);
