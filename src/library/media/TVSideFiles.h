#pragma once
// Side files of television recordings.
// - The recording header of a "zkv" recording: "ZKVS", int32 version 1, 32 bytes the
//   television code gives meaning to, then four text items. The header keeps the file open,
//   positioned after the header, for the recording that follows it.
// - The text list of a "zks" recording (the recording's name with the last character of its
//   extension replaced by "r"): two int32 values written back as loaded, an int32 count and
//   that many text items. A new list starts with "ZKVR" and version 1: the "K" of the
//   recording types and their header, chosen once for every side file.
// A text item is a uint16 little-endian byte count n = 2 * characters + 2, then n bytes of
// UTF-16LE text with the terminating zero, so a text holds at most 32,766 characters.
// Thread: one object belongs to one thread.

#include <cstdint>
#include <memory>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "system/Forward.h"

inline constexpr int kTVMaxTextLength = 32766;

// False at a short read or a damaged count (odd or below 2).
[[nodiscard]] bool ReadTVTextItem(CDiskFile& file, CWString& strText);
// False for a text above kTVMaxTextLength characters (nothing is written) or a short write.
[[nodiscard]] bool WriteTVTextItem(CDiskFile& file, const CWString& strText);

class CTVRecordingHeader {
public:
    static constexpr int c_nFixedSize = 40;
    static constexpr int c_nTextCount = 4;

    CTVRecordingHeader();
    ~CTVRecordingHeader();
    CTVRecordingHeader(const CTVRecordingHeader&) = delete;
    CTVRecordingHeader& operator=(const CTVRecordingHeader&) = delete;

    // "ZKVS", version 1, zero bytes, four empty texts; closes the file.
    void Reset();
    // True when the 40 bytes and all four texts were read; magic and version are not tested.
    [[nodiscard]] bool Read(const CWString& strPath);

    // Texts 0..3 (empty out of range).
    CWString GetText(int nIndex) const;
    const uint8_t* GetFixedPart() const { return m_abFixed; }
    // The open recording, positioned after the header; null before a successful Read.
    CDiskFile* GetFile() const { return m_spFile.get(); }

private:
    uint8_t m_abFixed[c_nFixedSize] = {};
    CWString m_astrTexts[c_nTextCount];
    std::unique_ptr<CDiskFile> m_spFile;
};

class CTVRecordingIndex {
public:
    static constexpr int c_nHeaderSize = 12;

    // The list that belongs to the "zks" recording.
    explicit CTVRecordingIndex(const CWString& strRecordingPath);
    ~CTVRecordingIndex();
    CTVRecordingIndex(const CTVRecordingIndex&) = delete;
    CTVRecordingIndex& operator=(const CTVRecordingIndex&) = delete;

    // The recording's name with the last character of its extension replaced by "r"; empty
    // when the name has no extension.
    static CWString GetListPath(const CWString& strRecordingPath);

    // A new list: "ZKVR", version 1, no texts.
    void Reset();
    // True when the header and every text were read; the texts read before a failure stay.
    [[nodiscard]] bool Load();
    // Writes the header as loaded with the count of the texts, then the texts, through a
    // temporary file: a failed save leaves the old file as it was.
    [[nodiscard]] bool Save();

    const CWString& GetPath() const { return m_strPath; }
    bool IsLoaded() const { return m_bLoaded; }
    CWStringArray& GetTexts() { return m_aTexts; }
    const CWStringArray& GetTexts() const { return m_aTexts; }
    int GetCount() const;
    void SetCount(int nCount);

private:
    CWString m_strPath;
    uint8_t m_abHeader[c_nHeaderSize] = {};
    CWStringArray m_aTexts;
    bool m_bLoaded = false;
};
