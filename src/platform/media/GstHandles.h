#pragma once
// Owners of GStreamer objects, for the media layer and the modules that play or inspect media.
// For .cpp files only: this header pulls in <gst/gst.h>.

// Our Windows names first: GLib's TRUE and FALSE macros would spoil their definitions.
#include "platform/base/WinTypes.h"
#include "platform/gdi/GObjectHandles.h"

#include <gst/gst.h>

#include <memory>

// Elements, bins, pipelines, buses and pads: GstObjects.
struct CGstObjectUnref {
    void operator()(gpointer p) const { gst_object_unref(p); }
};
template <typename T>
using CGstObjectPtr = std::unique_ptr<T, CGstObjectUnref>;
using CGstElementPtr = CGstObjectPtr<GstElement>;
using CGstBusPtr = CGstObjectPtr<GstBus>;

// A pipeline is brought down to the NULL state before its reference goes, as GStreamer asks
// of an element that may be running.
struct CGstPipelineStop {
    void operator()(GstElement* p) const
    {
        gst_element_set_state(p, GST_STATE_NULL);
        gst_object_unref(p);
    }
};
using CGstPipelinePtr = std::unique_ptr<GstElement, CGstPipelineStop>;

// The pipeline a gst-launch description makes; null when the description has an error, also
// one GStreamer could partly recover from.
inline CGstPipelinePtr LaunchGstPipeline(const char* pszDescription)
{
    GError* pError = nullptr;
    CGstPipelinePtr spPipeline(gst_parse_launch(pszDescription, &pError));
    if (!pError)
        return spPipeline;
    g_error_free(pError);
    return nullptr;
}

struct CGstMessageUnref {
    void operator()(GstMessage* p) const { gst_message_unref(p); }
};
using CGstMessagePtr = std::unique_ptr<GstMessage, CGstMessageUnref>;

struct CGstCapsUnref {
    void operator()(GstCaps* p) const { gst_caps_unref(p); }
};
using CGstCapsPtr = std::unique_ptr<GstCaps, CGstCapsUnref>;

struct CGstSampleUnref {
    void operator()(GstSample* p) const { gst_sample_unref(p); }
};
using CGstSamplePtr = std::unique_ptr<GstSample, CGstSampleUnref>;

using CGstPadPtr = CGstObjectPtr<GstPad>;

struct CGstTagListUnref {
    void operator()(GstTagList* p) const { gst_tag_list_unref(p); }
};
using CGstTagListPtr = std::unique_ptr<GstTagList, CGstTagListUnref>;
