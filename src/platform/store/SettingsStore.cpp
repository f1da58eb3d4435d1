#include "platform/store/SettingsStore.h"

#include <string>

namespace uw {

namespace {

template <class T>
T read_as(const std::map<std::string, SettingsStore::Entry>& map, const std::string& key, const T& def) {
    auto it = map.find(key);
    if (it == map.end()) return def;
    // Kinds are not converted: after set_int("n", 3), get_float("n", 1.5f) gives 1.5.
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return def;
}

}  // namespace

int32_t MemoryStore::get_int(const std::string& key, int32_t def) const { return read_as(map_, key, def); }

float MemoryStore::get_float(const std::string& key, float def) const { return read_as(map_, key, def); }

std::string MemoryStore::get_string(const std::string& key, const std::string& def) const {
    return read_as(map_, key, def);
}

bool MemoryStore::get_entry(const std::string& key, Entry& out) const {
    auto it = map_.find(key);
    // On a miss `out` keeps what the caller had in it.
    if (it == map_.end()) return false;
    out = it->second;
    return true;
}

std::string SaveStatus::notice() const {
    if (!failing) return {};
    return "Progress is not being saved (" + error +
           "); the game goes on and saves it all as soon as it can.";
}

std::string SaveStatus::summary() const {
    if (failed_flushes == 0) return {};
    std::string s = std::to_string(failed_flushes) + " of " + std::to_string(flushes) +
                    (flushes == 1 ? " save" : " saves") +
                    " of the settings could not be written, the last (" + error + ")";
    return s + (failing ? "; the saves do not hold the latest progress"
                        : "; a later save wrote everything again");
}

std::unique_ptr<SettingsStore> SettingsStore::make_default(Engine& e) {
    return std::make_unique<MemoryStore>(e);
}

}  // namespace uw
