#pragma once
// An HTTP server on 127.0.0.1 (ephemeral port) serving what the download
// tests need: a song, pictures, a page that is no song, 404 and 500 replies,
// a reply cut off halfway and one slower than any test's timeout.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>

class FileServer {
  public:
    // A small Standard MIDI File's first bytes and some body.
    static std::string song(std::size_t size = 600) {
        std::string s = "MThd";
        s += std::string("\0\0\0\6\0\1\0\2\1\xe0", 10);
        while (s.size() < size)
            s += static_cast<char>('a' + s.size() % 26);
        return s;
    }
    static std::string picture() { return std::string("\xff\xd8\xff\xe0 a picture", 14); }

    FileServer() {
        using httplib::Request;
        using httplib::Response;
        svr_.Get("/song",
                 [](const Request&, Response& res) { res.set_content(song(), "audio/midi"); });
        svr_.Get("/big-song",
                 [](const Request&, Response& res) { res.set_content(song(50000), "audio/midi"); });
        svr_.Get(R"(/picture/(\w+))",
                 [](const Request&, Response& res) { res.set_content(picture(), "image/jpeg"); });
        svr_.Get("/page", [](const Request&, Response& res) {
            res.set_content("<html>not a song</html>", "text/html");
        });
        svr_.Get("/missing", [](const Request&, Response& res) {
            res.status = 404;
            res.set_content("<html>not here</html>", "text/html");
        });
        svr_.Get("/error", [](const Request&, Response& res) {
            res.status = 500;
            res.set_content("<html>broken</html>", "text/html");
        });
        // Promises a whole song, sends its first half, then drops the line.
        svr_.Get("/cut", [](const Request&, Response& res) {
            res.set_content_provider(600, "audio/midi",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         std::string half = song().substr(0, 300);
                                         sink.write(half.data(), half.size());
                                         return false;
                                     });
        });
        // Nothing until the client has given up (or the server stops).
        svr_.Get("/slow", [this](const Request&, Response& res) {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!stopping_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.set_content(song(), "audio/midi");
        });
        port_ = svr_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { svr_.listen_after_bind(); });
        while (!svr_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FileServer() {
        stopping_ = true;
        svr_.stop();
        thread_.join();
    }
    std::string url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }

  private:
    httplib::Server svr_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
    std::thread thread_;
};
