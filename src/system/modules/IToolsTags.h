#pragma once
// The tools module's tag analyzer (entry point "CreateTagAnalyzer"): one object per opened
// file. It reads tags and stream facts with TagLib, lists the entries of an M3U or PLS
// playlist, takes out the embedded front cover and writes changed tag values back.
// Values are named by the library's field names (FieldNames.h), compared exactly; numbers are
// "C"-form text.
// Entries are numbered from 0; an entry out of range gives empty values and false.
// Thread: an object belongs to one thread at a time.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class IToolsTagAnalyzer {
public:
    static constexpr int c_nInterfaceVersion = 9;
    virtual ~IToolsTagAnalyzer() = default;

    // The settings of the next Open. With bExpandPlaylists a playlist's entries are the files
    // it lists (relative ones against the playlist's folder); without, the playlist is one
    // entry with its file facts only. Without bAcceptDataFiles an entry whose "Media Type" is
    // "Data" has no information (HasInfo). The module reads every file the same way whatever
    // the image options and the analyzer option say. Before any call: playlists do not
    // expand, data files are accepted.
    virtual void Configure(bool bExpandPlaylists, bool bAcceptDataFiles, int nImageOptions, bool bAnalyzerOption) = 0;
    // Opens a local file. strFileType is the type to report ("File Type"); empty takes the
    // path's extension. False when the file does not exist or cannot be read.
    virtual bool Open(std::u16string_view strPath, std::u16string_view strFileType) = 0;
    // Why the last Open failed, when the analyzer can tell (a playlist that does not read as
    // its kind); empty otherwise.
    virtual std::u16string GetOpenFailure() const = 0;
    virtual int GetEntryCount() const = 0;
    virtual std::u16string GetFileName(int nEntry) const = 0;
    // False for an entry out of range and for a data file that is not accepted.
    virtual bool HasInfo(int nEntry) = 0;
    // The size and last-write time (seconds since the epoch) of the entry's file as the look
    // at it found them, so that the caller need not look again; false before that look (a
    // listed file is looked at when its values are read) and after a write.
    virtual bool GetFileFacts(int nEntry, int64_t& nSize, int64_t& nLastWriteTime) const = 0;
    // Whether files the library knows should be read again: the opened file is a playlist,
    // whose entries may have changed under the same name.
    virtual bool WantsAnalysis() const = 0;

    // Empty when the entry has no such value. An entry's values are read on first use; a
    // listed file that is missing has none. An existing file that is no media file by its
    // type, or whose type TagLib reads but in which it finds no audio stream (a bare tag, a
    // damaged file), has the "Media Type" "Data"; images and videos are known by their type.
    virtual std::u16string GetInfoString(int nEntry, std::u16string_view strName) = 0;
    // Changes a value for SaveInfo; an empty value removes the tag.
    virtual void SetInfoString(int nEntry, std::u16string_view strName, std::u16string_view strValue) = 0;
    // Writes the changed values into the entry's file; values the file holds already save
    // nothing. False when the file could not be written or one of the values is not one its
    // tags can hold: the file is then as it was, and GetSaveError says why.
    virtual bool SaveInfo(int nEntry) = 0;
    // Why the entry's last SaveInfo failed, for the user; empty after one that succeeded.
    virtual std::u16string GetSaveError(int nEntry) const = 0;

    // Writes the embedded front cover (else the first picture) to a new file in strFolder and
    // returns its path (the caller deletes it); empty when there is no picture.
    virtual std::u16string ExtractPictureToFile(int nEntry, std::u16string_view strFolder) = 0;
    // The picture file (JPEG or PNG) becomes the entry's only picture, a front cover, at the
    // next SaveInfo; an empty path removes the embedded pictures then. False when the file's
    // tags hold no pictures (or it is an image) or the picture cannot be read.
    virtual bool SetPicture(int nEntry, std::u16string_view strPicturePath) = 0;
    // Whether ExtractPictureToFile would give a picture; the picture comes from the reading
    // of the entry's values, so asking costs no second open of the file.
    virtual bool HasPicture(int nEntry) = 0;
    // Removes every tag and picture from the entry's file at once (changes not saved are
    // dropped). False when the file is read-only or could not be written; it is then as it was.
    virtual bool RemoveTags(int nEntry) = 0;
    // Gives fnVisit every value GetInfoString has (most of the library's fields have none), by
    // name in ascending order of their UTF-16 units: one call instead of one per field, and
    // no copy of the values on the way. The views last for the call only.
    virtual void VisitInfoValues(int nEntry,
                                 const std::function<void(std::u16string_view, std::u16string_view)>& fnVisit) = 0;
};

#define HALVORA_TAGS_ENTRY "CreateTagAnalyzer"
