// The drop-target host: the media host's three actions asked with a menu and carried out in
// the current zone, the base host's Move and Copy, the effect a finished drop reports, the
// menu point of list and tree views, and drops of files from the desktop.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/databases/CurPlaylistDB.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/ThreadId.h"
#include "platform/controls/CommonControls.h"
#include "platform/controls/ListView.h"
#include "platform/controls/TreeView.h"
#include "platform/shell/DataObject.h"
#include "platform/shell/DragDrop.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Input.h"
#include "platform/window/InputInjector.h"
#include "platform/window/Monitors.h"
#include "platform/window/UiThread.h"
#include "playback/zones/FakePlaybackEngine.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "playback/zones/PlayRequest.h"
#include "playback/zones/ZoneServices.h"
#include "support/WavFixture.h"
#include "system/files/FileName.h"
#include "system/settings/Preferences.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/KitTestSupport.h"
#include "ui/main/drop/DropTargetHost.h"
#include "ui/main/transfer/ClipboardFormats.h"
#include "ui/main/transfer/ClipboardHelper.h"
#include "ui/main/transfer/DragSource.h"

// Runs drop-target hosts in the test's own process against a library core, one player zone on a
// fake engine and a plain window as the target. The fixture builds that world for each test, and
// small host classes change which actions are offered or record which ones were carried out. Tests
// enter through the host's own calls, through the IDropTarget registered for the window, or
// through a simulated desktop drop. Where a menu will open, its answer must be posted first,
// because the call that opens the menu returns only with the outcome. Results are read from the
// zone's playlist, the recorded actions or the clipboard payload.
CZonesFakeEngine::CFileNameProbe::CFileNameProbe(const CWString& strPacked)
{
    CFileName name;
    name.ParsePackedName(strPacked);
    m_strPath = name.GetPath();
}

