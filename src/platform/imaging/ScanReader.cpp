// Putting a scanner's frames together into one picture, every announcement checked.

#include <cstring>
#include <string>

#include "platform/imaging/Scanners.h"

namespace {

// A line of more than this many bytes is no scanner's.
constexpr int kMaxBytesPerLine = 1 << 26;

int FrameSamples(EScanFormat eFormat)
{
    // The red, green and blue frames carry one sample a pixel, just as gray does; only an Rgb
    // frame carries three.
    return eFormat == EScanFormat::Rgb ? 3 : 1;
}

int PlaneOf(EScanFormat eFormat)
{
    // Red, Gray and Rgb all give 0, so the result names a colour plane only for a format that
    // IsPlane accepts.
    switch (eFormat) {
    case EScanFormat::Green:
        return 1;
    case EScanFormat::Blue:
        return 2;
    default:
        return 0;
    }
}

bool IsPlane(EScanFormat eFormat)
{
    return eFormat == EScanFormat::Red || eFormat == EScanFormat::Green || eFormat == EScanFormat::Blue;
}

// The frame's shape is one a picture can be made of.
bool IsSaneShape(const SScanFrame& frame)
{
    if (frame.nPixelsPerLine <= 0 || (frame.nLines <= 0 && frame.nLines != -1))
        return false;
    if (frame.nDepth != 1 && frame.nDepth != 8 && frame.nDepth != 16)
        return false;
    // Widened to 64 bits before multiplying, as a width near the int limit times 3 samples times
    // 16 bits would overflow an int. Ten 1-bit gray pixels make 10 bits, so at least 2 bytes a
    // line; a longer line is accepted and its padding is never read.
    const uint64_t nBits = static_cast<uint64_t>(frame.nPixelsPerLine) * FrameSamples(frame.eFormat) * frame.nDepth;
    return frame.nBytesPerLine <= kMaxBytesPerLine && static_cast<uint64_t>(frame.nBytesPerLine) >= (nBits + 7) / 8;
}

// Sample i of a line at the frame's depth, as 8 bits; a set bit of a gray line is black.
uint8_t SampleAt(const std::vector<uint8_t>& aLine, const SScanFrame& frame, size_t i)
{
    switch (frame.nDepth) {
    case 1: {
        // Samples are packed from the high bit down: i = 10 reads byte 1, bit 5.
        const bool bSet = ((aLine[i >> 3] >> (7 - (i & 7))) & 1) != 0;
        return frame.eFormat == EScanFormat::Gray ? (bSet ? 0 : 255) : (bSet ? 255 : 0);
    }
    case 16: {
        uint16_t nSample = 0;
        // Copied out because the buffer holds plain bytes; the sample is taken in the machine's
        // byte order and its upper half kept, so 0x1234 becomes 0x12.
        std::memcpy(&nSample, &aLine[i * 2], sizeof(nSample));
        return static_cast<uint8_t>(nSample >> 8);
    }
    default:
        return aLine[i];
    }
}

// Serves one Run only: m_nPlanes and m_bGrowing carry over from frame to frame and are never
// reset.
class CScanAssembler {
public:
    CScanAssembler(IScannerSession& session, SScanImage& image, const std::atomic<bool>* pCancel)
        : m_session(session), m_image(image), m_pCancel(pCancel)
    {
    }

    bool Run()
    {
        m_image = SScanImage();
        for (bool bFirst = true;; bFirst = false) {
            SScanFrame frame;
            // The order matters: the shape is checked before TakeShape sizes the picture from it,
            // and ReadFrame relies on that size.
            if (!m_session.StartFrame(frame) || !IsSaneShape(frame) || !TakeShape(frame, bFirst) || !ReadFrame(frame))
                return false;
            // A colour picture is complete either with no plane bits, from one Rgb frame, or with
            // all three, 1 + 2 + 4 = 7. Red and green alone give 3 and fail.
            if (frame.bLastFrame)
                return m_image.nChannels == 1 || m_nPlanes == 0 || m_nPlanes == 7;
        }
    }

private:
    bool TakeShape(const SScanFrame& frame, bool bFirst)
    {
        if (bFirst) {
            m_image.nWidth = frame.nPixelsPerLine;
            m_image.nChannels = frame.eFormat == EScanFormat::Gray ? 1 : 3;
            m_bGrowing = frame.nLines == -1;
            return frame.nLines == -1 || Grow(frame.nLines);
        }
        // Only separate colour planes follow a first frame, of the first one's shape.
        const int nPlaneBit = 1 << PlaneOf(frame.eFormat);
        // No plane bits here means that the first frame was gray or RGB, after which no further
        // frame is allowed. A plane seen before is refused too.
        if (!IsPlane(frame.eFormat) || m_nPlanes == 0 || (m_nPlanes & nPlaneBit) != 0 ||
            frame.nPixelsPerLine != m_image.nWidth || (frame.nLines != -1 && frame.nLines != m_image.nHeight))
            return false;
        // The first plane has settled the height; a later one that sends more lines must fail, not
        // add rows.
        m_bGrowing = false;
        return true;
    }

