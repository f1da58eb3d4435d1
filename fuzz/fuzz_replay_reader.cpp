// Feeds the replay reader any bytes. Nothing may crash or hang, a refusal
// always says where, and whatever it accepts, written out again, reads back
// as the very same replay.
//
// An input whose first byte is even has a good replay's start put before
// the rest, so the fuzzer reaches the frames instead of stopping at the
// first line; inputs with an odd first byte (a replay starts with 'u') are
// read as whole files.

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/replay/Reader.h"

namespace rp = uw::replay;

namespace {

constexpr std::string_view kVersion = "0.1.0";

bool same(const rp::Event& a, const rp::Event& b) {
    return a.kind == b.kind && a.name == b.name && a.namesake == b.namesake &&
           std::bit_cast<uint64_t>(a.value) == std::bit_cast<uint64_t>(b.value);
}

std::vector<rp::Frames> all_groups(rp::Reader& r) {
    std::vector<rp::Frames> out;
    rp::Frames f;
    std::string error;
    while (r.next(f, error)) out.push_back(f);
    if (!error.empty()) std::abort();  // check() found nothing wrong
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string text;
    if (!input.empty() && (input[0] & 1) == 0) {
        rp::Header h;
        h.version = std::string(kVersion);
        text = rp::header_text(h) + std::string(input.substr(1));
    } else {
        text.assign(input);
    }

    rp::Reader r;
    std::string error;
    if (!r.read("fuzz.replay", text, kVersion, error) || !r.check(error)) {
        if (error.rfind("fuzz.replay", 0) != 0) std::abort();  // a refusal names the file
        return 0;
    }
    const std::vector<rp::Frames> groups = all_groups(r);

    std::string again = rp::header_text(r.header());
    for (const rp::Frames& g : groups) again += rp::frames_text(g.frames, g.events);
    if (r.end()) again += rp::end_text(*r.end());
    rp::Reader back;
    if (!back.read("again.replay", again, kVersion, error) || !back.check(error)) std::abort();
    if (back.frames() != r.frames() || back.header().seed != r.header().seed ||
        back.header().settings.size() != r.header().settings.size() ||
        back.end().has_value() != r.end().has_value())
        std::abort();
    const std::vector<rp::Frames> read_again = all_groups(back);
    if (read_again.size() != groups.size()) std::abort();
    for (size_t i = 0; i < groups.size(); ++i) {
        if (read_again[i].frames != groups[i].frames ||
            read_again[i].events.size() != groups[i].events.size())
            std::abort();
        for (size_t j = 0; j < groups[i].events.size(); ++j)
            if (!same(read_again[i].events[j], groups[i].events[j])) std::abort();
    }
    return 0;
}
