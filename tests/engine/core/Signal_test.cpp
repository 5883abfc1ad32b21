#include "engine/core/Signal.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using engine::Connection;
using engine::Signal;

// Three listeners a, b, c connected in that order; during one emit a listener
// changes the connections, and the table says who was called then and on the
// next emit.
TEST(Signal, ChangesDuringAnEmitAreExactAndSeenAtOnce) {
    struct Case {
        const char* what;
        char actor;          // the listener that acts during the first emit
        std::string action;  // "drop x", "dropAll", "add"
        std::string first, second;
    };
    const Case cases[] = {
        {"a removes a later listener: it is not called", 'a', "drop b", "ac", "ac"},
        {"b removes an earlier listener", 'b', "drop a", "abc", "bc"},
        {"a listener removes itself", 'b', "drop b", "abc", "ac"},
        {"a removes every listener", 'a', "dropAll", "a", ""},
        {"a listener added during the emit waits for the next", 'a', "add", "abc", "abcn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Signal<int> signal;
        std::string called;
        std::map<char, Connection> ids;
        bool acted = false;
        for (char name : {'a', 'b', 'c'}) {
            ids[name] = signal.connect([&, name](int) {
                called += name;
                if (name != c.actor || acted) return;
                acted = true;
                if (c.action == "dropAll")
                    signal.disconnectAll();
                else if (c.action == "add")
                    signal.connect([&](int) { called += 'n'; });
                else
                    EXPECT_TRUE(signal.disconnect(ids.at(c.action.back())));
            });
        }
        signal.emit(1);
        EXPECT_EQ(called, c.first);
        called.clear();
        signal.emit(2);
        EXPECT_EQ(called, c.second);
    }
}
