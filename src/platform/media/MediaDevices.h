#pragma once
// Devices and filters of the media layer, found the way DirectShow's enumerators find theirs:
// - device categories come from GStreamer's device monitor, by device class;
// - effect categories and transform filters come from the GStreamer registry, by factory
//   class, in the registry's order (rank, then name).
// IMediaDeviceSource is the seam: the lists enumerate through one, and tests give their own
// with fixed devices.
// Thread: the system source may be used from any thread; it asks GStreamer anew on each call.

#include <vector>

#include "core/WString.h"
#include "platform/media/MediaMoniker.h"

// Categories (GStreamer device classes and factory classes).
inline constexpr const char16_t* kMediaAudioOutputCategory = u"Audio/Sink";
inline constexpr const char16_t* kMediaAudioInputCategory = u"Audio/Source";
inline constexpr const char16_t* kMediaVideoInputCategory = u"Video/Source";
inline constexpr const char16_t* kMediaAudioEffectCategory = u"Filter/Effect/Audio";
inline constexpr const char16_t* kMediaVideoEffectCategory = u"Filter/Effect/Video";

class IMediaDeviceSource {
public:
    virtual ~IMediaDeviceSource() = default;
    // The devices (device classes) or filters (factory classes) of a category in the
    // system's order; an unknown category has none.
    virtual std::vector<CMediaMonikerPtr> EnumCategory(const CWString& strCategory) = 0;
    // Filters that take audio, a byte stream or (unless audio only) video and give an output:
    // decoders, demuxers, parsers, converters and effects, each with its "FriendlyName".
    virtual std::vector<CMediaMonikerPtr> EnumTransformFilters(bool bAudioOnly) = 0;
};

// The source over GStreamer; initialises GStreamer on first use.
IMediaDeviceSource& GetSystemMediaDeviceSource();

// The source filters: elements that read a file or an address given to them (a "Source" that
// takes a URI), by rank and then name, each with its "FriendlyName". Device sources and
// generators, which read nothing given to them, are not among them.
std::vector<CMediaMonikerPtr> EnumMediaSourceFilters();

// Initialises GStreamer once for the process; false when it cannot start.
bool EnsureMediaInitialized();
// True when the registry holds an element factory of this name.
bool MediaFactoryExists(const CWString& strFactory);
// The factory's long name ("Ogg demuxer"); empty when there is no such factory.
CWString GetMediaFactoryLongName(const CWString& strFactory);
