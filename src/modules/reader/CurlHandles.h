#pragma once
// Owners of libcurl handles. For .cpp files only: this header pulls in <curl/curl.h>.

#include <curl/curl.h>

#include <memory>

struct CCurlEasyCleanup {
    void operator()(CURL* p) const { curl_easy_cleanup(p); }
};
using CCurlEasyPtr = std::unique_ptr<CURL, CCurlEasyCleanup>;

// A multi handle is cleaned up only after its easy handles were removed from it.
struct CCurlMultiCleanup {
    void operator()(CURLM* p) const { curl_multi_cleanup(p); }
};
using CCurlMultiPtr = std::unique_ptr<CURLM, CCurlMultiCleanup>;

struct CCurlSlistFree {
    void operator()(curl_slist* p) const { curl_slist_free_all(p); }
};
using CCurlSlistPtr = std::unique_ptr<curl_slist, CCurlSlistFree>;
