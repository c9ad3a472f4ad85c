#include "platform/disc/CdWriter.h"

#include <libburn/libburn.h>
#include <libisofs/libisofs.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

using namespace burn; // libburn declares itself in a namespace for C++

namespace {

// libburn is started once per process and its drive scans and grabs are not re-entrant.
std::mutex& BurnLock()
{
    static std::mutex s_lock;
    return s_lock;
}

// The data image as libburn reads it: a sector per call. Each read of libisofs' own source
// takes its ring buffer's lock and wakes its writer thread; this source takes 256 KiB at a
// time from it on a thread of its own, a few takes ahead, and hands the sectors out on
// libburn's thread without either. libburn's thread is left only its own copy and the write.
// A take waits until libisofs' buffer holds it whole: a read waiting on an empty buffer is
// woken by every 2 KiB libisofs writes, and each of those wakes costs libisofs a system call.
class CChunkedSource {
public:
    // Takes over the caller's reference to pInner; a new source of one reference.
    static burn::burn_source* Wrap(burn::burn_source* pInner)
    {
        auto* pSource = static_cast<burn::burn_source*>(std::calloc(1, sizeof(burn::burn_source)));
        if (!pSource)
            return nullptr;
        pSource->refcount = 1;
        pSource->version = 1;
        pSource->read_xt = &Read;
        pSource->get_size = &GetSize;
        pSource->set_size = &SetSize;
        pSource->free_data = &Free;
        pSource->cancel = &Cancel;
        pSource->data = new CChunkedSource(pInner);
        return pSource;
    }

private:
    static constexpr size_t kChunk = 256 * 1024;
    // 4 MiB ahead of libburn: on a busy machine a thread waits its turn for a core, and the
    // others go on filling or emptying meanwhile.
    static constexpr int kSlots = 16;

    struct SChunk {
        std::vector<unsigned char> abData = std::vector<unsigned char>(kChunk);
        size_t nFilled = 0;
    };

    explicit CChunkedSource(burn::burn_source* pInner) : m_pInner(pInner), m_nImageSize(pInner->get_size(pInner)) {}
    ~CChunkedSource()
    {
        {
            std::lock_guard lock(m_lock);
            m_bStop = true;
        }
        m_emptied.notify_all();
        if (m_taker.joinable()) {
            // A take still waiting for libisofs is ended by cancelling it.
            if (!TakerEnded())
                CancelInner();
            m_taker.join();
        }
        burn_source_free(m_pInner);
    }

    static CChunkedSource& Of(burn::burn_source* pSource) { return *static_cast<CChunkedSource*>(pSource->data); }
    bool TakerEnded()
    {
        std::lock_guard lock(m_lock);
        return m_bEnded;
    }
    int CancelInner()
    {
        burn::burn_source* pInner = m_pInner;
        return pInner->read == nullptr && pInner->version >= 1 && pInner->cancel ? pInner->cancel(pInner) : 0;
    }
    // The taker's thread: fills the free slots in turn until the image's end, a failure or the
    // stop. libisofs gives a take that reaches past the image's end as no data at all: the last
    // take is only what is left of the image's size as it was made.
    void Take()
    {
        off_t nTaken = 0;
        for (;;) {
            SChunk* pChunk = nullptr;
            {
                std::unique_lock lock(m_lock);
                m_emptied.wait(lock, [this] { return m_bStop || m_nReady < kSlots; });
                if (m_bStop)
                    break;
                pChunk = &m_aChunks[size_t((m_nHead + m_nReady) % kSlots)];
            }
            const off_t nLeft = m_nImageSize - nTaken;
            const int nWanted = int(std::min<off_t>(off_t(kChunk), nLeft));
            WaitForTake(size_t(std::max(nWanted, 0)));
            int nRead = 0;
            if (nWanted > 0)
                nRead = m_pInner->read ? m_pInner->read(m_pInner, pChunk->abData.data(), nWanted)
                                       : m_pInner->read_xt(m_pInner, pChunk->abData.data(), nWanted);
            if (nRead <= 0) {
                std::lock_guard lock(m_lock);
                m_nEndResult = nWanted > 0 ? nRead : 0;
                break;
            }
            nTaken += nRead;
            {
                std::lock_guard lock(m_lock);
                pChunk->nFilled = size_t(nRead);
                ++m_nReady;
            }
            m_filled.notify_one();
        }
        {
            std::lock_guard lock(m_lock);
            m_bEnded = true;
        }
        m_filled.notify_all();
    }
    // Until libisofs' buffer holds nWanted bytes, its input has ended, or the stop.
    void WaitForTake(size_t nWanted)
    {
        auto* pIsoSource = reinterpret_cast<::burn_source*>(m_pInner);
        for (;;) {
            size_t nCapacity = 0, nFree = 0;
            if (iso_ring_buffer_get_status(pIsoSource, &nCapacity, &nFree) != 1 ||
                nCapacity - std::min(nFree, nCapacity) >= std::min(nWanted, nCapacity))
                return;
            std::unique_lock lock(m_lock);
            if (m_emptied.wait_for(lock, std::chrono::microseconds(500), [this] { return m_bStop; }))
                return;
        }
    }
    static int Read(burn::burn_source* pSource, unsigned char* pBuffer, int nSize)
    {
        CChunkedSource& self = Of(pSource);
        if (!self.m_pCurrent) {
            std::unique_lock lock(self.m_lock);
            if (!self.m_taker.joinable()) {
                if (self.m_bStop)
                    return 0;
                self.m_taker = std::thread([&self] { self.Take(); });
            }
            self.m_filled.wait(lock, [&self] { return self.m_nReady > 0 || self.m_bEnded; });
            if (self.m_nReady == 0)
                return self.m_nEndResult;
            self.m_pCurrent = &self.m_aChunks[size_t(self.m_nHead)];
            self.m_nPosition = 0;
        }
        SChunk& chunk = *self.m_pCurrent;
        const size_t nCopied = std::min(size_t(nSize), chunk.nFilled - self.m_nPosition);
        std::memcpy(pBuffer, chunk.abData.data() + self.m_nPosition, nCopied);
        self.m_nPosition += nCopied;
        if (self.m_nPosition == chunk.nFilled) {
            {
                std::lock_guard lock(self.m_lock);
                self.m_nHead = (self.m_nHead + 1) % kSlots;
                --self.m_nReady;
            }
            self.m_pCurrent = nullptr;
            self.m_emptied.notify_one();
        }
        return int(nCopied);
    }
    static off_t GetSize(burn::burn_source* pSource) { return Of(pSource).m_pInner->get_size(Of(pSource).m_pInner); }
    static int SetSize(burn::burn_source* pSource, off_t nSize)
    {
        return Of(pSource).m_pInner->set_size(Of(pSource).m_pInner, nSize);
    }
    static int Cancel(burn::burn_source* pSource)
    {
        CChunkedSource& self = Of(pSource);
        {
            std::lock_guard lock(self.m_lock);
            self.m_bStop = true;
        }
        self.m_emptied.notify_all();
        return self.CancelInner();
    }
    static void Free(burn::burn_source* pSource) { delete &Of(pSource); }

