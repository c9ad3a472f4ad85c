#include "support/GeneratedTags.h"

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavpackfile.h>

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

std::map<std::string, std::vector<std::string>> ReadAllTagLibProperties(const std::filesystem::path& path)
{
    std::map<std::string, std::vector<std::string>> mapValues;
    const TagLib::FileRef ref(path.c_str());
    if (ref.isNull())
        return mapValues;
    const auto add = [&](const TagLib::String& key, const TagLib::StringList& aList) {
        std::vector<std::string>& aValues = mapValues[key.upper().to8Bit(true)];
        for (const TagLib::String& str : aList)
            aValues.push_back(str.to8Bit(true));
    };
    for (const auto& [key, aList] : ref.file()->properties())
        add(key, aList);
    if (auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(ref.file())) {
        const TagLib::String prefix(kFreeFormPrefix);
        for (const auto& [name, item] : pMp4->tag()->itemMap()) {
            if (name.startsWith(prefix) && !mapValues.count(name.substr(prefix.size()).upper().to8Bit(true)))
                add(name.substr(prefix.size()), item.toStringList());
        }
    }
    return mapValues;
}

bool SaveAsId3v23(const std::filesystem::path& path)
{
    TagLib::MPEG::File file(path.c_str());
    return file.isValid() && file.hasID3v2Tag() &&
           file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3);
}

bool WriteApeItems(const std::filesystem::path& path, const CTagKeyValues& aItems)
{
    const TagLib::FileRef ref(path.c_str());
    TagLib::APE::Tag* pTag = nullptr;
    if (auto* pApe = dynamic_cast<TagLib::APE::File*>(ref.file()))
        pTag = pApe->APETag(true);
    else if (auto* pWavPack = dynamic_cast<TagLib::WavPack::File*>(ref.file()))
        pTag = pWavPack->APETag(true);
    if (!pTag)
        return false;
    for (const auto& [strKey, aValues] : aItems) {
        TagLib::APE::Item item(strKey, ToTagLibList(aValues));
        pTag->setItem(strKey, item);
    }
    return ref.file()->save();
}

std::vector<std::string> ReadTagLibPictures(const std::filesystem::path& path)
{
    std::vector<std::string> aPictures;
    const std::string strExtension = path.extension().string();
    if (strExtension == ".mp3") {
        TagLib::MPEG::File file(path.c_str(), false);
        TagLib::ID3v2::Tag* pTag = file.isValid() ? file.ID3v2Tag(false) : nullptr;
        if (!pTag)
            return aPictures;
        for (TagLib::ID3v2::Frame* pFrame : pTag->frameList("APIC")) {
            const auto* pPicture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(pFrame);
            if (pPicture)
                aPictures.emplace_back(pPicture->picture().data(), pPicture->picture().size());
        }
    } else if (strExtension == ".flac") {
        TagLib::FLAC::File file(path.c_str(), false);
        if (!file.isValid())
            return aPictures;
        for (TagLib::FLAC::Picture* pPicture : file.pictureList())
            aPictures.emplace_back(pPicture->data().data(), pPicture->data().size());
    }
    return aPictures;
}
