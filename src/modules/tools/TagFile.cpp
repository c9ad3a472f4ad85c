#include "modules/tools/TagFile.h"

#include <taglib/aifffile.h>
#include <taglib/aiffproperties.h>
#include <taglib/apefile.h>
#include <taglib/apeitem.h>
#include <taglib/apeproperties.h>
#include <taglib/apetag.h>
#include <taglib/asffile.h>
#include <taglib/asfpicture.h>
#include <taglib/asfproperties.h>
#include <taglib/asftag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacproperties.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4properties.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#include <taglib/oggfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/rifffile.h>
#include <taglib/tiostream.h>
#include <taglib/tpropertymap.h>
#include <taglib/trueaudioproperties.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/wavpackproperties.h>
#include <taglib/wavproperties.h>
#include <taglib/xiphcomment.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/FileDescriptor.h"
#include "core/NumberText.h"
#include "core/Utf8.h"
#include "modules/tools/AsfContentFields.h"
#include "modules/tools/KeptCommentFrames.h"
#include "modules/tools/MpegLength.h"
#include "modules/tools/TagKeyWrites.h"
#include "modules/tools/TagValueForm.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/modules/FieldNames.h"

namespace {

// Which tags an alias key is read from (bits; none for all): a key that means something else
// elsewhere is read only where it stands for the field.
enum ETagFamily : unsigned { kAnyFamily = 0, kId3v2Family = 1, kXiphFamily = 2, kAsfFamily = 4 };

// A library field kept in tags, by TagLib's property key, for reading and writing alike. An
// alias serves when the file has no value under the key itself, and a changed value goes back
// where it was read from. Synonyms are other names of the same value that other programs
// write beside the key: a change goes to each of them that the file has.
struct STagField {
    const char16_t* m_pszField;
    const char* m_pszKey;
    ETagKind m_eKind = ETagKind::Text;
    const char* m_pszAlias = nullptr;
    unsigned m_nAliasFamily = kAnyFamily;
    const char* m_apszSynonyms[2] = {};
};

const STagField kTagFields[] = {
    {kFieldName, "TITLE"},
    {kFieldArtist, "ARTIST", ETagKind::List},
    {kFieldAlbum, "ALBUM"},
    {kFieldAlbumArtist, "ALBUMARTIST", ETagKind::List},
    {kFieldGenre, "GENRE", ETagKind::List},
    {kFieldTrackNumber, "TRACKNUMBER", ETagKind::Number},
    {kFieldDiscNumber, "DISCNUMBER", ETagKind::Number},
    {kFieldDate, "DATE", ETagKind::Date, nullptr, kAnyFamily, {"YEAR"}},
    {kFieldComment, "COMMENT", ETagKind::Text, "DESCRIPTION", kXiphFamily},
    {kFieldComposer, "COMPOSER", ETagKind::List},
    {kFieldLyricist, "LYRICIST", ETagKind::List},
    {kFieldConductor, "CONDUCTOR", ETagKind::List},
    {kFieldLyrics, "LYRICS"},
    {kFieldBPM, "BPM", ETagKind::Number},
    {kFieldRating, kRatingKey, ETagKind::Rating},
    // TagLib names ID3v2's GRP1 "GROUPING" and its TIT1, where older taggers put the grouping,
    // "WORK"; also ASF's "WM/ContentGroupDescription", ASF's only grouping.
    {kFieldGrouping, "GROUPING", ETagKind::Text, "WORK", kId3v2Family | kAsfFamily},
    {kFieldPublisher, "LABEL", ETagKind::Text, nullptr, kAnyFamily, {"PUBLISHER", "ORGANIZATION"}},
    {kFieldCopyright, "COPYRIGHT"},
    {kFieldOriginalTitle, "ORIGINALTITLE"},
    {kFieldReplayGain, "REPLAYGAIN_TRACK_GAIN", ETagKind::Gain},
    {kFieldAlbumGain, "REPLAYGAIN_ALBUM_GAIN", ETagKind::Gain},
    {kFieldPeakLevel, "REPLAYGAIN_TRACK_PEAK", ETagKind::Decimal},
    {kFieldTempo, "TEMPO"},
    {kFieldMood, "MOOD"},
    {kFieldSituation, "SITUATION"},
    {kFieldBios, "BIOS"},
    {kFieldPreference, "PREFERENCE"},
    // An ID3v2 comment of the field's name serves as well.
    {kFieldCustom1, "CUSTOM 1", ETagKind::Text, "COMMENT:CUSTOM 1"},
    {kFieldCustom2, "CUSTOM 2", ETagKind::Text, "COMMENT:CUSTOM 2"},
    {kFieldCustom3, "CUSTOM 3", ETagKind::Text, "COMMENT:CUSTOM 3"},
    {kFieldCatalogNumber, "CATALOGNUMBER"},
    {kFieldUPC, "BARCODE"},
    // The fields no format has a tag of its own for: a free-form entry of the field's name
    // (an ID3v2 TXXX, a comment, an iTunes free-form atom, an ASF attribute, an APE item).
    {kFieldBand, "BAND", ETagKind::List},
    {kFieldNotes, "NOTES"},
    {kFieldKeywords, "KEYWORDS", ETagKind::List},
    {kFieldPeople, "PEOPLE", ETagKind::List},
    {kFieldPlaces, "PLACES", ETagKind::List},
    {kFieldEvents, "EVENTS", ETagKind::List},
    {kFieldAccessRating, "ACCESS RATING"},
    {kFieldDescription, "DESCRIPTION"},
    {kFieldCustom, "CUSTOM"},
    {kFieldOrchestra, "ORCHESTRA", ETagKind::List},
    {kFieldPeriod, "PERIOD"},
    {kFieldInstrument, "INSTRUMENT", ETagKind::List},
    {kFieldStyle, "STYLE", ETagKind::List},
    {kFieldSoloists, "SOLOISTS", ETagKind::List},
    {kFieldIntensity, "INTENSITY", ETagKind::Number},
    {kFieldCaption, "CAPTION"},
    {kFieldSeries, "SERIES"},
    {kFieldSeason, "SEASON"},
    {kFieldEpisode, "EPISODE"},
    {kFieldWebMediaURL, "WEB MEDIA URL"},
};

// The values the tag writer is given beside the tag fields, which are facts of the file or of
// the library and never stand in its tags.
constexpr const char16_t* kNonTagFields[] = {kFieldFilename, kFieldImageFile, kFieldMediaType, kFieldFileType,
                                             kFieldPlaybackRange};

constexpr char kAsfPictureAttribute[] = "WM/Picture";

// MP4 keeps the keys that it has no atom of its own for as iTunes' free-form items.
constexpr char kMp4FreeFormPrefix[] = "----:com.apple.iTunes:";

const STagField* FindTagField(std::u16string_view svField)
{
    for (const STagField& field : kTagFields) {
        if (svField == field.m_pszField)
            return &field;
    }
    return nullptr;
}

// A bare ID3v2 tag kept in a file of its own (".id3"), which TagLib's choice by extension
// does not know: it reads as an MP3 without frames.
bool IsBareId3File(std::string_view svPath)
{
    const size_t nDot = svPath.rfind('.');
    if (nDot == std::string_view::npos || svPath.size() - nDot != 4)
        return false;
    std::string strExtension(svPath.substr(nDot + 1));
    std::transform(strExtension.begin(), strExtension.end(), strExtension.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return strExtension == "id3";
}

// TagLib chooses the kind of file by the path's extension; it opens by the path's bytes (names on
// disk are UTF-8).
TagLib::FileRef OpenNativeTagFile(const std::string& strNative, bool bReadProperties)
{
    if (IsBareId3File(strNative))
        return TagLib::FileRef(new TagLib::MPEG::File(strNative.c_str(), bReadProperties));
    return TagLib::FileRef(strNative.c_str(), bReadProperties);
}

constexpr long kTagReadPageBytes = 4096;
// The pages kept of one file (1 MiB); a longer read goes to the file directly.
constexpr size_t kTagReadMaxPages = 256;
constexpr long kTagReadMaxCachedBytes = 64 * kTagReadPageBytes;

// A regular file read for its tags. TagLib's own stream goes through the C library, which asks
// the kernel again for the size and the position at every seek and read, and TagLib reads the
// same header pages several times; this one knows the size from the open, reads at a position
// of its own, and keeps the pages it read. Nothing is written through it.
class CTagReadStream final : public TagLib::IOStream {
public:
    explicit CTagReadStream(std::string strPath) : m_strPath(std::move(strPath))
    {
        STagSource source;
        struct stat st {};
        if (OpenSource(m_strPath, source, st))
            Take(source);
    }
    CTagReadStream(std::string strPath, STagSource& source) : m_strPath(std::move(strPath)) { Take(source); }

    TagLib::FileName name() const override { return m_strPath.c_str(); }
    TagLib::ByteVector readBlock(unsigned long nWanted) override
    {
        if (!m_file.IsValid() || m_nPosition >= m_nLength || nWanted == 0)
            return TagLib::ByteVector();
        const long nBytes = static_cast<long>(std::min<unsigned long>(nWanted, m_nLength - m_nPosition));
        TagLib::ByteVector data(static_cast<unsigned int>(nBytes), '\0');
        const long nRead = nBytes > kTagReadMaxCachedBytes ? ReadAt(m_nPosition, data.data(), nBytes)
                                                           : CopyPages(m_nPosition, data.data(), nBytes);
        data.resize(static_cast<unsigned int>(nRead));
        m_nPosition += nRead;
        return data;
    }
    void writeBlock(const TagLib::ByteVector& /*data*/) override {}
    void insert(const TagLib::ByteVector& /*data*/, unsigned long /*start*/, unsigned long /*replace*/) override {}
    void removeBlock(unsigned long /*start*/, unsigned long /*length*/) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return m_file.IsValid(); }
    void seek(long nOffset, Position ePosition) override
    {
        const long nBase = ePosition == Beginning ? 0 : ePosition == Current ? m_nPosition : m_nLength;
        // As a seek before the start fails, the position stays.
        if (nBase + nOffset >= 0)
            m_nPosition = nBase + nOffset;
    }
    long tell() const override { return m_nPosition; }
    long length() override { return m_file.IsValid() ? m_nLength : 0; }
    void truncate(long /*length*/) override {}

    // Opens the path; st is what the open found. Only a regular file is kept: a pipe or a
    // device could block or never end.
    static bool OpenSource(const std::string& strPath, STagSource& source, struct stat& st)
    {
        CFileDescriptor file(::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!file.IsValid() || ::fstat(file.Get(), &st) != 0)
            return false;
        if (S_ISREG(st.st_mode)) {
            source.m_file = std::move(file);
            source.m_nLength = st.st_size;
            source.m_strPath = strPath;
        }
        return true;
    }

private:
    void Take(STagSource& source)
    {
        m_file = std::move(source.m_file);
        m_nLength = static_cast<long>(source.m_nLength);
    }

    // Reads up to nBytes at nOffset; the count read (short at the end or on an error).
    long ReadAt(long nOffset, char* pOut, long nBytes) const
    {
        long nDone = 0;
        while (nDone < nBytes) {
            const ssize_t n = ::pread(m_file.Get(), pOut + nDone, static_cast<size_t>(nBytes - nDone), nOffset + nDone);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            nDone += n;
        }
        return nDone;
    }

    // A run of pages read with one call, kept whole: a block per page would cost an
    // allocation each.
    struct SKeptRun {
        long m_nPage = 0;
        long m_nBytes = 0;
        std::unique_ptr<char[]> m_spBytes;
    };

    // The first kept run that starts after the page.
    std::vector<SKeptRun>::const_iterator RunAfter(long nPage) const
    {
        return std::upper_bound(m_aRuns.begin(), m_aRuns.end(), nPage,
                                [](long n, const SKeptRun& run) { return n < run.m_nPage; });
    }

    // The kept run that holds (a part of) the page; null for none.
    const SKeptRun* FindRun(long nPage) const
    {
        const auto it = RunAfter(nPage);
        if (it == m_aRuns.begin())
            return nullptr;
        const SKeptRun& run = *std::prev(it);
        return nPage * kTagReadPageBytes < run.m_nPage * kTagReadPageBytes + run.m_nBytes ? &run : nullptr;
    }
    bool IsKept(long nPage) const { return FindRun(nPage) != nullptr; }

    // Reads each run of the pages that are not kept yet with one call, and keeps it.
    void LoadPages(long nFirst, long nLast)
    {
        if (m_nKeptPages + static_cast<size_t>(nLast - nFirst + 1) > kTagReadMaxPages) {
            m_aRuns.clear();
            m_nKeptPages = 0;
        }
        for (long nPage = nFirst; nPage <= nLast;) {
            if (IsKept(nPage)) {
                ++nPage;
                continue;
            }
            long nRunLast = nPage;
            while (nRunLast < nLast && !IsKept(nRunLast + 1))
                ++nRunLast;
            const long nStart = nPage * kTagReadPageBytes;
            const long nBytes = std::min((nRunLast + 1) * kTagReadPageBytes, m_nLength) - nStart;
            // Read over at once: no zeros written first.
            auto spBytes = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(nBytes));
            const long nRead = ReadAt(nStart, spBytes.get(), nBytes);
            if (nRead > 0) {
                m_nKeptPages += static_cast<size_t>((nRead + kTagReadPageBytes - 1) / kTagReadPageBytes);
                m_aRuns.insert(RunAfter(nPage), SKeptRun{nPage, nRead, std::move(spBytes)});
            }
            // A short read leaves the rest unread: the copy stops there.
            if (nRead < nBytes)
                return;
            nPage = nRunLast + 1;
        }
    }

