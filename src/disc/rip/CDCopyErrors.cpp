/*
 * Turns a numeric CD copy error into translated text by binary search over a constant table sorted
 * by code. A code the table lacks still gets a text that shows its number, so callers need no
 * check of their own.
 */
#include "disc/rip/CdRipper.h"

#include <algorithm>
#include <iterator>

#include "system/tools/Translation.h"

namespace {

// One table row. The text is the English wording and is translated at each lookup, so the table
// can stay a compile-time constant.
struct SCopyError {
    // The sort key: rows must stay in ascending order, as nothing checks this and a misplaced row
    // can make the search miss it or its neighbours.
    int nCode;
    // Texts may repeat under different codes, as 690 and 695 do, so a text does not identify its
    // code.
    const char16_t* pszText;
};

// The CD copy engine's vocabulary, by code.
constexpr SCopyError kCopyErrors[] = {
    {601, u"Failed to open Wave Device"},
    {602, u"Failed to open file."},
    {603, u"Failed to close file."},
    {604, u"Failed to set info."},
    {605, u"Failed to create buffer"},
    {606, u"Failed to advance."},
    {607, u"Failed to seek."},
    {608, u"Failed to open wave file."},
    {609, u"Failed to write wave file."},
    {610, u"Failed to close wave file."},
    {620, u"Failed to create MPEG file."},
    {621, u"Failed to write MPEG file."},
    {622, u"Failed to close MPEG file."},
    {630, u"Unknown frequency."},
    {631, u"Unknown layer."},
    {632, u"Unknown bitrate"},
    {640, u"Already opened."},
    {641, u"Failed to open stream."},
    {642, u"No input file specified."},
    {643, u"Failed to read MPEG header."},
    {644, u"Failed to create working thread."},
    {645, u"Failed to resume working thread."},
    {646, u"Failed to change property after start."},
    {647, u"Thread is not started yet."},
    {648, u"Cannot use after start."},
    {650, u"Not Opened yet."},
    {651, u"Already playing."},
    {652, u"Already started"},
    {653, u"Failed to determine HWND."},
    {660, u"Failed to create heap."},
    {661, u"Failed to allocate heap."},
    {670, u"Failed to open stream."},
    {671, u"Failed to close stream."},
    {672, u"Failed to write stream."},
    {680, u"Not Initialized."},
    {681, u"Drive is not opened."},
    {682, u"Already Copying."},
    {683, u"Invalid track number."},
    {684, u"Failed to load ASPI."},
    {685, u"Failed to copy data track."},
    {686, u"Drive is in use."},
    {687, u"Parameter is out of range."},
    {688, u"Failed to init copy mode."},
    {689, u"While copying."},
    {690, u"Failed to find CD in drive."},
    {691, u"CD is changed."},
    {692, u"CD-ROM drive is not ready."},
    {693, u"Failed to seek."},
    {694, u"Failed to read."},
    {695, u"Failed to find CD in drive."},
    {697, u"Illegal CD Change."},
    {698, u"CD-ROM drive not found."},
    {699, u"Failed to extract digital audio."},
    {700, u"ASPI error."},
    {701, u"User selected break."},
    {702, u"CD timeout."},
    {703, u"Out of memory."},
    {704, u"Failed to find sector."},
    {705, u"Failed to open wave file."},
    {706, u"Failed to write wave file."},
    {707, u"Wave file channel error."},
    {708, u"Wave file bits error."},
    {709, u"Wave file frequency error."},
    {710, u"Wave file name error."},
    {711, u"Wave file memory error."},
    {712, u"Not enough free disk space."},
    {713, u"Device not found."},
    {714, u"Invalid path."},
    {715, u"MP3 file is not closed yet."},
    {716, u"Win32s not supported"},
    {717, u"Can't determine drive type."},
    {718, u"Can't determine OS"},
    {719, u"Failed creating recorder control."},
    {720, u"Failed creating CD manager control."},
    {721, u"Failed recording sound."},
    {722, u"Failed opening CD drive."},
    {727, u"An encoding error has occurred while writing to a file."},
    {728, u"Failed to initialize the encoder plugin."},
    {729, u"Failed to open the encoder plugin."},
    {730, u"CD was unexpectedly ejected."},
};

} // namespace

CWString GetCDCopyErrorText(int nCode)
{
    // lower_bound gives the first row whose code is not below nCode, which need not be a match:
    // 723 lands on 727, and 731 runs to the end.
    const auto it = std::lower_bound(std::begin(kCopyErrors), std::end(kCopyErrors), nCode,
                                     [](const SCopyError& error, int n) { return error.nCode < n; });
    // The end test comes first because the end iterator must not be read; the equality test then
    // turns away the gaps in the numbering.
    if (it != std::end(kCopyErrors) && it->nCode == nCode)
        return Translate(it->pszText);
    // The translated text serves as the format, so a translation has to keep the one %d; 723 gives
    // "Unknown error = 723" in English.
    return CWString::FormatNew(Translate(u"Unknown error = %d").GetString(), nCode);
}
