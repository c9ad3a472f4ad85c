/*
 * Turns field values into compact blobs and back, and works out how long a blob is from its own
 * bytes. The first byte of a blob carries its handler type, and for numbers the storage form too,
 * so a blob can be sized, copied and written without a separate length. Encoding takes memory from
 * the caller's block pool and throws when the pool gives none. File names are stored with escapes
 * in place of values that the same record holds in other fields, so reading a name fetches those
 * values again, and a name's text changes when they do. CValueHandlerSet owns one handler for each
 * type and falls back to plain text when a handler cannot encode a value.
 */
#include "library/storage/ValueHandlers.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "core/LittleEndian.h"
#include "core/NumberText.h"
#include "core/Utf8.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/ContainerFile.h"
#include "library/storage/DataHolder.h"
#include "library/storage/MediaFile.h"
#include "system/archive/ZLibText.h"
#include "system/modules/FieldNames.h"

static_assert(std::endian::native == std::endian::little, "blobs are copied as little-endian memory");

namespace {

// Number forms: the high four bits of the first byte.
enum ENumberForm : int {
    // These numbers are part of the stored blobs: renumbering a form would make existing blobs
    // read with the wrong payload type.
    eFormDouble = 0,
    eFormInt32 = 1,
    eFormInt16 = 2,
    eFormInt8 = 3,
    eFormFloat = 4,
    eFormZero = 5,
};

// One type byte, the int32 count of text units at offset 1 and the int32 packed size at offset 5;
// the packed bytes follow.
constexpr size_t kPackedHeaderSize = 9;
constexpr char16_t kEscape = CFilenameValueHandler::kEscape;
constexpr int kEscapeTrackNumber = CFilenameValueHandler::kTrackNumberEscape;

// Sizes include the type byte. Form values without a case of their own count as doubles here and
// in ReadNumber, so both agree on how many bytes are read.
size_t NumberBlobSize(int nForm)
{
    switch (nForm) {
    case eFormZero:
        return 1;
    case eFormInt8:
        return 2;
    case eFormInt16:
        return 3;
    case eFormInt32:
    case eFormFloat:
        return 5;
    default:
        return 9;
    }
}

// Size of type byte, text and terminator, or 0 when no terminator lies within nAvailable. The
// bytes of "ab" end 2 after the text start, which gives 2 + 2 = 4.
size_t TextBlobSize(const uint8_t* pBlob, size_t nAvailable)
{
    if (nAvailable < 2)
        return 0;
    const char* pText = reinterpret_cast<const char*>(pBlob + 1);
    // SIZE_MAX means that the caller knows no limit, so the blob must be terminated; memchr with
    // such a count would not be a bounded search.
    if (nAvailable == SIZE_MAX)
        return std::strlen(pText) + 2;
    const void* pEnd = std::memchr(pText, 0, nAvailable - 1);
    return pEnd ? size_t(static_cast<const char*>(pEnd) - pText) + 2 : 0;
}

size_t PackedBlobSize(const uint8_t* pBlob, size_t nAvailable)
{
    if (nAvailable < kPackedHeaderSize)
        return 0;
    // The header check above comes first, so that this read stays within the blob and the
    // subtraction below cannot wrap.
    const int32_t nPacked = ReadLE<int32_t>(pBlob + 5);
    if (nPacked < 0 || size_t(nPacked) > nAvailable - kPackedHeaderSize)
        return 0;
    return kPackedHeaderSize + size_t(nPacked);
}

// A blob of a type byte and the per-unit UTF-8 of the text with its terminator.
const uint8_t* EncodeUtf8Blob(uint8_t nType, std::u16string_view svText, CBlockAllocator& pool)
{
    // Most values are ASCII: one byte per unit, copied in one pass without sizing each unit.
    char16_t nUnion = 0;
    for (const char16_t u : svText)
        nUnion |= u;
    // The union stays below 0x80 exactly when each unit does. An empty text also comes this way
    // and gives a blob of two bytes.
    if (nUnion < 0x80) {
        void* p = pool.Alloc(svText.size() + 2);
        if (!p)
            throw std::bad_alloc();
        auto* pBlob = static_cast<uint8_t*>(p);
        pBlob[0] = nType;
        for (size_t i = 0; i < svText.size(); ++i)
            pBlob[i + 1] = uint8_t(svText[i]);
        pBlob[svText.size() + 1] = 0;
        return pBlob;
    }
    const int nBytes = Utf8EncodedSize(svText);
    // nBytes covers the text and its terminator; the extra byte is for the type.
    void* p = pool.Alloc(size_t(nBytes) + 1);
    if (!p)
        throw std::bad_alloc();
    auto* pBlob = static_cast<uint8_t*>(p);
    pBlob[0] = nType;
    Utf8Encode(svText, reinterpret_cast<char*>(pBlob + 1), nBytes);
    return pBlob;
}

// The view leaves out the type byte and the terminator, and points into the blob, so it is valid
// only as long as the blob is.
std::string_view Utf8Payload(const uint8_t* pBlob)
{
    const char* pText = reinterpret_cast<const char*>(pBlob + 1);
    return std::string_view(pText, std::strlen(pText));
}

// The float's shortest decimal text read as a double: the number that was typed, when the
// float holds it without loss.
double FloatToDouble(float fValue)
{
    if (!std::isfinite(fValue))
        return fValue;
    // Widening the float 0.1 directly gives 0.10000000149..., while its shortest text "0.1" reads
    // back as the double 0.1. to_chars writes no terminator, so the parse is bounded by
    // written.ptr.
    char szText[32];
    const auto written = std::to_chars(szText, szText + sizeof(szText), fValue);
    double dValue = fValue;
    std::from_chars(szText, written.ptr, dValue);
    return dValue;
}

// NaN fails both comparisons and gives false, so a caller that tests this first can convert to
// int32 without undefined behaviour.
bool FitsInt32(double dValue)
{
    return dValue >= -2147483648.0 && dValue <= 2147483647.0;
}

bool HasEscapeUnits(std::u16string_view sv)
{
    for (char16_t ch : sv) {
        if (ch >= kEscape && ch <= kEscapeTrackNumber)
            return true;
    }
    return false;
}

// A track number that is NaN or outside int32 counts as 0, and a fraction is cut off: 7.9 gives 7.
int TrackNumberOf(CMediaFile* pRecord, CLibraryField* pField)
{
    double dTrack = 0;
    pRecord->GetFieldValue(pField, nullptr, &dTrack, kValueStored);
    return FitsInt32(dTrack) ? int(dTrack) : 0;
}

// Appends the decoded bytes; a byte never gives more than one unit.
void AppendUtf8(std::u16string& strOut, std::string_view svBytes)
{
    if (svBytes.empty())
        return;
    const size_t nOld = strOut.size();
    // Grown to the largest possible result first, then cut to the units really decoded: two bytes
    // of "é" give one unit, so one is trimmed.
    strOut.resize(nOld + svBytes.size());
    const int nUnits = Utf8Decode(svBytes.data(), static_cast<int>(svBytes.size()), strOut.data() + nOld);
    strOut.resize(nOld + size_t(nUnits));
}

} // namespace

