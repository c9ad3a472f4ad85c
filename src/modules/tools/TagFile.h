#pragma once
// One media file's tags and stream facts through TagLib, by the library's field names.
// Thread: any; each call opens the file anew (for reading only, unless it writes).

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/FileDescriptor.h"
#include "core/WString.h"

// Looked up by a view of the name, without a copy of it.
using CTagValues = std::map<std::u16string, std::u16string, std::less<>>;

struct SEmbeddedPicture {
    std::string m_strData;
    std::string m_strMimeType;
};

// What TagLib made of a file.
enum class ETagRead {
    Unreadable, // not a file of a type TagLib reads
    NoStream,   // read, but without an audio stream: a bare tag, a damaged file
    Stream,
};

// A regular file its owner opened for reading (OpenTagSource), with its size from the same
// look: the reading goes through it rather than opening the path again.
struct STagSource {
    CFileDescriptor m_file;
    int64_t m_nLength = 0;
    // The path as it was opened, in the file system's bytes.
    std::string m_strPath;
};

// Opens the path for reading its tags; st is what the open found. False when the path cannot
// be opened (st is not set); a source that is no regular file is not kept (m_file invalid).
bool OpenTagSource(const CWString& strPath, STagSource& source, struct stat& st);

// Adds the file's tag values and stream facts ("Duration", "Bitrate", ...) to values; with
// pPicture, the embedded picture as ReadEmbeddedPicture chooses it (empty data for none) is
// taken in the same reading. The file is opened for reading only, unless pSource holds it open
// already (used up then).
ETagRead ReadTagValues(const CWString& strPath, CTagValues& values, SEmbeddedPicture* pPicture = nullptr,
                       STagSource* pSource = nullptr);

// Whether TagLib reads files of the type (an extension in lower case).
bool IsTagLibFileType(const CWString& strFileType);

// Writes the named values into the file's tags (an empty value removes the tag); names that
// are not tag values are skipped. Each value goes to the keys the file holds it under and
// nothing else in the tags changes; a file whose tags already hold the values is not saved.
// The save goes to a copy that then takes the file's place. False, with strReason, when the
// file could not be written or a value was refused by its tag format: the file is then as it
// was.
bool WriteTagValues(const CWString& strPath, const CTagValues& changes, std::string& strReason);

// Removes every tag (values and pictures) from the file. False when the file is read-only or
// could not be written; it is then as it was.
bool RemoveAllTags(const CWString& strPath);

// The front cover, else the first picture, of the file's tags; false when there is none.
bool ReadEmbeddedPicture(const CWString& strPath, SEmbeddedPicture& picture);

// The MIME type of picture bytes the tags take: "image/jpeg" or "image/png"; empty for others.
const char* PictureMimeType(const std::string& strData);

// Whether the file's tag format holds pictures (ID3v2, FLAC, Vorbis comments, MP4).
bool CanHoldPictures(const CWString& strPath);

// Replaces the file's pictures by strData as its front cover; empty data removes them. False
// when the file cannot be written, holds no pictures, or the data is neither JPEG nor PNG; it
// is then as it was.
bool WriteEmbeddedPicture(const CWString& strPath, const std::string& strData);
