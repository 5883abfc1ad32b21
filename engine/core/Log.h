#pragma once
// One log sink for the whole process. The game may silence it (release builds);
// tests may capture it to check what was said.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

void log(LogLevel level, std::string_view message);
inline void logInfo(std::string_view m) {
    log(LogLevel::Info, m);
}
inline void logWarning(std::string_view m) {
    log(LogLevel::Warning, m);
}
inline void logError(std::string_view m) {
    log(LogLevel::Error, m);
}

// Replaces the sink (standard error by default); returns the previous one.
LogSink setLogSink(LogSink sink);

}  // namespace engine
