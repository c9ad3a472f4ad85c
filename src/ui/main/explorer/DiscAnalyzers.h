#pragma once
// The disc analysers the explorer installs. CVolumeDiscAnalyzer reads what the volume layer
// knows: no disc, an audio CD (a readable disc without a file system: its tracks need the
// ripper's analyser), a DVD video (a "VIDEO_TS" folder) or a disc with data files, whose media
// files it lists. CFolderDisc is the program's test hook HALVORA_FOLDER_DISC: a folder stands
// as an audio CD in a drive of its own, its audio files (by name) as the disc's tracks; a
// folder holding VIDEO_TS stands as a DVD mounted at the folder, and with
// HALVORA_FOLDER_DISC_DATA=1 any folder as a data disc mounted there.
// Thread: the UI thread; the folder disc's drive may be read from any thread.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/volumes/VolumeProvider.h"
#include "ui/main/jobpages/DiscAnalyzer.h"

class HVDB;

class CVolumeDiscAnalyzer : public IDiscAnalyzer {
public:
    int GetDiscType(const CWString& strDrive) override;
    bool Analyze(const CWString& strDrive, const CWString& strPath, CMediaInfoArray& files) override;
};

class CFolderDisc final : public CVolumeDiscAnalyzer, public IVolumeProvider {
public:
    static constexpr const char16_t* kDevice = u"/dev/halvora-folder-disc";

    // pVolumes: the provider of the machine's own drives.
    // bData: the folder stands as a mounted data disc.
    CFolderDisc(const CWString& strFolder, IVolumeProvider& volumes, bool bData = false);

    // IDiscAnalyzer: the folder's disc is an audio CD, or a mounted DVD.
    int GetDiscType(const CWString& strDrive) override;
    bool Analyze(const CWString& strDrive, const CWString& strPath, CMediaInfoArray& files) override;

    // IVolumeProvider: the machine's drives and the folder's drive after them.
    std::vector<SVolumeInfo> GetVolumes() override;
    bool ReadVolume(const CWString& strDevice, SVolumeInfo& out) override;
    bool IsDriveReady(const CWString& strDevice) override;
    bool OpenTray(const CWString& strDevice) override;

    // The audio file that stands as the track (from 1) at the last Analyze; empty when none.
    CWString GetTrackFile(int nTrack) const;

private:
    SVolumeInfo FolderVolume() const;
    bool IsDVD() const;
    // A DVD or data disc: mounted at the folder, read through the volume layer.
    bool IsMounted() const;

    CWString m_strFolder;
    bool m_bData;
    IVolumeProvider& m_volumes;
    mutable std::mutex m_lock;
    std::vector<CWString> m_astrTrackFiles;
};

// The folder disc of HALVORA_FOLDER_DISC; null without one.
CFolderDisc* GetFolderDisc();

// The volume layer's analyser; with HALVORA_FOLDER_DISC=<folder>, the folder's disc too.
void InstallDiscAnalyzers();
