/*
 * Reads GIF data block by block without decoding any pixels. ReadGifHeader must succeed first,
 * because the counting and cutting functions start at the first block it finds, and cutting copies
 * everything before that block into each frame. Both step a CGifWalker over the same data: Kind
 * names the block at the read position, Length measures it, and WalkTo moves on to the next wanted
 * one.
 */
#include "ui/skins/engine/GifFrames.h"

namespace {

enum EGifBlock { eGifError, eGifPlainText, eGifControl, eGifComment, eGifApplication, eGifImage, eGifTrailer };

// Borrows the caller's data, so it must not outlive it. Offsets passed to its methods count from
// m_nPos.
class CGifWalker {
public:
    CGifWalker(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}

    size_t m_nPos = 0;

    bool Has(size_t nOffset, size_t nBytes) const
    {
        // Subtracts from the space left instead of adding offsets, so a huge nOffset or nBytes
        // cannot wrap around and pass. Each test keeps the next subtraction from going below zero.
        return m_nPos <= m_nSize && nOffset <= m_nSize - m_nPos && nBytes <= m_nSize - m_nPos - nOffset;
    }
    // -1 differs from every byte value, so running off the end reads as an error in Kind and
    // SubBlocks.
    int Byte(size_t nOffset) const { return Has(nOffset, 1) ? m_pData[m_nPos + nOffset] : -1; }
    int Word(size_t nOffset) const
    {
        return Has(nOffset, 2) ? m_pData[m_nPos + nOffset] | (m_pData[m_nPos + nOffset + 1] << 8) : 0;
    }

    EGifBlock Kind() const
    {
        switch (Byte(0)) {
        case ',':
            return eGifImage;
        case ';':
            return eGifTrailer;
        case '!':
            break;
        default:
            return eGifError;
        }
        switch (Byte(1)) {
        case 0x01:
            return eGifPlainText;
        case 0xF9:
            return eGifControl;
        case 0xFE:
            return eGifComment;
        case 0xFF:
            return eGifApplication;
        default:
            return eGifError;
        }
    }

    // The block's whole length at the read position; 0 when it does not fit in the data.
    size_t Length(EGifBlock kind) const
    {
        switch (kind) {
        case eGifComment:
            return SubBlocks(2);
        case eGifApplication:
            return SubBlocks(14);
        case eGifPlainText:
            return SubBlocks(15);
        case eGifControl:
            return Has(0, 8) ? 8 : 0;
        case eGifTrailer:
            return 1;
        case eGifImage: {
            const int nFlags = Byte(9);
            if (nFlags < 0)
                return 0;
            // Flag bit 7 announces a local colour table of 3 bytes per entry: low bits of 1 give 3
            // << 2 = 12 bytes for 4 colours. The head is then 10 bytes, the table and one
            // code-size byte.
            const size_t nTable = (nFlags & 0x80) ? 3u << ((nFlags & 7) + 1) : 0;
            return SubBlocks(10 + nTable + 1);
        }
        case eGifError:
            return 0;
        }
        return 0;
    }

private:
    // nHead plus the data sub-blocks after it, their terminating zero included.
    size_t SubBlocks(size_t nHead) const
    {
        // With nHead 2, a count byte of 5 and then a zero count, the length goes 2, 8, 9.
        size_t nLength = nHead;
        for (;;) {
            const int nCount = Byte(nLength);
            if (nCount < 0)
                return 0;
            nLength += static_cast<size_t>(nCount) + 1;
            if (nCount == 0)
                return Has(0, nLength) ? nLength : 0;
        }
    }

