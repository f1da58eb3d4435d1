#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/store/DataDir.h"
#include "platform/store/DiskStore.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using uw::DiskStep;
using uw::DiskStore;
using uw::DiskStoreOptions;
using uw::SettingsStore;
namespace save_file = uw::save_file;
using uw::testing::read_file;
using uw::testing::TempDir;
using uw::testing::write_file;

namespace {

// Lets floats be compared by pattern: with ==, -0 equals 0 and a NaN differs from itself. memcpy
// reads the representation without breaking the aliasing rules.
uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float from_bits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// Without the syncer, a test decides itself when to sync or rewrite, through sync_now and
// compact_now, and the steps come in a repeatable order.
DiskStoreOptions manual() {
    DiskStoreOptions o;
    o.background_sync = false;
    return o;
}

// A failed opening is recorded but null is still returned, so a caller that must not go on has to
// assert the result.
std::unique_ptr<DiskStore> open_store(const TempDir& dir, DiskStoreOptions options = manual()) {
    std::string error;
    auto s = DiskStore::open(dir.path(), error, std::move(options));
    EXPECT_TRUE(s) << error;
    return s;
}

// A save file made by hand: the header and one record per entry map.
std::string save_of(const std::vector<std::map<std::string, SettingsStore::Entry>>& records) {
    std::string bytes = save_file::header();
    uint64_t seq = 0;
    // The first record gets sequence 1, the next 2, in the order of the maps.
    for (const auto& r : records) save_file::append_record(bytes, ++seq, r);
    return bytes;
}

// A save with one text under `who`; the value read back tells a test which file was loaded.
std::string who(const std::string& name) { return save_of({{{"who", name}}}); }

// Kinds are compared first, so an int 1 is not a float 1, and std::get below cannot throw. Floats
// are compared by bits, so the sign of zero and the payload of a NaN count.
bool same_entry(const SettingsStore::Entry& a, const SettingsStore::Entry& b) {
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<float>(&a)) return bits(*f) == bits(std::get<float>(b));
    return a == b;
}

std::vector<std::string> damaged_files(const TempDir& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("settings.damaged-", 0) == 0) out.push_back(e.path().string());
    // A directory is listed in no fixed order; sorting makes index 0 the lowest number.
    std::sort(out.begin(), out.end());
    return out;
}

size_t lines_with(const uw::Log& log, const std::string& text, uw::LogLevel level) {
    size_t n = 0;
    for (auto& l : log.lines())
        if (l.level == level && l.text.find(text) != std::string::npos) ++n;
    return n;
}

// ------------------------------------------------------------- values

const std::vector<std::string> kAwkwardTexts = {
    "",
    " ",
    "two words",
    "line\nbreak\r\n",
    "\"quoted\" and 'single'",
    "tab\there",
    "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x94\xab",  // UTF-8
    "\xff\xfe\x80 not UTF-8",
    std::string("nul\0inside", 10),
    std::string(5000, 'k'),
};

// Given as bit patterns because a NaN payload cannot be written as an ordinary float literal.
const std::vector<uint32_t> kFloatBits = {
    0x00000000u,  // 0
    0x80000000u,  // -0
    0x7f7fffffu,  // largest
    0xff7fffffu,  // most negative
    0x00800000u,  // smallest normal
    0x00000001u,  // smallest denormal
    0x807fffffu,  // largest negative denormal
    0x7f800000u,  // infinity
    0xff800000u,  // -infinity
    0x7fc00000u,  // NaN
    0xffc12345u,  // negative NaN with a payload
    0x7f800001u,  // signalling NaN
    0x3dcccccdu,  // 0.1
};

std::map<std::string, SettingsStore::Entry> awkward_entries() {
    std::map<std::string, SettingsStore::Entry> e;
    int n = 0;
    for (const auto& t : kAwkwardTexts) {
        ++n;
        e["text " + std::to_string(n)] = t;
        // The suffix keeps the key non-empty and unlike the others: the empty text becomes the key
        // "#1" with the value 1.
        e[t + "#" + std::to_string(n)] = int32_t{n};  // the same bytes as a key
    }
    for (size_t i = 0; i < kFloatBits.size(); ++i) e["float " + std::to_string(i)] = from_bits(kFloatBits[i]);
    for (int32_t v : {std::numeric_limits<int32_t>::min(), -1, 0, 1, std::numeric_limits<int32_t>::max()})
        e["int " + std::to_string(v)] = v;
    e["AutoAim"] = int32_t{0};  // keys differ by case only
    e["autoAim"] = int32_t{5};
    e["big text"] = std::string(1 << 20, '\x7f');
    return e;
}

// With equal sizes and each wanted key found, the store can hold no extra key. A failed ASSERT
// leaves this helper only, not the test that called it.
void expect_same(const std::map<std::string, SettingsStore::Entry>& want, const SettingsStore& store) {
    const auto got = store.entries();
    ASSERT_EQ(got.size(), want.size());
    for (const auto& [key, value] : want) {
        SettingsStore::Entry e;
        ASSERT_TRUE(store.get_entry(key, e)) << "missing key '" << key << "'";
        EXPECT_TRUE(same_entry(e, value)) << "key '" << key << "'";
    }
}

// Picks the setter from the kind held; what is neither int nor float must be text, or std::get
// throws.
void fill(SettingsStore& s, const std::map<std::string, SettingsStore::Entry>& entries) {
    for (const auto& [key, value] : entries) {
        if (auto* i = std::get_if<int32_t>(&value))
            s.set_int(key, *i);
        else if (auto* f = std::get_if<float>(&value))
            s.set_float(key, *f);
        else
            s.set_string(key, std::get<std::string>(value));
    }
}

