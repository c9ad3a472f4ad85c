#pragma once
// The scanners of this machine (SANE): a seam so that the acquisition never needs hardware.
// A session delivers frames as SANE does: one gray or RGB frame, or a red, a green and a blue
// frame one after another; ReadScan puts them together into a picture with 8 bits a sample.
// Everything a scanner announces (line length, line count, depth) and sends is checked against
// the picture's bounds: a scanner that sends more than it announced fails the scan.
// Thread: one session on one thread at a time; the list and opening may run on any thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/WString.h"

enum class EScanFormat { Gray, Rgb, Red, Green, Blue };

struct SScanFrame {
    EScanFormat eFormat = EScanFormat::Gray;
    bool bLastFrame = true;
    int nBytesPerLine = 0;
    int nPixelsPerLine = 0;
    int nLines = 0; // -1: not known before the end (a hand scanner)
    int nDepth = 8; // bits a sample: 1, 8 or 16
};

class IScannerSession {
public:
    virtual ~IScannerSession() = default;
    // Starts the next frame and tells its shape; false when the scanner failed.
    virtual bool StartFrame(SScanFrame& frame) = 0;
    // Up to nMax bytes of the frame: the count, 0 at its end, -1 on failure.
    virtual int Read(uint8_t* pData, int nMax) = 0;
};

struct SScannerInfo {
    CWString strName; // the device name a session opens
    CWString strVendor;
    CWString strModel;
};

class IScanners {
public:
    virtual ~IScanners() = default;
    virtual std::vector<SScannerInfo> ListScanners() = 0;
    // Null when the scanner cannot be opened.
    virtual std::unique_ptr<IScannerSession> Open(const CWString& strName) = 0;
};

// The installed scanners, else SANE's.
IScanners& GetScanners();
// Tests: replaces the scanners (null restores SANE's); returns the previous installed ones.
IScanners* InstallScanners(IScanners* pScanners);

// A scanned picture: 1 (gray) or 3 (RGB) samples a pixel, rows top down.
struct SScanImage {
    int nWidth = 0;
    int nHeight = 0;
    int nChannels = 1;
    std::vector<uint8_t> aPixels;

    // The picture as a binary PNM (P5 gray, P6 colour), which the image module loads.
    std::vector<uint8_t> ToPnm() const;
};

// The largest picture a scan may make (samples), so a wrong announcement cannot exhaust memory.
inline constexpr uint64_t kScanMaxSamples = 600ULL * 1000 * 1000;

// Reads every frame of the session into the picture. False (and the picture empty) on a
// scanner failure, frames that disagree, data beyond the announced bounds, a frame that ends
// early, or a cancel.
[[nodiscard]] bool ReadScan(IScannerSession& session, SScanImage& image, const std::atomic<bool>* pCancel);
