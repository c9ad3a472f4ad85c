#pragma once
// The length of an MPEG audio stream whose bitrate varies without a Xing or VBRI header, or whose
// header's frame count the stream contradicts, by its frames: TagLib reckons the first by its
// first frame's bitrate and trusts the second's header, and a few seconds can read as less than one.
// Thread: any; the file is read through its own stream.

// TagLib stays in the module's sources.
namespace TagLib {
class File;
} // namespace TagLib

// The MPEG file's milliseconds counted frame by frame; 0 where TagLib's own length holds (a
// Xing or VBRI header that fits its stream, first frames that share one bitrate, a file of
// another kind) or the frames cannot be walked.
int MpegMillisecondsByFrames(TagLib::File& file);
