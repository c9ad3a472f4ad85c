#include "modules/tools/TagKeyWrites.h"

#include <taglib/aifffile.h>
#include <taglib/asffile.h>
#include <taglib/asftag.h>
#include <taglib/commentsframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/popularimeterframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tpropertymap.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <set>
#include <string>
#include <vector>

#include "modules/tools/TagValueForm.h"

namespace {

// The player whose POPM form most others read and write.
constexpr char kPopmEmail[] = "Windows Media Player 9 Series";
constexpr char kMp4RatingAtom[] = "rate";
constexpr char kAsfRatingAttribute[] = "WM/SharedUserRating";
constexpr char kMp4FreeForm[] = "----";

// POPM's 0-255 and ASF's 0-99 steps of each star count, as that player writes them.
constexpr int kPopmSteps[] = {0, 1, 64, 128, 196, 255};
constexpr unsigned kAsfSteps[] = {0, 1, 25, 50, 75, 99};

// A star count read from the steps: each reads as the stars whose step is nearest.
int StarsOfPopm(int nRating)
{
    if (nRating <= 0)
        return 0;
    return nRating < 32 ? 1 : nRating < 96 ? 2 : nRating < 160 ? 3 : nRating < 224 ? 4 : 5;
}

int StarsOfAsf(unsigned nRating)
{
    if (nRating == 0)
        return 0;
    return nRating < 13 ? 1 : nRating < 38 ? 2 : nRating < 63 ? 3 : nRating < 87 ? 4 : 5;
}

TagLib::String PercentOfStars(int nStars)
{
    return TagLib::String::number(nStars * 20);
}

int StarsOf(const TagLib::StringList& aValues)
{
    return StarsOfRatingText(JoinValues(aValues));
}

TagLib::Ogg::XiphComment* XiphCommentIn(TagLib::File* pFile)
{
    if (auto* pFlac = dynamic_cast<TagLib::FLAC::File*>(pFile))
        return pFlac->xiphComment(true);
    return dynamic_cast<TagLib::Ogg::XiphComment*>(pFile->tag());
}

std::vector<TagLib::ID3v2::PopularimeterFrame*> PopmFrames(const TagLib::ID3v2::Tag& tag)
{
    std::vector<TagLib::ID3v2::PopularimeterFrame*> aFrames;
    for (TagLib::ID3v2::Frame* pFrame : tag.frameListMap()["POPM"]) {
        if (auto* pPopm = dynamic_cast<TagLib::ID3v2::PopularimeterFrame*>(pFrame))
            aFrames.push_back(pPopm);
    }
    return aFrames;
}

// The stars of the player's own POPM, else of the first one.
int Id3v2Stars(const TagLib::ID3v2::Tag& tag)
{
    const std::vector<TagLib::ID3v2::PopularimeterFrame*> aFrames = PopmFrames(tag);
    for (const TagLib::ID3v2::PopularimeterFrame* pPopm : aFrames) {
        if (pPopm->email() == kPopmEmail)
            return StarsOfPopm(pPopm->rating());
    }
    return aFrames.empty() ? 0 : StarsOfPopm(aFrames.front()->rating());
}

// Every POPM the file has takes the rating (its email and play count stay); a file without
// one gets the player's. No rating is a rating of 0, which keeps the play count.
void WritePopm(TagLib::ID3v2::Tag& tag, int nStars)
{
    std::vector<TagLib::ID3v2::PopularimeterFrame*> aFrames = PopmFrames(tag);
    if (aFrames.empty() && nStars == 0)
        return;
    if (aFrames.empty()) {
        auto* pPopm = new TagLib::ID3v2::PopularimeterFrame;
        pPopm->setEmail(kPopmEmail);
        tag.addFrame(pPopm);
        aFrames.push_back(pPopm);
    }
    for (TagLib::ID3v2::PopularimeterFrame* pPopm : aFrames)
        pPopm->setRating(kPopmSteps[nStars]);
}

// Sets the values into a frame of its own kind, which keeps the rest of it (a comment's
// language and description, a TXXX's description); false for a frame of another kind.
bool SetFrameText(TagLib::ID3v2::Frame& frame, const TagLib::StringList& aValues)
{
    if (auto* pUser = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(&frame)) {
        pUser->setText(aValues);
        return true;
    }
    if (auto* pText = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(&frame)) {
        pText->setText(aValues);
        return true;
    }
    if (auto* pComment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(&frame)) {
        pComment->setText(aValues.toString("\n"));
        return true;
    }
    if (auto* pLyrics = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame*>(&frame)) {
        pLyrics->setText(aValues.toString("\n"));
        return true;
    }
    return false;
}

// The keys of a frame of the kinds the table's fields stand in; none for others.
TagLib::PropertyMap FramePropertiesOf(const TagLib::ID3v2::Frame& frame)
{
    if (const auto* pUser = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(&frame))
        return pUser->asProperties();
    if (const auto* pText = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(&frame))
        return pText->asProperties();
    if (const auto* pComment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(&frame))
        return pComment->asProperties();
    if (const auto* pLyrics = dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame*>(&frame))
        return pLyrics->asProperties();
    return TagLib::PropertyMap();
}

TagLib::ID3v2::Frame* NewId3v2Frame(const TagLib::String& key, const TagLib::StringList& aValues)
{
    TagLib::ID3v2::Frame* pFrame = TagLib::ID3v2::Frame::createTextualFrame(key, aValues);
    // TagLib leaves a new comment's language unknown.
    if (auto* pComment = dynamic_cast<TagLib::ID3v2::CommentsFrame*>(pFrame))
        pComment->setLanguage("eng");
    if (auto* pLyrics = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame*>(pFrame))
        pLyrics->setLanguage("eng");
    return pFrame;
}

void WriteId3v2Key(TagLib::ID3v2::Tag& tag, const TagLib::String& key, const TagLib::StringList& aValues)
{
    if (key == kRatingKey)
        WritePopm(tag, StarsOf(aValues));
    std::vector<TagLib::ID3v2::Frame*> aHolders;
    for (TagLib::ID3v2::Frame* pFrame : tag.frameList()) {
        if (FramePropertiesOf(*pFrame).contains(key))
            aHolders.push_back(pFrame);
    }
    if (aValues.isEmpty()) {
        for (TagLib::ID3v2::Frame* pFrame : aHolders)
            tag.removeFrame(pFrame);
        return;
    }
    // A rating without a TXXX of its own is the POPM's alone.
    if (aHolders.empty() && key != kRatingKey)
        tag.addFrame(NewId3v2Frame(key, aValues));
    for (TagLib::ID3v2::Frame* pFrame : aHolders) {
        if (!SetFrameText(*pFrame, aValues)) {
            tag.removeFrame(pFrame);
            tag.addFrame(NewId3v2Frame(key, aValues));
        }
    }
}

void WriteId3v2Keys(TagLib::File& file, const std::set<TagLib::String>& keys, const TagLib::PropertyMap& edited)
{
    TagLib::ID3v2::Tag& tag = *Id3v2TagIn(&file, true);
    // An MP3 whose values stood in its ID3v1 or APE tag alone gets them all: a new ID3v2 tag
    // would hide the others.
    const bool bNew = tag.frameList().isEmpty();
    for (const TagLib::String& key : keys) {
        if (!bNew || key == kRatingKey)
            WriteId3v2Key(tag, key, edited.contains(key) ? edited[key] : TagLib::StringList());
    }
    if (bNew) {
        TagLib::PropertyMap values = edited;
        values.erase(kRatingKey);
        tag.setProperties(values);
    }
    // The tags of fixed fields beside it that other programs read follow, where the file has them.
    auto* pMpeg = dynamic_cast<TagLib::MPEG::File*>(&file);
    if (pMpeg && pMpeg->hasID3v1Tag())
        pMpeg->ID3v1Tag()->setProperties(edited);
    auto* pWav = dynamic_cast<TagLib::RIFF::WAV::File*>(&file);
    if (pWav && pWav->hasInfoTag() && !pWav->InfoTag()->isEmpty())
        pWav->InfoTag()->setProperties(edited);
}

void WriteXiphKey(TagLib::Ogg::XiphComment& comment, const TagLib::String& key, const TagLib::StringList& aValues)
{
    comment.removeFields(key);
    for (const TagLib::String& value : aValues)
        comment.addField(key, value, false);
}

// The names that hold a key get its values, or go when it has none; a key that nothing holds
// goes under its own name.
template <class TRemove, class TSet>
void ReplaceHeld(std::vector<TagLib::String> aHolders, const TagLib::String& name, bool bRemove,
                 const TRemove& fnRemove, const TSet& fnSet)
{
    if (bRemove) {
        for (const TagLib::String& holder : aHolders)
            fnRemove(holder);
        return;
    }
    if (aHolders.empty())
        aHolders.push_back(name);
    for (const TagLib::String& holder : aHolders)
        fnSet(holder);
}

// A map of the key alone, for a scratch tag to say where its format keeps it; a key being
// removed stands with a value, so that the scratch tag names its place.
TagLib::PropertyMap OneKeyMap(const TagLib::String& key, const TagLib::StringList& aValues)
{
    TagLib::PropertyMap one;
    one.insert(key, aValues.isEmpty() ? TagLib::StringList("1") : aValues);
    return one;
}

bool IsSameFreeForm(const TagLib::String& name, const TagLib::String& atom)
{
    return name.startsWith(kMp4FreeForm) && atom.startsWith(kMp4FreeForm) && name.upper() == atom.upper();
}

// The atom TagLib keeps the key in with its item; iTunes' free-form item of the key's name
// for a key that MP4 has no atom for.
std::pair<TagLib::String, TagLib::MP4::Item> Mp4AtomOf(const TagLib::String& key, const TagLib::StringList& aValues)
{
    if (key == kRatingKey)
        return {kMp4RatingAtom, TagLib::MP4::Item(aValues)};
    TagLib::MP4::Tag scratch;
    (void)scratch.setProperties(OneKeyMap(key, aValues));
    if (scratch.itemMap().size() == 1)
        return {scratch.itemMap().begin()->first, scratch.itemMap().begin()->second};
    return {TagLib::String("----:com.apple.iTunes:") + key, TagLib::MP4::Item(aValues)};
}

void WriteMp4Key(TagLib::MP4::Tag& tag, const TagLib::String& key, const TagLib::StringList& aValues)
{
    const std::pair<TagLib::String, TagLib::MP4::Item> atomItem = Mp4AtomOf(key, aValues);
    const TagLib::String& atom = atomItem.first;
    const TagLib::MP4::Item& item = atomItem.second;
    const TagLib::String freeForm = TagLib::String("----:com.apple.iTunes:") + key;
    std::vector<TagLib::String> aHolders;
    for (const auto& [name, old] : tag.itemMap()) {
        if (name == atom || IsSameFreeForm(name, atom) || IsSameFreeForm(name, freeForm))
            aHolders.push_back(name);
    }
    ReplaceHeld(
        aHolders, atom, aValues.isEmpty(), [&](const TagLib::String& name) { tag.removeItem(name); },
        [&](const TagLib::String& name) { tag.setItem(name, item); });
}

bool IsContentDescription(const TagLib::String& key)
{
    return key == "TITLE" || key == "ARTIST" || key == "COPYRIGHT" || key == "COMMENT";
}

// A content description field holds at most 65,535 bytes of UTF-16 with its terminator: TagLib
// would write a longer one with a wrong length.
bool FitsContentDescription(const TagLib::StringList& aValues)
{
    return aValues.toString().data(TagLib::String::UTF16LE).size() + 2 <= 65535;
}

void SetContentDescription(TagLib::ASF::Tag& tag, const TagLib::String& key, const TagLib::ASF::Tag& scratch,
                           bool bRemove)
{
    const auto text = [&](const TagLib::String& value) { return bRemove ? TagLib::String() : value; };
    if (key == "TITLE")
        tag.setTitle(text(scratch.title()));
    else if (key == "ARTIST")
        tag.setArtist(text(scratch.artist()));
    else if (key == "COPYRIGHT")
        tag.setCopyright(text(scratch.copyright()));
    else
        tag.setComment(text(scratch.comment()));
}

// False when the value does not fit the place ASF has for the key.
bool WriteAsfKey(TagLib::ASF::Tag& tag, const TagLib::String& key, const TagLib::StringList& aValues)
{
    if (key == kRatingKey) {
        const int nStars = StarsOf(aValues);
        if (nStars == 0)
            tag.removeItem(kAsfRatingAttribute);
        else
            tag.setAttribute(kAsfRatingAttribute, TagLib::ASF::Attribute(kAsfSteps[nStars]));
        return true;
    }
    TagLib::ASF::Tag scratch;
    if (!scratch.setProperties(OneKeyMap(key, aValues)).isEmpty()) {
        // A key TagLib has no attribute for goes into one of its own name, as other programs
        // write theirs.
        TagLib::ASF::AttributeList attributes;
        for (const TagLib::String& value : aValues)
            attributes.append(TagLib::ASF::Attribute(value));
        // A key being removed stands with a value, so that the scratch tag names its place.
        if (attributes.isEmpty())
            attributes.append(TagLib::ASF::Attribute(key));
        scratch.setAttribute(key, attributes);
    }
    if (IsContentDescription(key)) {
        if (!FitsContentDescription(aValues))
            return false;
        SetContentDescription(tag, key, scratch, aValues.isEmpty());
        return true;
    }
    for (const auto& entry : scratch.attributeListMap()) {
        const TagLib::String& name = entry.first;
        const TagLib::ASF::AttributeList& attributes = entry.second;
        std::vector<TagLib::String> aHolders;
        for (const auto& [old, oldAttributes] : tag.attributeListMap()) {
            if (old.upper() == name.upper())
                aHolders.push_back(old);
        }
        ReplaceHeld(
            aHolders, name, aValues.isEmpty(), [&](const TagLib::String& holder) { tag.removeItem(holder); },
            [&](const TagLib::String& holder) { tag.setAttribute(holder, attributes); });
    }
    return true;
}

std::set<TagLib::String> ChangedKeys(const TagLib::PropertyMap& original, const TagLib::PropertyMap& edited)
{
    std::set<TagLib::String> keys;
    for (const auto& [key, aValues] : original) {
        if (!edited.contains(key) || edited[key] != aValues)
            keys.insert(key);
    }
    for (const auto& [key, aValues] : edited) {
        if (!original.contains(key))
            keys.insert(key);
    }
    return keys;
}

TagLib::StringList ValuesIn(const TagLib::PropertyMap& map, const TagLib::String& key)
{
    return map.contains(key) ? map[key] : TagLib::StringList();
}

} // namespace

