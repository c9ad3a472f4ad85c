/*
 * Gives the playback code small helpers around video renderer types, media monikers and a
 * CMediaGraph. Filters in a graph are addressed by name, while a moniker supplies the display
 * name, friendly name and device path. The graph helpers that return an HRESULT answer a null
 * graph with E_POINTER and otherwise pass the work to the graph, some looping over its filter
 * names. No state is kept between calls.
 */
#include "playback/directshow/FilterOperations.h"

#include "platform/media/MediaDevices.h"
#include "system/folders/ProcessInfo.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"

namespace {

// Indexed by renderer type, so the order is fixed, and a new type below kVideoRendererAutomatic
// needs an entry here.
constexpr const char16_t* kFilterOperationsRendererNames[] = {
    u"Video Mixing Renderer 9", u"Legacy Video Renderer", u"Video Mixing Renderer 7",
    u"Enhanced Video Renderer", u"Haali Video Renderer",  u"VMR9 Renderless Mode",
};

// Type 4 is never offered, yet it keeps its name in the table, so GetVideoRendererName still
// answers for it.
bool FilterOperationsRendererAvailable(int nType)
{
    switch (nType) {
    case 2:
        return GetWindowsVersion() > 6;
    case 3:
        return GetWindowsVersion() > 7;
    case 4:
        return false;
    default:
        return true;
    }
}

} // namespace

// The list holds types, not positions: with type 4 left out, a later type sits at an index below
// its own number. Callers must use the value stored there.
std::vector<int> GetAvailableVideoRenderers()
{
    std::vector<int> anTypes;
    for (int nType = 0; nType < kVideoRendererAutomatic; ++nType) {
        if (FilterOperationsRendererAvailable(nType))
            anTypes.push_back(nType);
    }
    return anTypes;
}

CWString GetVideoRendererName(int nType)
{
    // Guards the table access; the automatic choice has no entry and gives an empty name, as does
    // -1.
    if (nType < 0 || nType >= kVideoRendererAutomatic)
        return CWString();
    return Translate(kFilterOperationsRendererNames[nType]);
}

HRESULT GetMonikerFromDisplayName(const CWString& strDisplayName, CMediaMonikerPtr* pspMoniker)
{
    if (!pspMoniker)
        return E_POINTER;
    *pspMoniker = ParseMediaMonikerDisplayName(strDisplayName);
    // The output is assigned before the test, so on failure it is null and any moniker it held
    // before is gone.
    return *pspMoniker ? S_OK : E_FAIL;
}

CWString GetMonikerDisplayName(const CMediaMonikerPtr& spMoniker)
{
    return spMoniker ? spMoniker->GetDisplayName() : CWString();
}

CWString GetDeviceName(const CMediaMonikerPtr& spMoniker)
{
    CWString strPath;
    return GetDeviceNameAndPath(spMoniker, strPath);
}

// Returns an empty name when there is no moniker, property bag or "FriendlyName". strPath changes
// only when a "DevicePath" is read, so a caller that reuses the variable must empty it first.
CWString GetDeviceNameAndPath(const CMediaMonikerPtr& spMoniker, CWString& strPath)
{
    CLogScope scope(eLogPlayback, u"GetDeviceName");
    if (!spMoniker || !spMoniker->HasPropertyBag()) {
        scope.Log(u"BindToStorage failed. hr=0x%x", static_cast<unsigned>(E_FAIL));
        return CWString();
    }
    CWString strName;
    if (!spMoniker->ReadProperty(u"FriendlyName", strName)) {
        scope.Log(u"Failed to read FriendlyName or Description from PropertyBag. hr=0x%x",
                  static_cast<unsigned>(E_FAIL));
        return CWString();
    }
    CWString strDevicePath;
    if (spMoniker->ReadProperty(u"DevicePath", strDevicePath))
        strPath = strDevicePath;
    return strName;
}

HRESULT AddFilterByClsid(const CWString& strFactory, CMediaGraph* pGraph, const CWString& strName, CWString* pstrFilter)
{
    if (!pGraph)
        return E_POINTER;
    return pGraph->AddFilter(strFactory, strName, pstrFilter);
}

