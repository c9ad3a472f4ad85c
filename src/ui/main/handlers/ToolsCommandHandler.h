#pragma once
// CHVToolsCommandHandler: the tools commands (23000-23023 and the image tools 31000-31005):
// import, disc ripping and burning, conversion, audio analysis, the tool dialogs, Options,
// portable devices, television and the image tools, with the answers to their queries.
// Commands whose programs do not exist on Linux (the photo tool, the licence managers, the
// WMA licence module) are withheld: IsToolsCommandWithheld says so, the menus leave them out
// and the handler declines them. Tools of parts this program lacks are offered greyed.
// Lossless rotation runs on a worker thread behind a busy display; each file is replaced only
// by a complete new file, so an error or a crash keeps the original.
// The factory makes it (InstallHandlers) and the tools core keeps it.
// Thread: the UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/core/CommandHandler.h"
#include "platform/base/ThreadChecker.h"
#include "ui/main/handlers/HandlerServices.h"
#include "ui/main/handlers/ImageRotationThread.h"

inline constexpr int HVC_IMPORT = 23000;
inline constexpr int HVC_RIP_CD = 23001;
inline constexpr int HVC_BURN_CD = 23002;
inline constexpr int HVC_SOUND_RECORDER = 23003;
inline constexpr int HVC_CONVERT_FORMAT = 23004;
inline constexpr int HVC_ANALYZE_AUDIO = 23005;
inline constexpr int HVC_RUN_PICTAVO = 23006;
inline constexpr int HVC_VO_VOZOVER = 23007;
inline constexpr int HVC_LICENSE_MANAGER = 23008;
inline constexpr int HVC_PLUGIN_MANAGER = 23009;
inline constexpr int HVC_SKIN_MANAGER = 23010;
inline constexpr int HVC_OPTIONS = 23011;
inline constexpr int HVC_WMA_LICENSE_MANAGER = 23013;
inline constexpr int HVC_HANDHELD_UPLOAD = 23015;
inline constexpr int HVC_HANDHELD_UPLOAD_DONE = 23016;
inline constexpr int HVC_CLOSE_HANDHELD = 23017;
inline constexpr int HVC_HANDHELD_OPTIONS = 23018;
inline constexpr int HVC_HANDHELD_INFO_DUMP = 23019;
inline constexpr int HVC_SYNCHRONIZE_LIBRARY = 23020;
inline constexpr int HVC_LIBRARY_OPTIONS = 23021;
inline constexpr int HVC_EJECT_HANDHELD = 23022;
inline constexpr int HVC_WATCH_TV = 23023;
inline constexpr int HVC_IMAGE_ACTION = 31000;
inline constexpr int HVC_ROTATE_LEFT = 31001;
inline constexpr int HVC_ROTATE_RIGHT = 31002;
inline constexpr int HVC_ROTATE_UPSIDE_DOWN = 31003;
inline constexpr int HVC_RESIZE_IMAGES = 31004;
inline constexpr int HVC_EDIT_IMAGE = 31005;

// The Options page masks: every page but "Converter" and "Recorder", and "Library & Folders".
inline constexpr int kOptionsAllPages = static_cast<int>(0xfffff9ffU);
inline constexpr int kOptionsLibraryPage = 0x1000;
// More files than this make the CD label export ask first.
inline constexpr int kLabelExportAskAbove = 250;
inline constexpr int HVC_NOTIFY_IMAGE_ROTATED = 34066;

class CBusyDisplay;

class CHVToolsCommandHandler final : public CHVCommandHandler, private IImageRotationListener {
public:
    // Null: the program's services.
    explicit CHVToolsCommandHandler(IHVHandlerServices* pServices = nullptr);
    ~CHVToolsCommandHandler() override;

    LRESULT HandleCommand(int nCode, intptr_t nParam) override;
    // Why a command of this handler is greyed (no drive, no burner, no device, a tool this
    // build lacks, party mode); empty when it is offered or not this handler's.
    CWString DescribeDisabledCommand(int nCode, intptr_t nParam);

    // Starts turning the files (the current list when none are given) by 90, 180 or 270
    // degrees clockwise; false when a rotation is still running or there is nothing to turn.
    bool RotateImages(int nAngle, std::vector<SHandlerFile> aFiles);
    bool IsRotating() const { return m_spRotation && !m_bRotationFinished; }

private:
    LRESULT AnswerQuery(int nCode, intptr_t nParam);
    LRESULT RunCommand(int nCode, intptr_t nParam);
    void Rip();
    void Burn();
    void Convert();
    void OpenWithFiles(EHandlerTool eTool, const char16_t* pszNoFiles);
    void ExportLabels();
    void EditImage();

    void OnRotationStarting(int nIndex, int nCount) override;
    void OnRotationDone(int nIndex, bool bTurned) override;
    void OnRotationFinished() override;

    CThreadChecker m_threadChecker;
    IHVHandlerServices& m_services;
    std::unique_ptr<CImageRotationThread> m_spRotation;
    std::unique_ptr<CBusyDisplay> m_spBusy;
    bool m_bRotationFinished = false;
    int m_nRotationFailures = 0;
};

// The commands whose programs do not exist on this system: never offered.
bool IsToolsCommandWithheld(int nCode);
