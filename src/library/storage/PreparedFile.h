#pragma once
// SPreparedFile: what adding a file the library does not know yet needs of the disk, found
// ahead of the adding by CMediaDatabase::PrepareFile without the database lock, so that an
// import prepares many files at once on several threads: the tags read, and for the file's
// entry whether it is there, its size and time, and the picture a look-up finds for it. The adding takes a fact
// only for the entry it was found for, and the picture only while the new record has the
// values it was looked up by; otherwise it asks again itself. Given a copy of the library's
// fields (SInfoFields), it also converts the information's values for the new record, and
// works out what the record takes after them (the tagging and custom fields, its default name,
// its file's size and time, its file name as stored), so that the adding only stores them; the
// adding takes them only while the fields are unchanged and the record holds the values given.
// Thread: made on any thread, then used by the one thread that adds the file.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/StringMaps.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "library/media/FileImageHelper.h"
#include "system/files/FileOps.h"
#include "system/tools/AnalyzerHelper.h"

// The library's fields as a file's information is converted by: a copy made under the
// database lock (CMediaDatabase::CopyInfoFields), read by any number of threads.
struct SInfoFields {
    struct SField {
        CLibraryField* m_pField = nullptr;
        CWString m_strName;
        int m_nPosition = 0;
        int m_nDataType = 0;
        bool m_bCalculated = false;
    };
    // CFieldArray::GetGeneration when copied.
    uint64_t m_nGeneration = 0;
    CLibraryField* m_pFilename = nullptr;
    // The field that a file without a value clears; -1 when the library has none.
    int m_nProtectionType = -1;
    std::vector<SField> m_aFields;
    CStringMapNoCase<int> m_mapByName;
};

// The fields a new record takes after the information's values, in this order: the name an
// audio file without one takes, then its file's time and size.
enum ELateValue { eLateName, eLateModified, eLateSize, eLateValueCount };

// A new record's values converted from the information, in the order the record takes them
// (the file name first).
struct SPreparedValues {
    uint64_t m_nGeneration = 0;
    std::vector<CLibraryField*> m_apFields;
    std::vector<CWString> m_aValues;
    CWString m_strMediaType;
    // The values of the fields a picture look-up goes by, as the record takes them.
    CWString m_strLookupMediaType;
    CWString m_strArtist;
    CWString m_strAlbum;
    CWString m_strName;
    // The information read for the adding beyond the values: the tagging fields' values (none
    // when the file has none of them), the custom fields' and the playlist properties.
    std::vector<CWString> m_aTaggingValues;
    std::array<CWString, 3> m_aCustomValues;
    std::array<CWString, 3> m_aPlaylistProperties;
    // The values give "Playback Range" one.
    bool m_bPlaybackRange = false;
    // For a record that holds the values as given under this file name: it is audio (so its
    // only default is its name), and what it takes after the values, as text (empty: nothing).
    bool m_bAudio = false;
    std::array<CWString, eLateValueCount> m_aLateValues;
    // The values a stored file name escapes (Name, Artist, Album, Genre, Track #), as given.
    std::array<CWString, 5> m_aEscapedValues;
    // For such an audio record: its file name in the form the library stores it
    // (CFilenameValueHandler::EscapeText).
    CWString m_strEscapedFilename;
};

struct SPreparedFile {
    // Null when the file cannot be read.
    std::unique_ptr<CAnalyzerHelper> m_spOpened;
    // The entry the facts below were found for; empty when none were.
    CWString m_strEntry;
    bool m_bReachable = false;
    // The entry's disk path and what is there (none: no file).
    CWString m_strDiskPath;
    std::optional<SDiskFileInfo> m_oDiskInfo;
    // The tags hold no picture and name none.
    bool m_bNoTagPicture = false;
    // The values the picture was looked up by, when there was a look-up to make, and its find;
    // made of the converted values where there are some.
    std::optional<SImageLookup> m_oImageLookup;
    CWString m_strImage;
    // Made when the fields were given, the entry is a plain file and no value is calculated.
    std::optional<SPreparedValues> m_oValues;
};
