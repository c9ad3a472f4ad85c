/*
 * Writes tags into media files and reads them back through TagLib. The functions open the path
 * themselves and let go of it before returning, so the only state that passes from one call to the
 * next is the file on disk. Most pick the format by a dynamic_cast on the file object TagLib made,
 * a few by the extension or a fixed file class. The property functions work with TagLib's common
 * key names, while the raw ones show items under the names they are stored by. One writer goes
 * past TagLib and patches the bytes of an ASF file itself.
 */
#include "support/GeneratedTags.h"

#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/popularimeterframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// A free-form MP4 item is named by this prefix and a key, as in "----:com.apple.iTunes:MOOD". The
// writers append the key as given; the readers compare without regard to case or cut the prefix
// off, so all must share this text.
constexpr char kFreeFormPrefix[] = "----:com.apple.iTunes:";

// The encoding is named because TagLib takes a plain std::string as Latin-1, which would turn the
// two UTF-8 bytes of one accented letter into two characters. Order and duplicates are kept.
TagLib::StringList ToTagLibList(const std::vector<std::string>& aValues)
{
    TagLib::StringList aList;
    for (const std::string& str : aValues)
        aList.append(TagLib::String(str, TagLib::String::UTF8));
    return aList;
}

// Adds name → value, "name#2" for a name already there.
void AddRaw(std::map<std::string, std::string>& mapItems, const std::string& strName, const std::string& strValue)
{
    std::string strKey = strName;
    // The search stops at the first free key, so three items named "TITLE" become "TITLE",
    // "TITLE#2" and "TITLE#3" in the order they were added, and none overwrites another.
    for (int n = 2; mapItems.count(strKey); ++n)
        strKey = strName + "#" + std::to_string(n);
    mapItems[strKey] = strValue;
}

// The id alone would not tell two comments or two user texts apart, so these get their
// distinguishing parts: "COMM:eng:iTunPGAP" or "TXXX:PUBLISHER". A comment with no description
// ends in a colon, "COMM:eng:". Frames of other kinds keep the bare id and rely on AddRaw's
// numbering.
std::string Id3v2FrameName(const TagLib::ID3v2::Frame& frame)
{
    std::string strName(frame.frameID().data(), frame.frameID().size());
    if (const auto* pComment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(&frame))
        strName += ":" + std::string(pComment->language().data(), pComment->language().size()) + ":" +
                   pComment->description().to8Bit(true);
    else if (const auto* pUser = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(&frame))
        strName += ":" + pUser->description().to8Bit(true);
    else if (const auto* pPopm = dynamic_cast<const TagLib::ID3v2::PopularimeterFrame*>(&frame))
        strName += ":" + pPopm->email().to8Bit(true);
    return strName;
}

// Numbers carry their stored width in the text, so a value of 5 that changes from "word 5" to
// "dword 5" shows up as a difference although the number is the same.
std::string AsfAttributeText(const TagLib::ASF::Attribute& attribute)
{
    switch (attribute.type()) {
    case TagLib::ASF::Attribute::UnicodeType:
        return attribute.toString().to8Bit(true);
    case TagLib::ASF::Attribute::BytesType: {
        const TagLib::ByteVector bytes = attribute.toByteVector();
        // The length is passed because the bytes may hold zeros, which would otherwise end the
        // string early.
        return std::string(bytes.data(), bytes.size());
    }
    case TagLib::ASF::Attribute::BoolType:
        return attribute.toBool() ? "true" : "false";
    case TagLib::ASF::Attribute::DWordType:
        return "dword " + std::to_string(attribute.toUInt());
    case TagLib::ASF::Attribute::QWordType:
        return "qword " + std::to_string(attribute.toULongLong());
    case TagLib::ASF::Attribute::WordType:
        return "word " + std::to_string(attribute.toUShort());
    default: {
        const TagLib::ASF::Picture picture = attribute.toPicture();
        return "picture " + std::string(picture.picture().data(), picture.picture().size());
    }
    }
}