    const uint8_t* m_pData;
    size_t m_nSize;
};

bool IsGraphic(EGifBlock kind)
{
    return kind == eGifImage || kind == eGifPlainText;
}

// Skips blocks until one the predicate wants; false at the trailer, an error or the end.
template <typename TWanted>
bool WalkTo(CGifWalker& walker, TWanted wanted, size_t* pPassed = nullptr)
{
    for (;;) {
        const EGifBlock kind = walker.Kind();
        if (kind == eGifError || kind == eGifTrailer)
            return false;
        // Measured before the predicate is asked, so a block handed to the caller is whole and its
        // Length is not 0.
        const size_t nLength = walker.Length(kind);
        if (nLength == 0)
            return false;
        if (wanted(kind))
            return true;
        walker.m_nPos += nLength;
        if (pPassed)
            *pPassed += nLength;
    }
}

} // namespace

bool ReadGifHeader(const uint8_t* pData, size_t nSize, SGifInfo& info)
{
    info = SGifInfo();
    if (!pData || nSize < 13 || pData[0] != 'G' || pData[1] != 'I' || pData[2] != 'F')
        return false;
    const CGifWalker walker(pData, nSize);
    info.nWidth = walker.Word(6);
    info.nHeight = walker.Word(8);
    const int nFlags = walker.Byte(10);
    if (nFlags & 0x80) {
        info.nColorTableBytes = 3u << ((nFlags & 7) + 1);
        // Byte 11 is an index into the colour table: 5 puts the entry at 13 + 15 = 28.
        const size_t nEntry = 13 + 3 * static_cast<size_t>(walker.Byte(11));
        if (walker.Has(nEntry, 3))
            info.nBackground = static_cast<uint32_t>(pData[nEntry] | (pData[nEntry + 1] << 8) |
                                                     (pData[nEntry + 2] << 16));
    }
    info.nFirstBlock = 13 + info.nColorTableBytes;
    return info.nFirstBlock <= nSize;
}

int CountGifGraphicBlocks(const uint8_t* pData, size_t nSize, const SGifInfo& info)
{
    CGifWalker walker(pData, nSize);
    walker.m_nPos = info.nFirstBlock;
    int nCount = 0;
    while (WalkTo(walker, IsGraphic)) {
        ++nCount;
        // WalkTo stops on the wanted block without passing it, so without this step the loop would
        // find the same one forever.
        walker.m_nPos += walker.Length(walker.Kind());
    }
    return nCount;
}

std::vector<SGifFrame> ExtractGifFrames(const uint8_t* pData, size_t nSize, const SGifInfo& info)
{
    std::vector<SGifFrame> aFrames;
    CGifWalker walker(pData, nSize);
    walker.m_nPos = info.nFirstBlock;
    while (WalkTo(walker, [](EGifBlock kind) { return kind == eGifControl || IsGraphic(kind); })) {
        SGifFrame frame;
        const size_t nStart = walker.m_nPos;
        size_t nLength = 0;
        if (walker.Kind() == eGifControl) {
            frame.nDelay = walker.Word(4);
            frame.nDisposal = (walker.Byte(3) >> 2) & 7;
            nLength = walker.Length(eGifControl);
            walker.m_nPos += nLength;
            // Blocks between the control block and its image, such as comments, are added to
            // nLength, so the copied range has no gap.
            if (!WalkTo(walker, IsGraphic, &nLength))
                break;
        }
        const EGifBlock kind = walker.Kind();
        if (kind == eGifImage) {
            frame.nLeft = walker.Word(1);
            frame.nTop = walker.Word(3);
            frame.nWidth = walker.Word(5);
            frame.nHeight = walker.Word(7);
        }
        const size_t nBlock = walker.Length(kind);
        nLength += nBlock;
        walker.m_nPos += nBlock;
        frame.aData.reserve(info.nFirstBlock + nLength + 1);
        frame.aData.assign(pData, pData + info.nFirstBlock);
        frame.aData.insert(frame.aData.end(), pData + nStart, pData + nStart + nLength);
        frame.aData.push_back(';');
        aFrames.push_back(std::move(frame));
    }
    return aFrames;
}

int GifFrameDelayMs(int nDelay)
{
    // 5 gives 50 ms; 4, 0 and the -1 of a frame without a control block give 100.
    return nDelay > 4 ? nDelay * 10 : 100;
}
