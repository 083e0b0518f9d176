// Growable buffers and the pool.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/buf.h"

namespace {

std::string str(Buf b) { return std::string(b, (size_t)Buf_len(b)); }

TEST(Buf, FreshBufferIsEmptyWithoutStorage) {
  Buf b = Buf_empty;
  EXPECT_EQ(0, Buf_len(b));
  EXPECT_EQ(0, Buf_cap(b));
  EXPECT_STREQ("", b);
  Buf_setLen(&b, 0);
  EXPECT_EQ(Buf_empty, b);
  Buf_reserve(&b, 0);
  EXPECT_EQ(Buf_empty, b);
  Buf_free(&b);
  Buf_free4(&b, nullptr, nullptr, nullptr);
}

TEST(Buf, GrowthPolicy) {
  struct { int start, ask, cap; } cases[] = {{0, 1, 16}, {0, 16, 16}, {0, 17, 32}, {0, 100, 128},
                                              {24, 24, 24}, {24, 25, 48}, {24, 100, 192}};
  for (auto c : cases) {
    Buf b = Buf_empty;
    if (c.start) {
      // Shape a capacity that is not a power of two, as file buffers have.
      Buf_setLen(&b, c.start - 1);
      Buf_shrinkToFit(&b);
      ASSERT_EQ(c.start, Buf_cap(b));
    }
    Buf_reserve(&b, c.ask);
    EXPECT_EQ(c.cap, Buf_cap(b)) << c.start << " " << c.ask;
    Buf_free(&b);
  }
}

TEST(Buf, AppendKeepsZeroByte) {
  Buf b = Buf_empty;
  Buf_append(&b, "", 0);
  EXPECT_NE(Buf_empty, b);
  EXPECT_EQ(16, Buf_cap(b));
  EXPECT_EQ(0, Buf_len(b));
  EXPECT_EQ(0, b[0]);
  Buf_append(&b, "hello", -1);
  Buf_append(&b, " world!!", 6);
  EXPECT_STREQ("hello world", b);
  Buf_free(&b);
}

TEST(Buf, PrintfFormatsTwiceWhenRoomIsShort) {
  Buf b = Buf_empty;
  EXPECT_EQ(0, Buf_printf(&b, "%s", ""));
  EXPECT_EQ(Buf_empty, b);
  EXPECT_EQ(3, Buf_printf(&b, "%d", 123));
  EXPECT_EQ(16, Buf_cap(b));
  EXPECT_STREQ("123", b);
  // 13 more characters fill the room exactly, but not the zero byte.
  EXPECT_EQ(13, Buf_printf(&b, "%s", "abcdefghijklm"));
  EXPECT_EQ(32, Buf_cap(b));
  EXPECT_STREQ("123abcdefghijklm", b);
  Buf_free(&b);
}

TEST(Buf, SpliceAssignZeroExtend) {
  Buf b = Buf_empty;
  Buf_append(&b, "abc", 3);
  Buf_splice(&b, 0, 1, nullptr, 0);
  EXPECT_EQ("bc", str(b));
  Buf_setLen(&b, 0);
  Buf_append(&b, "abc", 3);
  Buf_splice(&b, 1, 1, "XYZ", 3);
  EXPECT_EQ("aXYZc", str(b));
  Buf_zeroExtend(&b, 2);
  EXPECT_EQ(5, Buf_len(b));
  Buf_zeroExtend(&b, 7);
  EXPECT_EQ(std::string("aXYZc\0\0", 7), str(b));
  Buf_free(&b);

  Buf a = Buf_empty;
  Buf_assign(&a, "", 0);
  EXPECT_EQ(Buf_empty, a);
  Buf_assign(&a, "xy", -1);
  EXPECT_EQ("xy", str(a));
  Buf_free(&a);
}

// Each case starts from the text abcdef, followed by the bytes XYZ that
// are not counted, in a buffer of capacity 16. zero: a zero byte is written
// after the end (else the X stays there).
TEST(Buf, TruncateAndDropFrontKeepTheZeroByte) {
  struct { const char *op; int64_t n; const char *text; bool zero; } cases[] = {
      {"truncate", 2, "ab", true},        {"truncate", 0, "", true},
      {"truncate", 6, "abcdef", true},    {"truncate", 9, "abcdef", false},
      {"truncate", -1, "abcdef", false},  {"drop", 2, "cdef", true},
      {"drop", 0, "abcdef", false},       {"drop", 6, "", true},
      {"drop", 40, "", true},
  };
  for (auto &c : cases) {
    Buf b = Buf_empty;
    Buf_append(&b, "abcdefXYZ", 9);
    Buf_setLen(&b, 6);  // the bytes XYZ stay after the end
    if (std::string(c.op) == "truncate") Buf_truncate(&b, c.n);
    else Buf_dropFront(&b, c.n);
    EXPECT_EQ(c.text, str(b)) << c.op << " " << c.n;
    EXPECT_EQ(16, Buf_cap(b));
    EXPECT_EQ(c.zero ? 0 : 'X', b[Buf_len(b)]) << c.op << " " << c.n;
    Buf_free(&b);
  }
  // The empty buffer is never written.
  Buf e = Buf_empty;
  Buf_truncate(&e, 0);
  Buf_dropFront(&e, 3);
  Buf_shrinkToFit(&e);
  EXPECT_EQ(Buf_empty, e);
  EXPECT_STREQ("", Buf_empty);
}

TEST(Buf, ShrinkToFitLeavesRoomForTheZeroByteOnly) {
  Buf b = Buf_empty;
  Buf_append(&b, "0123456789", -1);
  Buf_reserve(&b, 100);
  Buf_shrinkToFit(&b);
  EXPECT_EQ(11, Buf_cap(b));
  EXPECT_STREQ("0123456789", b);
  // A buffer filled to its capacity gains the byte for its zero.
  Buf_setLen(&b, 11);
  b[10] = 'x';
  Buf_shrinkToFit(&b);
  EXPECT_EQ(12, Buf_cap(b));
  EXPECT_STREQ("0123456789x", b);
  Buf_free(&b);
}

TEST(Buf, ReserveThenCommit) {
  Buf b = Buf_empty;
  char *room = Buf_reserveTail(&b, 20);
  EXPECT_EQ(32, Buf_cap(b));
  EXPECT_EQ(0, Buf_len(b));
  std::memcpy(room, "hello, world", 12);
  Buf_commit(&b, 5);
  EXPECT_EQ("hello", str(b));
  room = Buf_reserveTail(&b, 4);
  EXPECT_EQ(b + 5, room);
  std::memcpy(room, "!!", 2);
  Buf_commit(&b, 2);
  Buf_commit(&b, 0);
  EXPECT_EQ("hello!!", str(b));
  // Committing more than the storage holds stops at the capacity.
  Buf_commit(&b, 1000);
  EXPECT_EQ(Buf_cap(b), Buf_len(b));
  Buf_free(&b);
  // Committing nothing to the empty buffer leaves it alone.
  Buf e = Buf_empty;
  Buf_reserveTail(&e, 0);
  Buf_commit(&e, 0);
  EXPECT_EQ(Buf_empty, e);
}

TEST(Pool, FreeAllAndReuse) {
  Buf pool = Buf_empty;
  Pool_freeAll(&pool);
  for (int i = 0; i < 3; i++) std::memset(Pool_alloc(&pool, 10), 1, 10);
  EXPECT_EQ(3 * (int)sizeof(PoolEntry), Buf_len(pool));
  Pool_freeAll(&pool);
  EXPECT_EQ(0, Buf_len(pool));
  Pool_alloc(&pool, 4);
  Pool_freeAll(&pool);
  Buf_free(&pool);
}

TEST(BufDeath, OversizedReserveIsOutOfMemory) {
  EXPECT_EXIT(
      {
        Buf b = Buf_empty;
        Buf_reserve(&b, (int64_t)1 << 40);
      },
      testing::ExitedWithCode(1), "malloc_: out of memory: sz=");
}

}  // namespace
