#pragma once
// The CD writer control: the writer drives of the machine and the disc in the selected one, over
// libburn (and libisofs for data discs). A device is addressed by its adapter, target and LUN
// as the kernel's SCSI layer numbers it; its "drive letter" is its device path ("/dev/sr0"), or
// the file of a libburn "stdio:" pseudo-drive. The drive settings are kept here for the burn
// that the control writes later. The disc type is one code per MMC profile (see
// DiscTypeOfProfile): 2 CD-R, 3 CD-RW, 5-9 DVD media, 3/6/8 re-writable.
// A burn is laid out track by track (ClearLayout, AddTrack) and started with StartWrite, which
// returns at once: the write runs on the control's own thread and reports through the event
// sink from there. A sink never gets a call from inside a control call, so the burner may call
// the control again from its handlers once it has carried them to its own thread.
// Thread: one control belongs to the thread that made it; libburn itself is started once per
// process and may be used by several controls on several threads. Destroying a control stops
// and joins its write.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SCdWriterDeviceInfo {
    std::string strDrive;   // device path, or the pseudo-drive's file
    std::string strVendor;  // first identification text
    std::string strProduct; // second identification text
    int nAdapter = 0;
    int nTarget = 0;
    int nLun = 0;
};

struct SCdWriterDisc {
    bool bPresent = false;
    bool bBlank = false;
    bool bWritable = false;
    int nFreeBlocks = 0; // free 2,048-byte blocks
    int nDiscType = 0;   // DiscTypeOfProfile
    // What a write would go over: a disc libburn calls full, or overwriteable media (and
    // stdio: files) that libburn calls blank although they begin with a file system.
    bool bHoldsData = false;
};

// The drive settings in the order the burner pushes them.
struct SCdWriterSettings {
    int nFileSystemUDF = 0;
    int nDriveOptionC = 0;
    int nCloseDisc = 0;
    int nTestWrite = 0;
    int nDriveOptionB = 0;
    int nDriveOptionA = 0;
    int nDataMode = 0;
    int nISOLevel = 1;
    int nEjectAfterBurn = 0;
    int nWriteSpeed = 0; // X; 0 the maximum
};

// A file of a data disc: where it is read from and its path on the disc ("Music/Live/a.mp3").
struct SDataDiscFile {
    std::string strSource;
    std::string strDiscPath;
};

// A track of the layout as the burner hands it over.
struct SCdWriterTrack {
    std::string strSource;   // the file read
    std::string strDiscPath; // data disc: its path on the disc ("Music/a.mp3"); "" the root by its name
    std::string strRange;    // "start,end" in ms; "," the whole file
    std::string strTitle;
    std::string strArtist;
    int nGainMilliDb = 0;
    bool bTranscode = false;
};

// What a write reports, from the control's thread. Progress: track (negative: preparing track
// -track), track done and total, disc done and total, an overall percent.
class ICdWriterEvents {
public:
    virtual ~ICdWriterEvents() = default;
    virtual void OnProgress(int nTrack, int nTrackDone, int nTrackTotal, int nDiscDone, int nDiscTotal,
                            int nPercent) = 0;
    virtual void OnStatus(const std::string& strText) = 0;
    virtual void OnFinished(int nDiscId) = 0;
    virtual void OnError(const std::string& strText) = 0;
};

// CD audio handed to the writer: 44.1 kHz, 16-bit little-endian stereo.
class ICdPcmSource {
public:
    virtual ~ICdPcmSource() = default;
    // Up to nBytes; 0 at the end, negative on an error.
    virtual long Read(char* pBuffer, long nBytes) = 0;
};
// Decodes a track of an audio disc to CD PCM; null when the file cannot be decoded.
using CdPcmDecoder = std::function<std::unique_ptr<ICdPcmSource>(const SCdWriterTrack&)>;

// Converts a data track marked for transcoding into the file strOut (its disc path's type);
// false with the reason.
using CdTrackTranscoder =
    std::function<bool(const SCdWriterTrack& track, const std::string& strOut, std::string& strError)>;

class ICdWriter {
public:
    virtual ~ICdWriter() = default;
    // Starts the control; false when no writer can be used.
    virtual bool InitializeWriter(int nFlags) = 0;
    virtual int GetDeviceCount() = 0;
    virtual bool GetDeviceInfo(int nIndex, SCdWriterDeviceInfo& info) = 0;
    virtual bool SelectDevice(int nAdapter, int nTarget, int nLun) = 0;
    // Of the selected device: the highest write speed in X (below 1 unknown) and whether it has
    // buffer-underrun protection.
    virtual int GetMaxWriteSpeed() = 0;
    virtual bool HasBurnProof() = 0;
    // The disc in the selected device; false when the query failed.
    virtual bool QueryDisc(SCdWriterDisc& disc) = 0;
    virtual void RefreshDevice(int nFlags) = 0;

