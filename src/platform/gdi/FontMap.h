#pragma once
// Maps the faces programs ask for to families installed here: a face that is installed
// is used as it is; the Windows interface faces go to metric-compatible or close stand-ins
// (Liberation for Arial, Times New Roman and Courier New; DejaVu Sans for Tahoma and
// Verdana); anything else to fontconfig's default sans-serif family.
// Thread: any (the installed families are cached under a lock).

#include <string>
#include <string_view>

// The installed family (UTF-8) that stands in for strFace (matched without case).
std::string MapFaceToFamily(std::u16string_view strFace);
// Forgets the cached families after fonts were added to or removed from fontconfig.
void RefreshInstalledFamilies();
