// tests/golden/golden_main.cpp: runs the golden cases against the fixture, or adds new lines to it
//
// Without options: one test per family (Golden.<family>) compares the hash of
// every case with its fixture line, and Golden.EveryFixtureLineHasACase
// checks that no line has lost its case. The test never writes the fixture.
//
// --golden-update=FILE: computes every case and writes FILE, keeping its
// existing lines as they are and appending the lines of new cases. A case
// whose hash differs from its line, or a line without a case, stops the
// update with exit status 1 and leaves FILE alone, unless --golden-replace is
// also given: that is for a deliberate correctness fix, whose commit says why.
// tests/golden/regenerate.sh runs this mode.

#include "golden.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace golden {
std::vector<Family>& registry()
{
    static std::vector<Family> families;
    return families;
}
} // namespace golden

namespace {
using golden::Family;

struct Line {
    std::string name;
    std::uint64_t hash;
};

std::vector<Line> read_fixture(const std::string& path, bool& ok)
{
    std::vector<Line> lines;
    std::ifstream in(path);
    ok = bool(in);
    std::string text;
    while (std::getline(in, text)) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream ls(text);
        Line l;
        std::string hex;
        if (!(ls >> l.name >> hex)) continue;
        l.hash = std::strtoull(hex.c_str(), nullptr, 16);
        lines.push_back(l);
    }
    return lines;
}

std::string hex(std::uint64_t h)
{
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::string full_name(const Family& f, const golden::Case& c)
{
    return f.name + "." + c.name;
}

std::uint64_t run_case(const golden::Case& c)
{
    golden::Hash h;
    c.run(h);
    return h.digest();
}

std::map<std::string, std::uint64_t> fixture_map()
{
    bool ok = false;
    std::map<std::string, std::uint64_t> m;
    for (const Line& l : read_fixture(TARN_GOLDEN_FIXTURE, ok)) m[l.name] = l.hash;
    return m;
}

class FamilyTest : public ::testing::Test {
    const Family* family_;

public:
    explicit FamilyTest(const Family* f) : family_(f) {}
    void TestBody() override
    {
        const auto fixture = fixture_map();
        ASSERT_FALSE(fixture.empty()) << "no fixture at " << TARN_GOLDEN_FIXTURE;
        for (const auto& c : family_->cases) {
            const std::string name = full_name(*family_, c);
            SCOPED_TRACE(name);
            const std::uint64_t h = run_case(c);
            const auto it = fixture.find(name);
            if (it == fixture.end()) {
                ADD_FAILURE() << "no fixture line (hash " << hex(h)
                              << "): add it with tests/golden/regenerate.sh";
                continue;
            }
            EXPECT_EQ(hex(h), hex(it->second)) << "the outputs of " << name << " changed";
        }
    }
};

TEST(Golden, EveryFixtureLineHasACase)
{
    std::set<std::string> names;
    for (const auto& f : golden::registry())
        for (const auto& c : f.cases) {
            EXPECT_TRUE(names.insert(full_name(f, c)).second)
                << "two cases named " << full_name(f, c);
        }
    for (const auto& [name, h] : fixture_map()) {
        EXPECT_TRUE(names.count(name) == 1) << "fixture line " << name << " has no case";
    }
}

int update(const std::string& path, bool replace)
{
    bool ok = false;
    const std::vector<Line> old = read_fixture(path, ok);
    std::map<std::string, std::uint64_t> now;
    std::vector<std::string> order;
    for (const auto& f : golden::registry())
        for (const auto& c : f.cases) {
            const std::string name = full_name(f, c);
            now[name] = run_case(c);
            order.push_back(name);
        }
    int conflicts = 0;
    std::vector<Line> out;
    std::set<std::string> kept;
    for (const Line& l : old) {
        const auto it = now.find(l.name);
        if (it == now.end()) {
            std::fprintf(stderr, "line without a case: %s\n", l.name.c_str());
            ++conflicts;
            if (!replace) out.push_back(l);
            continue;
        }
        if (it->second != l.hash) {
            std::fprintf(stderr, "changed: %s %s -> %s\n", l.name.c_str(), hex(l.hash).c_str(),
                         hex(it->second).c_str());
            ++conflicts;
        }
        out.push_back(Line{l.name, replace ? it->second : l.hash});
        kept.insert(l.name);
    }
    int added = 0;
    for (const auto& name : order) {
        if (kept.count(name) != 0) continue;
        out.push_back(Line{name, now[name]});
        ++added;
    }
    if (conflicts != 0 && !replace) {
        std::fprintf(stderr,
                     "%d conflicting lines: %s left unchanged (a deliberate fix passes "
                     "--golden-replace and says why in its commit)\n",
                     conflicts, path.c_str());
        return 1;
    }
    std::ofstream f(path);
    f << "# Golden outputs: case name and FNV-1a 64 hash of its outputs "
         "(tests/golden/golden.hpp).\n"
         "# Written by tests/golden/regenerate.sh; existing lines change only with a deliberate\n"
         "# correctness fix.\n";
    for (const Line& l : out) f << l.name << ' ' << hex(l.hash) << '\n';
    std::printf("%s: %d lines, %d added%s\n", path.c_str(), int(out.size()), added,
                replace && conflicts != 0 ? ", conflicts replaced" : "");
    return f ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    std::string update_path;
    bool replace = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--golden-update=", 0) == 0) update_path = a.substr(16);
        if (a == "--golden-replace") replace = true;
    }
    if (!update_path.empty()) return update(update_path, replace);

    ::testing::InitGoogleTest(&argc, argv);
    for (const auto& f : golden::registry()) {
        const Family* fp = &f;
        ::testing::RegisterTest("Golden", f.name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [fp]() -> ::testing::Test* { return new FamilyTest(fp); });
    }
    return RUN_ALL_TESTS();
}