namespace {

// Gives every action one text, as a translation that maps them alike would.
class CSameTextMediaHost : public CMediaDropTargetHost {
public:
    // Lets the media host fill in its choices, then rebuilds them with the same action text and
    // effect but one common last argument. A host that told the picked action apart by that shared
    // text could not pass the menu test.
    int FillTransferChoices(CTransferData& transfer) override
    {
        CMediaDropTargetHost::FillTransferChoices(transfer);
        // Taken by value: the loop below reads this copy after ClearActions has emptied the
        // transfer's own list.
        const std::vector<STransferAction> aActions = transfer.GetActions();
        transfer.ClearActions();
        for (const STransferAction& action : aActions)
            transfer.AddAction(action.strText, action.nEffect, u"Same");
        return 1;
    }
};

// Records what it is asked to carry out; accepts what bAccept says.
class CRecordingDropHost : public CDropTargetHost {
public:
    // A transfer with m_bQuery set only asks whether the action would be accepted, so it gets an
    // answer but leaves no record. m_aDone therefore holds real executions in their order, even
    // when they are refused.
    int ExecuteTransfer(CTransferData& transfer) override
    {
        if (!transfer.m_bQuery)
            m_aDone.emplace_back(transfer.GetDropAction().strText.GetString());
        return m_bAccept ? 1 : 0;
    }
    bool m_bAccept = true;
    std::vector<std::u16string> m_aDone;
};

class DropTargetHostTest : public kit_test::CKitTest {
protected:
    // The order matters: the preferences key is opened before anything is written to it, the core
    // exists before fields and zones are added, and the zone services and zone count are in place
    // before CreateZones, which needs them to build its single zone on the fake engine.
    void SetUp() override
    {
        CKitTest::SetUp();
        ASSERT_TRUE(AttachUiThread());
        ASSERT_TRUE(OpenPreferencesKey());
        g_pCore.Reset(new CHVCore);
        ASSERT_TRUE(g_pCore->CreateDB());
        ASSERT_TRUE(g_pCore->CreatePlayer());
        ASSERT_TRUE(g_pCore->CreateTools());
        for (const char16_t* pszField : {u"Name", u"Media Type", u"File Type", u"Album"}) {
            auto* pField = new CLibraryField(GetHVDB());
            pField->m_strName = pszField;
            pField->m_strDisplayName = pszField;
            GetHVDB()->GetFieldArray()->AddField(pField, MergeNone);
        }
        // Added apart from the loop because its data type is a path, while the other fields keep
        // the default type. AddAudio and Playlist both rely on this field.
        auto* pFilename = new CLibraryField(GetHVDB());
        pFilename->m_strName = u"Filename";
        pFilename->m_strDisplayName = u"Filename";
        pFilename->m_nDataType = TypePath;
        GetHVDB()->GetFieldArray()->AddField(pFilename, MergeNone);
        SPlayerZoneServices services;
        services.fnCreateEngine = [](HWND, VXPlaybackEngineSink*) {
            return std::unique_ptr<VXPlaybackEngine>(std::make_unique<CZonesFakeEngine>());
        };
        services.fnPostCommand = [](int, intptr_t) { return TRUE; };
        services.fnSendCommand = [](int, intptr_t, int) { return LRESULT(0); };
        services.fnShowMessage = [](const CWString&, const CWString&) {};
        services.fnJumpOnPlay = [](CPlayerZone*, const CMediaInfoArray*, int, int) {};
        InstallPlayerZoneServices(std::move(services));
        g_PreferencesKey.WriteInt(kZoneCountSetting, 1);
        ASSERT_TRUE(GetPlayerCore()->CreateZones());
        InstallTransferTools();
        ASSERT_TRUE(CreateTop(&m_target, VXRect(100, 100, 500, 400)));
    }
    // The window goes first, while the core its hosts work with still exists. The tool creators
    // and zone services are set outside the core object, so they are cleared separately or they
    // would carry over into the next test. Pump comes before the UI thread is detached, so that
    // work still posted to it can run.
    void TearDown() override
    {
        m_target.Destroy();
        DestroyHVCore();
        CHVToolsCore::SetToolCreator(EHVTool::DragDropHelper, {});
        CHVToolsCore::SetToolCreator(EHVTool::Clipboard, {});
        ResetPlayerZoneServices();
        Pump();
        ClosePreferencesKey();
        DetachUiThread();
        CKitTest::TearDown();
    }
    // A library record of an audio file.
    static CMediaFile* AddAudio(const char16_t* pszFileName)
    {
        CMediaFile* pRecord = GetHVDB()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pRecord->SetString(u"Filename", pszFileName, false);
        pRecord->SetString(u"Media Type", u"Audio", false);
        pRecord->SetString(u"Name", pszFileName, false);
        return pRecord;
    }
    // Lists the file names of the first zone's playlist in list order, so that one comparison
    // checks both the contents and the order.
    static std::vector<std::u16string> Playlist()
    {
        std::vector<std::u16string> astrFiles;
        const CMediaInfoArray& list = GetPlayerCore()->GetZone(0)->GetCPLDB()->GetList();
        for (int n = 0; n < list.GetCount(); ++n)
            astrFiles.emplace_back(list.GetFileAt(n)->GetString(u"Filename").GetString());
        return astrFiles;
    }
    // Gives null when the installed clipboard tool is of another type, so a caller has to check
    // the result before using it.
    static CClipboardHelper* Clipboard() { return dynamic_cast<CClipboardHelper*>(GetToolsCore()->GetClipboard()); }
    // Once the menu is up, picks its item nIndex (-1 dismisses it).
    static void PickFromMenu(int nIndex)
    {
        // Posted instead of called, because the menu does not exist yet: the function runs when
        // the menu's loop dispatches it. It must therefore be queued before the call that opens
        // the menu. If it runs with no menu up, the assertion fails the test.
        PostToUiThread([nIndex] {
            VXMenu* pMenu = VXMenu::GetCurrentMenu();
            ASSERT_NE(pMenu, nullptr) << "no menu asked";
            if (nIndex < 0)
                pMenu->Dismiss(false);
            else
                pMenu->Choose(pMenu->GetRoot()->GetItem(nIndex));
        });
    }
    std::unique_ptr<CTransferData> TransferOf(CMediaFile* pRecord)
    {
        auto spTransfer = std::make_unique<CTransferData>();
        spTransfer->SetFiles(CMediaInfoArray::ConstructFromFile(pRecord), 1, nullptr);
        return spTransfer;
    }
    HWND Target() const { return m_target.GetHwnd(); }

