/*
 * Turns one file into a rendered graph by trying sources in stages until the outputs of one of
 * them render. RenderFile drives this: a first source chosen by type or zone configuration, the
 * transform filters, a second source by type, the graph's own rendering and, when fallbacks are
 * allowed, alternative sources. The stages share m_strSourceFilter, the name of the current
 * source, which is empty when there is none: the loading methods fill it, rendering uses it and
 * RemoveSource clears it. LoadSourceFilter and LoadSourceFilterByClsid call RemoveSource first, so
 * a new attempt starts without the previous source.
 */
#include "playback/directshow/DShowFileRenderer.h"

#include "platform/base/ThreadId.h"
#include "platform/media/MediaGraph.h"
#include "playback/directshow/FilterOperations.h"
#include "system/files/PathText.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"

namespace {

// The program's own TS reader and DVD source, and the other makers' filters of the order.
constexpr const char16_t* kFileRendererTsReader = u"Vantrel TS Reader Filter";
constexpr const char16_t* kFileRendererAsfReader = u"Windows Media Asf Reader";
constexpr const char16_t* kFileRendererUrlSource = u"Windows Media File Source URL";
constexpr const char16_t* kFileRendererDvdSource = u"VX DVD Source Filter";
constexpr const char16_t* kFileRendererMpeg2Demux = u"MPEG-2 Demultiplexer";
constexpr const char16_t* kFileRendererAudioDecoder = u"ffdshow Audio Decoder";
constexpr const char16_t* kFileRendererFlvSource = u"FLV Source";
constexpr const char16_t* kFileRendererFlvSplitter = u"FLV Splitter";
constexpr const char16_t* kFileRendererHaali = u"Haali Media Splitter";
constexpr const char16_t* kFileRendererMp4Source = u"MP4 Source";
constexpr const char16_t* kFileRendererDcBass = u"DC-Bass Source";
constexpr const char16_t* kFileRendererHaaliSimple = u"Haali Simple Media Splitter";
constexpr const char16_t* kFileRendererQuickTime = u"Muvee Technologies QT Src";

// Both pointers refer to string literals, so a row owns nothing.
struct SFileRendererNamedFilter {
    const char16_t* pszName;
    const char16_t* pszFactory; // empty: no counterpart
};

// Searched by exact name, so a name added to one of the attempt lists needs a row here too.
// Different names may share a factory: both FLV rows give flvdemux, so a search of the graph by
// factory cannot tell them apart.
constexpr SFileRendererNamedFilter kFileRendererNamedFilters[] = {
    {kFileRendererTsReader, u"tsdemux"},
    {kFileRendererAsfReader, u"asfdemux"},
    {kFileRendererUrlSource, u"urisourcebin"},
    {kFileRendererDvdSource, u""},
    {kFileRendererMpeg2Demux, u"mpegpsdemux"},
    {kFileRendererAudioDecoder, u"avdec_ac3"},
    {kFileRendererFlvSource, u"flvdemux"},
    {kFileRendererFlvSplitter, u"flvdemux"},
    {kFileRendererHaali, u"matroskademux"},
    {kFileRendererMp4Source, u"qtdemux"},
    {kFileRendererDcBass, u""},
    {kFileRendererHaaliSimple, u""},
    {kFileRendererQuickTime, u"qtdemux"},
};

// Linear search that stops at the first match. The case rule matters to the callers: "MP4" matches
// u"mp4" under Insensitive, while "WMV" does not match u"wmv" under Sensitive and so falls to the
// next branch of RenderFile.
bool FileRendererTypeIs(const CWString& strType, std::initializer_list<const char16_t*> aTypes, ECase eCase)
{
    for (const char16_t* pszType : aTypes) {
        if (eCase == ECase::Sensitive ? strType == pszType : strType.CompareNoCase(pszType) == 0)
            return true;
    }
    return false;
}

} // namespace

// The graph pointer is kept but not owned, so the graph must outlive this object. m_strFileType
// has to stay declared before m_spZoneFilters in the class, because members are initialised in
// declaration order and the zone filters are built from the type.
CDShowFileRenderer::CDShowFileRenderer(const CFileName& file, CMediaGraph* pGraph, int nZone)
    : m_file(file),
      m_strFileType(file.GetFileType()),
      m_pGraph(pGraph),
      m_nZone(nZone),
      m_spZoneFilters(std::make_unique<CDShowZoneFilters>(m_strFileType, nZone))
{
    m_spZoneFilters->Load();
}

CDShowFileRenderer::~CDShowFileRenderer() = default;

