#pragma once
// Short audio files made with gst-launch-1.0 from audiotestsrc, one per format, for the tests
// that read and write tags. A format whose GStreamer elements are missing is left out; the
// caller skips it with the reason.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

struct SAudioFormat {
    const char* m_pszExtension;
    const char* m_pszEncoder;  // the gst-launch pipeline after the source
    const char* m_pszElements; // the elements it needs, blank separated
};

inline const std::vector<SAudioFormat>& AudioFormats()
{
    static const std::vector<SAudioFormat> s_aFormats = {
        {"mp3", "lamemp3enc ! id3v2mux", "lamemp3enc id3v2mux"},
        {"flac", "flacenc", "flacenc"},
        {"ogg", "vorbisenc ! oggmux", "vorbisenc oggmux"},
        {"m4a", "avenc_aac ! mp4mux", "avenc_aac mp4mux"},
    };
    return s_aFormats;
}

// Every format whose tags the tests read and write: AudioFormats() and the ones that only the
// tag tests use.
inline const std::vector<SAudioFormat>& TaggedAudioFormats()
{
    static const std::vector<SAudioFormat> s_aFormats = [] {
        std::vector<SAudioFormat> aFormats = AudioFormats();
        aFormats.push_back({"opus", "opusenc ! oggmux", "opusenc oggmux"});
        aFormats.push_back({"wav", "wavenc", "wavenc"});
        aFormats.push_back({"aiff", "aiffmux", "aiffmux"});
        return aFormats;
    }();
    return s_aFormats;
}

// Every test runs in a process of its own, so files made once are kept for later processes in a
// folder of the machine's, named by the pipeline that made them.
inline std::filesystem::path CachedAudioPath(const SAudioFormat& format)
{
    const size_t nKey = std::hash<std::string>{}(format.m_pszEncoder);
    return std::filesystem::temp_directory_path() / "halvora-test-audio" /
           ("tone-" + std::to_string(nKey) + "." + format.m_pszExtension);
}

inline bool HasGstElement(const std::string& strElement)
{
    const std::string strCommand = "gst-inspect-1.0 " + strElement + " >/dev/null 2>&1";
    return std::system(strCommand.c_str()) == 0;
}

// "" when the format can be made, else which element is missing.
inline std::string MissingGstElement(const SAudioFormat& format)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(CachedAudioPath(format), error))
        return {};
    std::string strElements = format.m_pszElements;
    size_t nStart = 0;
    while (nStart < strElements.size()) {
        const size_t nEnd = strElements.find(' ', nStart);
        const std::string strElement = strElements.substr(nStart, nEnd == std::string::npos ? nEnd : nEnd - nStart);
        if (!HasGstElement(strElement))
            return strElement;
        if (nEnd == std::string::npos)
            break;
        nStart = nEnd + 1;
    }
    return {};
}

// Makes the cached file when it is not there yet: under a name of this process's, then renamed,
// so that processes making it at once never see half a file.
inline bool EnsureCachedAudioFile(const SAudioFormat& format)
{
    const std::filesystem::path path = CachedAudioPath(format);
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        return true;
    std::filesystem::create_directories(path.parent_path(), error);
    const std::filesystem::path pathPart = path.parent_path() /
                                           ("part-" + std::to_string(::getpid()) + "." + format.m_pszExtension);
    const std::string strCommand = std::string("gst-launch-1.0 -q audiotestsrc num-buffers=12 ! audioconvert ! ") +
                                   format.m_pszEncoder + " ! filesink location='" + pathPart.string() +
                                   "' >/dev/null 2>&1";
    const bool bMade = std::system(strCommand.c_str()) == 0 && std::filesystem::is_regular_file(pathPart, error) &&
                       std::filesystem::file_size(pathPart, error) > 0;
    if (bMade)
        std::filesystem::rename(pathPart, path, error);
    std::filesystem::remove(pathPart, error);
    return bMade && !error;
}

// Makes folder/"tone.<ext>" (about a quarter second of a sine); false when it failed.
inline bool MakeAudioFile(const std::filesystem::path& folder, const SAudioFormat& format)
{
    if (!EnsureCachedAudioFile(format))
        return false;
    const std::filesystem::path path = folder / (std::string("tone.") + format.m_pszExtension);
    std::error_code error;
    return std::filesystem::copy_file(CachedAudioPath(format), path, std::filesystem::copy_options::overwrite_existing,
                                      error);
}
