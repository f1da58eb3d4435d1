#include "platform/nav/NavCache.h"

#include <DetourNavMesh.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace uw::navcache {

namespace {

namespace fs = std::filesystem;

constexpr unsigned char kMagic[8] = {'U', 'W', 'N', 'A', 'V', 'T', 'I', 'L'};
constexpr size_t kHeader = 40;
constexpr size_t kChecksumAt = 32;
constexpr const char* kPrefix = "navmesh-";
constexpr const char* kSuffix = ".bin";

// What Detour's tile structures look like in this build: a tile written by
// a build that lays them out otherwise is not this build's to read.
uint32_t layout() {
    const uint32_t parts[] = {static_cast<uint32_t>(DT_NAVMESH_VERSION),
                              static_cast<uint32_t>(DT_VERTS_PER_POLYGON),
                              sizeof(dtMeshHeader),
                              sizeof(dtPoly),
                              sizeof(dtLink),
                              sizeof(dtPolyDetail),
                              sizeof(dtBVNode),
                              sizeof(dtOffMeshConnection),
                              sizeof(dtPolyRef)};
    uint32_t h = 2166136261u;
    for (uint32_t p : parts) h = (h ^ p) * 16777619u;
    return h;
}

void put32(unsigned char* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put64(unsigned char* at, uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
uint32_t get32(const unsigned char* at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
    return v;
}
uint64_t get64(const unsigned char* at) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
    return v;
}

// Eight bytes at a time, each step a one-to-one mix of what came before,
// so a change anywhere in one word always changes the sum.
class Checksum {
public:
    void add(const unsigned char* p, size_t n) {
        for (; n >= 8; p += 8, n -= 8) mix(get64(p));
        uint64_t tail = 0;
        for (size_t i = 0; i < n; ++i) tail |= static_cast<uint64_t>(p[i]) << (8 * i);
        mix(tail ^ (static_cast<uint64_t>(n) << 56));
    }
    uint64_t value() const { return h_; }

private:
    void mix(uint64_t w) {
        h_ = (h_ ^ w) * 0x9E3779B97F4A7C15ull;
        h_ ^= h_ >> 29;
    }
    uint64_t h_ = 0x243F6A8885A308D3ull;
};

uint64_t checksum_of(const unsigned char* header, const unsigned char* tile, size_t size) {
    Checksum c;
    c.add(header, kChecksumAt);
    c.add(tile, size);
    return c.value();
}

int align4(int64_t n) { return static_cast<int>((n + 3) & ~int64_t{3}); }

template <class T>
bool read_struct(const unsigned char* tile, size_t size, size_t at, T& out) {
    if (at > size || size - at < sizeof(T)) return false;
    std::memcpy(&out, tile + at, sizeof(T));
    return true;
}

bool finite_floats(const unsigned char* p, int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        float f;
        std::memcpy(&f, p + i * 4, 4);
        if (!std::isfinite(f)) return false;
    }
    return true;
}

bool fail(std::string& why, const char* what) {
    why = what;
    return false;
}

std::optional<std::vector<unsigned char>> refuse(std::string& why, const char* what) {
    why = what;
    return std::nullopt;
}

bool is_ours(const fs::path& p) {
    const std::string name = p.filename().string();
    return name.size() > std::strlen(kPrefix) + std::strlen(kSuffix) && name.rfind(kPrefix, 0) == 0 &&
           name.compare(name.size() - std::strlen(kSuffix), std::strlen(kSuffix), kSuffix) == 0;
}

// Room for one more: the oldest bakes go.
void make_room(const std::string& dir) {
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (!is_ours(it->path()) || !it->is_regular_file(e)) continue;
        const auto when = it->last_write_time(e);
        if (!e) files.emplace_back(when, it->path());
    }
    if (files.size() < kKeep) return;
    std::sort(files.begin(), files.end());
    for (size_t i = 0; i + kKeep <= files.size(); ++i) fs::remove(files[i].second, ec);
}

bool write_all(int fd, const unsigned char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

std::optional<std::string> default_dir() {
    if (const char* c = std::getenv("UNDERWORLD_CACHE"); c && *c) return std::string(c);
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x == '/') return std::string(x) + "/underworld";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/underworld";
    return std::nullopt;
}

std::string file_for(const std::string& dir, uint64_t fingerprint) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%016llx%s", kPrefix, static_cast<unsigned long long>(fingerprint),
                  kSuffix);
    return (fs::path(dir) / name).string();
}

std::vector<unsigned char> encode(uint64_t fingerprint, const unsigned char* tile, size_t size) {
    std::vector<unsigned char> out(kHeader + size);
    std::memcpy(out.data(), kMagic, sizeof kMagic);
    put32(out.data() + 8, kVersion);
    put32(out.data() + 12, layout());
    put64(out.data() + 16, fingerprint);
    put64(out.data() + 24, size);
    if (size > 0) std::memcpy(out.data() + kHeader, tile, size);
    put64(out.data() + kChecksumAt, checksum_of(out.data(), out.data() + kHeader, size));
    return out;
}

std::optional<std::vector<unsigned char>> decode(std::string_view file, uint64_t fingerprint,
                                                 std::string& why) {
    const auto* p = reinterpret_cast<const unsigned char*>(file.data());
    if (file.size() < kHeader) return refuse(why, "cut short before the end of its header");
    if (std::memcmp(p, kMagic, sizeof kMagic) != 0) return refuse(why, "not a navigation bake");
    if (get32(p + 8) != kVersion) return refuse(why, "of another version");
    if (get32(p + 12) != layout()) return refuse(why, "laid out for another build");
    if (get64(p + 16) != fingerprint) return refuse(why, "the bake of other geometry");
    const uint64_t size = get64(p + 24);
    if (size > kMaxTile || size != file.size() - kHeader)
        return refuse(why, size > file.size() - kHeader ? "cut short" : "longer than it says");
    if (get64(p + kChecksumAt) != checksum_of(p, p + kHeader, size))
        return refuse(why, "damaged (its checksum does not match)");
    if (!tile_is_sound(p + kHeader, size, why)) return std::nullopt;
    return std::vector<unsigned char>(p + kHeader, p + kHeader + size);
}

