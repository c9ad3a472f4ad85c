// The encoder plug-ins: which registrations a manager lists, and the FLAC plug-in fed from a
// wave file by the encode thread, its reports reaching the callback on this (the UI) thread.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "disc/encode/EncoderPlugin.h"
#include "disc/FlacFixtures.h"
#include "support/HalvoraTest.h"
#include "system/settings/PluginKeys.h"
#include "system/settings/SettingsKey.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/window/MessagePump.h"

namespace fs = std::filesystem;

namespace {

// Counts stereo frames, so Samples() returns 60,000 values and WriteWave() stores 120,000 bytes of
// sound, about 0.68 seconds at 44,100 Hz.
constexpr int kWaveFrames = 30000;

// Writes one registration straight into the settings of the given hive, without the plug-in code.
// The Path lies under /nowhere, so these entries serve listing and selection, not loading. A
// failed ASSERT leaves just this helper; the calling test goes on.
void RegisterEncoder(HKEY hive, const CWString& strName, int nVersion, const CWString& strExtension)
{
    CSettingsKey key;
    // The two hives keep their plug-ins under different base keys, so the base has to follow the
    // hive; the part from "\Encoders\" on is the same for both.
    const CWString strBase = hive == HKEY_LOCAL_MACHINE ? CWString(kMachinePluginsKeyName) : CWString(kPluginsKeyName);
    ASSERT_TRUE(key.OpenHive(hive, strBase + u"\\Encoders\\" + strName, kSettingsCreate));
    ASSERT_TRUE(key.WriteString(u"Path", u"/nowhere/" + strName + u".so"));
    ASSERT_TRUE(key.WriteString(u"Ext", strExtension));
    ASSERT_TRUE(key.WriteInt(u"IVersion", nVersion));
}

// The same values come back on each call, so a test can write a wave from one call and compare the
// decoded result with another.
std::vector<int16_t> Samples()
{
    std::vector<int16_t> samples(kWaveFrames * 2);
    // The remainder keeps values between -15000 and 14999, inside 16 bits. Index 0 gives -15000,
    // index 1 gives -14963, and at index 811 the product 30007 wraps to 7, giving -14993. Even
    // indexes are the left channel and odd ones the right, so the channels differ.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i * 37) % 30000 - 15000);
    return samples;
}

// Writes a 44-byte header and the samples. Only the format tag varies: the other header fields and
// the data stay those of 16-bit stereo, so a test can change what the file claims to be without
// touching its contents.
void WriteWave(const fs::path& file, uint16_t nFormatTag, const std::vector<int16_t>& samples)
{
    // Shifting the bytes out low end first gives the header the order RIFF asks for on any host:
    // 44100 is 0xAC44 and becomes 44 AC 00 00. The braces build a string of fixed length, so zero
    // bytes are kept.
    const auto Le32 = [](uint32_t n) { return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)}; };
    const auto Le16 = [](uint16_t n) { return std::string{char(n), char(n >> 8)}; };
    // The length is passed explicitly because the sample bytes contain zeros, at which a plain C
    // string would end.
    const std::string strData(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
    // The RIFF size counts what follows its own field: 4 bytes of "WAVE", 24 of the format chunk
    // and 8 of the data chunk's header make 36, plus the sound. The byte rate 176400 is 44100
    // frames of 4 bytes. The temporary stream is closed at the end of this statement, so the file
    // is complete when the function returns.
    std::ofstream(file, std::ios::binary) << "RIFF" + Le32(static_cast<uint32_t>(36 + strData.size())) + "WAVEfmt " +
                                                 Le32(16) + Le16(nFormatTag) + Le16(2) + Le32(44100) + Le32(176400) +
                                                 Le16(4) + Le16(16) + "data" +
                                                 Le32(static_cast<uint32_t>(strData.size())) + strData;
}