// Returns the factory of the first row with exactly this name, or an empty string for a name that
// is not in the table.
CWString CDShowFileRenderer::GetNamedFilterFactory(const CWString& strName)
{
    for (const auto& filter : kFileRendererNamedFilters) {
        if (strName == filter.pszName)
            return filter.pszFactory;
    }
    return CWString();
}

// Having no source counts as success, so callers can use this unconditionally before loading the
// next one.
HRESULT CDShowFileRenderer::RemoveSource()
{
    if (m_strSourceFilter.IsEmpty())
        return S_OK;
    const HRESULT hr = m_pGraph->RemoveFilter(m_strSourceFilter);
    // Cleared even when the removal failed, so no later step renders or removes under the old
    // name. The failure is reported only through the returned code.
    m_strSourceFilter.Empty();
    return hr;
}

// Second half of each load: the filter is already in the graph under m_strSourceFilter and now
// gets its file. If the load fails the filter is removed again, so a failed load leaves
// m_strSourceFilter empty.
HRESULT CDShowFileRenderer::LoadFileUsingSourceFilter(bool bPacked)
{
    CLogScope scope(eLogPlayback, u"CDShowFileRenderer::LoadFileUsingSourceFilter");
    // Only the DVD source is loaded with the packed name; the other callers pass false and get the
    // local path.
    const CWString strName = bPacked ? m_file.GetPackedName() : m_file.GetLocalPath();
    const HRESULT hr = m_strSourceFilter.IsEmpty() ? E_FAIL : m_pGraph->LoadFile(m_strSourceFilter, strName);
    scope.Log(u"Load returned 0x%x", static_cast<unsigned>(hr));
    if (FAILED(hr))
        RemoveSource();
    return hr;
}

// Adds the configured filter first and then loads the file into it, because the load addresses the
// filter by the name that adding it wrote to m_strSourceFilter.
HRESULT CDShowFileRenderer::LoadSourceFilter()
{
    CLogScope scope(eLogPlayback, u"CDShowFileRenderer::LoadSourceFilter");
    RemoveSource();
    if (!m_spZoneFilters->m_spSourceFilter)
        return E_FAIL;
    const HRESULT hr = AddFilterFromMoniker(m_pGraph, m_spZoneFilters->m_spSourceFilter, &m_strSourceFilter);
    if (FAILED(hr)) {
        // A non-empty name means a source is present, so whatever a failed add left here must not
        // survive.
        m_strSourceFilter.Empty();
        return hr;
    }
    scope.Log(u"Added the filter to graph");
    return LoadFileUsingSourceFilter(false);
}

// Same sequence as LoadSourceFilter, with the filter made from a factory instead of the zone's
// moniker. The name that counts afterwards is the one written to m_strSourceFilter.
HRESULT CDShowFileRenderer::LoadSourceFilterByClsid(const CWString& strFactory, const CWString& strName, bool bPacked)
{
    CLogScope scope(eLogPlayback, u"CDShowFileRenderer::LoadSourceFilter(2)");
    RemoveSource();
    const HRESULT hr = AddFilterByClsid(strFactory, m_pGraph, strName, &m_strSourceFilter);
    if (FAILED(hr)) {
        m_strSourceFilter.Empty();
        return hr;
    }
    scope.Log(u"Added the filter to graph");
    return LoadFileUsingSourceFilter(bPacked);
}

// Success here means that the source was added and accepted the file, not that its outputs render;
// the caller still has to do that. The separate error codes are dropped, and a total failure is
// reported as E_FAIL.
HRESULT CDShowFileRenderer::LoadFirstOf(std::initializer_list<const char16_t*> aNames)
{
    for (const char16_t* pszName : aNames) {
        if (SUCCEEDED(LoadSourceFilterByClsid(GetNamedFilterFactory(pszName), pszName, false)))
            return S_OK;
    }
    return E_FAIL;
}

// Tries every configured filter, so one that cannot be added does not stop the rest. The returned
// code is that of the last filter; m_bTransformFiltersAdded records whether at least one got in,
// and the FLV step relies on that flag.
HRESULT CDShowFileRenderer::LoadTransformFilters()
{
    CLogScope scope(eLogPlayback, u"CDShowFileRenderer::LoadTransformFilters");
    if (m_spZoneFilters->m_aTransformFilters.empty())
        return S_FALSE;
    HRESULT hr = S_FALSE;
    for (const auto& spMoniker : m_spZoneFilters->m_aTransformFilters) {
        scope.Log(u"Adding filter %s", GetDeviceName(spMoniker));
        hr = AddFilterFromMoniker(m_pGraph, spMoniker);
        if (SUCCEEDED(hr))
            m_bTransformFiltersAdded = true;
    }
    return hr;
}

