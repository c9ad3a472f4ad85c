/*
 * Reads and writes the binary files that accompany television recordings: a fixed-size header
 * followed by length-prefixed UTF-16LE texts. Both classes use the same pair of item functions, so
 * the byte count and the terminator are handled in one place. The header class reads and then
 * hands on its open file, so the caller continues behind the fourth text. The list class is
 * loaded, edited in memory and saved whole, with the count rebuilt from the texts and the old list
 * replaced from a temporary file.
 */
#include "library/media/TVSideFiles.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/LittleEndian.h"
#include "system/files/DiskFile.h"
#include "system/files/FileCopy.h"

namespace {

constexpr uint8_t kRecordingMagic[4] = {'Z', 'K', 'V', 'S'};
constexpr uint8_t kListMagic[4] = {'Z', 'K', 'V', 'R'};
constexpr int kRecordingVersion = 1;
constexpr int kCountOffset = 8;

// Readers let the recorder go on writing: no lock is taken against it.
std::unique_ptr<CDiskFile> OpenForReading(const CWString& strPath)
{
    auto spFile = std::make_unique<CDiskFile>();
    if (!spFile->Open(strPath, eDiskFileRead, eDiskFileShareRead | eDiskFileShareWrite | eDiskFileShareDelete,
                      eDiskFileOpenExisting))
        return nullptr;
    return spFile;
}

// Treats a partial read like a failed one, so callers do not go on with a half-filled buffer.
bool ReadExactly(CDiskFile& file, void* pBuffer, DWORD nBytes)
{
    return file.Read(pBuffer, nBytes) == nBytes;
}

} // namespace

bool ReadTVTextItem(CDiskFile& file, CWString& strText)
{
    uint8_t abCount[2];
    if (!ReadExactly(file, abCount, sizeof abCount))
        return false;
    const int nBytes = ReadLE<uint16_t>(abCount);
    // An empty text is stored with count 2, its terminator, and "AB" with 6; an odd count would
    // split a UTF-16 unit.
    if (nBytes < 2 || nBytes % 2 != 0)
        return false;
    // The count is 16 bits wide, so a damaged one asks for less than 64 KB here.
    std::vector<uint8_t> abText(size_t(nBytes), 0);
    if (!ReadExactly(file, abText.data(), DWORD(nBytes)))
        return false;
    // The text ends at its first zero: the stored terminator, or an earlier one.
    strText = CWString(std::u16string_view(Utf16FromLEBytes(abText.data(), abText.size()).c_str()));
    return true;
}

bool WriteTVTextItem(CDiskFile& file, const CWString& strText)
{
    const int nLength = strText.GetLength();
    if (nLength > kTVMaxTextLength)
        return false;
    // "abc" gives 8 bytes of text and a 10-byte item; the terminator comes from the zero fill. At
    // the limit 2 * 32766 + 2 = 65534 still fits the uint16, while one more character would make
    // 65536 and wrap to 0.
    const int nBytes = 2 * nLength + 2;
    std::vector<uint8_t> abItem(size_t(nBytes) + 2, 0);
    WriteLE(abItem.data(), static_cast<uint16_t>(nBytes));
    for (int i = 0; i < nLength; ++i)
        WriteLE(abItem.data() + 2 + 2 * i, strText[i]);
    return file.Write(abItem.data(), DWORD(abItem.size())) == abItem.size();
}

// ---- Recording header

CTVRecordingHeader::CTVRecordingHeader()
{
    Reset();
}

CTVRecordingHeader::~CTVRecordingHeader() = default;

void CTVRecordingHeader::Reset()
{
    m_spFile.reset();
    std::memset(m_abFixed, 0, sizeof m_abFixed);
    std::memcpy(m_abFixed, kRecordingMagic, sizeof kRecordingMagic);
    WriteLE<int32_t>(m_abFixed + 4, kRecordingVersion);
    for (CWString& strText : m_astrTexts)
        strText.Empty();
}

