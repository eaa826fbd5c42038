// FS.syncfs from memory to IndexedDB; the outcome waits in Module.keoburstSync
// until the game polls it.
#include "backends/web/idbfs_sync.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, keoburst_sync_start, (), {
    Module.keoburstSync = {state: 0, error: ""};
    try {
        FS.syncfs(false, function(err) {
            Module.keoburstSync.state = err ? 2 : 1;
            if (err) Module.keoburstSync.error = String(err.message || err.name || err.errno || err);
        });
    } catch (e) {
        Module.keoburstSync = {state: 2, error: String(e)};
    }
});
// 0 running, 1 succeeded, 2 failed (error copied into buf).
EM_JS(int, keoburst_sync_poll, (char* buf, int size), {
    var s = Module.keoburstSync;
    if (!s) return 2;
    if (s.state == 2) stringToUTF8(s.error, buf, size);
    return s.state;
});
// clang-format on

}  // namespace

namespace platform {

void IdbfsSync::Start() { keoburst_sync_start(); }

FolderSync::State IdbfsSync::Poll(std::string& error) {
    char buf[256] = {};
    switch (keoburst_sync_poll(buf, sizeof buf)) {
        case 0:
            return State::Running;
        case 1:
            return State::Succeeded;
        default:
            error = buf[0] ? buf : "no reason given";
            return State::Failed;
    }
}

}  // namespace platform