    long CopyPages(long nOffset, char* pOut, long nBytes)
    {
        LoadPages(nOffset / kTagReadPageBytes, (nOffset + nBytes - 1) / kTagReadPageBytes);
        long nDone = 0;
        while (nDone < nBytes) {
            const long nPosition = nOffset + nDone;
            const SKeptRun* pRun = FindRun(nPosition / kTagReadPageBytes);
            if (!pRun)
                break;
            const long nInRun = nPosition - pRun->m_nPage * kTagReadPageBytes;
            if (nInRun >= pRun->m_nBytes)
                break;
            const long nTake = std::min(nBytes - nDone, pRun->m_nBytes - nInRun);
            std::memcpy(pOut + nDone, pRun->m_spBytes.get() + nInRun, static_cast<size_t>(nTake));
            nDone += nTake;
        }
        return nDone;
    }

    std::string m_strPath;
    CFileDescriptor m_file;
    long m_nLength = 0;
    long m_nPosition = 0;
    // The runs read, in the order of their first pages; they never overlap.
    std::vector<SKeptRun> m_aRuns;
    size_t m_nKeptPages = 0;
};

// A file opened only to be read: TagLib's own open asks for writing first, which a file in
// use by another program or on a read-only medium refuses, and which costs a second try.
class CReadOnlyTagFile {
public:
    CReadOnlyTagFile(const CWString& strPath, bool bReadProperties, STagSource* pSource = nullptr)
        : m_spStream(OpenStream(strPath, pSource))
    {
        if (m_spStream->isOpen() && IsBareId3File(m_spStream->name()))
            m_ref = TagLib::FileRef(
                new TagLib::MPEG::File(m_spStream.get(), TagLib::ID3v2::FrameFactory::instance(), bReadProperties));
        else if (m_spStream->isOpen())
            m_ref = TagLib::FileRef(m_spStream.get(), bReadProperties);
    }
    CReadOnlyTagFile(const CReadOnlyTagFile&) = delete;
    CReadOnlyTagFile& operator=(const CReadOnlyTagFile&) = delete;

