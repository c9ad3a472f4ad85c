/*
 * Keeps named secrets either in the desktop's secret service or in one private file per name.
 * LoadSecret and StoreSecret first ask GetLibSecret for the service's functions; when it returns
 * null, or the service reports an error, they go on to the file helpers. An empty secret stands
 * for "none" throughout: loading returns it when nothing is found, and storing it removes the
 * entry. The only shared state is the function table, which is filled once and not changed
 * afterwards.
 */
#include "system/secrets/SecretStore.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system/folders/Folders.h"

namespace {

// ---- libsecret, declared here as its stable C interface so the program needs no build package.
struct SSecretSchemaAttribute {
    const char* pszName;
    int nType; // 0: string
};
// The library reads this struct directly, so the order, types and array sizes of the fields have
// to stay as its interface lays them out.
struct SSecretSchema {
    const char* pszName;
    int nFlags;
    SSecretSchemaAttribute aAttributes[32];
    int nReserved;
    void* apReserved[7];
};
using FStore = int (*)(const SSecretSchema*, const char*, const char*, const char*, void*, void**, ...);
using FLookup = char* (*)(const SSecretSchema*, void*, void**, ...);
using FClear = int (*)(const SSecretSchema*, void*, void**, ...);
using FFree = void (*)(char*);
using FErrorFree = void (*)(void*);

// The null name ends the attribute list. Secrets are found again by this schema and the "name"
// attribute, so changing either would make stored entries unreachable.
const SSecretSchema kSchema = {"org.halvora.Credential", 0, {{"name", 0}, {nullptr, 0}}, 0, {}};

struct SLibSecret {
    FStore fnStore = nullptr;
    FLookup fnLookup = nullptr;
    FClear fnClear = nullptr;
    FFree fnFree = nullptr;
    FErrorFree fnErrorFree = nullptr;
    bool IsUsable() const { return fnStore && fnLookup && fnClear && fnFree && fnErrorFree; }
};

// The service only where a desktop session announces its bus and no private home is in use.
const SLibSecret* GetLibSecret()
{
    // Runs once, on the first call, and thread-safely as a local static; later changes to the two
    // environment variables have no effect.
    static const SLibSecret s_library = [] {
        SLibSecret library;
        const char* pszBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        const char* pszHome = std::getenv("HALVORA_HOME");
        if (!pszBus || !*pszBus || (pszHome && *pszHome))
            return library;
        // The handle is not closed on purpose of lifetime: the function pointers below are valid
        // only while the library stays loaded.
        void* hLibrary = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!hLibrary)
            return library;
        library.fnStore = reinterpret_cast<FStore>(dlsym(hLibrary, "secret_password_store_sync"));
        library.fnLookup = reinterpret_cast<FLookup>(dlsym(hLibrary, "secret_password_lookup_sync"));
        library.fnClear = reinterpret_cast<FClear>(dlsym(hLibrary, "secret_password_clear_sync"));
        library.fnFree = reinterpret_cast<FFree>(dlsym(hLibrary, "secret_password_free"));
        // This one belongs to GLib; dlsym also searches the libraries that the opened one depends
        // on.
        library.fnErrorFree = reinterpret_cast<FErrorFree>(dlsym(hLibrary, "g_error_free"));
        return library;
    }();
    // One missing symbol makes the whole table unusable, so callers need not test single pointers.
    return s_library.IsUsable() ? &s_library : nullptr;
}

// ---- The file fallback
std::string SecretFolder()
{
    return GetSettingsFolder().ToUtf8() + "Secrets/";
}

// Names become file names of letters, digits and "-" alone, so no name leaves the folder.
std::string SecretFileName(const CWString& strName)
{
    std::string strFile;
    // The bytes are taken as unsigned because isalnum is undefined for negative values. "a/b.c"
    // becomes "a-b-c"; an empty name becomes "-", as the path would otherwise be the folder
    // itself.
    for (const unsigned char ch : strName.ToUtf8())
        strFile += std::isalnum(ch) ? static_cast<char>(ch) : '-';
    return SecretFolder() + (strFile.empty() ? std::string("-") : strFile);
}

