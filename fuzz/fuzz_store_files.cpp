// Gives the settings store a data directory of fuzzed files and opens it:
// a save and a backup of any content and any kind (missing, a regular file,
// a save made of records, a directory, a FIFO, a link), an old
// settings.damaged-1 and leftover settings.tmp and settings.new. Nothing may
// crash or hang, and:
//  - a save or backup that is not a regular file (a link to one among
//    them) is a clear error, and nothing in the directory changes;
//  - otherwise the store loads what the loader's own rules pick from the
//    files (the later complete record of save and backup), keeps every
//    damaged file byte for byte under a name of its own, says the settings
//    are lost exactly when something was there and nothing was usable, and
//    leaves a directory that loads the same again, quietly;
//  - a store stopped dead at any step of opening (as if killed) leaves a
//    directory that still loads the same.
//
// Input: per file, in the order below, a kind byte, a 16-bit length and
// that many bytes of content; then one byte: the step to stop dead at.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/store/DiskStore.h"

namespace fs = std::filesystem;
namespace sf = uw::save_file;
using Entries = std::map<std::string, uw::SettingsStore::Entry>;

namespace {

enum Kind : uint8_t { Missing, Raw, Records, Directory, Fifo, Link, kKinds };
constexpr const char* kNames[] = {"settings.save", "settings.backup", "settings.damaged-1", "settings.tmp",
                                  "settings.new"};
constexpr size_t kFiles = sizeof kNames / sizeof kNames[0];
enum Slot { Save, Backup, OldDamaged, Tmp, New };

struct Spec {
    Kind kind = Missing;
    std::string bytes;  // of a regular file or the file a link points at
    bool regular() const { return kind == Raw || kind == Records; }
};

// A save the fuzzer can steer without forging checksums: one record per
// content byte, its low bits the step to the next record number (0 repeats
// a number: damage), the rest a value; 0xFF cuts the file off there.
std::string records_from(std::string_view content, const char* name) {
    std::string out = sf::header();
    uint64_t seq = 0;
    Entries e;
    size_t n = 0;
    for (const char ch : content) {
        const auto c = static_cast<uint8_t>(ch);
        if (c == 0xFF) {
            out.resize(out.size() - std::min<size_t>(out.size(), 1 + n % 20));
            break;
        }
        if (++n > 64) break;
        seq += c & 7;
        e["who"] = std::string(name) + "#" + std::to_string(n);
        e["n" + std::to_string(c >> 5)] = static_cast<int32_t>(c);
        sf::append_record(out, seq, e);
    }
    return out;
}

std::vector<Spec> read_specs(std::string_view& in) {
    std::vector<Spec> specs(kFiles);
    for (size_t i = 0; i < kFiles && !in.empty(); ++i) {
        specs[i].kind = static_cast<Kind>(static_cast<uint8_t>(in[0]) % kKinds);
        in.remove_prefix(1);
        size_t len = 0;
        for (int b = 0; b < 2 && !in.empty(); ++b) {
            len |= static_cast<size_t>(static_cast<uint8_t>(in[0])) << (8 * b);
            in.remove_prefix(1);
        }
        const std::string_view content = in.substr(0, std::min(len, in.size()));
        in.remove_prefix(content.size());
        specs[i].bytes = specs[i].kind == Records ? records_from(content, kNames[i]) : std::string(content);
    }
    return specs;
}

std::string root_dir() {
    // Memory-backed where there is one: every run syncs files.
    std::string base = "/dev/shm";
    if (::access(base.c_str(), W_OK) != 0) base = fs::temp_directory_path().string();
    std::string tmpl = base + "/uw-fuzz-files-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    return tmpl;
}

void write_file(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) std::abort();
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

void make(const std::string& dir, const std::string& outside, size_t i, const Spec& s) {
    const std::string path = dir + "/" + kNames[i];
    switch (s.kind) {
        case Missing:
        case kKinds:
            break;
        case Raw:
        case Records:
            write_file(path, s.bytes);
            break;
        case Directory:
            fs::create_directory(path);
            break;
        case Fifo:
            if (::mkfifo(path.c_str(), 0600) != 0) std::abort();
            break;
        case Link: {
            const std::string target = outside + "/" + kNames[i];
            write_file(target, s.bytes);
            fs::create_symlink(target, path);
            break;
        }
    }
}

// What the directory holds: every name, with a regular file's bytes (read
// through links) or its kind.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        std::error_code ec;
        const auto st = fs::status(e.path(), ec);
        if (st.type() == fs::file_type::regular) {
            std::string bytes;
            const int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) std::abort();
            char buf[65536];
            ssize_t n;
            while ((n = ::read(fd, buf, sizeof buf)) > 0) bytes.append(buf, static_cast<size_t>(n));
            ::close(fd);
            out[name] = "file:" + bytes;
        } else {
            out[name] = "kind:" + std::to_string(static_cast<int>(st.type()));
        }
    }
    return out;
}

