#pragma once
// CDeviceList: an ordered list of media devices or filters, each a moniker with a display
// name (unique within the list) and a device path. Duplicate names are numbered "Line In",
// "Line In (2)", "Line In (3)"; a device read with its property bag gets an indexed name
// ("01. Line In", by its place in the enumeration) that stands in for a missing device path.
// CSourceFilterList fills it from the worker program's list of source filters;
// CAVTransformFiltersList from the registry's transform filters and effects.
//
// The lists enumerate through an IMediaDeviceSource (platform/media), the system's unless
// SetDeviceSource gives another (tests give fixed devices).
// Thread: the UI thread; the sort runs on the calling thread.

#include <functional>
#include <vector>

#include "core/DynArray.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "platform/base/WinTypes.h"
#include "platform/media/MediaDevices.h"
#include "platform/media/MediaMoniker.h"

struct CDeviceRecord {
    CMediaMonikerPtr spMoniker; // null for a named record
    CWString strName;
    CWString strDevicePath; // empty when the device has none and no indexed name stands in
};

class CDeviceList {
public:
    CDeviceList();
    virtual ~CDeviceList();
    CDeviceList(const CDeviceList&) = delete;
    CDeviceList& operator=(const CDeviceList&) = delete;

    // Negative, 0 or positive: the names compared without case.
    virtual int CompareRecords(const CDeviceRecord& a, const CDeviceRecord& b) const;
    // Enumerates one category (platform/media's category names).
    virtual HRESULT Init(const CWString& strCategory);

    void SetDeviceSource(IMediaDeviceSource* pSource);
    IMediaDeviceSource& GetDeviceSource() const { return *m_pSource; }

    int Clear();
    // Adds the category's devices that have a "Description" or "FriendlyName" (the first
    // that reads), numbered from 1 in the order added; S_FALSE for an empty category.
    HRESULT EnumAndAdd(IMediaDeviceSource& source, const CWString& strCategory, bool bSkipDuplicates);
    // Appends a record (its name made unique). With pBag (a moniker whose property bag was
    // read) the record gets the indexed name "%02d. <name>" and the bag's "DevicePath", the
    // indexed name when it has none; without one the path stays empty.
    int AddDevice(const CMediaMonikerPtr& spMoniker, const CWString& strName, const CMediaMoniker* pBag, int nSequence,
                  bool bLog);
    // Appends {no moniker, the name, empty path}: fixed entries such as an automatic choice.
    int AddNamedRecord(const CWString& strName);

    bool ContainsMoniker(const CMediaMonikerPtr& spMoniker) const;
    int IndexOfMoniker(const CMediaMonikerPtr& spMoniker) const;
    bool ContainsName(const CWString& strName) const;
    int GetCount() const { return m_aRecords.GetCount(); }
    const CDeviceRecord& GetRecord(int nIndex) const { return m_aRecords[nIndex]; }
    // Empty out of range.
    CWString GetName(int nIndex) const;
    CWString GetDevicePath(int nIndex) const;
    CWString GetDisplayName(int nIndex) const;
    CWString GetNameOfMoniker(const CMediaMonikerPtr& spMoniker) const;
    void GetNames(CWStringArray& aNames) const;
    // One key per record: the moniker's identity as decimal text, valid while the list and
    // its monikers live (list controls use them as item keys).
    int GetRecordKeys(CWStringArray& aKeys) const;
    // Orders the records by CompareRecords.
    int Sort();

    int GetCurrentIndex() const { return m_nCurrentIndex; }
    void SetCurrentIndex(int nIndex) { m_nCurrentIndex = nIndex; }

protected:
    // Appends the record as it is.
    void AppendRecord(CDeviceRecord record);

private:
    int m_nCurrentIndex = -1;
    CDynArray<CDeviceRecord> m_aRecords;
    IMediaDeviceSource* m_pSource;
};

// The source filters that the worker program lists: it is run with "/EnumSourceFilters"
// and a quoted output path, waited for up to 20 s, and its SourceFiltersXML file read.
class CSourceFilterList : public CDeviceList {
public:
    // Runs the worker with the parameters; returns its result (0 is success).
    using CRunWorker = std::function<int(const CWString& strParameters)>;

    CSourceFilterList();
    ~CSourceFilterList() override;
    // The category is not used. E_FAIL, with the list empty, when the file cannot be read.
    HRESULT Init(const CWString& strCategory) override;
    // The default runs VXWorker from the program's folder.
    void SetRunWorker(CRunWorker fnRun) { m_fnRunWorker = std::move(fnRun); }

    // The file's entries: root "SourceFiltersXML" version "1.0", every "DisplayName"
    // element below it (text: the moniker display name; attributes "DeviceName" and
    // "DevicePath"). False for another root or version, or a file that does not parse.
    static bool ReadSourceFiltersXml(const CWString& strPath, CWStringArray& aDisplayNames, CWStringArray& aDeviceNames,
                                     CWStringArray& aDevicePaths);

private:
    CRunWorker m_fnRunWorker;
};

// Transform filters for audio, byte streams and (unless audio only) video, then the audio
// effects and (unless audio only) the video effects that are not listed yet.
class CAVTransformFiltersList : public CDeviceList {
public:
    CAVTransformFiltersList();
    ~CAVTransformFiltersList() override;
    HRESULT Init(const CWString& strCategory) override;

    bool m_bAudioOnly = false;
};
