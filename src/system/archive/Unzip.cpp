/*
 * Unpacks a zip archive in two passes over its entries. The first splits each name into folder
 * parts and a file name and refuses bad ones, so it ends before the target folder is touched. The
 * second walks the folder parts down from one open descriptor of the target folder and writes the
 * file through a temporary one beside it. A failure logs a message and stops the run; entries
 * unpacked by then stay.
 */
#include "system/archive/Unzip.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "core/DebugOutput.h"
#include "core/FileDescriptor.h"
#include "system/archive/ZipHandles.h"
#include "system/files/FileOps.h"

namespace {

// One entry to unpack: its folder parts and, unless it is a folder, its file name.
struct SEntry {
    zip_uint64_t m_nIndex = 0;
    std::vector<std::string> m_aFolders;
    std::string m_strFile;
};

// Returns false so that a caller can log and leave in one statement; in UnzipFile that false
// becomes the result 0.
bool Fail(const std::string& strMessage)
{
    OutputDebugText("UnzipFile: " + strMessage);
    return false;
}

bool IsLinkEntry(zip_t* pZip, zip_uint64_t nIndex)
{
    zip_uint8_t nSystem = 0;
    zip_uint32_t nAttributes = 0;
    if (::zip_file_get_external_attributes(pZip, nIndex, 0, &nSystem, &nAttributes) != 0)
        return false;
    // For an entry made on Unix the high 16 bits hold the file mode: 0xA1FF0000 gives 0xA1FF,
    // octal 120777, and the mask leaves S_IFLNK.
    return nSystem == ZIP_OPSYS_UNIX && ((nAttributes >> 16) & S_IFMT) == S_IFLNK;
}

// Splits an entry name into parts; false for a name that would leave the target folder.
bool ParseEntry(zip_t* pZip, zip_uint64_t nIndex, SEntry& entry)
{
    const char* pszName = ::zip_get_name(pZip, nIndex, 0);
    if (pszName == nullptr || *pszName == '\0')
        return Fail("an entry has no name");
    const std::string strName = pszName;
    if (strName.front() == '/')
        return Fail("refused the absolute entry \"" + strName + "\"");
    if (IsLinkEntry(pZip, nIndex))
        return Fail("refused the link entry \"" + strName + "\"");
    zip_stat_t st;
    if (::zip_stat_index(pZip, nIndex, 0, &st) != 0)
        return Fail("cannot read the entry \"" + strName + "\"");
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
        return Fail("refused the encrypted entry \"" + strName + "\"");

    entry.m_nIndex = nIndex;
    size_t nStart = 0;
    // The <= lets a name with a closing slash run once more with an empty part, which is dropped
    // below. "a//b/./c.txt" gives the parts a, b and c.txt.
    while (nStart <= strName.size()) {
        size_t nEnd = strName.find('/', nStart);
        if (nEnd == std::string::npos)
            nEnd = strName.size();
        std::string strPart = strName.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (strPart == "..")
            return Fail("refused the entry \"" + strName + "\" that leaves the folder");
        if (!strPart.empty() && strPart != ".")
            entry.m_aFolders.push_back(std::move(strPart));
    }
    // The loop stores the last part as a folder too; without a closing slash it is the file name
    // and moves over. "docs/a.txt" ends as folder docs and file a.txt, "docs/" as folder docs and
    // no file.
    if (strName.back() != '/' && !entry.m_aFolders.empty()) {
        entry.m_strFile = std::move(entry.m_aFolders.back());
        entry.m_aFolders.pop_back();
    }
    return true;
}

// Opens (making it when missing) a folder below fdParent, never through a link.
CFileDescriptor OpenSubFolder(int fdParent, const std::string& strName)
{
    // EEXIST also comes when a file or a link has the name; the open below then fails through
    // O_DIRECTORY and O_NOFOLLOW.
    if (::mkdirat(fdParent, strName.c_str(), 0777) != 0 && errno != EEXIST)
        return CFileDescriptor();
    return CFileDescriptor(::openat(fdParent, strName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Creates a fresh temporary file beside strFile; its name goes to strTemp.
CFileDescriptor CreateTempFile(int fdFolder, const std::string& strFile, std::string& strTemp)
{
    for (int n = 0; n < 100; ++n) {
        strTemp = "." + strFile + "." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".part";
        const int fd = ::openat(fdFolder, strTemp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only a taken name is worth the next number; another error ends the search at once. For
        // a.txt in process 42 the first try is ".a.txt.42-0.part".
        if (fd >= 0 || errno != EEXIST)
            return CFileDescriptor(fd);
    }
    return CFileDescriptor();
}

bool CopyEntryData(zip_t* pZip, const SEntry& entry, int fdTarget)
{
    CZipFilePtr spFile(::zip_fopen_index(pZip, entry.m_nIndex, 0));
    if (!spFile)
        return Fail(std::string("cannot open an entry: ") + ::zip_strerror(pZip));
    std::vector<char> aBuffer(64 * 1024);
    for (;;) {
        const zip_int64_t nRead = ::zip_fread(spFile.get(), aBuffer.data(), aBuffer.size());
        // libzip checks the CRC when the data ends, so damage may show only after bytes have gone
        // to fdTarget.
        if (nRead < 0)
            return Fail(std::string("damaged entry: ") + ::zip_file_strerror(spFile.get()));
        if (nRead == 0)
            return true;
        if (!WriteAllToFd(fdTarget, aBuffer.data(), static_cast<size_t>(nRead)))
            return Fail(std::string("cannot write: ") + std::strerror(errno));
    }
}

bool WriteEntryFile(zip_t* pZip, const SEntry& entry, int fdFolder, EUnzipMode eMode)
{
    const char* pszFile = entry.m_strFile.c_str();
    struct stat st;
    // AT_SYMLINK_NOFOLLOW makes a link count as an existing file even when it points nowhere.
    if (eMode == eUnzipKeepExisting && ::fstatat(fdFolder, pszFile, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return true;

    std::string strTemp;
    CFileDescriptor fdTemp = CreateTempFile(fdFolder, entry.m_strFile, strTemp);
    if (!fdTemp.IsValid())
        return Fail("cannot create a file beside \"" + entry.m_strFile + "\": " + std::strerror(errno));
    bool bOk = CopyEntryData(pZip, entry, fdTemp.Get());
    // Closing comes before the rename because a late write error may show only here, and the file
    // must not get its final name then.
    if (fdTemp.Close() != 0)
        bOk = Fail(std::string("cannot write: ") + std::strerror(errno));
    // Renaming replaces a link of that name instead of writing through it.
    if (bOk && ::renameat(fdFolder, strTemp.c_str(), fdFolder, pszFile) != 0)
        bOk = Fail("cannot write \"" + entry.m_strFile + "\": " + std::strerror(errno));
    if (!bOk)
        ::unlinkat(fdFolder, strTemp.c_str(), 0);
    return bOk;
}

bool UnpackEntry(zip_t* pZip, const SEntry& entry, int fdRoot, EUnzipMode eMode)
{
    CFileDescriptor fdFolder;
    int fdCurrent = fdRoot;
    for (const auto& strFolder : entry.m_aFolders) {
        // The right side runs first, so the parent that fdFolder may hold is still open while the
        // next level is opened through it.
        fdFolder = OpenSubFolder(fdCurrent, strFolder);
        if (!fdFolder.IsValid())
            return Fail("cannot make the folder \"" + strFolder + "\" (or it is a link): " + std::strerror(errno));
        fdCurrent = fdFolder.Get();
    }
    if (entry.m_strFile.empty())
        return true;
    return WriteEntryFile(pZip, entry, fdCurrent, eMode);
}

} // namespace

int UnzipFile(const CWString& strArchive, const CWString& strFolder, EUnzipMode eMode)
{
    int nError = 0;
    CZipPtr spZip(::zip_open(strArchive.ToUtf8().c_str(), ZIP_RDONLY, &nError));
    if (!spZip)
        return Fail("cannot open \"" + strArchive.ToUtf8() + "\": " + ZipOpenErrorText(nError));

    const zip_int64_t nEntries = ::zip_get_num_entries(spZip.get(), 0);
    std::vector<SEntry> aEntries(static_cast<size_t>(nEntries > 0 ? nEntries : 0));
    for (zip_uint64_t i = 0; i < aEntries.size(); ++i) {
        if (!ParseEntry(spZip.get(), i, aEntries[i]))
            return 0;
    }

    if (strFolder.IsEmpty() || !IsFolderWritable(strFolder, false))
        return Fail("cannot make the folder \"" + strFolder.ToUtf8() + "\"");
    CFileDescriptor fdRoot(::open(strFolder.ToUtf8().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fdRoot.IsValid())
        return Fail("cannot open the folder \"" + strFolder.ToUtf8() + "\": " + std::strerror(errno));

    // If two entries share a file name, the later one wins when overwriting and the first one when
    // keeping.
    for (const auto& entry : aEntries) {
        if (!UnpackEntry(spZip.get(), entry, fdRoot.Get(), eMode))
            return 0;
    }
    return 1;
}