// A file that cannot be opened reads as an empty string, so callers notice a missing output
// through its size or contents.
std::string ReadFileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps the reports in the order they arrive, so a test can compare the whole list and catch a
// failure or a second finish as well. A failure leaves m_nDone at 0: only a finish sets the flag
// the tests wait for.
class CRecordingCallback final : public IVXEncoderCallback {
public:
    void VXEncoder_Finished(IVXEncoder*) override
    {
        m_astrEvents.push_back("finished");
        m_nDone = 1;
    }
    void VXEncoder_Failure(IVXEncoder*, int nCode, const char16_t* pszMessage) override
    {
        // Code and text go into one entry, such as "failure 3 text", so a mismatch in a test
        // prints the reason the encoder gave.
        m_astrEvents.push_back("failure " + std::to_string(nCode) + " " + CWString(pszMessage).ToUtf8());
    }
    void OnEncoderProgress(IVXEncoder*, int nPercent) override { m_anProgress.push_back(nPercent); }

    std::vector<std::string> m_astrEvents;
    std::vector<int> m_anProgress;
    // PumpMessagesUntil() is given the address of this value, so the callback object must outlive
    // the wait.
    int m_nDone = 0;
};

// The program's side of the settings dialog, answering as the user would.
class CChoosingHost final : public IVXEncoderHost {
public:
    bool EditEncoderSettings(std::u16string_view svCaption, std::vector<SEncoderSettingField>& aFields) override
    {
        m_strCaption = svCaption;
        // Copied before the choices are applied, so m_aShown holds the values the user was offered
        // and not the answer.
        m_aShown = aFields;
        // Cancel returns before the fields are touched; the caption and the shown fields are
        // recorded even then.
        if (!m_bOk)
            return false;
        // Each pair is a field's index and its new value: {2, 5} sets the third field to 5. Fields
        // without a pair keep the value they were shown with. The index must be below the number
        // of fields offered.
        for (const auto& [nField, nValue] : m_aChoices)
            aFields[nField].m_nValue = nValue;
        return true;
    }

    bool m_bOk = true;
    // The choices stay for later dialogs until a test replaces them. This matters when it turns to
    // an encoder with fewer fields, where an old index would point past the end.
    std::vector<std::pair<size_t, int>> m_aChoices;
    std::u16string m_strCaption;
    std::vector<SEncoderSettingField> m_aShown;
};

class EncoderPluginTest : public CHalvoraTest {
protected:
    // The host is a local object of the test body and is gone by now, so its pointer is withdrawn
    // before the rest of the teardown runs.
    void TearDown() override
    {
        SetEncoderSettingsHost(nullptr);
        CHalvoraTest::TearDown();
    }
    // Encodes the wave with the encoder and its stored settings; the size of what it wrote.
    size_t EncodedSize(const fs::path& source, const CWString& strEncoder, const std::string& strName)
    {
        // Declared before the plug-in so that it is destroyed after it, on the early return too.
        CRecordingCallback callback;
        CEncoderPlugin plugin(strEncoder, u"Ripping");
        // The three steps depend on each other and stop at the first failure. The result is then
        // 0, which a caller can tell from a real encoding because that is never empty.
        if (!plugin.Load(&callback) ||
            plugin.StartEncoding(CWString::FromUtf8(source.string()),
                                 CWString::FromUtf8((HomePath() / strName).string()), false) != 0 ||
            PumpMessagesUntil(CThreadNotificationWindow::GetWindow(), &callback.m_nDone) != 1)
            return 0;
        plugin.Unload();
        // The plug-in adds the extension to the name it was given. With ".ogg" fixed here, the
        // helper fits only the Vorbis encoder.
        return ReadFileBytes(HomePath() / (strName + ".ogg")).size();
    }
};

