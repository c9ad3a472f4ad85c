/*
 * Builds lists of media devices and filters from three origins: a device category, a worker
 * program's XML file, and the transform filters with the effect categories. Enumerated devices
 * pass through AddDevice, which makes names unique and works out the path; the worker's entries
 * and named records go straight to AppendRecord. The lookups then work on the one record array, by
 * index, name or moniker. The device source is borrowed and must outlive its use by the list.
 */
#include "playback/directshow/DeviceList.h"

#include <string>

#include "core/TextFormat.h"
#include "library/search/ParallelSorter.h"
#include "playback/directshow/FilterOperations.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/process/RunProgram.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr int kDeviceListWorkerTimeoutMs = 20000;

// Hands the sorter's comparisons to the list's virtual CompareRecords, so a derived list that
// overrides it also changes the order Sort gives. It keeps a reference and must not outlive the
// list.
class CDeviceListComparator : public IParallelSortComparator<CDeviceRecord> {
public:
    explicit CDeviceListComparator(const CDeviceList& list) : m_list(list) {}
    int Compare(const CDeviceRecord* pA, const CDeviceRecord* pB) override { return m_list.CompareRecords(*pA, *pB); }

private:
    const CDeviceList& m_list;
};

int DeviceListRunWorker(const CWString& strParameters)
{
    SRunOptions options;
    options.m_bWait = true;
    options.m_nTimeoutMs = kDeviceListWorkerTimeoutMs;
    options.m_bHidden = true;
    CWString strProgram = GetInstallFolder();
    strProgram.EnsureTrailingBackslash(u'/');
    strProgram += u"VXWorker";
    // A failed run that left exit code 0 is reported as -1, because 0 means success to the caller.
    if (!RunProgramWithOptions(strProgram, strParameters, options))
        return options.m_nExitCode != 0 ? options.m_nExitCode : -1;
    return options.m_nExitCode;
}

} // namespace

// ---- CDeviceList

CDeviceList::CDeviceList() : m_pSource(&GetSystemMediaDeviceSource())
{
    Clear();
}

CDeviceList::~CDeviceList()
{
    Clear();
}

// Names that differ only in case compare as equal here, while ContainsName uses the string's own
// equality for uniqueness.
int CDeviceList::CompareRecords(const CDeviceRecord& a, const CDeviceRecord& b) const
{
    return a.strName.CompareNoCase(b.strName);
}

// Null goes back to the system's source, so m_pSource is never null and GetDeviceSource can
// dereference it.
void CDeviceList::SetDeviceSource(IMediaDeviceSource* pSource)
{
    m_pSource = pSource ? pSource : &GetSystemMediaDeviceSource();
}

HRESULT CDeviceList::Init(const CWString& strCategory)
{
    CLogScope scope(eLogPlayback, u"CDeviceList::Init");
    Clear();
    return EnumAndAdd(*m_pSource, strCategory, false);
}

int CDeviceList::Clear()
{
    m_aRecords.RemoveAll();
    m_nCurrentIndex = -1;
    return 0;
}

// Catches every exception and returns E_FAIL, but records added before it stay in the list. S_OK
// means only that the category had monikers, as each of them may have been passed over.
HRESULT CDeviceList::EnumAndAdd(IMediaDeviceSource& source, const CWString& strCategory, bool bSkipDuplicates)
{
    CLogScope scope(eLogPlayback, u"CDeviceList::EnumAndAdd");
    try {
        const std::vector<CMediaMonikerPtr> aMonikers = source.EnumCategory(strCategory);
        if (aMonikers.empty())
            return S_FALSE;
        int nSequence = 1;
        for (const auto& spMoniker : aMonikers) {
            // ContainsMoniker sees the records added in this loop too, so with bSkipDuplicates a
            // moniker repeated within the category is also listed once.
            if (!spMoniker || (bSkipDuplicates && ContainsMoniker(spMoniker)) || !spMoniker->HasPropertyBag())
                continue;
            CWString strName;
            // "FriendlyName" is read only when "Description" fails; a device with neither is left
            // out.
            if (!spMoniker->ReadProperty(u"Description", strName) && !spMoniker->ReadProperty(u"FriendlyName", strName))
                continue;
            AddDevice(spMoniker, strName, spMoniker.get(), nSequence, true);
            // Counts only the devices added: if the second of three has no name, the other two are
            // numbered 1 and 2.
            ++nSequence;
        }
        return S_OK;
    } catch (...) {
        scope.Log(u"Unknown exception caught.");
        return E_FAIL;
    }
}

