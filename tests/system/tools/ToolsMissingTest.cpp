/*
 * Checks what callers of the tools accessors get when the module cannot be loaded: texts come back
 * unchanged, helpers are null, questions answer with their default and dialogs count as cancelled.
 * SetUp points the loader at an empty folder and gives CToolsModule another file name; tests that
 * need the real module undo one or both. Both settings outlive a test, so TearDown gives back the
 * folder and the base fixture resets the module.
 */
#include <filesystem>
#include <fstream>

#include "core/CoreHooks.h"
#include "core/TextFormat.h"
#include "core/WStringArray.h"
#include "system/modules/ModuleLoader.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/MessageBoxDesc.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Skinning.h"
#include "system/tools/StringHelper.h"
#include "system/tools/Translation.h"
#include "ToolsTestSupport.h"

namespace {

// The loader looks in an empty folder for a module name that no test has loaded, as a program
// would find its folder without VXTools.so.
class ToolsMissingTest : public CToolsTest {
protected:
    // The base SetUp calls ResetForTests() without a name, so the other name has to be set after
    // it or it would be lost.
    void SetUp() override
    {
        CToolsTest::SetUp();
        const std::filesystem::path empty = HomePath() / "no-modules";
        std::filesystem::create_directories(empty);
        CModuleLoader::SetModuleFolderForTests(CWString::FromUtf8(empty.string()));
        CToolsModule::ResetForTests("VXToolsMissing.so");
    }
    void TearDown() override
    {
        CModuleLoader::SetModuleFolderForTests(CWString());
        CToolsTest::TearDown();
    }
};

TEST_F(ToolsMissingTest, EveryAccessorKeepsItsNullPath)
{
    EXPECT_FALSE(CToolsModule::Load());
    EXPECT_EQ(CWString(u"Information"), Translate(CWString(u"Information")));
    EXPECT_EQ(nullptr, GetTranslationHelper());
    EXPECT_EQ(nullptr, GetStringHelper());
    EXPECT_EQ(nullptr, GetProductInfo(1));
    EXPECT_EQ(0u, GetProductInfoInt(5, CWString(u"List")));
    EXPECT_FALSE(GetProductOption(69));
    EXPECT_EQ(CWString(), GetProductText(7));
    EXPECT_EQ(CWString(), GetProductString(13));
    EXPECT_EQ(3, GetProductDefinitionValue(CWString(u"/*/General/DefaultShuffleMode"), 3));
    EXPECT_EQ(nullptr, GetSkinning(true));
    EXPECT_EQ(nullptr, GetMessageBoxHelper());
    // IDNO is the default passed in and comes back as the answer. ShowMessageBox has no result to
    // check; it only has to return.
    EXPECT_EQ(IDNO, AskMessageBox(CWString(u"Sure?"), CWString(u"Q"), MB_YESNO, IDNO, CWString(u"Kept")));
    ShowMessageBox(CWString(u"Note"), CWString(u"Info"), CWString(u"Note Shown"));
    EXPECT_EQ(CWString(u"2 minutes"), FormatCount(2, CWString(u"minute"), CWString(u"s")));

    CWStringArray array;
    for (const char16_t* psz : {u"b", u"A", u"c"})
        array.Add(psz);
    SortStringArrayParallel(array);
    EXPECT_EQ(CWString(u"A"), array[0]) << "core's no-case order stands in";
}

TEST_F(ToolsMissingTest, LoadedModuleHasNoSkinEngineYet)
{
    // An empty string brings back the usual folder and ResetForTests() the usual file name; Load
    // needs both. After it succeeds, a null from GetSkinning cannot be blamed on a failed load.
    CModuleLoader::SetModuleFolderForTests(CWString());
    CToolsModule::ResetForTests();
    ASSERT_TRUE(CToolsModule::Load());
    EXPECT_EQ(nullptr, GetSkinning(true));
    EXPECT_EQ(nullptr, GetSkinning(false));
}

TEST_F(ToolsMissingTest, AModuleMissingFromOneFolderIsLookedForInTheNext)
{
    // The file name is restored but not the folder, so the first Load fails because of the folder
    // alone. No reset follows the change of folder: the second Load has to look again by itself.
    CToolsModule::ResetForTests();
    EXPECT_FALSE(CToolsModule::Load()) << "the empty folder has no module";
    CModuleLoader::SetModuleFolderForTests(CWString());
    EXPECT_TRUE(CToolsModule::Load()) << "the miss must not outlive the folder it was made in";
    EXPECT_NE(nullptr, GetStringHelper());
}

TEST_F(ToolsMissingTest, TheTagAnalyzerFollowsTheModuleFolder)
{
    const CWString strEmpty = CModuleLoader::GetModuleFolder();
    // The order covers both changes: an earlier failure must not stick once the folder has the
    // module, and an earlier success must not carry over to the empty folder.
    for (const bool bModule : {false, true, false}) {
        SCOPED_TRACE(bModule ? "the module folder" : "an empty folder");
        CModuleLoader::SetModuleFolderForTests(bModule ? CWString() : strEmpty);
        // Twice: an analyzer this thread made before must not stand in for the folder's.
        for (int i = 0; i < 2; ++i) {
            CAnalyzerHelper helper(u"/nowhere/x.mp3");
            EXPECT_EQ(bModule, helper.Create());
        }
    }
}

TEST_F(ToolsMissingTest, DialogsAreCancelledWithoutTheModule)
{
    // The two calls that take strText could put an answer in it, so "keep" shows that a cancelled
    // dialog writes nothing.
    CWString strText(u"keep");
    EXPECT_EQ(IDCANCEL, AskForText(strText, CWString(u"Name:"), CWString(u"Q"), CWString(u"x")));
    EXPECT_EQ(CWString(u"keep"), strText);
    EXPECT_EQ(0, ShowFileDialog(1, strText, CWString(u"T"), CWString(u"/m"), CWString(u"A (*.a)|*.a||")));
    EXPECT_EQ(CWString(u"keep"), strText);
    EXPECT_EQ(CWString(), RunFileDialog(EFileDialogMode::Save, CWString(u"/m/a.xml"), CWString(), CWString(u"xml")));
    EXPECT_EQ(CWString(), BrowseForFolder(nullptr, CWString(u"Pick"), CWString(u"/m")));
    EXPECT_EQ(nullptr, CreateBusyDisplay(nullptr, CWString(u"Wait"), 500));

    CMessageBoxDesc desc;
    desc.AddButton(CWString(u"Yes"));
    desc.AddButton(CWString(u"No"));
    desc.SetDefaultText(CWString(u"No"));
    EXPECT_EQ(CWString(u"No"), desc.Show()) << "the box answers its default";
}

TEST_F(ToolsMissingTest, NoTagAnalyzerIsMade)
{
    // The file exists, so its absence cannot be why Create fails. Open and GetInfo must then cope
    // with a helper that has no analyzer.
    const std::filesystem::path path = HomePath() / "tune.mp3";
    std::ofstream(path) << "tune";
    CAnalyzerHelper helper(CWString::FromUtf8(path.string()));
    EXPECT_FALSE(helper.Create());
    EXPECT_FALSE(helper.Open(false));
    EXPECT_EQ(nullptr, helper.GetInfo());
}

} // namespace