    kit_test::CRecordingWnd m_target;
};

// Each case starts from a playlist holding only old.wav and drops new.wav. Item 0 replaces the
// list, item 1 appends to it, and item 2 leaves it alone although the transfer succeeds. Item -1
// dismisses the menu, which also leaves the list alone but makes RunTransfer return 0. Items 0 to
// 2 are repeated with identical texts and must give the same results.
TEST_F(DropTargetHostTest, TheMenuOffersThreeActionsAndEachDoesItsOwnThingWhateverTheirTexts)
{
    struct SCase {
        int nItem;
        std::vector<std::u16string> astrPlaylist;
        bool bSameTexts;
    };
    const SCase aCases[] = {
        {0, {u"/m/new.wav"}, false},  {1, {u"/m/old.wav", u"/m/new.wav"}, false}, {2, {u"/m/old.wav"}, false},
        {0, {u"/m/new.wav"}, true},   {1, {u"/m/old.wav", u"/m/new.wav"}, true},  {2, {u"/m/old.wav"}, true},
        {-1, {u"/m/old.wav"}, false},
    };
    CMediaFile* pOld = AddAudio(u"/m/old.wav");
    CMediaFile* pNew = AddAudio(u"/m/new.wav");
    for (const SCase& c : aCases) {
        SCOPED_TRACE(std::to_string(c.nItem) + (c.bSameTexts ? " with one text" : ""));
        // Replacing the list in every round removes what the previous case left there, so the
        // cases do not depend on their order.
        CPlayRequest start(CMediaInfoArray::ConstructFromFile(pOld), kInsertReplace);
        GetPlayerCore()->GetZone(0)->PlayFiles(start);
        ASSERT_EQ(Playlist(), std::vector<std::u16string>{u"/m/old.wav"});

        CMediaDropTargetHost mediaHost;
        CSameTextMediaHost sameTextHost;
        CDropTargetHost& host = c.bSameTexts ? static_cast<CDropTargetHost&>(sameTextHost) : mediaHost;
        host.EnableDrop(Target(), true, nullptr);
        auto spTransfer = TransferOf(pNew);
        // This query comes before the drop because it also sets m_bSeveralActions, which is
        // checked next, while no menu has been asked yet.
        ASSERT_TRUE(host.CanTransferAt(spTransfer.get(), POINT{10, 10}));
        EXPECT_TRUE(spTransfer->m_bSeveralActions) << "a drag shows the link cursor: the drop will ask";
        PickFromMenu(c.nItem);
        EXPECT_EQ(host.RunTransfer(spTransfer.get(), POINT{10, 10}, nullptr, true), c.nItem < 0 ? 0 : 1);
        EXPECT_EQ(Playlist(), c.astrPlaylist);
    }
}

TEST_F(DropTargetHostTest, AFinishedDropReportsACopyNeverAMove)
{
    CRecordingDropHost host;
    host.EnableDrop(Target(), true, nullptr);
    // Enabling the same window twice must not add a second registration: at the end of the test a
    // single disable is enough to leave the window without a drop target.
    host.EnableDrop(Target(), true, nullptr);
    CComPtr<IDropTarget> spTarget = FindDropTarget(Target());
    ASSERT_TRUE(spTarget);
    CComPtr<CTransferDataSource> spData = MakeRef<CTransferDataSource>();
    // IDropTarget takes screen coordinates, and this point lies inside the window placed at
    // 100,100. RunTransfer and CanTransferAt are given small points such as 10,10 instead.
    const POINTL pt{150, 150};
    struct SCase {
        DWORD nAllowed;
        DWORD nReported;
    };
    // Move is carried out in all three cases, but the source never hears of it, since a source
    // told of a move may delete its originals. With everything allowed the answer is Copy. With
    // only Move allowed there is no Copy to report, so the answer is none. With only Copy allowed
    // it is Copy again.
    for (const SCase& c : {SCase{DROPEFFECT_MOVE | DROPEFFECT_COPY | DROPEFFECT_LINK, DROPEFFECT_COPY},
                           SCase{DROPEFFECT_MOVE, DROPEFFECT_NONE}, SCase{DROPEFFECT_COPY, DROPEFFECT_COPY}}) {
        SCOPED_TRACE(c.nAllowed);
        DWORD nEffect = c.nAllowed;
        ASSERT_EQ(spTarget->DragEnter(spData.Get(), 0, pt, &nEffect), S_OK);
        // The effect is an in-out argument: the allowed set goes in and the host's answer comes
        // back in the same variable. It has to be reloaded before each call, or the next call
        // would see the previous answer as the allowed set.
        nEffect = c.nAllowed;
        ASSERT_EQ(spTarget->DragOver(0, pt, &nEffect), S_OK);
        EXPECT_NE(nEffect, DROPEFFECT_NONE);
        PickFromMenu(0); // Move and Copy both fit: the menu asks; Move is picked.
        nEffect = c.nAllowed;
        EXPECT_EQ(spTarget->Drop(spData.Get(), 0, pt, &nEffect), S_OK);
        EXPECT_EQ(nEffect, c.nReported);
    }
    EXPECT_EQ(host.m_aDone, (std::vector<std::u16string>(3, u"Move")));

    // From here the host refuses even the query, so no action fits and no menu opens, which is why
    // no pick is posted. The hover shows no drop, and the drop itself fails with E_FAIL.
    host.m_bAccept = false;
    DWORD nEffect = DROPEFFECT_COPY;
    EXPECT_EQ(spTarget->DragOver(0, pt, &nEffect), S_OK);
    EXPECT_EQ(nEffect, DROPEFFECT_NONE) << "nothing fits: no drop";
    nEffect = DROPEFFECT_COPY;
    EXPECT_EQ(spTarget->Drop(spData.Get(), 0, pt, &nEffect), E_FAIL);
    EXPECT_EQ(nEffect, DROPEFFECT_NONE);

    // The window already belongs to the first host. Comparing the registered pointer after both
    // calls shows that the second host neither replaced the registration on enable nor removed it
    // on disable.
    CRecordingDropHost second;
    second.EnableDrop(Target(), true, nullptr);
    second.EnableDrop(Target(), false, nullptr);
    EXPECT_EQ(FindDropTarget(Target()).Get(), spTarget.Get()) << "another host cannot take or revoke it";
    host.EnableDrop(Target(), false, nullptr);
    EXPECT_FALSE(FindDropTarget(Target())) << "disabling revokes the one registration";
}

TEST_F(DropTargetHostTest, ADropOfOneFittingActionTakesItWithoutAskingAndASourceOfCopiesSeesCopy)
{
    CTransferData transfer;
    transfer.GetFiles();
    // Narrows the choices to Move alone, which gives the drop exactly one fitting action.
    class CMoveOnlyHost : public CRecordingDropHost {
    public:
        int FillTransferChoices(CTransferData& transfer) override
        {
            transfer.SetMoveOnly();
            return 1;
        }
    } moveOnly;
    moveOnly.EnableDrop(Target(), true, nullptr);
    // No pick is posted here, so the drop has to finish without opening a menu that nothing would
    // answer.
    EXPECT_EQ(moveOnly.RunTransfer(&transfer, POINT{5, 5}, nullptr, true), 1) << "no menu was needed";
    EXPECT_EQ(moveOnly.m_aDone, std::vector<std::u16string>{u"Move"});

    CComPtr<IDropTarget> spTarget = FindDropTarget(Target());
    CComPtr<CTransferDataSource> spData = MakeRef<CTransferDataSource>();
    // The source allows only Copy while the host's single action is Move, so the two have nothing
    // in common and the hover must still show an effect the source permits.
    DWORD nEffect = DROPEFFECT_COPY;
    ASSERT_EQ(spTarget->DragEnter(spData.Get(), 0, POINTL{150, 150}, &nEffect), S_OK);
    ASSERT_EQ(spTarget->DragOver(0, POINTL{150, 150}, &nEffect), S_OK);
    EXPECT_EQ(nEffect, DROPEFFECT_COPY) << "the chosen Move is not allowed: the cursor shows the allowed set";
    spTarget->DragLeave();
}

// The sign of the command selects what OnPasteCommand does. Negated, it only asks, answering 1
// when a paste is possible and 2 when it is not. Plain, it pastes, answering 1 on success and 0
// when nothing was done. A command that is not the paste command also gives 0.
TEST_F(DropTargetHostTest, APasteTakesOnlyThisProcesssOwnPayloadAndCanBeRepeated)
{
    CRecordingDropHost host;
    host.EnableDrop(Target(), true, nullptr);
    EXPECT_EQ(host.OnPasteCommand(21000, 1), 0) << "not the paste command";
    EXPECT_EQ(host.OnPasteCommand(-kPasteCommand, 1), 2) << "nothing was copied";

    CClipboardHelper* pClipboard = Clipboard();
    ASSERT_NE(pClipboard, nullptr);
    CMediaInfoArray files = CMediaInfoArray::ConstructFromFile(AddAudio(u"/m/copied.wav"));
    pClipboard->CopyFiles(files, {0}, nullptr, true, SListText{});
    EXPECT_EQ(host.OnPasteCommand(-kPasteCommand, 0), 2) << "without the clipboard flag there is nothing to paste";
    EXPECT_EQ(host.OnPasteCommand(-kPasteCommand, 1), 1);
    // Two rounds show that pasting does not use up the payload. Only these two add to m_aDone, as
    // the query above records nothing.
    for (int nPaste = 0; nPaste < 2; ++nPaste)
        EXPECT_EQ(host.OnPasteCommand(kPasteCommand, 1), 1) << "a copy's preset Copy is taken without a menu";
    EXPECT_EQ(host.m_aDone, (std::vector<std::u16string>{u"Copy", u"Copy"}));
    ASSERT_NE(pClipboard->GetPayload(), nullptr);
    EXPECT_EQ(pClipboard->GetPayload()->GetFiles()->GetCount(), 1) << "the payload stays for the next paste";

    // The flag that was true for the copy above is false here, which makes it a cut: the preset
    // action becomes Move.
    pClipboard->CopyFiles(files, {0}, nullptr, false, SListText{});
    EXPECT_EQ(host.OnPasteCommand(kPasteCommand, 1), 1);
    EXPECT_EQ(host.m_aDone.back(), u"Move") << "a cut pastes as a move without a menu";

    // Another running instance wrote the record: its payload is not this process's.
    const std::vector<uint8_t> aForeign = MakeOwnClipboardRecord(true, GetCurrentProcessId() + 1);
    // The record goes in under the program's own clipboard format, so the format alone cannot
    // reveal where it came from. The process id, one higher than this process's, is what must make
    // the paste refuse it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // SetClipboardData requires movable memory and takes over the handle when it succeeds, so the
    // test does not free it.
    HGLOBAL hRecord = GlobalAlloc(GMEM_MOVEABLE, aForeign.size());
    std::memcpy(GlobalLock(hRecord), aForeign.data(), aForeign.size());
    GlobalUnlock(hRecord);
    SetClipboardData(pClipboard->GetFormat(), hRecord);
    CloseClipboard();
    EXPECT_EQ(host.OnPasteCommand(-kPasteCommand, 1), 2);
    EXPECT_EQ(host.OnPasteCommand(kPasteCommand, 1), 0);
    EXPECT_EQ(pClipboard->GetPayload(), nullptr) << "the stale payload is dropped";
    // Two copies and one cut make three, so the refused paste of the foreign record reached no
    // action.
    EXPECT_EQ(host.m_aDone.size(), 3u);
}

TEST_F(DropTargetHostTest, ThePasteOfTheDesktopsFileListBringsItsFilesIntoTheLibraryAsCopies)
{
    const std::filesystem::path media = HomePath() / "a b";
    std::filesystem::create_directories(media);
    WriteTestWav(media / "one.wav");
    // Takes the number of files during the real run, while the transfer is at hand, and then
    // passes on to the recording host. The count stays 0 if the paste brings no files.
    class CFilesHost : public CRecordingDropHost {
    public:
        int ExecuteTransfer(CTransferData& transfer) override
        {
            if (!transfer.m_bQuery && transfer.GetFiles())
                m_nFiles = transfer.GetFiles()->GetCount();
            return CRecordingDropHost::ExecuteTransfer(transfer);
        }
        int m_nFiles = 0;
    } host;
    host.EnableDrop(Target(), true, nullptr);
    // The file manager's text form: a marker line, the verb, then one file URI per line. The
    // folder's space is written as %20, so the file is found only if the URI is decoded.
    const CWString strList = u"x-special/nautilus-clipboard\ncopy\nfile://" +
                             CWString::FromUtf8((HomePath() / "a%20b" / "one.wav").string()) + u"\n";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // CF_UNICODETEXT must end with a null character, so the size counts one unit more than the
    // text, at two bytes each.
    const size_t nBytes = (static_cast<size_t>(strList.GetLength()) + 1) * sizeof(char16_t);
    HGLOBAL hText = GlobalAlloc(GMEM_MOVEABLE, nBytes);
    std::memcpy(GlobalLock(hText), strList.GetString(), nBytes);
    GlobalUnlock(hText);
    SetClipboardData(CF_UNICODETEXT, hText);
    CloseClipboard();

    EXPECT_EQ(host.OnPasteCommand(-kPasteCommand, 1), 1);
    EXPECT_EQ(host.OnPasteCommand(kPasteCommand, 1), 1);
    EXPECT_EQ(host.m_aDone, std::vector<std::u16string>{u"Copy"}) << "the desktop's files arrive as copies";
    EXPECT_EQ(host.m_nFiles, 1);
    // Looks the file up by its real path, with the space and not %20, so it also proves that the
    // decoded name is the one stored.
    EXPECT_NE(
        GetHVDB()->GetFileMap()->FindFileByFilename(CWString::FromUtf8((media / "one.wav").string()), kSavedInLibrary),
        nullptr);
}

// Drops a file together with a folder. The folder is read for its media, so the playlist holds
// one.wav followed by sub/two.wav, in the order of the drop.
TEST_F(DropTargetHostTest, FilesDroppedFromTheDesktopAreTakenIntoTheLibraryAndPlayed)
{
    const std::filesystem::path media = HomePath() / "media";
    std::filesystem::create_directories(media / "sub");
    WriteTestWav(media / "one.wav");
    WriteTestWav(media / "sub" / "two.wav");
    CMediaDropTargetHost host;
    host.EnableDrop(Target(), true, nullptr);
    SDesktopDrop drop;
    // A desktop drop names no window, only a point on the screen. 200,200 lies inside the target
    // window, so the drop reaches the host registered there.
    drop.ptScreen = POINT{200, 200};
    drop.aFiles = {CWString::FromUtf8((media / "one.wav").string()), CWString::FromUtf8((media / "sub").string())};
    PickFromMenu(0);
    DropFromDesktop(drop);
    EXPECT_EQ(Playlist(),
              (std::vector<std::u16string>{CWString::FromUtf8((media / "one.wav").string()).GetString(),
                                           CWString::FromUtf8((media / "sub" / "two.wav").string()).GetString()}));
    CMediaFile* pRecord = GetHVDB()->GetFileMap()->FindFileByFilename(CWString::FromUtf8((media / "one.wav").string()),
                                                                      kSavedInLibrary);
    EXPECT_NE(pRecord, nullptr) << "a dropped file becomes a library file";
}

// The menu still appears and its first action, which otherwise replaces the playlist, is picked.
// With no media to play, Drop must return 0 and leave old.wav in the list instead of replacing it
// with nothing.
TEST_F(DropTargetHostTest, ADropWithoutMediaPlaysNothingElseInstead)
{
    CMediaFile* pOld = AddAudio(u"/m/old.wav");
    CPlayRequest start(CMediaInfoArray::ConstructFromFile(pOld), kInsertReplace);
    GetPlayerCore()->GetZone(0)->PlayFiles(start);
    const std::filesystem::path notes = HomePath() / "notes.txt";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the drop reads the folder.
    std::ofstream(notes) << "not media";
    CMediaDropTargetHost host;
    host.EnableDrop(Target(), true, nullptr);
    CComPtr<CTransferDataSource> spData = MakeRef<CTransferDataSource>();
    ASSERT_TRUE(spData->SetFiles({CWString::FromUtf8(notes.string())}));
    PickFromMenu(0);
    EXPECT_EQ(host.Drop(spData.Get(), POINT{10, 10}), 0);
    EXPECT_EQ(Playlist(), std::vector<std::u16string>{u"/m/old.wav"});
}

TEST_F(DropTargetHostTest, AKeyboardMenuOpensAtTheSelectedItemOfAListOrTreeElseAtTheCursor)
{
    RegisterStandardControls();
    // The two coordinates differ from each other, so the later fallback checks can recognise the
    // cursor by x for the list and by y for the tree.
    CInputInjector::MoveMouse(7, 9);
    HWND hList = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_ICON, 0, 0, 300, 300, Target(),
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(hList, nullptr);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<LPWSTR>(u"one");
    SendMessageW(hList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    CDropTargetHost listHost;
    listHost.EnableDrop(hList, true, nullptr);
    POINT pt{};
    EXPECT_EQ(listHost.GetContextMenuPoint(pt).x, 7) << "nothing selected: the cursor";
    LVITEMW select{};
    select.stateMask = LVIS_SELECTED;
    select.state = LVIS_SELECTED;
    SendMessageW(hList, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&select));
    RECT rcIcon{};
    // LVM_GETITEMRECT reads the wanted part of the item from the rectangle's left member before
    // overwriting it with the result.
    rcIcon.left = LVIR_ICON;
    SendMessageW(hList, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rcIcon));
    // The expected point is the centre of the selected item's icon. It is converted because the
    // item rectangle is in client coordinates while the host answers in screen coordinates.
    POINT ptIcon{(rcIcon.left + rcIcon.right) / 2, (rcIcon.top + rcIcon.bottom) / 2};
    ClientToScreen(hList, &ptIcon);
    const POINT ptList = listHost.GetContextMenuPoint(pt);
    EXPECT_EQ(ptList.x, ptIcon.x);
    EXPECT_EQ(ptList.y, ptIcon.y);

