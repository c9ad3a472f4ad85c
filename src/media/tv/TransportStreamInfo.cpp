#include "media/tv/TransportStreamInfo.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

constexpr size_t kPacketSize = 188;
constexpr uint8_t kSyncByte = 0x47;
constexpr int kPatPid = 0x00;
constexpr int kSdtPid = 0x11;
constexpr int kEitPid = 0x12;
constexpr uint8_t kPatTable = 0x00;
constexpr uint8_t kSdtActualTable = 0x42;
constexpr uint8_t kEitPresentTable = 0x4E;
constexpr uint8_t kEitScheduleFirst = 0x50;
constexpr uint8_t kEitScheduleLast = 0x5F;
constexpr uint8_t kServiceDescriptor = 0x48;
constexpr uint8_t kShortEventDescriptor = 0x4D;
constexpr size_t kMaxFileBytes = 64u << 20;
constexpr int kUnixEpochMjd = 40587;

int Word(std::string_view bytes, size_t nAt)
{
    return (static_cast<uint8_t>(bytes[nAt]) << 8) | static_cast<uint8_t>(bytes[nAt + 1]);
}

int Bcd(uint8_t nByte)
{
    return (nByte >> 4) * 10 + (nByte & 0x0F);
}

// A DVB text: a leading byte below 0x20 names its character table; UTF-8 (0x15) is read as
// such, every other table as Latin-1.
CWString DvbText(std::string_view bytes)
{
    bool bUtf8 = false;
    if (!bytes.empty() && static_cast<uint8_t>(bytes[0]) < 0x20) {
        const uint8_t nTable = static_cast<uint8_t>(bytes[0]);
        bUtf8 = nTable == 0x15;
        const size_t nSkip = nTable == 0x10 ? 3 : (nTable == 0x1F ? 2 : 1);
        bytes.remove_prefix(std::min(nSkip, bytes.size()));
    }
    if (bUtf8)
        return CWString::FromUtf8(std::string(bytes));
    std::u16string strText;
    for (const char ch : bytes) {
        const auto nCode = static_cast<uint8_t>(ch);
        if (nCode >= 0x20 && (nCode < 0x80 || nCode >= 0xA0))
            strText += static_cast<char16_t>(nCode);
    }
    return CWString(strText.c_str());
}

// Calls fnDescriptor(tag, body) for each whole descriptor of the loop.
template <typename FDescriptor>
void ForEachDescriptor(std::string_view loop, FDescriptor&& fnDescriptor)
{
    size_t nAt = 0;
    while (nAt + 2 <= loop.size()) {
        const size_t nLength = static_cast<uint8_t>(loop[nAt + 1]);
        if (nAt + 2 + nLength > loop.size())
            return;
        fnDescriptor(static_cast<uint8_t>(loop[nAt]), loop.substr(nAt + 2, nLength));
        nAt += 2 + nLength;
    }
}

// A length-prefixed text of a descriptor body; advances nAt, false when it runs past the end.
bool TakeText(std::string_view body, size_t& nAt, CWString& strText)
{
    if (nAt >= body.size())
        return false;
    const size_t nLength = static_cast<uint8_t>(body[nAt]);
    if (nAt + 1 + nLength > body.size())
        return false;
    strText = DvbText(body.substr(nAt + 1, nLength));
    nAt += 1 + nLength;
    return true;
}

class CSectionReader {
public:
    explicit CSectionReader(STSInfo& info) : m_info(info) {}

    void AddPacket(std::string_view packet)
    {
        const int nPid = Word(packet, 1) & 0x1FFF;
        if (nPid != kPatPid && nPid != kSdtPid && nPid != kEitPid)
            return;
        const bool bStart = (static_cast<uint8_t>(packet[1]) & 0x40) != 0;
        const int nAdaptation = (static_cast<uint8_t>(packet[3]) >> 4) & 0x3;
        if ((nAdaptation & 0x1) == 0)
            return;
        size_t nAt = 4;
        if (nAdaptation & 0x2)
            nAt += 1 + static_cast<uint8_t>(packet[4]);
        if (nAt >= packet.size())
            return;
        std::string& strBuffer = m_mapBuffers[nPid];
        if (bStart) {
            const size_t nPointer = static_cast<uint8_t>(packet[nAt++]);
            if (nAt + nPointer > packet.size())
                return;
            if (!strBuffer.empty())
                strBuffer.append(packet.substr(nAt, nPointer));
            TakeSections(strBuffer);
            strBuffer.assign(packet.substr(nAt + nPointer));
        } else {
            if (strBuffer.empty())
                return;
            strBuffer.append(packet.substr(nAt));
        }
        TakeSections(strBuffer);
    }

    void Finish()
    {
        // Services with a name in the SDT get it; the PAT gives the rest.
        for (STSService& service : m_info.aServices) {
            const auto it = m_mapNames.find(service.nServiceId);
            if (it == m_mapNames.end())
                continue;
            service.strName = it->second.strName;
            service.nOriginalNetworkId = it->second.nOriginalNetworkId;
        }
    }

private:
    // Whole sections at the front of the buffer; the rest waits for more packets.
    void TakeSections(std::string& strBuffer)
    {
        while (strBuffer.size() >= 3 && static_cast<uint8_t>(strBuffer[0]) != 0xFF) {
            const size_t nTotal = 3 + (Word(strBuffer, 1) & 0x0FFF);
            if (strBuffer.size() < nTotal)
                return;
            const std::string_view section(strBuffer.data(), nTotal);
            if (nTotal >= 12 && GetSectionCrc(section) == 0)
                ReadSection(section);
            strBuffer.erase(0, nTotal);
        }
        if (!strBuffer.empty() && static_cast<uint8_t>(strBuffer[0]) == 0xFF)
            strBuffer.clear();
    }

