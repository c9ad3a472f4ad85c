/*
 * Builds zip archives in memory, hashes byte strings and writes the XML that describes or offers
 * an update, so tests need no package files of their own. The hashes link the pieces: that of the
 * archive's bytes goes into the description, and that of the description's text into the offer.
 * Arguments enter the XML unescaped, so they must hold no markup characters.
 */
#pragma once
// Packages made by the tests: zip archives built in memory and their SHA-256, and the update
// offer of a package description.

#include <openssl/evp.h>
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

using TPackageEntries = std::vector<std::pair<std::string, std::string>>;

inline std::string PackageZipBytes(const TPackageEntries& aEntries)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* pTarget = zip_source_buffer_create(nullptr, 0, 0, &error);
    // zip_close gives up the archive's hold on the source. This extra one keeps the buffer alive
    // for reading, and zip_source_free drops it at the end.
    zip_source_keep(pTarget);
    zip_t* pZip = zip_open_from_source(pTarget, ZIP_TRUNCATE, &error);
    for (const auto& [strName, strData] : aEntries) {
        // The last argument 0 leaves the data with aEntries, which must therefore last until
        // zip_close, where the entries are read and written.
        zip_source_t* pSource = zip_source_buffer(pZip, strData.data(), strData.size(), 0);
        (void)zip_file_add(pZip, strName.c_str(), pSource, ZIP_FL_ENC_RAW);
    }
    zip_close(pZip);
    zip_stat_t stat;
    zip_source_stat(pTarget, &stat);
    std::string strBytes(stat.size, '\0');
    zip_source_open(pTarget);
    zip_source_read(pTarget, strBytes.data(), stat.size);
    zip_source_close(pTarget);
    zip_source_free(pTarget);
    return strBytes;
}

inline std::string PackageSha256(const std::string& strBytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int nLength = 0;
    EVP_Digest(strBytes.data(), strBytes.size(), digest, &nLength, EVP_sha256(), nullptr);
    std::string strHex;
    for (unsigned int i = 0; i < nLength; ++i) {
        static constexpr char kHex[] = "0123456789abcdef";
        // High half first: the byte 0xA3 gives "a3".
        strHex += kHex[digest[i] >> 4];
        strHex += kHex[digest[i] & 15];
    }
    return strHex;
}

inline constexpr char kUpdatePackName[] = "Visualizer Pack";

// The offer of kUpdatePackName at that version whose description is at strUrl with the SHA-256 given.
inline std::string UpdateOffer(const std::string& strUrl, const std::string& strSha256, const char* pszVersion = "2.0")
{
    std::string strEntry = std::string("<Entry Name=\"") + kUpdatePackName + "\" Version=\"" + pszVersion +
                           "\" MinVersion=\"0.0.1\"";
    // An empty hash leaves the attribute out altogether, instead of offering an empty one.
    if (!strSha256.empty())
        strEntry += " SHA256=\"" + strSha256 + "\"";
    return "<ZNUpdateInfo version=\"1\"><Packages>" + strEntry + "><URL>" + strUrl +
           "</URL></Entry></Packages></ZNUpdateInfo>";
}

// A description of kUpdatePackName 2.0 that copies "vis.so" into the plug-in folder.
inline std::string UpdatePackDescription(const std::string& strPackageUrl, const std::string& strSha256)
{
    return std::string("<ZNPF version=\"2.0\"><Package><Name>") + kUpdatePackName + "</Name><URL>" + strPackageUrl +
           "</URL><Version>2.0</Version><Action>UNZIPDIR</Action><SHA256>" + strSha256 +
           "</SHA256></Package><Actions><FileEntry><File>vis.so</File><Action><Command>COPY_PLUGINDIR</Command>"
           "<Param/></Action></FileEntry></Actions></ZNPF>";
}