TagLib::ID3v2::Tag* Id3v2TagIn(TagLib::File* pFile, bool bCreate)
{
    if (auto* pMpeg = dynamic_cast<TagLib::MPEG::File*>(pFile))
        return pMpeg->ID3v2Tag(bCreate);
    if (auto* pWav = dynamic_cast<TagLib::RIFF::WAV::File*>(pFile))
        return pWav->ID3v2Tag();
    if (auto* pAiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(pFile))
        return pAiff->tag();
    return nullptr;
}

void AddNativeRating(TagLib::File* pFile, TagLib::PropertyMap& map)
{
    int nStars = 0;
    if (const TagLib::ID3v2::Tag* pId3v2 = Id3v2TagIn(pFile, false)) {
        nStars = Id3v2Stars(*pId3v2);
    } else if (auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(pFile)) {
        if (pMp4->tag() && pMp4->tag()->contains(kMp4RatingAtom)) {
            const TagLib::MP4::Item item = pMp4->tag()->item(kMp4RatingAtom);
            const TagLib::StringList aText = item.toStringList();
            // Some taggers store the atom as a number.
            map.replace(kRatingKey, aText.isEmpty() ? TagLib::StringList(TagLib::String::number(item.toInt())) : aText);
        }
        return;
    } else if (auto* pAsf = dynamic_cast<TagLib::ASF::File*>(pFile)) {
        const TagLib::ASF::AttributeList aRatings = pAsf->tag() ? pAsf->tag()->attribute(kAsfRatingAttribute)
                                                                : TagLib::ASF::AttributeList();
        if (!aRatings.isEmpty())
            nStars = StarsOfAsf(aRatings.front().toUInt());
    }
    if (nStars > 0)
        map.replace(kRatingKey, PercentOfStars(nStars));
}