// The full size of the blob with its type byte. 0 means that the type is unknown or that the blob
// does not fit whole into nAvailable bytes, so a caller reading from a file must check for 0
// before using the blob.
size_t GetBlobSize(const uint8_t* pBlob, size_t nAvailable)
{
    if (nAvailable == 0)
        return 0;
    switch (GetBlobHandler(pBlob)) {
    case eHandlerText:
    case eHandlerFilename:
        return TextBlobSize(pBlob, nAvailable);
    case eHandlerPackedText:
        return PackedBlobSize(pBlob, nAvailable);
    case eHandlerNumber: {
        const size_t nSize = NumberBlobSize(pBlob[0] >> 4);
        return nSize <= nAvailable ? nSize : 0;
    }
    default:
        return 0;
    }
}

// ---- CValueHandler

uint8_t* CValueHandler::Allocate(CBlockAllocator& pool, size_t nBytes)
{
    // Callers write into the result without testing it, so a failed allocation has to leave by
    // exception.
    void* p = pool.Alloc(nBytes);
    if (!p)
        throw std::bad_alloc();
    return static_cast<uint8_t*>(p);
}

// The general way to a number goes through the text, which for a file name means decoding its
// escapes with pRecord. The number handler overrides this and reads its payload directly.
void CValueHandler::GetNumber(const uint8_t* pBlob, double* pOut, CMediaFile* pRecord)
{
    CWString strText;
    GetText(pBlob, &strText, pRecord);
    *pOut = TextToDouble(strText);
}