int CDeviceList::AddDevice(const CMediaMonikerPtr& spMoniker, const CWString& strName, const CMediaMoniker* pBag,
                           int nSequence, bool bLog)
{
    CDeviceRecord record{spMoniker, strName, CWString()};
    // One step may land on another taken name, so it repeats: with "Line In" and "Line In (2)"
    // listed, a further "Line In" ends as "Line In (3)".
    while (ContainsName(record.strName))
        record.strName = MakeNextNumberedName(record.strName);
    if (pBag) {
        CWString strIndexed = CWString::FormatNew(u"%02d. ", nSequence);
        // Uses the name as given, not the numbered one: a second "Line In" at sequence 2 is listed
        // as "Line In (2)" but has the indexed name "02. Line In".
        strIndexed += strName;
        if (bLog)
            LogLine(eLogPlayback, u"CDeviceList::AddDevice", u"Indexed FriendlyName: %s", strIndexed);
        CWString strPath;
        if (pBag->ReadProperty(u"DevicePath", strPath)) {
            if (bLog)
                LogLine(eLogPlayback, u"CDeviceList::AddDevice", u"DevicePath: %s", strPath);
            record.strDevicePath = strPath;
        } else {
            if (bLog)
                LogLine(eLogPlayback, u"CDeviceList::AddDevice", u"Device has no DevicePath");
            record.strDevicePath = strIndexed;
        }
    }
    AppendRecord(std::move(record));
    return 0;
}

// The name is not made unique. With no moniker, the record can be found by name but never by
// IndexOfMoniker.
int CDeviceList::AddNamedRecord(const CWString& strName)
{
    AppendRecord({nullptr, strName, CWString()});
    return 0;
}

void CDeviceList::AppendRecord(CDeviceRecord record)
{
    m_aRecords.Add(std::move(record));
}

bool CDeviceList::ContainsMoniker(const CMediaMonikerPtr& spMoniker) const
{
    return IndexOfMoniker(spMoniker) >= 0;
}

int CDeviceList::IndexOfMoniker(const CMediaMonikerPtr& spMoniker) const
{
    if (!spMoniker)
        return -1;
    for (int n = 0; n < m_aRecords.GetCount(); ++n) {
        // Monikers are matched with IsEqual, not by pointer, so a separately created moniker for
        // the same device can be found. Named records are passed over by the null test.
        if (m_aRecords[n].spMoniker && m_aRecords[n].spMoniker->IsEqual(*spMoniker))
            return n;
    }
    return -1;
}

bool CDeviceList::ContainsName(const CWString& strName) const
{
    for (const auto& record : m_aRecords) {
        if (record.strName == strName)
            return true;
    }
    return false;
}

CWString CDeviceList::GetName(int nIndex) const
{
    return m_aRecords.IsValidIndex(nIndex) ? m_aRecords[nIndex].strName : CWString();
}

CWString CDeviceList::GetDevicePath(int nIndex) const
{
    return m_aRecords.IsValidIndex(nIndex) ? m_aRecords[nIndex].strDevicePath : CWString();
}

CWString CDeviceList::GetDisplayName(int nIndex) const
{
    return m_aRecords.IsValidIndex(nIndex) ? GetMonikerDisplayName(m_aRecords[nIndex].spMoniker) : CWString();
}

// An unlisted or null moniker gives index -1, which GetName turns into an empty name.
CWString CDeviceList::GetNameOfMoniker(const CMediaMonikerPtr& spMoniker) const
{
    return GetName(IndexOfMoniker(spMoniker));
}

void CDeviceList::GetNames(CWStringArray& aNames) const
{
    aNames.RemoveAll();
    for (const auto& record : m_aRecords)
        aNames.Add(record.strName);
}

int CDeviceList::GetRecordKeys(CWStringArray& aKeys) const
{
    aKeys.RemoveAll();
    for (const auto& record : m_aRecords) {
        // The key is the moniker's address, so it differs from run to run and must not be stored.
        // A named record has no moniker and gives "0".
        const auto nIdentity = static_cast<long long>(reinterpret_cast<intptr_t>(record.spMoniker.get()));
        aKeys.Add(CWString::FromUtf8(std::to_string(nIdentity)));
    }
    return aKeys.GetCount();
}

// Reorders the records in place but leaves m_nCurrentIndex alone, so the same index may afterwards
// mean another record.
int CDeviceList::Sort()
{
    if (m_aRecords.GetCount() < 2)
        return 1;
    CDeviceListComparator comparator(*this);
    CParallelSorter<CDeviceRecord> sorter;
    sorter.SetComparator(&comparator);
    sorter.SetUseWorker(false);
    // The second pointer is the last record itself, not one past it; the early return above keeps
    // it valid for an empty list.
    sorter.Sort(m_aRecords.GetData(), m_aRecords.GetData() + m_aRecords.GetCount() - 1);
    return 1;
}

// ---- CSourceFilterList

CSourceFilterList::CSourceFilterList() : m_fnRunWorker(&DeviceListRunWorker)
{
}

CSourceFilterList::~CSourceFilterList() = default;

