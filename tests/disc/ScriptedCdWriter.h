/*
 * Implements the writer interface in memory, so code that drives a CD writer can be tested without
 * a drive. SelectDevice turns an address into an index, and the speed and burn-proof queries
 * answer from that device. Setters and AddTrack collect the state of the next burn, and StartWrite
 * takes a copy of the layout, decoding it when asked. The members that record calls and those that
 * steer the answers are public, so a test sets the script before the call and reads the record
 * after it.
 */
#pragma once
// A CD writer control for tests: the devices and the disc it reports are scripted; a control
// that does not work fails its initialisation and its disc query. A write records what the
// burner handed over (layout, CD-Text, settings; with bDecode the PCM of each audio track read
// through the burner's decoder) and reports nothing by itself: the test delivers the events.

#include <string>
#include <utility>
#include <vector>

#include "platform/disc/CdWriter.h"

// What one scripted drive answers: its address and description, its top speed, and whether it has
// burn-proof.
struct SScriptedDevice {
    SCdWriterDeviceInfo info;
    int nMaxSpeed = 0;
    bool bBurnProof = false;
};

class CScriptedWriter final : public ICdWriter {
public:
    // bWorks decides both InitializeWriter and QueryDisc. The disc defaults to a plain
    // SCdWriterDisc, and QueryDisc succeeds only if its bPresent is set.
    CScriptedWriter(std::vector<SScriptedDevice> aDevices, bool bWorks, SCdWriterDisc disc = SCdWriterDisc())
        : m_aDevices(std::move(aDevices)), m_bWorks(bWorks), m_disc(disc)
    {
    }
    bool InitializeWriter(int) override { return m_bWorks; }
    int GetDeviceCount() override { return static_cast<int>(m_aDevices.size()); }
    bool GetDeviceInfo(int nIndex, SCdWriterDeviceInfo& info) override
    {
        // An index outside the list returns false and leaves info untouched.
        if (nIndex < 0 || nIndex >= GetDeviceCount())
            return false;
        info = m_aDevices[static_cast<size_t>(nIndex)].info;
        return true;
    }
    bool SelectDevice(int nAdapter, int nTarget, int nLun) override
    {
        // Compares the adapter, target and LUN of the scripted devices. m_nSelected starts at -1,
        // so until an address has matched the call returns false, the speed is 0 and burn-proof is
        // false.
        for (size_t i = 0; i < m_aDevices.size(); ++i) {
            const SCdWriterDeviceInfo& info = m_aDevices[i].info;
            if (info.nAdapter == nAdapter && info.nTarget == nTarget && info.nLun == nLun)
                m_nSelected = static_cast<int>(i);
        }
        return m_nSelected >= 0;
    }
    int GetMaxWriteSpeed() override
    {
        return m_nSelected >= 0 ? m_aDevices[static_cast<size_t>(m_nSelected)].nMaxSpeed : 0;
    }
    bool HasBurnProof() override { return m_nSelected >= 0 && m_aDevices[static_cast<size_t>(m_nSelected)].bBurnProof; }
    bool QueryDisc(SCdWriterDisc& disc) override
    {
        // The disc is copied out even when the result is false, so a caller must go by the return
        // value and not by the filled structure.
        disc = m_disc;
        return m_bWorks && m_disc.bPresent;
    }
    // The empty overrides here and among the setters below accept a call and keep nothing, so a
    // test cannot check those values through GetSettings().
    void RefreshDevice(int) override {}
    void SetFileSystemUDF(int nValue) override { m_settings.nFileSystemUDF = nValue; }
    void SetDriveOptionC(int) override {}
    void SetCloseDisc(int nValue) override { m_settings.nCloseDisc = nValue; }
    void SetTestWrite(int nValue) override { m_settings.nTestWrite = nValue; }
    void SetDriveOptionB(int) override {}
    void SetDriveOptionA(int) override {}
    void SetDataMode(int nValue) override { m_settings.nDataMode = nValue; }
    void SetISOLevel(int) override {}
    void SetEjectAfterBurn(int) override {}
    void SetWriteSpeed(int) override {}
    const SCdWriterSettings& GetSettings() const override { return m_settings; }
    bool WriteDataDisc(const std::vector<SDataDiscFile>&, const std::string&, std::string& strError) override
    {
        // Data discs are refused with a fixed text, so a test can tell this refusal from the one
        // set in m_strRefusal.
        strError = "scripted";
        return false;
    }

