#pragma once
// Start-up of audio CD analysis and lookup: the CD analyser as the drives' disc analyser,
// "CD Information..." on a drive's menu, the tag tools' Kordex lookup and submission and, with
// HALVORA_CD_IMAGE=<cue sheet>, the program's test hook: the BIN/CUE image stands as an audio
// CD in a drive of its own (CCdImageDrive::kDevice), read by libcdio's BIN/CUE driver.
// Thread: the UI thread.

#include <vector>

#include "platform/volumes/VolumeProvider.h"

class CCdImageDrive final : public IVolumeProvider {
public:
    static constexpr const char16_t* kDevice = u"/dev/halvora-cd-image";

    // volumes: the provider of the machine's own drives.
    CCdImageDrive(const CWString& strCuePath, IVolumeProvider& volumes);
    ~CCdImageDrive() override;

    std::vector<SVolumeInfo> GetVolumes() override;
    bool ReadVolume(const CWString& strDevice, SVolumeInfo& out) override;
    bool IsDriveReady(const CWString& strDevice) override;
    bool OpenTray(const CWString& strDevice) override;

private:
    SVolumeInfo ImageVolume() const;

    IVolumeProvider& m_volumes;
    // The disc id of the image's table of contents (its serial); 0 when it cannot be read.
    uint32_t m_nSerial = 0;
};

void InstallDiscLookup();
