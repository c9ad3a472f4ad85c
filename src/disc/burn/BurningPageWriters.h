#pragma once
// The Burning options page's view of the writer drives: the drive list of the burning area.
// InstallBurningPageWriters gives the page its maker, which lists the page in Options.
// Thread: the UI thread.

#include <memory>

class IOptionsWriterList;

// The drive list as the page's writer list (read from the stored drives and preferences).
std::unique_ptr<IOptionsWriterList> MakeBurningPageWriters();
void InstallBurningPageWriters();
