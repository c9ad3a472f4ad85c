#pragma once
// CHVDiscViewInfo: the place of an optical drive (kind 4), of a folder on its disc, or, without
// a drive, the drives' own place. The tree shows one per drive the library's removable-media
// table knows, so drives come and go with the volumes. Its view shows the disc's tracks (or the
// media files of a data disc or folder) in the disc track list, as the disc analyser reads
// them. Its menu plays the files, ejects and rips the disc, erases a burner's rewritable disc,
// looks the disc's information up and shows it; a drive's disc takes a new name.
// State in properties: "Drive" (the device, "/dev/sr0"), "Path" (below the disc's root, one
// trailing "/", empty for the drive) and "Volume ID" (the disc's serial when last seen).
// Thread: the UI thread.

#include <functional>

#include "ui/main/viewinfo/HVViewInfo.h"

class IBurnWriterEntry;

inline constexpr int kDiscCmdEject = 25020;
inline constexpr int kDiscCmdRip = 25013;
// "CD Information...": the album and track names of the drive's disc (also the disc header's
// "Edit Disc Information"); the properties of the place on other discs.
inline constexpr int kDiscCmdCDInformation = 21025;
inline constexpr int kDiscCmdProperties = 21012;
inline constexpr int kDiscCmdRename = 21005;
inline constexpr int kDiscCmdDelete = 21004;
// "New Folder" in a burner's layout (the tree makes it).
inline constexpr int kDiscCmdNewFolder = 25010;
// "Erase Disc": a burner's rewritable disc.
inline constexpr int kDiscCmdErase = 25018;
// The disc-information actions on an audio CD (all three) or a DVD or data disc (look up again
// and submit): submit it, look it up again marking it as edited, look it up again.
inline constexpr int kDiscCmdSubmit = 25012;
inline constexpr int kDiscCmdLookupAndMark = 25019;
inline constexpr int kDiscCmdLookupAgain = 25011;
inline constexpr char16_t kDiscHeaderPane[] = u"Disc View - Header";
inline constexpr char16_t kDiscListPane[] = u"Disc View - List";

class CHVDiscViewInfo : public CHVViewInfo {
public:
    CHVDiscViewInfo() : CHVViewInfo(eViewKindDisc) {}
    CHVDiscViewInfo(const CWString& strDrive, const CWString& strPath);

    CWString GetDisplayName() const override;
    CWString GetSmallIconImageName() const override;
    CWString GetTooltip() const override;
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    // The disc header over the view's list (the parameter); the caller owns it.
    CViewHeaderWnd* CreateHeaderWnd(const VXWndRef& refParent, intptr_t nParam) override;
    std::unique_ptr<CHVViewInfo> Clone() const override;
    int GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode) override;
    int GetViewStateKey(CHVViewStateKeyChain& aChain) const override;
    int GetListOptions(int /*nValue*/) const override { return 32; }
    // A folder of the burner's layout, to move it under another.
    int CanDrag() const override;
    // A drive whose disc the removable-media table knows takes a new name for that disc, a
    // data disc's burner a new disc name, a virtual folder a new folder name.
    int CanRename() const override;
    // A virtual folder leaves the layout with what it holds, without asking.
    int CanDelete() const override { return IsVirtualFolder() ? 1 : 0; }
    int Delete() override;
    // The disc's name without the drive.
    CWString GetRenameText() const override;
    int Rename(const CWString& strName) override;
    int RefreshTreeAfterRename() const override { return 1; }
    int HasMenu(int /*nMode*/) const override { return 1; }
    int FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow) override;
    int HandleCommand(int nCode, intptr_t nParam) override;
    // Files dropped on a burner or its virtual folder join its layout there.
    int GetDropChoices(CTransferData& data) override;
    int Drop(CTransferData& data) override;
    int GetStyleFlag() const override { return 0; }

    // The burner entry of a writer drive; null for anything else.
    IBurnWriterEntry* FindDriveWriter() const;
    // What is in the drive, as the disc analyser reports it (kDiscContentNone ...).
    int GetDiscType() const;
    // Whether the item has folders: the burner's layout holds some below it, or the disc is
    // one of data files or of another kind.
    bool HasChildItems() const;
    // The drive's disc name, and " (drive)" after it when asked; empty for a folder.
    CWString GetDriveDisplayName(bool bWithDrive) const;
    // The item in the burn layout's form: the drive, "\", the path with "\" between folders and
    // one at the end ("/dev/sr0\Music\Live\").
    CWString GetFullPath() const;
    bool IsBurner() const;
    // A folder of the burner's layout that is not on its disc.
    bool IsVirtualFolder() const;
    // The drive's current disc serial into "Volume ID"; whether it differs from the stored one.
    bool RefreshVolumeID();
    // The disc-information action on the drive: submit, look up and mark, look up again; inline
    // runs it without the analyser's window. 0 without a drive or a runner.
    int RunDiscAction(bool bSubmit, bool bLookupAndMark, bool bLookupAgain, bool bInline);

private:
    // A virtual folder dragged onto this item moves below it.
    int DropLayoutFolder(CTransferData& data);
};

// The tree lists a burner's layout folders and makes new ones through the burn service.
void InstallDiscLayoutTree();

// What "CD Information..." runs on the drive (the CD analyser installs it at start-up); without
// one the menu does not offer it.
void SetDiscInformationEditor(std::function<void(const CWString& strDrive)> fnEdit);

// What the disc-information actions run on the drive (installed with the CD analyser); without
// one the menu does not offer them.
struct SDiscAction {
    bool bSubmit = false;
    bool bLookupAndMark = false;
    bool bLookupAgain = false;
    bool bInline = false;
};
void SetDiscActionRunner(std::function<void(const CWString& strDrive, const SDiscAction& action)> fnRun);

// "General - Online Metadata Automatic Cover Art Submit": a drive's view closing submits the
// disc its track list had edited.
inline constexpr int kDiscSubmitOnCloseSetting = 9;
