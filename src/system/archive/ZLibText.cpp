/*
 * Turns a text into a zlib stream of its little-endian UTF-16 bytes and back. Packing is one call
 * into a buffer of the worst-case size. Unpacking inflates in rounds into a growing buffer, then
 * checks why the rounds ended before it builds the text. Errors carry either zlib's own code or an
 * errno value.
 */
#include "system/archive/ZLibText.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

#include "core/LittleEndian.h"

namespace {

// First output step of an unpack; the buffer doubles from there up to the expected size.
constexpr size_t kFirstUnpackStep = 64 * 1024;

CError ZLibError(int nCode, const char* pszWhat)
{
    return MakeError(nCode, std::string(pszWhat) + " (zlib " + std::to_string(nCode) + ")");
}

// Owns an inflate stream so every return path ends it.
class CInflater {
public:
    CInflater() { m_nInit = ::inflateInit(&m_stream); }
    ~CInflater()
    {
        if (m_nInit == Z_OK)
            ::inflateEnd(&m_stream);
    }
    // zlib's inflate state points back to its z_stream, so a copy would not work and would be
    // ended twice.
    CInflater(const CInflater&) = delete;
    CInflater& operator=(const CInflater&) = delete;

    int InitResult() const { return m_nInit; }
    z_stream& Stream() { return m_stream; }

private:
    z_stream m_stream{};
    int m_nInit = Z_MEM_ERROR;
};

} // namespace

CResult<std::vector<uint8_t>> ZLibPackText(const CWString& strText)
{
    const std::vector<uint8_t> aSource = Utf16ToLEBytes(strText.View());
    uLongf nPacked = ::compressBound(static_cast<uLong>(aSource.size()));
    std::vector<uint8_t> aPacked(nPacked);
    const int nResult = ::compress(aPacked.data(), &nPacked, aSource.data(), static_cast<uLong>(aSource.size()));
    if (nResult != Z_OK)
        return ZLibError(nResult, "ZLibPackText: packing failed");
    // compress() has replaced the capacity in nPacked with the real length.
    aPacked.resize(nPacked);
    return aPacked;
}

CResult<CWString> ZLibUnpackText(const uint8_t* pBytes, size_t nLength, int nUnits)
{
    if (nUnits < 0 || (pBytes == nullptr && nLength != 0) || nLength > UINT_MAX)
        return MakeError(EINVAL, "ZLibUnpackText: bad length or unit count");
    const size_t nExpected = static_cast<size_t>(nUnits) * 2;

    CInflater inflater;
    if (inflater.InitResult() != Z_OK)
        return ZLibError(inflater.InitResult(), "ZLibUnpackText: no inflate stream");
    z_stream& stream = inflater.Stream();
    stream.next_in = const_cast<Bytef*>(pBytes);
    stream.avail_in = static_cast<uInt>(nLength);

    // One spare byte beyond the expected size shows a stream that unpacks to more.
    std::vector<uint8_t> aOut;
    int nResult = Z_OK;
    while (nResult == Z_OK) {
        if (stream.total_out == aOut.size()) {
            if (aOut.size() > nExpected)
                return MakeError(EBADMSG, "ZLibUnpackText: the stream holds more than the unit count");
            // For 100000 units the sizes are 65536, 131072 and 200001 bytes; for 0 units the
            // buffer is 1 byte, so inflate always has room.
            aOut.resize(std::min(std::max(aOut.size() * 2, kFirstUnpackStep), nExpected + 1));
        }
        // Set again each round, since the resize may have moved the buffer.
        stream.next_out = aOut.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(aOut.size() - stream.total_out);
        nResult = ::inflate(&stream, Z_NO_FLUSH);
    }
    // There is always output room, so no progress means that the input ran out before the stream's
    // end.
    if (nResult == Z_BUF_ERROR)
        return MakeError(EBADMSG, "ZLibUnpackText: the stream is cut short");
    if (nResult != Z_STREAM_END)
        return ZLibError(nResult, "ZLibUnpackText: the stream is damaged");
    if (stream.avail_in != 0)
        return MakeError(EBADMSG, "ZLibUnpackText: bytes follow the end of the stream");
    // Catches a stream that is too short, and one that ended just as it filled the spare byte.
    if (stream.total_out != nExpected)
        return MakeError(EBADMSG, "ZLibUnpackText: the stream does not hold the unit count");
    aOut.resize(nExpected);
    return CWString(std::u16string_view(Utf16FromLEBytes(aOut.data(), aOut.size())));
}