HRESULT CSourceFilterList::Init(const CWString&)
{
    CLogScope scope(eLogPlayback, u"CSourceFilterList::Init");
    try {
        Clear();
        CWString strPath;
        MakeUniqueFileName(strPath, u"EnumSrcFilters", u"xml", false, true);
        // The quotes keep a path with spaces together as one argument.
        const CWString strParameters = CWString::FormatNew(u"/EnumSourceFilters \"%s\"", strPath);
        scope.Log(u"Parameters: %s", strParameters);
        // The result is only logged. Whether Init succeeds depends on the file read below, so a
        // nonzero result with a readable file still fills the list.
        const int nResult = m_fnRunWorker ? m_fnRunWorker(strParameters) : -1;
        scope.Log(u"Result: %d (0 is success)", nResult);
        CWStringArray aDisplayNames;
        CWStringArray aDeviceNames;
        CWStringArray aDevicePaths;
        if (!ReadSourceFiltersXml(strPath, aDisplayNames, aDeviceNames, aDevicePaths))
            return E_FAIL;
        // The three arrays are read by one index, so the shortest sets the limit.
        const int nCount = std::min({aDisplayNames.GetCount(), aDeviceNames.GetCount(), aDevicePaths.GetCount()});
        for (int n = 0; n < nCount; ++n) {
            CMediaMonikerPtr spMoniker;
            // An entry whose moniker does not parse is dropped and the rest are kept; S_OK can
            // therefore come with an empty list.
            if (SUCCEEDED(GetMonikerFromDisplayName(aDisplayNames.GetAt(n), &spMoniker))) {
                // Appended as listed: no renaming, no numbering.
                AppendRecord({spMoniker, aDeviceNames.GetAt(n), aDevicePaths.GetAt(n)});
            }
        }
        return S_OK;
    } catch (...) {
        scope.Log(u"Unknown exception caught");
        // Unlike EnumAndAdd, a failure here leaves no partial list behind.
        Clear();
        return E_FAIL;
    }
}

bool CSourceFilterList::ReadSourceFiltersXml(const CWString& strPath, CWStringArray& aDisplayNames,
                                             CWStringArray& aDeviceNames, CWStringArray& aDevicePaths)
{
    // Emptied before the file is opened, so the caller gets no old entries when this returns
    // false.
    aDisplayNames.RemoveAll();
    aDeviceNames.RemoveAll();
    aDevicePaths.RemoveAll();
    CXmlDocument document;
    if (!document.LoadFile(strPath) || !document.FindElement(u"SourceFiltersXML") ||
        document.GetAttribute(u"version") != u"1.0")
        return false;
    // Every DisplayName below the root, at any depth, in document order.
    std::function<void()> collect = [&]() {
        while (document.FindChildElement()) {
            if (document.EnterElement()) {
                // The three values are added together, which keeps the arrays aligned, and before
                // the recursion moves the document's position into the children.
                if (document.GetNodeName() == u"DisplayName") {
                    aDisplayNames.Add(document.GetData());
                    aDeviceNames.Add(document.GetAttribute(u"DeviceName"));
                    aDevicePaths.Add(document.GetAttribute(u"DevicePath"));
                }
                collect();
                // Returns to the parent, so the loop's next search goes on from this element among
                // its siblings.
                document.LeaveElement();
            }
        }
    };
    collect();
    return true;
}

// ---- CAVTransformFiltersList

CAVTransformFiltersList::CAVTransformFiltersList() = default;

CAVTransformFiltersList::~CAVTransformFiltersList() = default;

// Does not clear first: records already present stay, and monikers already listed are skipped.
// m_bAudioOnly must be set before the call.
HRESULT CAVTransformFiltersList::Init(const CWString&)
{
    CLogScope scope(eLogPlayback, u"CAVTransformFiltersList::Init");
    try {
        for (const auto& spMoniker : GetDeviceSource().EnumTransformFilters(m_bAudioOnly)) {
            if (!spMoniker || ContainsMoniker(spMoniker))
                continue;
            CWString strName;
            if (!spMoniker->ReadProperty(u"FriendlyName", strName))
                continue;
            // Without a bag the device path stays empty; the effects added below do get a path or
            // an indexed name.
            AddDevice(spMoniker, strName, nullptr, 0, false);
            scope.Log(u"%s", strName);
        }
        // Numbering starts again at 1 for each category. The returned result is that of the last
        // category enumerated, so S_FALSE does not mean that the list is empty.
        HRESULT hr = EnumAndAdd(GetDeviceSource(), kMediaAudioEffectCategory, true);
        if (!m_bAudioOnly)
            hr = EnumAndAdd(GetDeviceSource(), kMediaVideoEffectCategory, true);
        return hr;
    } catch (...) {
        scope.Log(u"Unknown exception caught");
        return E_FAIL;
    }
}
