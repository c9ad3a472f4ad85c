#include "support/GeneratedTags.h"

#include <taglib/fileref.h>
#include <taglib/mp4file.h>
#include <taglib/tpropertymap.h>

namespace {

constexpr char kFreeFormPrefix[] = "----:com.apple.iTunes:";

TagLib::StringList ToTagLibList(const std::vector<std::string>& aValues)
{
    TagLib::StringList aList;
    for (const std::string& str : aValues)
        aList.append(TagLib::String(str, TagLib::String::UTF8));
    return aList;
}

} // namespace

bool WriteTagLibProperties(const std::filesystem::path& path, const CTagKeyValues& aKeys)
{
    TagLib::FileRef ref(path.c_str());
    if (ref.isNull())
        return false;
    TagLib::PropertyMap map = ref.file()->properties();
    for (const auto& [strKey, aValues] : aKeys)
        map.replace(strKey, ToTagLibList(aValues));
    const TagLib::PropertyMap refused = ref.file()->setProperties(map);
    auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(ref.file());
    for (const auto& [strKey, aValues] : aKeys) {
        if (!refused.contains(strKey))
            continue;
        if (!pMp4)
            return false;
        pMp4->tag()->setItem(kFreeFormPrefix + strKey, TagLib::MP4::Item(ToTagLibList(aValues)));
    }
    return ref.save();
}

bool WriteEveryTagFieldCase(const std::filesystem::path& path)
{
    CTagKeyValues aKeys;
    for (const STagFieldCase& c : TagFieldCases())
        aKeys.emplace_back(c.m_pszKey, c.m_aTag);
    return WriteTagLibProperties(path, aKeys);
}

std::vector<std::string> ReadTagLibValues(const std::filesystem::path& path, const std::string& strKey)
{
    std::vector<std::string> aValues;
    const TagLib::FileRef ref(path.c_str());
    if (ref.isNull())
        return aValues;
    TagLib::StringList aList = ref.file()->properties()[strKey];
    if (auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(ref.file()); pMp4 && aList.isEmpty()) {
        const TagLib::String freeForm = TagLib::String(kFreeFormPrefix + strKey).upper();
        for (const auto& [name, item] : pMp4->tag()->itemMap()) {
            if (name.upper() == freeForm)
                aList = item.toStringList();
        }
    }
    for (const TagLib::String& str : aList)
        aValues.push_back(str.to8Bit(true));
    return aValues;
}

std::map<std::string, std::vector<std::string>> ReadTagLibProperties(const std::filesystem::path& path)
{
    std::map<std::string, std::vector<std::string>> mapProperties;
    const TagLib::FileRef ref(path.c_str());
    if (ref.isNull())
        return mapProperties;
    for (const auto& [key, aList] : ref.file()->properties()) {
        std::vector<std::string>& aValues = mapProperties[key.to8Bit(true)];
        for (const TagLib::String& str : aList)
            aValues.push_back(str.to8Bit(true));
    }
    return mapProperties;
}
