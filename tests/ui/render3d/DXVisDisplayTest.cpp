// The display's visualisation: its source hands the scenes a zone's waveforms and spectra where
// they read them, and the display shows the chosen scene with the pictures of the playlist
// "3D Visualization Images", or nothing when no scene is chosen or it has no room.

#include "ui/render3d/DXVisDisplay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "app/core/HVCore.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/organise/Playlist.h"
#include "library/organise/PlaylistsDB.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/SharedMemory.h"
#include "platform/base/ThreadId.h"
#include "platform/base/Time.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "support/HalvoraTest.h"
#include "system/ipc/SharedMemoryName.h"
#include "system/ipc/VisualizationBlock.h"
#include "system/ipc/VisualizationSpectrum.h"
#include "system/settings/Preferences.h"
#include "ui/framework/DrawContext.h"
#include "ui/framework/Wnd.h"

namespace {

// The fixture's block, the source and the display are all given this zone, so samples written
// through the fixture's mapping are the ones the source reads.
constexpr int kVisZone = 3;
constexpr int kVisSide = 64;

class CVisHostWnd final : public VXWnd {};

// Keeps the zone's shared block mapped for the whole of each test, so a test can write samples
// straight into it through m_block.
class DXVisDisplayTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        const int nPid = int(GetCurrentProcessId());
        // The block's name is built from this process's id and the zone, and OpenOrCreate lets the
        // mapping succeed whether or not the block exists yet.
        ASSERT_TRUE(m_block.Map(GetUserSharedMemoryName(GetVisualizationBlockName(nPid, kVisZone)),
                                kVisualizationBlockSize, CSharedMemoryMapping::EOpen::OpenOrCreate));
    }
    void TearDown() override
    {
        // The core goes while the preferences key is still open and the UI thread still attached.
        // DestroyHVCore also runs after the first test, which makes no core.
        m_block.Unmap(true);
        DestroyHVCore();
        ClosePreferencesKey();
        DetachUiThread();
        CHalvoraTest::TearDown();
    }

    CSharedMemoryMapping m_block;
};

TEST_F(DXVisDisplayTest, TheSourceHandsTheScenesTheWaveformsAndBothSpectra)
{
    std::vector<int8_t> anWaveforms(kVisualizationWaveformBytes);
    for (int i = 0; i < kVisualizationSamples; ++i) {
        // Channel 0 is a sine of 40 cycles in 1024 samples with peak 60, well within int8_t: i =
        // 32 is 1.25 cycles in and gives 60.
        anWaveforms[size_t(i)] = int8_t(std::lround(60 * std::sin(2 * std::numbers::pi * 40 * i / 1024.0)));
        // Channel 1 is a sawtooth from -3 to 3 that starts again every 7 samples. It differs from
        // channel 0, so swapped channels would fail the comparisons below.
        anWaveforms[size_t(kVisualizationSamples + i)] = int8_t(i % 7 - 3);
    }
    // Written before the source exists, so the null GetData below shows that only Update fetches
    // the samples.
    WriteVisualizationBlock(m_block.GetView(), anWaveforms.data(), 0x1234, GetTickCount());
    CDXZoneVisSource source(kVisZone);
    EXPECT_EQ(nullptr, source.GetData()) << "no data before the first update";
    ASSERT_TRUE(source.Update());
    const uint8_t* pData = source.GetData();
    ASSERT_NE(nullptr, pData);
    EXPECT_EQ(0, std::memcmp(pData, anWaveforms.data(), kVisualizationWaveformBytes)) << "the waveforms at 0 and 1024";
    VisFFTWork work;
    // The tables must be built before the first VisComputeSpectrum; one work area then serves both
    // channels.
    VisBuildFFTTables(&work);
    std::vector<uint8_t> anSpectrum(kVisualizationBins);
    for (int nChannel = 0; nChannel < 2; ++nChannel) {
        // The expected bins come from the same waveform through VisComputeSpectrum, so this checks
        // which channel lands where, not the transform itself. Channel 1 is read from
        // kVisualizationSamples on and compared at 2048 + kVisualizationBins.
        VisComputeSpectrum(&work, anWaveforms.data() + nChannel * kVisualizationSamples, anSpectrum.data());
        EXPECT_EQ(0, std::memcmp(pData + 2048 + nChannel * kVisualizationBins, anSpectrum.data(), kVisualizationBins))
            << "channel " << nChannel << "'s spectrum right after the waveforms";
    }
    EXPECT_EQ(u"", source.GetText(u"Image")) << "nothing plays";
    EXPECT_EQ(u"", source.GetText(u"Unknown Field"));
}