    burn::burn_source* m_pInner;
    off_t m_nImageSize;
    std::mutex m_lock;
    std::condition_variable m_filled;  // a slot was filled, or the taker ended
    std::condition_variable m_emptied; // a slot was handed back, or the stop
    std::array<SChunk, kSlots> m_aChunks;
    int m_nHead = 0;  // the slot read next
    int m_nReady = 0; // filled slots from the head on
    bool m_bStop = false;
    bool m_bEnded = false;
    int m_nEndResult = 0; // what a read after the last slot answers: 0 at the end, < 0 on failure
    std::thread m_taker;
    // libburn's thread only: the slot being handed out and the place in it.
    SChunk* m_pCurrent = nullptr;
    size_t m_nPosition = 0;
};

// A file's content for libisofs, read 256 KiB at a time: libisofs asks for a sector per read,
// which from its own local files is a system call per 2 KiB. libisofs' struct iso_stream names
// a member "class", which C++ cannot: SIsoStreamLayout is the same layout.
class CBufferedFileStream {
public:
    // A new stream of one reference, or null.
    static IsoStream* Create(const std::string& strPath, const struct stat& info)
    {
        auto* pStream = static_cast<SIsoStreamLayout*>(std::calloc(1, sizeof(SIsoStreamLayout)));
        if (!pStream)
            return nullptr;
        pStream->pClass = &s_class;
        pStream->nRefCount = 1;
        // Every stream its own content: no fs_id or dev_id, a serial number from libisofs' count.
        pStream->pData = new CBufferedFileStream(strPath, info.st_size, ++serial_id);
        return reinterpret_cast<IsoStream*>(pStream);
    }

private:
    struct SIsoStreamLayout {
        IsoStreamIface* pClass;
        int nRefCount;
        void* pData;
    };
    static constexpr size_t kBuffer = 256 * 1024;

    CBufferedFileStream(std::string strPath, off_t nSize, ino_t nSerial)
        : m_strPath(std::move(strPath)), m_nSize(nSize), m_nSerial(nSerial)
    {
    }
    static CBufferedFileStream& Of(IsoStream* pStream)
    {
        return *static_cast<CBufferedFileStream*>(reinterpret_cast<SIsoStreamLayout*>(pStream)->pData);
    }
    static int Open(IsoStream* pStream)
    {
        CBufferedFileStream& self = Of(pStream);
        if (self.m_nFd >= 0)
            return int(ISO_FILE_ALREADY_OPENED);
        self.m_nFd = ::open(self.m_strPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (self.m_nFd < 0)
            return int(ISO_FILE_ERROR);
        self.m_abBuffer.resize(kBuffer);
        self.m_nStart = self.m_nEnd = 0;
        return ISO_SUCCESS;
    }
    static int Close(IsoStream* pStream)
    {
        CBufferedFileStream& self = Of(pStream);
        if (self.m_nFd < 0)
            return int(ISO_FILE_NOT_OPENED);
        ::close(self.m_nFd);
        self.m_nFd = -1;
        self.m_abBuffer = {};
        return ISO_SUCCESS;
    }
    static off_t GetSize(IsoStream* pStream) { return Of(pStream).m_nSize; }
    // The whole count unless the file ends first.
    static int Read(IsoStream* pStream, void* pBuffer, size_t nCount)
    {
        CBufferedFileStream& self = Of(pStream);
        if (self.m_nFd < 0)
            return int(ISO_FILE_NOT_OPENED);
        auto* pOut = static_cast<unsigned char*>(pBuffer);
        size_t nDone = 0;
        while (nDone < nCount) {
            if (self.m_nStart == self.m_nEnd) {
                const ssize_t nRead = ::read(self.m_nFd, self.m_abBuffer.data(), self.m_abBuffer.size());
                if (nRead < 0 && errno == EINTR)
                    continue;
                if (nRead < 0)
                    return int(ISO_FILE_READ_ERROR);
                if (nRead == 0)
                    break;
                self.m_nStart = 0;
                self.m_nEnd = size_t(nRead);
            }
            const size_t nCopied = std::min(nCount - nDone, self.m_nEnd - self.m_nStart);
            std::memcpy(pOut + nDone, self.m_abBuffer.data() + self.m_nStart, nCopied);
            self.m_nStart += nCopied;
            nDone += nCopied;
        }
        return int(nDone);
    }
    static int IsRepeatable(IsoStream*) { return 1; }
    static void GetId(IsoStream* pStream, unsigned int* pFsId, dev_t* pDevId, ino_t* pInoId)
    {
        *pFsId = 0;
        *pDevId = 0;
        *pInoId = Of(pStream).m_nSerial;
    }
    static void Free(IsoStream* pStream)
    {
        CBufferedFileStream& self = Of(pStream);
        if (self.m_nFd >= 0)
            ::close(self.m_nFd);
        delete &self;
    }
    static int UpdateSize(IsoStream* pStream)
    {
        CBufferedFileStream& self = Of(pStream);
        struct stat info = {};
        if (::stat(self.m_strPath.c_str(), &info) != 0)
            return int(ISO_FILE_ERROR);
        self.m_nSize = info.st_size;
        return ISO_SUCCESS;
    }

    static IsoStreamIface s_class;

    std::string m_strPath;
    off_t m_nSize;
    ino_t m_nSerial;
    int m_nFd = -1;
    std::vector<unsigned char> m_abBuffer;
    size_t m_nStart = 0;
    size_t m_nEnd = 0;
};

IsoStreamIface CBufferedFileStream::s_class = {
    1,     {'h', 'v', 'b', 'f'}, &Open,   &Close,  &GetSize, &Read, &IsRepeatable, &GetId,
    &Free, &UpdateSize,          nullptr, nullptr, nullptr};

bool StartLibburn()
{
    static const bool s_bStarted = [] {
        if (!burn_initialize())
            return false;
        // Its messages go to our callers as results, never to the terminal; those that turn a
        // job down are queued, to be told from a job that went well.
        burn_msgs_set_severities(const_cast<char*>("SORRY"), const_cast<char*>("NEVER"), const_cast<char*>("halvora"));
        return true;
    }();
    return s_bStarted;
}

struct SLibburnDevice {
    SCdWriterDeviceInfo info;
    burn_drive_info* pInfos = nullptr; // the array that holds the drive (stdio: its own)
    burn_drive* pDrive = nullptr;
    bool bGrabbed = false;
};

class CLibburnCdWriter final : public ICdWriter {
public:
    explicit CLibburnCdWriter(std::vector<std::string> astrStdioFiles) : m_astrStdioFiles(std::move(astrStdioFiles)) {}
    ~CLibburnCdWriter() override
    {
        (void)AbortOperation();
        JoinWrite();
        ReleaseAll();
    }
    CLibburnCdWriter(const CLibburnCdWriter&) = delete;
    CLibburnCdWriter& operator=(const CLibburnCdWriter&) = delete;