bool CTVRecordingHeader::Read(const CWString& strPath)
{
    Reset();
    std::unique_ptr<CDiskFile> spFile = OpenForReading(strPath);
    if (!spFile || !ReadExactly(*spFile, m_abFixed, sizeof m_abFixed))
        return false;
    for (CWString& strText : m_astrTexts) {
        if (!ReadTVTextItem(*spFile, strText))
            return false;
    }
    // Kept only after the fourth text was read: a failed call leaves GetFile null, though the
    // fixed bytes and some texts may already be filled.
    m_spFile = std::move(spFile);
    return true;
}

CWString CTVRecordingHeader::GetText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= c_nTextCount)
        return CWString();
    return m_astrTexts[nIndex];
}

// ---- Text list

CTVRecordingIndex::CTVRecordingIndex(const CWString& strRecordingPath) : m_strPath(GetListPath(strRecordingPath))
{
}

CTVRecordingIndex::~CTVRecordingIndex() = default;

CWString CTVRecordingIndex::GetListPath(const CWString& strRecordingPath)
{
    const int nDot = strRecordingPath.ReverseFind(u'.');
    const int nSlash = strRecordingPath.ReverseFind(u'/');
    // A dot before the last slash belongs to a folder, and a dot at the end leaves no character to
    // replace. "/tv/show.zks" gives "/tv/show.zkr"; "/tv.old/show" gives an empty path.
    if (nDot < 0 || nDot < nSlash || nDot == strRecordingPath.GetLength() - 1)
        return CWString();
    return strRecordingPath.Left(strRecordingPath.GetLength() - 1) + u'r';
}

void CTVRecordingIndex::Reset()
{
    std::memcpy(m_abHeader, kListMagic, sizeof kListMagic);
    WriteLE<int32_t>(m_abHeader + 4, kRecordingVersion);
    SetCount(0);
    m_aTexts.RemoveAll();
    m_bLoaded = true;
}

int CTVRecordingIndex::GetCount() const
{
    return ReadLE<int32_t>(m_abHeader + kCountOffset);
}

void CTVRecordingIndex::SetCount(int nCount)
{
    WriteLE<int32_t>(m_abHeader + kCountOffset, nCount);
}

bool CTVRecordingIndex::Load()
{
    m_aTexts.RemoveAll();
    // Set before the attempt, so IsLoaded tells that a load was tried and not that it succeeded.
    m_bLoaded = true;
    std::unique_ptr<CDiskFile> spFile = m_strPath.IsEmpty() ? nullptr : OpenForReading(m_strPath);
    if (!spFile || !ReadExactly(*spFile, m_abHeader, sizeof m_abHeader))
        return false;
    const int nCount = GetCount();
    if (nCount < 0)
        return false;
    // Nothing is reserved by the count: a damaged one ends at the first item the file lacks.
    for (int i = 0; i < nCount; ++i) {
        CWString strText;
        if (!ReadTVTextItem(*spFile, strText))
            return false;
        m_aTexts.Add(strText);
    }
    return true;
}

bool CTVRecordingIndex::Save()
{
    if (m_strPath.IsEmpty())
        return false;
    // Tested before the temporary file is created, so a text that is too long fails the save
    // without touching the disk.
    for (int i = 0; i < m_aTexts.GetCount(); ++i) {
        if (m_aTexts[i].GetLength() > kTVMaxTextLength)
            return false;
    }
    // A count that disagreed with the texts would make the file unreadable past the list.
    SetCount(m_aTexts.GetCount());
    const CWString strTemp = m_strPath + u".tmp";
    CDiskFile file;
    if (!file.Open(strTemp, eDiskFileWrite, 0, eDiskFileCreateAlways))
        return false;
    bool bWritten = file.Write(m_abHeader, sizeof m_abHeader) == sizeof m_abHeader;
    for (int i = 0; bWritten && i < m_aTexts.GetCount(); ++i)
        bWritten = WriteTVTextItem(file, m_aTexts[i]);
    file.Close();
    if (!bWritten) {
        std::error_code error;
        // The error_code overload does not throw for a failed removal; the save is reported as
        // failed either way.
        std::filesystem::remove(std::filesystem::path(strTemp.ToUtf8()), error);
        return false;
    }
    return ReplaceFileSafely(m_strPath, strTemp, c_nHeaderSize) != 0;
}
