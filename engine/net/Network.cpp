/*
 * Runs transfers on one libcurl multi handle and delivers their results through a queue of
 * closures. request and download build a Transfer, configure it in setup and pass it to start,
 * which files it in the map. poll lets libcurl move data into the Transfer through onWrite and
 * onHeader, queues progress, finishes what is done and then runs the queue. Refusals take the same
 * queue, so the caller has its id before the callback runs. A Transfer must go through drop before
 * it is erased.
 */
#include "engine/net/Network.h"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>
#include <utility>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

constexpr const char* kUserAgent = "Keylark/0.1";
constexpr long kConnectTimeoutMs = 10000;
constexpr long kMaxRedirects = 5;

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// RFC 9110 token characters: what a method or a header name may be made of.
bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (unsigned char c : s) {
        if (std::isalnum(c)) continue;
        // strchr also matches the terminating zero of its string, so without the test for 0 a NUL
        // byte would pass as a token character.
        if (c == 0 || !std::strchr("!#$%&'*+-.^_`|~", c)) return false;
    }
    return true;
}

// A CR or LF would end the header line early and turn the rest into a header of its own, and a NUL
// would cut the text short when it goes to libcurl as a C string.
bool isHeaderValue(std::string_view s) {
    return std::none_of(s.begin(), s.end(),
                        [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

// An https address never lets a redirect take it down to plain http.
const char* redirectProtocols(std::string_view url) {
    const auto colon = url.find(':');
    const bool secure =
        colon != std::string_view::npos && equalsNoCase(url.substr(0, colon), "https");
    return secure ? "https" : "http,https";
}

std::string& testTrust() {
    static std::string file;
    return file;
}

std::string randomHex() {
    static std::mt19937_64 rng{std::random_device{}()};
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(rng()));
    return buf;
}

}  // namespace

// Names that differ only in case are neither less nor greater, so the map treats them as one key:
// after Content-Type, an insert of content-type finds the existing entry.
bool HeaderNameLess::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return lower(x) < lower(y); });
}

std::string urlForLog(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    std::string out(url);
    auto scheme = out.find("://");
    std::size_t hostStart = scheme == std::string::npos ? 0 : scheme + 3;
    auto hostEnd = out.find('/', hostStart);
    if (hostEnd == std::string::npos) hostEnd = out.size();
    // Searches backwards from the end of the host part, so an @ in the path is ignored. For
    // u:p@host/a, hostStart is 0, hostEnd is 8 and at is 3, so four characters go and host/a
    // remains.
    auto at = out.rfind('@', hostEnd - 1);
    if (hostEnd > hostStart && at != std::string::npos && at >= hostStart)
        out.erase(hostStart, at + 1 - hostStart);
    return out;
}

namespace {

std::string capMessage(std::int64_t maxBytes) {
    return "reply is larger than the cap of " + std::to_string(maxBytes) + " bytes";
}

// libcurl holds raw pointers to this object and to its errorBuffer, so it must keep its address
// until drop has run. It lives behind a unique_ptr, and moving that pointer into the map does not
// move the object.
struct Transfer {
    RequestId id = 0;
    bool isDownload = false;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::string logUrl;
    bool isHead = false;
    std::int64_t maxBytes = 0;
    std::int64_t received = 0;
    std::string localError;  // our own reason to abort, preferred over libcurl's

    // request
    std::shared_ptr<ResponseCallback> callback;
    Response response;

    // download
    std::shared_ptr<DownloadListener> listener;
    std::string destination;
    fs::path temp;
    std::FILE* file = nullptr;
    bool bodyStarted = false;
    bool beganSent = false;
    std::int64_t reportedBytes = -1;
};

// The id stays beside the closure so that cancel can remove deliveries that are queued but not yet
// run.
struct Pending {
    RequestId id;
    std::function<void()> fire;
};

}  // namespace

struct Network::Impl {
    CURLM* multi = nullptr;
    RequestId nextId = 0;
    std::map<RequestId, std::unique_ptr<Transfer>> transfers;
    std::deque<Pending> pending;

    // Easy handles must leave the multi handle before it is cleaned up, so the transfers are
    // dropped first. Queued deliveries are destroyed without being run.
    ~Impl() {
        for (auto& [id, t] : transfers)
            drop(*t);
        if (multi) curl_multi_cleanup(multi);
    }

    static std::size_t onWrite(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user);

    void queue(RequestId id, std::function<void()> fire) {
        pending.push_back({id, std::move(fire)});
    }

