#pragma once
// A stand-in for the podcasting engine, which comes later: one loaded feed, "Scripted Feed",
// whose episodes are the files of a folder, taken into the current library with the feed's
// "Feed URL" and an "Episode URL" each (the program's test hook HALVORA_SCRIPTED_PODCAST).
// Thread: the UI thread, once the library is open.

#include "core/WString.h"

inline constexpr char16_t kScriptedFeedUrl[] = u"https://podcasts.invalid/scripted.xml";
inline constexpr char16_t kScriptedFeedName[] = u"Scripted Feed";

// The number of episodes taken into the library.
int InstallScriptedPodcast(const CWString& strFolder);
