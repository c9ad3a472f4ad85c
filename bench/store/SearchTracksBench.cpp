// A 250-track SearchTracks answer from the music service's fake on a loopback server, made into
// the store's catalog records by the music store's client, uncached and answered from its
// cache. The anchor of each, in the same run: libcurl posting the same request (or the cached
// answer read from its file) and pugixml parsing it, plus making and filling 250 records with
// the same fields through the catalog's file map. The floor: those 250 records alone.
// Goal: at most 1.5 times the anchor, each.
// The anchor sets "Duration" to the answer's text, which the number field refuses, so it stores
// none where the client stores the seconds: the comparison leans the anchor's way.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaDatabase.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "store/framework/StoreFields.h"
#include "store/music/ZezudIriStore.h"
#include "support/BenchSupport.h"
#include "support/FakeZezudIriService.h"
#include "system/net/HttpRequest.h"
#include "system/settings/SettingsKey.h"

namespace {

// One size serves the whole bench: the items the fake answers with, the maximum the client asks
// for, and the count a pass must reach to be accepted. Each benchmark builds a CSearchBenchStore,
// leaves if it is not ready, makes records inside the timed loop and removes them while the clock
// is paused, so that the next pass starts without them.
constexpr int kSearchBenchTracks = 250;

std::string SearchBenchAnswer()
{
    std::string strItems;
    for (int i = 0; i < kSearchBenchTracks; ++i) {
        const std::string n = std::to_string(i);
        // Track ids start at 100000 and artist ids at 500000, so the two ranges do not meet. Item
        // 20 gets track number 20 % 14 + 1 = 7 and duration 00:03:40. The "&amp;" gives both
        // parsers an entity to decode.
        strItems += "<item><mnetId>" + std::to_string(100000 + i) + "</mnetId><title>Track title number " + n +
                    "</title><trackNumber>" + std::to_string(i % 14 + 1) +
                    "</trackNumber><discNumber>1</discNumber>"
                    "<genre>Rock</genre><duration>00:03:4" +
                    std::to_string(i % 10) +
                    "</duration><copyright>(P) Harbour Records</copyright><performers><item><name>Artist &amp; band " +
                    n + "</name><mnetId>" + std::to_string(500000 + i) + "</mnetId></item></performers></item>";
    }
    // The total is written out as text, so it has to change together with kSearchBenchTracks.
    return "<SearchTracksResponse><out><totalResults>250</totalResults><tracks>" + strItems +
           "</tracks></out></SearchTracksResponse>";
}

// The music store over the fake service, in a library of its own.
class CSearchBenchStore {
public:
    // The settings are written before the store is made, and the library is loaded before its
    // catalog is asked for. A failed step leaves m_bReady false, and after a failed library load
    // m_spStore is still null, so callers test m_bReady before they touch the rest.
    CSearchBenchStore() : m_home("halvora-search", true)
    {
        m_service.SetAnswer("SearchTracks", SearchBenchAnswer());
        CSettingsKey key;
        (void)key.Open(VXMNStoreConfiguration::c_pszSettingsKey, kSettingsCreate);
        (void)key.WriteString(u"MN_CONFIGURATION", CWString::FromUtf8(m_service.ConfigurationUrl()));
        (void)key.WriteString(u"MN_IMAGE_SERVER", u"https://images.example.test/");
        const std::filesystem::path folder = m_home.GetPath() / "library";
        std::filesystem::create_directories(folder);
        m_bReady = m_core.LoadLibrary(u"Main", CWString::FromUtf8(folder.string() + "/"), false, -1) == eLibraryLoaded;
        if (!m_bReady)
            return;
        m_spStore = std::make_unique<VXZezudIriStore>(nullptr, u"Calvent Halvora");
        m_pCatalog = m_spStore->GetStoreDatabase(true);
        // The catalog is tested first, so without one there is no wait for the service addresses.
        m_bReady = m_pCatalog && m_spStore->GetSoap().WaitForWebServiceURLs() == 1;
    }

    // One search into records; false when the answer made none.
    bool Search(MNRecordList& list)
    {
        CPropertyObject query;
        query.SetString(u"Name", u"title");
        (void)m_spStore->GetSoap().SearchTracks(&query, list, nullptr, kSearchBenchTracks, false, 0, true, nullptr);
        // The call's own result is dropped and the count decides: anything but 250 records fails
        // the pass. Callers hand in a fresh list each time.
        return list.size() == kSearchBenchTracks;
    }

    void RemoveRecords(const MNRecordList& list)
    {
        // One lock covers the whole removal. The list holds keys, not pointers, so each record is
        // looked up again and a key that finds none is passed over.
        CScopedLock lock(m_pCatalog->GetLock());
        for (const MNRecordKey nKey : list)
            if (CMediaFile* pRecord = m_pCatalog->GetFileMap()->GetFile(nKey))
                (void)m_pCatalog->GetMFDB()->RemoveFileAbsolute(pRecord, kRemoveFromLibrary, false);
    }

