#pragma once
// CIcyStreamParser: splits an internet radio stream into its audio bytes, which go to the sink
// exactly as received, and its ICY metadata, whose stream title it keeps. The stream is fed
// in whatever pieces the network gives; the parser holds at most the 1 KiB head and one
// metadata block (at most 4080 bytes), whatever interval the server announces.
// - When the response exposed neither "icy-name" nor "icy-metaint" the stream may carry the ICY
//   head itself: the first KiB is searched for them and for the head's end ("\r\n\r\n", else
//   "\n\n"); what follows the head is audio.
// - An interval that is not a positive number turns metadata handling off.
// - A metadata block "StreamTitle='...';" sets the title (at most 255 characters); a block
//   without the closing "';" clears it.
// Thread: one thread feeds one parser.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CIcyStreamParser {
public:
    // False stops the stream (the bytes could not be written).
    using AudioSink = std::function<bool(const uint8_t* pData, size_t nSize)>;

    static constexpr size_t kHeadSize = 1024;
    static constexpr size_t kMaxTitle = 255;

    explicit CIcyStreamParser(AudioSink fnSink) : m_fnSink(std::move(fnSink)) {}

    // The response's "icy-name" and "icy-metaint" (empty when absent), before the first Feed.
    void SetResponseHeaders(const std::string& strName, const std::string& strMetaInt);
    // False when the sink refused bytes.
    bool Feed(const uint8_t* pData, size_t nSize);
    // The stream ended: a head still being gathered is written as audio.
    bool Finish();

    const std::string& GetTitle() const { return m_strTitle; }
    int64_t GetMetaInterval() const { return m_nInterval; }
    int64_t GetAudioBytes() const { return m_nAudioBytes; }

private:
    enum class EState { Head, Audio, MetaLength, MetaBody };

    bool EndHead();
    bool FeedBody(const uint8_t* pData, size_t nSize);
    bool WriteAudio(const uint8_t* pData, size_t nSize);
    void SetInterval(const std::string& strText);
    void ReadTitle();

    AudioSink m_fnSink;
    EState m_eState = EState::Head;
    bool m_bHeadersSet = false;
    std::string m_strTitle;
    int64_t m_nInterval = 0;
    int64_t m_nAudioLeft = 0; // audio bytes before the next metadata block
    size_t m_nMetaLeft = 0;   // metadata bytes still to read
    std::vector<uint8_t> m_abHead;
    std::string m_strMeta;
    int64_t m_nAudioBytes = 0;
};
