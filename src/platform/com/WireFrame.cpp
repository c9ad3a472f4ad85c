/*
 * Builds and parses frame payloads and moves whole frames over a socket descriptor. A writer keeps
 * room for the length, appends fields in call order, and Finish fills the length in. A reader
 * walks the payload with one cursor, so fields must be read in the order they were written; its
 * failure flag stays set, which lets a caller read several fields and test IsGood once.
 * ReadWireFrame yields a payload without its length, ready for a reader, and WriteWireFrame sends
 * what Finish returned.
 */
#include "platform/com/WireFrame.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// ---- CWireWriter

CWireWriter::CWireWriter(EWireKind eKind, uint32_t nRequest)
{
    // Four bytes are held open for the length, which is known only at the end; Finish fills them
    // in.
    m_strBuffer.assign(kWireHeaderSize, '\0');
    U8(eKind);
    U32(nRequest);
}

void CWireWriter::U8(uint8_t n)
{
    m_strBuffer.push_back(static_cast<char>(n));
}

void CWireWriter::U16(uint16_t n)
{
    U8(static_cast<uint8_t>(n));
    U8(static_cast<uint8_t>(n >> 8));
}

void CWireWriter::U32(uint32_t n)
{
    // Shifting puts the low byte first whatever the host's byte order: 0x01020304 goes out as 04
    // 03 02 01.
    for (int i = 0; i < 4; ++i)
        U8(static_cast<uint8_t>(n >> (8 * i)));
}

void CWireWriter::U64(uint64_t n)
{
    for (int i = 0; i < 8; ++i)
        U8(static_cast<uint8_t>(n >> (8 * i)));
}

void CWireWriter::F64(double d)
{
    uint64_t n = 0;
    // Copies the bit pattern; a cast would convert the number, turning 1.5 into 1.
    std::memcpy(&n, &d, sizeof n);
    U64(n);
}

void CWireWriter::Text(const CWString& str)
{
    const int nLength = str.GetLength();
    // The count is in 16-bit units, not bytes: three units take 4 + 6 = 10 bytes.
    U32(static_cast<uint32_t>(nLength));
    for (int i = 0; i < nLength; ++i)
        U16(static_cast<uint16_t>(str[i]));
}

void CWireWriter::Bytes(const void* p, size_t n)
{
    m_strBuffer.append(static_cast<const char*>(p), n);
}

// Cases are grouped by the width of the value, so signed and unsigned types share a union member
// and only the bits travel. CWireReader::Variant must keep the same grouping, or the two sides
// lose step.
HRESULT CWireWriter::Variant(const VARIANT& var, const FWireObjectToId& fnToId)
{
    switch (var.vt) {
    case VT_EMPTY:
    case VT_NULL:
        U16(var.vt);
        return S_OK;
    case VT_I1:
    case VT_UI1:
        U16(var.vt);
        U8(var.bVal);
        return S_OK;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        U16(var.vt);
        U16(var.uiVal);
        return S_OK;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
    case VT_HRESULT:
    case VT_R4: // the four bytes as they are
        U16(var.vt);
        U32(var.ulVal);
        return S_OK;
    case VT_I8:
    case VT_UI8:
    case VT_CY:
        U16(var.vt);
        U64(var.ullVal);
        return S_OK;
    case VT_R8:
    case VT_DATE:
        U16(var.vt);
        F64(var.dblVal);
        return S_OK;
    case VT_BSTR:
        U16(var.vt);
        Text(StringFromBstr(var.bstrVal));
        return S_OK;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        // Queried before the type is written, so an object without IDispatch is refused with the
        // buffer unchanged.
        CComPtr<IDispatch> spDispatch = ComQuery<IDispatch>(var.punkVal);
        if (var.punkVal && !spDispatch)
            return DISP_E_BADVARTYPE;
        // VT_UNKNOWN leaves as VT_DISPATCH too, the only object type the reader accepts. A null
        // pointer, or a missing fnToId, gives id 0.
        U16(VT_DISPATCH);
        U32(spDispatch && fnToId ? fnToId(spDispatch.Get()) : 0);
        return S_OK;
    }
    default:
        return DISP_E_BADVARTYPE;
    }
}