bool WriteSecretFile(const std::string& strPath, const std::string& strSecret)
{
    // mkdir fails harmlessly when the folder exists; the chmod after it then narrows the rights of
    // a folder that was already there.
    const std::string strFolder = SecretFolder();
    (void)mkdir(strFolder.c_str(), 0700);
    (void)chmod(strFolder.c_str(), 0700);
    // The text goes to a second file that is renamed over the real one, so a reader meets the old
    // secret or the new one, and a failed write leaves the old one in place.
    const std::string strTemp = strPath + ".new";
    // O_TRUNC empties a leftover ".new" file, and O_NOFOLLOW makes the open fail if the last part
    // of the path is a symbolic link.
    const int nFd = open(strTemp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (nFd < 0)
        return false;
    // A short write counts as failure. close is checked as well, since some file systems report a
    // write error only there.
    const bool bWritten = write(nFd, strSecret.data(), strSecret.size()) == static_cast<ssize_t>(strSecret.size());
    const bool bClosed = close(nFd) == 0;
    if (!bWritten || !bClosed || rename(strTemp.c_str(), strPath.c_str()) != 0) {
        (void)unlink(strTemp.c_str());
        return false;
    }
    return true;
}

std::string ReadSecretFile(const std::string& strPath)
{
    const int nFd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // A file that cannot be opened gives the same empty result as a secret that was never stored.
    if (nFd < 0)
        return std::string();
    std::string strSecret;
    char aBuffer[4096];
    ssize_t nRead = 0;
    while ((nRead = read(nFd, aBuffer, sizeof(aBuffer))) > 0)
        strSecret.append(aBuffer, static_cast<size_t>(nRead));
    (void)close(nFd);
    return strSecret;
}

} // namespace

CWString LoadSecret(const CWString& strName)
{
    const std::string strKey = strName.ToUtf8();
    if (const SLibSecret* pLibrary = GetLibSecret()) {
        void* pError = nullptr;
        // The trailing arguments are attribute name and value pairs ended by a null pointer. The
        // call is synchronous and has no cancel object, so it blocks until the service answers.
        char* pszSecret = pLibrary->fnLookup(&kSchema, nullptr, &pError, "name", strKey.c_str(), nullptr);
        if (pError)
            pLibrary->fnErrorFree(pError);
        // Without an error the answer is final, and a null result means that no such secret
        // exists; only an error leads on to the file.
        if (!pError) {
            CWString strSecret = pszSecret ? CWString::FromUtf8(pszSecret) : CWString();
            // The string belongs to the library and has to go back through its own free function,
            // after the copy was made.
            if (pszSecret)
                pLibrary->fnFree(pszSecret);
            return strSecret;
        }
    }
    return CWString::FromUtf8(ReadSecretFile(SecretFileName(strName)));
}

bool StoreSecret(const CWString& strName, const CWString& strSecret)
{
    const std::string strKey = strName.ToUtf8();
    if (const SLibSecret* pLibrary = GetLibSecret()) {
        void* pError = nullptr;
        const std::string strLabel = "Halvora: " + strKey;
        const std::string strValue = strSecret.ToUtf8();
        // Clearing returns false also when there was nothing to remove, so its success is judged
        // by the missing error alone; storing is judged by its return value as well.
        const int bDone = strSecret.IsEmpty()
                              ? (pLibrary->fnClear(&kSchema, nullptr, &pError, "name", strKey.c_str(), nullptr),
                                 !pError)
                              : pLibrary->fnStore(&kSchema, "default", strLabel.c_str(), strValue.c_str(), nullptr,
                                                  &pError, "name", strKey.c_str(), nullptr);
        if (pError)
            pLibrary->fnErrorFree(pError);
        if (bDone && !pError)
            return true;
    }
    const std::string strPath = SecretFileName(strName);
    // A file that is already absent counts as removed.
    if (strSecret.IsEmpty())
        return unlink(strPath.c_str()) == 0 || errno == ENOENT;
    return WriteSecretFile(strPath, strSecret.ToUtf8());
}
