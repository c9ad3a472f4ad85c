/*
 * Builds broadcast tables from plain values, so a test can join the results into a stream and hand
 * it to the parser. Pat(), Sdt() and Eit() each lay out a table's body, Section() adds the header
 * and the CRC, and Packets() cuts the result for one PID. The functions share no state, and
 * lengths are not checked, so callers must keep names and texts short enough for their length
 * fields.
 */
#pragma once
// A broadcast's transport stream made byte by byte for the scans' tests: PAT, SDT and EIT
// sections with their CRC, cut into 188-byte packets.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "media/tv/TransportStreamInfo.h"

namespace ts_test {

// The start is in Unix seconds, UTC, and the duration in seconds. Title and text share a
// descriptor with a one-byte length, so together they may have at most 250 bytes.
struct SEvent {
    int64_t nStart;
    int nDuration;
    std::string strTitle;
    std::string strText;
};

// High byte first, as the tables need it: 8468 becomes 0x21 0x14.
inline std::string Word(int n)
{
    return {static_cast<char>((n >> 8) & 0xFF), static_cast<char>(n & 0xFF)};
}

// Holds for 0 to 99 only; 59 becomes 0x59.
inline char Bcd(int n)
{
    return static_cast<char>(((n / 10) << 4) | (n % 10));
}

inline std::string Section(uint8_t nTable, int nIdExtension, const std::string& strBody)
{
    // Counts what follows the length field: five more header bytes, the body and four of CRC, so
    // an empty body gives 9.
    const int nLength = 5 + static_cast<int>(strBody.size()) + 4;
    std::string strSection = {static_cast<char>(nTable), static_cast<char>(0xB0 | (nLength >> 8)),
                              static_cast<char>(nLength & 0xFF)};
    // The two zero bytes are built by count because a literal "\0\0" would end at its first zero.
    strSection += Word(nIdExtension) + "\xC1" + std::string(2, '\0') + strBody;
    // Covers all bytes so far, so nothing may be changed or added before the CRC after this.
    const uint32_t nCrc = GetSectionCrc(strSection);
    strSection += Word(static_cast<int>(nCrc >> 16)) + Word(static_cast<int>(nCrc & 0xFFFF));
    return strSection;
}

inline std::string Packets(int nPid, const std::string& strSection)
{
    // The leading zero is the pointer field: the section starts right behind it. Only the first
    // packet has it, marked by 0x40 in its header.
    std::string strPayload = std::string(1, '\0') + strSection;
    std::string strPackets;
    // 188 bytes less the 4-byte header leave 184. A 200-byte payload makes two packets, the second
    // with 16 bytes of it and 168 of 0xFF filling.
    for (size_t nAt = 0; nAt < strPayload.size(); nAt += 184) {
        std::string strPacket = {'\x47', static_cast<char>((nAt == 0 ? 0x40 : 0) | (nPid >> 8)),
                                 static_cast<char>(nPid & 0xFF), '\x10'};
        strPacket += strPayload.substr(nAt, 184);
        strPacket.resize(188, '\xFF');
        strPackets += strPacket;
    }
    return strPackets;
}

inline std::string Pat(int nStream, const std::vector<int>& anPrograms)
{
    std::string strBody;
    for (const int nProgram : anPrograms)
        strBody += Word(nProgram) + Word(0xE000 | (0x100 + nProgram));
    return Packets(0x00, Section(0x00, nStream, strBody));
}

inline std::string Sdt(int nStream, int nNetwork, const std::vector<std::pair<int, std::string>>& aServices)
{
    std::string strBody = Word(nNetwork) + "\xFF";
    for (const auto& [nService, strName] : aServices) {
        // The 3 counts the service type, the empty provider's length and the name's length byte;
        // "Halvora One" gives 3 + 11 = 14.
        const std::string strDescriptor = std::string("\x48") + static_cast<char>(3 + strName.size()) + "\x01" +
                                          std::string(1, '\0') + static_cast<char>(strName.size()) + strName;
        strBody += Word(nService) + "\xFC" + Word(0xF000 | static_cast<int>(strDescriptor.size())) + strDescriptor;
    }
    return Packets(0x11, Section(0x42, nStream, strBody));
}

inline std::string Eit(int nService, int nStream, int nNetwork, const std::vector<SEvent>& aEvents)
{
    std::string strBody = Word(nStream) + Word(nNetwork) + std::string(1, '\0') + "\x4E";
    // IDs restart at 1 in each call, so building the same events twice gives identical bytes, as
    // in a repeated broadcast.
    int nEventId = 1;
    for (const SEvent& event : aEvents) {
        // The 5 is three bytes of language code and two length bytes.
        const std::string strDescriptor = std::string("\x4D") +
                                          static_cast<char>(5 + event.strTitle.size() + event.strText.size()) + "eng" +
                                          static_cast<char>(event.strTitle.size()) + event.strTitle +
                                          static_cast<char>(event.strText.size()) + event.strText;
        // 40587 is the Modified Julian Date of 1 January 1970. A start of 1797537600 is day 20804
        // and second 72000, written as 61391 and 20:00:00.
        const int64_t nDay = event.nStart / 86400;
        const int nSecond = static_cast<int>(event.nStart % 86400);
        strBody += Word(nEventId++) + Word(static_cast<int>(nDay + 40587)) + Bcd(nSecond / 3600) +
                   Bcd(nSecond / 60 % 60) + Bcd(nSecond % 60) + Bcd(event.nDuration / 3600) +
                   Bcd(event.nDuration / 60 % 60) + Bcd(event.nDuration % 60) +
                   Word(0x8000 | static_cast<int>(strDescriptor.size())) + strDescriptor;
    }
    return Packets(0x12, Section(0x4E, nService, strBody));
}

} // namespace ts_test
