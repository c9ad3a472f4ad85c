#pragma once
// CDVDRipInfo: what to take from a DVD for a transfer: the title, its audio track, whether
// only a clip is wanted, and the titles with their durations and audio tracks as the title
// scan found them. Kept as a name/value XML text (XMLPH) in the DVD's library record under
// the hidden field "DVD Title Rip Info (!$#@)".
// Thread: the owner's.

#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "system/files/DVDPaths.h"

// The setting of the key "Properties" that holds the clip length in seconds.
inline constexpr char16_t kDVDClipLengthSetting[] = u"Transfer DVD - Clip Length";
inline constexpr char16_t kDVDClipLengthKey[] = u"Properties";

struct CDVDRipTitle {
    int Number = 1;
    int Duration = 0;
    CWStringArray AudioStreamList;
    int SelectedForRip = 0;
    int SelectedAudioStream = 0;
    CWString Name;
};

class CDVDRipInfo {
public:
    CDVDRipInfo();

    void Reset();
    // False when the text is no property list (the defaults of Reset stay).
    bool Load(const CWString& strXml);
    CWString Save() const;
    // Scans the disc of the IFO (VIDEO_TS.IFO); true even when it gave no titles.
    bool ScanDisc(const CWString& strIfoPath);
    // Marks the first title of the greatest duration; false without titles.
    bool SelectLongestTitle();
    // The first title marked for ripping, or -1.
    int GetSelectedTitle() const;
    // "Title 2 (AC3 6-ch English) 1:52:07"; without audio the middle part is empty.
    CWString GetTitleText(const CDVDRipTitle& title, bool bWithAudio) const;

    static int ReadClipSetting();
    static void WriteClipSetting(int nSeconds);

    int RipMode = 0;
    int ClipSeconds = 0;
    CWString Name;
    std::vector<CDVDRipTitle> Titles;
};