    HWND hTree = CreateWindowExW(0, WC_TREEVIEWW, u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 300, Target(), nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(hTree, nullptr);
    TVINSERTSTRUCTW insert{};
    insert.hParent = TVI_ROOT;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<LPWSTR>(u"root");
    auto hItem = reinterpret_cast<HTREEITEM>(
        SendMessageW(hTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    CDropTargetHost treeHost;
    treeHost.EnableDrop(hTree, true, nullptr);
    EXPECT_EQ(treeHost.GetContextMenuPoint(pt).y, 9) << "no caret item: the cursor";
    SendMessageW(hTree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(hItem));
    // A tree view expects the item handle inside the rectangle it is about to fill, so the request
    // has to be prepared before the message is sent. TRUE limits the result to the item's text.
    RECT rcText = TreeItemRectRequest(hItem);
    SendMessageW(hTree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rcText));
    // For a tree the menu point is four pixels right of the text's left edge and halfway down the
    // row, not the centre as in a list.
    POINT ptText{rcText.left + 4, (rcText.top + rcText.bottom) / 2};
    ClientToScreen(hTree, &ptText);
    const POINT ptTree = treeHost.GetContextMenuPoint(pt);
    EXPECT_EQ(ptTree.x, ptText.x);
    EXPECT_EQ(ptTree.y, ptText.y);
}

} // namespace
