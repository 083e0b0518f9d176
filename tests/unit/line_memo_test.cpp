// The memo of line results: it finds what was added under the same
// version of the macros, never what another version added, and stays
// right when it empties itself to bound its size.
#include <gtest/gtest.h>

#include <string>

#include "prepro/line_memo.h"

namespace {

std::string found(LineMemo *m, const std::string &key) {
  const LineMemo_Slot *e = LineMemo_find(m, key.data(), (int32_t)key.size());
  return e ? std::string(LineMemo_result(m, e), (size_t)e->resultLen) + "/" +
                 std::to_string(e->rewrites)
           : "-";
}

TEST(LineMemo, FindsWhatWasAddedUnderTheSameVersion) {
  LineMemo m;
  LineMemo_init(&m);
  EXPECT_FALSE(LineMemo_worthLooking(&m, 1));  // nothing in it yet
  LineMemo_add(&m, 1, "F(1)\n", 5, "[1]\n", 4, 1);
  LineMemo_add(&m, 1, "G\n", 2, "", 0, 3);
  LineMemo_add(&m, 1, "F(1)\n", 5, "other\n", 6, 9);  // the first result stays
  EXPECT_TRUE(LineMemo_worthLooking(&m, 1));
  EXPECT_EQ("[1]\n/1", found(&m, "F(1)\n"));
  EXPECT_EQ("/3", found(&m, "G\n"));
  EXPECT_EQ("-", found(&m, "F(1)"));
  EXPECT_EQ("-", found(&m, "F(2)\n"));
  // Another version of the macros: the entries are gone.
  EXPECT_FALSE(LineMemo_worthLooking(&m, 2));
  EXPECT_EQ("-", found(&m, "F(1)\n"));
  LineMemo_free(&m);
}

TEST(LineMemo, StaysRightWhenItEmptiesItself) {
  LineMemo m;
  LineMemo_init(&m);
  // Far more entries than it keeps: every entry found is the one added.
  for (int i = 0; i < 200000; i++) {
    std::string key = "k" + std::to_string(i) + "\n", result = "r" + std::to_string(i) + "\n";
    LineMemo_add(&m, 7, key.data(), (int32_t)key.size(), result.data(), (int32_t)result.size(), i % 64);
  }
  int kept = 0;
  for (int i = 0; i < 200000; i++) {
    std::string key = "k" + std::to_string(i) + "\n";
    std::string f = found(&m, key);
    if (f == "-") continue;
    EXPECT_EQ("r" + std::to_string(i) + "\n/" + std::to_string(i % 64), f);
    kept++;
  }
  EXPECT_GT(kept, 0);
  EXPECT_LE(kept, 1 << 16);
  // A line too long to keep is not kept.
  std::string longLine(5000, 'x');
  LineMemo_add(&m, 7, longLine.data(), (int32_t)longLine.size(), "y", 1, 1);
  EXPECT_EQ("-", found(&m, longLine));
  LineMemo_free(&m);
}

}  // namespace
