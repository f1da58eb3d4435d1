#pragma once
// The save file's format: a header, then checksummed, numbered records,
// each a complete copy of every key. On its own so the loader can be tested
// and fuzzed without a disk.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/store/SettingsStore.h"

namespace uw {

namespace save_file {

inline constexpr uint32_t kVersion = 1;
inline constexpr size_t kHeaderSize = 16;
inline constexpr size_t kRecordHeaderSize = 16;
// The most one record may hold. Nothing the game stores comes near it; a
// record claiming more is damage, and a flush that would need more is
// refused, so the store never writes what it could not read back.
inline constexpr size_t kMaxRecordSize = 16u << 20;

struct Loaded {
    std::map<std::string, SettingsStore::Entry> entries;  // of the last complete record
    uint64_t sequence = 0;                                // of that record
    uint64_t records = 0;                                 // complete records read
    uint64_t valid_bytes = 0;                             // header and complete records
    std::string problem;  // what is wrong past valid_bytes; empty when nothing is
};

// Where the loader reads a file from, front to back.
class Source {
public:
    virtual ~Source() = default;
    // Reads up to `n` bytes into `buf`, fewer only at the end. False, with
    // `error` set, when reading failed.
    virtual bool read(char* buf, size_t n, size_t& got, std::string& error) = 0;
};

std::string header();
// Appends a record holding every entry.
void append_record(std::string& out, uint64_t sequence,
                   const std::map<std::string, SettingsStore::Entry>& entries);
// Reads a whole file held in memory. Returns whether it held at least one
// complete record; `problem` says what is wrong with the rest, if anything.
bool parse(std::string_view bytes, Loaded& out);
// The same, a record at a time from `in`: memory stays within a few
// records whatever the file's size. False, with `error` set, only when
// the source could not be read.
bool parse(Source& in, Loaded& out, std::string& error);
uint32_t crc32(std::string_view bytes, uint32_t crc = 0);

}  // namespace save_file

}  // namespace uw