    bool Grow(int nHeight)
    {
        // The bound is checked before the resize, so an excessive size allocates nothing. Resizing
        // keeps the rows already stored and sets new samples to 0.
        const uint64_t nSamples = static_cast<uint64_t>(m_image.nWidth) * nHeight * m_image.nChannels;
        if (nSamples > kScanMaxSamples)
            return false;
        m_image.nHeight = nHeight;
        m_image.aPixels.resize(nSamples);
        return true;
    }

    bool ReadFrame(const SScanFrame& frame)
    {
        if (IsPlane(frame.eFormat))
            m_nPlanes |= 1 << PlaneOf(frame.eFormat);
        std::vector<uint8_t> aLine(static_cast<size_t>(frame.nBytesPerLine));
        int nFill = 0;
        int nLine = 0;
        for (;;) {
            // Asked before each read, so a cancel takes effect between reads; it does not
            // interrupt one that is waiting.
            if (m_pCancel && m_pCancel->load())
                return false;
            // Only the rest of the current line is asked for, so a read never runs over into the
            // next line.
            const int nWanted = frame.nBytesPerLine - nFill;
            const int nRead = m_session.Read(aLine.data() + nFill, nWanted);
            if (nRead < 0 || nRead > nWanted)
                return false;
            if (nRead == 0)
                break;
            nFill += nRead;
            if (nFill == frame.nBytesPerLine) {
                if (!StoreLine(frame, aLine, nLine++))
                    return false;
                nFill = 0;
            }
        }
        // A frame ends on a whole line, after as many lines as the picture has.
        return nFill == 0 && nLine == m_image.nHeight;
    }

    bool StoreLine(const SScanFrame& frame, const std::vector<uint8_t>& aLine, int nLine)
    {
        if (nLine >= m_image.nHeight && !(m_bGrowing && Grow(nLine + 1)))
            return false;
        const size_t nWidth = static_cast<size_t>(m_image.nWidth);
        uint8_t* pRow = m_image.aPixels.data() + static_cast<size_t>(nLine) * nWidth * m_image.nChannels;
        if (IsPlane(frame.eFormat)) {
            const int nPlane = PlaneOf(frame.eFormat);
            // Each plane fills every third sample and leaves the others alone: green of pixel 4
            // goes to index 13.
            for (size_t x = 0; x < nWidth; ++x)
                pRow[x * 3 + nPlane] = SampleAt(aLine, frame, x);
            return true;
        }
        const size_t nSamples = nWidth * m_image.nChannels;
        for (size_t i = 0; i < nSamples; ++i)
            pRow[i] = SampleAt(aLine, frame, i);
        return true;
    }

    IScannerSession& m_session;
    SScanImage& m_image;
    const std::atomic<bool>* m_pCancel;
    bool m_bGrowing = false;
    int m_nPlanes = 0; // bits 0-2: red, green and blue frames seen
};

} // namespace

bool ReadScan(IScannerSession& session, SScanImage& image, const std::atomic<bool>* pCancel)
{
    // A scan of unknown length can end without a single line, which Run accepts; the height test
    // turns that into a failure.
    if (CScanAssembler(session, image, pCancel).Run() && image.nHeight > 0)
        return true;
    image = SScanImage();
    return false;
}

std::vector<uint8_t> SScanImage::ToPnm() const
{
    const std::string strHeader = std::string(nChannels == 3 ? "P6" : "P5") + "\n" + std::to_string(nWidth) + " " +
                                  std::to_string(nHeight) + "\n255\n";
    std::vector<uint8_t> aPnm(strHeader.begin(), strHeader.end());
    aPnm.insert(aPnm.end(), aPixels.begin(), aPixels.end());
    return aPnm;
}