    // Members are destroyed from last to first, so the store goes before the library core, the
    // fake service and the folder. A new member that the store depends on belongs above m_spStore.
    CBenchFolder m_home;
    CFakeZezudIriService m_service;
    CHVDBCore m_core;
    std::unique_ptr<VXZezudIriStore> m_spStore;
    HVDB* m_pCatalog = nullptr;
    bool m_bReady = false;
};

// What the client writes for one track, read from pugixml's item.
void FillAnchorRecord(HVDB& catalog, const pugi::xml_node& item, MNRecordList& list)
{
    // Both callers hold the catalog's lock around this call, and a new caller has to do the same.
    CMediaFile* pRecord = catalog.GetFileMap()->CreateFile(kSourceLibrary, c_nMNCatalogRecordFlag | kSavedInLibrary);
    const auto Set = [&](const char16_t* pszField, const char* pszValue) {
        (void)pRecord->SetString(pszField, CWString::FromUtf8(pszValue), false);
    };
    Set(kStoreFieldStoreName, "Calvent Halvora");
    Set(u"Media Type", "Audio");
    Set(u"Protection Type", "Subscription");
    // child_value gives an empty string for a missing element, so a gap in the answer is passed on
    // as empty text and does not stop the record.
    Set(kStoreFieldTrackId, item.child_value("mnetId"));
    Set(u"Name", item.child_value("title"));
    Set(u"Track #", item.child_value("trackNumber"));
    Set(u"Disc #", item.child_value("discNumber"));
    Set(u"Genre", item.child_value("genre"));
    Set(u"Duration", item.child_value("duration"));
    Set(u"Copyright", item.child_value("copyright"));
    // Only the first performer is read, which is enough because SearchBenchAnswer writes one per
    // item.
    const pugi::xml_node performer = item.child("performers").child("item");
    Set(u"Artist", performer.child_value("name"));
    Set(kStoreFieldArtistId, performer.child_value("mnetId"));
    list.push_back(pRecord->GetKey());
}

bool AnchorRecords(HVDB& catalog, const std::string& strAnswer, MNRecordList& list)
{
    pugi::xml_document document;
    // CurlPost returns an empty string when the post fails; that does not parse, so the pass ends
    // here as a failure.
    if (!document.load_buffer(strAnswer.data(), strAnswer.size()))
        return false;
    // The path goes through two wrapping elements to SearchTracksResponse, then to out and tracks.
    // With pugixml's default options an XML declaration is not kept in the tree, so it would not
    // shift these first children.
    const pugi::xml_node tracks = document.first_child().first_child().first_child().child("out").child("tracks");
    // Parsing is finished before the lock is taken, so the lock is held only while records are
    // made.
    CScopedLock lock(catalog.GetLock());
    for (const pugi::xml_node& item : tracks.children("item"))
        FillAnchorRecord(catalog, item, list);
    return list.size() == kSearchBenchTracks;
}

size_t SearchBenchKeep(char* pData, size_t nSize, size_t nCount, void* pContext)
{
    // libcurl may deliver an answer in several pieces, so each one is appended. Returning fewer
    // bytes than were received would make the transfer fail.
    static_cast<std::string*>(pContext)->append(pData, nSize * nCount);
    return nSize * nCount;
}

std::string CurlPost(const std::string& strUrl, const std::string& strBody)
{
    // A new handle for each call means that no connection is carried over from the pass before.
    CURL* pEasy = curl_easy_init();
    curl_slist* pHeaders = curl_slist_append(nullptr, "Content-Type: text/xml; charset=utf-8");
    pHeaders = curl_slist_append(pHeaders, "SOAPAction: http://services.example.test/SearchTracks");
    std::string strAnswer;
    curl_easy_setopt(pEasy, CURLOPT_URL, strUrl.c_str());
    // libcurl keeps this pointer and does not copy the body, so strBody has to live until the
    // transfer ends.
    curl_easy_setopt(pEasy, CURLOPT_POSTFIELDS, strBody.data());
    curl_easy_setopt(pEasy, CURLOPT_POSTFIELDSIZE, static_cast<long>(strBody.size()));
    curl_easy_setopt(pEasy, CURLOPT_HTTPHEADER, pHeaders);
    curl_easy_setopt(pEasy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(pEasy, CURLOPT_WRITEFUNCTION, SearchBenchKeep);
    curl_easy_setopt(pEasy, CURLOPT_WRITEDATA, &strAnswer);
    const bool bOk = curl_easy_perform(pEasy) == CURLE_OK;
    // The transfer uses the header list, so it is freed only after curl_easy_perform has returned.
    curl_slist_free_all(pHeaders);
    curl_easy_cleanup(pEasy);
    return bOk ? strAnswer : std::string();
}

// range(0): 0 uncached, 1 from the client's cache.
void BM_SearchTracksIntoRecords(benchmark::State& state)
{
    // Installed before the store is built, because its constructor already waits for the service
    // addresses.
    InstallHttpUrlLoader();
    CSearchBenchStore bench;
    if (!bench.m_bReady) {
        state.SkipWithError("no store");
        return;
    }
    if (state.range(0) == 1) {
        bench.m_spStore->GetSoap().SetCache(CWString::FromUtf8((bench.m_home.GetPath() / "Soap Cache/").string()),
                                            43200);
        // This untimed search fills the cache. Its records are removed again, so the timed passes
        // do not start with them in the catalog.
        MNRecordList first;
        (void)bench.Search(first);
        bench.RemoveRecords(first);
    }
    for (auto _ : state) {
        MNRecordList list;
        if (!bench.Search(list)) {
            state.SkipWithError("the search made no records");
            break;
        }
        state.PauseTiming();
        bench.RemoveRecords(list);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSearchBenchTracks);
}
// The two arguments run the function as two benchmarks, shown as cached:0 and cached:1. Wall-clock
// time is used because waiting for the loopback server costs this thread hardly any CPU time.
BENCHMARK(BM_SearchTracksIntoRecords)->Arg(0)->Arg(1)->ArgName("cached")->Unit(benchmark::kMicrosecond)->UseRealTime();

// range(0): 0 posted with libcurl, 1 read from the file the client's cache keeps.
void BM_CurlPugixmlIntoRecords(benchmark::State& state)
{
    // libcurl's global setup goes before the first easy handle is made.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    InstallHttpUrlLoader();
    CSearchBenchStore bench;
    if (!bench.m_bReady) {
        state.SkipWithError("no store");
        return;
    }
    // The request the client sends, as the fake received it.
    MNRecordList first;
    (void)bench.Search(first);
    bench.RemoveRecords(first);
    const auto aCalls = bench.m_service.CallsOf("SearchTracks");
    const std::string strBody = aCalls.empty() ? std::string() : aCalls[0].strBody;
    const std::string strUrl = bench.m_spStore->GetSoap().GetServiceUrl(MNServiceKind::Discovery).ToUtf8();
    const std::filesystem::path cached = bench.m_home.GetPath() / "answer.xml";
    // Written once, before the clock starts. The temporary stream is closed at the end of this
    // statement, so the loop reads a complete file.
    if (state.range(0) == 1)
        std::ofstream(cached, std::ios::binary) << CurlPost(strUrl, strBody);
    for (auto _ : state) {
        std::string strAnswer;
        if (state.range(0) == 1) {
            std::ifstream file(cached, std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            strAnswer = text.str();
        } else {
            strAnswer = CurlPost(strUrl, strBody);
        }
        MNRecordList list;
        if (!AnchorRecords(*bench.m_pCatalog, strAnswer, list)) {
            state.SkipWithError("the anchor made no records");
            break;
        }
        state.PauseTiming();
        bench.RemoveRecords(list);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSearchBenchTracks);
}
BENCHMARK(BM_CurlPugixmlIntoRecords)->Arg(0)->Arg(1)->ArgName("cached")->Unit(benchmark::kMicrosecond)->UseRealTime();

// The floor: the 250 records alone, from an answer already parsed.
void BM_SearchTracksRecordsFloor(benchmark::State& state)
{
    InstallHttpUrlLoader();
    CSearchBenchStore bench;
    if (!bench.m_bReady) {
        state.SkipWithError("no store");
        return;
    }
    const std::string strAnswer = CFakeZezudIriService::Envelope(SearchBenchAnswer());
    // Parsed once, outside the timing. The nodes used in the loop point into this document, so it
    // has to outlive them.
    pugi::xml_document document;
    (void)document.load_buffer(strAnswer.data(), strAnswer.size());
    const pugi::xml_node tracks = document.first_child().first_child().first_child().child("out").child("tracks");
    for (auto _ : state) {
        MNRecordList list;
        {
            // The inner block releases this lock before RemoveRecords takes it again, and does so
            // inside the timed part, as AnchorRecords does.
            CScopedLock lock(bench.m_pCatalog->GetLock());
            for (const pugi::xml_node& item : tracks.children("item"))
                FillAnchorRecord(*bench.m_pCatalog, item, list);
        }
        state.PauseTiming();
        bench.RemoveRecords(list);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kSearchBenchTracks);
}
BENCHMARK(BM_SearchTracksRecordsFloor)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