// The same map is read back from the open store, from the flushed save and from the rewritten one.
// Each store is closed by its scope before the next opens, since a directory takes one at a time.
TEST(SettingsStore, AwkwardKeysAndValuesComeBackExactly) {
    TempDir dir;
    const auto want = awkward_entries();
    {
        auto s = open_store(dir);
        fill(*s, want);
        s->flush();
        expect_same(want, *s);
    }
    {
        auto s = open_store(dir);
        expect_same(want, *s);
        s->compact_now();  // the rewritten save reads the same
    }
    auto s = open_store(dir);
    expect_same(want, *s);
    // The typed getter must keep the bits as well; the default 7 is not in the list, so a missing
    // key would show.
    for (size_t i = 0; i < kFloatBits.size(); ++i)
        EXPECT_EQ(bits(s->get_float("float " + std::to_string(i), 7.0f)), kFloatBits[i]);
}

TEST(SettingsStore, AKeyHoldsOneValueOfOneKind) {
    TempDir dir;
    uw::MemoryStore memory;
    auto disk = open_store(dir);
    // Both stores run the same script, so the one in memory can take the place of the one on disk
    // in other tests without different results.
    for (SettingsStore* s : {static_cast<SettingsStore*>(&memory), static_cast<SettingsStore*>(disk.get())}) {
        s->set_float("k", 1.5f);
        s->set_int("k", 3);
        EXPECT_EQ(s->get_int("k", -1), 3);
        EXPECT_EQ(s->get_float("k", -1.0f), -1.0f) << "an int does not read as a float";
        EXPECT_EQ(s->get_string("k", "none"), "none");
        s->set_string("k", "text");
        EXPECT_EQ(s->get_int("k", -1), -1);
        EXPECT_EQ(s->entries().size(), 1u);
        s->set_int("K", 9);  // another key
        EXPECT_EQ(s->get_string("k"), "text");
        s->delete_key("k");
        EXPECT_FALSE(s->has_key("k"));
        EXPECT_TRUE(s->has_key("K"));
        s->delete_all();
        EXPECT_TRUE(s->entries().empty());
        s->set_float("k", 2.5f);
        s->set_int("k", 4);
        s->flush();
    }
    // Closed first, as a second store on the directory would be refused while this one is open.
    disk.reset();
    auto reopened = open_store(dir);
    // delete_all removed K, and the int replaced the float under k, so a single entry of 4 must
    // come back.
    EXPECT_EQ(reopened->entries().size(), 1u);
    EXPECT_EQ(reopened->get_int("k", -1), 4);
}

// ------------------------------------------------------------- flushes

TEST(SettingsStore, AKilledGameKeepsEveryFlush) {
    TempDir dir;
    // SIGKILL ends a whole process, so the session runs in a child. No destructor runs there, so
    // nothing that closing does can help the flushes survive.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto s = DiskStore::open(dir.path(), error);  // with the syncer, as the game runs it
        // _exit leaves without running the test framework's own clean-up in the child; the code
        // tells the parent where it stopped.
        if (!s) ::_exit(3);
        for (int i = 0; i < 40; ++i) s->set_int("key" + std::to_string(i), i);
        s->flush();
        s->set_string("last", "flushed");
        s->flush();
        ::raise(SIGKILL);  // before anything is synced or closed
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended with " << status;
    // Made before the store, so that anything opening has to report would land in this engine's
    // log.
    uw::Engine engine;
    auto s = open_store(dir);
    EXPECT_EQ(s->get_string("last"), "flushed");
    for (int i = 0; i < 40; ++i) EXPECT_EQ(s->get_int("key" + std::to_string(i), -1), i);
    EXPECT_EQ(engine.log().lines().size(), 0u);
}

// The game's session: three flushes, each followed by a sync and a rewrite
// of the save, and one more flush in the middle of each rewrite, after the
// old save has become the backup. `done` is the value of the last flush
// that returned before the crash.
struct Session {
    int done = 0;
};

// `crash` is asked before each step and answers false to stop the store there. The result tells
// the caller which value has to be found on disk afterwards.
Session run_session(const TempDir& dir, const std::function<bool(DiskStep)>& crash) {
    Session out;
    std::unique_ptr<DiskStore> s;
    DiskStore* store = nullptr;  // the hook still runs while `s` lets go of it
    int next = 1;
    bool rewriting = false, flushed_in_rewrite = false;
    // Writes the value and a pad key of the same number in one flush, so a load in which they
    // disagree is a mix of two saves. `done` moves on only if the store is still alive after the
    // flush.
    auto flush_next = [&] {
        s->set_int("v", next);
        s->set_string("pad" + std::to_string(next), std::string(100, 'p'));
        s->flush();
        if (!s->dead()) out.done = next;
        ++next;
    };
    DiskStoreOptions o = manual();
    o.crash_hook = [&](DiskStep step) {
        if (!crash(step)) return false;
        // Only a rewrite started by compact_now gets the extra flush. The flag is set before
        // flushing because that flush runs this hook again.
        if (rewriting && step == DiskStep::ReplaceSave && !flushed_in_rewrite) {
            flushed_in_rewrite = true;
            flush_next();
        }
        // The nested flush may itself have met the crash, and then the outer step must not go on
        // either. During opening `store` is still null and there is nothing to ask.
        return !store || !store->dead();
    };
    std::string error;
    s = DiskStore::open(dir.path(), error, o);
    if (!s) return out;
    store = s.get();
    for (int round = 0; round < 3 && !s->dead(); ++round) {
        // Each round flushes here and once more from the hook, so a session that is not
        // interrupted ends with done = 6.
        flush_next();
        s->sync_now();
        rewriting = true;
        flushed_in_rewrite = false;
        s->compact_now();
        rewriting = false;
    }
    s.reset();  // closing asks the hook too
    return out;
}