// Copies the blob byte for byte into the pool, so the result no longer depends on the buffer it
// was read from. The store version matters only to handlers whose older blobs need converting.
const uint8_t* CValueHandler::Adopt(const uint8_t* pBlob, CBlockAllocator& pool, int /*nStoreVersion*/)
{
    const size_t nSize = GetSize(pBlob);
    uint8_t* pCopy = Allocate(pool, nSize);
    std::memcpy(pCopy, pBlob, nSize);
    return pCopy;
}

void CValueHandler::Write(CMediaFileIOSave& stream, const uint8_t* pBlob)
{
    // No length goes ahead of the bytes: a reader finds the end through GetBlobSize.
    stream.WriteBytes(pBlob, GetSize(pBlob));
}

// ---- CTextValueHandler

void CTextValueHandler::GetText(const uint8_t* pBlob, CWString* pOut, CMediaFile* /*pRecord*/)
{
    const std::string_view svBytes = Utf8Payload(pBlob);
    if (pOut->IsEmpty()) {
        *pOut = Utf8ToText(svBytes);
        return;
    }
    // A text given with a value in it is a reader's buffer: decoding into it saves an
    // allocation per read. The decoded units never outnumber the bytes.
    char16_t* pUnits = pOut->GetBuffer(int(svBytes.size()));
    // The count of decoded units replaces the old length, so a longer text left in the buffer does
    // not show through, and an empty value clears it.
    pOut->ReleaseBuffer(Utf8Decode(svBytes.data(), int(svBytes.size()), pUnits));
}

// Never returns null: it either gives a blob or throws. CValueHandlerSet::Encode relies on this
// when it falls back to text.
const uint8_t* CTextValueHandler::Encode(const CWString& strText, CBlockAllocator& pool, CMediaFile* /*pRecord*/)
{
    return EncodeUtf8Blob(eHandlerText, strText.View(), pool);
}

// ---- CNumberValueHandler

double CNumberValueHandler::ReadNumber(const uint8_t* pBlob)
{
    // The payload starts right after the type byte. The integer forms are signed, so the byte 0xFF
    // in the int8 form reads as -1.
    const uint8_t* pPayload = pBlob + 1;
    switch (pBlob[0] >> 4) {
    case eFormZero:
        return 0;
    case eFormInt8:
        return ReadLE<int8_t>(pPayload);
    case eFormInt16:
        return ReadLE<int16_t>(pPayload);
    case eFormInt32:
        return ReadLE<int32_t>(pPayload);
    case eFormFloat:
        return FloatToDouble(ReadLE<float>(pPayload));
    default:
        return ReadLE<double>(pPayload);
    }
}