std::string CWireWriter::Finish() const
{
    const size_t nPayload = m_strBuffer.size() - kWireHeaderSize;
    if (nPayload > kWireMaxPayload)
        return std::string();
    std::string strFrame = m_strBuffer;
    // Fills in a copy, so the writer itself is unchanged. A frame without a body has 5 payload
    // bytes (kind and id), giving 05 00 00 00.
    for (size_t i = 0; i < kWireHeaderSize; ++i)
        strFrame[i] = static_cast<char>(static_cast<uint8_t>(nPayload >> (8 * i)));
    return strFrame;
}

// ---- CWireReader

CWireReader::CWireReader(const void* pPayload, size_t nSize)
    : m_pData(static_cast<const uint8_t*>(pPayload)), m_nSize(nSize)
{
    // Same order as the writer's constructor. The payload is not copied, so it must outlive the
    // reader.
    m_eKind = static_cast<EWireKind>(U8());
    m_nRequest = U32();
    // With fewer than five bytes the kind may have been read but the id was not; the kind is reset
    // so the frame does not pass for a request.
    if (!m_bGood)
        m_eKind = eWireError;
}

bool CWireReader::Take(void* p, size_t n)
{
    // m_nPos never exceeds m_nSize, so the subtraction cannot wrap, while m_nPos + n could. A
    // failed read leaves the position where it was.
    if (!m_bGood || m_nSize - m_nPos < n) {
        m_bGood = false;
        std::memset(p, 0, n);
        return false;
    }
    std::memcpy(p, m_pData + m_nPos, n);
    m_nPos += n;
    return true;
}

uint8_t CWireReader::U8()
{
    uint8_t n = 0;
    Take(&n, 1);
    return n;
}

uint16_t CWireReader::U16()
{
    uint8_t ab[2];
    Take(ab, 2);
    return static_cast<uint16_t>(ab[0] | ab[1] << 8);
}

uint32_t CWireReader::U32()
{
    uint8_t ab[4];
    Take(ab, 4);
    return ReadWireLength(ab);
}

uint64_t CWireReader::U64()
{
    // Two statements, because the operands of one expression could be evaluated in either order
    // and swap the halves.
    const uint64_t nLow = U32();
    return nLow | static_cast<uint64_t>(U32()) << 32;
}

double CWireReader::F64()
{
    const uint64_t n = U64();
    double d = 0;
    std::memcpy(&d, &n, sizeof d);
    return d;
}

CWString CWireReader::Text()
{
    const uint32_t nLength = U32();
    // Checked against what is left before anything is allocated.
    if (!m_bGood || (m_nSize - m_nPos) / 2 < nLength) {
        // Halving what is left avoids doubling nLength, which could overflow 32 bits. With 7 bytes
        // left, at most 3 units are accepted.
        m_bGood = false;
        return CWString();
    }
    std::u16string str(nLength, u'\0');
    for (uint32_t i = 0; i < nLength; ++i)
        str[i] = static_cast<char16_t>(U16());
    return CWString(str.data(), static_cast<int>(str.size()));
}

std::string CWireReader::Rest()
{
    // Takes what lies after the cursor without looking at m_bGood.
    std::string str(reinterpret_cast<const char*>(m_pData) + m_nPos, m_nSize - m_nPos);
    m_nPos = m_nSize;
    return str;
}

