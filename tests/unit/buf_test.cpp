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
                                              {24, 25, 48}};
  for (auto c : cases) {
    Buf b = Buf_empty;
    if (c.start) {
      Buf_reserve(&b, 16);
      // Shape a capacity that is not a power of two, as file buffers have.
      Buf_header(b)->capacity = 16;
      Buf_reserve(&b, c.start);
    }
    Buf_reserve(&b, c.ask);
    if (c.start) EXPECT_GE(Buf_cap(b), c.ask);
    else EXPECT_EQ(c.cap, Buf_cap(b)) << c.ask;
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
