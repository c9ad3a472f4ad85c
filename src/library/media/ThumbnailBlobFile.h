#pragma once
// CThumbnailBlobFile: one append-only file of thumbnail records, one per size kind.
//   header  "TDH1", int32 version 5, int64 end of the used area (16 in a new file)
//   record  "TIH1", int32 length, uint64 CRC-64 of the data, the data (a JPEG)
// A file record points at its record through a 64-bit offset field ("Thumbnail Offset
// Small" ...). The file is preallocated in steps of 8 MiB; equal images are stored once
// (reuse by CRC-64); records no file points at stay until a compaction rewrites the file.
// CThumbnailBlobCache reads the records of a file list into memory ahead of display.
//
// Rulings (the stored format is unchanged by them):
// - A record is used only after it was checked: it lies inside the used area, its length is
//   positive and fits, and its data has the CRC-64 its header names. Anything else reads as
//   missing, without allocating the length it claims.
// - An append whose record could not be written in full leaves the header as it was, so the
//   used area never covers bytes that were not written.
//
// Thread: any. Every access to the file holds the blob lock; the preload cache has its own
// lock, taken after the blob lock (never the other way round).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

#include "core/ScopedLock.h"
#include "core/WString.h"
#include "library/Forward.h"
#include "system/threads/Thread.h"

inline constexpr int32_t kThumbnailBlobVersion = 5;
inline constexpr int64_t kThumbnailBlobHeaderSize = 16;
inline constexpr int64_t kThumbnailRecordHeaderSize = 16;
inline constexpr int64_t kThumbnailBlobGrowth = 8 * 1024 * 1024;

// The preload thread of one blob file: a map from record offset to the record's bytes.
class CThumbnailBlobCache final : public CThread {
public:
    CThumbnailBlobCache(HVDB* pDatabase, CThumbnailBlobFile* pOwner);
    ~CThumbnailBlobCache() override;

    // Queues the list's files and starts the thread at the lowest priority; false (nothing
    // queued) while the thread still runs.
    bool Preload(const CMediaInfoArray& files);
    // True when the offset has an entry; its bytes (none after a failed read) are appended.
    bool Lookup(int64_t nOffset, std::vector<uint8_t>& aOut);
    // Stops the thread (up to 5 s), then empties the map, the pending list and the total.
    void Clear();
    int64_t GetByteTotal() const;

protected:
    int Thread() override;

private:
    struct CImpl;
    std::unique_ptr<CImpl> m_spImpl;
};

class CThumbnailBlobFile {
public:
    // Stores the settings, builds the preload cache and opens (or creates) the file.
    CThumbnailBlobFile(const CWString& strPath, const CWString& strOffsetField, HVDB* pDatabase, bool bResetOnBadHeader,
                       int nWidth, int nHeight);
    ~CThumbnailBlobFile();
    CThumbnailBlobFile(const CThumbnailBlobFile&) = delete;
    CThumbnailBlobFile& operator=(const CThumbnailBlobFile&) = delete;

    // True when the file is open (opened read-only when it cannot be written). A missing or
    // foreign file (another signature or version) is made anew; with the reset flag every
    // library file then loses its thumbnails.
    bool Open();
    // The offset of the record that holds these bytes; 0 when nothing was stored (party
    // mode, read-only, a failed write). bReuse returns an equal record's offset.
    [[nodiscard]] int64_t Append(const void* pData, size_t nLength, bool bReuse);
    // The record's data (the preload cache first with bUseCache); false when there is none.
    bool Read(int64_t nOffset, bool bUseCache, std::vector<uint8_t>& aOut);
    // A record with that CRC-64, or 0. The first call scans the file, building the index and
    // deciding whether a compaction is wanted.
    int64_t FindByHash(uint64_t nCrc);
    // Rewrites the file with the records that files point at, when the last scan asked for
    // it; true when the file was rewritten.
    bool Compact(HVDB* pDatabase);
    // Deletes the file (not in party mode, not read-only); true when it is gone.
    bool Erase();
    void Close();

    // The file's offset into this blob file (0 while its thumbnails are not current).
    int64_t GetFileOffset(CMediaFile* pFile);

    const CWString& GetPath() const { return m_strPath; }
    const CWString& GetOffsetFieldName() const { return m_strOffsetField; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    HVDB* GetDatabase() const { return m_pDatabase; }
    CThumbnailBlobCache& GetCache() { return *m_spCache; }
    bool IsCompactionWanted() const;
    bool IsReadOnly() const;
    // The physical length and the end of the used area; -1 when the file is closed.
    int64_t GetFileLength();
    int64_t GetUsedEnd();

private:
    struct CImpl;
    friend class CThumbnailBlobCache;

    // The *Locked members run under the blob lock. bReset is set when a bad file was made
    // anew and the library's thumbnails must go; the caller resets them after unlocking, so
    // the blob lock is never held while the database lock is taken.
    bool OpenLocked(bool& bReset);
    int64_t AppendLocked(const void* pData, size_t nLength, uint64_t nCrc,
                         const std::unordered_set<int64_t>* pReferenced, bool& bReset);
    bool ReadRecordLocked(int64_t nOffset, std::vector<uint8_t>& aOut);
    int64_t FindByHashLocked(uint64_t nCrc, const std::unordered_set<int64_t>* pReferenced);
    void BuildIndexLocked(const std::unordered_set<int64_t>* pReferenced);
    bool ReadUsedEndLocked(int64_t& nEnd);
    bool CompactLocked(HVDB* pDatabase, bool& bReset);
    void CloseLocked();
    void ResetLibraryThumbnails();
    // The offsets the library's files hold in this kind's field (taken under the database lock).
    std::unordered_set<int64_t> CollectReferencedOffsets();
    // The preload thread's read: waits for the blob lock only while bStop stays clear; false
    // when it was stopped or the file is closed (nothing to cache then).
    bool ReadForPreload(int64_t nOffset, std::vector<uint8_t>& aOut, const CThread& stopper);

    CWString m_strPath;
    CWString m_strOffsetField;
    HVDB* m_pDatabase;
    bool m_bResetOnBadHeader;
    int m_nWidth;
    int m_nHeight;
    CCriticalSection m_csBlob;
    std::unique_ptr<CImpl> m_spImpl;
    std::unique_ptr<CThumbnailBlobCache> m_spCache;
};
