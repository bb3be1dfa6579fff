// Inputs that once broke the reader (fuzzing finds join plt_regressions/):
// each is read, written as FLAT and must come back without a crash.
#include "filter/core/GDomain.h"
#include "filter/core/GGroup.h"
#include "filter/reader/LimitSets.h"
#include "filter/reader/PltReader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The fuzz target's reading: options from the first byte, then the text.
void ReadLikeTheFuzzer(const std::string& input)
{
    if (input.empty()) return;
    const uint8_t mode = static_cast<uint8_t>(input[0]);
    std::vector<char> text(input.begin() + 1, input.end());
    text.push_back(';');
    PltReader::Options options;
    options.precision = (mode & 1) ? 1016.0 : 1.0;
    options.unit = (mode >> 1) & 1;
    options.moveToOrigin = (mode >> 2) & 1;
    LimitSets limits;
    if (mode & 8) {
        limits.Set(0, 0.0, 5.0, 3);
        limits.Set(1, 5.0, 1e9, 300);
    }
    PltReader reader(options, &limits, nullptr, {});
    if (reader.Scan(text.data(), text.size() - 1) == PltReader::Finished) {
        GDomain domain;
        domain.SetRootGroup(reader.TakeRoot());
        uint8_t* out = nullptr;
        if (domain.WriteFlat(&out) == 0x4200) std::free(out);
    }
}

} // namespace

TEST(PltRegression, KeptInputs)
{
    std::string dir = std::string(DRAVO_SOURCE_DIR) + "/tests/filter_reader/plt_regressions";
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(nullptr, d);
    int count = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        std::ifstream f(dir + "/" + e->d_name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        SCOPED_TRACE(e->d_name);
        ReadLikeTheFuzzer(s.str());
        ++count;
    }
    closedir(d);
    EXPECT_GT(count, 0);
}