// An MP4 item does not say which kind of value it holds, so text is tried first and the rest is
// chosen by name. Track 3 of 12 gives "3/12", two covers give "covers 2" without their bytes, and
// whatever is left is read as an integer.
std::string Mp4ItemText(const TagLib::String& name, const TagLib::MP4::Item& item)
{
    if (!item.toStringList().isEmpty())
        return item.toStringList().toString("|").to8Bit(true);
    if (name == "trkn" || name == "disk") {
        const TagLib::MP4::Item::IntPair pair = item.toIntPair();
        return std::to_string(pair.first) + "/" + std::to_string(pair.second);
    }
    if (name == "covr")
        return "covers " + std::to_string(item.toCoverArtList().size());
    return std::to_string(item.toInt());
}

} // namespace

// Works in two passes: TagLib's property interface takes the keys it knows for the format, then
// the keys it refused are stored by hand where MP4 or ASF has room for them. Nothing reaches the
// disk before the save at the end.
bool WriteTagLibProperties(const std::filesystem::path& path, const CTagKeyValues& aKeys)
{
    TagLib::FileRef ref(path.c_str());
    if (ref.isNull())
        return false;
    // The current properties are the starting point because setProperties takes the map as the
    // whole new state: a key missing from it would be removed from the tag.
    TagLib::PropertyMap map = ref.file()->properties();
    for (const auto& [strKey, aValues] : aKeys)
        map.replace(strKey, ToTagLibList(aValues));
    // The returned map holds what the format could not store. Only the caller's own keys are
    // looked up in it below, so a refused property that was there before does not count as a
    // failure.
    const TagLib::PropertyMap refused = ref.file()->setProperties(map);
    auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(ref.file());
    auto* pAsf = dynamic_cast<TagLib::ASF::File*>(ref.file());
    for (const auto& [strKey, aValues] : aKeys) {
        if (!refused.contains(strKey))
            continue;
        if (pMp4) {
            pMp4->tag()->setItem(kFreeFormPrefix + strKey, TagLib::MP4::Item(ToTagLibList(aValues)));
        } else if (pAsf) {
            TagLib::ASF::AttributeList attributes;
            // Each value becomes an attribute of its own under the same name, so two artists stay
            // two values instead of one joined text.
            for (const std::string& strValue : aValues)
                attributes.append(TagLib::ASF::Attribute(TagLib::String(strValue, TagLib::String::UTF8)));
            pAsf->tag()->setAttribute(strKey, attributes);
        } else {
            // Other formats have no fallback here. Returning before the save leaves the file as it
            // was, including the keys that were accepted.
            return false;
        }
    }
    return ref.save();
}

bool WriteEveryTagFieldCase(const std::filesystem::path& path)
{
    CTagKeyValues aKeys;
    // Takes the values a case starts from, not those expected after an edit, and keeps the order
    // of the table.
    for (const STagFieldCase& c : TagFieldCases())
        aKeys.emplace_back(c.m_pszKey, c.m_aTag);
    return WriteTagLibProperties(path, aKeys);
}

// Asks the property map first. The search through the MP4 items runs only when that gave nothing,
// which is where keys stored by the fallback of WriteTagLibProperties may be found.
std::vector<std::string> ReadTagLibValues(const std::filesystem::path& path, const std::string& strKey)
{
    std::vector<std::string> aValues;
    const TagLib::FileRef ref(path.c_str());
    if (ref.isNull())
        return aValues;
    TagLib::StringList aList = ref.file()->properties()[strKey];
    if (auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(ref.file()); pMp4 && aList.isEmpty()) {
        // Both sides are put in upper case, so asking for "LABEL" also finds an item another
        // program named "Label". If several names differ only in case, the last one in the map's
        // order supplies the values.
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
    // Keys are folded to upper case here, so both sources below share one spelling. Values are
    // appended to what the key already has, which is why the caller must check for a key taken
    // before.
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
            // Some free-form items already came in through the property map, and adding them again
            // would double their values. Of free-form names that differ only in case, just the
            // first is taken for the same reason.
            if (name.startsWith(prefix) && !mapValues.count(name.substr(prefix.size()).upper().to8Bit(true)))
                add(name.substr(prefix.size()), item.toStringList());
        }
    }
    return mapValues;
}

// A file without an ID3v2 tag is refused rather than given a new one. StripOthers removes the
// ID3v1 and APE tags too, so the ID3v2.3 tag is the only one left to read.
bool SaveAsId3v23(const std::filesystem::path& path)
{
    TagLib::MPEG::File file(path.c_str());
    return file.isValid() && file.hasID3v2Tag() &&
           file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v3);
}

