#pragma once
// The small filter operations of the media graph code, over the media layer
// (platform/media): a filter is a named element of a CMediaGraph, a class identifier is an
// element factory name, a moniker is a CMediaMoniker.
// Thread: the graph's owner thread.

#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "platform/com/ComTypes.h"
#include "platform/media/MediaGraph.h"
#include "platform/media/MediaMoniker.h"

// ---- Video renderer choices (the zone filter settings and the file-type options)
inline constexpr int kVideoRendererAutomatic = 6;
// The available types 0-5 in ascending order. The Haali renderer (4) is a Windows component
// and never available here.
std::vector<int> GetAvailableVideoRenderers();
// The translated name; empty for other types.
CWString GetVideoRendererName(int nType);

// ---- Monikers
// E_POINTER for a null out pointer; E_FAIL when the text names no installed filter.
HRESULT GetMonikerFromDisplayName(const CWString& strDisplayName, CMediaMonikerPtr* pspMoniker);
// Empty for a null moniker.
CWString GetMonikerDisplayName(const CMediaMonikerPtr& spMoniker);
// The moniker's "FriendlyName"; empty (and logged) when its bag or the name cannot be read.
CWString GetDeviceName(const CMediaMonikerPtr& spMoniker);
// As GetDeviceName, with its "DevicePath" (when present) into strPath.
CWString GetDeviceNameAndPath(const CMediaMonikerPtr& spMoniker, CWString& strPath);

// ---- Filters of a graph
// Adds an element of the factory under the name; E_POINTER without a graph.
HRESULT AddFilterByClsid(const CWString& strFactory, CMediaGraph* pGraph, const CWString& strName,
                         CWString* pstrFilter = nullptr);
// Adds the moniker's filter under its device name; E_POINTER without graph or moniker.
HRESULT AddFilterFromMoniker(CMediaGraph* pGraph, const CMediaMonikerPtr& spMoniker, CWString* pstrFilter = nullptr);
// The first filter of the factory; E_NOINTERFACE when none.
HRESULT FindFilterByClsid(CMediaGraph* pGraph, const CWString& strFactory, CWString* pstrFilter);
// Renders the filter's unconnected outputs; S_FALSE when none needed rendering.
HRESULT RenderOutputPins(CMediaGraph* pGraph, const CWString& strFilter);
// All filters in the order added; true when there is at least one.
bool GetGraphFilters(std::vector<CWString>& aFilters, CMediaGraph* pGraph);
// E_FAIL when any removal failed.
HRESULT RemoveAllFilters(CMediaGraph* pGraph);
HRESULT RemoveUnconnectedFilters(CMediaGraph* pGraph);
bool IsFilterConnected(CMediaGraph* pGraph, const CWString& strFilter);
// Replaces one audio renderer by a null renderer; kMediaErrorNotFound when none is left.
HRESULT ReplaceAudioRenderer(CMediaGraph* pGraph);
// Replaces every audio renderer (and the ones rendering adds later); when that fails for
// another reason than none being left, turns the volume down to -9900.
HRESULT MuteGraphAudio(CMediaGraph* pGraph);
bool CanCreateFilter(const CWString& strFactory);

// ---- File types
// mka, wav, mpa, midi, mid, wma, m4a, aac, wv, ra, ram, ac3, dts, aif, aifc, aiff (exact).
bool IsAudioFileType(const CWString& strFileType);
