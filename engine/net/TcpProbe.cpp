/*
 * Asks libcurl for a bare TCP connection and reports whether it opened; connect-only mode stops
 * before any HTTP request is sent. The host is first held to letters, digits, dots and hyphens,
 * because it is pasted into a URL where a slash, colon or @ would change the meaning.
 */
#include "engine/net/TcpProbe.h"

#include <curl/curl.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

bool plainHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    for (char c : host) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool tcpProbe(const std::string& host, int port, long timeoutMs) {
    if (!plainHost(host) || port < 1 || port > 65535) {
        logWarning("net: no probe of \"" + host + "\" port " + std::to_string(port));
        return false;
    }
    CURL* e = curl_easy_init();
    if (!e) return false;
    const std::string url = "http://" + host + ":" + std::to_string(port) + "/";
    // libcurl takes a total time of 0 as no limit at all, so zero and negative times become 1 ms.
    const long limit = timeoutMs > 0 ? timeoutMs : 1;
    // libcurl's resolver honours the time limit too, so a slow name lookup
    // cannot hold the caller longer than asked.
    bool set = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 1L) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_NOPROXY, "*") == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limit) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limit) == CURLE_OK;
    // One refused option is enough to skip the connection and answer false.
    const bool reached = set && curl_easy_perform(e) == CURLE_OK;
    curl_easy_cleanup(e);
    return reached;
}

}  // namespace engine