// Picks the smallest form that gives the same number back. 0 takes 1 byte, 100 takes 2, 200 is
// above 127 and takes 3, 40000 is above 32767 and takes 5, and what fits no shorter form takes 9.
const uint8_t* CNumberValueHandler::EncodeNumber(double dValue, CBlockAllocator& pool)
{
    auto make = [&pool](int nForm, size_t nBytes) {
        uint8_t* pBlob = Allocate(pool, nBytes + 1);
        pBlob[0] = uint8_t((nForm << 4) | eHandlerNumber);
        return pBlob;
    };
    // The type of the value decides the payload width, so the casts at the calls below matter:
    // each must match the size NumberBlobSize gives for that form.
    auto makeWith = [&make](int nForm, auto value) {
        uint8_t* pBlob = make(nForm, sizeof(value));
        WriteLE(pBlob + 1, value);
        return pBlob;
    };
    // The range test must come before the cast to int32, which is undefined for values out of
    // range. Whole numbers beyond int32 go on to the float and double forms.
    if (FitsInt32(dValue) && dValue == std::trunc(dValue)) {
        const int32_t nValue = int32_t(dValue);
        if (nValue == 0)
            return make(eFormZero, 0);
        if (nValue >= INT8_MIN && nValue <= INT8_MAX)
            return makeWith(eFormInt8, int8_t(nValue));
        if (nValue >= INT16_MIN && nValue <= INT16_MAX)
            return makeWith(eFormInt16, int16_t(nValue));
        return makeWith(eFormInt32, nValue);
    }
    // A float must be close and must read back as the very number: no digits are lost.
    const float fValue = float(dValue);
    // 0.1 passes both tests and is stored as a float. 100000.1 becomes 100000.1015625 as a float,
    // is off by about 0.0016 and stays a double. NaN and infinity fail the first test, since their
    // difference is NaN, and are stored as doubles too.
    if (std::fabs(double(fValue) - dValue) <= 1e-7 && FloatToDouble(fValue) == dValue)
        return makeWith(eFormFloat, fValue);
    return makeWith(eFormDouble, dValue);
}

void CNumberValueHandler::GetNumber(const uint8_t* pBlob, double* pOut, CMediaFile* /*pRecord*/)
{
    *pOut = ReadNumber(pBlob);
}

void CNumberValueHandler::GetText(const uint8_t* pBlob, CWString* pOut, CMediaFile* /*pRecord*/)
{
    pOut->SetDouble(ReadNumber(pBlob), -1);
}

const uint8_t* CNumberValueHandler::Encode(const CWString& strText, CBlockAllocator& pool, CMediaFile* /*pRecord*/)
{
    // Only the number is kept; GetText later makes a new text from it, which need not be spelled
    // like the one given here.
    return EncodeNumber(TextToDouble(strText), pool);
}

const uint8_t* CNumberValueHandler::Adopt(const uint8_t* pBlob, CBlockAllocator& pool, int nStoreVersion)
{
    // Blobs from these store versions are encoded afresh, so the copy can differ from the source
    // in form and size: a 5 held as a 9-byte double becomes a 2-byte int8 blob.
    if (nStoreVersion <= 2)
        return EncodeNumber(ReadNumber(pBlob), pool);
    return CValueHandler::Adopt(pBlob, pool, nStoreVersion);
}

// ---- CPackedTextValueHandler

void CPackedTextValueHandler::GetText(const uint8_t* pBlob, CWString* pOut, CMediaFile* /*pRecord*/)
{
    // Both header numbers are taken as they stand, so the blob must already have passed
    // GetBlobSize, which turns away a negative or overlong packed size. A blob that fails to
    // unpack reads as an empty text.
    const int32_t nUnits = ReadLE<int32_t>(pBlob + 1);
    const int32_t nPacked = ReadLE<int32_t>(pBlob + 5);
    CResult<CWString> text = ZLibUnpackText(pBlob + kPackedHeaderSize, size_t(nPacked), nUnits);
    *pOut = text ? std::move(text).Value() : CWString();
}

// Returns null when packing fails, which CValueHandlerSet::Encode answers by storing the value as
// plain text.
const uint8_t* CPackedTextValueHandler::Encode(const CWString& strText, CBlockAllocator& pool, CMediaFile* /*pRecord*/)
{
    CResult<std::vector<uint8_t>> packed = ZLibPackText(strText);
    if (!packed)
        return nullptr;
    const std::vector<uint8_t>& aPacked = packed.Value();
    const int32_t nUnits = strText.GetLength();
    const int32_t nPacked = int32_t(aPacked.size());
    uint8_t* pBlob = Allocate(pool, kPackedHeaderSize + aPacked.size());
    pBlob[0] = eHandlerPackedText;
    WriteLE(pBlob + 1, nUnits);
    WriteLE(pBlob + 5, nPacked);
    std::memcpy(pBlob + kPackedHeaderSize, aPacked.data(), aPacked.size());
    return pBlob;
}

// ---- CFilenameValueHandler

