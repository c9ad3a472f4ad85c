#pragma once
// Every tag that the library reads into a field, with a value for each, written into generated
// files through TagLib itself (not through the program's tag code), for the tests that check
// the mapping of tags to fields both ways. For targets that link hv_test_tags.

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct STagFieldCase {
    const char16_t* m_pszField;
    const char* m_pszKey;              // TagLib's property key
    std::vector<std::string> m_aTag;   // the tag's values (UTF-8)
    const char16_t* m_pszValue;        // the field's text read from them
    const char16_t* m_pszEdited;       // a new value for the field
    std::vector<std::string> m_aSaved; // the tag's values after the new value was saved
};

inline const std::vector<STagFieldCase>& TagFieldCases()
{
    static const std::vector<STagFieldCase> s_aCases = {
        {u"Name", "TITLE", {"Title \xC3\xBC"}, u"Title \u00FC", u"New Title", {"New Title"}},
        {u"Artist",
         "ARTIST",
         {"Artist A", "Artist B"},
         u"Artist A; Artist B",
         u"Artist C; Artist D",
         {"Artist C", "Artist D"}},
        {u"Album", "ALBUM", {"The Album"}, u"The Album", u"Other Album", {"Other Album"}},
        {u"Album Artist", "ALBUMARTIST", {"Band"}, u"Band", u"Other Band", {"Other Band"}},
        {u"Genre", "GENRE", {"Jazz"}, u"Jazz", u"Blues", {"Blues"}},
        {u"Track #", "TRACKNUMBER", {"3/12"}, u"3", u"4", {"4/12"}},
        {u"Disc #", "DISCNUMBER", {"1/2"}, u"1", u"2", {"2/2"}},
        {u"Composer", "COMPOSER", {"Composer"}, u"Composer", u"New Composer", {"New Composer"}},
        {u"Lyricist", "LYRICIST", {"Lyricist"}, u"Lyricist", u"New Lyricist", {"New Lyricist"}},
        {u"Conductor", "CONDUCTOR", {"Conductor"}, u"Conductor", u"New Conductor", {"New Conductor"}},
        {u"Comment", "COMMENT", {"A comment"}, u"A comment", u"Another comment", {"Another comment"}},
        {u"Lyrics", "LYRICS", {"La la\nla"}, u"La la\nla", u"Lo lo", {"Lo lo"}},
        {u"BPM", "BPM", {"120"}, u"120", u"128", {"128"}},
        {u"Grouping", "GROUPING", {"Group"}, u"Group", u"Other Group", {"Other Group"}},
        {u"Publisher", "LABEL", {"Label"}, u"Label", u"Other Label", {"Other Label"}},
        {u"Copyright", "COPYRIGHT", {"2001 Someone"}, u"2001 Someone", u"2002 Someone", {"2002 Someone"}},
        {u"Original Title", "ORIGINALTITLE", {"Original"}, u"Original", u"First", {"First"}},
        {u"Replay Gain", "REPLAYGAIN_TRACK_GAIN", {"-6.50 dB"}, u"-6.5", u"-3.25", {"-3.25 dB"}},
        {u"Album Gain", "REPLAYGAIN_ALBUM_GAIN", {"-7.25 dB"}, u"-7.25", u"-2.5", {"-2.50 dB"}},
        {u"Peak Level", "REPLAYGAIN_TRACK_PEAK", {"0.98765"}, u"0.98765", u"0.5", {"0.5"}},
        {u"Mood", "MOOD", {"Calm"}, u"Calm", u"Bright", {"Bright"}},
        {u"Tempo", "TEMPO", {"Slow"}, u"Slow", u"Fast", {"Fast"}},
        {u"Custom 1", "CUSTOM 1", {"First custom"}, u"First custom", u"Changed custom", {"Changed custom"}},
    };
    return s_aCases;
}

// Keys and their values, in TagLib's property names.
using CTagKeyValues = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Sets the keys in the file's tags through TagLib, the other tags staying; MP4 and ASF get the
// keys they have no atom or attribute for as iTunes' free-form items and attributes of the
// key's name, as other taggers write them. False when TagLib
// could not save.
bool WriteTagLibProperties(const std::filesystem::path& path, const CTagKeyValues& aKeys);

// Every case's key with its values.
bool WriteEveryTagFieldCase(const std::filesystem::path& path);

// The values of the key as TagLib reads them, free-form MP4 items by their key; empty for none.
std::vector<std::string> ReadTagLibValues(const std::filesystem::path& path, const std::string& strKey);

// Every key of the file's tags with its values, as TagLib reads them; MP4's free-form items by
// their names in upper case. Empty when TagLib cannot open the file.
std::map<std::string, std::vector<std::string>> ReadAllTagLibProperties(const std::filesystem::path& path);

// Saves an MP3 file's ID3v2 tag again as ID3v2.3, as older taggers write it.
bool SaveAsId3v23(const std::filesystem::path& path);

// Sets the items of the file's APE tag (Monkey's Audio, WavPack) by their own keys ("YEAR",
// "DATE"), beside the ones it has.
bool WriteApeItems(const std::filesystem::path& path, const CTagKeyValues& aItems);

// The pictures embedded in an MP3's ID3v2 tag, a FLAC or a WMA file, each as its bytes, as
// TagLib reads them; empty for none or another kind of file.
std::vector<std::string> ReadTagLibPictures(const std::filesystem::path& path);

// Puts the JPEG pictures into the WMA file's metadata library object, all of them in their
// order, as players write pictures that may be large (TagLib would put the first small one
// into the extended content description).
bool WriteAsfLibraryPictures(const std::filesystem::path& path, const std::vector<std::string>& aPictures);

// Every raw item of the file's own tag by its name as stored, with its stored value: ID3v2
// frames by id (a comment or a TXXX with its language and description, a POPM with its email)
// and their rendered bytes, MP4 atoms, ASF attributes and content fields, APE items, Vorbis
// comments. A name that stands more than once gets "#2", "#3". Empty when TagLib cannot open
// the file.
std::map<std::string, std::string> ReadRawTagItems(const std::filesystem::path& path);

// Adds the forms other programs write beside TagLib's to the file's tag: ID3v2 comments with
// the language "eng" and an iTunes gap comment, a TXXX "PUBLISHER"; MP4 free-form "Label" and
// "publisher" atoms; Vorbis "ORGANIZATION", "PUBLISHER" and "YEAR" beside "LABEL" and "DATE";
// APE "Label", "Publisher" and "Year" items; ASF's "WM/Publisher" and grouping. The file keeps
// its other tags.
bool AddOtherProgramsForms(const std::filesystem::path& path);

// Writes a file holding an ID3v2 tag alone, with the title, as taggers keep a bare tag.
bool WriteBareId3v2Tag(const std::filesystem::path& path, const std::string& strTitle);

// The rating byte (0-255) of the MP3's POPM frame; -1 when it has none.
int ReadPopmRating(const std::filesystem::path& path);

// Sets the title of a WAV file's RIFF INFO list alone, as players that write no ID3v2 tag do.
bool WriteWavInfoTitle(const std::filesystem::path& path, const std::string& strTitle);

// The title in a WAV file's RIFF INFO list; empty for none.
std::string ReadWavInfoTitle(const std::filesystem::path& path);