TEST(SettingsStore, ACrashAtAnyStepKeepsEveryFlushThatReturned) {
    // A first run without a crash lists the steps. The loop then repeats the session once per
    // step, and once more with an index past the last, which runs to the end.
    std::vector<DiskStep> steps;
    {
        TempDir dir;
        run_session(dir, [&](DiskStep s) {
            steps.push_back(s);
            return true;
        });
    }
    // Guards the loop below: if the hook were hardly asked, passing it would prove little.
    ASSERT_GE(steps.size(), 20u);
    for (size_t crash_at = 0; crash_at <= steps.size(); ++crash_at) {
        SCOPED_TRACE(
            "crash before step " + std::to_string(crash_at) +
            (crash_at < steps.size() ? std::string(" (") + uw::step_name(steps[crash_at]) + ")" : ""));
        TempDir dir;
        size_t n = 0;
        // Answers true until the chosen call: with crash_at = 2, calls 0 and 1 go through and the
        // third stops the store.
        const Session session = run_session(dir, [&](DiskStep) { return n++ != crash_at; });
        uw::Engine engine;
        auto s = open_store(dir);
        ASSERT_TRUE(s);
        const int v = s->get_int("v", 0);
        // Equality works both ways: no flush that returned is missing, and one that was
        // interrupted does not appear.
        EXPECT_EQ(v, session.done);
        EXPECT_EQ(engine.log().error_count(), 0u);
        // With v = 3, pad1 to pad3 must be there and pad4 must not.
        for (int i = 1; i <= v; ++i) EXPECT_TRUE(s->has_key("pad" + std::to_string(i))) << "a mix of saves";
        EXPECT_FALSE(s->has_key("pad" + std::to_string(v + 1))) << "a mix of saves";
        // Whatever was loaded is the save again.
        s->set_int("v", 100);
        s->flush();
        s.reset();
        EXPECT_EQ(open_store(dir)->get_int("v", 0), 100);
    }
}

