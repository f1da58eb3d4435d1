// Stand-in for the settings store's implementation until it is merged; it
// goes when the store lands.
#include "platform/SettingsStore.h"

namespace uw {

std::unique_ptr<SettingsStore> SettingsStore::make_default(Engine& e) {
    return std::make_unique<MemoryStore>(e);
}

// The stored type must match exactly: if the key holds the float 2.0, get_int(key, 5) returns 5
// and converts nothing. The float and string getters follow the same rule.
int32_t MemoryStore::get_int(const std::string& key, int32_t def) const {
    auto it = map_.find(key);
    if (it == map_.end()) return def;
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : def;
}
float MemoryStore::get_float(const std::string& key, float def) const {
    auto it = map_.find(key);
    if (it == map_.end()) return def;
    const auto* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}
std::string MemoryStore::get_string(const std::string& key, const std::string& def) const {
    auto it = map_.find(key);
    if (it == map_.end()) return def;
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : def;
}
// Hands over the entry whatever its type, so a caller can tell a missing key from one of another
// type. When the key is missing, out is left untouched.
bool MemoryStore::get_entry(const std::string& key, Entry& out) const {
    auto it = map_.find(key);
    if (it == map_.end()) return false;
    out = it->second;
    return true;
}

}  // namespace uw
