/*
 * Renders a small Ogg clip through CDShowFileRenderer and looks at which filters the graph ends up
 * holding. The fixture writes the clip and owns the graph, and Configure stores filter choices in
 * the settings before a test creates its renderer. The tests follow a configured source that
 * works, one that fails and gives way to uridecodebin, an added transform filter, and a file that
 * cannot be rendered.
 */
#include "playback/directshow/DShowFileRenderer.h"

#include <gtest/gtest.h>

#include "platform/media/MediaGraph.h"
#include "playback/directshow/FilterOperations.h"
#include "support/HalvoraTest.h"
#include "support/MediaTestVideo.h"
#include "system/settings/SettingsKey.h"

class DShowFileRendererTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        const auto path = HomePath() / "clip.ogg";
        ASSERT_TRUE(WriteMediaTestVideo(path, 32, 24, 3));
        m_strFile = CWString::FromUtf8(path.string());
        m_graph.SetAudioMuted(true);
    }
    void TearDown() override
    {
        CloseSettingsRegistry();
        CHalvoraTest::TearDown();
    }
    // Writes under the ogg key of zone index 0, the zone the renderers here are given. An ASSERT
    // that fails in here leaves only this helper, and the test itself runs on.
    void Configure(const std::vector<std::pair<CWString, CWString>>& aValues)
    {
        CSettingsKey key;
        ASSERT_TRUE(OpenSettingsKey(CDShowZoneFilters::GetKeyName(0, u"ogg"), key, kSettingsCreate));
        for (const auto& [strName, strValue] : aValues)
            key.WriteString(strName, strValue);
    }
    bool GraphHas(const char16_t* pszFactory) { return SUCCEEDED(FindFilterByClsid(&m_graph, pszFactory, nullptr)); }

    CWString m_strFile;
    CMediaGraph m_graph;
};

TEST_F(DShowFileRendererTest, TheZonesSourceFilterRendersTheFile)
{
    Configure({{u"SourceFilter", u"@gst:oggdemux"}});
    CDShowFileRenderer renderer(CFileName(m_strFile), &m_graph, 0);
    EXPECT_EQ(CWString(u"ogg"), renderer.GetFileType());
    EXPECT_TRUE(SUCCEEDED(renderer.RenderFile()));
    EXPECT_TRUE(GraphHas(u"oggdemux"));
    EXPECT_TRUE(m_graph.IsFilterConnected(renderer.GetSourceFilter()));
    EXPECT_FALSE(GraphHas(u"uridecodebin")) << "the graph's own rendering was not needed";
}

TEST_F(DShowFileRendererTest, ASourceThatDoesNotRenderLeavesTheGraphBeforeTheFallback)
{
    // A Matroska demuxer cannot read an Ogg clip, so the configured source has to fail and be
    // taken out again before uridecodebin renders.
    Configure({{u"SourceFilter", u"@gst:matroskademux"}});
    CDShowFileRenderer renderer(CFileName(m_strFile), &m_graph, 0);
    EXPECT_TRUE(SUCCEEDED(renderer.RenderFile()));
    EXPECT_FALSE(GraphHas(u"matroskademux"));
    EXPECT_TRUE(GraphHas(u"uridecodebin"));
    SMediaEvent event;
    EXPECT_FALSE(m_graph.GetEvent(event)) << "the failed source's errors are not reported";
}

TEST_F(DShowFileRendererTest, ConfiguredTransformFiltersJoinTheVideoChain)
{
    // TransformFilters holds names, and each name is itself a value holding the filter: Flip leads
    // to @gst:videoflip.
    Configure({{u"TransformFilters", u"Flip"}, {u"Flip", u"@gst:videoflip"}});
    CDShowFileRenderer renderer(CFileName(m_strFile), &m_graph, 0);
    // S_FALSE is a success code, so SUCCEEDED could not tell it from S_OK and the exact value is
    // compared.
    EXPECT_EQ(S_FALSE, CDShowFileRenderer(CFileName(u"/x/none.avi"), &m_graph, 0).LoadTransformFilters())
        << "nothing configured for avi";
    EXPECT_TRUE(SUCCEEDED(renderer.RenderFile()));
    CWString strFlip;
    ASSERT_TRUE(SUCCEEDED(FindFilterByClsid(&m_graph, u"videoflip", &strFlip)));
    EXPECT_TRUE(m_graph.IsFilterConnected(strFlip));
    EXPECT_EQ(kMediaErrorNotFound, MuteGraphAudio(&m_graph)) << "no audio renderer to replace";
}

TEST_F(DShowFileRendererTest, AFileNothingRendersFailsWithAnEmptyGraph)
{
    // The path names a file that was not written. The empty name list shows that failed attempts
    // leave no filters behind.
    CDShowFileRenderer renderer(CFileName(CWString::FromUtf8((HomePath() / "missing.mkv").string())), &m_graph, 0);
    EXPECT_TRUE(FAILED(renderer.RenderFile()));
    EXPECT_TRUE(m_graph.GetFilterNames().empty());
    EXPECT_EQ(E_POINTER, CDShowFileRenderer(CFileName(m_strFile), nullptr, 0).RenderFile());
}