    // Frees everything a transfer holds, removing its temporary file.
    void drop(Transfer& t) {
        // The handle goes before the header list, because libcurl keeps a pointer to the list, not
        // a copy. Each resource field is cleared once released, so a second drop does nothing;
        // received and the callbacks stay readable.
        if (t.easy) {
            curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.headerList) curl_slist_free_all(t.headerList);
        t.headerList = nullptr;
        if (t.file) std::fclose(t.file);
        t.file = nullptr;
        if (!t.temp.empty()) {
            std::error_code ec;
            fs::remove(t.temp, ec);
            t.temp.clear();
        }
    }

    bool setup(Transfer& t, const std::string& url, const Headers& headers, long timeoutMs);
    void start(std::unique_ptr<Transfer> t);
    void failRequest(Transfer& t, std::string message, long status = 0);
    void failDownload(Transfer& t, long status, std::string message);
    void queueProgress(Transfer& t);
    void finish(Transfer& t, CURLcode result);
    void finishRequest(Transfer& t, CURLcode result, long status, curl_off_t length);
    void finishDownload(Transfer& t, CURLcode result, long status, curl_off_t length);
    std::string curlError(const Transfer& t, CURLcode result) const {
        // libcurl reports this when the announced length is over the cap, before onWrite sees a
        // byte. Both ways of hitting the cap thus give the same text.
        if (result == CURLE_FILESIZE_EXCEEDED) return capMessage(t.maxBytes);
        return t.errorBuffer[0] ? std::string(trim(t.errorBuffer)) : curl_easy_strerror(result);
    }
};

std::size_t Network::Impl::onWrite(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t len = size * count;
    // With a cap of 100 and 90 bytes received, a block of 10 is taken and one of 11 is refused.
    // Returning 0 for a block that is not empty makes libcurl end the transfer with a write error;
    // localError keeps the real reason.
    if (t.maxBytes > 0 && t.received + static_cast<std::int64_t>(len) > t.maxBytes) {
        t.localError = capMessage(t.maxBytes);
        return 0;
    }
    if (t.isDownload) {
        if (std::fwrite(data, 1, len, t.file) != len) {
            t.localError = "cannot write " + t.temp.string() + ": " + std::strerror(errno);
            return 0;
        }
    } else {
        t.response.body.append(data, len);
    }
    t.received += static_cast<std::int64_t>(len);
    t.bodyStarted = true;
    return len;
}

std::size_t Network::Impl::onHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t len = size * count;
    std::string_view line = trim(std::string_view(data, len));
    if (line.starts_with("HTTP/")) {
        t.response.headers.clear();  // a new reply: after a redirect or a 100 Continue
    } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
        std::string name(trim(line.substr(0, colon)));
        std::string value(trim(line.substr(colon + 1)));
        // A repeated header keeps one entry under the spelling that came first, with the values
        // joined in order of arrival: "Vary: a" followed by "vary: b" gives "a, b".
        auto [it, inserted] = t.response.headers.try_emplace(name, value);
        if (!inserted) it->second += ", " + value;
    }
    return len;
}

bool Network::Impl::setup(Transfer& t, const std::string& url, const Headers& headers,
                          long timeoutMs) {
    for (const auto& [name, value] : headers) {
        if (!isToken(name)) {
            t.localError = "invalid header name";
            return false;
        }
        if (!isHeaderValue(value)) {
            t.localError = "invalid value for header " + name;
            return false;
        }
        // libcurl reads "Name:" with nothing after it as an order to leave that header out, and
        // "Name;" as a header to send with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        // On failure the append returns null and leaves the old list as it was, so headerList
        // still points to it and drop can free it.
        curl_slist* grown = curl_slist_append(t.headerList, line.c_str());
        if (!grown) {
            t.localError = "out of memory";
            return false;
        }
        t.headerList = grown;
    }

    t.easy = curl_easy_init();
    if (!t.easy) {
        t.localError = "cannot create a transfer";
        return false;
    }
    CURL* e = t.easy;
    // Connecting gets ten seconds, or less when the whole transfer has less: 3000 gives 3000,
    // 30000 gives 10000, and 0, which means no total limit, still gives 10000.
    const long connectMs =
        timeoutMs > 0 ? std::min(timeoutMs, kConnectTimeoutMs) : kConnectTimeoutMs;
    // Every option that keeps a transfer safe must take, or the transfer does not run.
    bool set =
        curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,file") == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocols(url)) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(timeoutMs, 0L)) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, connectMs) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onWrite) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t) == CURLE_OK &&
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList) == CURLE_OK;
    if (set && t.maxBytes > 0)
        set = curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.maxBytes)) ==
              CURLE_OK;
    if (set && !testTrust().empty())
        set = curl_easy_setopt(e, CURLOPT_CAINFO, testTrust().c_str()) == CURLE_OK;
    if (!set) t.localError = "cannot configure the transfer";
    return set;
}