// Escapes 2 to 6 stand for these fields of the record.
CLibraryField* CFilenameValueHandler::GetRecordField(int nEscape) const
{
    // The order is tied to the escape numbers in stored names: escape 4 gives index 4 - 2 = 2, the
    // album. It must also match kEscapedFields, or the same escape would mean another field
    // depending on which lookup answers.
    static constexpr EWellKnownField kCachedFields[kFieldEscapes] = {eFieldName, eFieldArtist, eFieldAlbum, eFieldGenre,
                                                                     eFieldTrackNumber};
    // nEscape must be from 2 to 6; nothing here checks it before it indexes the arrays.
    const int nIndex = nEscape - kFirstFieldEscape;
    if (CLibraryField* pField = m_pDatabase->GetCachedField(kCachedFields[nIndex]))
        return pField;
    // The cached table is refreshed after the field set changes; until then look it up.
    return m_pDatabase->GetFieldArray()->FindField(kEscapedFields[nIndex]);
}

// True only when each escape can be resolved from plain stored values: one calculated field,
// album-info field or store not yet loaded is enough for false. A field that does not exist is no
// obstacle, since it appends nothing.
bool CFilenameValueHandler::ReadsWithoutLock() const
{
    for (int nEscape = kFirstFieldEscape; nEscape <= kTrackNumberEscape; ++nEscape) {
        CLibraryField* pField = GetRecordField(nEscape);
        const CDataHolder* pStore = pField ? pField->GetDataHolder() : nullptr;
        if (pField && (pField->m_bCalculated || pField->m_bAlbumInfo || (pStore && !pStore->IsLoaded())))
            return false;
    }
    return true;
}

void CFilenameValueHandler::AppendRecordValue(int nEscape, CMediaFile* pRecord, std::u16string& strOut)
{
    CLibraryField* pField = GetRecordField(nEscape);
    if (!pField)
        return;
    // The number is formatted with the same call as in EscapeText, so the digits taken out of a
    // name are the digits put back.
    if (nEscape == kEscapeTrackNumber) {
        strOut += IntToText(TrackNumberOf(pRecord, pField), 2).View();
        return;
    }
    CWString strValue;
    pRecord->GetFieldValue(pField, &strValue, nullptr, kValueStored);
    strOut += strValue.View();
}

void CFilenameValueHandler::GetText(const uint8_t* pBlob, CWString* pOut, CMediaFile* pRecord)
{
    // Looking for lost values costs a store lookup for each escaped field, so it is done only for
    // records flagged as damaged.
    const bool bDamaged = pRecord && (pRecord->GetStateFlags() & kStateDamagedName);
    GetTextMarkingLost(pBlob, pOut, pRecord, bDamaged ? GetLostFields(pBlob, pRecord) : 0);
}

// Bit n of the result stands for escape n + 2: bit 0 is the name, bit 4 the track number. Fields
// without a loaded store are not reported, because there a missing blob proves nothing.
unsigned CFilenameValueHandler::GetLostFields(const uint8_t* pBlob, CMediaFile* pRecord) const
{
    unsigned nLost = 0;
    const unsigned nEscaped = GetEscapedFields(pBlob);
    for (int nEscape = kFirstFieldEscape; nEscape <= kTrackNumberEscape; ++nEscape) {
        const unsigned nBit = 1u << (nEscape - kFirstFieldEscape);
        const CLibraryField* pField = (nEscaped & nBit) ? GetRecordField(nEscape) : nullptr;
        const CDataHolder* pStore = pField && !pField->m_bCalculated ? pField->GetLoadedDataHolder() : nullptr;
        // A name escapes only values that were there, so an escaped value gone was lost.
        if (pStore && pStore->IsLoaded() && !pStore->GetBlob(pRecord))
            nLost |= nBit;
    }
    return nLost;
}

