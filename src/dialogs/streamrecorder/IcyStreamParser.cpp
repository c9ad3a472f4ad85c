/*
 * Cuts a byte stream into audio for the sink and text for the title, with a state machine that
 * keeps its place in members, so a piece may end anywhere, even inside a metadata block. Without
 * response headers Feed first gathers a possible head, and EndHead settles it once the head is
 * full or Finish is called; with them SetResponseHeaders goes straight to audio. From then on
 * FeedBody moves between audio, length byte and metadata, and a false from the sink travels back
 * through it to the caller.
 */
#include "dialogs/streamrecorder/IcyStreamParser.h"

#include <algorithm>
#include <charconv>

namespace {

// The value after the key up to the next "\r\n" (at most 255 characters); empty when the key
// or its end is missing.
std::string HeadValue(const std::string& strHead, const std::string& strKey)
{
    const size_t nKey = strHead.find(strKey);
    if (nKey == std::string::npos)
        return {};
    const size_t nStart = nKey + strKey.size();
    const size_t nEnd = strHead.find("\r\n", nStart);
    if (nEnd == std::string::npos)
        return {};
    return strHead.substr(nStart, std::min(nEnd - nStart, CIcyStreamParser::kMaxTitle));
}

} // namespace

void CIcyStreamParser::SetResponseHeaders(const std::string& strName, const std::string& strMetaInt)
{
    m_strTitle = strName.substr(0, kMaxTitle);
    SetInterval(strMetaInt.substr(0, kMaxTitle));
    m_bHeadersSet = !strName.empty() || !strMetaInt.empty();
    if (m_bHeadersSet) {
        m_eState = EState::Audio;
        m_nAudioLeft = m_nInterval;
    }
}

void CIcyStreamParser::SetInterval(const std::string& strText)
{
    size_t nStart = strText.find_first_not_of(" \t");
    if (nStart == std::string::npos)
        nStart = strText.size();
    int64_t nValue = 0;
    // from_chars skips no blanks, hence the search above, and it stops at the first character that
    // is no digit: " 8192;x" gives 8192, while "", "abc", "-1" or a number too large for int64_t
    // gives 0.
    const auto result = std::from_chars(strText.data() + nStart, strText.data() + strText.size(), nValue);
    m_nInterval = result.ec == std::errc() && nValue > 0 ? nValue : 0;
}

bool CIcyStreamParser::Feed(const uint8_t* pData, size_t nSize)
{
    if (m_eState != EState::Head)
        return FeedBody(pData, nSize);
    // The head buffer is never full on entry, as EndHead empties it the moment it is. With 1000
    // bytes held, a piece of 100 gives 24 to the head and 76 to FeedBody.
    const size_t nTake = std::min(nSize, kHeadSize - m_abHead.size());
    m_abHead.insert(m_abHead.end(), pData, pData + nTake);
    if (m_abHead.size() < kHeadSize)
        return true;
    return EndHead() && FeedBody(pData + nTake, nSize - nTake);
}

bool CIcyStreamParser::Finish()
{
    return m_eState != EState::Head || EndHead();
}

bool CIcyStreamParser::EndHead()
{
    std::string strText(m_abHead.begin(), m_abHead.end());
    const size_t nZeroes = std::min(strText.size(), kHeadSize - 1);
    // Zero bytes read as line feeds in this copy only; the audio passed on below comes from
    // m_abHead unchanged.
    std::replace(strText.begin(), strText.begin() + ptrdiff_t(nZeroes), '\0', '\n');
    m_strTitle = HeadValue(strText, "icy-name:");
    SetInterval(HeadValue(strText, "icy-metaint:"));
    size_t nHeadLength = 0;
    if (const size_t nEnd = strText.find("\r\n\r\n"); nEnd != std::string::npos)
        nHeadLength = nEnd + 4;
    else if (const size_t nEnd2 = strText.find("\n\n"); nEnd2 != std::string::npos)
        nHeadLength = nEnd2 + 2;
    // The state must change before FeedBody runs, which would otherwise hand the bytes back to
    // Feed.
    m_eState = EState::Audio;
    m_nAudioLeft = m_nInterval;
    std::vector<uint8_t> abHead;
    abHead.swap(m_abHead);
    return FeedBody(abHead.data() + nHeadLength, abHead.size() - nHeadLength);
}

bool CIcyStreamParser::FeedBody(const uint8_t* pData, size_t nSize)
{
    while (nSize > 0) {
        switch (m_eState) {
        case EState::Head:
            return Feed(pData, nSize);
        case EState::Audio: {
            // Without an interval no length byte is expected, so m_nAudioLeft is not consulted.
            if (m_nInterval == 0)
                return WriteAudio(pData, nSize);
            const size_t nTake = size_t(std::min<int64_t>(int64_t(nSize), m_nAudioLeft));
            if (!WriteAudio(pData, nTake))
                return false;
            pData += nTake;
            nSize -= nTake;
            m_nAudioLeft -= int64_t(nTake);
            if (m_nAudioLeft == 0)
                m_eState = EState::MetaLength;
            break;
        }
        case EState::MetaLength:
            // The byte counts units of 16: 3 means 48 bytes of metadata, 255 the largest block of
            // 4080, and 0 no block, which leaves the title as it was.
            m_nMetaLeft = size_t(*pData) * 16;
            ++pData;
            --nSize;
            m_strMeta.clear();
            m_eState = m_nMetaLeft ? EState::MetaBody : EState::Audio;
            m_nAudioLeft = m_nInterval;
            break;
        case EState::MetaBody: {
            const size_t nTake = std::min(nSize, m_nMetaLeft);
            m_strMeta.append(reinterpret_cast<const char*>(pData), nTake);
            pData += nTake;
            nSize -= nTake;
            m_nMetaLeft -= nTake;
            if (m_nMetaLeft == 0) {
                ReadTitle();
                m_eState = EState::Audio;
            }
            break;
        }
        }
    }
    return true;
}

bool CIcyStreamParser::WriteAudio(const uint8_t* pData, size_t nSize)
{
    if (nSize == 0)
        return true;
    // Counted before the sink answers, so a refused piece is included.
    m_nAudioBytes += int64_t(nSize);
    return m_fnSink(pData, nSize);
}

void CIcyStreamParser::ReadTitle()
{
    static constexpr std::string_view kKey = "StreamTitle='";
    const size_t nKey = m_strMeta.find(kKey);
    if (nKey == std::string::npos)
        return;
    const size_t nStart = nKey + kKey.size();
    // The end is quote and semicolon together, so an apostrophe inside stays: StreamTitle='It's
    // on'; gives It's on.
    const size_t nEnd = m_strMeta.find("';", nStart);
    m_strTitle = nEnd == std::string::npos ? std::string()
                                           : m_strMeta.substr(nStart, std::min(nEnd - nStart, kMaxTitle));
}