void Network::Impl::start(std::unique_ptr<Transfer> t) {
    if (CURLMcode rc = curl_multi_add_handle(multi, t->easy); rc != CURLM_OK) {
        std::string message = curl_multi_strerror(rc);
        if (t->isDownload)
            failDownload(*t, 0, message);
        else
            failRequest(*t, message);
        return;
    }
    RequestId id = t->id;
    transfers.emplace(id, std::move(t));
}

// Queues a fresh Response that carries just the error, so a body or headers received before the
// failure do not reach the callback. status is 0 unless a reply had begun.
void Network::Impl::failRequest(Transfer& t, std::string message, long status) {
    logWarning("net: request " + t.logUrl + " failed: " + message);
    drop(t);
    Response r;
    r.isError = true;
    r.status = status;
    r.errorMessage = std::move(message);
    // The closure shares ownership of the callback, so the Transfer may be destroyed before poll
    // runs it. An empty callback is skipped.
    queue(t.id, [cb = t.callback, r = std::move(r)] {
        if (*cb) (*cb)(r);
    });
}

void Network::Impl::failDownload(Transfer& t, long status, std::string message) {
    logWarning("net: download " + t.logUrl + " failed: " + message);
    drop(t);
    DownloadEvent ev;
    ev.phase = DownloadPhase::Ended;
    ev.id = t.id;
    ev.bytesTransferred = t.received;
    ev.isError = true;
    ev.status = status;
    ev.path = t.destination;
    ev.errorMessage = std::move(message);
    queue(t.id, [l = t.listener, ev = std::move(ev)] {
        if (*l) (*l)(ev);
    });
}

// Reads the length from the easy handle, so it must run before drop. An empty reply yields Began
// without Progress; if the first poll finds 300 bytes, Began and Progress are both queued, each
// with 300 bytes transferred.
void Network::Impl::queueProgress(Transfer& t) {
    if (!t.bodyStarted) return;
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    DownloadEvent ev;
    ev.id = t.id;
    ev.bytesTransferred = t.received;
    ev.bytesEstimated = length;
    if (!t.beganSent) {
        t.beganSent = true;
        ev.phase = DownloadPhase::Began;
        // All events of a download share one listener object, so state kept inside the listener
        // carries over from Began to Ended.
        queue(t.id, [l = t.listener, ev] {
            if (*l) (*l)(ev);
        });
    }
    if (t.received != t.reportedBytes && t.received > 0) {
        t.reportedBytes = t.received;
        ev.phase = DownloadPhase::Progress;
        queue(t.id, [l = t.listener, ev] {
            if (*l) (*l)(ev);
        });
    }
}

// Everything needed from the easy handle is read here, because the two methods it hands over to
// release that handle.
void Network::Impl::finish(Transfer& t, CURLcode result) {
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    const char* scheme = nullptr;
    curl_easy_getinfo(t.easy, CURLINFO_SCHEME, &scheme);
    // A file read has no response code, so success is given 200, which lets finishDownload apply
    // one test to files and HTTP alike. A failed file read keeps 0.
    if (result == CURLE_OK && scheme && equalsNoCase(scheme, "file")) status = 200;
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (t.isDownload)
        finishDownload(t, result, status, length);
    else
        finishRequest(t, result, status, length);
}

void Network::Impl::finishRequest(Transfer& t, CURLcode result, long status, curl_off_t length) {
    std::string error;
    // localError goes first because libcurl would report just the write error that onWrite caused.
    // A HEAD reply may announce the length of a body it does not carry, so its length is not
    // compared.
    if (!t.localError.empty())
        error = t.localError;
    else if (result != CURLE_OK)
        error = curlError(t, result);
    else if (!t.isHead && length >= 0 && length != t.received)
        error = "incomplete reply: " + std::to_string(t.received) + " of " +
                std::to_string(length) + " bytes";
    if (!error.empty()) {
        failRequest(t, std::move(error), status);
        return;
    }
    drop(t);
    t.response.status = status;
    queue(t.id, [cb = t.callback, r = std::move(t.response)] {
        if (*cb) (*cb)(r);
    });
}