    const TagLib::FileRef& Ref() const { return m_ref; }

private:
    // A source its owner opened carries the path it was opened by; else the path is converted.
    static std::unique_ptr<CTagReadStream> OpenStream(const CWString& strPath, STagSource* pSource)
    {
        if (!pSource)
            return std::make_unique<CTagReadStream>(ToStandardUtf8(strPath.View()));
        std::string strOpened = pSource->m_strPath.empty() ? ToStandardUtf8(strPath.View())
                                                           : std::move(pSource->m_strPath);
        return std::make_unique<CTagReadStream>(std::move(strOpened), *pSource);
    }

    // Declared first: the file reads through the stream until it goes.
    std::unique_ptr<CTagReadStream> m_spStream;
    TagLib::FileRef m_ref;
};

// The family of the file's tags, for the aliases that only some families know.
unsigned TagFamilyOf(TagLib::File* pFile)
{
    if (dynamic_cast<TagLib::MPEG::File*>(pFile) || dynamic_cast<TagLib::RIFF::File*>(pFile))
        return kId3v2Family;
    if (dynamic_cast<TagLib::FLAC::File*>(pFile) || dynamic_cast<TagLib::Ogg::File*>(pFile))
        return kXiphFamily;
    if (dynamic_cast<TagLib::ASF::File*>(pFile))
        return kAsfFamily;
    return kAnyFamily;
}

// The field's alias in the file's family of tags; null when it has none there.
const char* AliasIn(const STagField& field, unsigned nFamily)
{
    const bool bApplies = field.m_nAliasFamily == kAnyFamily || (field.m_nAliasFamily & nFamily) != 0;
    return bApplies ? field.m_pszAlias : nullptr;
}

// The key a new value of the field goes to: ASF keeps the grouping under TagLib's "WORK"
// alone.
const char* NewKeyOf(const STagField& field, unsigned nFamily)
{
    const bool bAsfAlias = nFamily == kAsfFamily && (field.m_nAliasFamily & kAsfFamily) != 0;
    return bAsfAlias ? field.m_pszAlias : field.m_pszKey;
}

// The keys a field's value stands under in the map: its own and its synonyms, else its alias.
std::vector<const char*> KeysInUse(const STagField& field, unsigned nFamily, const TagLib::PropertyMap& map)
{
    std::vector<const char*> aKeys;
    if (map.contains(field.m_pszKey))
        aKeys.push_back(field.m_pszKey);
    for (const char* pszSynonym : field.m_apszSynonyms) {
        if (pszSynonym && map.contains(pszSynonym))
            aKeys.push_back(pszSynonym);
    }
    const char* pszAlias = AliasIn(field, nFamily);
    if (aKeys.empty() && pszAlias && map.contains(pszAlias))
        aKeys.push_back(pszAlias);
    return aKeys;
}

// Whether TagLib's key is the ASCII key, compared in place.
bool IsTagKey(const TagLib::String& key, const char* pszKey)
{
    size_t i = 0;
    for (const wchar_t ch : key) {
        if (pszKey[i] == '\0' || static_cast<wchar_t>(static_cast<unsigned char>(pszKey[i])) != ch)
            return false;
        ++i;
    }
    return pszKey[i] == '\0';
}

// The table's key (its own or an alias) that the text names, ignoring case; null for none.
const char* FindTableKey(const TagLib::String& name)
{
    const TagLib::String upper = name.upper();
    for (const STagField& field : kTagFields) {
        if (IsTagKey(upper, field.m_pszKey))
            return field.m_pszKey;
        if (field.m_pszAlias && IsTagKey(upper, field.m_pszAlias))
            return field.m_pszAlias;
        for (const char* pszSynonym : field.m_apszSynonyms) {
            if (pszSynonym && IsTagKey(upper, pszSynonym))
                return pszSynonym;
        }
    }
    return nullptr;
}

// TagLib leaves MP4's free-form items out of the property map unless it knows their names: the
// table's keys among them are added by their keys.
void AddMp4FreeForms(TagLib::File* pFile, TagLib::PropertyMap& map)
{
    auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(pFile);
    if (!pMp4 || !pMp4->tag())
        return;
    for (const auto& [name, item] : pMp4->tag()->itemMap()) {
        if (!name.startsWith(kMp4FreeFormPrefix))
            continue;
        const char* pszKey = FindTableKey(name.substr(std::size(kMp4FreeFormPrefix) - 1));
        if (pszKey && !map.contains(pszKey))
            map.insert(pszKey, item.toStringList());
    }
}

// TagLib leaves ASF attributes out of the property map unless it knows their names: the
// table's keys among them are added by their keys.
void AddAsfAttributes(TagLib::File* pFile, TagLib::PropertyMap& map)
{
    auto* pAsf = dynamic_cast<TagLib::ASF::File*>(pFile);
    if (!pAsf || !pAsf->tag())
        return;
    for (const auto& [name, attributes] : pAsf->tag()->attributeListMap()) {
        const char* pszKey = FindTableKey(name);
        if (!pszKey || map.contains(pszKey))
            continue;
        TagLib::StringList aValues;
        for (const TagLib::ASF::Attribute& attribute : attributes) {
            if (attribute.type() == TagLib::ASF::Attribute::UnicodeType)
                aValues.append(attribute.toString());
        }
        if (!aValues.isEmpty())
            map.insert(pszKey, aValues);
    }
}

