/*
 * Plays a tuner's scans out of a transport stream file. Both scans first read the whole stream
 * into an STSInfo, then build one XML document per channel and pass it to Report, which owns the
 * temporary file from its creation to its deletion. Everything happens inside the call, so a sink
 * has to read a file while it is in OnGenericCallback. The scans are linked by the channel text:
 * ChannelText writes it for the channel scan, and the guide scan parses such text back to pick its
 * events.
 */
#include "media/tv/SimulatedScan.h"

#include <cstdio>

#include "media/tv/ChannelDesc.h"
#include "media/tv/TransportStreamInfo.h"
#include "media/tv/TVControl.h"
#include "media/tv/TVSettings.h"
#include "system/files/PathText.h"
#include "system/folders/Folders.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/xml/XmlDocument.h"

namespace {

// These are the callback types listed in TVControl.h. The sink tells a payload's meaning by the
// type alone, so the values have to stay equal to that list.
constexpr int kCallbackGuideData = 0;
constexpr int kCallbackChannels = 1;
constexpr int kCallbackProgress = 3;

CWString ChannelText(const STSService& service, int nInputType)
{
    // Analog inputs know no stream or network number, so service 101 becomes just "101".
    if (nInputType == eInputCable || nInputType == eInputAntenna)
        return CWString::FormatNew(u"%d", service.nServiceId);
    CDigitalChannelDesc desc;
    desc.nPhysical = service.nTransportStreamId;
    desc.nChannel = service.nOriginalNetworkId;
    desc.nMinor = service.nServiceId;
    desc.nONID = static_cast<uint16_t>(service.nOriginalNetworkId);
    // Every remaining input type except DVB-T takes the ATSC form. Stream 5, network 2, service 3
    // gives physical 5, major 2, minor 3 in both forms.
    desc.nType = nInputType == eInputDVBT ? eInputDVBT : eInputATSC;
    desc.bAC3 = false;
    return desc.GetText();
}

// Writes the document to a new file of the temporary folder, reports it and deletes it.
void Report(ITVControlEvents* pSink, int nType, const CXmlDocument& document, const CWString& strBase)
{
    CWString strFile;
    MakeUniqueFileName(strFile, strBase, u"xml", false, true);
    // A failed write skips only this file's callback. The scan goes on to the next channel and its
    // counts still advance.
    if (!document.SaveFile(strFile)) {
        LogLine(eLogTV, u"RunSimulatedScan", u"%s could not be written", strFile);
        return;
    }
    // The file is removed as soon as the callback returns, so a sink that needs the content later
    // must copy it.
    pSink->OnGenericCallback(nType, strFile);
    (void)std::remove(strFile.ToUtf8().c_str());
}

} // namespace

bool IsTVScanFile(const CWString& strPath)
{
    const CWString strTemp = GetTempFolder();
    // An empty temporary folder is refused because an empty prefix would match every path. With
    // "/tmp/" as the folder, "/tmp/a.xml" passes, while "/tmp/x/a.xml" fails on the slash left in
    // the remainder.
    return !strTemp.IsEmpty() && strPath.Left(strTemp.GetLength()) == strTemp && strPath.Find(u"/..") < 0 &&
           strPath.MidFrom(strTemp.GetLength()).Find(u'/') < 0;
}

bool RunSimulatedChannelScan(const CWString& strStreamFile, int nInputType, ITVControlEvents* pSink)
{
    STSInfo info;
    // This failure sends no callback at all; the caller learns of it from the return value only.
    if (!pSink || !ReadTransportStreamInfo(strStreamFile, info))
        return false;
    const int nTotal = static_cast<int>(info.aServices.size());
    const CWString strType = GetTunerInputTypeStoredName(nInputType);
    pSink->OnGenericCallback(kCallbackProgress, CWString::FormatNew(u"0|%d", nTotal));
    for (int i = 0; i < nTotal; ++i) {
        const STSService& service = info.aServices[static_cast<size_t>(i)];
        CXmlDocument document;
        (void)document.AddElement(CWString(), u"TVChannels");
        (void)document.SetAttribute(u"version", u"1.0");
        (void)document.SetAttribute(u"TotalNumberToBeScanned", nTotal);
        (void)document.SetAttribute(u"AlreadyScanned", i + 1);
        (void)document.EnterElement();
        (void)document.AddElement(CWString(), u"ShortString");
        (void)document.SetAttribute(u"Channel", ChannelText(service, nInputType));
        (void)document.SetAttribute(u"Name", service.strName.IsEmpty()
                                                 ? CWString::FormatNew(u"Service %d", service.nServiceId)
                                                 : service.strName);
        (void)document.SetAttribute(u"TunerInputType", strType);
        // The file goes out before its count, so "2|3" arrives once the second channel has been
        // reported.
        Report(pSink, kCallbackChannels, document, u"TVChannelScan");
        pSink->OnGenericCallback(kCallbackProgress, CWString::FormatNew(u"%d|%d", i + 1, nTotal));
    }
    // The closing empty value is sent even when the stream has no services; the sink then sees
    // "0|0" followed by it.
    pSink->OnGenericCallback(kCallbackChannels, CWString());
    return true;
}

bool RunSimulatedGuideScan(const CWString& strStreamFile, const CWString& strChannelFile, ITVControlEvents* pSink)
{
    STSInfo info;
    CXmlDocument channels;
    if (!pSink || !channels.LoadFile(strChannelFile) || !ReadTransportStreamInfo(strStreamFile, info)) {
        // Unlike the channel scan, a failed guide scan still sends its closing empty value, so a
        // sink waiting for the end gets one.
        if (pSink)
            pSink->OnGenericCallback(kCallbackGuideData, CWString());
        return false;
    }
    std::vector<CWString> astrChannels;
    const CXmlElementView root = channels.GetRootView();
    for (CXmlElementView item = root.FirstChild("ShortString"); item; item = item.NextSibling("ShortString"))
        astrChannels.push_back(item.GetAttribute("Channel"));
    const int nTotal = static_cast<int>(astrChannels.size());
    for (int i = 0; i < nTotal; ++i) {
        CDigitalChannelDesc desc;
        desc.SetFromText(astrChannels[static_cast<size_t>(i)]);
        CXmlDocument document;
        (void)document.AddElement(CWString(), u"TVEPGEvents");
        (void)document.SetAttribute(u"version", u"1.0");
        (void)document.SetAttribute(u"AlreadyScanned", i + 1);
        (void)document.SetAttribute(u"TotalNumberToBeScanned", nTotal);
        (void)document.EnterElement();
        // Events are matched by service id against the minor number alone; the physical and major
        // numbers play no part.
        for (const STSEvent& event : info.aEvents) {
            if (event.nServiceId != desc.nMinor)
                continue;
            (void)document.AddElement(CWString(), u"Event");
            (void)document.SetAttribute(u"Channel", astrChannels[static_cast<size_t>(i)]);
            (void)document.SetAttribute(u"Start", CWString::FormatNew(u"%lld", static_cast<long long>(event.nStart)));
            (void)document.SetAttribute(u"Duration", event.nDuration);
            (void)document.SetAttribute(u"Title", event.strTitle);
            (void)document.SetAttribute(u"Description", event.strDescription);
        }
        // A channel without events is reported too, with a document that carries just the counts.
        Report(pSink, kCallbackGuideData, document, u"TVGuideScan");
    }
    pSink->OnGenericCallback(kCallbackGuideData, CWString());
    return true;
}
