/*
 * Gives a test process private folders and a fixed set of environment variables, then checks that
 * fontconfig has loaded only the tests' fonts. The first process makes a session folder and puts
 * its path in the environment; a process that inherits the path reuses the folder and only repeats
 * the font check. The same check runs again after each test through a listener. The variables have
 * to be set before fontconfig is first used, because it loads its configuration then and keeps it.
 */
#include "support/TestEnvironment.h"

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

extern char** environ;

namespace {

// The fresh home, XDG folders and runtime folder, and the process that made them: a test program
// that a test starts again (a death test's child) keeps its parent's.
constexpr char kSessionVariable[] = "HALVORA_TEST_SESSION";
fs::path g_session;
// Stays 0 in a process that reuses its parent's session; such a process never registers
// RemoveSession either.
pid_t g_nSessionOwner = 0;

void RemoveSession()
{
    // A forked child that exits leaves its parent's folders be.
    if (getpid() != g_nSessionOwner)
        return;
    // With an error code a failed removal cannot throw; an exception leaving an exit handler would
    // call std::terminate.
    std::error_code ec;
    fs::remove_all(g_session, ec);
}

// What a user's session may set that changes what a test sees: its languages, fonts, sound
// server, session bus, display and desktop.
const char* const kUnset[] = {
    "LANGUAGE",
    "FONTCONFIG_PATH",
    "FONTCONFIG_SYSROOT",
    "PULSE_SERVER",
    "PIPEWIRE_REMOTE",
    "PIPEWIRE_RUNTIME_DIR",
    "DBUS_SESSION_BUS_ADDRESS",
    "DISPLAY",
    "WAYLAND_DISPLAY",
    "XDG_CURRENT_DESKTOP",
    "XDG_SESSION_TYPE",
    "DESKTOP_SESSION",
    "XDG_DATA_DIRS",
    "XDG_CONFIG_DIRS",
    "GDK_BACKEND",
    "GDK_SCALE",
    "GDK_DPI_SCALE",
    "GTK_THEME",
};

// Leaves through std::exit, so exit handlers run and a session folder already registered for
// removal is deleted even when the setup fails.
[[noreturn]] void Fail(const std::string& strWhy)
{
    std::fprintf(stderr, "test environment: %s\n", strWhy.c_str());
    std::exit(EXIT_FAILURE);
}

// Needs g_session to be set: with an empty path the folder would land in the working directory.
fs::path SessionFolder(const char* pszName)
{
    const fs::path folder = g_session / pszName;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        Fail("cannot create " + folder.string() + ": " + ec.message());
    return folder;
}

void UnsetLocaleCategories()
{
    // The names are collected first because unsetenv shifts the entries of environ, so removing
    // during the walk could skip one. A leftover LC_ALL or LC_TIME would win over the LANG that is
    // set later.
    std::vector<std::string> astrNames;
    for (char** ppsz = environ; *ppsz; ++ppsz) {
        const std::string_view strEntry(*ppsz);
        if (strEntry.starts_with("LC_"))
            astrNames.emplace_back(strEntry.substr(0, strEntry.find('=')));
    }
    for (const std::string& strName : astrNames)
        unsetenv(strName.c_str());
}

// Why the fonts fontconfig reads are not the tests' own; empty when they are.
std::string ForeignFonts()
{
    const char* pszFile = std::getenv("FONTCONFIG_FILE");
    if (!pszFile || std::string_view(pszFile) != HALVORA_TEST_FONTCONFIG_FILE)
        return std::string("FONTCONFIG_FILE is ") + (pszFile ? pszFile : "not set") +
               ", not the tests' " HALVORA_TEST_FONTCONFIG_FILE;
    // The current configuration belongs to fontconfig and is not destroyed here. It is loaded
    // once, so a changed variable does not show in it, nor a replaced configuration in the
    // variable; both are checked.
    FcConfig* pConfig = FcConfigGetCurrent();
    if (!pConfig)
        return "fontconfig cannot read " HALVORA_TEST_FONTCONFIG_FILE;
    const std::string_view strFaces = HALVORA_TEST_FONT_FACES;
    std::string strForeign;
    FcStrList* pDirs = FcConfigGetFontDirs(pConfig);
    while (FcChar8* pszDir = pDirs ? FcStrListNext(pDirs) : nullptr) {
        if (reinterpret_cast<const char*>(pszDir) != strFaces) {
            // Copied, because the string belongs to the list that FcStrListDone frees.
            strForeign = reinterpret_cast<const char*>(pszDir);
            break;
        }
    }
    FcStrListDone(pDirs);
    if (!strForeign.empty())
        return "fontconfig reads the machine's font folder " + strForeign;
    const FcFontSet* pFonts = FcConfigGetFonts(pConfig, FcSetSystem);
    // A face must lie directly in the tests' folder: with "/f" as that folder, "/f/sub/a.ttf" has
    // the parent "/f/sub" and counts as foreign.
    for (int i = 0; pFonts && i < pFonts->nfont; ++i) {
        FcChar8* pszFile = nullptr;
        if (FcPatternGetString(pFonts->fonts[i], FC_FILE, 0, &pszFile) != FcResultMatch ||
            fs::path(reinterpret_cast<const char*>(pszFile)).parent_path() != strFaces)
            return std::string("fontconfig reads the machine's font ") +
                   (pszFile ? reinterpret_cast<const char*>(pszFile) : "without a file");
    }
    // An empty set passes the loop above untouched, so it needs its own check.
    if (!pFonts || pFonts->nfont == 0)
        return "fontconfig finds none of the tests' faces in " HALVORA_TEST_FONT_FACES;
    return {};
}

class CFontConfigurationCheck : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override
    {
        if (const std::string strForeign = ForeignFonts(); !strForeign.empty())
            ADD_FAILURE() << "the test left the tests' fonts: " << strForeign;
    }
};

} // namespace