TEST_F(EncoderPluginTest, AManagerListsTheEncodersRegisteredWithInterfaceVersion5)
{
    RegisterBuiltInEncoders();
    // Has the right interface version and still does not appear in the expected list, so the
    // version alone does not get an encoder listed.
    RegisterEncoder(HKEY_CURRENT_USER, u"MP3 Encoder VBR", 5, u"mp3");
    // The user's entry has the old version and the machine's has version 5. The name is listed
    // once, and its extension "new" below shows that the machine's entry was taken.
    RegisterEncoder(HKEY_CURRENT_USER, u"Older", 4, u"old");
    RegisterEncoder(HKEY_LOCAL_MACHINE, u"Older", 5, u"new");
    // Version 4 in both hives: there is no entry to fall back on, so the name is missing from the
    // list.
    RegisterEncoder(HKEY_CURRENT_USER, u"Gone", 4, u"gone");
    RegisterEncoder(HKEY_LOCAL_MACHINE, u"Gone", 4, u"gone");

    CEncoderManager manager(CWString(), 0, u"Ripping");
    std::vector<std::string> astrNames;
    for (int i = 0; i < manager.GetEncoderCount(); ++i)
        astrNames.push_back(manager.GetEncoder(i)->GetName().ToUtf8());
    // Sorted so that the check does not depend on the order in which the manager found the
    // encoders.
    std::sort(astrNames.begin(), astrNames.end());
    EXPECT_EQ(astrNames, (std::vector<std::string>{"FLAC", "MP3", "Ogg Vorbis", "Older", "WAV"}));
    // No saved choice: the default, which no encoder of this machine carries.
    EXPECT_EQ(manager.GetCurrentEncoder(), nullptr);
    // The name of the choice is kept even though no listed encoder matches it, so the name can be
    // set while the encoder is null.
    EXPECT_EQ(manager.GetCurrentEncoderName(), u"Windows Media");
    manager.SelectEncoder(u"Older");
    EXPECT_EQ(manager.GetCurrentEncoderExt(), u"new");
    manager.SelectEncoder(u"FLAC");
    EXPECT_EQ(manager.SupportsBufferInput(), 1);
    EXPECT_EQ(manager.IsUncompressedWavOutput(), 0);
    // A second manager on the same "Ripping" key has to find the choice, which proves it was
    // stored and not just held by the first manager.
    manager.SaveSettings();
    EXPECT_EQ(CEncoderManager(CWString(), 0, u"Ripping").GetCurrentEncoderName(), u"FLAC");
}

TEST_F(EncoderPluginTest, TheFlacPluginEncodesAWaveLosslesslyUnderAUniqueName)
{
    RegisterBuiltInEncoders();
    // The encode thread's reports come through this window, so it must exist before the encoding
    // starts; the pump below waits on the same window.
    ASSERT_NE(CThreadNotificationWindow::EnsureCreated(), nullptr);
    const fs::path source = HomePath() / "source.wav";
    WriteWave(source, 1, Samples());
    // Occupies the first name the plug-in would use, so it has to write to "song (1).flac"
    // instead.
    std::ofstream(HomePath() / "song.flac") << "taken";
    CRecordingCallback callback;
    CEncoderPlugin plugin(u"FLAC", u"Ripping");
    ASSERT_TRUE(plugin.Load(&callback));
    ASSERT_EQ(plugin.StartEncoding(CWString::FromUtf8(source.string()),
                                   CWString::FromUtf8((HomePath() / "song").string()), false),
              0);
    EXPECT_EQ(PumpMessagesUntil(CThreadNotificationWindow::GetWindow(), &callback.m_nDone), 1);
    // Compares the whole list: a failure reported before the finish, or a second finish, would
    // break it.
    EXPECT_EQ(callback.m_astrEvents, std::vector<std::string>{"finished"});
    ASSERT_FALSE(callback.m_anProgress.empty());
    EXPECT_EQ(callback.m_anProgress.back(), 100);
    // Equal neighbours are allowed, so the same percentage may be reported twice, but progress
    // must not go back.
    EXPECT_TRUE(std::is_sorted(callback.m_anProgress.begin(), callback.m_anProgress.end()));
    // Asked while the plug-in is still loaded. The name it reports must be the one it really
    // chose, not the one it was given.
    EXPECT_EQ(plugin.GetProperty(u"Destination Filename"), CWString::FromUtf8((HomePath() / "song (1).flac").string()));
    plugin.Unload();
    // Widened to 32 bits because the decoder returns that type; the values themselves must match
    // exactly.
    const std::vector<int16_t> expected = Samples();
    EXPECT_TRUE(DecodeTestFlac(HomePath() / "song (1).flac") ==
                std::vector<FLAC__int32>(expected.begin(), expected.end()));
}

