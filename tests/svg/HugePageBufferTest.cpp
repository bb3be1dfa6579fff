#include "svg/context/HugePageBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

// Buffers about the sizes where whole huge pages end, with the last piece on small
// pages or on a huge page: each starts on a huge page's boundary, takes every byte
// asked for, and is followed by a zero; none for no bytes, and none after it is
// given back.
TEST(HugePageBuffer, HoldsTheSizeAskedWithAZeroAfter)
{
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    EXPECT_EQ(HugePageBuffer(0).data(), nullptr);
    EXPECT_EQ(HugePageBuffer(0, true).data(), nullptr);
    for (bool wholePages : {false, true}) {
        for (std::size_t size : {std::size_t(1), std::size_t(4095), std::size_t(4096), kHuge - 1, kHuge, kHuge + 1,
                                 3 * kHuge + 12345}) {
            SCOPED_TRACE(std::to_string(size) + (wholePages ? " whole pages" : ""));
            HugePageBuffer buffer(size, wholePages);
            ASSERT_NE(buffer.data(), nullptr);
            EXPECT_EQ(buffer.size(), size);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.data()) % kHuge, 0u);
            EXPECT_EQ(buffer.data()[size], 0);
            std::memset(buffer.data(), 'x', size);
            EXPECT_EQ(buffer.data()[size - 1], 'x');
            EXPECT_EQ(buffer.data()[size], 0);
            buffer.release();
            EXPECT_EQ(buffer.data(), nullptr);
            EXPECT_EQ(buffer.size(), 0u);
        }
    }
}
