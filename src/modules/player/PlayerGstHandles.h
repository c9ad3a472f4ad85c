#pragma once
// Owners of the player module's GStreamer objects, and the builders of its output and filter
// elements. For .cpp files only: this header pulls in <gst/gst.h>.

// Our Windows names first: GLib's TRUE and FALSE macros would spoil their definitions.
#include "system/modules/IPlaybackEngine.h"

#include <gst/gst.h>

#include <memory>

struct CGstObjectUnref {
    void operator()(gpointer p) const { gst_object_unref(p); }
};
using CGstElementRef = std::unique_ptr<GstElement, CGstObjectUnref>;
using CGstPadRef = std::unique_ptr<GstPad, CGstObjectUnref>;

struct CGstTagListUnref {
    void operator()(GstTagList* p) const { gst_tag_list_unref(p); }
};
using CGstTagListRef = std::unique_ptr<GstTagList, CGstTagListUnref>;

struct CGstCapsUnref {
    void operator()(GstCaps* p) const { gst_caps_unref(p); }
};
using CGstCapsRef = std::unique_ptr<GstCaps, CGstCapsUnref>;

struct CGlibFree {
    void operator()(gpointer p) const { g_free(p); }
};
using CGlibString = std::unique_ptr<gchar, CGlibFree>;

// True when a desktop sound server (PulseAudio or PipeWire) takes connections.
bool IsSoundServerRunning();

// The output's sink element, floating (playbin takes it): autoaudiosink, a fakesink, or a bin
// that writes a WAV file. Null when an element is missing.
GstElement* MakeAudioOutput(EEngineOutput eOutput, const CWString& strWavFile);

// The ReplayGain stage put in playbin's audio filter: a volume element named "gain" and a soft
// limiter named "limiter" (off until a gain above 0 dB has no peak to cap it), with converters
// that leave 16-bit samples bit-exact at unity gain. Floating; null when an element is missing.
GstElement* MakeReplayGainFilter();
