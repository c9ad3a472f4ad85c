// The scanners of SANE. SANE is started once, on the first use, and ended at exit.

#include <sane/sane.h>

#include <mutex>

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
        if (sane_start(m_hDevice) != SANE_STATUS_GOOD ||
            sane_get_parameters(m_hDevice, &parameters) != SANE_STATUS_GOOD)
            return false;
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
        SANE_Int nRead = 0;
        const SANE_Status eStatus = sane_read(m_hDevice, pData, nMax, &nRead);
        if (eStatus == SANE_STATUS_EOF)
            return 0;
        if (eStatus != SANE_STATUS_GOOD)
            return -1;
        // A backend that says it read nothing without the end would spin us: that is a failure.
        return nRead > 0 ? nRead : -1;
    }

private:
    SANE_Handle m_hDevice;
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