HRESULT AddFilterFromMoniker(CMediaGraph* pGraph, const CMediaMonikerPtr& spMoniker, CWString* pstrFilter)
{
    if (!pGraph || !spMoniker)
        return E_POINTER;
    // The name offered to the graph is the moniker's "FriendlyName", which is empty when it cannot
    // be read.
    return pGraph->AddFilterFromMoniker(*spMoniker, GetDeviceName(spMoniker), pstrFilter);
}

// The first filter made by the factory wins. pstrFilter may be null for a plain presence test, and
// it is left unchanged when nothing matches.
HRESULT FindFilterByClsid(CMediaGraph* pGraph, const CWString& strFactory, CWString* pstrFilter)
{
    if (!pGraph)
        return E_POINTER;
    for (const auto& strFilter : pGraph->GetFilterNames()) {
        if (pGraph->GetFilterFactory(strFilter) == strFactory) {
            if (pstrFilter)
                *pstrFilter = strFilter;
            return S_OK;
        }
    }
    return E_NOINTERFACE;
}

HRESULT RenderOutputPins(CMediaGraph* pGraph, const CWString& strFilter)
{
    if (!pGraph)
        return E_POINTER;
    return pGraph->RenderOutputPins(strFilter);
}

// Replaces the contents of aFilters; a null graph and a graph without filters both give false and
// an empty list.
bool GetGraphFilters(std::vector<CWString>& aFilters, CMediaGraph* pGraph)
{
    aFilters = pGraph ? pGraph->GetFilterNames() : std::vector<CWString>();
    return !aFilters.empty();
}

HRESULT RemoveAllFilters(CMediaGraph* pGraph)
{
    if (!pGraph)
        return E_POINTER;
    HRESULT hr = S_OK;
    // Removing one filter can take another with it, so each name is checked again before its turn;
    // one already gone is not counted as a failure. After a failure the loop goes on, and E_FAIL
    // is returned at the end.
    for (const auto& strFilter : pGraph->GetFilterNames()) {
        // A reader goes with the filter it feeds.
        if (pGraph->HasFilter(strFilter) && FAILED(pGraph->RemoveFilter(strFilter)))
            hr = E_FAIL;
    }
    return hr;
}

HRESULT RemoveUnconnectedFilters(CMediaGraph* pGraph)
{
    if (!pGraph)
        return E_POINTER;
    for (const auto& strFilter : pGraph->GetFilterNames()) {
        // The connection is tested at each filter's turn, not once for all beforehand. A failed
        // removal is not reported: the result is S_OK for every graph that is not null.
        if (pGraph->HasFilter(strFilter) && !pGraph->IsFilterConnected(strFilter))
            pGraph->RemoveFilter(strFilter);
    }
    return S_OK;
}

bool IsFilterConnected(CMediaGraph* pGraph, const CWString& strFilter)
{
    return pGraph && pGraph->IsFilterConnected(strFilter);
}

HRESULT ReplaceAudioRenderer(CMediaGraph* pGraph)
{
    if (!pGraph)
        return E_POINTER;
    return pGraph->ReplaceAudioRenderer();
}

// Returns a failure code even when all went well: the loop ends only when ReplaceAudioRenderer
// fails, and kMediaErrorNotFound is the normal end. Callers must compare with that code and not
// use SUCCEEDED.
HRESULT MuteGraphAudio(CMediaGraph* pGraph)
{
    if (!pGraph)
        return E_POINTER;
    pGraph->SetAudioMuted(true);
    HRESULT hr = S_OK;
    while (SUCCEEDED(hr = ReplaceAudioRenderer(pGraph))) {
    }
    // Any other error stopped the replacing early, so the volume is turned down as well.
    if (hr != kMediaErrorNotFound)
        pGraph->SetVolume(-9900);
    return hr;
}

bool CanCreateFilter(const CWString& strFactory)
{
    return MediaFactoryExists(strFactory);
}

// Takes the extension without a dot. CDShowZoneFilters::LoadFrom uses the answer to decide whether
// the audio renderer is read and which renderer counts as a choice; an unlisted type such as "avi"
// goes by the video renderer.
bool IsAudioFileType(const CWString& strFileType)
{
    static constexpr const char16_t* kTypes[] = {u"mka", u"wav", u"mpa", u"midi", u"mid", u"wma", u"m4a",  u"aac",
                                                 u"wv",  u"ra",  u"ram", u"ac3",  u"dts", u"aif", u"aifc", u"aiff"};
    for (const char16_t* pszType : kTypes) {
        if (strFileType == pszType)
            return true;
    }
    return false;
}
