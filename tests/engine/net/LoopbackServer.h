#pragma once
// An HTTP server on 127.0.0.1 (ephemeral port) with the replies the network
// tests need: plain, echoing, failing, slow, cut off, redirecting, streaming.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace nettest {

// Deterministic bytes, so that a body can be checked without storing it.
inline std::string pattern(std::size_t offset, std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(((offset + i) * 31 + 7) % 251);
    return s;
}
inline std::string pattern(std::size_t n) {
    return pattern(0, n);
}

class LoopbackServer {
  public:
    // With a certificate and key (PEM files) it serves HTTPS.
    explicit LoopbackServer(const char* certPath = nullptr, const char* keyPath = nullptr)
        : tls_(certPath != nullptr),
          owned_(tls_ ? std::make_unique<httplib::SSLServer>(certPath, keyPath)
                      : std::make_unique<httplib::Server>()),
          svr_(*owned_) {
        using httplib::Request;
        using httplib::Response;
        svr_.Get("/hello",
                 [](const Request&, Response& res) { res.set_content("hello", "text/plain"); });
        auto echo = [](const Request& req, Response& res) {
            res.set_header("X-Seen-Agent", req.get_header_value("User-Agent"));
            res.set_header("X-Seen-Token", req.get_header_value("X-Token"));
            res.set_content(req.method + " " + req.body, "text/plain");
        };
        svr_.Get("/echo", echo);
        svr_.Post("/echo", echo);
        svr_.Put("/echo", echo);
        svr_.Delete("/echo", echo);
        svr_.Get("/empty",
                 [](const Request&, Response& res) { res.set_content("", "text/plain"); });
        svr_.Get("/missing", [](const Request&, Response& res) {
            res.status = 404;
            res.set_content("not here", "text/plain");
        });
        svr_.Get("/error", [](const Request&, Response& res) {
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
        svr_.Get("/redirect", [](const Request&, Response& res) { res.set_redirect("/hello"); });
        svr_.Get("/redirect-data",
                 [](const Request&, Response& res) { res.set_redirect("/data/1000"); });
        // To the address in the query's "url".
        svr_.Get("/to", [](const Request& req, Response& res) {
            res.set_redirect(req.get_param_value("url"));
        });
        // Part of a body, as a range request would get it.
        svr_.Get("/partial", [](const Request&, Response& res) {
            res.status = 206;
            res.set_header("Content-Range", "bytes 0-99/1000");
            res.set_content(pattern(100), "application/octet-stream");
        });
        svr_.Get("/no-content", [](const Request&, Response& res) { res.status = 204; });
        svr_.Get("/redirect-file",
                 [](const Request&, Response& res) { res.set_redirect("file:///etc/hostname"); });
        // Nothing until the client gave up (or the server stops).
        svr_.Get("/slow", [this](const Request&, Response& res) {
            waitForStop(std::chrono::seconds(5));
            res.set_content("late", "text/plain");
        });
        // N bytes with a Content-Length, sent in pieces.
        svr_.Get(R"(/data/(\d+))", [](const Request& req, Response& res) {
            const std::size_t n = std::stoul(req.matches[1]);
            res.set_content_provider(
                n, "application/octet-stream",
                [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    std::size_t piece = std::min<std::size_t>(length, 16384);
                    sink.write(pattern(offset, piece).data(), piece);
                    return true;
                });
        });
        // N bytes chunked, so no Content-Length.
        svr_.Get(R"(/stream/(\d+))", [](const Request& req, Response& res) {
            const std::size_t n = std::stoul(req.matches[1]);
            res.set_chunked_content_provider(
                "application/octet-stream", [n](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= n) {
                        sink.done();
                        return true;
                    }
                    std::size_t piece = std::min<std::size_t>(n - offset, 1024);
                    sink.write(pattern(offset, piece).data(), piece);
                    return true;
                });
        });
        // Promises 1000 bytes, sends 400, then drops the connection.
        svr_.Get("/cut", [](const Request&, Response& res) {
            res.set_content_provider(1000, "application/octet-stream",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         sink.write(pattern(400).data(), 400);
                                         return false;
                                     });
        });
        // Promises 100000 bytes, sends 1000, then holds the connection open.
        svr_.Get("/stall", [this](const Request&, Response& res) {
            res.set_content_provider(
                100000, "application/octet-stream",
                [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    if (offset == 0) {
                        sink.write(pattern(1000).data(), 1000);
                        return true;
                    }
                    waitForStop(std::chrono::seconds(5));
                    return false;
                });
        });

        svr_.set_tcp_nodelay(true);  // headers and body go out as separate writes
        port_ = svr_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { svr_.listen_after_bind(); });
        while (!svr_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~LoopbackServer() {
        stopping_ = true;
        svr_.stop();
        thread_.join();
    }

    int port() const { return port_; }
    std::string url(std::string_view path) const {
        return (tls_ ? "https" : "http") + std::string("://127.0.0.1:") + std::to_string(port_) +
               std::string(path);
    }

  private:
    void waitForStop(std::chrono::milliseconds limit) {
        auto until = std::chrono::steady_clock::now() + limit;
        while (!stopping_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    bool tls_;
    std::unique_ptr<httplib::Server> owned_;
    httplib::Server& svr_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
    std::thread thread_;
};

}  // namespace nettest
