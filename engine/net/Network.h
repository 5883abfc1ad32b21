#pragma once
// HTTP(S) requests and downloads to files, on libcurl's multi interface.
// Nothing blocks: the loop calls poll() once a frame, and every callback and
// listener runs from poll(), on the loop's thread, never inside libcurl.
//
// Only http, https and file URLs are allowed. Redirects go to http or https
// only, and from an https address to https only. TLS certificates and host
// names are always verified.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

using RequestId = std::uint64_t;  // 0 is never a valid id

// Header names compare without regard to case, as in HTTP.
struct HeaderNameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};
using Headers = std::map<std::string, std::string, HeaderNameLess>;

struct Request {
    std::string method = "GET";  // GET, POST, PUT, DELETE, PATCH, HEAD...
    std::string url;
    Headers headers;
    std::string body;
    long timeoutMs = 30000;              // whole transfer; 0 = no limit
    std::int64_t maxBytes = 16ll << 20;  // reply body cap; 0 = no cap
};

struct Response {
    bool isError = false;  // no complete reply: network, timeout, size cap, refused request
    long status = 0;       // HTTP status of the final reply; 200 for a file read; 0 when none
    std::string body;
    Headers headers;  // of the final reply (after redirects)
    std::string errorMessage;

    bool ok() const { return !isError && status >= 200 && status < 300; }
};

struct DownloadOptions {
    long timeoutMs = 120000;             // whole transfer; 0 = no limit
    std::int64_t maxBytes = 64ll << 20;  // 0 = no cap
    Headers headers;
};

enum class DownloadPhase { Began, Progress, Ended };

// Began comes when the reply's body starts (not for a failure before any
// reply), Progress when more has arrived, Ended exactly once at the end.
struct DownloadEvent {
    DownloadPhase phase = DownloadPhase::Began;
    RequestId id = 0;
    std::int64_t bytesTransferred = 0;
    std::int64_t bytesEstimated = -1;  // -1 while unknown

    // Ended only. The destination holds the reply only when !isError;
    // otherwise it is exactly as it was before the download.
    bool isError = false;
    long status = 0;
    std::string path;
    std::string errorMessage;
};

using ResponseCallback = std::function<void(const Response&)>;
using DownloadListener = std::function<void(const DownloadEvent&)>;

class Network {
  public:
    Network();
    ~Network();  // drops every transfer; no callback follows
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    RequestId request(Request request, ResponseCallback callback);

    // The body goes to a temporary file beside the destination, which is moved
    // onto the destination only when the whole reply came with status 200
    // (its announced length, when there is one, met).
    RequestId download(std::string url, std::string destinationPath, DownloadListener listener,
                       DownloadOptions options = {});

    // Stops a transfer; its callback or listener is not called again.
    // False when the id is not (or no longer) active.
    bool cancel(RequestId id);

    // Once a frame: advances the transfers and delivers what is ready.
    void poll();

    // Polls, waiting on the sockets, until idle() or the time is up (for tools
    // and tests; the game polls from its loop). True when idle.
    bool waitIdle(long timeoutMs);

    // No transfer running and nothing left to deliver.
    bool idle() const;

    // The process-wide network that the loop drives and game code reaches by
    // name; created on first use. Tests reset it afterwards. Never reset or
    // destroy a Network from inside one of its callbacks.
    static Network& get();
    static void install(std::shared_ptr<Network> network);
    static void reset();

    // Tests trust their own certificate (a PEM file) in place of the
    // system's; empty: the system's again.
    static void trustForTests(std::string pemFile);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A URL fit for a log line: no credentials, query or fragment.
std::string urlForLog(std::string_view url);

}  // namespace engine