    bool InitializeWriter(int) override
    {
        if (!StartLibburn())
            return false;
        std::lock_guard lock(BurnLock());
        ReleaseAllLocked();
        if (!m_astrStdioFiles.empty())
            ScanStdioLocked();
        else
            ScanMachineLocked();
        return true;
    }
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
        std::lock_guard lock(BurnLock());
        for (size_t i = 0; i < m_aDevices.size(); ++i) {
            const SCdWriterDeviceInfo& info = m_aDevices[i].info;
            if (info.nAdapter != nAdapter || info.nTarget != nTarget || info.nLun != nLun)
                continue;
            SLibburnDevice& device = m_aDevices[i];
            if (!device.bGrabbed)
                device.bGrabbed = burn_drive_grab(device.pDrive, 1) == 1;
            if (!device.bGrabbed)
                return false;
            m_nSelected = static_cast<int>(i);
            return true;
        }
        return false;
    }
    int GetMaxWriteSpeed() override
    {
        burn_drive* pDrive = SelectedDrive();
        return pDrive ? SpeedXOfKBps(burn_drive_get_write_speed(pDrive)) : 0;
    }
    // Asking for the protection tells whether the drive announces it.
    bool HasBurnProof() override
    {
        burn_drive* pDrive = SelectedDrive();
        if (!pDrive)
            return false;
        std::lock_guard lock(BurnLock());
        burn_write_opts* pOpts = burn_write_opts_new(pDrive);
        if (!pOpts)
            return false;
        const bool bProof = burn_write_opts_set_underrun_proof(pOpts, 1) == 1;
        burn_write_opts_free(pOpts);
        return bProof;
    }
    bool QueryDisc(SCdWriterDisc& disc) override
    {
        disc = SCdWriterDisc();
        burn_drive* pDrive = SelectedDrive();
        if (!pDrive)
            return false;
        std::lock_guard lock(BurnLock());
        const burn_disc_status eStatus = burn_disc_get_status(pDrive);
        if (eStatus == BURN_DISC_UNGRABBED || eStatus == BURN_DISC_UNREADY)
            return false;
        disc.bPresent = eStatus != BURN_DISC_EMPTY;
        disc.bBlank = eStatus == BURN_DISC_BLANK;
        disc.bWritable = eStatus == BURN_DISC_BLANK || eStatus == BURN_DISC_APPENDABLE;
        int nProfile = 0;
        char szProfile[80] = {};
        if (burn_disc_get_profile(pDrive, &nProfile, szProfile) == 1)
            disc.nDiscType = DiscTypeOfProfile(nProfile);
        // libburn calls overwriteable media blank whatever they hold.
        disc.bHoldsData = eStatus == BURN_DISC_FULL ||
                          (disc.bBlank && IsOverwriteable(pDrive, nProfile) && BeginsWithFileSystem(pDrive));
        if (disc.bWritable) {
            const off_t nBytes = burn_disc_available_space(pDrive, nullptr);
            disc.nFreeBlocks = nBytes > 0 ? static_cast<int>(std::min<off_t>(nBytes / 2048, 0x7fffffff)) : 0;
        }
        return true;
    }
    void RefreshDevice(int) override {}

    void SetFileSystemUDF(int nValue) override { m_settings.nFileSystemUDF = nValue; }
    void SetDriveOptionC(int nValue) override { m_settings.nDriveOptionC = nValue; }
    void SetCloseDisc(int nValue) override { m_settings.nCloseDisc = nValue; }
    void SetTestWrite(int nValue) override { m_settings.nTestWrite = nValue; }
    void SetDriveOptionB(int nValue) override { m_settings.nDriveOptionB = nValue; }
    void SetDriveOptionA(int nValue) override { m_settings.nDriveOptionA = nValue; }
    void SetDataMode(int nValue) override { m_settings.nDataMode = nValue; }
    void SetISOLevel(int nValue) override { m_settings.nISOLevel = nValue; }
    void SetEjectAfterBurn(int nValue) override { m_settings.nEjectAfterBurn = nValue; }
    void SetWriteSpeed(int nValue) override { m_settings.nWriteSpeed = nValue; }
    const SCdWriterSettings& GetSettings() const override { return m_settings; }
    bool WriteDataDisc(const std::vector<SDataDiscFile>& aFiles, const std::string& strVolume,
                       std::string& strError) override
    {
        JoinWrite();
        m_job = CurrentJob();
        m_bCancel = false;
        m_anFileEnds.clear();
        if (m_settings.nFileSystemUDF != 0) {
            strError = kUdfRefusedText;
            return false;
        }
        burn_drive* pDrive = SelectedDrive();
        if (!pDrive || !StartLibisofs()) {
            strError = "No writer drive is selected.";
            return false;
        }
        if (!CheckDataDiscLayout(aFiles, m_settings.nISOLevel, strError))
            return false;
        IsoImage* pImage = nullptr;
        if (iso_image_new(strVolume.c_str(), &pImage) < 0) {
            strError = "The disc layout could not be made.";
            return false;
        }
        for (const SDataDiscFile& file : aFiles) {
            if (!AddToImage(pImage, file)) {
                iso_image_unref(pImage);
                strError = "The file " + file.strSource + " could not be laid out.";
                return false;
            }
        }
        const bool bWritten = WriteImage(pDrive, pImage, strError);
        iso_image_unref(pImage);
        return bWritten;
    }

