/*
 * Checks a data layout file by file in list order and stops at the first refusal, its reason left
 * in strError. A file's disc path is checked before its size, so a bad name is reported first.
 * When every file passes, strError keeps its old text.
 */
#include <sys/stat.h>

#include "platform/disc/CdWriter.h"

namespace {

std::string Refusal(const SDataDiscFile& file, const std::string& strWhy)
{
    return "The file " + file.strSource + " cannot go on the disc as \"" + file.strDiscPath + "\": " + strWhy;
}

bool CheckNames(const SDataDiscFile& file, std::string& strError)
{
    size_t nStart = 0;
    for (;;) {
        const size_t nEnd = file.strDiscPath.find('/', nStart);
        const std::string strPart = file.strDiscPath.substr(nStart, nEnd == std::string::npos ? nEnd : nEnd - nStart);
        // A leading, trailing or doubled '/' gives an empty part, as does an empty path;
        // "Music//a.mp3" splits into "Music", "" and is refused there.
        if (strPart.empty() || strPart == "." || strPart == "..") {
            strError = Refusal(file, "the path has an empty, \".\" or \"..\" part.");
            return false;
        }
        // size() counts bytes, not letters: 128 two-byte letters make 256 and are refused.
        if (strPart.size() > static_cast<size_t>(kRockRidgeNameBytes)) {
            strError = Refusal(file, "the name \"" + strPart + "\" is " + std::to_string(strPart.size()) +
                                         " bytes long and Rock Ridge names take at most " +
                                         std::to_string(kRockRidgeNameBytes) + ".");
            return false;
        }
        if (nEnd == std::string::npos)
            return true;
        nStart = nEnd + 1;
    }
}

} // namespace

bool CheckDataDiscLayout(const std::vector<SDataDiscFile>& aFiles, int nISOLevel, std::string& strError)
{
    // The layout writes levels 1 to 3 as asked and ISO 9660:1999 over level 3.
    const int nLevel = nISOLevel >= 1 && nISOLevel <= 3 ? nISOLevel : 3;
    for (const SDataDiscFile& file : aFiles) {
        if (!CheckNames(file, strError))
            return false;
        struct stat info = {};
        // Levels outside 1 to 3 became 3 above, so they skip this too. Exactly 4 GiB is refused; a
        // source stat fails on is not refused here.
        if (nLevel < 3 && ::stat(file.strSource.c_str(), &info) == 0 && info.st_size >= kIsoSmallFileLimit) {
            strError = "The file " + file.strSource + " is 4 GiB or larger: ISO level " + std::to_string(nLevel) +
                       " cannot hold it. ISO level 3 takes it; choose it in the burning options.";
            return false;
        }
    }
    return true;
}
