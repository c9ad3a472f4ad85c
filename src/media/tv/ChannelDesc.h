#pragma once
// The texts of digital channels in "TV Channel": "DTV <physical> (<major>-<minor>)" for ATSC,
// and the long form "DTV %d (%d-%d)%d, %d, %d, %d, %d, %d" (physical/TSID, major/network ID,
// minor/service ID, frequency, bandwidth, ONID, audio PID, type, AC3) that carries what a DVB-T
// tuner needs. Integers are read as the C library reads them (atoi); ONID and audio PID are
// 16-bit. A DVB frontend is tuned from the long form's frequency and bandwidth.
// Thread: any.

#include <cstdint>

#include "core/WString.h"

class CTVChannelDesc {
public:
    virtual ~CTVChannelDesc() = default;
    virtual CWString GetText() const;
    virtual CWString GetShortText() const { return GetText(); }
    virtual void SetFromText(const CWString& strText);
    // The text, "|", the name.
    CWString Pack() const { return GetText() + u"|" + strName; }
    void Unpack(const CWString& strPacked);

    CWString strName;
    int nChannel = -1; // ATSC: major; DVB-T: network ID
};

class CATSCChannelDesc : public CTVChannelDesc {
public:
    CWString GetText() const override;
    CWString GetShortText() const override;
    void SetFromText(const CWString& strText) override;

    int nMinor = -1;   // DVB-T: service ID
    int nPhysical = 2; // DVB-T: transport stream ID

protected:
    // The ATSC rule; the text after the major and minor numbers.
    CWString ParseATSC(const CWString& strText);
};

class CDigitalChannelDesc : public CATSCChannelDesc {
public:
    CWString GetText() const override;
    CWString GetShortText() const override;
    void SetFromText(const CWString& strText) override;
    // Physical, major, ONID and type are equal.
    bool IsSameChannel(const CDigitalChannelDesc& other) const;

    uint16_t nONID = 0;
    uint16_t nAudioPID = 0;
    int nType = 3;
    int nFrequency = 0;
    int nBandwidth = 7;
    bool bAC3 = true;

protected:
    CWString GetLongText() const;
};

class CDVBTChannelDesc : public CDigitalChannelDesc {
public:
    CDVBTChannelDesc() { nType = 4; }
    CWString GetText() const override { return GetLongText(); }
    CWString GetShortText() const override;
};
