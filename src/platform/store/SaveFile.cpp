#include "platform/store/SaveFile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <variant>

namespace uw {

// Header: "UWSTORE\n", u32 version, u32 CRC-32 of the 12 bytes before it.
// Record: u32 payload length, u64 sequence, u32 CRC-32 of the length, the
// sequence and the payload; then the payload: u32 entry count, and per
// entry in key order u8 kind (1 int, 2 float, 3 text), u32 key length, the
// key, and the value (4 bytes; floats by their bits; texts with a u32
// length). Little-endian throughout.

namespace save_file {

namespace {

constexpr char kMagic[8] = {'U', 'W', 'S', 'T', 'O', 'R', 'E', '\n'};
enum : uint8_t { kInt = 1, kFloat = 2, kText = 3 };

constexpr std::array<uint32_t, 256> make_crc_table() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kCrcTable = make_crc_table();

void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put_u64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void patch_u32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
uint32_t get_u32(const char* p) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}
uint64_t get_u64(const char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

void put_text(std::string& out, const std::string& s) {
    put_u32(out, static_cast<uint32_t>(s.size()));
    out += s;
}

// Reads the entries of one record; false with `why` when they make no sense.
class PayloadReader {
public:
    explicit PayloadReader(std::string_view p) : p_(p) {}

    bool read(std::map<std::string, SettingsStore::Entry>& out, std::string& why) {
        uint32_t count = 0;
        if (!u32(count)) return fail(why, "no entry count");
        const std::string* previous = nullptr;
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t kind = 0;
            std::string key;
            if (!u8(kind) || !text(key)) return fail(why, "entry " + std::to_string(i + 1) + " cut short");
            if (previous && !(*previous < key))
                return fail(why, "entry " + std::to_string(i + 1) + " repeats a key or is out of order");
            SettingsStore::Entry value;
            uint32_t bits = 0;
            std::string s;
            switch (kind) {
                case kInt:
                    if (!u32(bits)) return fail(why, "entry " + std::to_string(i + 1) + " cut short");
                    value = static_cast<int32_t>(bits);
                    break;
                case kFloat: {
                    if (!u32(bits)) return fail(why, "entry " + std::to_string(i + 1) + " cut short");
                    float f;
                    std::memcpy(&f, &bits, sizeof f);
                    value = f;
                    break;
                }
                case kText:
                    if (!text(s)) return fail(why, "entry " + std::to_string(i + 1) + " cut short");
                    value = std::move(s);
                    break;
                default:
                    return fail(
                        why, "entry " + std::to_string(i + 1) + " has unknown kind " + std::to_string(kind));
            }
            previous = &out.emplace_hint(out.end(), std::move(key), std::move(value))->first;
        }
        if (pos_ != p_.size())
            return fail(why, std::to_string(p_.size() - pos_) + " stray bytes after the entries");
        return true;
    }

private:
    static bool fail(std::string& why, std::string text) {
        why = std::move(text);
        return false;
    }
    bool u8(uint8_t& v) {
        if (p_.size() - pos_ < 1) return false;
        v = static_cast<uint8_t>(p_[pos_++]);
        return true;
    }
    bool u32(uint32_t& v) {
        if (p_.size() - pos_ < 4) return false;
        v = get_u32(p_.data() + pos_);
        pos_ += 4;
        return true;
    }
    bool text(std::string& s) {
        uint32_t n = 0;
        if (!u32(n) || p_.size() - pos_ < n) return false;
        s.assign(p_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    std::string_view p_;
    size_t pos_ = 0;
};

}  // namespace

uint32_t crc32(std::string_view bytes, uint32_t crc) {
    uint32_t c = crc ^ 0xFFFFFFFFu;
    for (char ch : bytes) c = kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string header() {
    std::string h(kMagic, sizeof kMagic);
    put_u32(h, kVersion);
    put_u32(h, crc32(h));
    return h;
}

void append_record(std::string& out, uint64_t sequence,
                   const std::map<std::string, SettingsStore::Entry>& entries) {
    const size_t start = out.size();
    put_u32(out, 0);  // length, filled in below
    put_u64(out, sequence);
    put_u32(out, 0);  // checksum, filled in below
    put_u32(out, static_cast<uint32_t>(entries.size()));
    for (const auto& [key, value] : entries) {
        if (const int32_t* i = std::get_if<int32_t>(&value)) {
            out.push_back(static_cast<char>(kInt));
            put_text(out, key);
            put_u32(out, static_cast<uint32_t>(*i));
        } else if (const float* f = std::get_if<float>(&value)) {
            out.push_back(static_cast<char>(kFloat));
            put_text(out, key);
            uint32_t bits;
            std::memcpy(&bits, f, sizeof bits);
            put_u32(out, bits);
        } else {
            out.push_back(static_cast<char>(kText));
            put_text(out, key);
            put_text(out, std::get<std::string>(value));
        }
    }
    const size_t payload = out.size() - start - kRecordHeaderSize;
    patch_u32(out, start, static_cast<uint32_t>(payload));
    const std::string_view rec(out.data() + start, out.size() - start);
    const uint32_t crc = crc32(rec.substr(kRecordHeaderSize), crc32(rec.substr(0, 12)));
    patch_u32(out, start + 12, crc);
}

namespace {

class MemorySource : public Source {
public:
    explicit MemorySource(std::string_view b) : b_(b) {}
    bool read(char* buf, size_t n, size_t& got, std::string&) override {
        got = std::min(n, b_.size());
        std::memcpy(buf, b_.data(), got);
        b_.remove_prefix(got);
        return true;
    }

private:
    std::string_view b_;
};

// Reads `n` bytes into `buf` (resized to what came), growing it as the
// bytes arrive: a length read from a damaged file costs no more memory
// than the file really holds.
bool read_bytes(Source& in, std::string& buf, size_t n, std::string& error) {
    constexpr size_t kPiece = 1u << 20;
    buf.clear();
    while (buf.size() < n) {
        const size_t have = buf.size();
        const size_t want = std::min(n - have, kPiece);
        buf.resize(have + want);
        size_t got = 0;
        if (!in.read(buf.data() + have, want, got, error)) return false;
        buf.resize(have + got);
        if (got < want) break;
    }
    return true;
}

}  // namespace

bool parse(std::string_view b, Loaded& out) {
    MemorySource in(b);
    std::string unused;
    parse(in, out, unused);
    return out.records > 0;
}

bool parse(Source& in, Loaded& out, std::string& error) {
    out = Loaded{};
    std::string b;
    if (!read_bytes(in, b, kHeaderSize, error)) return false;
    if (b.empty()) {
        out.problem = "the file is empty";
        return true;
    }
    if (b.size() < kHeaderSize) {
        out.problem = "cut short: " + std::to_string(b.size()) + " bytes, less than a header";
        return true;
    }
    if (std::memcmp(b.data(), kMagic, sizeof kMagic) != 0) {
        out.problem = "not a settings file (unknown signature)";
        return true;
    }
    if (crc32(std::string_view(b).substr(0, 12)) != get_u32(b.data() + 12)) {
        out.problem = "bad checksum in the header";
        return true;
    }
    if (const uint32_t v = get_u32(b.data() + 8); v != kVersion) {
        out.problem =
            "version " + std::to_string(v) + ", this game reads version " + std::to_string(kVersion);
        return true;
    }
    uint64_t pos = kHeaderSize;
    out.valid_bytes = pos;
    std::string head, payload;
    for (;;) {
        if (!read_bytes(in, head, kRecordHeaderSize, error)) return false;
        if (head.empty()) break;  // the end of the file
        const std::string where =
            "record " + std::to_string(out.records + 1) + " at byte " + std::to_string(pos);
        if (head.size() < kRecordHeaderSize) {
            out.problem = where + " cut short (" + std::to_string(head.size()) + " of its " +
                          std::to_string(kRecordHeaderSize) + " header bytes)";
            break;
        }
        const uint32_t len = get_u32(head.data());
        const uint64_t seq = get_u64(head.data() + 4);
        if (len > kMaxRecordSize) {
            out.problem = where + " claims " + std::to_string(len) + " bytes, more than a record may hold (" +
                          std::to_string(kMaxRecordSize) + ")";
            break;
        }
        if (!read_bytes(in, payload, len, error)) return false;
        if (payload.size() < len) {
            out.problem = where + " cut short (" + std::to_string(payload.size()) + " of its " +
                          std::to_string(len) + " bytes)";
            break;
        }
        if (crc32(payload, crc32(std::string_view(head).substr(0, 12))) != get_u32(head.data() + 12)) {
            out.problem = "bad checksum in " + where;
            break;
        }
        if (seq <= out.sequence) {
            out.problem = where + " is out of order (number " + std::to_string(seq) + " after " +
                          std::to_string(out.sequence) + ")";
            break;
        }
        std::map<std::string, SettingsStore::Entry> entries;
        std::string why;
        if (!PayloadReader(payload).read(entries, why)) {
            out.problem = where + " is unreadable: " + why;
            break;
        }
        out.entries = std::move(entries);
        out.sequence = seq;
        ++out.records;
        pos += kRecordHeaderSize + len;
        out.valid_bytes = pos;
    }
    if (out.records == 0 && out.problem.empty()) out.problem = "cut short: no saved data after the header";
    return true;
}

}  // namespace save_file

}  // namespace uw
