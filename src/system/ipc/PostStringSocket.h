#pragma once
// The socket side of the inter-process texts, shared by the receiver and the senders.
// A channel name becomes a socket file in the runtime folder, named like the channel's lock
// file (a cleaned name and its checksum), so a name never becomes a path.
// A frame is a 4-byte little-endian length and that many bytes of UTF-8; the receiver
// answers one byte: kPostStringTaken or kPostStringRefused.
// Thread: any.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/FileDescriptor.h"
#include "core/Result.h"
#include "core/WString.h"

inline constexpr uint32_t kMaxPostStringBytes = 1u << 20;
inline constexpr unsigned char kPostStringTaken = 1;
inline constexpr unsigned char kPostStringRefused = 0;
// Real time: the peer is another process, which the program's clock does not move.
inline constexpr int kPostStringPeerTimeoutMs = 5000;

// The socket file of the channel; empty when there is no runtime folder.
CWString GetPostStringSocketPath(const CWString& strName);

// A socket connected to the channel's receiver, of this user only. The error code is
// ECONNREFUSED or ENOENT when no receiver listens.
CResult<CFileDescriptor> ConnectPostStringSocket(const CWString& strName);
// A listening socket bound at the path (mode 0600); the path must not exist.
CResult<CFileDescriptor> ListenPostStringSocket(const std::string& strPath);

// Who is at the other end of a connected socket, as the kernel says.
struct SPeerIdentity {
    unsigned nUserId = 0;
    int nProcessId = 0;
};
CResult<SPeerIdentity> GetPeerIdentity(int nSocket);
// True when the peer of a connected socket runs as this process's user.
bool IsPeerSameUser(int nSocket);

// Reads exactly nBytes, waiting at most nTimeoutMs for each part; false on end of data,
// error, time-out, or when nStopFd (-1: none) becomes readable.
bool ReadExactFromSocket(int nSocket, void* pData, size_t nBytes, int nStopFd, int nTimeoutMs);
// Writes the whole block without raising SIGPIPE when the peer has gone.
bool WriteAllToSocket(int nSocket, const void* pData, size_t nBytes);

// The frame of a text; an error for an empty text or one whose UTF-8 is larger than
// kMaxPostStringBytes (an empty text would read as "nothing received").
CResult<std::string> EncodePostStringFrame(const CWString& strText);
std::string EncodePostStringLength(uint32_t nLength);
uint32_t DecodePostStringLength(const unsigned char* pHeader);
// The text of a frame's payload, or an error for bytes that are not exact UTF-8.
CResult<CWString> DecodePostStringPayload(const std::string& strPayload);
