/*
 * Maps named POSIX shared memory for one user's processes, and lists or removes such names. Map
 * opens or makes the block, checks its owner and mode, grows it if needed and maps it; the members
 * are set only once all of that has worked, so a failed Map leaves the object unmapped.
 */
#include "platform/base/SharedMemory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

CSharedMemoryMapping::~CSharedMemoryMapping()
{
    Unmap(false);
}

bool CSharedMemoryMapping::Map(const std::string& strName, size_t nSize, EOpen eOpen)
{
    Unmap(false);
    if (nSize == 0 || strName.size() < 2 || strName[0] != '/' || strName.find('/', 1) != std::string::npos)
        return false;
    bool bCreated = false;
    int nFile = -1;
    if (eOpen == EOpen::OpenOrCreate) {
        // O_EXCL makes this fail when the name exists, so bCreated is true only for the call that
        // really made the block; otherwise the plain open below is tried.
        nFile = shm_open(strName.c_str(), O_RDWR | O_CLOEXEC | O_CREAT | O_EXCL, 0600);
        bCreated = nFile >= 0;
    }
    if (nFile < 0)
        nFile = shm_open(strName.c_str(), O_RDWR | O_CLOEXEC, 0600);
    if (nFile < 0)
        return false;
    struct stat info {};
    // Checked on the open descriptor, before the block is resized or mapped. The mask 077 covers
    // group and others: mode 0600 passes, 0640 leaves 040 and is refused.
    bool bOk = fstat(nFile, &info) == 0 && info.st_uid == getuid() && (info.st_mode & 077) == 0;
    // Grows only: shrinking would take pages away from processes that have the larger size mapped.
    if (bOk && info.st_size < static_cast<off_t>(nSize))
        bOk = ftruncate(nFile, static_cast<off_t>(nSize)) == 0;
    void* pView = nullptr;
    if (bOk) {
        pView = mmap(nullptr, nSize, PROT_READ | PROT_WRITE, MAP_SHARED, nFile, 0);
        bOk = pView != MAP_FAILED;
    }
    // The mapping stays valid without the descriptor.
    close(nFile);
    if (!bOk) {
        // A block that existed before may be in use elsewhere, so only one made here is removed.
        if (bCreated)
            shm_unlink(strName.c_str());
        return false;
    }
    m_pView = pView;
    m_nSize = nSize;
    m_strName = strName;
    m_bCreated = bCreated;
    return true;
}

void CSharedMemoryMapping::Unmap(bool bRemove)
{
    if (!m_pView)
        return;
    munmap(m_pView, m_nSize);
    m_pView = nullptr;
    m_nSize = 0;
    m_bCreated = false;
    // Needs m_strName, so the name is cleared last.
    if (bRemove)
        shm_unlink(m_strName.c_str());
    m_strName.clear();
}

std::string MakeUserSharedMemoryName(const std::string& strKey)
{
    std::string strClean = strKey;
    // For user 1000 the key "a/b" gives "/1000-a_b", which passes Map's test for a single leading
    // slash.
    std::replace(strClean.begin(), strClean.end(), '/', '_');
    return "/" + std::to_string(getuid()) + "-" + strClean;
}

std::vector<std::string> ListSharedMemoryBlocks(const std::string& strPrefix)
{
    // Linux keeps the POSIX blocks as files of /dev/shm, the name without its "/".
    std::vector<std::string> astrNames;
    std::error_code error;
    // If the directory cannot be opened, the loop has no entries and the result is empty.
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        const std::string strName = "/" + entry.path().filename().string();
        struct stat info {};
        if (strName.starts_with(strPrefix) && lstat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            info.st_uid == getuid())
            astrNames.push_back(strName);
    }
    std::sort(astrNames.begin(), astrNames.end());
    return astrNames;
}

bool RemoveSharedMemoryBlock(const std::string& strName)
{
    return shm_unlink(strName.c_str()) == 0;
}