// The same bits as GetLostFields, for the fields a name refers to. Null and blobs of other types
// give 0.
unsigned CFilenameValueHandler::GetEscapedFields(const uint8_t* pBlob)
{
    if (!pBlob || GetBlobHandler(pBlob) != eHandlerFilename)
        return 0;
    const std::string_view svBytes = Utf8Payload(pBlob);
    unsigned nFields = 0;
    for (size_t i = svBytes.find(char(kEscape)); i != std::string_view::npos; i = svBytes.find(char(kEscape), i)) {
        const int nEscape = i + 1 < svBytes.size() ? svBytes[i + 1] : 0;
        if (nEscape >= kFirstFieldEscape && nEscape <= kEscapeTrackNumber)
            nFields |= 1u << (nEscape - kFirstFieldEscape);
        // A doubled escape is skipped as a pair, so that its second byte does not start a new one:
        // 01 01 03 is a literal 0x01 followed by 0x03, not the artist. A stray escape is passed
        // alone, as in GetTextMarkingLost.
        i += nEscape >= kEscape && nEscape <= kEscapeTrackNumber ? 2 : 1;
    }
    return nFields;
}

void CFilenameValueHandler::GetTextMarkingLost(const uint8_t* pBlob, CWString* pOut, CMediaFile* pRecord,
                                               unsigned nLostFields)
{
    const std::string_view svBytes = Utf8Payload(pBlob);
    // Without a record there are no values to put in, so the escape bytes stay in the text as they
    // are.
    if (!pRecord || svBytes.find(char(kEscape)) == std::string_view::npos) {
        pOut->SetFromUtf8(svBytes.data(), static_cast<int>(svBytes.size()));
        return;
    }
    // The escapes stand for plain texts of the record. A name reached while another is being
    // decoded comes from a damaged store (a value that refers back to itself would recurse
    // without end): it reads as empty, and the rest of the library is unaffected.
    thread_local int t_nDepth = 0;
    if (t_nDepth > 0) {
        pOut->Empty();
        return;
    }
    ++t_nDepth;
    // Lowers the depth on each way out, exceptions included. If it stayed raised, all later names
    // with escapes would read as empty on this thread.
    struct SLeave {
        ~SLeave() { --t_nDepth; }
    } leave;
    // Decoded straight into one buffer: names are read for every file of a long list. The
    // byte 0x01 never occurs inside a multi-byte sequence, so the text splits at it.
    std::u16string strOut;
    strOut.reserve(svBytes.size() + 64);
    size_t nStart = 0;
    size_t i = 0;
    // Bytes from nStart to i are plain text not yet decoded. For "a", 01 03, "/b" the loop appends
    // "a" and then the artist, sets nStart to 3, and the call after the loop appends "/b".
    while (i < svBytes.size()) {
        if (svBytes[i] != kEscape) {
            ++i;
            continue;
        }
        AppendUtf8(strOut, svBytes.substr(nStart, i - nStart));
        const int nEscape = i + 1 < svBytes.size() ? svBytes[i + 1] : 0;
        if (nEscape == kEscape) {
            strOut += char16_t(kEscape);
            i += 2;
        } else if (nEscape >= 2 && nEscape <= kEscapeTrackNumber) {
            // A lost value is shown as a marker instead of being left out, so that the gap in the
            // name is visible.
            if (nLostFields & (1u << (nEscape - kFirstFieldEscape)))
                AppendLostValue(nEscape, strOut);
            else
                AppendRecordValue(nEscape, pRecord, strOut);
            i += 2;
        } else {
            ++i; // a stray escape is dropped; the byte after it reads as it is
        }
        nStart = i;
    }
    AppendUtf8(strOut, svBytes.substr(nStart));
    *pOut = CWString(std::u16string_view(strOut));
}

// Gives for example "<damaged album>" when the field is named "album", and "<damaged value>" when
// the field is not found.
void CFilenameValueHandler::AppendLostValue(int nEscape, std::u16string& strOut)
{
    const CLibraryField* pField = GetRecordField(nEscape);
    strOut += u"<damaged ";
    strOut += pField ? pField->m_strName.View() : std::u16string_view(u"value");
    strOut += u'>';
}

