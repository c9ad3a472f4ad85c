#pragma once
// CFileDescriptor: the one owner of a POSIX file descriptor; closes it on every path out.
// WriteAllToFd writes a whole block, retrying short writes and interruptions.
// Thread: the owner's.

#include <unistd.h>

#include <cstddef>
#include <utility>

class CFileDescriptor {
public:
    CFileDescriptor() = default;
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    CFileDescriptor(CFileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    CFileDescriptor& operator=(CFileDescriptor&& other) noexcept
    {
        if (this != &other)
            Reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    ~CFileDescriptor() { Close(); }

    int Get() const { return m_fd; }
    bool IsValid() const { return m_fd >= 0; }
    void Reset(int fd = -1)
    {
        Close();
        m_fd = fd;
    }
    // The result of close(2): a failed close can mean lost data, so writers check it.
    int Close()
    {
        if (m_fd < 0)
            return 0;
        return ::close(std::exchange(m_fd, -1));
    }

private:
    int m_fd = -1;
};

// False (errno set) when a write fails; nothing is retried after a real error.
[[nodiscard]] bool WriteAllToFd(int fd, const void* pData, size_t nBytes);
