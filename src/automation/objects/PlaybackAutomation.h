#pragma once
// The automation objects of playback: CZNPlaybackAutomation (transport and engine values),
// CZNMixerAutomation (volume, balance, mute, equalizer), CZNZonesAutomation (the zone list)
// and CZNZoneAutomation (one zone). Each addresses a zone by its index in the player core's
// list; -1 is the current zone, looked up anew on every call. Without a zone members do
// nothing and answer 0, "" or no object.
// Thread: the UI thread.

#include "automation/objects/CmdTarget.h"
#include "playback/zones/EqualizerSettings.h"

class CPlayerZone;
class VXPlaybackEngine;

inline constexpr IID IID_IZNPlaybackAutomation = {
    0x64057145, 0x18D3, 0x494A, {0xAA, 0x34, 0x30, 0x39, 0x85, 0xB8, 0x34, 0xD8}};
inline constexpr IID IID_IZNMixerAutomation = {
    0x190D8BCA, 0x0030, 0x4A94, {0x96, 0x64, 0x40, 0x11, 0xB4, 0xBC, 0x96, 0xE5}};
inline constexpr IID IID_IZNZonesAutomation = {
    0x2C03E49C, 0xE18C, 0x4F44, {0x8D, 0x70, 0x8B, 0x65, 0x6A, 0xD4, 0x32, 0x15}};
inline constexpr IID IID_IZNZoneAutomation = {
    0x210DE2C7, 0x269B, 0x440E, {0x85, 0xA6, 0x18, 0x4B, 0x86, 0x26, 0x83, 0x1F}};

// The zone of an index (-1: the current zone); null when there is none.
CPlayerZone* ResolveAutomationZone(int nZone);
// The zone's engine, made when missing; null without a zone or engine.
VXPlaybackEngine* ResolveAutomationEngine(int nZone);

class CZNPlaybackAutomation final : public CCmdTarget {
public:
    explicit CZNPlaybackAutomation(int nZone);
    ~CZNPlaybackAutomation() override;
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    template <int nValue, int nDivisor>
    HRESULT GetEngineValue(CDispatchCall& call);
    template <int nValue>
    HRESULT GetEngineBool(CDispatchCall& call);
    template <int nCode, int nParam>
    HRESULT SendZoneCommand(CDispatchCall& call);
    HRESULT PutNothing(CDispatchCall& call);
    HRESULT PutPosition(CDispatchCall& call);

    const int m_nZone;
};

class CZNMixerAutomation final : public CCmdTarget {
public:
    explicit CZNMixerAutomation(int nZone);
    ~CZNMixerAutomation() override;
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    template <int nFloat>
    HRESULT GetPercent(CDispatchCall& call);
    template <int nFloat>
    HRESULT PutPercent(CDispatchCall& call);
    HRESULT GetMute(CDispatchCall& call);
    HRESULT PutMute(CDispatchCall& call);
    HRESULT GetEQOn(CDispatchCall& call);
    HRESULT PutEQOn(CDispatchCall& call);
    HRESULT SetEQBand(CDispatchCall& call);
    HRESULT GetEQBand(CDispatchCall& call);
    HRESULT UpdateEQSettings(CDispatchCall& call);
    HRESULT ShowDSP(CDispatchCall& call);

    void ApplyAndNotify(bool bApply, bool bNotify);

    const int m_nZone;
};

class CZNZonesAutomation final : public CCmdTarget {
public:
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    HRESULT GetNumberZones(CDispatchCall& call);
    HRESULT GetActiveZone(CDispatchCall& call);
    HRESULT SetActiveZone(CDispatchCall& call);
    HRESULT GetZoneName(CDispatchCall& call);
    HRESULT GetZone(CDispatchCall& call);
    HRESULT SynchronizeZones(CDispatchCall& call);
};

class CZNZoneAutomation final : public CCmdTarget {
public:
    explicit CZNZoneAutomation(int nZone) : m_nZone(nZone) {}
    bool GetDispatchIID(IID* pIID) const override;

protected:
    const CDispatchMap& GetDispatchMap() const override;

private:
    HRESULT GetName(CDispatchCall& call);
    HRESULT GetPlayback(CDispatchCall& call);
    HRESULT GetCurPlaylist(CDispatchCall& call);
    HRESULT GetMixer(CDispatchCall& call);
    HRESULT GetPlayingFile(CDispatchCall& call);

    const int m_nZone;
};
