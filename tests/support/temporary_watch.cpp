// Waiting for the first temporary output file in a folder, through inotify.
#include "temporary_watch.h"

#include <dirent.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>

void on_first_temporary(const std::string& folder, int limit_ms, const std::function<void(const char* name)>& seen) {
    const int watch = inotify_init1(IN_CLOEXEC);
    if (watch < 0) return;
    if (inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) {
        close(watch);
        return;
    }
    // A temporary created before the watch was in place (the program may be quicker to start
    // than the watch) is already there: the first one listed counts.
    if (DIR* entries = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(entries)) {
            if (std::strncmp(entry->d_name, ".zomi-", 6) == 0) {
                const std::string name = entry->d_name;
                closedir(entries);
                close(watch);
                seen(name.c_str());
                return;
            }
        }
        closedir(entries);
    }
    alignas(inotify_event) char buffer[4096];
    for (int waited = 0; waited < limit_ms; waited += 50) {
        pollfd ready{watch, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) continue;
        const ssize_t got = read(watch, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::strncmp(event->name, ".zomi-", 6) == 0) {
                seen(event->name);
                close(watch);
                return;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    close(watch);
}