// TagLib's MPEG map is its first tag's alone: an ID3v1 tag after an ID3v2 tag fills in what the
// ID3v2 tag lacks, as TagLib's merged tag reads them (the writes keep the ID3v1 tag in step).
void AddId3v1FillIns(TagLib::File* pFile, TagLib::PropertyMap& map)
{
    auto* pMpeg = dynamic_cast<TagLib::MPEG::File*>(pFile);
    if (!pMpeg || !pMpeg->hasID3v1Tag())
        return;
    for (const auto& [key, aValues] : pMpeg->ID3v1Tag()->properties()) {
        if (!map.contains(key))
            map.insert(key, aValues);
    }
}

// The file's property map with what AddId3v1FillIns, AddMp4FreeForms and AddAsfAttributes add.
TagLib::PropertyMap TagPropertiesOf(TagLib::File* pFile)
{
    TagLib::PropertyMap map = pFile->properties();
    AddId3v1FillIns(pFile, map);
    AddMp4FreeForms(pFile, map);
    AddAsfAttributes(pFile, map);
    AddNativeRating(pFile, map);
    return map;
}

// A key of the table, a field's own, its alias or a synonym, in TagLib's wide characters.
struct STableKey {
    std::wstring m_strKey;
    size_t m_nField;
    bool m_bAlias;
    bool m_bSynonym = false;
};

// Orders table keys against a file's key (std::ranges::equal_range's result cannot be walked
// with clang 14 and this standard library).
struct STableKeyLess {
    bool operator()(const STableKey& key, std::wstring_view svKey) const
    {
        return std::wstring_view(key.m_strKey) < svKey;
    }
    bool operator()(std::wstring_view svKey, const STableKey& key) const
    {
        return svKey < std::wstring_view(key.m_strKey);
    }
};

// The table's keys sorted, so that each key a file has is looked up once rather than
// compared with every field's: the keys are ASCII.
const std::vector<STableKey>& SortedTableKeys()
{
    static const std::vector<STableKey> s_aKeys = [] {
        const auto wide = [](std::string_view sv) { return std::wstring(sv.begin(), sv.end()); };
        std::vector<STableKey> aKeys;
        for (size_t i = 0; i < std::size(kTagFields); ++i) {
            aKeys.push_back({wide(kTagFields[i].m_pszKey), i, false});
            if (kTagFields[i].m_pszAlias)
                aKeys.push_back({wide(kTagFields[i].m_pszAlias), i, true});
            for (const char* pszSynonym : kTagFields[i].m_apszSynonyms) {
                if (pszSynonym)
                    aKeys.push_back({wide(pszSynonym), i, true, true});
            }
        }
        std::ranges::sort(aKeys, {}, &STableKey::m_strKey);
        return aKeys;
    }();
    return s_aKeys;
}

void AddTagValues(const TagLib::PropertyMap& map, unsigned nFamily, CTagValues& values)
{
    // One pass over the few keys the file has, rather than a lookup per field: the map's
    // lookups upper-case and convert the key every time. A field's own key wins over its
    // aliases and synonyms, as in KeysInUse.
    constexpr size_t nFields = std::size(kTagFields);
    const TagLib::StringList* apOwn[nFields] = {};
    const TagLib::StringList* apAlias[nFields] = {};
    const std::vector<STableKey>& aKeys = SortedTableKeys();
    for (const auto& [key, aValues] : map) {
        const std::wstring_view svKey(key.toCWString(), key.size());
        const auto [itFirst, itLast] = std::equal_range(aKeys.begin(), aKeys.end(), svKey, STableKeyLess{});
        for (auto it = itFirst; it != itLast; ++it) {
            const STableKey& tableKey = *it;
            if (!tableKey.m_bAlias)
                apOwn[tableKey.m_nField] = &aValues;
            else if (tableKey.m_bSynonym || AliasIn(kTagFields[tableKey.m_nField], nFamily))
                apAlias[tableKey.m_nField] = &aValues;
        }
    }
    for (size_t i = 0; i < nFields; ++i) {
        const TagLib::StringList* pValues = apOwn[i] ? apOwn[i] : apAlias[i];
        if (!pValues)
            continue;
        std::u16string strValue = FieldTextOf(kTagFields[i].m_eKind, *pValues);
        if (!strValue.empty())
            values[kTagFields[i].m_pszField] = std::move(strValue);
    }
}

template <class TProperties>
int BitsPerSampleOf(const TagLib::AudioProperties* pProperties)
{
    const auto* pTyped = dynamic_cast<const TProperties*>(pProperties);
    return pTyped ? pTyped->bitsPerSample() : 0;
}

// Only lossless and PCM formats carry a bit depth.
int BitDepthOf(const TagLib::AudioProperties* pProperties)
{
    const int anBits[] = {
        BitsPerSampleOf<TagLib::FLAC::Properties>(pProperties),
        BitsPerSampleOf<TagLib::RIFF::WAV::Properties>(pProperties),
        BitsPerSampleOf<TagLib::RIFF::AIFF::Properties>(pProperties),
        BitsPerSampleOf<TagLib::MP4::Properties>(pProperties),
        BitsPerSampleOf<TagLib::APE::Properties>(pProperties),
        BitsPerSampleOf<TagLib::WavPack::Properties>(pProperties),
        BitsPerSampleOf<TagLib::TrueAudio::Properties>(pProperties),
        BitsPerSampleOf<TagLib::ASF::Properties>(pProperties),
    };
    for (const int nBits : anBits) {
        if (nBits > 0)
            return nBits;
    }
    return 0;
}

// A fact that the format does not know (0) is left out.
void AddPositive(CTagValues& values, const char16_t* pszField, int nValue)
{
    if (nValue > 0)
        values[pszField] = std::u16string(IntToText(nValue).View());
}

void AddStreamFacts(const TagLib::AudioProperties* pProperties, CTagValues& values)
{
    if (!pProperties)
        return;
    const int nMilliseconds = pProperties->lengthInMilliseconds();
    if (nMilliseconds > 0)
        values[kFieldDuration] = std::u16string(DoubleToText(nMilliseconds / 1000.0).View());
    AddPositive(values, kFieldBitrate, pProperties->bitrate());
    AddPositive(values, kFieldSampleRate, pProperties->sampleRate());
    AddPositive(values, kFieldChannels, pProperties->channels());
    AddPositive(values, kFieldBitDepth, BitDepthOf(pProperties));
}

// Whether the key is a YEAR that holds a year alone beside a DATE: it keeps the year.
bool IsYearBesideDate(const STagField& field, const TagLib::String& key, const TagLib::StringList& aOld, size_t nKeys)
{
    if (field.m_eKind != ETagKind::Date || nKeys < 2 || !IsTagKey(key.upper(), "YEAR"))
        return false;
    const std::u16string strOld = FieldTextOf(ETagKind::Date, aOld);
    return YearOfDateText(strOld) == strOld;
}

// Whether the value takes the field out of the tags: an empty one, or a rating of no stars.
bool RemovesField(const STagField& field, const std::u16string& strValue)
{
    return strValue.empty() || (field.m_eKind == ETagKind::Rating && StarsOfRatingText(strValue) == 0);
}