bool WriteApeItems(const std::filesystem::path& path, const CTagKeyValues& aItems)
{
    // No null check is needed: for a file that did not open, both casts give null and the function
    // ends at the missing tag. Passing true to APETag creates the tag when the file has none.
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
        // An item already stored under the same key is replaced; items under other keys stay.
        pTag->setItem(strKey, item);
    }
    return ref.file()->save();
}

std::vector<std::string> ReadTagLibPictures(const std::filesystem::path& path)
{
    std::vector<std::string> aPictures;
    // The comparison is exact, so "a.MP3" gives an empty list just as an unknown kind of file
    // does.
    const std::string strExtension = path.extension().string();
    if (strExtension == ".mp3") {
        // The second argument turns off reading the audio properties, which are not needed to get
        // at the tags.
        TagLib::MPEG::File file(path.c_str(), false);
        TagLib::ID3v2::Tag* pTag = file.isValid() ? file.ID3v2Tag(false) : nullptr;
        if (!pTag)
            return aPictures;
        for (TagLib::ID3v2::Frame* pFrame : pTag->frameList("APIC")) {
            // A frame with this id that TagLib could not parse as a picture has another class, so
            // the cast filters it out.
            const auto* pPicture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(pFrame);
            // The frames belong to the file object, so the bytes are copied out before it goes out
            // of scope.
            if (pPicture)
                aPictures.emplace_back(pPicture->picture().data(), pPicture->picture().size());
        }
    } else if (strExtension == ".flac") {
        TagLib::FLAC::File file(path.c_str(), false);
        if (!file.isValid())
            return aPictures;
        for (TagLib::FLAC::Picture* pPicture : file.pictureList())
            aPictures.emplace_back(pPicture->data().data(), pPicture->data().size());
    } else if (strExtension == ".wma") {
        TagLib::ASF::File file(path.c_str(), false);
        if (!file.isValid() || !file.tag())
            return aPictures;
        for (const TagLib::ASF::Attribute& attribute : file.tag()->attribute("WM/Picture")) {
            const TagLib::ByteVector data = attribute.toPicture().picture();
            aPictures.emplace_back(data.data(), data.size());
        }
    }
    return aPictures;
}

namespace {

// Reads nBytes from the highest down, the lowest byte coming first in the file: the bytes 34 12
// (hex) give 0x12 and then 0x1234. The range must lie inside the string, since nothing here checks
// it.
uint64_t LittleAt(const std::string& str, size_t nOffset, size_t nBytes)
{
    uint64_t nValue = 0;
    // The cast to unsigned char keeps a byte of 0x80 or more from being sign-extended and filling
    // the upper bits.
    for (size_t i = nBytes; i-- > 0;)
        nValue = (nValue << 8) | static_cast<unsigned char>(str[nOffset + i]);
    return nValue;
}

// The inverse of LittleAt: overwrites nBytes in place and never changes the string's length.
// 0x1234 in two bytes becomes 34 12, and bits that do not fit are dropped.
void PutLittle(std::string& str, size_t nOffset, size_t nBytes, uint64_t nValue)
{
    for (size_t i = 0; i < nBytes; ++i, nValue >>= 8)
        str[nOffset + i] = static_cast<char>(nValue & 0xFF);
}

} // namespace

