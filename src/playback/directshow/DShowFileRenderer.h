#pragma once
// CDShowFileRenderer: builds the source side of a media graph for one file. It picks the
// source by the file's type and the zone's filter choices (CDShowZoneFilters), adds the
// chosen transform filters, renders the source's outputs, and falls back through a fixed
// order of other sources when that fails; a failing source always leaves the graph before
// the next attempt.
//
// The named sources of the order are element factories (GetNamedFilterFactory); a name
// whose component has no counterpart here has no factory, so its attempt fails and the next
// one is tried.
// Thread: the graph's owner thread.

#include <memory>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "playback/directshow/DShowZoneFilters.h"
#include "system/files/FileName.h"

class CMediaGraph;

class CDShowFileRenderer {
public:
    CDShowFileRenderer(const CFileName& file, CMediaGraph* pGraph, int nZone);
    ~CDShowFileRenderer();
    CDShowFileRenderer(const CDShowFileRenderer&) = delete;
    CDShowFileRenderer& operator=(const CDShowFileRenderer&) = delete;

    HRESULT RenderFile();

    HRESULT LoadFileUsingSourceFilter(bool bPacked);
    // The zone's configured source; E_FAIL when none is configured.
    HRESULT LoadSourceFilter();
    // A named source: its factory (GetNamedFilterFactory) under the name.
    HRESULT LoadSourceFilterByClsid(const CWString& strFactory, const CWString& strName, bool bPacked);
    // S_FALSE when no transform filter is configured.
    HRESULT LoadTransformFilters();
    HRESULT AddDVDFilters();
    HRESULT AddFLVSourceOrSplitterIfNeeded();

    // The factory standing in for a named filter of the fallback order; empty when the
    // component has no counterpart here.
    static CWString GetNamedFilterFactory(const CWString& strName);

    CDShowZoneFilters& GetZoneFilters() { return *m_spZoneFilters; }
    const CWString& GetFileType() const { return m_strFileType; }
    const CWString& GetSourceFilter() const { return m_strSourceFilter; }

    bool m_bAllowFallbacks = true;
    bool m_bMuteAudio = false;

private:
    // Removes the source from the graph; the removal's result.
    HRESULT RemoveSource();
    // The named sources in order until one loads; S_OK when one did.
    HRESULT LoadFirstOf(std::initializer_list<const char16_t*> aNames);

    CFileName m_file;
    CWString m_strFileType;
    CMediaGraph* m_pGraph;
    bool m_bTransformFiltersAdded = false;
    CWString m_strSourceFilter; // empty when none is in the graph
    int m_nZone;
    std::unique_ptr<CDShowZoneFilters> m_spZoneFilters;
};
