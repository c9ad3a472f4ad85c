#pragma once
// A CD writer control for tests: the devices and the disc it reports are scripted; a control
// that does not work fails its initialisation and its disc query.

#include <string>
#include <utility>
#include <vector>

#include "platform/disc/CdWriter.h"

struct SScriptedDevice {
    SCdWriterDeviceInfo info;
    int nMaxSpeed = 0;
};

class CScriptedWriter final : public ICdWriter {
public:
    CScriptedWriter(std::vector<SScriptedDevice> aDevices, bool bWorks, SCdWriterDisc disc = SCdWriterDisc())
        : m_aDevices(std::move(aDevices)), m_bWorks(bWorks), m_disc(disc)
    {
    }
    bool InitializeWriter(int) override { return m_bWorks; }
    int GetDeviceCount() override { return static_cast<int>(m_aDevices.size()); }
    bool GetDeviceInfo(int nIndex, SCdWriterDeviceInfo& info) override
    {
        if (nIndex < 0 || nIndex >= GetDeviceCount())
            return false;
        info = m_aDevices[static_cast<size_t>(nIndex)].info;
        return true;
    }
    bool SelectDevice(int nAdapter, int nTarget, int nLun) override
    {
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
    bool HasBurnProof() override { return false; }
    bool QueryDisc(SCdWriterDisc& disc) override
    {
        disc = m_disc;
        return m_bWorks && m_disc.bPresent;
    }
    void RefreshDevice(int) override {}
    void SetFileSystemUDF(int) override {}
    void SetDriveOptionC(int) override {}
    void SetCloseDisc(int) override {}
    void SetTestWrite(int) override {}
    void SetDriveOptionB(int) override {}
    void SetDriveOptionA(int) override {}
    void SetDataMode(int) override {}
    void SetISOLevel(int) override {}
    void SetEjectAfterBurn(int) override {}
    void SetWriteSpeed(int) override {}
    const SCdWriterSettings& GetSettings() const override { return m_settings; }
    bool WriteDataDisc(const std::vector<SDataDiscFile>&, const std::string&, std::string& strError) override
    {
        strError = "scripted";
        return false;
    }

private:
    std::vector<SScriptedDevice> m_aDevices;
    bool m_bWorks;
    int m_nSelected = -1;
    SCdWriterDisc m_disc;
    SCdWriterSettings m_settings;
};
