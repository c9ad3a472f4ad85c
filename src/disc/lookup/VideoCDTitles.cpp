/*
 * Finds the track files of a mounted Video CD and works out playing times from file sizes alone,
 * without opening a track. MPEGAV is tried first and MPEG2 only when it is missing; that one
 * choice then fixes the extension, the sector size and the header allowance for the whole listing.
 */
#include "disc/lookup/VideoCDTitles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/CharCase.h"

namespace fs = std::filesystem;

namespace {

constexpr int kVideoCDSectorsPerSecond = 75;
constexpr int64_t kVideoCDRawSectorBytes = 2352;
constexpr int64_t kVideoCDRiffHeaderBytes = 44;
constexpr int64_t kSuperVideoCDSectorBytes = 2324;

// The folder of the root named so in any case; empty when none.
fs::path FindSubfolderNoCase(const fs::path& root, const std::u16string& strName)
{
    // A root that cannot be opened gives an end iterator, so it counts as having no such folder.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(root, error))
        if (entry.is_directory(error) && EqualsNoCaseUnits(entry.path().filename().u16string(), strName))
            return entry.path();
    return fs::path();
}

} // namespace

bool IsVideoCDRoot(const CWString& strRoot)
{
    const fs::path root(strRoot.ToUtf8());
    return !FindSubfolderNoCase(root, u"MPEGAV").empty() || !FindSubfolderNoCase(root, u"MPEG2").empty();
}

std::vector<SVideoCDTitle> ListVideoCDTitles(const CWString& strRoot)
{
    const fs::path root(strRoot.ToUtf8());
    fs::path folder = FindSubfolderNoCase(root, u"MPEGAV");
    const bool bSuperVcd = folder.empty();
    if (bSuperVcd)
        folder = FindSubfolderNoCase(root, u"MPEG2");
    std::vector<fs::path> aFiles;
    std::error_code error;
    if (!folder.empty())
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            const std::u16string strExtension = entry.path().extension().u16string();
            if (entry.is_regular_file(error) && EqualsNoCaseUnits(strExtension, bSuperVcd ? u".MPG" : u".DAT"))
                aFiles.push_back(entry.path());
        }
    // Directory iteration promises no order, so the name order is made here.
    std::sort(aFiles.begin(), aFiles.end(), [](const fs::path& a, const fs::path& b) {
        return CompareNoCaseUnits(a.filename().u16string(), b.filename().u16string()) < 0;
    });
    std::vector<SVideoCDTitle> aTitles;
    for (const fs::path& file : aFiles) {
        const auto nSize = static_cast<int64_t>(fs::file_size(file, error));
        // file_size clears the code when it succeeds, so an error drops just this file.
        if (error)
            continue;
        const int64_t nBytesPerSecond = (bSuperVcd ? kSuperVideoCDSectorBytes : kVideoCDRawSectorBytes) *
                                        kVideoCDSectorsPerSecond;
        // A .DAT of 1,764,044 bytes loses 44 and divides by 176,400 (2,352 * 75) to give 10
        // seconds; fractions are dropped. The clamp keeps a file shorter than the header at 0.
        const int64_t nPayload = bSuperVcd ? nSize : std::max<int64_t>(0, nSize - kVideoCDRiffHeaderBytes);
        aTitles.push_back({CWString::FromUtf8(file.string()), static_cast<int>(nPayload / nBytesPerSecond)});
    }
    return aTitles;
}

CWString MakeVideoCDTitleName(const CWString& strRoot, const CWString& strVolumeName, int nTitle)
{
    // No separator is added, so strRoot must bring its '/': "/mnt/cd/", "DISC" and 2 give
    // "/mnt/cd/DISC.vcd;2".
    return CWString::FormatNew(u"%s%s.vcd;%d", strRoot, strVolumeName, nTitle);
}