// Describes the folder part of a name without decoding it: the raw bytes up to and including the
// last '/', and the value blob of each field escaped in them. False means that the folder cannot
// be told from these, and the key may then be partly filled. The key points into the name blob and
// the stores, so it must not outlive them.
bool CFilenameValueHandler::GetFolderKey(const uint8_t* pBlob, CMediaFile* pRecord, SFolderKey& key) const
{
    // A damaged name reads its lost parts marked, which the values cannot tell.
    if (!pBlob || !pRecord || GetBlobHandler(pBlob) != eHandlerFilename ||
        (pRecord->GetStateFlags() & kStateDamagedName))
        return false;
    const std::string_view svBytes = Utf8Payload(pBlob);
    // One pass as GetText reads the bytes: the escapes before the last '/' and after it.
    size_t nFolderEnd = 0;
    // Escapes gather in the tail set, and a '/' moves them to the folder set. For 01 03 / 01 04 /
    // 01 06 the folder ends at byte 6, the folder set is artist and album (binary 110), and the
    // tail set is the track number.
    unsigned nFolderEscapes = 0;
    unsigned nTailEscapes = 0;
    for (size_t i = 0; i < svBytes.size();) {
        const char ch = svBytes[i];
        if (ch == '/') {
            nFolderEnd = ++i;
            nFolderEscapes |= nTailEscapes;
            nTailEscapes = 0;
        } else if (ch != char(kEscape)) {
            ++i;
        } else {
            const int nEscape = i + 1 < svBytes.size() ? svBytes[i + 1] : 0;
            if (nEscape >= 2 && nEscape <= kEscapeTrackNumber)
                nTailEscapes |= 1u << (nEscape - 2);
            i += nEscape >= kEscape && nEscape <= kEscapeTrackNumber ? 2 : 1;
        }
    }
    key.m_svBytes = svBytes.substr(0, nFolderEnd);
    for (int nEscape = 2; nEscape <= kEscapeTrackNumber; ++nEscape) {
        const unsigned nBit = 1u << (nEscape - 2);
        // Unused entries are cleared, so that keys reused or left uninitialised by the caller do
        // not differ by chance.
        key.m_apValues[nEscape - 2] = nullptr;
        if (!((nFolderEscapes | nTailEscapes) & nBit))
            continue;
        CLibraryField* pField = GetRecordField(nEscape);
        if (!pField)
            continue; // reads as nothing wherever it is
        // Such values do not come from a blob of this record, so a blob pointer would not stand
        // for what the name reads.
        if (pField->m_bCalculated || pField->m_bAlbumInfo)
            return false;
        const CDataHolder* pStore = pField->GetLoadedDataHolder();
        if (!pStore || !pStore->IsLoaded())
            return false;
        const uint8_t* pValue = pStore->GetBlob(pRecord);
        if (nFolderEscapes & nBit)
            key.m_apValues[nEscape - 2] = pValue;
        // A track number is digits; a text after the last '/' must not hold one.
        if ((nTailEscapes & nBit) && nEscape != kEscapeTrackNumber) {
            // A '/' inside a value after the last stored '/' would move the end of the folder in
            // the decoded name, for example a title "A/B". A record without a blob is judged by
            // the store's default text.
            if (!pValue) {
                if (pStore->GetDefaultText().Find(u'/') >= 0)
                    return false;
            } else if (GetBlobHandler(pValue) == eHandlerText) {
                if (Utf8Payload(pValue).find('/') != std::string_view::npos)
                    return false;
            } else if (GetBlobHandler(pValue) != eHandlerNumber) {
                // Packed texts and file names would have to be decoded to look for a '/', so they
                // are refused instead.
                return false;
            }
        }
    }
    return true;
}

void CFilenameValueHandler::GetFolderText(const SFolderKey& key, CMediaFile* pRecord, CWString* pOut)
{
    // The part alone reads as it does at the head of the whole name: it ends after a '/'.
    std::string strBlob;
    // Two bytes more than the key: the type byte in front and the terminator behind, which make
    // the folder part a complete file name blob.
    strBlob.reserve(key.m_svBytes.size() + 2);
    strBlob += char(eHandlerFilename);
    strBlob += key.m_svBytes;
    strBlob += '\0';
    GetText(reinterpret_cast<const uint8_t*>(strBlob.data()), pOut, pRecord);
}

