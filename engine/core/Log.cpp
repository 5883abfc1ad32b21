/*
 * Passes each message to one replaceable callable that starts out writing to standard error; an
 * empty callable drops messages.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <utility>

namespace engine {

static void stderrSink(LogLevel level, std::string_view m) {
    const char* tag = level == LogLevel::Error     ? "error: "
                      : level == LogLevel::Warning ? "warning: "
                                                   : "";
    // A string_view need not end in a null byte, so its length goes along.
    std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(m.size()), m.data());
}

static LogSink& sink() {
    static LogSink s = stderrSink;
    return s;
}

void log(LogLevel level, std::string_view message) {
    if (sink()) sink()(level, message);
}

LogSink setLogSink(LogSink s) {
    return std::exchange(sink(), std::move(s));
}

}  // namespace engine
