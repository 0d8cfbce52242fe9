#pragma once
// libcurl, loaded the first time an HTTP call needs it instead of linked into the executable. Linked,
// it and the TLS, LDAP, SSH and RTMP libraries it pulls in were mapped and relocated before main() on
// every start, about 7 ms ahead of the window; no call needs them that early. Loaded, they cost the
// first call on its worker thread, once per process.

#include <curl/curl.h>

#include "common/result.h"

namespace tavlo {

// The entry points the HTTP transport uses, typed as curl.h declares them.
struct CurlLibrary {
    decltype(&::curl_global_init) global_init;
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_free) free;
};

// The soname of libcurl's ABI 4, the one curl.h describes since 7.16.
inline constexpr const char* kCurlSoname = "libcurl.so.4";

// Opens the shared library `soname` (the loader keeps one copy in the process however often it is
// opened), resolves the entry points and initialises it. The transport goes through curl_library(),
// which does this once.
Result<CurlLibrary> load_curl_library(const char* soname);

// libcurl, loaded and globally initialised by the first caller (from any thread; later callers
// wait for it). Fails, then and every time after, when the shared library or one of its entry points
// is missing.
Result<const CurlLibrary*> curl_library();

}  // namespace tavlo
