#pragma once
// CHHDeviceFiles: the file list a device plug-in reads and fills (IPortableDriveFiles), over a
// file list of a library: an added file becomes a record of the device source, its fields are
// the record's. A file the library refuses (an empty name, a local file that is not there) is
// not added.
// Thread: one thread at a time (the plug-in thread during a call).

#include "library/filelists/MediaInfoArray.h"
#include "system/modules/IPortableDrive.h"

class HVDB;

class CHHDeviceFiles final : public IPortableDriveFiles {
public:
    // pLibrary null: the current library.
    explicit CHHDeviceFiles(HVDB* pLibrary);
    CHHDeviceFiles(HVDB* pLibrary, const CMediaInfoArray& files);

    const CMediaInfoArray& GetFiles() const { return m_files; }

    int GetCount() const override { return m_files.GetCount(); }
    std::u16string GetFilename(int nIndex) const override;
    std::u16string GetField(int nIndex, const std::u16string& strField) const override;
    int AddFile(const std::u16string& strFilename) override;
    void SetField(int nIndex, const std::u16string& strField, const std::u16string& strValue) override;
    void RemoveFile(int nIndex) override;

private:
    CMediaInfoArray m_files;
};
