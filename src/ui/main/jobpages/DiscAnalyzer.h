#pragma once
// The disc analyser as the disc views need it: what is in a drive and the files (or audio CD
// tracks) on its disc. The explorer installs the volume layer's reading (a mounted disc's
// media files); the ripper's analyser, which reads audio CD tracks, replaces it when it comes.
// None installed: the drives show no disc.
// Thread: the UI thread.

#include "core/WString.h"

class CMediaInfoArray;

// What a disc holds (the disc type): no disc, an audio CD, a DVD video, not determined, a disc with data files.
inline constexpr int kDiscContentNone = 0;
inline constexpr int kDiscContentAudio = 1;
inline constexpr int kDiscContentDVDVideo = 2;
inline constexpr int kDiscContentUnknown = 3;
inline constexpr int kDiscContentData = 4;

class IDiscAnalyzer {
public:
    virtual ~IDiscAnalyzer() = default;
    virtual int GetDiscType(const CWString& strDrive) = 0;
    // Appends the files of the drive's disc below the folder (one trailing "/"; empty for the
    // whole disc); false when no disc could be read.
    virtual bool Analyze(const CWString& strDrive, const CWString& strPath, CMediaInfoArray& files) = 0;
};

IDiscAnalyzer* GetDiscAnalyzer();
// Returns the analyser it replaces.
IDiscAnalyzer* SetDiscAnalyzer(IDiscAnalyzer* pAnalyzer);
