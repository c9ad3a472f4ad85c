#pragma once
// IDownloadFile: the base of every item downloaded into the library (podcast episodes, web
// media, store purchases). It binds a library record to the address to fetch, an optional
// cover image and the local target, and gives the download task its hooks: names and folders
// before the transfer (PreProcess), commit or roll back after it (PostProcess). A file that
// stood at the target waits under a "__duplicateDownloadFile" name during the transfer and
// comes back when the transfer fails.
// CFileNamingRules: the user's file naming rules (the File Location page's settings), read
// on first use.
// Thread: made by whoever queues the download; the hooks run on the task's thread.

#include <memory>

#include "core/WString.h"

class CMediaFile;
class CPropertiesFileLocationDlg;
class HVDB;

class CFileNamingRules {
public:
    CFileNamingRules();
    virtual ~CFileNamingRules();
    CFileNamingRules(const CFileNamingRules&) = delete;
    CFileNamingRules& operator=(const CFileNamingRules&) = delete;

    // Without the trailing separator.
    virtual CWString GetBaseFolder(bool bVideo);
    virtual CWString GetFileNameRule(bool bVideo);
    virtual CWString GetDirectoryRule(bool bVideo, bool bDVD);
    // Disc and track numbers in front of an audio record's name rule.
    virtual void GetFileNamePrefix(CMediaFile* pRecord, CWString& strNameRule);
    CWString GetTempLocation();

private:
    // A reader of the settings for each question: the hooks ask on the download's thread and
    // the file goes on the UI thread, and the reader is a window object of the thread that made it.
    static std::unique_ptr<CPropertiesFileLocationDlg> Reader();
};

class IDownloadFile : public CFileNamingRules {
public:
    explicit IDownloadFile(CMediaFile* pRecord);
    ~IDownloadFile() override;

    virtual int PreProcess();
    virtual int PostProcess(bool bSuccess);
    // On the UI thread after a successful transfer; 0 = success.
    virtual int Finalize(int nFlag);
    virtual CWString GetErrorText(int nCode);
    virtual void PrepareTempFilename();
    virtual void UpdateLibraryFile();
    // True when a cover image is to be fetched.
    virtual bool IsValid();
    // A store purchase: its failure is told with the store's "Download Failed" dialog.
    virtual bool IsPurchase() const { return false; }

    // The record's "Filename" becomes the target (and its "Image File" the image's).
    void UpdateRecordFileNames();

    // The record, looked up by its key: null once it has left the library.
    CMediaFile* GetRecord() const;
    int GetFileKey() const { return m_nFileKey; }

    CWString source;
    CWString imageSource;
    CWString target;
    CWString imageTarget;
    CWString backup;
    int keepInfo = 0;
    int tempTarget = 0;

private:
    // The record is held by key: the user may remove it while it downloads.
    HVDB* m_pDatabase = nullptr;
    int m_nFileKey = -1;
};

// The target path of a record by the rules: the record's "Download Filename (!$#@)" when it
// has one (bUseDownloadName, made safe), else the base folder, directory rule and name rule of
// its kind (audio, video, DVD) expanded for it, with the disc and track prefix when asked and
// its "File Type" unless bOmitExtension. No record: the default name. bCreateFolder makes the
// folder of the result.
CWString GetDownloadFilename(CMediaFile* pRecord, CFileNamingRules& rules, bool bUseDownloadName, bool bApplyPrefix,
                             const CWString& strDefaultName, bool bCreateFolder, bool bOmitExtension);

// The unique name "<file>__duplicateDownloadFile" (numbered when taken) that a file at the
// target waits under.
CWString MakeDownloadBackupName(const CWString& strTarget);
