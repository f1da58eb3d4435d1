// Feeds the settings loader any bytes. Nothing may crash, and whatever it
// accepts must save and load back exactly.
//
// An input whose first byte is even is taken as the entries of one record
// and wrapped in a good header and checksum first, so the fuzzer reaches
// the entry reader instead of stopping at the checksum. Inputs with an odd
// first byte (a real save starts with 'U') are read as whole files.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/store/DiskStore.h"

namespace sf = uw::save_file;

namespace {

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

std::string wrapped(std::string_view payload) {
    std::string rec;
    put_u32(rec, static_cast<uint32_t>(payload.size()));
    for (int i = 0; i < 8; ++i) rec.push_back(i == 0 ? 1 : 0);  // record number 1
    const uint32_t crc = sf::crc32(payload, sf::crc32(rec));
    put_u32(rec, crc);
    return sf::header() + rec + std::string(payload);
}

bool same(const uw::SettingsStore::Entry& a, const uw::SettingsStore::Entry& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a))
        return std::memcmp(f, &std::get<float>(b), sizeof(float)) == 0;
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string bytes;
    if (!input.empty() && (input[0] & 1) == 0) {
        bytes = wrapped(input.substr(1));
    } else {
        bytes.assign(input);
    }

    sf::Loaded loaded;
    const bool ok = sf::parse(bytes, loaded);
    if (ok != (loaded.records > 0) || loaded.valid_bytes > bytes.size()) std::abort();
    if (!ok && loaded.problem.empty()) std::abort();  // a rejected file always says why
    if (!ok) return 0;
    if (loaded.problem.empty() != (loaded.valid_bytes == bytes.size())) std::abort();

    std::string again = sf::header();
    sf::append_record(again, loaded.sequence, loaded.entries);
    sf::Loaded reloaded;
    if (!sf::parse(again, reloaded) || !reloaded.problem.empty() || reloaded.sequence != loaded.sequence)
        std::abort();
    if (reloaded.entries.size() != loaded.entries.size()) std::abort();
    auto a = loaded.entries.begin();
    for (auto b = reloaded.entries.begin(); b != reloaded.entries.end(); ++a, ++b)
        if (a->first != b->first || !same(a->second, b->second)) std::abort();
    return 0;
}
