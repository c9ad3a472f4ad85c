#pragma once
// CCoverArtSubmitter: sends the user's own album pictures to the Kordex cover-art service.
// Per album it asks whether the picture (known by the two halves of its CRC-64) is on the
// server, uploads the JPEG's bytes when it is not, and then sends the album's artist and
// title. Only JPEG pictures are sent; an automatic submission also keeps to 100-1250 pixels
// a side and 512,000 bytes.
// CSubmitCoverArtThread runs a submitter over a file list at the lowest priority as the tools
// core's worker "Submit Cover Art".
// Rulings:
// - An empty answer to the "exists" question counts as failed: nothing tells the picture is
//   on the server.
// - A picture taken out of a file's tags into a temporary file is deleted after the album.
// Thread: a submitter is driven by one thread; Cancel from any.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "system/net/HttpRequest.h"
#include "system/threads/Thread.h"

class CBusyDisplay;

// Limits of an automatic submission.
inline constexpr int kCoverArtSubmitMinSide = 100;
inline constexpr int kCoverArtSubmitMaxSide = 1250;
inline constexpr int64_t kCoverArtSubmitMaxBytes = 512000;

class ICoverArtSubmitProgress {
public:
    virtual ~ICoverArtSubmitProgress() = default;
    virtual void OnSubmitProgress(int nIndex, int nCount) = 0;
};

class CCoverArtSubmitter {
public:
    CCoverArtSubmitter(ICoverArtSubmitProgress* pProgress, bool bAutomatic);

    // One file per album of the list: audio files and television channel entries.
    void SetFiles(const CMediaInfoArray& files);
    const CMediaInfoArray& GetAlbums() const { return m_albums; }
    // Submits every album until cancelled, reporting progress.
    void SubmitAll();
    void SubmitAlbum(CMediaFile* pFile);
    // Any thread: ends the work between requests and stops the running one.
    void Cancel();
    bool IsCancelled() const { return m_nCancel.load() != 0; }

    int GetAlreadyOnServer() const { return m_nAlreadyOnServer; }
    int GetSubmitted() const { return m_nSubmitted; }
    int GetFailed() const { return m_nFailed; }
    int GetTotal() const { return m_nTotal; }
    int GetNotSubmittable() const { return m_nNotSubmittable; }

private:
    // The answer of a GET; empty when the transfer failed.
    CWString Ask(CHttpRequest& request, const CWString& strUrl);
    void SubmitPicture(CMediaFile* pFile, const CWString& strPicture);

    ICoverArtSubmitProgress* m_pProgress;
    bool m_bAutomatic;
    CHttpRequest m_query;
    CHttpRequest m_upload;
    CMediaInfoArray m_albums;
    std::atomic<int> m_nCancel{0};
    int m_nAlreadyOnServer = 0;
    int m_nSubmitted = 0;
    int m_nFailed = 0;
    int m_nTotal = 0;
    int m_nNotSubmittable = 0;
};

// Tells the server that the user chose its picture (the answer is not read).
void SendCoverArtChosen(const CWString& strServerUrl);
// Reports a server picture as offensive, always to the normal server (the answer is not read).
void ReportOffensiveCoverArt(const CWString& strServerUrl);

class CSubmitCoverArtThread final : public CThread, public ICoverArtSubmitProgress {
public:
    // bAutomatic: no busy display, no final status text, and the size limits apply.
    CSubmitCoverArtThread(const CMediaInfoArray& files, bool bAutomatic);
    ~CSubmitCoverArtThread() override;

    // Starts a submission and hands it to the tools core.
    static void Launch(const CMediaInfoArray& files, bool bAutomatic);

    const CCoverArtSubmitter& GetSubmitter() const { return m_submitter; }
    void SetStopFlag(BOOL bStop = TRUE) override;
    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;
    void OnSubmitProgress(int nIndex, int nCount) override;

protected:
    int Thread() override;

private:
    CCoverArtSubmitter m_submitter;
    bool m_bAutomatic;
    std::unique_ptr<CBusyDisplay> m_spBusy;
};