TEST(SettingsStore, TheSyncerMakesFlushesDurableAndKeepsTheSaveSmall) {
    TempDir dir;
    DiskStoreOptions o;
    // The short delay and the small limit let the syncer sync and rewrite while the flushes are
    // still coming.
    o.sync_delay = std::chrono::milliseconds(1);
    o.compact_bytes = 2048;
    auto s = open_store(dir, o);
    for (int i = 0; i < 300; ++i) {
        s->set_int("count", i);
        // Pads of 0 to 60 characters, so the records differ in length.
        s->set_string("pad", std::string(static_cast<size_t>(i % 7) * 10, 'x'));
        s->flush();
        if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(s->wait_durable(std::chrono::seconds(30)));
    EXPECT_EQ(s->durable_sequence(), s->written_sequence());
    s->sync_now();  // a rewrite the syncer may not have come to yet
    // The limit plus slack for the last record, which holds one int and a short pad.
    EXPECT_LE(fs::file_size(s->save_path()), 2048u + 200u);
    EXPECT_TRUE(fs::exists(s->backup_path()));
    s.reset();
    uw::Engine engine;
    auto again = open_store(dir);
    EXPECT_EQ(again->get_int("count", -1), 299);
    EXPECT_EQ(engine.log().lines().size(), 0u);
}

// A file-size limit (ulimit -f) is a full disk the game must live
// through: the signal that would kill it is ignored, the write fails, the
// flush says so, and the next flush writes everything again.
TEST(SettingsStore, AFileSizeLimitFailsAFlushInsteadOfKillingTheGameAndTheNextCatchesUp) {
    TempDir dir;
    {
        auto s = open_store(dir);
        s->set_string("who", "before");
        s->set_string("pad", std::string(4000, 'p'));
        s->flush();
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto s = DiskStore::open(dir.path(), error, manual());
        if (!s) ::_exit(3);
        const auto size = fs::file_size(s->save_path());
        // Room for a save of one record, not for a second record after it.
        const rlimit lim{static_cast<rlim_t>(size + 1000), static_cast<rlim_t>(size + 1000)};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        s->set_string("who", "cut off");
        s->flush();                                             // the limit falls halfway through the record
        if (fs::file_size(s->save_path()) != size) ::_exit(5);  // the partial record is cut off again
        const uw::SaveStatus failed = s->save_status();
        if (!failed.failing || failed.failed_flushes != 1 ||
            failed.error.find("File too large") == std::string::npos)
            ::_exit(6);
        s->set_string("who", "after");
        s->flush();  // a fresh save of one record fits
        if (s->save_status().failing || s->save_status().failed_flushes != 1) ::_exit(7);
        ::raise(SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL) << "not killed by its own hand but by signal " << WTERMSIG(status);
    uw::Engine engine;
    auto s = open_store(dir);
    EXPECT_EQ(s->get_string("who"), "after");
    EXPECT_EQ(s->get_string("pad").size(), 4000u);
    EXPECT_EQ(engine.log().lines().size(), 0u);
}

TEST(SettingsStore, OneGameAtATimeUsesADirectory) {
    TempDir dir;
    auto first = open_store(dir);
    std::string error;
    // The directory is refused even to the same process while `first` holds it, and closing
    // `first` gives it free.
    EXPECT_FALSE(DiskStore::open(dir.path(), error, manual()));
    EXPECT_NE(error.find("in use by another running game"), std::string::npos) << error;
    first.reset();
    EXPECT_TRUE(DiskStore::open(dir.path(), error, manual()));
}

// ------------------------------------------------------------- damage

struct Damage {
    std::string name;
    std::string bytes;
    std::string problem;  // part of the log line
};

std::vector<Damage> damaged_saves() {
    const std::string good = who("save");
    std::vector<Damage> out;
    out.push_back({"empty", "", "the file is empty"});
    // Starts at 1 because the empty file has its own message, and stops one byte short of the
    // whole, undamaged save.
    for (size_t n = 1; n < good.size(); ++n)
        out.push_back({"cut at " + std::to_string(n), good.substr(0, n), "cut short"});
    for (size_t i = 0; i < good.size(); ++i) {
        std::string flipped = good;
        // XOR with 0x10 turns one bit over, so the byte is sure to differ. Which fault is found
        // depends on the position, so no message is asked for.
        flipped[i] = static_cast<char>(flipped[i] ^ 0x10);
        out.push_back({"byte " + std::to_string(i) + " flipped", flipped, ""});
    }
    // A fixed seed gives the same garbage in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    // 15, 16 and 17 lie around the length of the header, which is 16 bytes.
    for (size_t len : {1u, 15u, 16u, 17u, 64u, 4096u}) {
        std::string g(len, '\0');
        for (char& c : g) c = static_cast<char>(rng());
        out.push_back({"garbage of " + std::to_string(len), g, ""});
    }
    // A record length of 5, then bytes that are no record: the zeros must
    // reach the file, so the literal is given its length.
    const std::string garbage(
        "\x05\x00\x00\x00"
        "garbage-garbage",
        19);
    out.push_back({"garbage after a header", save_file::header() + garbage, ""});
    // A header made by hand: 8 bytes of text, the version in 4 bytes with the lowest first, and a
    // checksum over those 12. The checksum is right, so the version is the only reason to refuse
    // the file.
    std::string future = "UWSTORE\n";
    future += std::string("\x02\x00\x00\x00", 4);
    const uint32_t crc = save_file::crc32(future);
    for (int i = 0; i < 4; ++i) future.push_back(static_cast<char>(crc >> (8 * i)));
    out.push_back({"a later version", future + good.substr(16), "version 2, this game reads version 1"});
    // A record whose checksum holds but whose entries make no sense.
    std::string bad = good;
    // 16 bytes of header, 16 bytes at the head of the record and 4 bytes of payload come before
    // the kind, which puts it at offset 36.
    bad[16 + 16 + 4] = 9;  // the first entry's kind
    // The checksum covers the first 12 bytes of the record and then its payload; the inner result
    // is passed on as the starting value of the outer one. The 4 bytes between, at offsets 28 to
    // 31, hold the checksum itself and are left out.
    const uint32_t rcrc =
        save_file::crc32(std::string_view(bad).substr(32), save_file::crc32(bad.substr(16, 12)));
    for (int i = 0; i < 4; ++i) bad[16 + 12 + i] = static_cast<char>(rcrc >> (8 * i));
    out.push_back({"unreadable entries", bad, "unknown kind 9"});
    // A record whose length is more than any save holds: damage, not a
    // reason to take that much memory.
    std::string huge = good.substr(0, 16);
    // Four little-endian words make up the 16 bytes at the head of a record. The first is a length
    // one above the limit, and the expected message is about that length, so the reader must stop
    // there before it looks for the payload.
    for (uint32_t v : {static_cast<uint32_t>(save_file::kMaxRecordSize + 1), 1u, 0u, 0u}) {
        for (int i = 0; i < 4; ++i) huge.push_back(static_cast<char>(v >> (8 * i)));
    }
    out.push_back({"a record longer than any save", huge + "payload", "more than a record may hold"});
    return out;
}

TEST(SettingsStore, ADamagedSaveIsReportedKeptAndTheBackupLoaded) {
    for (const Damage& d : damaged_saves()) {
        SCOPED_TRACE(d.name);
        TempDir dir;
        write_file(dir.file("settings.save"), d.bytes);
        write_file(dir.file("settings.backup"), who("backup"));
        uw::Engine engine;
        {
            auto s = open_store(dir);
            ASSERT_TRUE(s);
            EXPECT_EQ(s->get_string("who"), "backup");
            // A single error has to say it all: which file, what is wrong with it, that the backup
            // was loaded, and where the damaged copy is.
            ASSERT_EQ(engine.log().error_count(), 1u);
            const std::string& line = engine.log().lines().back().text;
            EXPECT_NE(line.find(dir.file("settings.save") + " is damaged"), std::string::npos) << line;
            EXPECT_NE(line.find(d.problem), std::string::npos) << line;
            EXPECT_NE(line.find("loaded the backup"), std::string::npos) << line;
            const auto kept = damaged_files(dir);
            ASSERT_EQ(kept.size(), 1u);
            // The copy is kept byte for byte.
            EXPECT_EQ(read_file(kept[0]), d.bytes);
            EXPECT_NE(line.find(kept[0]), std::string::npos) << line;
        }
        // The backup's contents are the save again; nothing more to report.
        engine.log().clear();
        // The scope above has closed the first store, so this one reads what that one left on
        // disk.
        auto again = open_store(dir);
        EXPECT_EQ(again->get_string("who"), "backup");
        EXPECT_EQ(engine.log().lines().size(), 0u);
    }
}

TEST(SettingsStore, WhatIsLeftWhenTheBackupIsGoneOrDamagedToo) {
    struct Case {
        const char* name;
        // nullopt writes no file, which is not the same as an empty one: an empty file counts as
        // damaged and is kept.
        std::optional<std::string> save, backup;
        const char* who;  // what loads; "" for an empty store
        // `errors` counts the error level only. A save torn in its last record still loads and
        // gives a warning, hence 0 errors but 1 kept file.
        size_t errors, kept;
        const char* lost;  // the one error line when the settings are lost, else ""
    };
    // Two records; cutting 1 or 3 bytes off the end spoils only the second, so "older" still
    // loads. It also wins over the complete backup that lies beside the torn save.
    const std::string good_then_torn = save_of({{{"who", "older"}}, {{"who", "newer"}}});
    const std::string lost =
        "settings lost: no usable save was found, so the settings start empty; the damaged ";
    const Case cases[] = {
        {"damaged save, no backup", std::string("junk"), std::nullopt, "", 1, 1,
         "file is kept as settings.damaged-1"},
        {"both damaged", std::string("junk"), std::string(""), "", 1, 2,
         "files are kept as settings.damaged-1 and settings.damaged-2"},
        {"no save, a backup", std::nullopt, who("backup"), "backup", 0, 0, ""},
        {"no save, damaged backup", std::nullopt, std::string("junk"), "", 1, 1,
         "file is kept as settings.damaged-1"},
        {"save torn in its last record", good_then_torn.substr(0, good_then_torn.size() - 3), who("backup"),
         "older", 0, 1, ""},
        {"damaged save, backup torn in its last record", std::string("junk"),
         good_then_torn.substr(0, good_then_torn.size() - 1), "older", 2, 2, ""},
        // A game killed while rewriting its save, in the middle of a flush
        // into the old one: nothing that was saved is lost.
        {"no save, backup torn in its last record", std::nullopt,
         good_then_torn.substr(0, good_then_torn.size() - 1), "older", 0, 1, ""},
        {"fresh installation", std::nullopt, std::nullopt, "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.save) write_file(dir.file("settings.save"), *c.save);
        if (c.backup) write_file(dir.file("settings.backup"), *c.backup);
        uw::Engine engine;
        auto s = open_store(dir);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->get_string("who"), c.who);
        // The files here hold no key but `who`, so a store has one entry or none.
        EXPECT_EQ(s->entries().size(), std::string(c.who).empty() ? 0u : 1u);
        EXPECT_EQ(engine.log().error_count(), c.errors);
        const auto kept = damaged_files(dir);
        EXPECT_EQ(kept.size(), c.kept);
        // Reads the first character, which is 0 exactly when the text is empty.
        EXPECT_EQ(s->settings_lost(), *c.lost != 0);
        if (*c.lost) {
            // The line a scenario matches, after the details it sums up.
            EXPECT_EQ(engine.log().lines().back().text, lost + c.lost);
            EXPECT_EQ(engine.log().lines().back().level, uw::LogLevel::Error);
            // The log line gives file names only, while the notice gives full paths, so each kept
            // file is looked for there.
            for (const auto& k : kept)
                EXPECT_NE(s->lost_settings_notice().find(k), std::string::npos) << s->lost_settings_notice();
        } else {
            EXPECT_EQ(s->lost_settings_notice(), "");
        }
    }
}

TEST(SettingsStore, ASaveTornByAPowerLossLoadsItsLastCompleteRecord) {
    const std::string older = save_of({{{"who", "older"}}});
    const std::string both = save_of({{{"who", "older"}}, {{"who", "newer"}}});
    // Runs from one byte into the second record to one byte short of its end. A cut exactly at
    // older.size() is left out, since that is a complete save of one record.
    for (size_t n = older.size() + 1; n < both.size(); ++n) {
        SCOPED_TRACE("cut at " + std::to_string(n));
        TempDir dir;
        write_file(dir.file("settings.save"), both.substr(0, n));
        write_file(dir.file("settings.backup"), who("backup"));
        uw::Engine engine;
        auto s = open_store(dir);
        EXPECT_EQ(s->get_string("who"), "older");
        // A warning and not an error, because an earlier save could still be loaded.
        EXPECT_EQ(lines_with(engine.log(), "loaded the last complete save in it", uw::LogLevel::Warning), 1u);
        ASSERT_EQ(damaged_files(dir).size(), 1u);
        // The store must go on working after the repair: what is left of the torn record may not
        // hide a record flushed later.
        s->set_string("who", "later");
        s->flush();
        s.reset();
        auto again = open_store(dir);
        EXPECT_EQ(again->get_string("who"), "later");
    }
}

// ------------------------------------------------------------- size

// 4 KB that differ at every flush: a burst of saves no flush can skip.
std::string page(int n) {
    // The letter repeats after 26 pages, so the number in front makes them differ: page(0) and
    // page(26) are both filled with a, but begin with 0 and 26. Replacing as many characters as
    // the number has keeps the size at 4096.
    std::string p(4096, static_cast<char>('a' + n % 26));
    const std::string number = std::to_string(n);
    p.replace(0, number.size(), number);
    return p;
}

// Gives 0 for a missing file instead of throwing. The syncer may be rewriting at that moment,
// between moving the old save away and putting the new one in place.
uint64_t size_of(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// However fast the flushes come, a save stays within this (the frame
// rewrites it itself that far past its limit, whatever the syncer does).
uint64_t most_a_save_grows_to(const DiskStoreOptions& o) {
    // The record that crosses the limit can carry a page and a few small keys; two pages of slack
    // cover it.
    return DiskStore::kFarOutgrown * o.compact_bytes + 2 * page(0).size();
}

TEST(SettingsStore, ManyShortSessionsKeepEveryKeyAndTheSaveStaysShort) {
    TempDir dir;
    DiskStoreOptions o;                    // with the syncer, as the game runs it
    o.sync_delay = std::chrono::hours(1);  // and its timer never comes round in a session
    for (int session = 1; session <= 5; ++session) {
        SCOPED_TRACE("session " + std::to_string(session));
        uw::Engine engine;
        auto s = open_store(dir, o);
        ASSERT_TRUE(s);
        for (int earlier = 1; earlier < session; ++earlier)
            EXPECT_EQ(s->get_int("session " + std::to_string(earlier), 0), earlier);
        s->set_int("session " + std::to_string(session), session);
        uint64_t largest = 0;
        // 1000 pages of 4096 bytes are about 4 MB of records in a session if nothing were
        // rewritten on the way.
        for (int i = 0; i < 1000; ++i) {
            s->set_string("page", page(session * 1000 + i));
            s->flush();
            largest = std::max(largest, size_of(s->save_path()));
        }
        EXPECT_LE(largest, most_a_save_grows_to(o));
        s.reset();
        EXPECT_EQ(engine.log().lines().size(), 0u);
        EXPECT_LE(size_of(dir.file("settings.save")), o.compact_bytes) << "closing leaves it short";
    }
    auto s = open_store(dir);
    for (int session = 1; session <= 5; ++session)
        EXPECT_EQ(s->get_int("session " + std::to_string(session), 0), session);
    // The last page of the last session: 5 * 1000 + 999.
    EXPECT_EQ(s->get_string("page"), page(5999));
}

TEST(SettingsStore, ASessionWithoutTheSyncerKeepsTheSaveShortAndAKillLosesNothing) {
    TempDir dir;
    const DiskStoreOptions o = manual();
    // The division gives the number of pages that fit in the largest record, and 200 more take the
    // total past it. Without rewrites the file would therefore outgrow that size.
    const int flushes = static_cast<int>(save_file::kMaxRecordSize / page(0).size()) + 200;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string error;
        auto s = DiskStore::open(dir.path(), error, o);
        if (!s) ::_exit(3);
        for (int i = 0; i < flushes; ++i) {
            // A new key every 100 flushes: i = 300 sets key3 to 300. Since these are set once and
            // never again, they show whether rewrites carry old keys along.
            if (i % 100 == 0) s->set_int("key" + std::to_string(i / 100), i);
            s->set_string("page", page(i));
            s->flush();
            // A failed EXPECT in the child would not reach the parent, so the exit code carries
            // the result.
            if (size_of(s->save_path()) > most_a_save_grows_to(o)) ::_exit(5);
        }
        ::raise(SIGKILL);  // no close, so no rewrite on closing
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "child ended with " << WEXITSTATUS(status) << " (5: the save grew too long)";
    uw::Engine engine;
    auto s = open_store(dir);
    EXPECT_EQ(s->get_string("page"), page(flushes - 1));
    for (int i = 0; i < flushes; i += 100) EXPECT_EQ(s->get_int("key" + std::to_string(i / 100), -1), i);
    EXPECT_EQ(engine.log().lines().size(), 0u);
}

TEST(SettingsStore, ASaveOfAnySizeIsReadWholeAndShortenedOnOpening) {
    // Longer than one record may be: what a game that never rewrote its
    // save would leave.
    TempDir dir;
    std::string bytes = save_file::header();
    std::map<std::string, SettingsStore::Entry> keys;
    uint64_t seq = 0;
    // Goes past twice the record limit, so that limit must not be applied to the file as a whole.
    while (bytes.size() <= 2 * save_file::kMaxRecordSize) {
        // Uses `seq` before it is raised, so record 1 holds page(0) and key0. The map is never
        // emptied, so after the loop it is what the last record was written from.
        keys["page"] = page(static_cast<int>(seq));
        if (seq % 100 == 0) keys["key" + std::to_string(seq)] = static_cast<int32_t>(seq);
        save_file::append_record(bytes, ++seq, keys);
    }
    write_file(dir.file("settings.save"), bytes);
    uw::Engine engine;
    {
        auto s = open_store(dir);
        expect_same(keys, *s);
        EXPECT_EQ(engine.log().lines().size(), 0u);
    }
    // Closing the store above ends its work; the limit compared with is the default, which
    // manual() leaves as it is.
    EXPECT_LE(size_of(dir.file("settings.save")), DiskStoreOptions{}.compact_bytes);
    EXPECT_EQ(read_file(dir.file("settings.backup")), bytes) << "the long save is the backup now";
    expect_same(keys, *open_store(dir));
}

TEST(SettingsStore, SettingsTooLargeForASaveAreRefusedAndTheSaveKept) {
    TempDir dir;
    uw::Engine engine;
    auto s = open_store(dir);
    s->set_string("who", "before");
    s->flush();
    const std::string before = read_file(s->save_path());
    s->set_string("huge", std::string(save_file::kMaxRecordSize, 'h'));
    s->flush();
    EXPECT_EQ(lines_with(engine.log(), "more than a save may hold", uw::LogLevel::Error), 1u);
    EXPECT_EQ(read_file(s->save_path()), before);
    const uw::SaveStatus refused = s->save_status();
    EXPECT_TRUE(refused.failing);
    EXPECT_EQ(
        refused.notice(),
        "Progress is not being saved (cannot save the settings: they take 16777251 bytes, more than a save "
        "may hold (16777216)); the game goes on and saves it all as soon as it can.");
    s->delete_key("huge");
    s->set_string("who", "after");
    s->flush();
    const uw::SaveStatus saved = s->save_status();
    EXPECT_FALSE(saved.failing);
    EXPECT_EQ(saved.notice(), "");
    EXPECT_EQ(
        saved.summary(),
        "1 of 3 saves of the settings could not be written, the last (cannot save the settings: they take "
        "16777251 bytes, more than a save may hold (16777216)); a later save wrote everything again");
    s.reset();
    EXPECT_EQ(open_store(dir)->get_string("who"), "after");
}

// ------------------------------------------------------------- file kinds

TEST(SettingsStore, AFileNamedLikeASaveThatIsNoRegularFileIsAClearErrorAndNeverHangs) {
    struct Kind {
        const char* name;
        std::function<void(const TempDir&, const std::string&)> make;
    };
    const Kind kinds[] = {
        {"a FIFO", [](const TempDir&, const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a directory", [](const TempDir&, const std::string& p) { fs::create_directory(p); }},
        {"a socket",
         [](const TempDir&, const std::string& p) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             std::strncpy(addr.sun_path, p.c_str(), sizeof addr.sun_path - 1);
             ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
             ::close(fd);
         }},
    };
    for (const char* name : {"settings.save", "settings.backup"}) {
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(name) + " is " + k.name);
            TempDir dir;
            const std::string good = who("save");
            if (std::string(name) == "settings.backup") write_file(dir.file("settings.save"), good);
            k.make(dir, dir.file(name));
            auto opened = std::async(std::launch::async, [&] {
                std::string error;
                auto s = DiskStore::open(dir.path(), error, manual());
                return s ? std::string("opened") : error;
            });
            if (opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
                ADD_FAILURE() << "opening the store hangs";
                ::close(::open(dir.file(name).c_str(), O_WRONLY | O_NONBLOCK));  // lets it go
                opened.wait();
                continue;
            }
            const std::string error = opened.get();
            EXPECT_EQ(error,
                      "cannot read settings file " + dir.file(name) + ": not a regular file but " + k.name);
            EXPECT_TRUE(damaged_files(dir).empty()) << "nothing is renamed";
            if (std::string(name) == "settings.backup") {
                EXPECT_EQ(read_file(dir.file("settings.save")), good);
            }
            EXPECT_TRUE(fs::exists(fs::symlink_status(dir.file(name))));
        }
    }
}

// A rewrite renames files in the data directory: a save that is a link
// would become a file of its own there, and the one it points to would be
// left behind. So a link is refused, whatever it points to, and nothing
// changes; a data directory that is a link keeps its files in it.
TEST(SettingsStore, ASaveThatIsASymbolicLinkIsRefusedAndLeftAsItWas) {
    struct Target {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Target targets[] = {
        {"a save", [](const std::string& p) { write_file(p, who("linked")); }},
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"nothing", [](const std::string&) {}},
    };
    for (const char* name : {"settings.save", "settings.backup"}) {
        for (const Target& t : targets) {
            SCOPED_TRACE(std::string(name) + " is a link to " + t.what);
            TempDir dir, elsewhere;
            const std::string target = elsewhere.file("real.save");
            t.make(target);
            fs::create_symlink(target, dir.file(name));
            std::string error;
            EXPECT_FALSE(DiskStore::open(dir.path(), error, manual()));
            EXPECT_EQ(error, "cannot read settings file " + dir.file(name) +
                                 ": not a regular file but a symbolic link (to " + target +
                                 "); the saves are files of the data directory's own: put the file itself "
                                 "there, or use the directory it is in");
            EXPECT_TRUE(fs::is_symlink(dir.file(name)));
            EXPECT_EQ(fs::read_symlink(dir.file(name)), target);
            if (std::string(t.what) == "a save") {
                EXPECT_EQ(read_file(target), who("linked"));
            }
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
        }
    }

    TempDir real, links;
    const std::string linked = links.file("data");
    fs::create_directory_symlink(real.path(), linked);
    {
        std::string error;
        DiskStoreOptions o = manual();
        o.compact_bytes = 1;  // rewritten once it holds a few records
        auto s = DiskStore::open(linked, error, o);
        ASSERT_TRUE(s) << error;
        for (int n = 1; n <= 10; ++n) {
            s->set_int("flush", n);
            s->flush();
        }
    }
    EXPECT_TRUE(fs::is_symlink(linked));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real.file("settings.save"))));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real.file("settings.backup"))));
    EXPECT_EQ(open_store(real)->get_int("flush"), 10);
}