bool same(const uw::SettingsStore::Entry& a, const uw::SettingsStore::Entry& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a))
        return std::memcmp(f, &std::get<float>(b), sizeof(float)) == 0;
    return a == b;
}

bool same(const Entries& a, const Entries& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !same(i->second, j->second)) return false;
    return true;
}

void check(bool ok) {
    if (!ok) std::abort();
}

uw::DiskStoreOptions options(std::optional<size_t> crash_at) {
    uw::DiskStoreOptions o;
    o.background_sync = false;
    o.compact_bytes = 512;  // so that saves of a few records are rewritten on opening
    if (crash_at) {
        auto n = std::make_shared<size_t>(0);
        o.crash_hook = [n, at = *crash_at](uw::DiskStep) { return (*n)++ != at; };
    }
    return o;
}

}  // namespace

// A store that blocks (a FIFO opened for reading) must show as a timeout
// in a short run, not after libFuzzer's default twenty minutes.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static std::vector<char*> args;
    static char timeout[] = "-timeout=10";
    args.assign(*argv, *argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), timeout);  // flags given later win
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size() - 1);
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uw::Engine engine;  // the store reports into its log
    static const std::string root = root_dir();
    std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::vector<Spec> specs = read_specs(in);
    const std::optional<size_t> crash_at =
        in.empty() || (in[0] & 0x80) == 0 ? std::nullopt : std::optional<size_t>(in[0] & 0x0F);

    const std::string dir = root + "/data", outside = root + "/outside";
    fs::remove_all(dir);
    fs::remove_all(outside);
    fs::create_directory(dir);
    fs::create_directory(outside);
    for (size_t i = 0; i < kFiles; ++i) make(dir, outside, i, specs[i]);
    const auto before = snapshot(dir);
    engine.log().clear();

    std::string error;
    auto store = uw::DiskStore::open(dir, error, options(crash_at));
    const bool special = !specs[Save].regular() && specs[Save].kind != Missing;
    const bool special_backup = !specs[Backup].regular() && specs[Backup].kind != Missing;
    if (special || special_backup) {
        check(!store && error.find("not a regular file") != std::string::npos);
        check(snapshot(dir) == before);
        return 0;
    }

    // What the loader's rules pick, worked out from the bytes alone.
    sf::Loaded save, backup;
    const bool has_save = specs[Save].regular(), has_backup = specs[Backup].regular();
    if (has_save) sf::parse(specs[Save].bytes, save);
    if (has_backup) sf::parse(specs[Backup].bytes, backup);
    const bool from_save = save.records > 0 && (backup.records == 0 || save.sequence >= backup.sequence);
    const bool from_backup = !from_save && backup.records > 0;
    const Entries want = from_save ? save.entries : from_backup ? backup.entries : Entries{};
    const bool save_damaged = has_save && !save.problem.empty();
    const bool backup_damaged = has_backup && !backup.problem.empty();

    // Only a leftover that cannot be cleared away (a directory named like
    // a file being written) may stop it, and then nothing is lost.
    const bool blocked = specs[Tmp].kind == Directory || specs[New].kind == Directory;
    auto check_nothing_lost = [&] {
        check(!error.empty() && blocked);
        const auto after = snapshot(dir);
        for (const Slot s : {Save, Backup}) {
            if (!specs[s].regular()) continue;
            bool kept = false;
            for (const auto& [name, bytes] : after) kept = kept || bytes == "file:" + specs[s].bytes;
            check(kept);
        }
    };
    if (!store) {
        check_nothing_lost();
        return 0;
    }
    if (!store->dead()) {
        check(same(store->entries(), want));
        check(store->settings_lost() == (!from_save && !from_backup && (save_damaged || backup_damaged)));
        const auto after = snapshot(dir);
        // Every damaged file is kept as it was, each under a name of its own.
        std::vector<std::string> kept;
        for (const auto& [name, bytes] : after)
            if (name.rfind("settings.damaged-", 0) == 0 && !before.count(name)) kept.push_back(bytes);
        check(kept.size() == static_cast<size_t>(save_damaged) + static_cast<size_t>(backup_damaged));
        for (const Slot s : {Save, Backup}) {
            if (s == Save ? !save_damaged : !backup_damaged) continue;
            bool found = false;
            for (const auto& k : kept) found = found || k == "file:" + specs[s].bytes;
            check(found);
        }
        if (before.count(kNames[OldDamaged]))
            check(after.at(kNames[OldDamaged]) == before.at(kNames[OldDamaged]));
        if (specs[Tmp].kind != Directory) check(!after.count(kNames[Tmp]));
        if (specs[New].kind != Directory) check(!after.count(kNames[New]));
    }
    store.reset();

    // Opened again, the directory gives the same settings; after a clean
    // first opening it says nothing more.
    const uint64_t lines = engine.log().written();
    store = uw::DiskStore::open(dir, error, options(std::nullopt));
    if (!store) {
        check_nothing_lost();
        return 0;
    }
    check(same(store->entries(), want));
    if (!crash_at && !blocked) check(engine.log().written() == lines);
    store.reset();
    return 0;
}
