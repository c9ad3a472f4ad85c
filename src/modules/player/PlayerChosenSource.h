#pragma once
// The source element a zone chose for a file type. Playbin makes the source from the address
// alone (the highest-ranked element for its scheme), so a chosen element reaches it through an
// address of our own scheme, "halvora-source:FACTORY:URI": that makes a bin holding an element of
// FACTORY that reads URI, and whose one output is that element's.
// For .cpp files only: this header pulls in <gst/gst.h>.

#include "platform/media/GstHandles.h"

#include <optional>
#include <string>

// Registers the bin's element; once, after GStreamer has started.
void RegisterChosenSource();

// Whether the factory makes source elements (it reads addresses).
bool IsSourceFactory(const std::string& strFactory);

// The address that plays the local file's URI through an element of the factory; none when the
// factory is unknown or cannot read the file (neither takes its scheme nor is a file source with
// a "location" for its path),
// and for any address but a local file's, whose sources the scheme decides.
std::optional<std::string> MakeChosenSourceUri(const std::string& strFactory, const std::string& strUri);

// The factory of the element that reads for a source playbin made: the chosen one for ours.
std::string GetSourceFactoryName(GstElement* pSource);