// Applies the changes to map.
void ApplyChanges(const CTagValues& changes, unsigned nFamily, TagLib::PropertyMap& map)
{
    for (const auto& [strName, strValue] : changes) {
        const STagField* pField = FindTagField(strName);
        if (!pField)
            continue;
        if (RemovesField(*pField, strValue)) {
            // Removed wherever it is, so that no other copy shows through.
            map.erase(pField->m_pszKey);
            if (const char* pszAlias = AliasIn(*pField, nFamily))
                map.erase(pszAlias);
            for (const char* pszSynonym : pField->m_apszSynonyms) {
                if (pszSynonym)
                    map.erase(pszSynonym);
            }
            continue;
        }
        // A value that was read from an alias goes back there.
        std::vector<const char*> aKeys = KeysInUse(*pField, nFamily, map);
        const bool bNew = aKeys.empty();
        if (bNew)
            aKeys.push_back(NewKeyOf(*pField, nFamily));
        for (const char* pszKey : aKeys) {
            const TagLib::StringList aOld = bNew ? TagLib::StringList() : map[pszKey];
            const bool bYear = IsYearBesideDate(*pField, pszKey, aOld, aKeys.size());
            const std::u16string strKeyValue = bYear ? YearOfDateText(strValue) : strValue;
            // A value the tag already has keeps its values and their form.
            if (!bNew && ReadsAs(pField->m_eKind, aOld, strKeyValue))
                continue;
            map.replace(pszKey, TagValuesOf(pField->m_eKind, strKeyValue, aOld));
        }
    }
}

// MPEG keeps the kinds of tag it had, and gets ID3v2 for the values: TagLib's plain save
// would add an ID3v1 tag to a file that had none.
int MpegTagsToSave(const TagLib::MPEG::File& file)
{
    int nTags = TagLib::MPEG::File::ID3v2;
    if (file.hasID3v1Tag())
        nTags |= TagLib::MPEG::File::ID3v1;
    if (file.hasAPETag())
        nTags |= TagLib::MPEG::File::APE;
    return nTags;
}

// An ID3v2.3 tag stays v2.3, unless it now holds a mood: TagLib has no v2.3 frame for the
// mood's TMOO and would drop it.
TagLib::ID3v2::Version Id3v2VersionToSave(TagLib::ID3v2::Tag* pTag)
{
    const bool bV3 = pTag && pTag->header()->majorVersion() == 3 && !pTag->frameListMap().contains("TMOO");
    return bV3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
}

// Saves the file with the kinds and the version of tags it had; nMpegTags as MpegTagsToSave
// found them before the change.
bool SaveTagFile(TagLib::File& file, int nMpegTags)
{
    if (auto* pMpeg = dynamic_cast<TagLib::MPEG::File*>(&file)) {
        KeepCommentsAsWritten(*pMpeg);
        return pMpeg->save(nMpegTags, TagLib::File::StripNone, Id3v2VersionToSave(pMpeg->ID3v2Tag()),
                           TagLib::File::DoNotDuplicate);
    }
    if (auto* pWav = dynamic_cast<TagLib::RIFF::WAV::File*>(&file))
        return pWav->save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone,
                          Id3v2VersionToSave(pWav->ID3v2Tag()));
    if (auto* pAiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(&file))
        return pAiff->save(Id3v2VersionToSave(pAiff->tag()));
    return file.save();
}

// The APE tag of a file whose tags are APE's (Monkey's Audio, WavPack, Musepack); null for
// other files.
TagLib::APE::Tag* ApeTagOf(TagLib::File* pFile)
{
    if (auto* pApe = dynamic_cast<TagLib::APE::File*>(pFile))
        return pApe->APETag(true);
    if (auto* pWavPack = dynamic_cast<TagLib::WavPack::File*>(pFile))
        return pWavPack->APETag(true);
    if (auto* pMpc = dynamic_cast<TagLib::MPC::File*>(pFile))
        return pMpc->APETag(true);
    return nullptr;
}

// The item an APE tag keeps a property key under, where TagLib names it otherwise.
const char* ApeItemKey(const char* pszKey)
{
    static constexpr std::pair<std::string_view, const char*> kItemKeys[] = {{"TRACKNUMBER", "TRACK"},
                                                                             {"DISCNUMBER", "DISC"},
                                                                             {"DATE", "YEAR"},
                                                                             {"ALBUMARTIST", "ALBUM ARTIST"},
                                                                             {kRatingKey, "Rating"}};
    for (const auto& [svKey, pszItem] : kItemKeys) {
        if (svKey == pszKey)
            return pszItem;
    }
    return pszKey;
}

// The text items of the tag that hold the property key, by their keys in the tag's map.
std::vector<TagLib::String> ApeItemsOf(const TagLib::APE::Tag& tag, const char* pszKey)
{
    std::vector<TagLib::String> aKeys;
    for (const auto& [key, item] : tag.itemListMap()) {
        const TagLib::String upper = key.upper();
        if (item.type() == TagLib::APE::Item::Text && (IsTagKey(upper, pszKey) || IsTagKey(upper, ApeItemKey(pszKey))))
            aKeys.push_back(key);
    }
    return aKeys;
}

// Writes one field into each item that holds it, every item in its own form.
bool SetApeItems(TagLib::APE::Tag& tag, const STagField& field, const std::vector<TagLib::String>& aKeys,
                 const std::u16string& strValue)
{
    bool bChanged = false;
    for (const TagLib::String& key : aKeys) {
        const auto it = tag.itemListMap().find(key);
        const TagLib::StringList aOld = it != tag.itemListMap().end() ? it->second.values() : TagLib::StringList();
        const TagLib::String name = it != tag.itemListMap().end() ? it->second.key() : key;
        const bool bYear = IsYearBesideDate(field, key, aOld, aKeys.size());
        const std::u16string strItemValue = bYear ? YearOfDateText(strValue) : strValue;
        if (it != tag.itemListMap().end() && ReadsAs(field.m_eKind, aOld, strItemValue))
            continue;
        tag.setItem(name, TagLib::APE::Item(name, TagValuesOf(field.m_eKind, strItemValue, aOld)));
        bChanged = true;
    }
    return bChanged;
}

// Writes the changes into an APE tag item by item: TagLib's property map would move a date to
// a YEAR item and drop the DATE item beside it. True when the tag changed.
bool ApplyApeChanges(const CTagValues& changes, TagLib::APE::Tag& tag)
{
    bool bChanged = false;
    for (const auto& [strName, strValue] : changes) {
        const STagField* pField = FindTagField(strName);
        if (!pField)
            continue;
        const char* pszAlias = AliasIn(*pField, kAnyFamily);
        std::vector<TagLib::String> aOwn = ApeItemsOf(tag, pField->m_pszKey);
        for (const char* pszSynonym : pField->m_apszSynonyms) {
            for (const TagLib::String& key : pszSynonym ? ApeItemsOf(tag, pszSynonym) : std::vector<TagLib::String>()) {
                if (std::find(aOwn.begin(), aOwn.end(), key) == aOwn.end())
                    aOwn.push_back(key);
            }
        }
        const std::vector<TagLib::String> aAlias = pszAlias ? ApeItemsOf(tag, pszAlias) : std::vector<TagLib::String>();
        if (RemovesField(*pField, strValue)) {
            // Removed wherever it is, so that no other copy shows through.
            for (const std::vector<TagLib::String>* paKeys : {&std::as_const(aOwn), &aAlias}) {
                for (const TagLib::String& key : *paKeys)
                    tag.removeItem(key);
            }
            bChanged = bChanged || !aOwn.empty() || !aAlias.empty();
            continue;
        }
        // A value that was read from an alias goes back there.
        std::vector<TagLib::String> aKeys = aOwn.empty() ? aAlias : aOwn;
        if (aKeys.empty())
            aKeys.emplace_back(ApeItemKey(pField->m_pszKey));
        bChanged = SetApeItems(tag, *pField, aKeys, strValue) || bChanged;
    }
    return bChanged;
}