TEST(SettingsStore, WhatOpeningFoundBeforeTheEngineRanReachesItsLogInTheFirstFrame) {
    TempDir dir;
    write_file(dir.file("settings.save"), "junk");
    // The game opens its saves first, then starts the engine.
    std::string error;
    // No engine exists yet, so the store has to hold what it found until the first frame after it
    // is installed.
    auto store = DiskStore::open(dir.path(), error, manual());
    ASSERT_TRUE(store) << error;
    EXPECT_TRUE(store->settings_lost());
    EXPECT_NE(store->lost_settings_notice().find(dir.file("settings.damaged-1")), std::string::npos)
        << store->lost_settings_notice();
    uw::Engine engine;
    engine.install<SettingsStore>(std::move(store));
    engine.step();
    const auto& lines = engine.log().lines();
    ASSERT_EQ(lines.size(), 2u);
    // When the settings are lost, the detail is a warning and the summary after it is the error,
    // which leaves a scenario a single error to expect.
    EXPECT_EQ(lines[0].level, uw::LogLevel::Warning);
    EXPECT_NE(lines[0].text.find(dir.file("settings.save") + " is damaged"), std::string::npos);
    EXPECT_EQ(
        lines[1].text,
        "settings lost: no usable save was found, so the settings start empty; the damaged file is kept "
        "as settings.damaged-1");
    EXPECT_EQ(lines[1].frame, 1u);
    engine.step();
    EXPECT_EQ(lines.size(), 2u) << "told once";
}

