#pragma once
// Short audio files made with gst-launch-1.0 from audiotestsrc, one per format, for the tests
// that read and write tags. A format whose GStreamer elements are missing is left out; the
// caller skips it with the reason.

#include <cstdlib>
#include <filesystem>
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

inline bool HasGstElement(const std::string& strElement)
{
    const std::string strCommand = "gst-inspect-1.0 " + strElement + " >/dev/null 2>&1";
    return std::system(strCommand.c_str()) == 0;
}

// "" when the format can be made, else which element is missing.
inline std::string MissingGstElement(const SAudioFormat& format)
{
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

// Makes folder/"tone.<ext>" (about a quarter second of a sine); false when it failed.
inline bool MakeAudioFile(const std::filesystem::path& folder, const SAudioFormat& format)
{
    const std::filesystem::path path = folder / (std::string("tone.") + format.m_pszExtension);
    const std::string strCommand = std::string("gst-launch-1.0 -q audiotestsrc num-buffers=12 ! audioconvert ! ") +
                                   format.m_pszEncoder + " ! filesink location='" + path.string() +
                                   "' >/dev/null 2>&1";
    std::error_code error;
    return std::system(strCommand.c_str()) == 0 && std::filesystem::is_regular_file(path, error) &&
           std::filesystem::file_size(path, error) > 0;
}
