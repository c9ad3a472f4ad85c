#pragma once
// The value handlers of the column stores. A value blob is a byte string whose first byte's
// low four bits name the handler that owns it: 0 text (per-unit UTF-8 and a 0 byte), 1 number
// (compact forms by size), 2 packed text (zlib, for texts of 512 units and more), 3 file name
// (escaped against the record's own Name, Artist, Album, Genre and Track #). Numbers in blobs
// are little-endian. Blobs live in a value pool and never change once made.
// CValueHandlerSet owns one handler of each kind: a store has one, and a caller that decodes a
// value snapshot may make its own.
// Thread: handlers keep no state of their own; encoding or decoding a file name with a record
// reads the record's values, which needs the database lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/BlockAllocator.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "system/modules/FieldNames.h"

enum EValueHandler : int {
    eHandlerText = 0,
    eHandlerNumber = 1,
    eHandlerPackedText = 2,
    eHandlerFilename = 3,
    eHandlerCount = 4,
};

// The handler number of a blob (its first byte's low four bits); 4 and above name none.
inline int GetBlobHandler(const uint8_t* pBlob)
{
    return pBlob[0] & 0x0F;
}

// The blob's length, first byte included, read from the blob alone; 0 when the blob names no
// handler or does not end within nAvailable bytes (data read from a file).
size_t GetBlobSize(const uint8_t* pBlob, size_t nAvailable = SIZE_MAX);

class CValueHandler {
public:
    virtual ~CValueHandler() = default;

    // The base reads the text form as a number.
    virtual void GetNumber(const uint8_t* pBlob, double* pOut, CMediaFile* pRecord);
    virtual void GetText(const uint8_t* pBlob, CWString* pOut, CMediaFile* pRecord) = 0;
    // A new blob for the text, carved from the pool; null when the text cannot take this form.
    // Throws std::bad_alloc without memory.
    virtual const uint8_t* Encode(const CWString& strText, CBlockAllocator& pool, CMediaFile* pRecord) = 0;
    size_t GetSize(const uint8_t* pBlob) const { return GetBlobSize(pBlob); }
    // A copy of a blob read from a store file of that version; the base copies it as it is.
    virtual const uint8_t* Adopt(const uint8_t* pBlob, CBlockAllocator& pool, int nStoreVersion);
    virtual void Write(CMediaFileIOSave& stream, const uint8_t* pBlob);

protected:
    static uint8_t* Allocate(CBlockAllocator& pool, size_t nBytes);
};

class CTextValueHandler final : public CValueHandler {
public:
    void GetText(const uint8_t* pBlob, CWString* pOut, CMediaFile* pRecord) override;
    const uint8_t* Encode(const CWString& strText, CBlockAllocator& pool, CMediaFile* pRecord) override;
};

class CNumberValueHandler final : public CValueHandler {
public:
    void GetNumber(const uint8_t* pBlob, double* pOut, CMediaFile* pRecord) override;
    void GetText(const uint8_t* pBlob, CWString* pOut, CMediaFile* pRecord) override;
    const uint8_t* Encode(const CWString& strText, CBlockAllocator& pool, CMediaFile* pRecord) override;
    // Stores of version 2 and older hold every number as a 64-bit float: those are re-encoded.
    const uint8_t* Adopt(const uint8_t* pBlob, CBlockAllocator& pool, int nStoreVersion) override;

    // The smallest form that gives the number back.
    static const uint8_t* EncodeNumber(double dValue, CBlockAllocator& pool);
    static double ReadNumber(const uint8_t* pBlob);
};

class CPackedTextValueHandler final : public CValueHandler {
public:
    // An empty text when the packed bytes do not unpack.
    void GetText(const uint8_t* pBlob, CWString* pOut, CMediaFile* pRecord) override;
    // Null when packing fails.
    const uint8_t* Encode(const CWString& strText, CBlockAllocator& pool, CMediaFile* pRecord) override;
};

class CFilenameValueHandler final : public CValueHandler {
public:
    explicit CFilenameValueHandler(HVDB* pDatabase) : m_pDatabase(pDatabase) {}

