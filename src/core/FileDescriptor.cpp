/*
 * Loops over write(2), moving past the bytes each call accepted.
 */
#include "core/FileDescriptor.h"

#include <cerrno>
#include <climits>
#include <cstdint>

bool WriteAllToFd(int fd, const void* pData, size_t nBytes)
{
    const auto* p = static_cast<const uint8_t*>(pData);
    while (nBytes > 0) {
        // The cap keeps the request within what the signed return value can report.
        const ssize_t nWritten = ::write(fd, p, nBytes < SSIZE_MAX ? nBytes : SSIZE_MAX);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return false;
        p += nWritten;
        nBytes -= static_cast<size_t>(nWritten);
    }
    return true;
}