bool tile_is_sound(const unsigned char* tile, size_t size, std::string& why) {
    dtMeshHeader h;
    if (!read_struct(tile, size, 0, h)) return fail(why, "a tile cut short");
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return fail(why, "not a Detour tile");
    constexpr int kMaxCount = 1 << 22;
    const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                          h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
    for (int c : counts)
        if (c < 0 || c > kMaxCount) return fail(why, "a tile with a count out of range");
    if (h.polyCount == 0 || h.offMeshConCount != 0 || h.offMeshBase != h.polyCount ||
        h.detailMeshCount != h.polyCount || h.bvNodeCount > 2 * h.polyCount)
        return fail(why, "a tile of another kind than the baker makes");
    if (!finite_floats(reinterpret_cast<const unsigned char*>(&h.walkableHeight), 10) ||
        !(h.bvQuantFactor > 0))
        return fail(why, "a tile with bounds that are not numbers");
    // The layout Detour gives a tile, part after part.
    const size_t verts = align4(sizeof(dtMeshHeader));
    const size_t polys = verts + align4(int64_t{12} * h.vertCount);
    const size_t links = polys + align4(int64_t{sizeof(dtPoly)} * h.polyCount);
    const size_t details = links + align4(int64_t{sizeof(dtLink)} * h.maxLinkCount);
    const size_t detail_verts = details + align4(int64_t{sizeof(dtPolyDetail)} * h.detailMeshCount);
    const size_t detail_tris = detail_verts + align4(int64_t{12} * h.detailVertCount);
    const size_t bv = detail_tris + align4(int64_t{4} * h.detailTriCount);
    const size_t end = bv + align4(int64_t{sizeof(dtBVNode)} * h.bvNodeCount);
    if (end != size) return fail(why, "a tile whose size does not match its counts");
    if (!finite_floats(tile + verts, int64_t{3} * h.vertCount) ||
        !finite_floats(tile + detail_verts, int64_t{3} * h.detailVertCount))
        return fail(why, "a tile with corners that are not numbers");
    for (int i = 0; i < h.polyCount; ++i) {
        dtPoly poly;
        dtPolyDetail pd;
        read_struct(tile, size, polys + sizeof(dtPoly) * static_cast<size_t>(i), poly);
        read_struct(tile, size, details + sizeof(dtPolyDetail) * static_cast<size_t>(i), pd);
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON ||
            poly.getType() != DT_POLYTYPE_GROUND)
            return fail(why, "a tile with a polygon out of shape");
        for (int j = 0; j < poly.vertCount; ++j) {
            const unsigned short n = poly.neis[j];
            if (poly.verts[j] >= h.vertCount || (!(n & DT_EXT_LINK) && n > h.polyCount))
                return fail(why, "a tile with a polygon pointing outside it");
        }
        if (int64_t{pd.vertBase} + pd.vertCount > h.detailVertCount ||
            int64_t{pd.triBase} + pd.triCount > h.detailTriCount)
            return fail(why, "a tile with a detail mesh pointing outside it");
        for (int t = 0; t < pd.triCount; ++t) {
            const unsigned char* tri = tile + detail_tris + 4 * (static_cast<size_t>(pd.triBase) + t);
            for (int k = 0; k < 3; ++k)
                if (tri[k] >= poly.vertCount + pd.vertCount)
                    return fail(why, "a tile with a detail triangle pointing outside it");
        }
    }
    for (int i = 0; i < h.bvNodeCount; ++i) {
        dtBVNode node;
        read_struct(tile, size, bv + sizeof(dtBVNode) * static_cast<size_t>(i), node);
        const bool leaf = node.i >= 0;
        if (leaf ? node.i >= h.polyCount : int64_t{i} - node.i > h.bvNodeCount)
            return fail(why, "a tile whose bounding tree points outside it");
    }
    return true;
}

std::optional<std::vector<unsigned char>> load(const std::string& dir, uint64_t fingerprint,
                                               std::string& why) {
    why.clear();
    const std::string path = file_for(dir, fingerprint);
    // Never blocks: a FIFO or a device under the name is no bake.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::vector<unsigned char> bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) why = "not a regular file";
    if (ok && static_cast<uint64_t>(st.st_size) > kMaxTile + kHeader) {
        ok = false;
        why = "larger than any bake";
    }
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        bytes.resize(got);
    }
    ::close(fd);
    if (!ok) return std::nullopt;
    return decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), fingerprint,
                  why);
}

// The folder, made if need be, with at most one missing folder above it
// (~/.cache when it is not there yet): a cache never makes a home of its
// own where there is none.
bool make_folder(const std::string& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    const fs::path path(dir);
    const fs::path parent = path.parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        const fs::path grandparent = parent.parent_path();
        if (!grandparent.empty() && !fs::is_directory(grandparent, ec)) return false;
        fs::create_directory(parent, ec);
    }
    fs::create_directory(path, ec);
    return fs::is_directory(dir, ec);
}

bool store(const std::string& dir, uint64_t fingerprint, const unsigned char* tile, size_t size) {
    if (!make_folder(dir)) return false;
    make_room(dir);
    const std::string path = file_for(dir, fingerprint);
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    const std::vector<unsigned char> file = encode(fingerprint, tile, size);
    const bool written = write_all(fd, file.data(), file.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace uw::navcache
