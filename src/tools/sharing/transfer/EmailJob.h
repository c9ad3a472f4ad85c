#pragma once
// E-mail of library files. CEmailJob prepares the message on the UI thread (the picture size,
// an optional zip of every file, the question about large messages, resized JPEG copies of
// pictures) and hands subject, body and attachments to the desktop's mail program on its worker
// thread: `xdg-email --subject S --body B --attach F ...`, an argument vector with UTF-8 paths,
// so no text becomes part of a command. When no mail program can be started the user is told
// how to send the files by hand and the copies made for the message are removed. The tools
// core runs the job as "Email" and deletes it when it is done.
// CEmailImageSizeDlg ("Email Pictures") asks how large pictures should be.
// Thread: made on the UI thread; the body on its own.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/afx/Dialog.h"
#include "system/threads/Thread.h"

class CMediaInfoArray;

inline constexpr UINT kEmailPicturesDlgId = 627;
// Above this many megabytes the user is asked before a message with several files is made.
inline constexpr double kLargeEmailMegabytes = 5.0;

// The bytes a picture of this size is expected to take as a JPEG, in 64 bits.
int64_t EstimateResizedSize(int nWidth, int nHeight);

class CEmailImageSizeDlg final : public CDialog {
public:
    // pnSize: the caller's width and height, written at OK ((0, 0): keep the sizes).
    explicit CEmailImageSizeDlg(int* pnSize, CWnd* pParent = nullptr);

    int GetOptimize() const { return m_nOptimize; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void ApplyMode(int nMode);

private:
    void OnSizeChoice(int nButtonId);

    int* m_pnSize;
    int m_nOptimize = 0;
};

// What is attached to a message: the paths handed to the mail program, in order.
using CMapiAttachmentArray = std::vector<CWString>;

class CEmailJob final : public CThread {
public:
    CEmailJob(const CMediaInfoArray& files, const CWString& strBody, const CWString& strSubject, bool bZip,
              bool bAllowNoFiles);
    // A message with these files attached as they are, not as library records (the program's
    // own files, such as its logs); a missing or empty file is left out.
    CEmailJob(const std::vector<CWString>& astrPaths, const CWString& strBody, const CWString& strSubject);
    ~CEmailJob() override;

    // Makes the job and, when there is something to send, runs it as the tools core's "Email".
    static void Launch(const CMediaInfoArray& files, const CWString& strBody, const CWString& strSubject, bool bZip,
                       bool bAllowNoFiles);
    static void LaunchWithFiles(const std::vector<CWString>& astrPaths, const CWString& strBody,
                                const CWString& strSubject);

    // 1 when there is something to send.
    int Prepare(const CMediaInfoArray& files, const CWString& strBody, const CWString& strSubject, bool bZip,
                bool bAllowNoFiles);
    const CMapiAttachmentArray& GetAttachments() const { return m_astrAttachments; }
    const CWString& GetSubject() const { return m_strSubject; }
    const CWString& GetBody() const { return m_strBody; }
    bool IsPrepared() const { return m_bPrepared; }

    void ProcessMainThreadMessage(int nCode, LPARAM nArgument) override;

protected:
    int Thread() override;

private:
    static void StartJob(std::unique_ptr<CEmailJob> spJob);
    void SetSubjectNames(const CWString& strNames);
    void RemoveTemporaryCopies();

    CMapiAttachmentArray m_astrAttachments;
    std::vector<CWString> m_astrOriginals; // the library files, for sending by hand
    std::vector<CWString> m_astrTemporary; // copies this job made
    CWString m_strSubject;
    CWString m_strBody;
    bool m_bPrepared = false;
};

// The send-to commands know the sharing task by this name.
using CEmailTask = CEmailJob;
