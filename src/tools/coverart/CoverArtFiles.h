#pragma once
// Small file helpers the cover-art tools share.
// Thread: any.

#include <filesystem>
#include <system_error>

#include "core/WString.h"

// The "Image File" value of a picture inside the media file's tags.
inline constexpr char16_t kImageFileInternal[] = u"INTERNAL";

// Deletes a file the tools made (a download, a picture taken out of tags); a missing file is
// no error.
inline void DeleteCoverArtTempFile(const CWString& strPath)
{
    std::error_code error;
    std::filesystem::remove(strPath.ToUtf8(), error);
}