// RenderFile calls this once the DVD source has loaded and before its outputs are rendered, so the
// demultiplexer and the audio decoder are already in the graph by then.
HRESULT CDShowFileRenderer::AddDVDFilters()
{
    const CWString strScope = CWString::FormatNew(u"0x%x CVideoConverter::AddDVDFilters", GetCurrentThreadId());
    CLogScope scope(eLogPlayback, strScope.GetString());
    if (!m_pGraph)
        return E_POINTER;
    HRESULT hr = AddFilterByClsid(GetNamedFilterFactory(kFileRendererMpeg2Demux), m_pGraph, kFileRendererMpeg2Demux);
    if (FAILED(hr)) {
        scope.Log(u"Failed to add mpeg-2 demultiplexerhr=0x%x", static_cast<unsigned>(hr));
        return hr;
    }
    hr = AddFilterByClsid(GetNamedFilterFactory(kFileRendererAudioDecoder), m_pGraph, kFileRendererAudioDecoder);
    if (FAILED(hr)) {
        scope.Log(u"Failed to add the ffdshow Audio Decoder filterhr=0x%x", static_cast<unsigned>(hr));
        return hr;
    }
    return S_OK;
}

// Supplies an FLV source only when nothing else has been set up. It depends on the steps before it
// in RenderFile, because it looks at the source and the transform flag they leave behind.
HRESULT CDShowFileRenderer::AddFLVSourceOrSplitterIfNeeded()
{
    const CWString strFactory = GetNamedFilterFactory(kFileRendererFlvSource);
    // S_FALSE means nothing was needed. The search passes no output pointer, since only the
    // presence of the filter matters.
    if (SUCCEEDED(FindFilterByClsid(m_pGraph, strFactory, nullptr)) || m_strSourceFilter.IsNotEmpty() ||
        m_bTransformFiltersAdded)
        return S_FALSE;
    if (FAILED(AddFilterByClsid(strFactory, m_pGraph, kFileRendererFlvSource, &m_strSourceFilter))) {
        m_strSourceFilter.Empty();
        return E_FAIL;
    }
    return LoadFileUsingSourceFilter(false);
}

