#include "platform/linux/curl_library.h"

#include <dlfcn.h>

#include <string>

namespace tavlo {

namespace {

template <typename Function>
bool resolve(void* handle, const char* name, Function& out) {
    out = reinterpret_cast<Function>(dlsym(handle, name));
    return out != nullptr;
}

}  // namespace

Result<CurlLibrary> load_curl_library(const char* soname) {
    CurlLibrary library{};
    // Local: nothing else in the process sees libcurl's symbols (the web engine brings its own HTTP).
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        return fail(std::string("could not load ") + soname + (reason ? std::string(": ") + reason : ""));
    }
    const bool complete = resolve(handle, "curl_global_init", library.global_init) &&
                          resolve(handle, "curl_easy_init", library.easy_init) &&
                          resolve(handle, "curl_easy_cleanup", library.easy_cleanup) &&
                          resolve(handle, "curl_easy_setopt", library.easy_setopt) &&
                          resolve(handle, "curl_easy_perform", library.easy_perform) &&
                          resolve(handle, "curl_easy_strerror", library.easy_strerror) &&
                          resolve(handle, "curl_slist_append", library.slist_append) &&
                          resolve(handle, "curl_slist_free_all", library.slist_free_all) &&
                          resolve(handle, "curl_url", library.url) &&
                          resolve(handle, "curl_url_cleanup", library.url_cleanup) &&
                          resolve(handle, "curl_url_get", library.url_get) &&
                          resolve(handle, "curl_url_set", library.url_set) &&
                          resolve(handle, "curl_free", library.free);
    if (!complete) {
        dlclose(handle);
        return fail(std::string(soname) + " lacks an entry point this program needs");
    }
    // The handle stays open for the process: the library is never unloaded. Loading the TLS
    // library's configuration takes several milliseconds: on the caller's worker, not the main thread.
    if (library.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return fail(std::string("could not initialise ") + soname);
    return library;
}

Result<const CurlLibrary*> curl_library() {
    // A function-local static: initialised exactly once, other threads waiting meanwhile.
    static const Result<CurlLibrary> loaded = load_curl_library(kCurlSoname);
    if (!loaded.ok())
        return fail(loaded.error());
    return &loaded.value();
}

}  // namespace tavlo