    void ReadSection(std::string_view section)
    {
        const uint8_t nTable = static_cast<uint8_t>(section[0]);
        // The body lies between the 8-byte header and the CRC.
        const std::string_view body = section.substr(8, section.size() - 12);
        if (nTable == kPatTable)
            ReadPat(Word(section, 3), body);
        else if (nTable == kSdtActualTable)
            ReadSdt(body);
        else if (nTable == kEitPresentTable || (nTable >= kEitScheduleFirst && nTable <= kEitScheduleLast))
            ReadEit(Word(section, 3), body);
    }

    void ReadPat(int nTransportStreamId, std::string_view body)
    {
        for (size_t nAt = 0; nAt + 4 <= body.size(); nAt += 4) {
            const int nProgram = Word(body, nAt);
            if (nProgram == 0)
                continue;
            const bool bKnown = std::any_of(m_info.aServices.begin(), m_info.aServices.end(),
                                            [&](const STSService& service) { return service.nServiceId == nProgram; });
            if (!bKnown)
                m_info.aServices.push_back({nProgram, nTransportStreamId, 0, CWString()});
        }
    }

    void ReadSdt(std::string_view body)
    {
        if (body.size() < 3)
            return;
        const int nOriginalNetwork = Word(body, 0);
        size_t nAt = 3;
        while (nAt + 5 <= body.size()) {
            const int nService = Word(body, nAt);
            const size_t nLoop = Word(body, nAt + 3) & 0x0FFF;
            if (nAt + 5 + nLoop > body.size())
                return;
            ForEachDescriptor(body.substr(nAt + 5, nLoop), [&](uint8_t nTag, std::string_view descriptor) {
                size_t nText = 1;
                CWString strProvider;
                CWString strName;
                if (nTag == kServiceDescriptor && TakeText(descriptor, nText, strProvider) &&
                    TakeText(descriptor, nText, strName))
                    m_mapNames[nService] = {nService, 0, nOriginalNetwork, strName};
            });
            nAt += 5 + nLoop;
        }
    }

    void ReadEit(int nService, std::string_view body)
    {
        size_t nAt = 6;
        while (nAt + 12 <= body.size()) {
            const std::string_view event = body.substr(nAt, 12);
            const size_t nLoop = Word(event, 10) & 0x0FFF;
            if (nAt + 12 + nLoop > body.size())
                return;
            const int nMjd = Word(event, 2);
            const int64_t nStart = (static_cast<int64_t>(nMjd) - kUnixEpochMjd) * 86400 +
                                   Bcd(static_cast<uint8_t>(event[4])) * 3600 +
                                   Bcd(static_cast<uint8_t>(event[5])) * 60 + Bcd(static_cast<uint8_t>(event[6]));
            const int nDuration = Bcd(static_cast<uint8_t>(event[7])) * 3600 +
                                  Bcd(static_cast<uint8_t>(event[8])) * 60 + Bcd(static_cast<uint8_t>(event[9]));
            STSEvent item{nService, nStart, nDuration, CWString(), CWString()};
            ForEachDescriptor(body.substr(nAt + 12, nLoop), [&](uint8_t nTag, std::string_view descriptor) {
                size_t nText = 3; // the language code
                if (nTag == kShortEventDescriptor && TakeText(descriptor, nText, item.strTitle))
                    (void)TakeText(descriptor, nText, item.strDescription);
            });
            AddEvent(item);
            nAt += 12 + nLoop;
        }
    }

    void AddEvent(const STSEvent& event)
    {
        const bool bKnown = std::any_of(m_info.aEvents.begin(), m_info.aEvents.end(), [&](const STSEvent& other) {
            return other.nServiceId == event.nServiceId && other.nStart == event.nStart;
        });
        if (!bKnown && !event.strTitle.IsEmpty())
            m_info.aEvents.push_back(event);
    }

    STSInfo& m_info;
    std::map<int, std::string> m_mapBuffers;
    std::map<int, STSService> m_mapNames;
};

} // namespace

uint32_t GetSectionCrc(std::string_view bytes)
{
    uint32_t nCrc = 0xFFFFFFFF;
    for (const char ch : bytes) {
        nCrc ^= static_cast<uint32_t>(static_cast<uint8_t>(ch)) << 24;
        for (int nBit = 0; nBit < 8; ++nBit)
            nCrc = (nCrc & 0x80000000) ? (nCrc << 1) ^ 0x04C11DB7 : nCrc << 1;
    }
    return nCrc;
}

STSInfo ParseTransportStream(std::string_view bytes)
{
    STSInfo info;
    CSectionReader reader(info);
    const size_t nFirst = bytes.find(static_cast<char>(kSyncByte));
    if (nFirst == std::string_view::npos)
        return info;
    for (size_t nAt = nFirst; nAt + kPacketSize <= bytes.size(); nAt += kPacketSize)
        if (static_cast<uint8_t>(bytes[nAt]) == kSyncByte)
            reader.AddPacket(bytes.substr(nAt, kPacketSize));
    reader.Finish();
    return info;
}

bool ReadTransportStreamInfo(const CWString& strFile, STSInfo& info)
{
    std::error_code error;
    const uintmax_t nSize = std::filesystem::file_size(strFile.ToUtf8(), error);
    std::ifstream file(strFile.ToUtf8(), std::ios::binary);
    if (error || !file)
        return false;
    std::string strBytes(static_cast<size_t>(std::min<uintmax_t>(nSize, kMaxFileBytes)), '\0');
    file.read(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
    strBytes.resize(static_cast<size_t>(file.gcount()));
    info = ParseTransportStream(strBytes);
    return true;
}