    void SetEventSink(ICdWriterEvents* pSink) override { m_pSink = pSink; }
    void SetPcmDecoder(CdPcmDecoder fnDecoder) override { m_fnDecoder = std::move(fnDecoder); }
    void SetTrackTranscoder(CdTrackTranscoder fnTranscoder) override { m_fnTranscoder = std::move(fnTranscoder); }
    void SetVolumeLabel(const std::string& strLabel) override { m_strVolume = strLabel; }
    void SetTempFolder(const std::string& strFolder) override { m_strTempFolder = strFolder; }
    void ClearLayout() override { m_aLayout.clear(); }
    void AddTrack(const SCdWriterTrack& track) override { m_aLayout.push_back(track); }
    void SetCDTextTitle(const std::string& strTitle) override { m_strCDTextTitle = strTitle; }
    void SetCDTextArtist(const std::string& strArtist) override { m_strCDTextArtist = strArtist; }
    void SetReplayGainHeadroom(int) override {}
    bool StartWrite(std::string& strError) override
    {
        JoinWrite();
        m_job = CurrentJob();
        if (m_aLayout.empty()) {
            strError = "There is nothing to write.";
            return false;
        }
        if (m_settings.nDataMode != 0 && m_settings.nFileSystemUDF != 0) {
            strError = kUdfRefusedText;
            return false;
        }
        burn_drive* pDrive = SelectedDrive();
        if (!pDrive || (m_settings.nDataMode != 0 && !StartLibisofs())) {
            strError = "No writer drive is selected.";
            return false;
        }
        m_bCancel = false;
        const bool bData = m_settings.nDataMode != 0;
        // Every file is checked before the burn starts: none is left off or renamed.
        if (bData) {
            std::vector<SDataDiscFile> aFiles;
            for (const SCdWriterTrack& track : m_aLayout)
                aFiles.push_back(DataFileOf(track));
            if (!CheckDataDiscLayout(aFiles, m_settings.nISOLevel, strError))
                return false;
        }
        m_writer = std::thread([this, pDrive, bData, aLayout = m_aLayout] {
            std::string strError;
            const bool bWritten = bData ? WriteDataLayout(pDrive, aLayout, strError)
                                        : WriteAudioLayout(pDrive, aLayout, strError);
            Report(bWritten, strError);
        });
        return true;
    }
    bool AbortOperation() override
    {
        m_bCancel = true;
        if (burn_drive* pDrive = m_writer.joinable() ? SelectedDrive() : nullptr) {
            if (burn_drive_get_status(pDrive, nullptr) == BURN_DRIVE_WRITING)
                burn_drive_cancel(pDrive);
        }
        return true;
    }
    bool StartCloseDisc(std::string& strError) override
    {
        JoinWrite();
        m_job = CurrentJob();
        burn_drive* pDrive = SelectedDrive();
        if (!pDrive) {
            strError = "No writer drive is selected.";
            return false;
        }
        // A session is closed by writing it without room for another; a disc with no open
        // session has nothing to close.
        m_writer = std::thread([this] { Report(true, std::string()); });
        return true;
    }
    bool StartEraseDisc(std::string& strError) override
    {
        JoinWrite();
        m_job = CurrentJob();
        burn_drive* pDrive = SelectedDrive();
        if (!pDrive) {
            strError = "No writer drive is selected.";
            return false;
        }
        m_bCancel = false;
        m_writer = std::thread([this, pDrive] {
            if (!StartBurnJob([pDrive] { burn_disc_erase(pDrive, 1); })) {
                Report(false,
                       m_bCancel ? "The disc could not be erased." : "The writer is still busy with its previous job.");
                return;
            }
            const bool bErased = WaitWhileBusy(pDrive, nullptr) && burn_drive_wrote_well(pDrive) == 1;
            DropBurnMessages();
            Report(bErased, bErased ? std::string() : std::string("The disc could not be erased."));
        });
        return true;
    }

private:
    static bool IsOverwriteable(burn_drive* pDrive, int nProfile)
    {
        switch (burn_drive_get_drive_role(pDrive)) {
        case 1: // an optical drive: DVD-RAM, DVD-RW restricted overwrite, DVD+RW (DL), BD-RE
            return nProfile == 0x12 || nProfile == 0x13 || nProfile == 0x1a || nProfile == 0x2a || nProfile == 0x43;
        case 2: // a file or block device that is read and written
            return true;
        default:
            return false;
        }
    }
    // An ISO 9660 or UDF volume descriptor at sector 16, a boot record's signature, or an ext
    // file system's magic number.
    static bool BeginsWithFileSystem(burn_drive* pDrive)
    {
        auto fnRead = [pDrive](off_t nAt, std::array<char, 2048>& block) {
            off_t nRead = 0;
            return burn_read_data(pDrive, nAt, block.data(), static_cast<off_t>(block.size()), &nRead, 2 | 4) == 1 &&
                   nRead == static_cast<off_t>(block.size());
        };
        std::array<char, 2048> block{};
        if (fnRead(16 * 2048, block)) {
            const std::string_view svId(block.data() + 1, 5);
            if (svId == "CD001" || svId == "BEA01" || svId == "NSR02" || svId == "NSR03")
                return true;
        }
        if (!fnRead(0, block))
            return false;
        const bool bBootRecord = static_cast<unsigned char>(block[510]) == 0x55 &&
                                 static_cast<unsigned char>(block[511]) == 0xaa;
        const bool bExt = static_cast<unsigned char>(block[1080]) == 0x53 &&
                          static_cast<unsigned char>(block[1081]) == 0xef;
        return bBootRecord || bExt;
    }
    static bool StartLibisofs()
    {
        static const bool s_bStarted = [] {
            if (iso_init() < 0)
                return false;
            iso_set_msgs_severities(const_cast<char*>("NEVER"), const_cast<char*>("NEVER"),
                                    const_cast<char*>("halvora"));
            return true;
        }();
        return s_bStarted;
    }
    // A regular file is read through the buffered stream, with its permissions and times.
    static bool AddFileNode(IsoImage* pImage, IsoDir* pDir, const std::string& strName, const std::string& strSource)
    {
        struct stat info = {};
        if (::stat(strSource.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return iso_tree_add_new_node(pImage, pDir, strName.c_str(), strSource.c_str(), nullptr) >= 0;
        IsoStream* pStream = CBufferedFileStream::Create(strSource, info);
        if (!pStream)
            return false;
        IsoFile* pFile = nullptr;
        // The new file takes over the stream's reference.
        if (iso_image_add_new_file(pImage, pDir, strName.c_str(), pStream, &pFile) < 0) {
            iso_stream_unref(pStream);
            return false;
        }
        IsoNode* pNode = reinterpret_cast<IsoNode*>(pFile);
        iso_node_set_permissions(pNode, info.st_mode & 07777);
        iso_node_set_mtime(pNode, info.st_mtime);
        iso_node_set_atime(pNode, info.st_atime);
        iso_node_set_ctime(pNode, info.st_ctime);
        return true;
    }
    // A track's file and its place on the disc: the root under its own name when it has none.
    static SDataDiscFile DataFileOf(const SCdWriterTrack& track)
    {
        SDataDiscFile file{track.strSource, track.strDiscPath};
        if (file.strDiscPath.empty())
            file.strDiscPath = track.strSource.substr(track.strSource.find_last_of('/') + 1);
        return file;
    }
    // The file under its folders, made as needed; a ".." or "." part is refused.
    static bool AddToImage(IsoImage* pImage, const SDataDiscFile& file)
    {
        IsoDir* pDir = iso_image_get_root(pImage);
        std::string strPath;
        size_t nStart = 0;
        for (;;) {
            const size_t nEnd = file.strDiscPath.find('/', nStart);
            const std::string strPart = file.strDiscPath.substr(nStart,
                                                                nEnd == std::string::npos ? nEnd : nEnd - nStart);
            if (strPart.empty() || strPart == "." || strPart == "..")
                return false;
            strPath += "/" + strPart;
            if (nEnd == std::string::npos)
                return AddFileNode(pImage, pDir, strPart, file.strSource);
            IsoNode* pNode = nullptr;
            if (iso_tree_path_to_node(pImage, strPath.c_str(), &pNode) == 1) {
                if (iso_node_get_type(pNode) != LIBISO_DIR)
                    return false;
                pDir = reinterpret_cast<IsoDir*>(pNode);
            } else if (iso_tree_add_new_dir(pDir, strPart.c_str(), &pDir) < 0) {
                return false;
            }
            nStart = nEnd + 1;
        }
    }
    static bool CanAppendSession(burn_drive* pDrive)
    {
        burn_multi_caps* pCaps = nullptr;
        const bool bMulti = burn_disc_get_multi_caps(pDrive, BURN_WRITE_NONE, &pCaps, 0) > 0 && pCaps &&
                            pCaps->multi_session;
        if (pCaps)
            burn_disc_free_multi_caps(&pCaps);
        return bMulti;
    }
    // The layout's files in the disc's folders, written as one data session.
    bool WriteDataLayout(burn_drive* pDrive, const std::vector<SCdWriterTrack>& aLayout, std::string& strError)
    {
        IsoImage* pImage = nullptr;
        if (iso_image_new(m_job.strVolume.c_str(), &pImage) < 0) {
            strError = "The disc layout could not be made.";
            return false;
        }
        std::vector<int64_t> anEnds; // where each file ends in the written bytes, for the progress
        std::vector<std::string> astrConverted;
        int64_t nTotal = 0;
        bool bLaidOut = true;
        for (size_t i = 0; i < aLayout.size() && bLaidOut; ++i) {
            const SCdWriterTrack& track = aLayout[i];
            SDataDiscFile file = DataFileOf(track);
            if (track.bTranscode) {
                if (m_job.pSink)
                    m_job.pSink->OnProgress(-static_cast<int>(i + 1), 0, 1, 0, 0, 0);
                const size_t nDot = file.strDiscPath.find_last_of('.');
                file.strSource = m_job.strTempFolder + "/halvora-convert-" + std::to_string(getpid()) + "-" +
                                 std::to_string(i) + (nDot == std::string::npos ? "" : file.strDiscPath.substr(nDot));
                astrConverted.push_back(file.strSource);
                bLaidOut = m_job.fnTranscoder && m_job.fnTranscoder(track, file.strSource, strError);
                if (!bLaidOut && strError.empty())
                    strError = "The file " + track.strSource + " could not be converted.";
            }
            if (bLaidOut && !AddToImage(pImage, file)) {
                bLaidOut = false;
                strError = "The file " + track.strSource + " could not be laid out.";
            }
            struct stat info = {};
            nTotal += stat(file.strSource.c_str(), &info) == 0 ? info.st_size : 0;
            anEnds.push_back(nTotal);
        }
        m_anFileEnds = anEnds;
        const bool bWritten = bLaidOut && WriteImage(pDrive, pImage, strError);
        iso_image_unref(pImage);
        for (const std::string& strConverted : astrConverted)
            std::remove(strConverted.c_str());
        return bWritten;
    }
    // CD audio needs a drive that writes audio tracks; libburn's stdio: files take data only.
    bool WriteAudioLayout(burn_drive* pDrive, const std::vector<SCdWriterTrack>& aLayout, std::string& strError)
    {
        std::vector<std::string> astrPcm;
        bool bDecoded = true;
        for (size_t i = 0; i < aLayout.size() && bDecoded && !m_bCancel; ++i) {
            astrPcm.push_back(m_job.strTempFolder + "/halvora-burn-" + std::to_string(getpid()) + "-" +
                              std::to_string(i) + ".pcm");
            bDecoded = DecodeTrack(aLayout[i], astrPcm.back(), static_cast<int>(i) + 1, strError);
        }
        bool bWritten = false;
        if (bDecoded && !m_bCancel)
            bWritten = WritePcmTracks(pDrive, astrPcm, strError);
        for (const std::string& strPcm : astrPcm)
            std::remove(strPcm.c_str());
        if (m_bCancel && strError.empty())
            strError = "The burn was cancelled.";
        return bWritten && !m_bCancel;
    }
    bool DecodeTrack(const SCdWriterTrack& track, const std::string& strPcm, int nTrack, std::string& strError)
    {
        std::unique_ptr<ICdPcmSource> spSource = m_job.fnDecoder ? m_job.fnDecoder(track) : nullptr;
        FILE* pOut = spSource ? std::fopen(strPcm.c_str(), "wb") : nullptr;
        if (!pOut) {
            strError = "The file " + track.strSource + " could not be prepared for the disc.";
            return false;
        }
        std::vector<char> buffer(1 << 16);
        long nRead = 0;
        while (!m_bCancel && (nRead = spSource->Read(buffer.data(), static_cast<long>(buffer.size()))) > 0) {
            if (std::fwrite(buffer.data(), 1, static_cast<size_t>(nRead), pOut) != static_cast<size_t>(nRead))
                nRead = -1;
            if (nRead < 0)
                break;
            if (m_job.pSink)
                m_job.pSink->OnProgress(-nTrack, 0, 0, 0, 0, 0);
        }
        const bool bClosed = std::fclose(pOut) == 0;
        if (nRead < 0 || !bClosed) {
            strError = "The file " + track.strSource + " could not be prepared for the disc.";
            return false;
        }
        return true;
    }
    bool WritePcmTracks(burn_drive* pDrive, const std::vector<std::string>& astrPcm, std::string& strError)
    {
        burn_disc* pDisc = burn_disc_create();
        burn_session* pSession = burn_session_create();
        bool bSourced = true;
        for (const std::string& strPcm : astrPcm) {
            burn_track* pTrack = burn_track_create();
            burn_track_define_data(pTrack, 0, 0, 1, BURN_AUDIO);
            burn::burn_source* pSource = burn_file_source_new(strPcm.c_str(), nullptr);
            bSourced = bSourced && pSource && burn_track_set_source(pTrack, pSource) == BURN_SOURCE_OK;
            if (pSource)
                burn_source_free(pSource);
            (void)burn_session_add_track(pSession, pTrack, BURN_POS_END);
            burn_track_free(pTrack);
        }
        (void)burn_disc_add_session(pDisc, pSession, BURN_POS_END);
        burn_session_free(pSession);
        const bool bWritten = bSourced && WriteDisc(pDrive, pDisc, strError);
        if (!bSourced)
            strError = "The prepared audio could not be read.";
        burn_disc_free(pDisc);
        return bWritten;
    }
    void Report(bool bWritten, const std::string& strError)
    {
        if (!m_job.pSink)
            return;
        if (bWritten)
            m_job.pSink->OnFinished(0);
        else
            m_job.pSink->OnError(strError);
    }
    void JoinWrite()
    {
        if (m_writer.joinable())
            m_writer.join();
    }
    // Reports the write's progress until the drive is idle; false when cancelled.
    bool WaitWhileBusy(burn_drive* pDrive, burn_disc* pDisc)
    {
        int nLastPercent = -1;
        burn_progress progress = {};
        burn_drive_status eStatus = BURN_DRIVE_IDLE;
        while ((eStatus = burn_drive_get_status(pDrive, &progress)) != BURN_DRIVE_IDLE) {
            if (m_job.pSink && pDisc && progress.sectors > 0) {
                const int nPercent = static_cast<int>(int64_t(progress.sector) * 100 / progress.sectors);
                if (nPercent != nLastPercent)
                    ReportWriting(progress, nPercent);
                nLastPercent = nPercent;
            }
            // The end is looked for closely, so a fast write is not held up to the next look.
            const bool bClosing = eStatus == BURN_DRIVE_WRITING_LEADOUT || eStatus == BURN_DRIVE_CLOSING_TRACK ||
                                  eStatus == BURN_DRIVE_CLOSING_SESSION;
            const bool bNearEnd = bClosing || (eStatus == BURN_DRIVE_WRITING && progress.sectors > 0 &&
                                               int64_t(progress.sector) * 50 >= int64_t(progress.sectors) * 49);
            std::this_thread::sleep_for(std::chrono::milliseconds(bNearEnd ? 2 : 20));
        }
        return !m_bCancel;
    }
    // A data disc reports the file its bytes have reached; an audio disc its track.
    void ReportWriting(const burn_progress& progress, int nPercent)
    {
        if (m_job.settings.nDataMode == 0 || m_anFileEnds.empty()) {
            m_job.pSink->OnProgress(progress.track + 1, progress.sector, progress.sectors, progress.sector,
                                    progress.sectors, nPercent);
            return;
        }
        const int64_t nTotal = m_anFileEnds.back();
        const int64_t nBytes = nTotal * progress.sector / progress.sectors;
        size_t nFile = 0;
        while (nFile + 1 < m_anFileEnds.size() && m_anFileEnds[nFile] <= nBytes)
            ++nFile;
        const int64_t nStart = nFile > 0 ? m_anFileEnds[nFile - 1] : 0;
        const int64_t nSize = std::max<int64_t>(1, m_anFileEnds[nFile] - nStart);
        m_job.pSink->OnProgress(static_cast<int>(nFile) + 1, static_cast<int>((nBytes - nStart) * 1000 / nSize), 1000,
                                progress.sector, progress.sectors, nPercent);
    }
    bool WriteImage(burn_drive* pDrive, IsoImage* pImage, std::string& strError)
    {
        IsoWriteOpts* pIsoOpts = nullptr;
        if (iso_write_opts_new(&pIsoOpts, 0) < 0) {
            strError = "The disc layout could not be made.";
            return false;
        }
        const int nLevel = m_job.settings.nISOLevel;
        (void)iso_write_opts_set_iso_level(pIsoOpts, nLevel >= 1 && nLevel <= 3 ? nLevel : 3);
        (void)iso_write_opts_set_iso1999(pIsoOpts, nLevel >= 4 ? 1 : 0);
        // Rock Ridge keeps every name and path whole for Linux readers; Joliet, for the others,
        // takes the long names, long paths and characters outside the BMP libisofs allows.
        (void)iso_write_opts_set_rockridge(pIsoOpts, 1);
        (void)iso_write_opts_set_joliet(pIsoOpts, 1);
        (void)iso_write_opts_set_joliet_long_names(pIsoOpts, nLevel == 2 ? 0 : 1);
        (void)iso_write_opts_set_joliet_longer_paths(pIsoOpts, 1);
        (void)iso_write_opts_set_joliet_utf16(pIsoOpts, 1);
        (void)iso_write_opts_set_allow_longer_paths(pIsoOpts, 1);
        // 16 MiB, room for 64 of the chunked source's takes, for the same reason as its slots.
        (void)iso_write_opts_set_fifo_size(pIsoOpts, 8192);
        // libisofs declares the same burn_source outside libburn's namespace.
        ::burn_source* pIsoSource = nullptr;
        const int nMade = iso_image_create_burn_source(pImage, pIsoOpts, &pIsoSource);
        iso_write_opts_free(pIsoOpts);
        burn::burn_source* pSource = nMade >= 0 && pIsoSource
                                         ? CChunkedSource::Wrap(reinterpret_cast<burn::burn_source*>(pIsoSource))
                                         : nullptr;
        if (!pSource) {
            if (pIsoSource)
                burn_source_free(reinterpret_cast<burn::burn_source*>(pIsoSource));
            strError = "The disc layout could not be made.";
            return false;
        }
        burn_disc* pDisc = burn_disc_create();
        burn_session* pSession = burn_session_create();
        burn_track* pTrack = burn_track_create();
        burn_track_define_data(pTrack, 0, 0, 1, BURN_MODE1);
        // libisofs fills its own ring buffer on its own thread; libburn reads it through the
        // chunked source (a fifo of libburn's in between made the write wait on its hand-over of
        // 2 KiB chunks).
        const bool bSourced = burn_track_set_source(pTrack, pSource) == BURN_SOURCE_OK;
        (void)burn_session_add_track(pSession, pTrack, BURN_POS_END);
        (void)burn_disc_add_session(pDisc, pSession, BURN_POS_END);
        // The disc owns the track, the track the layout's source.
        burn_source_free(pSource);
        burn_track_free(pTrack);
        burn_session_free(pSession);
        const bool bWritten = bSourced ? WriteDisc(pDrive, pDisc, strError) : false;
        if (!bSourced)
            strError = "The disc layout could not be made.";
        burn_disc_free(pDisc);
        return bWritten;
    }
    // After a failed or cancelled job libburn's job goes on for half a second with the drive
    // read as idle, and a drive grabbed meanwhile takes that drive's place: libburn turns a
    // write or an erase on it down at once, leaving it idle and "well written". A new job waits
    // that one out.
    bool StartBurnJob(const std::function<void()>& fnStart)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            {
                std::lock_guard lock(BurnLock());
                (void)TurnedDownAsBusy(); // what is queued from before is not this job's
                fnStart();
                if (!TurnedDownAsBusy())
                    return true;
            }
            if (m_bCancel || std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // A job's messages, once it ended, are read by no one: the queue would only grow.
    static void DropBurnMessages()
    {
        std::lock_guard lock(BurnLock());
        (void)TurnedDownAsBusy();
    }
    // Whether libburn's queue holds its "a drive operation is still going on" for a job; empties it.
    static bool TurnedDownAsBusy()
    {
        constexpr int kStillGoingOn = 0x00020102;
        int nCode = 0, nErrno = 0;
        std::vector<char> szText(BURN_MSGS_MESSAGE_LEN);
        char szSeverity[80] = {};
        bool bBusy = false;
        while (burn_msgs_obtain(const_cast<char*>("SORRY"), &nCode, szText.data(), &nErrno, szSeverity) == 1)
            bBusy = bBusy || nCode == kStillGoingOn;
        return bBusy;
    }
    bool WriteDisc(burn_drive* pDrive, burn_disc* pDisc, std::string& strError)
    {
        burn_write_opts* pOpts = burn_write_opts_new(pDrive);
        burn_write_opts_set_perform_opc(pOpts, 0);
        // The chosen speed in kB/s; 0 asks for the drive's fastest.
        burn_drive_set_speed(pDrive, 0, m_job.settings.nWriteSpeed > 0 ? m_job.settings.nWriteSpeed * 1764 / 10 : 0);
        // Larger writes to a file (and to DVD and BD media) than the default 32 KiB.
        burn_write_opts_set_dvd_obs(pOpts, 65536);
        // A drive's own cache keeps what it was given; the disc is synced once at its end.
        burn_write_opts_set_stdio_fsync(pOpts, -1);
        // A disc left open needs media that take another session; other media are closed.
        burn_write_opts_set_multi(pOpts, !m_job.settings.nCloseDisc && CanAppendSession(pDrive) ? 1 : 0);
        (void)burn_write_opts_set_simulate(pOpts, m_job.settings.nTestWrite ? 1 : 0);
        (void)burn_write_opts_set_underrun_proof(pOpts, 1);
        char szReasons[BURN_REASONS_LEN] = {};
        const bool bType = burn_write_opts_auto_write_type(pOpts, pDisc, szReasons, 0) != BURN_WRITE_NONE;
        bool bWritten = false;
        if (!bType) {
            strError = std::string("The disc cannot be written: ") + szReasons;
        } else if (m_bCancel) {
            strError = "The burn was cancelled.";
        } else {
            if (StartBurnJob([pOpts, pDisc] { burn_disc_write(pOpts, pDisc); })) {
                const bool bWhole = WaitWhileBusy(pDrive, pDisc);
                bWritten = bWhole && burn_drive_wrote_well(pDrive) == 1;
                DropBurnMessages();
                if (!bWritten)
                    strError = bWhole ? "The writer reported an error while writing." : "The burn was cancelled.";
            } else {
                strError = m_bCancel ? "The burn was cancelled." : "The writer is still busy with its previous job.";
            }
        }
        burn_write_opts_free(pOpts);
        return bWritten;
    }

    burn_drive* SelectedDrive()
    {
        return m_nSelected >= 0 && m_nSelected < GetDeviceCount() ? m_aDevices[static_cast<size_t>(m_nSelected)].pDrive
                                                                  : nullptr;
    }
    // A pseudo-drive is grabbed as it is found: that is how libburn makes one.
    void ScanStdioLocked()
    {
        for (const std::string& strFile : m_astrStdioFiles) {
            burn_drive_info* pInfos = nullptr;
            std::string strAddress = "stdio:" + strFile;
            if (burn_drive_scan_and_grab(&pInfos, strAddress.data(), 0) != 1 || !pInfos)
                continue;
            SLibburnDevice device;
            device.pInfos = pInfos;
            device.pDrive = pInfos[0].drive;
            device.bGrabbed = true;
            device.info.strDrive = strFile;
            device.info.strVendor = pInfos[0].vendor;
            device.info.strProduct = pInfos[0].product;
            device.info.nTarget = static_cast<int>(m_aDevices.size());
            m_aDevices.push_back(std::move(device));
        }
    }
    void ScanMachineLocked()
    {
        burn_drive_info* pInfos = nullptr;
        unsigned int nCount = 0;
        // The scan runs on libburn's own thread and writes its results into these locals when
        // it ends: it is polled to its end, never left running.
        int nScan = 0;
        while ((nScan = burn_drive_scan(&pInfos, &nCount)) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (nScan < 0 || !pInfos)
            return;
        m_pScanned = pInfos;
        for (unsigned int i = 0; i < nCount; ++i) {
            char szAddress[BURN_DRIVE_ADR_LEN] = {};
            if (burn_drive_d_get_adr(pInfos[i].drive, szAddress) != 1)
                continue;
            SLibburnDevice device;
            device.pDrive = pInfos[i].drive;
            device.info.strDrive = szAddress;
            device.info.strVendor = pInfos[i].vendor;
            device.info.strProduct = pInfos[i].product;
            int nBus = 0, nHost = 0, nChannel = 0, nTarget = 0, nLun = 0;
            if (burn_drive_obtain_scsi_adr(szAddress, &nBus, &nHost, &nChannel, &nTarget, &nLun) == 1) {
                device.info.nAdapter = nHost;
                device.info.nTarget = nTarget;
                device.info.nLun = nLun;
            } else {
                device.info.nTarget = static_cast<int>(i);
            }
            m_aDevices.push_back(std::move(device));
        }
    }
    void ReleaseAll()
    {
        std::lock_guard lock(BurnLock());
        ReleaseAllLocked();
    }
    void ReleaseAllLocked()
    {
        for (SLibburnDevice& device : m_aDevices) {
            if (device.bGrabbed)
                burn_drive_release(device.pDrive, 0);
            if (device.pInfos)
                burn_drive_info_free(device.pInfos);
        }
        m_aDevices.clear();
        if (m_pScanned)
            burn_drive_info_free(m_pScanned);
        m_pScanned = nullptr;
        m_nSelected = -1;
    }

    std::vector<std::string> m_astrStdioFiles;
    std::vector<SLibburnDevice> m_aDevices;
    burn_drive_info* m_pScanned = nullptr;
    int m_nSelected = -1;
    // What a write reads, copied when it starts: the calls made meanwhile change the next one.
    struct SWriteJob {
        SCdWriterSettings settings;
        ICdWriterEvents* pSink = nullptr;
        CdPcmDecoder fnDecoder;
        CdTrackTranscoder fnTranscoder;
        std::string strVolume;
        std::string strTempFolder;
    };
    SWriteJob CurrentJob() const
    {
        return SWriteJob{m_settings, m_pSink, m_fnDecoder, m_fnTranscoder, m_strVolume, m_strTempFolder};
    }

    SCdWriterSettings m_settings;
    SWriteJob m_job; // the writer thread's while it runs
    ICdWriterEvents* m_pSink = nullptr;
    CdPcmDecoder m_fnDecoder;
    CdTrackTranscoder m_fnTranscoder;
    std::string m_strVolume;
    std::string m_strTempFolder = "/tmp";
    std::string m_strCDTextTitle;
    std::string m_strCDTextArtist;
    std::vector<SCdWriterTrack> m_aLayout;
    std::vector<int64_t> m_anFileEnds;
    std::atomic<bool> m_bCancel{false};
    std::thread m_writer;
};

CdWriterMaker& InstalledMaker()
{
    static CdWriterMaker s_fnMaker;
    return s_fnMaker;
}

} // namespace

int DiscTypeOfProfile(int nProfile)
{
    switch (nProfile) {
    case 0x08:
        return 1;
    case 0x09:
        return 2;
    case 0x0a:
        return 3;
    case 0x10:
        return 4;
    case 0x11:
        return 5;
    case 0x13:
    case 0x14:
        return 6;
    case 0x1b:
        return 7;
    case 0x12:
    case 0x1a:
        return 8;
    case 0x15:
    case 0x16:
    case 0x2b:
        return 9;
    default:
        return 0;
    }
}

int SpeedXOfKBps(int nKBps)
{
    return nKBps > 0 ? static_cast<int>(std::lround(nKBps / 176.4)) : 0;
}

std::unique_ptr<ICdWriter> CreateLibburnCdWriter(const std::vector<std::string>& astrStdioFiles)
{
    return std::make_unique<CLibburnCdWriter>(astrStdioFiles);
}

std::vector<std::string> StdioWriterFiles()
{
    std::vector<std::string> astrFiles;
    const char* pszFiles = std::getenv("HALVORA_STDIO_WRITER");
    if (!pszFiles)
        return astrFiles;
    std::string strFiles = pszFiles;
    size_t nStart = 0;
    while (nStart <= strFiles.size()) {
        const size_t nEnd = std::min(strFiles.find(':', nStart), strFiles.size());
        if (nEnd > nStart)
            astrFiles.push_back(strFiles.substr(nStart, nEnd - nStart));
        nStart = nEnd + 1;
    }
    return astrFiles;
}

std::unique_ptr<ICdWriter> CreateCdWriter()
{
    if (InstalledMaker())
        return InstalledMaker()();
    return CreateLibburnCdWriter(StdioWriterFiles());
}

void SetCdWriterMaker(CdWriterMaker fnMaker)
{
    InstalledMaker() = std::move(fnMaker);
}