    // The sink is kept as a plain pointer and is not called in this class. Whoever delivers events
    // through it must keep it alive.
    void SetEventSink(ICdWriterEvents* pSink) override { m_pSink = pSink; }
    void SetPcmDecoder(CdPcmDecoder fnDecoder) override { m_fnDecoder = std::move(fnDecoder); }
    void SetTrackTranscoder(CdTrackTranscoder fnTranscoder) override { m_fnTranscoder = std::move(fnTranscoder); }
    void SetVolumeLabel(const std::string& strLabel) override { m_strVolume = strLabel; }
    void SetTempFolder(const std::string&) override {}
    // A burner that reuses the control must clear before adding tracks, as AddTrack appends to
    // whatever is there.
    void ClearLayout() override { m_aLayout.clear(); }
    void AddTrack(const SCdWriterTrack& track) override { m_aLayout.push_back(track); }
    void SetCDTextTitle(const std::string& strTitle) override { m_strCDTextTitle = strTitle; }
    void SetCDTextArtist(const std::string& strArtist) override { m_strCDTextArtist = strArtist; }
    void SetReplayGainHeadroom(int nMilliDb) override { m_nHeadroomMilliDb = nMilliDb; }
    bool StartWrite(std::string& strError) override
    {
        // The count and the layout are recorded before the refusal is looked at, so a refused
        // write still shows in m_nWrites and m_aWrittenLayouts.
        ++m_nWrites;
        m_aWrittenLayouts.push_back(m_aLayout);
        if (!m_strRefusal.empty()) {
            strError = m_strRefusal;
            return false;
        }
        // Decoding needs the flag, a decoder and data mode 0. The PCM of an earlier write is
        // dropped first, so m_astrPcm belongs to the latest write that decoded.
        if (m_bDecode && m_fnDecoder && m_settings.nDataMode == 0) {
            m_astrPcm.clear();
            for (const SCdWriterTrack& track : m_aLayout) {
                std::string strPcm;
                if (std::unique_ptr<ICdPcmSource> spSource = m_fnDecoder(track)) {
                    char buffer[65536];
                    long nRead = 0;
                    // Reads until the source returns 0 or a negative number, so an error ends the
                    // track like its end does and keeps the bytes read so far.
                    while ((nRead = spSource->Read(buffer, sizeof(buffer))) > 0)
                        strPcm.append(buffer, static_cast<size_t>(nRead));
                }
                // A track without a source adds an empty string, which keeps m_astrPcm[i] in step
                // with m_aLayout[i].
                m_astrPcm.push_back(strPcm);
            }
        }
        return true;
    }
    bool AbortOperation() override
    {
        // Aborts are counted even when m_bAbortable makes the call fail.
        ++m_nAborts;
        return m_bAbortable;
    }
    bool StartCloseDisc(std::string&) override { return true; }
    bool StartEraseDisc(std::string& strError) override
    {
        // An empty m_strRefusal means success and leaves an empty error text. The same member also
        // refuses StartWrite.
        strError = m_strRefusal;
        return m_strRefusal.empty();
    }

    // What the burner handed over, and the script.
    ICdWriterEvents* m_pSink = nullptr;
    CdPcmDecoder m_fnDecoder;
    CdTrackTranscoder m_fnTranscoder;
    std::string m_strVolume;
    std::string m_strCDTextTitle;
    std::string m_strCDTextArtist;
    std::vector<SCdWriterTrack> m_aLayout;
    int m_nHeadroomMilliDb = 0;
    // One layout per StartWrite call, copied, so a later ClearLayout does not change what an
    // earlier write recorded.
    std::vector<std::vector<SCdWriterTrack>> m_aWrittenLayouts;
    std::vector<std::string> m_astrPcm;
    int m_nWrites = 0;
    int m_nAborts = 0;
    bool m_bAbortable = true;
    bool m_bDecode = false;
    std::string m_strRefusal;

private:
    std::vector<SScriptedDevice> m_aDevices;
    bool m_bWorks;
    // Index into m_aDevices, or -1 before an address has matched.
    int m_nSelected = -1;
    SCdWriterDisc m_disc;
    SCdWriterSettings m_settings;
};
