#pragma once
// The platform's persistent key-value store: 32-bit integers, floats and
// texts by key. Keys are case-sensitive. A key holds one value: writing an
// integer under a key that held a float replaces it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>

#include "platform/core/Service.h"

namespace uw {

class Engine;

// Whether what the game flushes reaches its save. A flush that fails (a
// full disk, a file-size limit) keeps the settings in memory and the next
// one writes them all again; meanwhile the player's progress lives only in
// the running game, and they must be told.
struct SaveStatus {
    uint64_t flushes = 0;         // since the store opened
    uint64_t failed_flushes = 0;  // of them
    bool failing = false;         // the latest flush was not saved
    std::string error;            // why the latest failure happened, naming the file

    // What to tell the player while failing; empty otherwise.
    std::string notice() const;
    // What to tell a user of the program once flushes have failed (on its
    // standard error); empty when none did.
    std::string summary() const;
};

class SettingsStore : public Service {
public:
    using Entry = std::variant<int32_t, float, std::string>;

    ~SettingsStore() override = default;

    virtual bool has_key(const std::string& key) const = 0;
    // A missing key, or one holding another kind of value, reads as `def`.
    virtual int32_t get_int(const std::string& key, int32_t def = 0) const = 0;
    virtual float get_float(const std::string& key, float def = 0.0f) const = 0;
    virtual std::string get_string(const std::string& key, const std::string& def = "") const = 0;
    virtual void set_int(const std::string& key, int32_t v) = 0;
    virtual void set_float(const std::string& key, float v) = 0;
    virtual void set_string(const std::string& key, const std::string& v) = 0;
    virtual void delete_key(const std::string& key) = 0;
    virtual void delete_all() = 0;
    // Makes everything written so far persistent.
    virtual void flush() = 0;
    // Every entry, by key (inspection, scenarios).
    virtual std::map<std::string, Entry> entries() const = 0;
    virtual bool get_entry(const std::string& key, Entry& out) const = 0;
    // How saving goes. A store that keeps everything in memory never fails.
    virtual SaveStatus save_status() const { return {}; }

    // The engine's store, a service. Tests and scenarios install the one
    // they want (`Engine::install`); the default keeps everything in memory.
    static std::unique_ptr<SettingsStore> make_default(Engine& e);
};

// Keeps everything in memory; flush does nothing.
class MemoryStore : public SettingsStore {
public:
    MemoryStore() = default;
    explicit MemoryStore(Engine&) {}

    bool has_key(const std::string& key) const override { return map_.count(key) != 0; }
    int32_t get_int(const std::string& key, int32_t def = 0) const override;
    float get_float(const std::string& key, float def = 0.0f) const override;
    std::string get_string(const std::string& key, const std::string& def = "") const override;
    void set_int(const std::string& key, int32_t v) override { map_[key] = v; }
    void set_float(const std::string& key, float v) override { map_[key] = v; }
    void set_string(const std::string& key, const std::string& v) override { map_[key] = v; }
    void delete_key(const std::string& key) override { map_.erase(key); }
    void delete_all() override { map_.clear(); }
    void flush() override { ++flushes_; }
    std::map<std::string, Entry> entries() const override { return map_; }
    bool get_entry(const std::string& key, Entry& out) const override;
    int flush_count() const { return flushes_; }

protected:
    std::map<std::string, Entry> map_;
    int flushes_ = 0;
};

}  // namespace uw