HRESULT CWireReader::Variant(VARIANT& var, const FWireIdToObject& fnToObject)
{
    // Initialised, not cleared: the caller must pass a variant that owns nothing. It stays
    // VT_EMPTY on every failure, since the value is built in a local first.
    VariantInit(&var);
    const VARTYPE vt = U16();
    if (!m_bGood)
        return E_INVALIDARG;
    VARIANT value;
    VariantInit(&value);
    value.vt = vt;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
        break;
    case VT_I1:
    case VT_UI1:
        value.bVal = U8();
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        value.uiVal = U16();
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR:
    case VT_HRESULT:
    case VT_R4:
        value.ulVal = U32();
        break;
    case VT_I8:
    case VT_UI8:
    case VT_CY:
        value.ullVal = U64();
        break;
    case VT_R8:
    case VT_DATE:
        value.dblVal = F64();
        break;
    case VT_BSTR: {
        const CWString str = Text();
        // Tested before the BSTR is allocated, so there is nothing to free here.
        if (!m_bGood)
            return E_INVALIDARG;
        value.bstrVal = AllocSysString(str);
        break;
    }
    case VT_DISPATCH: {
        const uint32_t nId = U32();
        if (!m_bGood)
            return E_INVALIDARG;
        value.pdispVal = nullptr;
        if (nId != 0) {
            if (!fnToObject)
                return DISP_E_BADVARTYPE;
            const HRESULT hr = fnToObject(nId, &value.pdispVal);
            if (FAILED(hr))
                return hr;
        }
        break;
    }
    default:
        return DISP_E_BADVARTYPE;
    }
    // Catches the numeric cases cut short; the text and object cases have already returned.
    if (!m_bGood) {
        VariantClear(&value);
        return E_INVALIDARG;
    }
    // A plain copy hands over the BSTR or the object reference, so value must not be cleared
    // afterwards.
    var = value;
    return S_OK;
}

uint32_t ReadWireLength(const uint8_t* pHeader)
{
    // Widened before shifting: a byte promotes to int, and shifting it by 24 could reach the sign
    // bit.
    return uint32_t(pHeader[0]) | uint32_t(pHeader[1]) << 8 | uint32_t(pHeader[2]) << 16 | uint32_t(pHeader[3]) << 24;
}

// ---- Transfer

namespace {

bool ReadAll(int fd, void* p, size_t n)
{
    auto* pBytes = static_cast<char*>(p);
    while (n > 0) {
        // recv may return fewer bytes than asked, so the loop goes on from where it stopped. Zero
        // means the peer closed the stream.
        const ssize_t nRead = ::recv(fd, pBytes, n, 0);
        if (nRead < 0 && errno == EINTR)
            continue;
        if (nRead <= 0)
            return false;
        pBytes += nRead;
        n -= static_cast<size_t>(nRead);
    }
    return true;
}

} // namespace

EWireReadResult ReadWireFrame(int fd, std::string& strPayload, uint32_t* pnDroppedLength)
{
    uint8_t abHeader[kWireHeaderSize];
    if (!ReadAll(fd, abHeader, sizeof abHeader))
        return EWireReadResult::Closed;
    const uint32_t nLength = ReadWireLength(abHeader);
    if (nLength > kWireMaxPayload) {
        char abDrop[64 * 1024];
        for (uint32_t nLeft = nLength; nLeft > 0;) {
            // Dropped in pieces of at most 64 KiB: a length of 16 MiB + 1 takes 256 full pieces
            // and one of a single byte.
            const uint32_t nChunk = nLeft < sizeof abDrop ? nLeft : static_cast<uint32_t>(sizeof abDrop);
            if (!ReadAll(fd, abDrop, nChunk))
                return EWireReadResult::Closed;
            nLeft -= nChunk;
        }
        if (pnDroppedLength)
            *pnDroppedLength = nLength;
        return EWireReadResult::TooLarge;
    }
    strPayload.resize(nLength);
    // A zero length is accepted as an empty payload, which a reader reports as eWireError.
    if (nLength > 0 && !ReadAll(fd, strPayload.data(), nLength))
        return EWireReadResult::Closed;
    return EWireReadResult::Frame;
}

bool WriteWireFrame(int fd, const std::string& strFrame)
{
    const char* p = strFrame.data();
    size_t n = strFrame.size();
    // Finish returns an empty string for an oversized payload, so false can also mean that nothing
    // was sent.
    if (n == 0)
        return false;
    while (n > 0) {
        // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE, which by default
        // ends the process.
        const ssize_t nWritten = ::send(fd, p, n, MSG_NOSIGNAL);
        if (nWritten < 0 && errno == EINTR)
            continue;
        if (nWritten <= 0)
            return false;
        p += nWritten;
        n -= static_cast<size_t>(nWritten);
    }
    return true;
}
