// The scanners of SANE. SANE is started once, on the first use, and ended at exit.

#include <sane/sane.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/imaging/Scanners.h"

namespace {

EScanFormat FormatOf(SANE_Frame eFrame)
{
    switch (eFrame) {
    case SANE_FRAME_RGB:
        return EScanFormat::Rgb;
    case SANE_FRAME_RED:
        return EScanFormat::Red;
    case SANE_FRAME_GREEN:
        return EScanFormat::Green;
    case SANE_FRAME_BLUE:
        return EScanFormat::Blue;
    default:
        return EScanFormat::Gray;
    }
}

CWString SaneText(SANE_String_Const psz)
{
    return psz ? CWString::FromUtf8(psz) : CWString();
}

// A backend's reader thread that has not ended by then is left to the backend.
constexpr auto kReaderEndPatience = std::chrono::seconds(2);

// The threads of this process, by id.
std::vector<pid_t> ProcessThreads()
{
    std::vector<pid_t> aThreads;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error))
        aThreads.push_back(static_cast<pid_t>(std::atoi(entry.path().filename().c_str())));
    std::sort(aThreads.begin(), aThreads.end());
    return aThreads;
}

// A thread's name; a new thread starts with its creator's.
std::string ThreadName(const std::string& strTaskPath)
{
    std::ifstream file(strTaskPath + "/comm");
    std::string strName;
    std::getline(file, strName);
    return strName;
}

// A reader's last line, written before it can end, fits in the pipe it writes to when no
// longer than this.
constexpr int64_t kReaderPipeBytes = 65536;

bool ThreadAlive(pid_t nThread)
{
    std::error_code error;
    return std::filesystem::exists("/proc/self/task/" + std::to_string(nThread), error);
}

class CSaneSession final : public IScannerSession {
public:
    explicit CSaneSession(SANE_Handle hDevice) : m_hDevice(hDevice) {}
    ~CSaneSession() override
    {
        sane_cancel(m_hDevice);
        sane_close(m_hDevice);
    }

    bool StartFrame(SScanFrame& frame) override
    {
        SANE_Parameters parameters{};
        const std::vector<pid_t> aBefore = ProcessThreads();
        const bool bStarted = sane_start(m_hDevice) == SANE_STATUS_GOOD;
        m_aReaders.clear();
        const std::vector<pid_t> aAfter = ProcessThreads();
        std::set_difference(aAfter.begin(), aAfter.end(), aBefore.begin(), aBefore.end(),
                            std::back_inserter(m_aReaders));
        // Other code may start threads while a scanner warms up: the backend's bear our name.
        const std::string strOurName = ThreadName("/proc/thread-self");
        std::erase_if(m_aReaders, [&](pid_t nThread) {
            return ThreadName("/proc/self/task/" + std::to_string(nThread)) != strOurName;
        });
        if (!bStarted || sane_get_parameters(m_hDevice, &parameters) != SANE_STATUS_GOOD)
            return false;
        m_nFrameLeft = parameters.lines > 0 ? static_cast<int64_t>(parameters.bytes_per_line) * parameters.lines : -1;
        frame.eFormat = FormatOf(parameters.format);
        frame.bLastFrame = parameters.last_frame != SANE_FALSE;
        frame.nBytesPerLine = parameters.bytes_per_line;
        frame.nPixelsPerLine = parameters.pixels_per_line;
        frame.nLines = parameters.lines;
        frame.nDepth = parameters.depth;
        return true;
    }

    int Read(uint8_t* pData, int nMax) override
    {
        if (m_nFrameLeft >= 0 && nMax >= m_nFrameLeft && m_nFrameLeft <= kReaderPipeBytes)
            AwaitReaders();
        SANE_Int nRead = 0;
        const SANE_Status eStatus = sane_read(m_hDevice, pData, nMax, &nRead);
        if (eStatus == SANE_STATUS_EOF)
            return 0;
        if (eStatus != SANE_STATUS_GOOD)
            return -1;
        if (m_nFrameLeft >= 0)
            m_nFrameLeft = std::max<int64_t>(0, m_nFrameLeft - nRead);
        // A backend that says it read nothing without the end would spin us: that is a failure.
        return nRead > 0 ? nRead : -1;
    }

private:
    // The read that takes a frame's last bytes makes a backend end its reader thread, and
    // backends over SANE's threads cancel it asynchronously: caught inside the allocator, the
    // reader never ends and the scan waits for it for ever. With at most a line left for it to
    // write, which the pipe holds, the reader is let end on its own first. A scan cancelled or
    // refused before its last line still cancels a live reader: that can hang as before.
    void AwaitReaders()
    {
        const auto deadline = std::chrono::steady_clock::now() + kReaderEndPatience;
        for (const pid_t nReader : m_aReaders)
            while (ThreadAlive(nReader) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        m_aReaders.clear();
    }

    SANE_Handle m_hDevice;
    std::vector<pid_t> m_aReaders; // the threads the backend started for this frame
    int64_t m_nFrameLeft = -1;     // bytes the frame has yet to send; -1: not known
};

class CSaneScanners final : public IScanners {
public:
    ~CSaneScanners() override
    {
        if (m_bStarted)
            sane_exit();
    }

    std::vector<SScannerInfo> ListScanners() override
    {
        std::vector<SScannerInfo> aScanners;
        const std::lock_guard<std::mutex> guard(m_mutex);
        const SANE_Device** ppDevices = nullptr;
        if (!StartLocked() || sane_get_devices(&ppDevices, SANE_TRUE) != SANE_STATUS_GOOD || !ppDevices)
            return aScanners;
        for (; *ppDevices; ++ppDevices)
            aScanners.push_back(
                {SaneText((*ppDevices)->name), SaneText((*ppDevices)->vendor), SaneText((*ppDevices)->model)});
        return aScanners;
    }

    std::unique_ptr<IScannerSession> Open(const CWString& strName) override
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        SANE_Handle hDevice = nullptr;
        if (!StartLocked() || sane_open(strName.ToUtf8().c_str(), &hDevice) != SANE_STATUS_GOOD || !hDevice)
            return nullptr;
        return std::make_unique<CSaneSession>(hDevice);
    }

private:
    bool StartLocked()
    {
        if (!m_bStarted) {
            SANE_Int nVersion = 0;
            m_bStarted = sane_init(&nVersion, nullptr) == SANE_STATUS_GOOD;
        }
        return m_bStarted;
    }

    std::mutex m_mutex;
    bool m_bStarted = false;
};

std::atomic<IScanners*>& InstalledScanners()
{
    static std::atomic<IScanners*> s_pScanners{nullptr};
    return s_pScanners;
}

} // namespace

IScanners& GetScanners()
{
    if (IScanners* pInstalled = InstalledScanners().load())
        return *pInstalled;
    static CSaneScanners s_sane;
    return s_sane;
}

IScanners* InstallScanners(IScanners* pScanners)
{
    return InstalledScanners().exchange(pScanners);
}
