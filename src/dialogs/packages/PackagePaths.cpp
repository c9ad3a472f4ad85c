/*
 * Answers questions about paths and files for package installation: whether a path stays inside a
 * folder, what an INI description says, whether a file has an expected SHA-256. Text paths become
 * filesystem paths through PathOf, and the containment test resolves both of its sides before
 * comparing them. No state is kept between calls, so the functions depend on no call order.
 */
#include "dialogs/packages/PackagePaths.h"

#include <openssl/evp.h>

#include <array>
#include <fstream>
#include <vector>

#include "system/files/TextFile.h"

namespace fs = std::filesystem;

namespace {

constexpr int kIniValueLimit = 511;

// weakly_canonical resolves links in the part of the path that exists and normalizes the rest, so
// a file not yet created can be checked too. If it fails, the path is normalized as text alone.
fs::path ResolvedPath(const CWString& strPath)
{
    std::error_code error;
    fs::path path = fs::weakly_canonical(PathOf(strPath), error);
    if (error)
        path = PathOf(strPath).lexically_normal();
    return path;
}

} // namespace

fs::path PathOf(const CWString& strPath)
{
    return fs::path(strPath.ToUtf8());
}

bool IsInsideFolder(const CWString& strPath, const CWString& strFolder)
{
    if (strPath.IsEmpty() || strFolder.IsEmpty())
        return false;
    const fs::path path = ResolvedPath(strPath);
    const fs::path folder = ResolvedPath(strFolder);
    auto itPath = path.begin();
    // Whole components are compared, so "/a/bc/x" is not inside "/a/b": "bc" differs from "b",
    // although the text has the same beginning.
    for (auto itFolder = folder.begin(); itFolder != folder.end(); ++itFolder) {
        if (itFolder->empty())
            continue; // the trailing separator
        if (itPath == path.end() || *itPath != *itFolder)
            return false;
        ++itPath;
    }
    // The folder's components are used up here. Another non-empty one puts the path below the
    // folder; none means it is the folder itself.
    for (; itPath != path.end(); ++itPath)
        if (!itPath->empty())
            return true;
    return false;
}

bool IsContainedName(const CWString& strName)
{
    // On Linux a backslash is an ordinary file name character, so without this step "..\x" would
    // be a single part and pass the ".." test.
    CWString strSlashes = strName;
    (void)strSlashes.Replace(u"\\", u"/");
    const fs::path path = PathOf(strSlashes);
    if (strSlashes.IsEmpty() || path.is_absolute())
        return false;
    for (const fs::path& part : path)
        if (part == "..")
            return false;
    return true;
}

bool FlattenFolder(const CWString& strFolder)
{
    const fs::path folder = PathOf(strFolder);
    std::error_code error;
    // Both lists are filled before anything moves, because changing a tree while iterating over it
    // may skip or repeat entries.
    std::vector<fs::path> aFiles;
    std::vector<fs::path> aFolders;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_directory(error) && !entry.is_symlink(error))
            aFolders.push_back(entry.path());
    }
    for (const fs::path& sub : aFolders)
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sub, error))
            if (entry.is_regular_file(error) && !entry.is_symlink(error))
                aFiles.push_back(entry.path());
    for (const fs::path& file : aFiles) {
        fs::rename(file, folder / file.filename(), error);
        if (error)
            return false;
    }
    for (const fs::path& sub : aFolders)
        fs::remove_all(sub, error);
    return true;
}

bool DeleteFileAtPath(const CWString& strPath)
{
    std::error_code error;
    fs::remove(PathOf(strPath), error);
    return !error;
}

CWString ReadDescriptionIniValue(const CWString& strFile, const CWString& strSection, const CWString& strKey)
{
    CWString strText;
    if (strFile.IsEmpty() || !LoadTextFromFileOrUrl(strFile, strText))
        return {};
    bool bInSection = false;
    int nStart = 0;
    // A last line without a newline is read too: for "a=1", nEnd is 3 and nStart becomes 4, which
    // ends the loop.
    while (nStart <= strText.GetLength()) {
        int nEnd = strText.Find(u'\n', nStart);
        if (nEnd < 0)
            nEnd = strText.GetLength();
        CWString strLine = strText.Mid(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        strLine.Trim();
        if (strLine.StartsWith(u"[", ECase::Sensitive)) {
            const int nClose = strLine.Find(u']');
            CWString strName = nClose > 0 ? strLine.Mid(1, nClose - 1) : CWString();
            strName.Trim();
            bInSection = strName.CompareNoCase(strSection.View()) == 0;
            continue;
        }
        const int nEquals = strLine.Find(u'=');
        if (!bInSection || nEquals <= 0)
            continue;
        CWString strName = strLine.Left(nEquals);
        strName.Trim();
        if (strName.CompareNoCase(strKey.View()) != 0)
            continue;
        // The split is at the first "=", so "Url=a=b" yields "a=b". The first matching key wins.
        CWString strValue = strLine.MidFrom(nEquals + 1);
        strValue.Trim();
        return strValue.Left(kIniValueLimit);
    }
    return {};
}

std::string GetFileSha256(const CWString& strPath)
{
    std::ifstream file(PathOf(strPath), std::ios::binary);
    if (!file)
        return {};
    EVP_MD_CTX* pContext = EVP_MD_CTX_new();
    if (!pContext)
        return {};
    (void)EVP_DigestInit_ex(pContext, EVP_sha256(), nullptr);
    std::array<char, 65536> buffer{};
    // A short last read puts the stream in a failed state, but gcount still tells what arrived:
    // 70000 bytes are hashed as 65536 and then 4464.
    while (file.read(buffer.data(), buffer.size()) || file.gcount() > 0)
        (void)EVP_DigestUpdate(pContext, buffer.data(), static_cast<size_t>(file.gcount()));
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int nLength = 0;
    (void)EVP_DigestFinal_ex(pContext, digest.data(), &nLength);
    EVP_MD_CTX_free(pContext);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string strHex;
    for (unsigned int i = 0; i < nLength; ++i) {
        strHex += kHex[digest[i] >> 4];
        strHex += kHex[digest[i] & 15];
    }
    return strHex;
}

bool IsFileSha256(const CWString& strPath, const CWString& strExpected)
{
    CWString strHex = strExpected;
    strHex.Trim();
    strHex.MakeLower();
    // The length test also keeps an empty expected text from equalling the empty result for an
    // unreadable file.
    return strHex.GetLength() == 64 && strHex.ToUtf8() == GetFileSha256(strPath);
}