// Works in two stages: TagLib first saves a file that has the needed objects, then the picture
// records are spliced into its bytes and each enclosing size is raised to match. A size left out
// would make a reader lose its place in the header.
bool WriteAsfLibraryPictures(const std::filesystem::path& path, const std::vector<std::string>& aPictures)
{
    {
        // TagLib makes the header extension and its metadata library object.
        TagLib::ASF::File file(path.c_str(), false);
        if (!file.isValid() || !file.tag())
            return false;
        // Pictures from before are removed, so the file ends up with only the given ones.
        file.tag()->removeItem("WM/Picture");
        file.tag()->setAttribute("WM/Publisher", TagLib::ASF::Attribute(TagLib::String("Pictures")));
        if (!file.save())
            return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string strFile((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const std::string strExtension("\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11\x8E\xE3\x00\xC0\x0C\x20\x53\x65", 16);
    const std::string strLibrary("\x94\x1C\x23\x44\x98\x94\xD1\x49\xA1\x41\x1D\x13\x4E\x45\x70\x54", 16);
    // Each object starts with its 16-byte identifier. The library is searched for from the
    // extension onward because it lies inside it; if the extension is not found, the second search
    // starts at npos and fails as well.
    const size_t nExtension = strFile.find(strExtension);
    const size_t nLibrary = strFile.find(strLibrary, nExtension);
    if (nExtension == std::string::npos || nLibrary == std::string::npos)
        return false;
    // The name is UTF-16, ten characters and a terminator at two bytes each, which makes 22. The
    // length must be given because the first zero byte would otherwise end the string.
    const std::string strName("W\0M\0/\0P\0i\0c\0t\0u\0r\0e\0\0\0", 22);
    std::string strRecords;
    for (const std::string& strPicture : aPictures) {
        TagLib::ASF::Picture picture;
        // No records yet means this is the first picture, which becomes the front cover; the later
        // ones are back covers.
        picture.setType(strRecords.empty() ? TagLib::ASF::Picture::FrontCover : TagLib::ASF::Picture::BackCover);
        picture.setMimeType("image/jpeg");
        picture.setPicture(TagLib::ByteVector(strPicture.data(), static_cast<unsigned int>(strPicture.size())));
        const TagLib::ByteVector value = picture.render();
        // A record is 12 bytes of fixed fields, then the name, then the value. The first four
        // bytes stay zero, and the lengths of name and value go in at offsets 4 and 8. A rendered
        // picture of 1000 bytes gives a record of 12 + 22 + 1000 = 1034 bytes.
        std::string strRecord(12, '\0');
        PutLittle(strRecord, 4, 2, strName.size());
        PutLittle(strRecord, 6, 2, 1);
        PutLittle(strRecord, 8, 4, value.size());
        strRecords += strRecord + strName + std::string(value.data(), value.size());
    }
    const uint64_t nLibrarySize = LittleAt(strFile, nLibrary + 16, 8);
    // The records go to the end of the library object, behind the size and count fields patched
    // below, so nLibrary and nExtension still point to the right places afterwards.
    strFile.insert(nLibrary + nLibrarySize, strRecords);
    PutLittle(strFile, nLibrary + 16, 8, nLibrarySize + strRecords.size());
    // The record count follows the 16-byte identifier and the 8-byte size, hence offset 24. It
    // grows by the number of pictures, the sizes by the number of bytes.
    PutLittle(strFile, nLibrary + 24, 2, LittleAt(strFile, nLibrary + 24, 2) + aPictures.size());
    // The extension holds its length twice, as the object's size and as the size of the data
    // inside it, and both must grow by the same amount.
    PutLittle(strFile, nExtension + 16, 8, LittleAt(strFile, nExtension + 16, 8) + strRecords.size());
    PutLittle(strFile, nExtension + 42, 4, LittleAt(strFile, nExtension + 42, 4) + strRecords.size());
    // The file begins with the header object that encloses all of this, so its size is at offset
    // 16 of the file.
    PutLittle(strFile, 16, 8, LittleAt(strFile, 16, 8) + strRecords.size());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << strFile;
    return static_cast<bool>(out);
}

// The first format that matches and has its tag supplies the items. A file that fits no branch
// falls through to the Vorbis comment check and may give an empty map.
std::map<std::string, std::string> ReadRawTagItems(const std::filesystem::path& path)
{
    std::map<std::string, std::string> mapItems;
    const TagLib::FileRef ref(path.c_str());
    if (ref.isNull())
        return mapItems;
    TagLib::File* pFile = ref.file();
    if (auto* pMpeg = dynamic_cast<TagLib::MPEG::File*>(pFile); pMpeg && pMpeg->ID3v2Tag()) {
        for (const TagLib::ID3v2::Frame* pFrame : pMpeg->ID3v2Tag()->frameList()) {
            // The rendered frame includes its header, so a change in flags or text encoding shows
            // up even when the text is the same.
            const TagLib::ByteVector bytes = pFrame->render();
            AddRaw(mapItems, Id3v2FrameName(*pFrame), std::string(bytes.data(), bytes.size()));
        }
    } else if (auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(pFile); pMp4 && pMp4->tag()) {
        for (const auto& [name, item] : pMp4->tag()->itemMap())
            AddRaw(mapItems, name.to8Bit(true), Mp4ItemText(name, item));
    } else if (auto* pAsf = dynamic_cast<TagLib::ASF::File*>(pFile); pAsf && pAsf->tag()) {
        TagLib::ASF::Tag& tag = *pAsf->tag();
        // These five fields are not in the attribute list, so they are read one by one. They are
        // added even when empty, so an ASF file always has these keys.
        AddRaw(mapItems, "Content Title", tag.title().to8Bit(true));
        AddRaw(mapItems, "Content Author", tag.artist().to8Bit(true));
        AddRaw(mapItems, "Content Copyright", tag.copyright().to8Bit(true));
        AddRaw(mapItems, "Content Description", tag.comment().to8Bit(true));
        AddRaw(mapItems, "Content Rating", tag.rating().to8Bit(true));
        for (const auto& [name, aAttributes] : tag.attributeListMap()) {
            for (const TagLib::ASF::Attribute& attribute : aAttributes)
                AddRaw(mapItems, name.to8Bit(true), AsfAttributeText(attribute));
        }
    } else if (auto* pApe = dynamic_cast<TagLib::APE::File*>(pFile); pApe && pApe->APETag()) {
        for (const auto& [key, item] : pApe->APETag()->itemListMap())
            AddRaw(mapItems, item.key().to8Bit(true), item.values().toString("|").to8Bit(true));
    } else if (auto* pWavPack = dynamic_cast<TagLib::WavPack::File*>(pFile); pWavPack && pWavPack->APETag()) {
        for (const auto& [key, item] : pWavPack->APETag()->itemListMap())
            AddRaw(mapItems, item.key().to8Bit(true), item.values().toString("|").to8Bit(true));
    } else {
        auto* pFlac = dynamic_cast<TagLib::FLAC::File*>(pFile);
        // For FLAC the comment is asked for directly, because the file's tag() is a combination of
        // several tags and the cast to XiphComment would fail. In Ogg files tag() is the comment
        // itself.
        auto* pXiph = pFlac ? pFlac->xiphComment() : dynamic_cast<TagLib::Ogg::XiphComment*>(pFile->tag());
        if (pXiph) {
            for (const auto& [key, aValues] : pXiph->fieldListMap()) {
                for (const TagLib::String& value : aValues)
                    AddRaw(mapItems, key.to8Bit(true), value.to8Bit(true));
            }
        }
    }
    return mapItems;
}

bool AddOtherProgramsForms(const std::filesystem::path& path)
{
    TagLib::FileRef ref(path.c_str());
    if (ref.isNull())
        return false;
    TagLib::File* pFile = ref.file();
    if (auto* pMpeg = dynamic_cast<TagLib::MPEG::File*>(pFile)) {
        TagLib::ID3v2::Tag* pTag = pMpeg->ID3v2Tag(true);
        // Earlier comments go first, so the one with "eng" and the gap comment below are the only
        // two left.
        pTag->removeFrames("COMM");
        auto* pComment = new TagLib::ID3v2::CommentsFrame(TagLib::String::UTF8);
        pComment->setLanguage("eng");
        pComment->setText("A comment");
        // The tag takes ownership of each added frame, so the frames must not be deleted here.
        pTag->addFrame(pComment);
        // iTunes' gap comment, as iTunes writes it: its text ends in an empty string.
        auto* pGap = new TagLib::ID3v2::CommentsFrame(TagLib::String::Latin1);
        pGap->setLanguage("eng");
        pGap->setDescription("iTunPGAP");
        // The length of 2 keeps the zero byte behind the "0", which a plain string literal would
        // lose.
        pGap->setText(TagLib::String(TagLib::ByteVector("0\0", 2), TagLib::String::Latin1));
        pTag->addFrame(pGap);
        auto* pPublisher = new TagLib::ID3v2::UserTextIdentificationFrame("PUBLISHER", TagLib::StringList("Label"));
        pTag->addFrame(pPublisher);
        return pMpeg->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4);
    }
    if (auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(pFile)) {
        TagLib::MP4::Tag& tag = *pMp4->tag();
        // Loops over a copy of the item map, because removeItem changes the tag's own map and
        // would invalidate the iterator in use.
        for (const auto& [name, item] : TagLib::MP4::ItemMap(tag.itemMap())) {
            // Drops every spelling of the label key, such as the "LABEL" that
            // WriteTagLibProperties may have stored, so that "Label" stands alone.
            if (name.upper() == TagLib::String(kFreeFormPrefix).upper() + "LABEL")
                tag.removeItem(name);
        }
        tag.setItem(TagLib::String(kFreeFormPrefix) + "Label", TagLib::MP4::Item(TagLib::StringList("Label")));
        tag.setItem(TagLib::String(kFreeFormPrefix) + "publisher", TagLib::MP4::Item(TagLib::StringList("Label")));
        return pMp4->save();
    }
    if (auto* pAsf = dynamic_cast<TagLib::ASF::File*>(pFile)) {
        pAsf->tag()->setAttribute("WM/Publisher", TagLib::ASF::Attribute(TagLib::String("Label")));
        pAsf->tag()->setAttribute("WM/ContentGroupDescription", TagLib::ASF::Attribute(TagLib::String("Group")));
        return pAsf->save();
    }
    if (dynamic_cast<TagLib::APE::File*>(pFile) || dynamic_cast<TagLib::WavPack::File*>(pFile)) {
        // Closes this handle before WriteApeItems opens the same path. pFile points to a deleted
        // object from here on.
        ref = TagLib::FileRef();
        return WriteApeItems(path, {{"Label", {"Label"}}, {"Publisher", {"Label"}}, {"Year", {"2001"}}});
    }
    auto* pFlac = dynamic_cast<TagLib::FLAC::File*>(pFile);
    auto* pXiph = pFlac ? pFlac->xiphComment(true) : dynamic_cast<TagLib::Ogg::XiphComment*>(pFile->tag());
    if (!pXiph)
        return false;
    // addField replaces a field of the same name by default, so calling this twice does not pile
    // up values; fields of other names stay.
    pXiph->addField("ORGANIZATION", "Label");
    pXiph->addField("PUBLISHER", "Label");
    pXiph->addField("YEAR", "2001");
    return ref.save();
}

bool WriteBareId3v2Tag(const std::filesystem::path& path, const std::string& strTitle)
{
    TagLib::ID3v2::Tag tag;
    tag.setTitle(TagLib::String(strTitle, TagLib::String::UTF8));
    const TagLib::ByteVector bytes = tag.render();
    std::FILE* pFile = std::fopen(path.c_str(), "wb");
    if (!pFile)
        return false;
    // The result is kept until after fclose, so the file is closed even after a short write, and a
    // failure to flush at closing counts as well.
    const bool bWritten = std::fwrite(bytes.data(), 1, bytes.size(), pFile) == bytes.size();
    return std::fclose(pFile) == 0 && bWritten;
}

// The first readable POPM frame decides. A stored rating of 0 is returned as 0, so a caller can
// tell it from -1 for no frame or a file that did not open.
int ReadPopmRating(const std::filesystem::path& path)
{
    TagLib::MPEG::File file(path.c_str(), false);
    TagLib::ID3v2::Tag* pTag = file.isValid() ? file.ID3v2Tag(false) : nullptr;
    if (!pTag)
        return -1;
    for (TagLib::ID3v2::Frame* pFrame : pTag->frameList("POPM")) {
        if (const auto* pPopm = dynamic_cast<TagLib::ID3v2::PopularimeterFrame*>(pFrame))
            return pPopm->rating();
    }
    return -1;
}

bool WriteWavInfoTitle(const std::filesystem::path& path, const std::string& strTitle)
{
    TagLib::RIFF::WAV::File file(path.c_str(), false);
    if (!file.isValid())
        return false;
    file.InfoTag()->setTitle(TagLib::String(strTitle, TagLib::String::UTF8));
    // StripOthers removes an ID3v2 tag from the file, leaving the INFO list as the only source of
    // a title.
    return file.save(TagLib::RIFF::WAV::File::Info, TagLib::File::StripOthers);
}

std::string ReadWavInfoTitle(const std::filesystem::path& path)
{
    TagLib::RIFF::WAV::File file(path.c_str(), false);
    // A file that does not open, one without an INFO list and one with an empty title all give the
    // same empty string.
    return file.isValid() && file.hasInfoTag() ? file.InfoTag()->title().to8Bit(true) : std::string();
}
