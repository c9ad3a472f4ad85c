#pragma once
// The reader module's HTTP engine ("VXReader.so", entry "CreateHttpEngine"): performs one
// transfer at a time per call, streaming the response to a sink. Texts are UTF-8.
// Only http and https are followed (redirects included); TLS certificates are always verified.
// Thread: one engine may run transfers on several threads at once; a sink belongs to one call.

#include <cstddef>
#include <cstdint>

#define HALVORA_READER_MODULE "VXReader.so"
#define HALVORA_HTTP_ENGINE_ENTRY "CreateHttpEngine"

// A request body read piece by piece while it is sent, so a large upload never sits in memory.
class IHttpBodySource {
public:
    // Copies up to nSize next bytes into pBuffer: their count, 0 at the end, -1 on failure
    // (which fails the transfer).
    virtual std::ptrdiff_t Read(void* pBuffer, size_t nSize) = 0;

protected:
    ~IHttpBodySource() = default;
};

struct SHttpTransferDesc {
    const char* pszUrl = nullptr;
    const char* pszMethod = "GET";    // "GET", "POST" or "PUT"
    const char* pszHeaders = nullptr; // extra header lines, separated by "\r\n" or "\n"
    const void* pBody = nullptr;      // POST and PUT
    size_t nBodySize = 0;
    // Instead of pBody: nBodySize bytes are read from here as they are sent.
    IHttpBodySource* pBodySource = nullptr;
    int nTimeoutMs = 60000;  // connecting, and the longest wait without data
    int64_t nResumeFrom = 0; // > 0 asks for the bytes from there on (Range)
    // A response without an HTTP status line (radio servers answer "ICY 200 OK") is taken
    // whole as the body; its head is the caller's to read.
    bool bAllowBareResponse = false;
    // An answer of 400 or above still hands its body to the sink (a SOAP fault comes with
    // status 500); the outcome stays eHttpStatusError.
    bool bKeepErrorBody = false;
};

enum EHttpOutcome {
    eHttpOk = 0,
    eHttpCancelled,   // the sink asked to cancel
    eHttpStatusError, // the server answered 400 or above
    eHttpTimedOut,
    eHttpNetworkError, // no connection, name not found, TLS failure, bad address
    eHttpSinkError,    // the sink failed to take the data
};

struct SHttpTransferResult {
    EHttpOutcome nOutcome = eHttpNetworkError;
    long nStatus = 0; // the last HTTP status, 0 when none arrived
};

class IHttpTransferSink {
public:
    enum EDataAnswer { eContinue, eStopOk, eFail };

    // Before the first body byte: the status and the length of this response (-1 when unknown).
    // False fails the transfer.
    virtual bool OnResponse(long nStatus, int64_t nContentLength) = 0;
    // One raw header line with its line end, for every response on the way (redirects too).
    virtual void OnHeaderLine(const char* pLine, size_t nSize) = 0;
    // Body bytes; eStopOk ends the transfer as a success with what has arrived.
    virtual EDataAnswer OnData(const void* pData, size_t nSize) = 0;
    // Asked often (every few tens of milliseconds) while the transfer runs; with a cancel
    // descriptor, when data arrives, when it turns readable, and at least once a second.
    virtual bool IsCancelled() = 0;
    // A descriptor that turns readable when the sink is cancelled, or -1. With one, an idle
    // transfer sleeps until data, the cancel or its time-out instead of waking to ask.
    virtual int GetCancelFd() { return -1; }
    // Bytes of the body so far and in total (0 when unknown).
    virtual void OnProgress(int64_t nReceived, int64_t nTotal) = 0;
    // Once per transfer, when the request has gone out whole and its answer is awaited: the
    // caller's own work can run there, beside the server's, instead of after the answer.
    virtual void OnRequestSent() {}

protected:
    ~IHttpTransferSink() = default;
};

class IHttpEngine {
public:
    static constexpr int c_nInterfaceVersion = 1;

    virtual ~IHttpEngine() = default;
    virtual SHttpTransferResult Perform(const SHttpTransferDesc& desc, IHttpTransferSink& sink) = 0;
};