TEST_F(DXVisDisplayTest, TheChosenSceneShowsThePlaylistsPicturesAndNoSceneShowsNothing)
{
    // TearDown's DestroyHVCore releases the core, even when an ASSERT ends the test early.
    g_pCore.Reset(new CHVCore);
    ASSERT_TRUE(g_pCore->CreateDB());
    ASSERT_EQ(eLibraryLoaded, g_pCore->GetDBCore()->LoadLibrary(
                                  u"Vis", CWString::FromUtf8((HomePath() / "Library").string() + "/"), false, -1));
    HVDB* pLibrary = GetHVDB();
    CMediaInfoArray pictures(pLibrary);
    for (const char16_t* pszName : {u"/pictures/One.png", u"/pictures/Two.png"}) {
        CMediaFile* pRecord = pLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        // Only the path is recorded and no picture is written to disk; the test compares names, in
        // the order appended here.
        pRecord->SetString(u"Filename", pszName, false);
        pictures.Append(pRecord->GetKey());
    }
    CPlaylistsExDB* pPlaylists = pLibrary->GetPLDB();
    ASSERT_NE(nullptr, pPlaylists);
    // In a group of the user's: any playlist of that name will do.
    const int nID = pPlaylists->CreatePlaylistByPath(u"Screens\\3D Visualization Images", PLAYLIST_KIND_PLAYLIST, 0,
                                                     true, false, nullptr, 0, false);
    ASSERT_NE(0, nID);
    // The playlist is filled before the first Draw, so the engine that Draw starts finds both
    // pictures.
    pPlaylists->SetPlaylistFiles(nID, pictures, false);

    CVisHostWnd host;
    ASSERT_TRUE(VXWnd::Create(&host, 0, u"Halvora Vis Test", u"host", WS_POPUP | WS_VISIBLE, 0, nullptr, true, true,
                              VXRect(0, 0, kVisSide, kVisSide), VXWndRef()));
    VXDrawContext dc;
    ASSERT_TRUE(dc.Prepare(kVisSide, kVisSide));
    const RECT rc{0, 0, kVisSide, kVisSide};
    CDXVisDisplay display(kVisZone);
    // Has to be read before the first SetDisplayVisScene below, which replaces the default.
    EXPECT_EQ(kDXDefaultVisScene, GetDisplayVisScene()) << "the spectrum bars until the user chooses";

    SetDisplayVisScene(6);
    // Nothing starts the engine explicitly: Draw does so once a scene is chosen and the window has
    // room.
    ASSERT_TRUE(display.Draw(host.GetHwnd(), dc.GetDC(), rc)) << display.GetEngine().GetLastErrorText().ToUtf8();
    EXPECT_TRUE(display.IsRunning());
    EXPECT_EQ(6, display.GetEngine().GetSceneIndex());
    EXPECT_EQ((std::vector<CWString>{u"/pictures/One.png", u"/pictures/Two.png"}), display.GetEngine().GetImageList());
    SetDisplayVisScene(13);
    ASSERT_TRUE(display.Draw(host.GetHwnd(), dc.GetDC(), rc));
    EXPECT_EQ(13, display.GetEngine().GetSceneIndex()) << "a new choice shows at the next frame";

    SetDisplayVisScene(kDXNoVisScene);
    EXPECT_FALSE(display.Draw(host.GetHwnd(), dc.GetDC(), rc));
    EXPECT_FALSE(display.IsRunning()) << "no scene, no engine";
    EXPECT_FALSE(display.CanStart());
    SetDisplayVisScene(99);
    EXPECT_EQ(kDXNoVisScene, GetDisplayVisScene()) << "a scene that is not one is none";
    // A valid scene again, so that only the window's size can make the next Draw refuse.
    SetDisplayVisScene(1);
    ::MoveWindow(host.GetHwnd(), 0, 0, 0, 0, TRUE);
    // rc is still 64 x 64, so it is the host window's empty area that counts. The engine was
    // already stopped above, so this shows that Draw starts none.
    EXPECT_FALSE(display.Draw(host.GetHwnd(), dc.GetDC(), rc));
    EXPECT_FALSE(display.IsRunning()) << "a display with no room runs no engine";
    host.Destroy();
}

} // namespace
