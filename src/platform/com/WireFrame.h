#pragma once
// The frames that carry dispatch calls between two processes over a local stream socket.
//
// A frame is a 32-bit little-endian payload length (1 to kWireMaxPayload bytes) followed by
// the payload: a kind byte, a 32-bit request id, then the kind's body. Numbers are little
// endian, texts are a 32-bit count of UTF-16 units and the units. A VARIANT is its 16-bit
// type and its value; an object travels as the 32-bit id the sending side gave it (0: none).
// Only plain types travel: arrays, references and unknown types are refused
// (DISP_E_BADVARTYPE), so a reader never trusts a count it has not checked against the bytes.
//
// Requests and their replies (a reply's kind is the request's | kWireReply):
//   GetRoot     -                                      -> HRESULT, object id
//   GetIds      object, name                           -> HRESULT, DISPID
//   Invoke      object, DISPID, flags, count, VARIANTs -> HRESULT, VARIANT, error text
//   Release     object                                 -> HRESULT
//   Advise      object                                 -> HRESULT, cookie
//   Unadvise    object, cookie                         -> HRESULT
//   Echo        any bytes                              -> the same bytes
// Event (no reply): cookie, DISPID, count, VARIANTs. Error (the answer to a frame that could
// not be read): HRESULT, text; the request id is the frame's when it could be read, else 0.
// Thread: any; each reader or writer is used by one thread at a time.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/WString.h"
#include "platform/com/Dispatch.h"

inline constexpr uint32_t kWireMaxPayload = 16u * 1024u * 1024u;
inline constexpr size_t kWireHeaderSize = 4;

enum EWireKind : uint8_t {
    eWireGetRoot = 1,
    eWireGetIds = 2,
    eWireInvoke = 3,
    eWireRelease = 4,
    eWireAdvise = 5,
    eWireUnadvise = 6,
    eWireEcho = 7,
    eWireEvent = 0x40,
    eWireReply = 0x80,
    eWireError = 0xFF,
};

// An object in a VARIANT becomes an id on the way out and an object on the way in; each side
// decides what its ids mean.
using FWireObjectToId = std::function<uint32_t(IDispatch*)>;
// S_OK with the object (a new reference); an error refuses the frame.
using FWireIdToObject = std::function<HRESULT(uint32_t nId, IDispatch** ppObject)>;

class CWireWriter {
public:
    // Starts a frame of that kind and request id.
    CWireWriter(EWireKind eKind, uint32_t nRequest);

    void U8(uint8_t n);
    void U16(uint16_t n);
    void U32(uint32_t n);
    void I32(int32_t n) { U32(static_cast<uint32_t>(n)); }
    void U64(uint64_t n);
    void F64(double d);
    void Text(const CWString& str);
    void Bytes(const void* p, size_t n);
    // DISP_E_BADVARTYPE for a type that cannot travel (nothing is written then).
    [[nodiscard]] HRESULT Variant(const VARIANT& var, const FWireObjectToId& fnToId);

    // The whole frame, length first; empty when the payload grew past kWireMaxPayload.
    std::string Finish() const;

private:
    std::string m_strBuffer;
};

class CWireReader {
public:
    // Reads a payload (the bytes after the length).
    CWireReader(const void* pPayload, size_t nSize);

    EWireKind GetKind() const { return m_eKind; }
    uint32_t GetRequest() const { return m_nRequest; }
    // False once a read ran past the payload; later reads give zeros.
    bool IsGood() const { return m_bGood; }
    bool AtEnd() const { return m_nPos == m_nSize; }

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64();
    double F64();
    CWString Text();
    std::string Rest();
    // S_OK with the value (the variant owns it); DISP_E_BADVARTYPE for a type that cannot
    // travel, E_INVALIDARG for a value cut short; an object id's own refusal is passed on.
    [[nodiscard]] HRESULT Variant(VARIANT& var, const FWireIdToObject& fnToObject);

private:
    bool Take(void* p, size_t n);

    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
    bool m_bGood = true;
    EWireKind m_eKind = eWireError;
    uint32_t m_nRequest = 0;
};

// Reads a frame's length from its first four bytes.
uint32_t ReadWireLength(const uint8_t* pHeader);

// ---- Blocking frame transfer over a stream socket
enum class EWireReadResult { Frame, Closed, TooLarge };
// Reads one frame's payload. A frame over the limit is read and dropped (TooLarge), so the
// stream stays in step; Closed at the end of the stream or on an error.
EWireReadResult ReadWireFrame(int fd, std::string& strPayload, uint32_t* pnDroppedLength = nullptr);
// Writes the whole frame; false when the peer is gone.
bool WriteWireFrame(int fd, const std::string& strFrame);
