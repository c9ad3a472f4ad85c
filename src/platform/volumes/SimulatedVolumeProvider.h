#pragma once
// A provider of made-up drives and volumes for tests: volumes are added, taken out (an
// unmounted or ejected disc) and changed at will, and the reads are counted.
// Thread: one test thread sets it up; the library may read it from any thread.

#include <mutex>

#include "platform/volumes/VolumeProvider.h"

class CSimulatedVolumeProvider final : public IVolumeProvider {
public:
    // Adds or replaces (by device) a volume.
    void SetVolume(const SVolumeInfo& info);
    // An optical drive with a disc of that serial and label mounted at the mount point.
    void SetOpticalDisc(const CWString& strDevice, const CWString& strMountPoint, uint32_t nSerial,
                        const CWString& strLabel);
    // An optical drive without a disc.
    void EjectDisc(const CWString& strDevice);
    void RemoveVolume(const CWString& strDevice);
    // How often ReadVolume was called.
    int GetReadCount() const;

    std::vector<SVolumeInfo> GetVolumes() override;
    bool ReadVolume(const CWString& strDevice, SVolumeInfo& out) override;
    bool IsDriveReady(const CWString& strDevice) override;
    // An optical drive's disc goes (as EjectDisc); counted.
    bool OpenTray(const CWString& strDevice) override;
    int GetTrayOpenCount() const;

private:
    SVolumeInfo* FindLocked(const CWString& strDevice);

    mutable std::mutex m_mutex;
    std::vector<SVolumeInfo> m_aVolumes;
    int m_nReads = 0;
    int m_nTrayOpens = 0;
};

// Installs a provider for the life of the object and restores the previous one after.
class CScopedVolumeProvider {
public:
    explicit CScopedVolumeProvider(IVolumeProvider* pProvider) : m_pPrevious(InstallVolumeProvider(pProvider)) {}
    ~CScopedVolumeProvider() { InstallVolumeProvider(m_pPrevious); }
    CScopedVolumeProvider(const CScopedVolumeProvider&) = delete;
    CScopedVolumeProvider& operator=(const CScopedVolumeProvider&) = delete;

private:
    IVolumeProvider* m_pPrevious;
};
