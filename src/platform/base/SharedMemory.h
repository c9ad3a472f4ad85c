#pragma once
// CSharedMemoryMapping: a fixed-size block of POSIX shared memory (shm_open) that only its
// user can read and write. A block is made with mode 0600; one that exists already is used
// only when the same user owns it and nobody else has access, so another user can neither
// read what we publish nor plant a block for us to trust. The name is the caller's (it
// begins with "/" and holds no other "/"); MakeUserSharedMemoryName puts the user id in it.
// Thread: one object belongs to one thread; the view may be read by other processes.

#include <cstddef>
#include <string>
#include <vector>

class CSharedMemoryMapping {
public:
    enum class EOpen { OpenOrCreate, OpenExisting };

    CSharedMemoryMapping() = default;
    ~CSharedMemoryMapping();
    CSharedMemoryMapping(const CSharedMemoryMapping&) = delete;
    CSharedMemoryMapping& operator=(const CSharedMemoryMapping&) = delete;

    // Maps nSize bytes of the named block (grown to that size when smaller); false when the
    // block is missing (OpenExisting), not the user's own, or cannot be mapped. A mapping
    // held before is let go first.
    [[nodiscard]] bool Map(const std::string& strName, size_t nSize, EOpen eOpen);
    // Lets go of the view; with bRemove the name goes too (readers that mapped it keep
    // their view).
    void Unmap(bool bRemove);

    bool IsMapped() const { return m_pView != nullptr; }
    // Whether this mapping made the block (OpenOrCreate found none): its maker removes it.
    bool WasCreated() const { return m_bCreated; }
    void* GetView() const { return m_pView; }
    size_t GetSize() const { return m_nSize; }
    const std::string& GetName() const { return m_strName; }

private:
    void* m_pView = nullptr;
    size_t m_nSize = 0;
    std::string m_strName;
    bool m_bCreated = false;
};

// The readers of the now-playing block know it by this name.
using CNowPlayingMapping = CSharedMemoryMapping;

// The names ("/...") of this user's blocks that begin with the prefix.
std::vector<std::string> ListSharedMemoryBlocks(const std::string& strPrefix);
// Removes the name (mappings made from it stay); false when it was not there.
bool RemoveSharedMemoryBlock(const std::string& strName);

// "/<user id>-<strKey>" with every "/" of the key made "_".
std::string MakeUserSharedMemoryName(const std::string& strKey);
