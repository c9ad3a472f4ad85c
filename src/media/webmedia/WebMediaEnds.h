#pragma once
// The two ends of the web-media site handlers in the running program. The media end takes a
// video or image address a handler found and, as the user chooses (link choices dialog, or
// the remembered answer), shows the page, plays it, adds it as a link, uses it as the cover
// art of the files on screen, or downloads it into the library through the download queue.
// The stream-link end takes a radio stream or stream playlist and, after the stream choices,
// plays it, adds it to the library and/or records it.
// Thread: the UI thread (the browser waits for the answer).

#include "media/download/DownloadFile.h"
#include "media/webmedia/WebMediaPlugin.h"

class CMediaFile;

class CWebMediaEnds : public IWebMediaEnds {
public:
    int AddWebMediaToLibrary(int nAction, const CWString& strMediaUrl, const CWString& strName,
                             const CWString& strMediaType, const CWString& strFileType,
                             const CMediaInfoArray* pFiles) override;
    bool HandleStreamLink(int nKind, CWebMediaPlugin& handler, const CWString& strLink, const CWString& strCaption,
                          bool bForce) override;
    void CopyTextToClipboard(const CWString& strText) override;
    CWString GetBrowserDocumentHtml() override { return CWString(); }

protected:
    // The link choices: false when cancelled; else the action and the target file.
    virtual bool AskLinkChoice(const CWString& strCoverTarget, int& nAction, CWString& strTarget);
    // The stream choices: false when cancelled; else the bits, the name and the minutes text.
    virtual bool AskStreamChoices(const CWString& strCaption, const CWString& strStation, int& nBits, CWString& strName,
                                  CWString& strMinutes);
    // The library's files get the downloaded image; false when it did not arrive whole.
    virtual bool SetCoverArt(const CWString& strImageUrl, const CMediaInfoArray& files);
};

// The stream-link end's first step: whether a link is examined for the handler (an audio
// handler, or any with bForce) and is a stream link. A link not taken becomes the handler's
// last link.
bool TakesStreamLink(int nKind, CWebMediaPlugin& handler, const CWString& strLink, bool bForce);

// Where a found media file is downloaded: the "Web Media - Download Path" folder (default:
// the documents folder's "My Web Media"), the name cleaned to a safe file name, ".", the file
// type; made unique with " (n)".
CWString MakeWebMediaTarget(const CWString& strName, const CWString& strFileType);

// The station name of a stream link: the first entry's title of a "pls" playlist (the
// directory's "(#n)" prefix dropped), cut to 32 characters; a site's own name gives way to
// the link's host.
CWString ReadStationName(const CWString& strLink);

// A found media file downloaded into the library: into its target, then an ordinary library
// file.
class CWebMediaDownloadFile final : public IDownloadFile {
public:
    CWebMediaDownloadFile(CMediaFile* pRecord, const CWString& strTarget)
        : IDownloadFile(pRecord), m_strTarget(strTarget)
    {
    }
    void PrepareTempFilename() override { target = m_strTarget; }
    bool IsValid() override { return false; }
    int Finalize(int nFlag) override;

private:
    CWString m_strTarget;
};

// The saved flags of a record that becomes an ordinary library file.
uint32_t OrdinaryLibraryFlags(uint32_t nFlags);

// The SHOUTcast directory's playlists carry this domain.
inline constexpr char16_t kShoutcastDirectoryDomain[] = u"shoutcast.com";
inline constexpr int kStationNameLength = 32;
