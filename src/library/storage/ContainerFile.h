#pragma once
// The container files every library file is written in: "ZND-" with a four-digit version
// (written 0018), an int32 header word, then the owner's stream of primitives. The writer
// writes a temporary file beside the target and puts it in place only when the whole file
// was written; the reader checks the signature and version and reads old encodings too.
// Every failure throws CFileException, which carries no detail; the owner catches it around
// its whole load or save. A string longer than a reader accepts (kMaxContainerString units,
// or bytes for UTF-8) is refused by the writer too, so a save never writes a file that cannot
// be read back; the old file then stays. A reader refuses negative counts too, and caps
// decimal-length strings the same way. Texts end at their first zero unit, both ways.
// Thread: one thread per stream object.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/FileDescriptor.h"
#include "core/WString.h"

class CFileException {};

inline constexpr int kContainerVersion = 18;
inline constexpr int kMaxContainerString = 1048576;
inline constexpr size_t kContainerBufferSize = 65536;

// A container file written whole beside its target and not yet in its place: Commit puts it
// on disk and renames it over the target; dropped uncommitted, it is deleted and the target
// stays as it was. Thread: one at a time; Commit may run on another thread than the writing.
class CWrittenContainer {
public:
    CWrittenContainer() = default;
    CWrittenContainer(CFileDescriptor file, CWString strTempName, CWString strTarget);
    ~CWrittenContainer();
    CWrittenContainer(CWrittenContainer&& other) noexcept;
    CWrittenContainer& operator=(CWrittenContainer&& other) noexcept;
    CWrittenContainer(const CWrittenContainer&) = delete;
    CWrittenContainer& operator=(const CWrittenContainer&) = delete;

    const CWString& GetTarget() const { return m_strTarget; }
    const CWString& GetTempName() const { return m_strTempName; }
    // Whether there is a file to put in place.
    bool IsWritten() const { return m_strTempName.IsNotEmpty(); }
    // True when the target was replaced; on false the old target is intact.
    [[nodiscard]] bool Commit();
    // Commit in two steps, for a group put in place as one. Sync puts the file on disk and
    // closes it (false: the file is gone); PutInPlace then renames it over the target.
    [[nodiscard]] bool Sync();
    [[nodiscard]] bool PutInPlace();
    // Deletes the written file; the target stays as it was.
    void Discard();
    // The whole file written, to be put in place later; throws when the last write fails.
    [[nodiscard]] CWrittenContainer Finish();

private:
    CFileDescriptor m_file;
    CWString m_strTempName;
    CWString m_strTarget;
};

// Whether a file name is one a save's temporary file takes beside a library file:
// "<file>.zrd.tmp", or "<file>.zrd (N).tmp" when that name was taken.
bool IsSaveTempFileName(std::u16string_view svName);
// The library file a save's temporary file is written for ("<file>.zrd"); empty for a name
// that is not one.
std::u16string_view SaveTempFileTarget(std::u16string_view svName);
// Removes the temporary files that saves ended before their time (a killed process) left
// directly in the folder; the number removed. Only for a folder no other save is writing in.
int RemoveUnfinishedSaveFiles(const CWString& strFolder);

class CMediaFileIOSave {
public:
    CMediaFileIOSave();
    ~CMediaFileIOSave();
    CMediaFileIOSave(const CMediaFileIOSave&) = delete;
    CMediaFileIOSave& operator=(const CMediaFileIOSave&) = delete;

    void Load(const CWString& strName);
    void WriteBytes(const void* pData, size_t nBytes);
    void WriteInt(int32_t nValue);
    void WriteString(std::u16string_view sv);
    void WriteUtf8String(std::u16string_view sv);
    void Flush();
    // True when the target was replaced; on false the old target is intact.
    [[nodiscard]] bool Commit();
    // The whole file written, to be put in place later; throws when the last write fails.
    [[nodiscard]] CWrittenContainer Finish();

    // Private members are the implementation's; see ContainerFile.cpp.

private:
    size_t GetFreeSpace() const { return m_nCapacity - m_nUsed; }
    void WriteToFile(const void* pData, size_t nBytes);
    void CloseAndDiscard();

    std::unique_ptr<uint8_t[]> m_spBuffer;
    size_t m_nCapacity = 0;
    size_t m_nUsed = 0;
    CFileDescriptor m_file;
    CWString m_strTarget;
    CWString m_strTempName;
};

class CMediaFileIOLoad {
public:
    CMediaFileIOLoad();
    ~CMediaFileIOLoad();
    CMediaFileIOLoad(const CMediaFileIOLoad&) = delete;
    CMediaFileIOLoad& operator=(const CMediaFileIOLoad&) = delete;

    void Load(const CWString& strName);
    void ReadBytes(void* pDestination, size_t nBytes);
    int32_t ReadInt();
    // Four bytes, even where the file's integers are text.
    int32_t ReadBinaryInt();
    CWString ReadString();
    CWString ReadUtf8String();

    int GetVersion() const { return m_nVersion; }

    // Public for the owner of an old file to read and set.
    bool m_bNarrowStrings = false;
    bool m_bDecimalLengthStrings = false;
    bool m_bTextIntegers = false;
    int32_t m_nHeaderWord = 0;

private:
    size_t GetBufferedBytes() const { return m_nValid - m_nPosition; }
    void Refill();
    size_t ReadFromFile(void* pDestination, size_t nBytes);
    CWString ReadDecimalLengthString();
    void ReadWidenedBytes(CWString& strOut, int nCount);

    int m_nVersion = -1;
    std::unique_ptr<uint8_t[]> m_spBuffer;
    size_t m_nCapacity = 0;
    size_t m_nPosition = 0;
    size_t m_nValid = 0;
    CFileDescriptor m_file;
};
