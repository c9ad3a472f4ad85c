#pragma once
// The reader module's readers ("VXReader.so"): a streaming reader of an internet address and a
// generic reader of a local file or an address. Addresses are read as they arrive (a bounded
// buffer), never downloaded whole into memory. Only http and https are read; TLS certificates
// are verified; redirects are followed.
// Entry points:
//     IInternetReader* CreateInternetReader(int nVersion, std::u16string_view svUrl)
//     IGenericReader*  CreateGenericReader(int nVersion, std::u16string_view svPathOrUrl, int nTimeoutMs)
// The caller owns the object; deleting it closes it (the "release").
// Thread: one reader is used by one thread at a time.

#include <cstdint>
#include <string>
#include <string_view>

#define HALVORA_INTERNET_READER_ENTRY "CreateInternetReader"
#define HALVORA_GENERIC_READER_ENTRY "CreateGenericReader"

// Error states of a reader: 0 none.
enum EReaderError {
    eReaderNoError = 0,
    eReaderNotFound,    // the local file is missing or cannot be opened
    eReaderBadAddress,  // an address other than http or https, or an empty one
    eReaderStatusError, // the server answered 400 or above
    eReaderTimedOut,
    eReaderNetworkError, // no connection, name not found, TLS failure, cut transfer
    eReaderReadError,    // a local read or seek failed
};

class IInternetReader {
public:
    static constexpr int c_nInterfaceVersion = 1;
    virtual ~IInternetReader() = default;

    // Starts the transfer and waits for the response: non-zero when it arrived with a status
    // below 400.
    virtual int Open() = 0;
    // Copies up to nBytes that have arrived (waiting for at least one): the count, 0 at the
    // end or on failure.
    virtual int Read(void* pBuffer, int nBytes) = 0;
    // The final response's header by name (no case); empty when absent.
    virtual std::u16string GetHeader(std::u16string_view svName) const = 0;
    // Ends the transfer; Read then gives 0.
    virtual void Close() = 0;
};

class IGenericReader {
public:
    static constexpr int c_nInterfaceVersion = 1;
    virtual ~IGenericReader() = default;

    // True when the file or the address opened.
    virtual bool IsOpen() const = 0;
    virtual int64_t GetPosition() const = 0;
    // Origin 0 start, 1 current, 2 end (as SEEK_SET, SEEK_CUR, SEEK_END). The new position,
    // or -1 (position unchanged) before the start or when the length is needed but unknown.
    virtual int64_t Seek(int64_t nOffset, int nOrigin) = 0;
    // The length in bytes; -1 when unknown.
    virtual int64_t GetLength() const = 0;
    // Up to nBytes from the position: the count, 0 at the end or on failure.
    virtual int Read(void* pBuffer, int nBytes) = 0;
    // An EReaderError; 0 when all went well.
    virtual int GetError() const = 0;
};
