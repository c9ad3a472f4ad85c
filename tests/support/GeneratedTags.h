#pragma once
// Every tag that the library reads into a field, with a value for each, written into generated
// files through TagLib itself (not through the program's tag code), for the tests that check
// the mapping of tags to fields both ways. For targets that link TagLib.

#include <taglib/fileref.h>
#include <taglib/mp4file.h>
#include <taglib/tpropertymap.h>

#include <filesystem>
#include <initializer_list>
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

inline TagLib::StringList ToTagLibList(const std::vector<std::string>& aValues)
{
    TagLib::StringList aList;
    for (const std::string& str : aValues)
        aList.append(TagLib::String(str, TagLib::String::UTF8));
    return aList;
}

inline TagLib::PropertyMap
TagLibProperties(std::initializer_list<std::pair<const char*, std::vector<std::string>>> aKeys)
{
    TagLib::PropertyMap map;
    for (const auto& [pszKey, aValues] : aKeys)
        map.insert(pszKey, ToTagLibList(aValues));
    return map;
}

// Sets the keys in the file's tags through TagLib, the other tags staying; MP4 gets the keys it has no atom for as
// iTunes' free-form items, as other taggers write them. False when TagLib could not save.
inline bool WriteTagLibProperties(const std::filesystem::path& path, const TagLib::PropertyMap& map)
{
    TagLib::FileRef ref(path.c_str());
    if (ref.isNull())
        return false;
    TagLib::PropertyMap merged = ref.file()->properties();
    for (const auto& [key, aValues] : map)
        merged.replace(key, aValues);
    const TagLib::PropertyMap refused = ref.file()->setProperties(merged);
    if (auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(ref.file())) {
        for (const auto& [key, aValues] : refused) {
            if (!map.contains(key))
                continue;
            pMp4->tag()->setItem("----:com.apple.iTunes:" + key, TagLib::MP4::Item(aValues));
        }
    } else if (!refused.isEmpty()) {
        return false;
    }
    return ref.save();
}

// Every case's key with its values.
inline bool WriteEveryTagFieldCase(const std::filesystem::path& path)
{
    TagLib::PropertyMap map;
    for (const STagFieldCase& c : TagFieldCases())
        map.insert(c.m_pszKey, ToTagLibList(c.m_aTag));
    return WriteTagLibProperties(path, map);
}

// The values of the key as TagLib reads them, free-form MP4 items by their key; empty for none.
inline std::vector<std::string> ReadTagLibValues(const std::filesystem::path& path, const std::string& strKey)
{
    std::vector<std::string> aValues;
    const TagLib::FileRef ref(path.c_str());
    if (ref.isNull())
        return aValues;
    TagLib::StringList aList = ref.file()->properties()[strKey];
    if (auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(ref.file()); pMp4 && aList.isEmpty()) {
        for (const auto& [name, item] : pMp4->tag()->itemMap()) {
            if (name.upper() == TagLib::String("----:com.apple.iTunes:" + strKey).upper())
                aList = item.toStringList();
        }
    }
    for (const TagLib::String& str : aList)
        aValues.push_back(str.to8Bit(true));
    return aValues;
}