    virtual void SetFileSystemUDF(int nValue) = 0;
    virtual void SetDriveOptionC(int nValue) = 0;
    virtual void SetCloseDisc(int nValue) = 0;
    virtual void SetTestWrite(int nValue) = 0;
    virtual void SetDriveOptionB(int nValue) = 0;
    virtual void SetDriveOptionA(int nValue) = 0;
    virtual void SetDataMode(int nValue) = 0;
    virtual void SetISOLevel(int nValue) = 0;
    virtual void SetEjectAfterBurn(int nValue) = 0;
    virtual void SetWriteSpeed(int nValue) = 0;
    virtual const SCdWriterSettings& GetSettings() const = 0;
    // Writes the files to the disc in the selected device as one ISO 9660 session with Joliet
    // names (ISO level 4: ISO 9660:1999), as the settings ask; waits for the end. UDF is
    // refused: libisofs writes none. False with the reason.
    virtual bool WriteDataDisc(const std::vector<SDataDiscFile>& aFiles, const std::string& strVolume,
                               std::string& strError) = 0;

    // ---- A burn: the layout, then StartWrite
    virtual void SetEventSink(ICdWriterEvents* pSink) = 0;
    virtual void SetPcmDecoder(CdPcmDecoder fnDecoder) = 0;
    virtual void SetTrackTranscoder(CdTrackTranscoder fnTranscoder) = 0;
    virtual void SetVolumeLabel(const std::string& strLabel) = 0;
    virtual void SetTempFolder(const std::string& strFolder) = 0;
    virtual void ClearLayout() = 0;
    virtual void AddTrack(const SCdWriterTrack& track) = 0;
    virtual void SetCDTextTitle(const std::string& strTitle) = 0;
    virtual void SetCDTextArtist(const std::string& strArtist) = 0;
    virtual void SetReplayGainHeadroom(int nMilliDb) = 0;
    // Starts writing the layout; false with the reason when it cannot start.
    virtual bool StartWrite(std::string& strError) = 0;
    // Stops the running write (its end is still reported); false when it cannot be stopped now.
    virtual bool AbortOperation() = 0;
    // Closes the disc's open session; erases a re-writable disc. Both run like a write.
    virtual bool StartCloseDisc(std::string& strError) = 0;
    virtual bool StartEraseDisc(std::string& strError) = 0;
};

// The text a UDF data disc is refused with.
inline constexpr const char* kUdfRefusedText =
    "UDF data discs cannot be written on this system. Choose ISO 9660 in the burning options.";

// The limits of a data disc's file systems: Rock Ridge names of up to 255 UTF-8 bytes, and
// files under 4 GiB below ISO level 3. Rock Ridge keeps every name whole; the Joliet tree takes
// names of up to 103 UTF-16 units and the dot before the extension (64 at ISO level 2), and
// libisofs shortens a longer name there, each shortened name unique in its folder. Longer paths and deeper folders are
// written as they are.
inline constexpr int kRockRidgeNameBytes = 255;
inline constexpr int64_t kIsoSmallFileLimit = int64_t(4) << 30;
// Checks every file of a data layout against those limits before anything is written; false
// with a text naming the first file that cannot go on the disc and the limit it passes.
bool CheckDataDiscLayout(const std::vector<SDataDiscFile>& aFiles, int nISOLevel, std::string& strError);

// The disc type code of an MMC profile number: 0x09 CD-R 2, 0x0A CD-RW 3, 0x08 CD-ROM 1, 0x10
// DVD-ROM 4, 0x11 DVD-R 5, 0x13/0x14 DVD-RW 6, 0x1B DVD+R 7, 0x1A DVD+RW and 0x12 DVD-RAM 8,
// 0x15/0x16/0x2B DVD double layer 9; anything else (no disc, BD, a stdio: file) 0.
int DiscTypeOfProfile(int nProfile);
// Write speed in kB/s (1,000 bytes) as X of audio CD speed (176.4 kB/s), rounded to nearest.
int SpeedXOfKBps(int nKBps);

// The writer control over libburn: the machine's drives, or only the "stdio:" pseudo-drives
// on the given files when any are named.
std::unique_ptr<ICdWriter> CreateLibburnCdWriter(const std::vector<std::string>& astrStdioFiles);

// The control the program makes (CreateCDWriter): the installed maker's, else libburn's over the
// files of HALVORA_STDIO_WRITER (':'-separated; the writer test hook) or the machine's drives.
using CdWriterMaker = std::function<std::unique_ptr<ICdWriter>()>;
std::unique_ptr<ICdWriter> CreateCdWriter();
// Installs a maker (empty restores the default); for tests and start-up.
void SetCdWriterMaker(CdWriterMaker fnMaker);
// The files of HALVORA_STDIO_WRITER.
std::vector<std::string> StdioWriterFiles();
