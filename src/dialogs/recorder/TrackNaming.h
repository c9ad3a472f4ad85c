#pragma once
// The names of what the Sound Recorder makes, from the File Location page's rules: the track
// names of its list and the library, the file names it gives the engine, and each track's
// destination and temporary paths. Every rule is expanded for a scratch library record that
// holds the artist, album, name and track number ("Unknown <field>" where one is empty).
// Thread: the UI thread.

#include <functional>

#include "core/WString.h"

inline constexpr int kRecorderNamedTracks = 256;
inline constexpr char16_t kTrackNumberProbe[] = u"19432";

class CRecorderNaming {
public:
    // Reads the File Location page's folders and rules.
    CRecorderNaming();

    // The name rule for the values, without folders; leading separators dropped.
    CWString BuildTrackFileName(const CWString& strArtist, const CWString& strAlbum, int nTrack,
                                const CWString& strName) const;
    // File names for the track indexes from nPresetCount to 255: fnSet(index, file name).
    void AssignTrackFileNames(const CWString& strArtist, const CWString& strAlbum, const CWString& strSource,
                              int nPresetCount, const std::function<void(int, const CWString&)>& fnSet) const;
    // "%02d - %s" with the album, or the source's name without one.
    static CWString GeneratedTrackName(int nIndex, const CWString& strAlbum, const CWString& strSource);
    // The recorded-files folder with the directory rule expanded (ending in "/").
    CWString DestinationFolder(const CWString& strArtist, const CWString& strAlbum) const;
    // The destination keeps the engine's file name inside the expanded folder.
    CWString DestinationFile(const CWString& strArtist, const CWString& strAlbum, const CWString& strName, int nIndex,
                             const CWString& strEngineFile) const;
    CWString TempFile(const CWString& strEngineFile) const { return m_strTempFolder + strEngineFile; }
    const CWString& GetTempFolder() const { return m_strTempFolder; }

private:
    CWString Expand(const CWString& strArtist, const CWString& strAlbum, const CWString& strName, int nTrack,
                    const std::function<CWString(class CMediaFile*)>& fnExpand) const;

    CWString m_strTempFolder;
    CWString m_strRecordedFolder;
    CWString m_strDirectoryRule;
    CWString m_strNameRule;
};
