#pragma once
// What a web page does differently from the desktop window: links open in a new tab of the
// browser, a shared text goes to the browser's clipboard, and the data directory lives in the
// browser's IndexedDB, written back after a frame that changed it.
#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace web {

// The world's links and shares in their page forms. Only the game's own link schemes are
// opened (a store app's link as the store's web page), in a new tab without a reference back
// to the game's page; a link the browser blocks is reported and shown as a notice.
void installPageServices(engine::World& w);

// Watches a directory of the page's file system that is kept in IndexedDB (mounted before
// main() by persist.js) and writes it back when its files changed.
class StoredFiles {
public:
    explicit StoredFiles(std::filesystem::path dir);
    // After a frame: when a file was written, replaced or removed since the last look, the
    // directory is written back to IndexedDB (one write at a time; a change during a write is
    // written after it). True when a write was started or queued.
    bool flushIfChanged();

private:
    struct Entry {
        std::string name;
        unsigned long long inode = 0, size = 0;
        long long mtime = 0;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> look() const;

    std::filesystem::path dir_;
    std::vector<Entry> seen_;
};

}  // namespace web
