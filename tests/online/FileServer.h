#pragma once
// An HTTP server on 127.0.0.1 (ephemeral port) serving what the download
// tests need: a whole song, pictures, a page that is no song, 204, 206, 404
// and 500 replies, a reply cut off halfway, one slower than any test's
// timeout, and a song larger than the MIDI reader reads. Beside it a bare
// HTTP/1.0 server whose replies carry no length and end when the line drops
// (rawURL): a reply cut off there cannot be told from a whole one by its size.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

class FileServer {
  public:
    // A whole Standard MIDI File of at least `size` bytes: a "melody" track of
    // quarter notes and a "piano" track.
    static std::string song(std::size_t size = 600) {
        auto be32 = [](std::string& s, std::uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8)
                s += static_cast<char>((v >> shift) & 0xFF);
        };
        auto track = [&](const std::string& name, std::size_t notes, int pitch) {
            std::string body;
            body += std::string("\x00\xFF\x03", 3) + static_cast<char>(name.size()) + name;
            for (std::size_t i = 0; i < notes; ++i) {
                const char key = static_cast<char>(pitch + int(i % 12));
                body += std::string("\x00\x90", 2) + key + '\x60';
                body += std::string("\x83\x60\x80", 3) + key + '\x00';  // 480 ticks later
            }
            body += std::string("\x00\xFF\x2F\x00", 4);
            std::string chunk = "MTrk";
            be32(chunk, static_cast<std::uint32_t>(body.size()));
            return chunk + body;
        };
        const std::size_t notes = size / 9 + 4;
        std::string s = "MThd";
        s += std::string("\0\0\0\6\0\1\0\2\1\xe0", 10);
        s += track("melody", notes, 60);
        s += track("piano", 4, 48);
        return s;
    }
    // A small JPEG, or PNG, picture.
    static std::string picture(bool png = false) {
        SDL_Surface* p = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(p, nullptr, SDL_MapRGBA(p->format, 30, 60, 200, 255));
        std::string bytes(64 * 1024, '\0');
        SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
        if (png)
            IMG_SavePNG_RW(p, out, 0);
        else
            IMG_SaveJPG_RW(p, out, 0, 90);
        bytes.resize(static_cast<std::size_t>(SDL_RWtell(out)));
        SDL_RWclose(out);
        SDL_FreeSurface(p);
        return bytes;
    }
    static constexpr std::size_t kHugeSong = 8u * 1024 * 1024 + 1000;

    FileServer() {
        using httplib::Request;
        using httplib::Response;
        svr_.Get("/song",
                 [](const Request&, Response& res) { res.set_content(song(), "audio/midi"); });
        svr_.Get("/big-song",
                 [](const Request&, Response& res) { res.set_content(song(50000), "audio/midi"); });
        svr_.Get("/huge-song", [](const Request&, Response& res) {
            res.set_content(song(kHugeSong), "audio/midi");
        });
        svr_.Get(R"(/picture/(\w+))",
                 [](const Request&, Response& res) { res.set_content(picture(), "image/jpeg"); });
        svr_.Get("/png", [](const Request&, Response& res) {
            res.set_content(picture(true), "image/png");
        });
        svr_.Get("/page", [](const Request&, Response& res) {
            res.set_content("<html>not a song</html>", "text/html");
        });
        svr_.Get("/no-content", [](const Request&, Response& res) { res.status = 204; });
        // A part of a song, as a range request would get it.
        svr_.Get("/partial", [](const Request&, Response& res) {
            res.status = 206;
            res.set_header("Content-Range", "bytes 0-299/600");
            res.set_content(song().substr(0, 300), "audio/midi");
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
        startRaw();
    }
    ~FileServer() {
        stopping_ = true;
        svr_.stop();
        thread_.join();
        ::shutdown(rawSocket_, SHUT_RDWR);
        ::close(rawSocket_);
        rawThread_.join();
    }
    std::string url(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }
    // The bare server: "/song-cut" gives most of a song and "/picture-cut"
    // most of a picture, each without a length, then closes the line.
    std::string rawURL(std::string_view path) const {
        return "http://127.0.0.1:" + std::to_string(rawPort_) + std::string(path);
    }

  private:
    void startRaw() {
        rawSocket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(rawSocket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(rawSocket_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(rawSocket_, reinterpret_cast<sockaddr*>(&addr), &len);
        rawPort_ = ntohs(addr.sin_port);
        rawThread_ = std::thread([this] {
            for (;;) {
                const int c = ::accept(rawSocket_, nullptr, nullptr);
                if (c < 0) return;
                std::string request;
                char buffer[1024];
                while (request.find("\r\n\r\n") == std::string::npos) {
                    const auto n = ::read(c, buffer, sizeof buffer);
                    if (n <= 0) break;
                    request.append(buffer, static_cast<std::size_t>(n));
                }
                const bool isPicture = request.find("/picture-cut") != std::string::npos;
                const std::string whole = isPicture ? picture() : song(2000);
                std::string reply = std::string("HTTP/1.0 200 OK\r\nContent-Type: ") +
                                    (isPicture ? "image/jpeg" : "audio/midi") + "\r\n\r\n" +
                                    whole.substr(0, whole.size() * 9 / 10);
                if (::write(c, reply.data(), reply.size()) < 0) {
                }
                ::close(c);
            }
        });
    }

    httplib::Server svr_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
    std::thread thread_;
    int rawSocket_ = -1;
    int rawPort_ = 0;
    std::thread rawThread_;
};