TEST_F(EncoderPluginTest, TheMp3VorbisAndWavPluginsWriteTheirFormats)
{
    RegisterBuiltInEncoders();
    ASSERT_NE(CThreadNotificationWindow::EnsureCreated(), nullptr);
    const fs::path source = HomePath() / "source.wav";
    WriteWave(source, 1, Samples());
    struct SCase {
        const char16_t* pszEncoder;
        const char* pszFile;
        std::string strMagic;
    };
    // Each format is recognised by its first bytes: 0xFF opens an MPEG frame's sync pattern,
    // "OggS" an Ogg page and "RIFF" a wave. The three share the target name "song" and differ in
    // extension, so none of them has to be renamed.
    for (const SCase& test : {SCase{u"MP3", "song.mp3", "\xFF"}, SCase{u"Ogg Vorbis", "song.ogg", "OggS"},
                              SCase{u"WAV", "song.wav", "RIFF"}}) {
        // A fresh callback for each case starts with m_nDone at 0; a reused one would end the next
        // wait at once.
        CRecordingCallback callback;
        CEncoderPlugin plugin(test.pszEncoder, u"Ripping");
        ASSERT_TRUE(plugin.Load(&callback)) << test.pszFile;
        ASSERT_EQ(plugin.StartEncoding(CWString::FromUtf8(source.string()),
                                       CWString::FromUtf8((HomePath() / "song").string()), false),
                  0)
            << test.pszFile;
        EXPECT_EQ(PumpMessagesUntil(CThreadNotificationWindow::GetWindow(), &callback.m_nDone), 1);
        EXPECT_EQ(callback.m_astrEvents, std::vector<std::string>{"finished"}) << test.pszFile;
        plugin.Unload();
        const std::string strBytes = ReadFileBytes(HomePath() / test.pszFile);
        EXPECT_EQ(strBytes.substr(0, test.strMagic.size()), test.strMagic) << test.pszFile;
        // Rules out a file that holds little more than a header; the wave alone has 120,044 bytes.
        EXPECT_GT(strBytes.size(), 1000u) << test.pszFile;
    }
    // The wave written is the source, byte for byte.
    EXPECT_EQ(ReadFileBytes(HomePath() / "song.wav"), ReadFileBytes(source));
    CEncoderManager manager(CWString(), 0, u"Ripping");
    manager.SelectEncoder(u"WAV");
    EXPECT_EQ(manager.IsUncompressedWavOutput(), 1);
}