struct SPictureCandidate {
    TagLib::ByteVector m_data;
    TagLib::String m_strMimeType;
    bool m_bFrontCover = false;
};

void AddId3v2Pictures(const TagLib::ID3v2::Tag* pTag, std::vector<SPictureCandidate>& aPictures)
{
    if (!pTag)
        return;
    for (const TagLib::ID3v2::Frame* pFrame : pTag->frameListMap()["APIC"]) {
        const auto* pPicture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(pFrame);
        if (pPicture)
            aPictures.push_back({pPicture->picture(), pPicture->mimeType(),
                                 pPicture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover});
    }
}

void AddFlacPictures(const TagLib::List<TagLib::FLAC::Picture*>& aFlacPictures,
                     std::vector<SPictureCandidate>& aPictures)
{
    for (const TagLib::FLAC::Picture* pPicture : aFlacPictures) {
        aPictures.push_back(
            {pPicture->data(), pPicture->mimeType(), pPicture->type() == TagLib::FLAC::Picture::FrontCover});
    }
}

const char* Mp4MimeType(TagLib::MP4::CoverArt::Format eFormat)
{
    switch (eFormat) {
    case TagLib::MP4::CoverArt::PNG:
        return "image/png";
    case TagLib::MP4::CoverArt::BMP:
        return "image/bmp";
    case TagLib::MP4::CoverArt::GIF:
        return "image/gif";
    default:
        return "image/jpeg";
    }
}

void AddMp4Pictures(TagLib::MP4::Tag* pTag, std::vector<SPictureCandidate>& aPictures)
{
    if (!pTag || !pTag->contains("covr"))
        return;
    // iTunes gives cover art no picture type: the first one is the front.
    for (const TagLib::MP4::CoverArt& cover : pTag->item("covr").toCoverArtList())
        aPictures.push_back({cover.data(), Mp4MimeType(cover.format()), aPictures.empty()});
}

std::vector<SPictureCandidate> CollectPictures(TagLib::File* pFile)
{
    std::vector<SPictureCandidate> aPictures;
    if (auto* pMpeg = dynamic_cast<TagLib::MPEG::File*>(pFile))
        AddId3v2Pictures(pMpeg->ID3v2Tag(), aPictures);
    else if (auto* pWav = dynamic_cast<TagLib::RIFF::WAV::File*>(pFile))
        AddId3v2Pictures(pWav->ID3v2Tag(), aPictures);
    else if (auto* pAiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(pFile))
        AddId3v2Pictures(pAiff->tag(), aPictures);
    else if (auto* pFlac = dynamic_cast<TagLib::FLAC::File*>(pFile))
        AddFlacPictures(pFlac->pictureList(), aPictures);
    else if (auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(pFile))
        AddMp4Pictures(pMp4->tag(), aPictures);
    else if (auto* pXiph = dynamic_cast<TagLib::Ogg::XiphComment*>(pFile->tag()))
        AddFlacPictures(pXiph->pictureList(), aPictures);
    std::erase_if(aPictures, [](const SPictureCandidate& candidate) { return candidate.m_data.isEmpty(); });
    return aPictures;
}

// The front cover, else the first picture; false when there is none.
bool ChoosePicture(TagLib::File* pFile, SEmbeddedPicture& picture)
{
    const std::vector<SPictureCandidate> aPictures = CollectPictures(pFile);
    if (aPictures.empty())
        return false;
    const SPictureCandidate* pChosen = &aPictures.front();
    for (const SPictureCandidate& candidate : aPictures) {
        if (candidate.m_bFrontCover) {
            pChosen = &candidate;
            break;
        }
    }
    picture.m_strData.assign(pChosen->m_data.data(), pChosen->m_data.size());
    picture.m_strMimeType = pChosen->m_strMimeType.to8Bit(true);
    return true;
}

void ReplaceId3v2Pictures(TagLib::ID3v2::Tag& tag, const std::string& strData)
{
    tag.removeFrames("APIC");
    if (strData.empty())
        return;
    auto* pFrame = new TagLib::ID3v2::AttachedPictureFrame;
    pFrame->setMimeType(PictureMimeType(strData));
    pFrame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    pFrame->setPicture(TagLib::ByteVector(strData.data(), static_cast<unsigned int>(strData.size())));
    tag.addFrame(pFrame);
}

TagLib::FLAC::Picture* NewFlacPicture(const std::string& strData)
{
    auto* pPicture = new TagLib::FLAC::Picture;
    pPicture->setType(TagLib::FLAC::Picture::FrontCover);
    pPicture->setMimeType(PictureMimeType(strData));
    pPicture->setData(TagLib::ByteVector(strData.data(), static_cast<unsigned int>(strData.size())));
    return pPicture;
}

void ReplaceMp4Pictures(TagLib::MP4::Tag& tag, const std::string& strData)
{
    if (strData.empty()) {
        tag.removeItem("covr");
        return;
    }
    const auto eFormat = std::string_view(PictureMimeType(strData)) == "image/png" ? TagLib::MP4::CoverArt::PNG
                                                                                   : TagLib::MP4::CoverArt::JPEG;
    TagLib::MP4::CoverArtList aCovers;
    aCovers.append(
        TagLib::MP4::CoverArt(eFormat, TagLib::ByteVector(strData.data(), static_cast<unsigned int>(strData.size()))));
    tag.setItem("covr", TagLib::MP4::Item(aCovers));
}

// Puts the picture into the file's tags (not saved yet); false when they hold no pictures.
bool ReplacePictures(TagLib::File* pFile, const std::string& strData)
{
    if (TagLib::ID3v2::Tag* pId3v2 = Id3v2TagIn(pFile, true)) {
        ReplaceId3v2Pictures(*pId3v2, strData);
        return true;
    }
    if (auto* pFlac = dynamic_cast<TagLib::FLAC::File*>(pFile)) {
        pFlac->removePictures();
        if (!strData.empty())
            pFlac->addPicture(NewFlacPicture(strData));
        return true;
    }
    if (auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(pFile)) {
        if (!pMp4->tag())
            return false;
        ReplaceMp4Pictures(*pMp4->tag(), strData);
        return true;
    }
    if (auto* pXiph = dynamic_cast<TagLib::Ogg::XiphComment*>(pFile->tag())) {
        pXiph->removeAllPictures();
        if (!strData.empty())
            pXiph->addPicture(NewFlacPicture(strData));
        return true;
    }
    return false;
}