const uint8_t* CFilenameValueHandler::Encode(const CWString& strText, CBlockAllocator& pool, CMediaFile* pRecord)
{
    if (!pRecord)
        return EncodeEscaped(EscapeText(strText, {}, 0), pool);
    // Four texts for escapes 2 to 5; the track number, escape 6, is passed on as a number because
    // it is matched by its formatted digits.
    CWString astrValues[kTrackNumberEscape - kFirstFieldEscape];
    for (int nEscape = kFirstFieldEscape; nEscape < kTrackNumberEscape; ++nEscape) {
        if (CLibraryField* pField = GetRecordField(nEscape))
            pRecord->GetFieldValue(pField, &astrValues[nEscape - kFirstFieldEscape], nullptr, kValueStored);
    }
    // Stays 0 when there is no track field, and EscapeText then makes no track escape.
    double dTrack = 0;
    if (CLibraryField* pTrack = GetRecordField(kTrackNumberEscape))
        pRecord->GetFieldValue(pTrack, nullptr, &dTrack, kValueStored);
    return EncodeEscaped(EscapeText(strText, astrValues, dTrack), pool);
}

// With name "Hey", artist "Ann" and track 12, "/m/Ann/12 Hey.ogg" becomes "/m/", 01 03, "/", 01
// 06, " ", 01 02, ".ogg". The index in aFieldValues plus 2 is the escape, so the values must come
// in the order of GetRecordField.
CWString CFilenameValueHandler::EscapeText(const CWString& strText, std::span<const CWString> aFieldValues,
                                           double dTrack)
{
    CWString strEscaped = strText;
    // Must come before the other replacements: done later, it would double the escapes they put
    // in.
    strEscaped.Replace(u"\x01", u"\x01\x01");
    for (size_t i = 0; i < aFieldValues.size(); ++i) {
        const CWString& strValue = aFieldValues[i];
        // A value holding escape units could match across an escape and read back wrong.
        if (strValue.IsEmpty() || HasEscapeUnits(strValue.View()))
            continue;
        const char16_t achEscape[] = {kEscape, char16_t(kFirstFieldEscape + int(i))};
        strEscaped.Replace(strValue.View(), std::u16string_view(achEscape, 2));
    }
    const char16_t achEscape[] = {kEscape, char16_t(kEscapeTrackNumber)};
    const int nTrack = FitsInt32(dTrack) ? int(dTrack) : 0;
    // Comes last, so digits inside a field value go with that value: with name "Route 12" and
    // track 12, "12 Route 12.ogg" becomes 01 06, " ", 01 02, ".ogg". Zero and negative numbers are
    // not escaped.
    if (nTrack > 0)
        strEscaped.Replace(IntToText(nTrack, 2).View(), std::u16string_view(achEscape, 2));
    return strEscaped;
}

// Expects a text that went through EscapeText; a bare 0x01 in it would be read as the start of an
// escape.
const uint8_t* CFilenameValueHandler::EncodeEscaped(const CWString& strEscaped, CBlockAllocator& pool)
{
    return EncodeUtf8Blob(eHandlerFilename, strEscaped.View(), pool);
}

// ---- CValueHandlerSet

CValueHandlerSet::CValueHandlerSet(HVDB* pDatabase)
{
    // The handler type is the index, so the type found in a blob leads straight to the handler
    // that reads it. Only file names need the database, to find the fields behind their escapes.
    m_apHandlers[eHandlerText] = std::make_unique<CTextValueHandler>();
    m_apHandlers[eHandlerNumber] = std::make_unique<CNumberValueHandler>();
    m_apHandlers[eHandlerPackedText] = std::make_unique<CPackedTextValueHandler>();
    m_apHandlers[eHandlerFilename] = std::make_unique<CFilenameValueHandler>(pDatabase);
}

CValueHandlerSet::~CValueHandlerSet() = default;

const uint8_t* CValueHandlerSet::Encode(int nHandler, const CWString& strText, CBlockAllocator& pool,
                                        CMediaFile* pRecord)
{
    // Null means that the handler could not encode the text. The blob returned may then be a plain
    // text one, so it has to be read by the type in its first byte and not by nHandler.
    if (const uint8_t* pBlob = Get(nHandler).Encode(strText, pool, pRecord))
        return pBlob;
    return Get(eHandlerText).Encode(strText, pool, pRecord);
}
