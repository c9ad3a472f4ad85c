/*
 * Holds one process-wide table of functions through which the interface's television questions and
 * commands pass. The table starts with defaults that mostly answer no or do nothing, so a caller
 * can use an entry without testing it first. Setting services replaces single entries, resetting
 * replaces the whole table, and the two list functions at the end work through whatever it holds
 * at that moment.
 */
#include "ui/fullscreen/DivantaTelevision.h"

#include <utility>

#include "library/filelists/MediaInfoArray.h"

namespace {

// No slot may be left empty, for calling an empty std::function throws. The clock gives the real
// local time even here.
SDivantaTelevisionServices DefaultDivantaTelevision()
{
    SDivantaTelevisionServices services;
    services.fnIsTVChannelFile = [](CMediaFile*) { return false; };
    services.fnIsTVChannelRecord = [](CMediaFile*) { return false; };
    services.fnIsTVRecordingFile = [](CMediaFile*) { return false; };
    services.fnGetTVProgramTimes = [](CMediaFile*, CDateTime&, CDateTime&) { return false; };
    services.fnCanExecuteTVProgramCommand = [](CMediaFile*, int) { return false; };
    services.fnExecuteTVProgramCommand = [](CMediaFile*, int) { return false; };
    services.fnFillTVProgramMenu = [](CMediaFile*, int) { return CWString(); };
    services.fnGetCurrentTimeAsDate = [] { return GetLocalTimeAsDate(); };
    services.fnHasTVRecordings = [] { return false; };
    services.fnFillTVChannelList = [](CMediaInfoArray&) {};
    services.fnFillTVProgramList = [](CMediaInfoArray&, bool, const CDateTime&) {};
    services.fnGetTVProgramCaption = [](CMediaFile*) { return CWString(); };
    services.fnGetTVDurationText = [](CMediaFile*) { return CWString(); };
    return services;
}

// Built on first use, so the table is ready however early it is asked for.
SDivantaTelevisionServices& DivantaTelevision()
{
    static SDivantaTelevisionServices s_services = DefaultDivantaTelevision();
    return s_services;
}

// An empty given function leaves the target as it is, and that may be a function from an earlier
// call rather than a default. ResetDivantaTelevisionServices brings all the defaults back.
template <typename TFunction>
void KeepDivantaTelevisionDefault(TFunction& fnTarget, TFunction& fnGiven)
{
    if (fnGiven)
        fnTarget = std::move(fnGiven);
}

} // namespace

void SetDivantaTelevisionServices(SDivantaTelevisionServices services)
{
    SDivantaTelevisionServices& target = DivantaTelevision();
    KeepDivantaTelevisionDefault(target.fnIsTVChannelFile, services.fnIsTVChannelFile);
    KeepDivantaTelevisionDefault(target.fnIsTVChannelRecord, services.fnIsTVChannelRecord);
    KeepDivantaTelevisionDefault(target.fnIsTVRecordingFile, services.fnIsTVRecordingFile);
    KeepDivantaTelevisionDefault(target.fnGetTVProgramTimes, services.fnGetTVProgramTimes);
    KeepDivantaTelevisionDefault(target.fnCanExecuteTVProgramCommand, services.fnCanExecuteTVProgramCommand);
    KeepDivantaTelevisionDefault(target.fnExecuteTVProgramCommand, services.fnExecuteTVProgramCommand);
    KeepDivantaTelevisionDefault(target.fnFillTVProgramMenu, services.fnFillTVProgramMenu);
    KeepDivantaTelevisionDefault(target.fnGetCurrentTimeAsDate, services.fnGetCurrentTimeAsDate);
    KeepDivantaTelevisionDefault(target.fnHasTVRecordings, services.fnHasTVRecordings);
    KeepDivantaTelevisionDefault(target.fnFillTVChannelList, services.fnFillTVChannelList);
    KeepDivantaTelevisionDefault(target.fnFillTVProgramList, services.fnFillTVProgramList);
    KeepDivantaTelevisionDefault(target.fnGetTVProgramCaption, services.fnGetTVProgramCaption);
    KeepDivantaTelevisionDefault(target.fnGetTVDurationText, services.fnGetTVDurationText);
}

void ResetDivantaTelevisionServices()
{
    DivantaTelevision() = DefaultDivantaTelevision();
}

// The reference is to the live table, so functions set later are seen through it.
const SDivantaTelevisionServices& GetDivantaTelevisionServices()
{
    return DivantaTelevision();
}

CWString GetDivantaTelevisionDefaultList()
{
    return CWString(DivantaTelevision().fnHasTVRecordings() ? kDivantaTVRecordingsList : kDivantaTVGuideList);
}

// Clearing first means that the default fill functions, which add nothing, yield an empty list and
// not the former one. Channels have a function of their own; recordings and the guide share one
// and are told apart by the flag, which is false for an unknown name.
void FillDivantaTelevisionList(const CWString& strList, CMediaInfoArray& files)
{
    files.Clear();
    const SDivantaTelevisionServices& tv = DivantaTelevision();
    if (strList == kDivantaTVChannelsList)
        tv.fnFillTVChannelList(files);
    else
        tv.fnFillTVProgramList(files, strList == kDivantaTVRecordingsList, tv.fnGetCurrentTimeAsDate());
}