void Network::Impl::finishDownload(Transfer& t, CURLcode result, long status, curl_off_t length) {
    // A reply that came at all is announced before it ends, even an empty one.
    if (status > 0) t.bodyStarted = true;
    queueProgress(t);

    // Only a whole reply is a download: no range is ever asked for, so a 206
    // (or any other status) is no success.
    std::string error;
    // The status is tested before localError, so that an error page that also ran over the cap is
    // reported as, say, HTTP status 404 and not as a size problem.
    if (status > 0 && status != 200)
        error = "HTTP status " + std::to_string(status);
    else if (!t.localError.empty())
        error = t.localError;
    else if (result != CURLE_OK)
        error = curlError(t, result);
    else if (status == 0)
        error = "no reply";
    else if (length >= 0 && length != t.received)
        error = "incomplete reply: " + std::to_string(t.received) + " of " +
                std::to_string(length) + " bytes";
    if (!error.empty()) {
        failDownload(t, status, std::move(error));
        return;
    }

    // Durable before it replaces what was there.
    std::FILE* f = std::exchange(t.file, nullptr);
    // t.file is already null, so drop on a failure path does not close the file twice. fflush
    // hands the C library's buffer to the system, and fsync asks the system to put it on the disk.
    bool written = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
    int savedErrno = errno;
    if (std::fclose(f) != 0 && written) {
        written = false;
        savedErrno = errno;
    }
    if (!written) {
        failDownload(t, status,
                     "cannot write " + t.temp.string() + ": " + std::strerror(savedErrno));
        return;
    }
    std::error_code ec;
    // Both names are in one directory, so the rename replaces an existing destination in one step.
    // If it fails, t.temp is still set and drop removes the temporary file.
    fs::rename(t.temp, t.destination, ec);
    if (ec) {
        failDownload(t, status,
                     "cannot move the download onto " + t.destination + ": " + ec.message());
        return;
    }
    t.temp.clear();
    drop(t);

    DownloadEvent ev;
    ev.phase = DownloadPhase::Ended;
    ev.id = t.id;
    ev.bytesTransferred = t.received;
    ev.bytesEstimated = length;
    ev.status = status;
    ev.path = t.destination;
    queue(t.id, [l = t.listener, ev = std::move(ev)] {
        if (*l) (*l)(ev);
    });
}

Network::Network() : impl_(std::make_unique<Impl>()) {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl cannot start");
    });
    impl_->multi = curl_multi_init();
    if (!impl_->multi) throw std::runtime_error("libcurl cannot start");
}

// Defined here, where Impl is a complete type, because unique_ptr must be able to destroy it.
Network::~Network() = default;

RequestId Network::request(Request request, ResponseCallback callback) {
    auto t = std::make_unique<Transfer>();
    // Counting starts at 1, which keeps 0 free as the invalid id. Refused requests use up an id
    // too, since their error is delivered under it.
    t->id = ++impl_->nextId;
    t->logUrl = urlForLog(request.url);
    t->maxBytes = request.maxBytes;
    t->callback = std::make_shared<ResponseCallback>(std::move(callback));
    const RequestId id = t->id;

    const std::string& method = request.method;
    if (!isToken(method)) {
        impl_->failRequest(*t, "invalid method");
        return id;
    }
    t->isHead = method == "HEAD";
    if (!impl_->setup(*t, request.url, request.headers, request.timeoutMs)) {
        impl_->failRequest(*t, t->localError);
        return id;
    }
    CURL* e = t->easy;
    bool set = curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::onHeader) == CURLE_OK &&
               curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get()) == CURLE_OK;
    // These three methods send a body even when it is empty, so the request announces a length of
    // 0.
    const bool sendsBody =
        !request.body.empty() || method == "POST" || method == "PUT" || method == "PATCH";
    if (set && t->isHead) {
        set = curl_easy_setopt(e, CURLOPT_NOBODY, 1L) == CURLE_OK;
    } else if (set && sendsBody) {
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once;
        // otherwise libcurl would measure the body as a C string and stop at the first NUL. The
        // option also makes the request a POST, so other methods replace the word below.
        set = curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                               static_cast<curl_off_t>(request.body.size())) == CURLE_OK &&
              curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str()) == CURLE_OK;
        if (set && method != "POST")
            set = curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str()) == CURLE_OK;
    } else if (set && method != "GET") {
        set = curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.c_str()) == CURLE_OK;
    }
    if (!set) {
        impl_->failRequest(*t, "cannot configure the transfer");
        return id;
    }
    impl_->start(std::move(t));
    return id;
}

