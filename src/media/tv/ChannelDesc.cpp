/*
 * Writes channel descriptions as text and reads them back. The plain form is a number; the ATSC
 * form adds the physical channel and a minor number, and the digital form appends its tuning
 * fields after the closing bracket. Fields are known by position alone, so each writer and its
 * reader must keep the same order.
 */
#include "media/tv/ChannelDesc.h"

#include <cstdlib>

#include "core/WStringArray.h"

namespace {

// Reads the number at the front and stops at the first other character, which lets the parsers
// below pass the whole rest of a text. Text without a number gives 0.
int ReadInteger(const CWString& strText)
{
    return std::atoi(strText.ToUtf8().c_str());
}

int PositiveOrNone(int n)
{
    return n > 0 ? n : -1;
}

} // namespace

CWString CTVChannelDesc::GetText() const
{
    return CWString::FormatNew(u"%d", nChannel);
}

void CTVChannelDesc::SetFromText(const CWString& strText)
{
    const int n = ReadInteger(strText);
    if (n > 0)
        nChannel = n;
}

void CTVChannelDesc::Unpack(const CWString& strPacked)
{
    CWStringArray astrParts;
    (void)astrParts.Split(strPacked.View(), u"|", false, ESplitEmpty::DropAll);
    if (astrParts.GetCount() > 0)
        SetFromText(astrParts[0]);
    if (astrParts.GetCount() > 1)
        strName = astrParts[1];
}

CWString CATSCChannelDesc::GetText() const
{
    return CWString::FormatNew(u"DTV %d (%d-%d)", nPhysical, nChannel, nMinor);
}

CWString CATSCChannelDesc::GetShortText() const
{
    return CWString::FormatNew(u"%d-%d", nChannel, nMinor);
}

// Returns the text from the last number read, so a derived class can go on after the bracket. "DTV
// 5 (7-1)" gives 5, 7 and 1 and returns "1)".
CWString CATSCChannelDesc::ParseATSC(const CWString& strText)
{
    CWString strRest = strText.Left(3) == u"DTV" ? strText.MidFrom(3) : strText;
    nPhysical = PositiveOrNone(ReadInteger(strRest));
    nChannel = -1;
    nMinor = -1;
    const int nOpen = strRest.Find(u'(');
    if (strRest.IsEmpty() || nOpen < 0)
        return strRest;
    strRest = strRest.MidFrom(nOpen + 1);
    nChannel = PositiveOrNone(ReadInteger(strRest));
    // Skips one character so that a leading minus isn't taken for the separator: in "-1--1)" the
    // dash found is then the one between the numbers.
    strRest = strRest.MidFrom(1);
    const int nDash = strRest.Find(u'-');
    if (!strRest.IsEmpty() && nDash >= 0) {
        strRest = strRest.MidFrom(nDash + 1);
        nMinor = PositiveOrNone(ReadInteger(strRest));
    }
    return strRest;
}

void CATSCChannelDesc::SetFromText(const CWString& strText)
{
    (void)ParseATSC(strText);
}

CWString CDigitalChannelDesc::GetLongText() const
{
    return CWString::FormatNew(u"DTV %d (%d-%d)%d, %d, %d, %d, %d, %d", nPhysical, nChannel, nMinor, nFrequency,
                               nBandwidth, static_cast<int>(nONID), static_cast<int>(nAudioPID), nType, bAC3 ? 1 : 0);
}

CWString CDigitalChannelDesc::GetText() const
{
    // The short form has no place for a frequency, so type 3 uses it only when that is 0.
    return nType != 3 || nFrequency != 0 ? GetLongText() : CATSCChannelDesc::GetText();
}

CWString CDigitalChannelDesc::GetShortText() const
{
    if (nType == 3)
        return CATSCChannelDesc::GetShortText();
    return CWString::FormatNew(u"%d-%d-%d", nChannel, nMinor, static_cast<int>(nAudioPID));
}

void CDigitalChannelDesc::SetFromText(const CWString& strText)
{
    const CWString strRest = ParseATSC(strText);
    const int nClose = strRest.Find(u')');
    if (nClose < 0)
        return;
    CWStringArray astrParts;
    (void)astrParts.Split(strRest.MidFrom(nClose + 1).View(), u",", false, ESplitEmpty::DropAll);
    // Nothing after the bracket is the short form, which means type 3. Otherwise type 4 holds
    // until a fifth field replaces it: "474000, 8, 100, 200, 4, 1" fills frequency, bandwidth,
    // ONID, audio PID, type and AC3.
    if (astrParts.GetCount() == 0) {
        nType = 3;
        return;
    }
    nType = 4;
    nFrequency = ReadInteger(astrParts[0]);
    if (astrParts.GetCount() > 1)
        nBandwidth = ReadInteger(astrParts[1]);
    if (astrParts.GetCount() > 2)
        nONID = static_cast<uint16_t>(ReadInteger(astrParts[2]));
    if (astrParts.GetCount() > 3)
        nAudioPID = static_cast<uint16_t>(ReadInteger(astrParts[3]));
    if (astrParts.GetCount() > 4)
        nType = ReadInteger(astrParts[4]);
    if (astrParts.GetCount() > 5)
        bAC3 = ReadInteger(astrParts[5]) != 0;
}

// Descriptions that differ only in minor number, frequency, bandwidth or audio settings count as
// the same channel.
bool CDigitalChannelDesc::IsSameChannel(const CDigitalChannelDesc& other) const
{
    return nPhysical == other.nPhysical && nChannel == other.nChannel && nONID == other.nONID && nType == other.nType;
}

CWString CDVBTChannelDesc::GetShortText() const
{
    return CWString::FormatNew(u"%d-%d-%d", nChannel, nMinor, static_cast<int>(nAudioPID));
}