std::vector<std::string> WriteChangedKeys(TagLib::File& file, const TagLib::PropertyMap& original,
                                          const TagLib::PropertyMap& edited)
{
    const std::set<TagLib::String> keys = ChangedKeys(original, edited);
    std::vector<std::string> aRefused;
    if (Id3v2TagIn(&file, false) || dynamic_cast<TagLib::MPEG::File*>(&file)) {
        WriteId3v2Keys(file, keys, edited);
    } else if (TagLib::Ogg::XiphComment* pComment = XiphCommentIn(&file)) {
        for (const TagLib::String& key : keys)
            WriteXiphKey(*pComment, key, ValuesIn(edited, key));
    } else if (auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(&file); pMp4 && pMp4->tag()) {
        for (const TagLib::String& key : keys)
            WriteMp4Key(*pMp4->tag(), key, ValuesIn(edited, key));
    } else if (auto* pAsf = dynamic_cast<TagLib::ASF::File*>(&file); pAsf && pAsf->tag()) {
        // The keys ASF refuses are checked first: an edit is written whole or not at all.
        for (const TagLib::String& key : keys) {
            TagLib::ASF::Tag scratch;
            if (!WriteAsfKey(scratch, key, ValuesIn(edited, key)))
                aRefused.push_back(key.to8Bit(true));
        }
        for (const TagLib::String& key : keys) {
            if (aRefused.empty())
                (void)WriteAsfKey(*pAsf->tag(), key, ValuesIn(edited, key));
        }
    } else {
        const TagLib::PropertyMap refused = file.setProperties(edited);
        for (const TagLib::String& key : keys) {
            if (refused.contains(key))
                aRefused.push_back(key.to8Bit(true));
        }
    }
    return aRefused;
}