TEST(SettingsStore, AGameKilledWhileOpeningADamagedSaveLosesNothing) {
    struct Case {
        const char* name;
        std::optional<std::string> save, backup;
    };
    const std::string two = save_of({{{"who", "older"}}, {{"who", "newer"}}});
    std::vector<std::map<std::string, SettingsStore::Entry>> many;
    many.reserve(40);
    // Each record sets `n` again, so 39 is the value that has to load.
    for (int i = 0; i < 40; ++i) many.push_back({{"who", "many"}, {"n", int32_t{i}}});
    const Case cases[] = {
        {"save torn in its last record", two.substr(0, two.size() - 2), who("backup")},
        {"damaged save", std::string("junk"), who("backup")},
        {"damaged save, backup torn", std::string("junk"), two.substr(0, two.size() - 2)},
        {"damaged backup", who("save"), std::string("junk")},
        {"both damaged", std::string("junk"), std::string("")},
        {"backup newer", who("save"), save_of({{{"who", "a"}}, {{"who", "b"}}})},
        {"a long save", save_of(many), std::nullopt},
    };
    DiskStoreOptions o = manual();
    o.compact_bytes = 256;  // the long save is rewritten on opening
    for (const Case& c : cases) {
        // The counted run and the killed ones start from the same files, so a step number means
        // the same in each.
        auto prepare = [&](const TempDir& dir) {
            if (c.save) write_file(dir.file("settings.save"), *c.save);
            if (c.backup) write_file(dir.file("settings.backup"), *c.backup);
        };
        // Uninterrupted, for what it loads and the steps it takes.
        std::map<std::string, SettingsStore::Entry> want;
        size_t steps = 0, opening = 0;
        {
            TempDir dir;
            prepare(dir);
            DiskStoreOptions counting = o;
            // The comma operator counts the call and then answers true, so this run is not
            // stopped.
            counting.crash_hook = [&](DiskStep) { return ++steps, true; };
            uw::Engine engine;
            auto s = open_store(dir, counting);
            want = s->entries();
            // Taken before the store closes, because closing asks the hook too and only the steps
            // of opening are to be interrupted.
            opening = steps;
        }
        for (size_t crash_at = 0; crash_at < opening; ++crash_at) {
            SCOPED_TRACE(std::string(c.name) + ", killed before step " + std::to_string(crash_at));
            TempDir dir;
            prepare(dir);
            DiskStoreOptions dying = o;
            size_t n = 0;
            dying.crash_hook = [&](DiskStep) { return n++ != crash_at; };
            uw::Engine engine;
            {
                std::string error;
                auto s = DiskStore::open(dir.path(), error, dying);
                ASSERT_TRUE(s) << error;
                // A staged crash still hands back a store, but a dead one, which tells it apart
                // from an opening that was refused.
                EXPECT_TRUE(s->dead());
            }
            // The next start after the kill, with no hook: it must load just what the
            // uninterrupted opening loaded.
            auto s = open_store(dir, o);
            expect_same(want, *s);
            // And every damaged file is still there to look at.
            std::vector<std::string> bytes;
            // Contents are collected from all the files, whatever their names, since the kill may
            // have come before or after a rename.
            for (auto& e : fs::directory_iterator(dir.path())) bytes.push_back(read_file(e.path().string()));
            for (const auto& original : {c.save, c.backup}) {
                if (!original) continue;
                save_file::Loaded l;
                // Parsing the original bytes tells which files were damaged; those must still lie
                // in the directory unchanged. One without a problem is not looked for.
                save_file::parse(*original, l);
                if (!l.problem.empty()) {
                    EXPECT_NE(std::find(bytes.begin(), bytes.end(), *original), bytes.end());
                }
            }
        }
    }
}