void PinTestEnvironment()
{
    // A variable that names a folder no longer there is ignored, and a new session is made.
    if (const char* pszSession = std::getenv(kSessionVariable); pszSession && fs::is_directory(pszSession)) {
        if (const std::string strForeign = ForeignFonts(); !strForeign.empty())
            Fail("the tests' fonts are not their own: " + strForeign);
        return;
    }
    // mkdtemp replaces the six X in place, so the string afterwards holds the real path.
    std::string strTemplate = (fs::temp_directory_path() / "halvora-session-XXXXXX").string();
    if (!mkdtemp(strTemplate.data()))
        Fail("cannot create a session folder in " + fs::temp_directory_path().string());
    g_session = strTemplate;
    g_nSessionOwner = getpid();
    // Registered before the first SessionFolder call, so a failure from here on still cleans up.
    // The handler runs before g_session is destroyed, since g_session was constructed earlier.
    std::atexit(RemoveSession);

    UnsetLocaleCategories();
    for (const char* pszName : kUnset)
        unsetenv(pszName);
    std::error_code ec;
    fs::create_directories(HALVORA_TEST_CACHE, ec);
    const fs::path runtime = SessionFolder("runtime");
    // The XDG rules want the runtime folder open to its owner alone, whatever the umask left.
    chmod(runtime.c_str(), S_IRWXU);
    const std::pair<const char*, std::string> kSet[] = {
        {kSessionVariable, g_session.string()},
        {"FONTCONFIG_FILE", HALVORA_TEST_FONTCONFIG_FILE},
        {"LANG", "C.UTF-8"},
        {"TZ", "UTC"},
        {"HOME", SessionFolder("home").string()},
        {"XDG_CONFIG_HOME", SessionFolder("config").string()},
        {"XDG_DATA_HOME", SessionFolder("data").string()},
        {"XDG_STATE_HOME", SessionFolder("state").string()},
        // GStreamer's plug-in registry and Mesa's shaders, made once for the build's tests.
        {"XDG_CACHE_HOME", HALVORA_TEST_CACHE},
        // Empty: no sound server, session bus or display of the user's session answers there.
        {"XDG_RUNTIME_DIR", runtime.string()},
        {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + (runtime / "no-system-bus").string()},
    };
    for (const auto& [pszName, strValue] : kSet)
        setenv(pszName, strValue.c_str(), 1);

    if (const std::string strForeign = ForeignFonts(); !strForeign.empty())
        Fail("the tests' fonts are not their own: " + strForeign);
}

void InstallFontConfigurationCheck(testing::TestEventListeners& listeners)
{
    // The listener list takes ownership and deletes the check.
    listeners.Append(new CFontConfigurationCheck);
}
