#pragma once
// What the analysis and the conversion share of their GStreamer pipelines: a file source into
// decodebin whose audio stream (other streams are left unlinked) goes to the given element.
// For .cpp files only: this header pulls in <gst/gst.h>.

#include "platform/media/GstHandles.h"

// Adds filesrc and decodebin for the file to the pipeline; the decoded audio is linked to
// pAudioSink's sink pad when it appears. False when an element is missing.
bool AddAudioFileDecoder(GstBin* pBin, const char* pszPath, GstElement* pAudioSink);