// ------------------------------------------------------------- data dir

class EnvGuard {
public:
    // Remembers the named variables and clears them, so the cases do not depend on the environment
    // the tests are started in. The environment belongs to the whole process, so no other thread
    // may read it while a guard is at work.
    explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
        for (auto& n : names_) {
            const char* v = std::getenv(n.c_str());
            // Keeps unset apart from set but empty, so the destructor can restore either.
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(n.c_str());
        }
    }
    ~EnvGuard() {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (saved_[i])
                ::setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
            else
                ::unsetenv(names_[i].c_str());
        }
    }

private:
    std::vector<std::string> names_;
    // Runs parallel to names_: the destructor pairs the two by index.
    std::vector<std::optional<std::string>> saved_;
};

TEST(DataDir, TheCommandLineThenTheEnvironmentChooseTheDirectory) {
    TempDir root;
    EnvGuard env({"UNDERWORLD_DATA", "XDG_DATA_HOME", "HOME"});
    using Opt = std::optional<std::string>;
    struct Case {
        const char* name;
        Opt cli, underworld_data, xdg, home;
        std::string want;
    };
    const std::string& r = root.path();
    const Opt unset;
    // The /nowhere paths must not be chosen: they fill the places that rank below the expected
    // one, so a wrong order fails. The cases also show that a trailing slash is dropped and that
    // an empty UNDERWORLD_DATA counts as unset.
    const Case cases[] = {
        {"--data-dir first", r + "/cli/deep", "/nowhere/u", "/nowhere/x", "/nowhere/h", r + "/cli/deep"},
        {"then UNDERWORLD_DATA", unset, r + "/u/", "/nowhere/x", "/nowhere/h", r + "/u"},
        {"then XDG_DATA_HOME", unset, "", r + "/x", "/nowhere/h", r + "/x/underworld"},
        {"a relative XDG_DATA_HOME is ignored", unset, unset, "rel", r + "/h",
         r + "/h/.local/share/underworld"},
        {"then HOME", unset, unset, unset, r + "/h2", r + "/h2/.local/share/underworld"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto set = [](const char* n, const Opt& v) { v ? ::setenv(n, v->c_str(), 1) : ::unsetenv(n); };
        set("UNDERWORLD_DATA", c.underworld_data);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        std::string error;
        const auto dir = uw::resolve_data_dir(c.cli, error);
        ASSERT_TRUE(dir) << error;
        EXPECT_EQ(*dir, c.want);
        // Resolving creates the directory with its parents: neither cli nor cli/deep existed
        // before the first case.
        EXPECT_TRUE(fs::is_directory(*dir));
    }
}

TEST(DataDir, ADirectoryThatCannotBeUsedIsAClearError) {
    TempDir root;
    EnvGuard env({"UNDERWORLD_DATA", "XDG_DATA_HOME", "HOME"});
    // A plain file stands in the way of a directory below it as well as of one with its own name.
    write_file(root.file("a-file"), "x");
    struct Case {
        const char* name;
        std::optional<std::string> cli, env_dir;
        std::string message;
    };
    // /proc takes no new files even from root, so that case gives the same result for any user.
    // The first three messages end with the option or variable the directory came from.
    const Case cases[] = {
        {"under a file", root.file("a-file") + "/saves", std::nullopt,
         "cannot create the data directory " + root.file("a-file") + "/saves (from --data-dir)"},
        {"a file itself", std::nullopt, root.file("a-file"),
         "cannot create the data directory " + root.file("a-file") + " (from UNDERWORLD_DATA)"},
        {"not writable", std::string("/proc"), std::nullopt,
         "cannot write in the data directory /proc (from --data-dir)"},
        {"empty option", std::string(""), std::nullopt, "--data-dir needs a directory"},
        {"nowhere at all", std::nullopt, std::nullopt, "no place for saves"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // XDG_DATA_HOME and HOME stay cleared by the guard, so the last case has nowhere left to
        // go.
        c.env_dir ? ::setenv("UNDERWORLD_DATA", c.env_dir->c_str(), 1) : ::unsetenv("UNDERWORLD_DATA");
        std::string error;
        EXPECT_FALSE(uw::resolve_data_dir(c.cli, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
