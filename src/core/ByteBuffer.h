#pragma once
// CByteBuffer: a growable block of bytes {data, length, capacity}, with loading a whole
// file (or a URL, through the core hooks) and saving without ever leaving a half-written
// file. Thread: the owner's.

#include <cstddef>
#include <cstdint>

#include "core/Forward.h"
#include "core/Result.h"

class CByteBuffer {
public:
    CByteBuffer() = default;
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;
    CByteBuffer(CByteBuffer&& other) noexcept;
    CByteBuffer& operator=(CByteBuffer&& other) noexcept;
    ~CByteBuffer();

    uint8_t* GetData() { return m_pData; }
    const uint8_t* GetData() const { return m_pData; }
    size_t GetLength() const { return m_nLength; }
    size_t GetCapacity() const { return m_nCapacity; }
    bool IsEmpty() const { return m_nLength == 0; }

    // Frees the bytes: length and capacity 0.
    void Clear();

    // Makes the length n; bytes added are zero. False without memory (nothing changes).
    [[nodiscard]] bool SetLength(size_t n);

    // Appends nCount bytes, copied from pBytes when given, else zero when bZero is set
    // (left for the caller to fill otherwise). When the capacity is short it becomes the
    // larger of the size needed and the old capacity plus nStep. Returns the first
    // appended byte, null without memory (nothing changes).
    uint8_t* Append(size_t nStep, const void* pBytes, size_t nCount, bool bZero = false);

    // The position of the first occurrence of the pattern at or after nStart, else -1.
    // An empty pattern is found at nStart when nStart <= length.
    int64_t Find(const void* pPattern, size_t nPatternLength, size_t nStart = 0) const;

    // Replaces the contents by the bytes of a Base64 text (standard alphabet); on an error
    // the buffer is left as it was.
    [[nodiscard]] CResult<void> DecodeBase64(const CWString& strText);

    // Reads a whole local file, or a URL ("://") through the core hooks, in place of the
    // contents. True when everything was read; on failure the buffer is empty.
    [[nodiscard]] bool LoadFromFileOrUrl(const CWString& strPathOrUrl);

    // Writes the bytes to a temporary file in the same folder, then renames it over the
    // target, so the target is either the old file or the whole new one.
    [[nodiscard]] CResult<void> SaveToFile(const CWString& strPath) const;

private:
    void Swap(CByteBuffer& other) noexcept;
    bool Grow(size_t nCapacity);

    uint8_t* m_pData = nullptr;
    size_t m_nLength = 0;
    size_t m_nCapacity = 0;
};
