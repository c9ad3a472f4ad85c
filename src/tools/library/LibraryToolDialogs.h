#pragma once
// What the library tools ask of the dialogs and services that others build: the tagging
// dialogs (fill from file name, find and replace, clean, move / copy fields, the rename and
// the transfer rules) and the track-information services. A tool whose dialog or service has
// no maker here does not exist for the menus, which offer it greyed. The program installs the
// makers that exist; tests install their own.
// Thread: the UI thread.

#include <functional>
#include <memory>

#include "core/WString.h"
#include "library/Forward.h"
#include "platform/base/WinTypes.h"

// Each dialog is made for one tool run, run modally once, and read after OK.
class ILibraryToolDialog {
public:
    virtual ~ILibraryToolDialog() = default;
    // True for OK.
    virtual bool DoModal(HWND hOwner) = 0;
};

// "Fill Properties From Filename": after OK, its fill rule sets the record's fields from the
// file name.
class IFillFromFilenameDialog : public ILibraryToolDialog {
public:
    virtual void ApplyFill(const CWString& strFilename, CMediaFile* pRecord) = 0;
};

// "Find and Replace": the replacement over the record's chosen fields; the summary's parts.
class IFindAndReplaceDialog : public ILibraryToolDialog {
public:
    virtual void ReplaceInRecord(CMediaFile* pRecord) = 0;
    virtual CWString GetFindText() = 0;
    virtual CWString GetReplaceText() = 0;
    // Replacements made so far.
    virtual int GetReplaceCount() = 0;
};

// "Clean File Properties" and "Move / Copy Fields": one operation on each record.
class IRecordEditDialog : public ILibraryToolDialog {
public:
    virtual void ApplyToRecord(CMediaFile* pRecord) = 0;
};

// "Rename, Move, & Copy Files": the action (ERenameAction) and each file's new path.
class IRenameFilesDialog : public ILibraryToolDialog {
public:
    virtual int GetAction() = 0;
    // Replaces the path by the file's new path under the dialog's rules.
    virtual void BuildNewPath(CWString& strPath, CMediaFile* pRecord, const CWString& strFileType) = 0;
};

// "Transfer Files To PC": the target of each file and the two check boxes.
class ITransferToPCDialog : public ILibraryToolDialog {
public:
    virtual CWString BuildTargetPath(CMediaFile* pRecord) = 0;
    // "Always keep file on PC if duplicate found".
    virtual bool GetKeepExisting() = 0;
    // "Import after transfer".
    virtual bool GetImportAfterTransfer() = 0;
};

// A track-information service (Gracenote or Kordex): it asks its own questions, shows its own
// progress and writes what it finds into the records.
class ITrackInfoService {
public:
    virtual ~ITrackInfoService() = default;
    virtual void LookupTags(CMediaInfoArray& files, HWND hOwner) = 0;
    virtual void SubmitTags(CMediaInfoArray& files, HWND hOwner) = 0;
    // Gracenote only.
    virtual void AddFiles(CMediaInfoArray& files, HWND hOwner) = 0;
    virtual void RunHelperOnFiles(CMediaInfoArray& files) = 0;
};

struct SLibraryToolDialogs {
    std::function<std::unique_ptr<IFillFromFilenameDialog>()> fnFillFromFilename;
    // With whether "Filename" may be offered (CMediaInfoArray::CanRenameAll).
    std::function<std::unique_ptr<IFindAndReplaceDialog>(bool bCanRename)> fnFindAndReplace;
    std::function<std::unique_ptr<IRecordEditDialog>(bool bCanRename)> fnCleanProperties;
    std::function<std::unique_ptr<IRecordEditDialog>()> fnMoveCopyFields;
    std::function<std::unique_ptr<IRenameFilesDialog>(const CMediaInfoArray& files)> fnRenameFiles;
    std::function<std::unique_ptr<ITransferToPCDialog>(const CMediaInfoArray& files)> fnTransferToPC;
    // Not owned; null while the service is not there.
    ITrackInfoService* pGracenote = nullptr;
    ITrackInfoService* pKordex = nullptr;
};

const SLibraryToolDialogs& GetLibraryToolDialogs();
void SetLibraryToolDialogs(SLibraryToolDialogs dialogs);
