#pragma once
// An internet TV station: a web (or local) location publishing a programme guide "EPG.xml" and,
// per channel, a clip map "ClipMap.xml" of time ranges and video files. CTVStation loads the
// guide; each channel loads its clip map.
// Rulings:
// - The base location ends in exactly one "/" (a web address or a folder alike).
// - A clip map is read only from where the station lives: over http(s) from the station's own
//   host, or, for a station in a folder, from inside that folder. A guide naming any other
//   place loads no clip map for that channel.
// - Both files are checked for their marker ("<EPG", "<ECM") in their first 1,024 bytes; a
//   file without it is cut there (an error page never makes a guide).
// Thread: any; one object belongs to one thread.

#include <memory>
#include <utility>
#include <vector>

#include "core/DateTime.h"
#include "core/WString.h"

class CXmlElementView;
class CTVStationChannel;

class CTVStationShow {
public:
    explicit CTVStationShow(CTVStationChannel* pChannel) : m_pChannel(pChannel) {}
    void Parse(const CXmlElementView& show);

    CTVStationChannel* m_pChannel;
    CWString m_strTitle;
    int m_nProgramID = -1;
    CDateTime m_startTime;
    CDateTime m_stopTime;
    int m_nClass = 0;
    int m_nAccessRights = 0;
    CWString m_strSeason;
    CWString m_strSubTitle;
    CWString m_strEpisodeNumber;
    CWString m_strRating;
    CWString m_strDescription;
    CWString m_strBlockedURL;
};

class CTVStationShowList {
public:
    // The shows in order; the next programme id becomes at least 101.
    void Parse(const CXmlElementView& shows, CTVStationChannel* pChannel);

    std::vector<std::unique_ptr<CTVStationShow>> m_aShows;
    int m_nNextProgramID = 100;
};

class CTVStationClip {
public:
    explicit CTVStationClip(CTVStationChannel* pChannel) : m_pChannel(pChannel) {}

    CTVStationChannel* m_pChannel;
    CDateTime m_startTime;
    CDateTime m_stopTime;
    CWString m_strFilename;
    // The clip has no end ("-1").
    int m_bOpenEnd = 0;
};

class CTVStationClipMap {
public:
    std::vector<std::unique_ptr<CTVStationClip>> m_aClips;
};

class CTVStation;

class CTVStationChannel {
public:
    explicit CTVStationChannel(const CTVStation* pStation) : m_pStation(pStation) {}
    void Parse(const CXmlElementView& channel);
    // 1 when the clip map was read (it replaces the old one); 0 without a local path, for a
    // place the station may not send us to, or when it could not be read.
    int LoadClipMap(int bLocalMode);
    // Where the clip map is read from; empty when the station may not send us there.
    CWString GetClipMapLocation(int bLocalMode) const;

    const CTVStation* m_pStation;
    CWString m_strName;
    int m_nChannel = -1;
    CWString m_strChannelHostURL;
    CWString m_strChannelLocalPath;
    int m_nBlockLivePlayback = 0;
    CWString m_strImageActive;
    CWString m_strImageInactive;
    CWString m_strImageBlocked;
    CWString m_strImageLiveBlocked;
    CWString m_strImageTechnicalDifficulties;
    std::unique_ptr<CTVStationShowList> m_spShows;
    std::unique_ptr<CTVStationClipMap> m_spClipMap;
};

class CTVStationEPG {
public:
    std::vector<std::unique_ptr<CTVStationChannel>> m_aChannels;
    int m_nVersion = 0;
    int m_bLocalMode = 0;
};

class CTVStation {
public:
    explicit CTVStation(const CWString& strBaseLocation);

    // 1 when "EPG.xml" was read and parsed (a root other than "EPG" gives an empty guide);
    // 0 and the old guide kept otherwise.
    int LoadEPG();
    // The first channel of that exact name; null when none.
    CTVStationChannel* FindChannel(const CWString& strName) const;

    const CWString& GetBaseLocation() const { return m_strBaseLocation; }
    bool IsWebStation() const;
    const CTVStationEPG& GetEPG() const { return *m_spEPG; }
    // Local clock (as UTC) minus the web server's clock, in days; 0 without a server date.
    double GetClockOffset() const { return m_dClockOffset; }

    int m_bLocalMode = 0;

private:
    CWString m_strBaseLocation;
    double m_dClockOffset = 0;
    std::unique_ptr<CTVStationEPG> m_spEPG;
};

// Open URL's "-tv " knows the guide reader by this name.
using CEPGReader = CTVStation;

// The channel whose shows "-tv " (Open URL) plays.
inline constexpr char16_t kTVStationChannelName[] = u"VXTV";
// The values of a library entry per show of the station's channel of that name ("Filename" a
// ".vxtv" pseudo-file naming the channel, the programme and the station); none without it.
std::vector<std::vector<std::pair<CWString, CWString>>> MakeTVStationShowEntries(const CTVStation& station,
                                                                                 const CWString& strChannel);

// Reads a station file: its text, cut after the first 1,024 bytes when the marker is not in them
// (as 8-bit or UTF-16 text), every "<br>" a blank. False when it could not be read; the
// response's header text goes to pstrHeaders (may be null).
bool DownloadTVStationFile(const CWString& strLocation, const char* pszMarker, CWString& strText,
                           CWString* pstrHeaders);