// The field names of the keys, for a reason a user reads.
std::string FieldNamesOf(const std::vector<std::string>& aKeys)
{
    std::string strNames;
    for (const std::string& strKey : aKeys) {
        const char* pszTableKey = FindTableKey(TagLib::String(strKey, TagLib::String::UTF8));
        std::u16string_view svName;
        for (const STagField& field : kTagFields) {
            const bool bSynonym = pszTableKey &&
                                  std::any_of(std::begin(field.m_apszSynonyms), std::end(field.m_apszSynonyms),
                                              [&](const char* psz) { return psz == pszTableKey; });
            if (pszTableKey && (field.m_pszKey == pszTableKey || field.m_pszAlias == pszTableKey || bSynonym))
                svName = field.m_pszField;
        }
        strNames += (strNames.empty() ? "" : ", ") + (svName.empty() ? strKey : ToStandardUtf8(svName));
    }
    return strNames;
}

enum class ETagEdit { Unchanged, Changed, Refused };

// Puts the changes into the file's tags (not saved); strReason says what the format refused,
// and then nothing is changed.
ETagEdit EditTags(TagLib::File& file, const CTagValues& changes, std::string& strReason)
{
    if (TagLib::APE::Tag* pApe = ApeTagOf(&file))
        return ApplyApeChanges(changes, *pApe) ? ETagEdit::Changed : ETagEdit::Unchanged;
    const TagLib::PropertyMap original = TagPropertiesOf(&file);
    TagLib::PropertyMap map = original;
    ApplyChanges(changes, TagFamilyOf(&file), map);
    if (map == original)
        return ETagEdit::Unchanged;
    const std::vector<std::string> aRefused = WriteChangedKeys(file, original, map);
    if (aRefused.empty())
        return ETagEdit::Changed;
    strReason = "the file's tags cannot hold " + FieldNamesOf(aRefused);
    return ETagEdit::Refused;
}

std::string ErrnoText(const char* pszWhat)
{
    return std::string(pszWhat) + ": " + std::strerror(errno);
}