RequestId Network::download(std::string url, std::string destinationPath, DownloadListener listener,
                            DownloadOptions options) {
    auto t = std::make_unique<Transfer>();
    t->id = ++impl_->nextId;
    t->isDownload = true;
    t->logUrl = urlForLog(url);
    t->maxBytes = options.maxBytes;
    t->listener = std::make_shared<DownloadListener>(std::move(listener));
    t->destination = std::move(destinationPath);
    const RequestId id = t->id;

    const fs::path dest(t->destination);
    if (!dest.has_filename()) {
        impl_->failDownload(*t, 0, "destination \"" + t->destination + "\" is not a file name");
        return id;
    }
    // Beside the destination, so that the final rename stays on one file system.
    const fs::path dir = dest.has_parent_path() ? dest.parent_path() : fs::path(".");
    // Mode x makes fopen fail when the file exists, so a name in use is not overwritten; that case
    // alone leads to another random name. For song.mid the name is ".song.mid.", sixteen hex
    // digits and ".part".
    for (int attempt = 0; attempt < 8 && !t->file; ++attempt) {
        fs::path temp = dir / ("." + dest.filename().string() + "." + randomHex() + ".part");
        t->file = std::fopen(temp.c_str(), "wbx");
        if (t->file) {
            // Recorded only once this download has created the file, since drop removes whatever
            // temp names.
            t->temp = temp;
        } else if (errno != EEXIST) {
            impl_->failDownload(
                *t, 0, "cannot create a file in " + dir.string() + ": " + std::strerror(errno));
            return id;
        }
    }
    if (!t->file) {
        impl_->failDownload(*t, 0, "cannot create a file in " + dir.string());
        return id;
    }
    if (!impl_->setup(*t, url, options.headers, options.timeoutMs) ||
        curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L) != CURLE_OK) {
        impl_->failDownload(
            *t, 0, t->localError.empty() ? "cannot configure the transfer" : t->localError);
        return id;
    }
    impl_->start(std::move(t));
    return id;
}

// Looks in both places: a running download can have events queued as well, and a finished transfer
// exists only in the queue. A delivery being run has already left the queue, so cancelling a
// request from its own callback returns false.
bool Network::cancel(RequestId id) {
    bool found = false;
    if (auto it = impl_->transfers.find(id); it != impl_->transfers.end()) {
        impl_->drop(*it->second);
        impl_->transfers.erase(it);
        found = true;
    }
    auto& pending = impl_->pending;
    auto before = pending.size();
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [id](const Pending& p) { return p.id == id; }),
                  pending.end());
    return found || pending.size() != before;
}

void Network::poll() {
    Impl& s = *impl_;
    if (!s.transfers.empty()) {
        int running = 0;
        curl_multi_perform(s.multi, &running);
        for (auto& [id, t] : s.transfers)
            if (t->isDownload) s.queueProgress(*t);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            char* priv = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
            auto* t = reinterpret_cast<Transfer*>(priv);
            CURLcode result = msg->data.result;  // msg is invalid once the handle is removed
            // When finish returns, the outcome is queued and the handles are released, so the
            // entry can be erased. Callbacks run after this loop and cannot change the map during
            // it.
            s.finish(*t, result);
            s.transfers.erase(t->id);
        }
    }
    // One at a time, so that a callback may start or cancel transfers; a
    // nested poll() from a callback continues this same queue in order.
    while (!s.pending.empty()) {
        // Taken out before it runs, so that a nested poll cannot run it twice and a cancel cannot
        // destroy the closure while it executes.
        Pending p = std::move(s.pending.front());
        s.pending.pop_front();
        p.fire();
    }
}

bool Network::waitIdle(long timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        poll();
        if (idle()) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        int fds = 0;
        // Sleeps until a socket is ready, but at most 100 ms a round: with 250 ms left the waits
        // are up to 100, 100 and 50.
        curl_multi_poll(impl_->multi, nullptr, 0, static_cast<int>(std::min<long long>(left, 100)),
                        &fds);
    }
}

bool Network::idle() const {
    return impl_->transfers.empty() && impl_->pending.empty();
}

static std::shared_ptr<Network>& slot() {
    static std::shared_ptr<Network> instance;
    return instance;
}

Network& Network::get() {
    // Also makes a new instance after reset, or after install was given a null pointer.
    if (!slot()) slot() = std::make_shared<Network>();
    return *slot();
}

void Network::trustForTests(std::string pemFile) {
    testTrust() = std::move(pemFile);
}

void Network::install(std::shared_ptr<Network> network) {
    slot() = std::move(network);
}

// Gives up the slot's share only. The Network is destroyed here if nobody else holds it, and
// references obtained from get then become invalid.
void Network::reset() {
    slot().reset();
}

}  // namespace engine
