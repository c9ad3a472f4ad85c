#include "media/tv/TVInstall.h"

#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "app/frame/FrameServices.h"
#include "library/filelists/MediaInfoArray.h"
#include "media/tv/PowerService.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVRecords.h"
#include "ui/main/commands/OtherCommandHandler.h"

namespace {

CTVDeviceManager* GetTVDeviceManager()
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? static_cast<CTVDeviceManager*>(pTools->GetTVControl(true)) : nullptr;
}

bool PlayFirstChannel()
{
    CMediaInfoArray channels;
    if (!GetTVChannels(channels, true, CWString()))
        return false;
    CTVDeviceManager* pManager = GetTVDeviceManager();
    return pManager && pManager->PlayTVChannel(channels.GetFileAt(0));
}

} // namespace

void InstallTelevision()
{
    CHVToolsCore::SetToolCreator(EHVTool::TVControl, [](CHVToolsCore&, intptr_t) -> CHVTool* {
        return new CTVDeviceManager(CreateTunerEnumerator());
    });
    CTVPlayer::SetCancelRecording([](int nRuleID, int nProgramKey) {
        if (CTVDeviceManager* pManager = GetTVDeviceManager())
            pManager->GetRecordingDatabase().CancelRecording(nRuleID, nProgramKey);
    });
    SetPlayTelevisionHandler(PlayFirstChannel);
    // Standby asks only a TV manager that exists.
    SetStandbyHooks({[]() -> int64_t {
                         CHVToolsCore* pTools = GetToolsCore();
                         auto* pManager = pTools ? static_cast<CTVDeviceManager*>(pTools->GetTVControl(false))
                                                 : nullptr;
                         return pManager ? pManager->GetMillisecondsToNextWake() : -1;
                     },
                     [](int64_t nMs) { return GetPowerService().SetWakeTimer(nMs); }});
}