HRESULT CDShowFileRenderer::RenderFile()
{
    CLogScope scope(eLogPlayback, u"CDShowFileRenderer::RenderFile");
    if (!m_pGraph)
        return E_POINTER;
    try {
        const CWString strPath = m_file.GetLocalPath();
        // Find gives the position of the match, so 0 or more marks an address and a negative
        // result a plain path.
        const bool bAddress = strPath.Find(u"://") >= 0;
        const CWString& strType = m_strFileType;
        HRESULT hr = S_OK;

        // First choice of source.
        if (FileRendererTypeIs(strType, {u"zaz", u"doz"}, ECase::Sensitive)) {
            // A failure here does not end the method. The code is only logged, and an empty
            // m_strSourceFilter tells the later steps that there is no source.
            hr = LoadSourceFilterByClsid(GetNamedFilterFactory(kFileRendererTsReader), kFileRendererTsReader, false);
            scope.Log(u"LoadSourceFilter returned 0x%x", static_cast<unsigned>(hr));
        } else if (FileRendererTypeIs(strType, {u"asf", u"wmv", u"wsx", u"wma"}, ECase::Sensitive)) {
            LoadSourceFilterByClsid(GetNamedFilterFactory(kFileRendererAsfReader), kFileRendererAsfReader, false);
        } else if (!bAddress) {
            // Addresses of other types skip this step, so the zone's configured source is used for
            // plain paths only.
            hr = LoadSourceFilter();
            scope.Log(u"LoadSourceFilter returned 0x%x", static_cast<unsigned>(hr));
        }
        // Runs whether or not a source was loaded, and before any outputs are rendered, so the
        // zone's filters are present in each attempt that follows.
        hr = LoadTransformFilters();
        scope.Log(u"LoadTransformFilters returned 0x%x", static_cast<unsigned>(hr));
        if (strType == u"flv") {
            hr = AddFLVSourceOrSplitterIfNeeded();
            scope.Log(u"AddFLVSourceOrSplitterIfNeeded retuned 0x%x", static_cast<unsigned>(hr));
        }
        if (m_strSourceFilter.IsNotEmpty()) {
            hr = RenderOutputPins(m_pGraph, m_strSourceFilter);
            if (SUCCEEDED(hr))
                return hr;
            // If the source cannot be taken out, the method gives up instead of adding another
            // source beside it.
            hr = RemoveSource();
            if (FAILED(hr))
                return hr;
        }

        // Second choice of source.
        const bool bMp4 = FileRendererTypeIs(strType, {u"m4a", u"mp4"}, ECase::Insensitive);
        bool bSecondLoaded = false;
        // An mp4 address takes this branch, a local mp4 goes to the named splitters below, and a
        // local mkv matches neither; unless it counts as a DVD name it loads nothing here and goes
        // on to the graph's own rendering.
        if (bAddress &&
            FileRendererTypeIs(strType, {u"m4a", u"mp4", u"ra", u"rm", u"ram", u"flv"}, ECase::Insensitive)) {
            bSecondLoaded = SUCCEEDED(
                LoadSourceFilterByClsid(GetNamedFilterFactory(kFileRendererUrlSource), kFileRendererUrlSource, false));
        } else if (!bMp4) {
            // The type, the file name or the pseudo type "dvd" is enough to select the DVD source.
            // Addresses whose type is not in the list above can also get here.
            if (FileRendererTypeIs(strType, {u"ifo", u"vob", u"bup"}, ECase::Insensitive) || IsDVDFilename(strPath) ||
                strType.CompareNoCase(u"dvd") == 0) {
                hr = LoadSourceFilterByClsid(GetNamedFilterFactory(kFileRendererDvdSource), kFileRendererDvdSource,
                                             true);
                scope.Log(u"LoadSourceFilter for ifo files returned 0x%x", static_cast<unsigned>(hr));
                if (SUCCEEDED(hr)) {
                    hr = AddDVDFilters();
                    scope.Log(u"AddDVDFilters returned 0x%x", static_cast<unsigned>(hr));
                    // The DVD source counts as loaded only when both helper filters were added
                    // too.
                    bSecondLoaded = SUCCEEDED(hr);
                }
            }
        } else if (strType.CompareNoCase(u"m4a") == 0) {
            bSecondLoaded = SUCCEEDED(LoadFirstOf(
                {kFileRendererHaali, kFileRendererMp4Source, kFileRendererDcBass, kFileRendererHaaliSimple}));
        } else {
            bSecondLoaded = SUCCEEDED(
                LoadFirstOf({kFileRendererHaali, kFileRendererMp4Source, kFileRendererHaaliSimple}));
        }
        if (bSecondLoaded && m_strSourceFilter.IsNotEmpty()) {
            hr = RenderOutputPins(m_pGraph, m_strSourceFilter);
            scope.Log(u"RenderOutputPins returned 0x%x", static_cast<unsigned>(hr));
            if (SUCCEEDED(hr))
                return hr;
            hr = RemoveSource();
            if (FAILED(hr))
                return hr;
        }

        // The graph's own rendering.
        hr = m_pGraph->RenderFile(strPath);
        // An abort is final: E_ABORT returns at once even when fallbacks are allowed, so a
        // cancelled render is not started again with another source.
        if (SUCCEEDED(hr) || !m_bAllowFallbacks || hr == E_ABORT)
            return hr;

        // Alternative sources.
        bool bLoaded = false;
        // Local m4a and mp4 files have already been through these three in the second choice, so
        // they go straight to the QuickTime source.
        if (!bMp4)
            bLoaded = SUCCEEDED(LoadFirstOf({kFileRendererMp4Source, kFileRendererHaali, kFileRendererHaaliSimple}));
        if (!bLoaded)
            bLoaded = SUCCEEDED(LoadFirstOf({kFileRendererQuickTime}));
        if (bLoaded) {
            hr = RenderOutputPins(m_pGraph, m_strSourceFilter);
            if (SUCCEEDED(hr))
                return hr;
            hr = RemoveSource();
            if (FAILED(hr))
                return hr;
        }
        // Last resort: no filter is named here, the graph gets just the path and a label for the
        // source it adds.
        hr = m_pGraph->AddSourceFilter(strPath, u"Alternative Source Filter", &m_strSourceFilter);
        if (FAILED(hr)) {
            m_strSourceFilter.Empty();
            return hr;
        }
        hr = RenderOutputPins(m_pGraph, m_strSourceFilter);
        // The last attempt's source goes too, so a failed render leaves no source behind.
        if (FAILED(hr))
            RemoveSource();
        return hr;
    } catch (...) {
        // Callers see an exception as an ordinary E_FAIL, so they need to check only the result.
        scope.Log(u"Unknown exception caught while trying to render a file");
        return E_FAIL;
    }
}
