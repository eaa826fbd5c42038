// The browser's persistent storage for the progress folder: IDBFS, a folder
// of Emscripten's in-memory file system copied to IndexedDB.
#pragma once

#include <string>

#include "platform/synced_store.h"

namespace platform {

/// Copies the IDBFS-mounted folders to IndexedDB (FS.syncfs). The folder is
/// mounted, and filled from IndexedDB, before main() starts (web/pre.js).
class IdbfsSync final : public FolderSync {
public:
    void Start() override;
    State Poll(std::string& error) override;
};

}  // namespace platform