// The saved copy takes the file's place, and the file the copy's, for the caller to remove. A
// file deleted or moved meanwhile stays gone: a plain rename would bring it back.
bool TakeThePlaceOf(const std::string& strSaved, const std::string& strTarget, std::string& strReason)
{
    if (::renameat2(AT_FDCWD, strSaved.c_str(), AT_FDCWD, strTarget.c_str(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno == ENOENT) {
        strReason = "the file was moved or deleted while it was saved";
        return false;
    }
    // A file system that cannot exchange two names.
    struct stat st {};
    if (::stat(strTarget.c_str(), &st) != 0) {
        strReason = "the file was moved or deleted while it was saved";
        return false;
    }
    if (::rename(strSaved.c_str(), strTarget.c_str()) != 0) {
        strReason = ErrnoText("the saved file could not take the file's place");
        return false;
    }
    return true;
}

// Saves the file through fnSave on a copy beside it, which then takes its place: a save that
// fails midway leaves the file as it was. A file in a folder that takes no new file is saved
// in place. fnAfterSave, when given, finishes the saved file by its path.
bool SaveEdited(const CWString& strPath, const std::function<bool(TagLib::File&)>& fnSave, std::string& strReason,
                const std::function<bool(const std::string&)>& fnAfterSave = {})
{
    bool bReadOnly = false;
    if (!CanWriteFile(strPath, &bReadOnly) || bReadOnly) {
        strReason = bReadOnly ? "the file is read-only" : "the file cannot be written";
        return false;
    }
    std::string strTarget = ToStandardUtf8(strPath.View());
    if (char* pszReal = ::realpath(strTarget.c_str(), nullptr)) {
        strTarget = pszReal;
        ::free(pszReal);
    }
    // TagLib writes every ASF content field; those the file did not have stay away.
    const std::optional<std::array<uint16_t, 5>> oAsfFields = ReadAsfContentFieldLengths(strTarget);
    const auto tidy = [&](const std::string& strSaved) {
        return (!oAsfFields || DropAddedEmptyAsfContentFields(strSaved, *oAsfFields)) &&
               (!fnAfterSave || fnAfterSave(strSaved));
    };
    // The copy keeps the extension, by which TagLib knows the kind of file.
    const size_t nSlash = strTarget.rfind('/');
    const size_t nDot = strTarget.rfind('.');
    const std::string strExtension = nDot != std::string::npos && nDot > nSlash ? strTarget.substr(nDot) : "";
    std::string strTemp = strTarget.substr(0, nSlash + 1) + "." +
                          strTarget.substr(nSlash + 1, strTarget.size() - nSlash - 1 - strExtension.size()) +
                          ".tag-XXXXXX" + strExtension;
    CFileDescriptor temp(::mkstemps(strTemp.data(), static_cast<int>(strExtension.size())));
    if (!temp.IsValid()) {
        TagLib::FileRef ref = OpenNativeTagFile(strTarget, false);
        if (!ref.isNull() && !ref.file()->readOnly() && fnSave(*ref.file())) {
            ref = TagLib::FileRef();
            return tidy(strTarget);
        }
        strReason = "TagLib could not save the file";
        return false;
    }
    temp = CFileDescriptor();
    const CWString strTempPath = CWString::FromUtf8(strTemp);
    bool bSaved = CopyFileW(CWString::FromUtf8(strTarget), strTempPath, FALSE) != FALSE;
    if (!bSaved) {
        strReason = ErrnoText("the file could not be copied");
    } else {
        {
            TagLib::FileRef ref = OpenNativeTagFile(strTemp, false);
            bSaved = !ref.isNull() && !ref.file()->readOnly() && fnSave(*ref.file());
        }
        if (!bSaved) {
            strReason = "TagLib could not save the file";
        } else if (!tidy(strTemp)) {
            strReason = ErrnoText("the saved file could not be written");
            bSaved = false;
        }
    }
    if (bSaved) {
        const CFileDescriptor written(::open(strTemp.c_str(), O_RDONLY | O_CLOEXEC));
        bSaved = written.IsValid() && ::fsync(written.Get()) == 0;
        if (!bSaved)
            strReason = ErrnoText("the saved file could not be written out");
    }
    if (bSaved)
        bSaved = TakeThePlaceOf(strTemp, strTarget, strReason);
    ::unlink(strTemp.c_str());
    return bSaved;
}

// Takes the ASF file's pictures out of its tag, each as its attribute stores it, in their
// order: AppendAsfPictures puts them back after the save, which would reorder them.
std::vector<std::string> TakeAsfPictures(TagLib::File& file)
{
    std::vector<std::string> aPictures;
    auto* pAsf = dynamic_cast<TagLib::ASF::File*>(&file);
    if (!pAsf || !pAsf->tag() || !pAsf->tag()->contains(kAsfPictureAttribute))
        return aPictures;
    for (const TagLib::ASF::Attribute& attribute : pAsf->tag()->attribute(kAsfPictureAttribute)) {
        const TagLib::ASF::Picture picture = attribute.toPicture();
        const TagLib::ByteVector data = picture.isValid() ? picture.render() : attribute.toByteVector();
        aPictures.emplace_back(data.data(), data.size());
    }
    pAsf->tag()->removeItem(kAsfPictureAttribute);
    return aPictures;
}

// Removes every tag (values and pictures) and saves the file.
bool StripTags(TagLib::File& file)
{
    if (auto* pMpeg = dynamic_cast<TagLib::MPEG::File*>(&file))
        return pMpeg->strip(TagLib::MPEG::File::AllTags);
    if (auto* pFlac = dynamic_cast<TagLib::FLAC::File*>(&file)) {
        pFlac->strip(TagLib::FLAC::File::AllTags);
        pFlac->removePictures();
        if (pFlac->hasXiphComment())
            pFlac->xiphComment()->removeAllFields();
        return pFlac->save();
    }
    if (auto* pMp4 = dynamic_cast<TagLib::MP4::File*>(&file))
        return pMp4->strip();
    // Other formats: every value and picture their tags hold.
    (void)ReplacePictures(&file, std::string());
    const TagLib::PropertyMap refused = file.setProperties(TagLib::PropertyMap());
    file.removeUnsupportedProperties(refused.unsupportedData());
    return SaveTagFile(file, 0);
}

} // namespace

const char* PictureMimeType(const std::string& strData)
{
    if (strData.starts_with("\xFF\xD8\xFF"))
        return "image/jpeg";
    if (strData.starts_with("\x89PNG\r\n\x1a\n"))
        return "image/png";
    return "";
}

bool CanHoldPictures(const CWString& strPath)
{
    const CReadOnlyTagFile file(strPath, false);
    const TagLib::FileRef& ref = file.Ref();
    if (ref.isNull())
        return false;
    TagLib::File* pFile = ref.file();
    return dynamic_cast<TagLib::MPEG::File*>(pFile) || dynamic_cast<TagLib::RIFF::WAV::File*>(pFile) ||
           dynamic_cast<TagLib::RIFF::AIFF::File*>(pFile) || dynamic_cast<TagLib::FLAC::File*>(pFile) ||
           dynamic_cast<TagLib::MP4::File*>(pFile) || dynamic_cast<TagLib::Ogg::XiphComment*>(pFile->tag());
}

bool WriteEmbeddedPicture(const CWString& strPath, const std::string& strData)
{
    if (!strData.empty() && *PictureMimeType(strData) == '\0')
        return false;
    if (!CanHoldPictures(strPath))
        return false;
    std::string strReason;
    return SaveEdited(
        strPath,
        [&](TagLib::File& file) {
            auto* pMpeg = dynamic_cast<TagLib::MPEG::File*>(&file);
            const int nMpegTags = pMpeg ? MpegTagsToSave(*pMpeg) : 0;
            return ReplacePictures(&file, strData) && SaveTagFile(file, nMpegTags);
        },
        strReason);
}

bool RemoveAllTags(const CWString& strPath)
{
    // A read-only file keeps its tags, also for a user whom the system would let write.
    std::string strReason;
    return SaveEdited(strPath, StripTags, strReason);
}

bool OpenTagSource(const CWString& strPath, STagSource& source, struct stat& st)
{
    return CTagReadStream::OpenSource(ToStandardUtf8(strPath.View()), source, st);
}

ETagRead ReadTagValues(const CWString& strPath, CTagValues& values, SEmbeddedPicture* pPicture, STagSource* pSource)
{
    const CReadOnlyTagFile file(strPath, true, pSource);
    const TagLib::FileRef& ref = file.Ref();
    if (ref.isNull())
        return ETagRead::Unreadable;
    AddTagValues(TagPropertiesOf(ref.file()), TagFamilyOf(ref.file()), values);
    if (pPicture && !ChoosePicture(ref.file(), *pPicture))
        *pPicture = {};
    const TagLib::AudioProperties* pProperties = ref.audioProperties();
    AddStreamFacts(pProperties, values);
    if (const int nMilliseconds = MpegMillisecondsByFrames(*ref.file()); nMilliseconds > 0)
        values[kFieldDuration] = std::u16string(DoubleToText(nMilliseconds / 1000.0).View());
    const bool bStream = pProperties && (pProperties->sampleRate() > 0 || pProperties->lengthInMilliseconds() > 0);
    return bStream ? ETagRead::Stream : ETagRead::NoStream;
}

bool IsTagLibFileType(const CWString& strFileType)
{
    // TagLib builds its list anew on every call.
    static const TagLib::StringList s_aExtensions = TagLib::FileRef::defaultFileExtensions();
    return strFileType.IsNotEmpty() && s_aExtensions.contains(ToTagString(strFileType.View()));
}

// The fields among the changes that have a value but no place in the table, for a reason a
// user reads; empty when there are none.
std::string FieldsWithoutTag(const CTagValues& changes)
{
    std::string strNames;
    for (const auto& change : changes) {
        const std::u16string& strName = change.first;
        const bool bNonTag = std::any_of(std::begin(kNonTagFields), std::end(kNonTagFields),
                                         [&](const char16_t* psz) { return strName == psz; });
        if (!change.second.empty() && !bNonTag && !FindTagField(strName))
            strNames += (strNames.empty() ? "" : ", ") + ToStandardUtf8(strName);
    }
    return strNames;
}

bool WriteTagValues(const CWString& strPath, const CTagValues& changes, std::string& strReason)
{
    // A value that would be dropped fails the write before the file is touched.
    if (const std::string strNames = FieldsWithoutTag(changes); !strNames.empty()) {
        strReason = "the file's tags cannot hold " + strNames;
        return false;
    }
    const bool bAnyTag = std::any_of(changes.begin(), changes.end(),
                                     [](const auto& change) { return FindTagField(change.first) != nullptr; });
    if (!bAnyTag)
        return true;
    {
        // A first reading finds out whether there is anything to write, and whether the
        // format takes it all, before the file is touched.
        const CReadOnlyTagFile probe(strPath, false);
        if (probe.Ref().isNull()) {
            strReason = "TagLib cannot read the file";
            return false;
        }
        const ETagEdit eEdit = EditTags(*probe.Ref().file(), changes, strReason);
        if (eEdit != ETagEdit::Changed)
            return eEdit == ETagEdit::Unchanged;
    }
    std::vector<std::string> aAsfPictures;
    return SaveEdited(
        strPath,
        [&](TagLib::File& file) {
            auto* pMpeg = dynamic_cast<TagLib::MPEG::File*>(&file);
            const int nMpegTags = pMpeg ? MpegTagsToSave(*pMpeg) : 0;
            aAsfPictures = TakeAsfPictures(file);
            std::string strIgnored;
            return EditTags(file, changes, strIgnored) == ETagEdit::Changed && SaveTagFile(file, nMpegTags);
        },
        strReason, [&](const std::string& strSaved) { return AppendAsfPictures(strSaved, aAsfPictures); });
}

bool ReadEmbeddedPicture(const CWString& strPath, SEmbeddedPicture& picture)
{
    const CReadOnlyTagFile file(strPath, false);
    return !file.Ref().isNull() && ChoosePicture(file.Ref().file(), picture);
}
