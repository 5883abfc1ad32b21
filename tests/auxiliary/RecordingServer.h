#pragma once
// An HTTP server on 127.0.0.1 (ephemeral port) that records every request
// (method, path, headers, body) and answers what the test scripts: a status
// and a body, a reply cut off halfway, or one held back until the test lets
// it go. Handlers run on the server's threads; everything shared is locked.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class RecordingServer {
  public:
    struct Hit {
        std::string method, path, body;
        std::string target;  // the path with its query
        httplib::Headers headers;
        bool has(const std::string& name) const { return headers.count(name) != 0; }
        std::string header(const std::string& name) const {
            auto it = headers.find(name);
            return it == headers.end() ? std::string() : it->second;
        }
    };
    struct Answer {
        int status = 200;
        std::string body = "{}";
        std::string type = "application/json";
        bool cut = false;   // promise the whole body, send half, drop the line
        bool held = false;  // wait for release() (or the server's end)
    };
    using Script = std::function<Answer(const Hit&)>;

    RecordingServer() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            Hit hit{req.method, req.path, req.body, req.target, req.headers};
            Script script;
            {
                std::lock_guard lock(m_);
                hits_.push_back(hit);
                script = script_;
            }
            Answer a = script ? script(hit) : Answer{};
            if (a.held) {
                std::unique_lock lock(m_);
                ++waiting_;
                changed_.notify_all();
                changed_.wait(lock, [&] { return released_ > 0 || stopping_; });
                if (released_ > 0) --released_;
                --waiting_;
            }
            res.status = a.status;
            if (a.cut) {
                auto body = std::make_shared<std::string>(a.body);
                res.set_content_provider(body->size(), a.type,
                                         [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                                             sink.write(body->data(), body->size() / 2);
                                             return false;
                                         });
            } else {
                res.set_content(a.body, a.type);
            }
        };
        svr_.Get(".*", handle);
        svr_.Post(".*", handle);
        svr_.Put(".*", handle);
        svr_.Delete(".*", handle);
        port_ = svr_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { svr_.listen_after_bind(); });
        while (!svr_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~RecordingServer() {
        {
            std::lock_guard lock(m_);
            stopping_ = true;
        }
        changed_.notify_all();
        svr_.stop();
        thread_.join();
    }

    std::string url(std::string_view path = "") const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }
    int port() const { return port_; }

    void answer(Script script) {
        std::lock_guard lock(m_);
        script_ = std::move(script);
    }
    void answer(Answer a) {
        answer([a](const Hit&) { return a; });
    }
    std::vector<Hit> hits() const {
        std::lock_guard lock(m_);
        return hits_;
    }
    void clear() {
        std::lock_guard lock(m_);
        hits_.clear();
    }
    // Lets one held reply go.
    void release() {
        std::lock_guard lock(m_);
        ++released_;
        changed_.notify_all();
    }
    // Waits until a reply is held.
    bool waitHeld(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock lock(m_);
        return changed_.wait_for(lock, timeout, [&] { return waiting_ > 0; });
    }

  private:
    httplib::Server svr_;
    mutable std::mutex m_;
    std::condition_variable changed_;
    std::vector<Hit> hits_;
    Script script_;
    int waiting_ = 0, released_ = 0;
    bool stopping_ = false;
    int port_ = 0;
    std::thread thread_;
};