// The encoders describe their settings and the program shows them; what the user chose is
// kept in the user's key of the encoder, whichever key registered it, and reaches the encoder
// at its next load. Cancel keeps everything; a damaged stored text keeps the defaults.
TEST_F(EncoderPluginTest, AnEncodersSettingsAreShownByTheProgramAndKeptForItsNextLoad)
{
    RegisterBuiltInEncoders();
    ASSERT_NE(CThreadNotificationWindow::EnsureCreated(), nullptr);
    CChoosingHost host;
    SetEncoderSettingsHost(&host);
    // The stored text is a list of name=value pairs parted by semicolons. An encoder with nothing
    // to set answers "0" and an empty text.
    const struct {
        const char16_t* pszEncoder;
        const char16_t* pszConfigurable;
        const char16_t* pszSettings;
    } aDefaults[] = {{u"FLAC", u"1", u"Level=5"},
                     {u"MP3", u"1", u"Mode=0;Quality=4;Bitrate=2"},
                     {u"Ogg Vorbis", u"1", u"Quality=5"},
                     {u"WAV", u"0", u""}};
    for (const auto& test : aDefaults) {
        CEncoderPlugin plugin(test.pszEncoder, u"Ripping");
        EXPECT_EQ(plugin.GetProperty(u"Configurable"), test.pszConfigurable) << CWString(test.pszEncoder).ToUtf8();
        EXPECT_EQ(plugin.GetProperty(u"Settings"), test.pszSettings) << CWString(test.pszEncoder).ToUtf8();
    }
    CEncoderManager manager(CWString(), 0, u"Ripping");
    manager.SelectEncoder(u"MP3");
    host.m_bOk = false;
    // Configure() reports success after Cancel too, so the missing value below is the proof that
    // nothing was stored.
    EXPECT_TRUE(manager.Configure());
    CSettingsKey user;
    // Opening with kSettingsCreate also makes sure that the user's key exists, which the next
    // check needs: a key that is present but has no settings.
    ASSERT_TRUE(user.Open(CWString(kPluginsKeyName) + u"\\Encoders\\MP3", kSettingsCreate));
    EXPECT_EQ(user.ValueExists(u"Settings"), -1);
    // A user's key without settings leaves the machine-wide ones in force.
    CSettingsKey machine;
    ASSERT_TRUE(
        machine.OpenHive(HKEY_LOCAL_MACHINE, CWString(kMachinePluginsKeyName) + u"\\Encoders\\MP3", kSettingsCreate));
    ASSERT_TRUE(machine.WriteString(u"Settings", u"Mode=1;Quality=2;Bitrate=3"));
    EXPECT_EQ(CEncoderPlugin(u"MP3", u"Ripping").GetProperty(u"Settings"), u"Mode=1;Quality=2;Bitrate=3");
    // Removed so that the dialog below starts from the defaults again; otherwise it would offer
    // quality 2 instead of 4.
    ASSERT_TRUE(machine.DeleteValue(u"Settings"));
    host.m_bOk = true;
    // Sets the first field to 1 and the third to 5. Quality has no pair and stays at 4, which
    // gives "Mode=1;Quality=4;Bitrate=5".
    host.m_aChoices = {{0, 1}, {2, 5}};
    EXPECT_TRUE(manager.Configure());
    EXPECT_EQ(host.m_strCaption, u"MP3 Encoder Settings");
    ASSERT_EQ(host.m_aShown.size(), 3u);
    EXPECT_EQ(host.m_aShown[1].m_astrChoices.size(), 10u);
    EXPECT_EQ(host.m_aShown[1].m_nValue, 4);
    EXPECT_EQ(user.ReadString(u"Settings"), u"Mode=1;Quality=4;Bitrate=5");
    EXPECT_EQ(CEncoderPlugin(u"MP3", u"Ripping").GetProperty(u"Settings"), u"Mode=1;Quality=4;Bitrate=5");
    // Each part is judged alone: Mode=7 is refused and falls back to 0, Quality=1 is taken, the
    // two broken Bitrate parts leave the default 2, and the unknown name is ignored.
    ASSERT_TRUE(user.WriteString(u"Settings", u"Mode=7;Quality=1;Bitrate;Junk=3;Bitrate=x"));
    EXPECT_EQ(CEncoderPlugin(u"MP3", u"Ripping").GetProperty(u"Settings"), u"Mode=0;Quality=1;Bitrate=2");
    // The chosen quality is the one the encoder works with.
    const fs::path source = HomePath() / "source.wav";
    WriteWave(source, 1, Samples());
    manager.SelectEncoder(u"Ogg Vorbis");
    // Replaces the MP3 choices, whose index 2 does not exist here: the Vorbis settings have the
    // single field Quality.
    host.m_aChoices = {{0, 0}};
    EXPECT_TRUE(manager.Configure());
    const size_t nSmall = EncodedSize(source, u"Ogg Vorbis", "small");
    host.m_aChoices = {{0, 10}};
    EXPECT_TRUE(manager.Configure());
    const size_t nLarge = EncodedSize(source, u"Ogg Vorbis", "large");
    EXPECT_GT(nSmall, 0u);
    // Asks for half as much again, so a small chance difference cannot pass. If the small file had
    // 10,000 bytes, the large one would need more than 15,000. The check above keeps a failed
    // encoding's 0 from passing here.
    EXPECT_GT(nLarge, nSmall * 3 / 2);
}

TEST_F(EncoderPluginTest, AFormatTheEncoderRefusesFailsTheStartWithoutACallback)
{
    RegisterBuiltInEncoders();
    const fs::path source = HomePath() / "float.wav";
    // Tag 3 announces floating-point samples. The start itself must refuse it, so this test needs
    // neither the notification window nor a message pump.
    WriteWave(source, 3, Samples());
    CRecordingCallback callback;
    CEncoderPlugin plugin(u"FLAC", u"Ripping");
    ASSERT_TRUE(plugin.Load(&callback));
    EXPECT_EQ(plugin.StartEncoding(CWString::FromUtf8(source.string()),
                                   CWString::FromUtf8((HomePath() / "out").string()), false),
              -1);
    EXPECT_NE(plugin.GetProperty(u"Last Error"), CWString());
    EXPECT_TRUE(callback.m_astrEvents.empty());
    // Without a registration the load fails, and a start after that must return -1 although no
    // plug-in is there to do the work.
    CEncoderPlugin unregistered(u"Nothing", u"Ripping");
    EXPECT_FALSE(unregistered.Load(nullptr));
    EXPECT_EQ(unregistered.StartEncoding(u"/a.wav", u"/b", true), -1);
}

} // namespace