    // A stored name escapes the record's own values: U+0001 followed by 2 (Name), 3 (Artist),
    // 4 (Album), 5 (Genre) or 6 (Track #); U+0001 twice stands for U+0001 itself.
    static constexpr char16_t kEscape = 1;
    static constexpr int kFirstFieldEscape = 2;
    static constexpr int kTrackNumberEscape = 6;
    static constexpr int kFieldEscapes = kTrackNumberEscape - kFirstFieldEscape + 1;
    // The fields the escapes stand for, from kFirstFieldEscape on.
    static constexpr const char16_t* kEscapedFields[kFieldEscapes] = {kFieldName, kFieldArtist, kFieldAlbum,
                                                                      kFieldGenre, kFieldTrackNumber};

    // Without a record, the escape unit U+0001 reads as an ordinary character. A record marked
    // kStateDamagedName reads "<damaged Album>" for each escaped value it lacks (GetLostFields),
    // instead of leaving the part out.
    void GetText(const uint8_t* pBlob, CWString* pOut, CMediaFile* pRecord) override;
    // The fields (bit nEscape - 2) whose values a file-name blob escapes; 0 for other blobs.
    static unsigned GetEscapedFields(const uint8_t* pBlob);
    // The escaped fields (bits as above) whose loaded stores hold no value of the record.
    unsigned GetLostFields(const uint8_t* pBlob, CMediaFile* pRecord) const;
    const uint8_t* Encode(const CWString& strText, CBlockAllocator& pool, CMediaFile* pRecord) override;
    // The stored text of a name whose record holds the values given (by escape from
    // kFirstFieldEscape to the genre; empty: none) and the track number dTrack (0: none).
    static CWString EscapeText(const CWString& strText, std::span<const CWString> aFieldValues, double dTrack);
    // The file-name blob of a text EscapeText gave.
    static const uint8_t* EncodeEscaped(const CWString& strEscaped, CBlockAllocator& pool);

    // The folder part of a name (its text through the last '/') told without decoding it:
    // the part's stored bytes (which live as long as the blob) and the record's blobs of the
    // values its escapes stand for (null where unused or without a value). Equal keys read as
    // equal texts, so files of one folder are told apart by comparing keys.
    struct SFolderKey {
        std::string_view m_svBytes;
        const uint8_t* m_apValues[kFieldEscapes] = {};
    };
    // False when the part cannot be told so: the blob is not a file-name blob, an escaped
    // field is calculated or its store is not loaded, or a value escaped after the last '/'
    // may hold a '/' itself.
    bool GetFolderKey(const uint8_t* pBlob, CMediaFile* pRecord, SFolderKey& key) const;
    // The text of a key's folder part, read against the record the key was made for.
    void GetFolderText(const SFolderKey& key, CMediaFile* pRecord, CWString* pOut);
    // The library's field an escape stands for; null when the library has none.
    CLibraryField* GetRecordField(int nEscape) const;
    // True when the values that names escape are stored values of loaded stores, whose reading
    // takes no lock: threads working for the holder of the database lock may then read names.
    bool ReadsWithoutLock() const;

private:
    void AppendRecordValue(int nEscape, CMediaFile* pRecord, std::u16string& strOut);
    void AppendLostValue(int nEscape, std::u16string& strOut);
    void GetTextMarkingLost(const uint8_t* pBlob, CWString* pOut, CMediaFile* pRecord, unsigned nLostFields);

    HVDB* m_pDatabase;
};

class CValueHandlerSet {
public:
    explicit CValueHandlerSet(HVDB* pDatabase);
    ~CValueHandlerSet();
    CValueHandlerSet(const CValueHandlerSet&) = delete;
    CValueHandlerSet& operator=(const CValueHandlerSet&) = delete;

    CValueHandler& Get(int nHandler) { return *m_apHandlers[nHandler]; }
    CValueHandler& ForBlob(const uint8_t* pBlob) { return Get(GetBlobHandler(pBlob)); }

    void GetText(const uint8_t* pBlob, CWString* pOut, CMediaFile* pRecord)
    {
        ForBlob(pBlob).GetText(pBlob, pOut, pRecord);
    }
    void GetNumber(const uint8_t* pBlob, double* pOut, CMediaFile* pRecord)
    {
        ForBlob(pBlob).GetNumber(pBlob, pOut, pRecord);
    }
    // The handler's blob; a text that cannot be packed becomes a plain text blob.
    const uint8_t* Encode(int nHandler, const CWString& strText, CBlockAllocator& pool, CMediaFile* pRecord);

private:
    std::unique_ptr<CValueHandler> m_apHandlers[eHandlerCount];
};
