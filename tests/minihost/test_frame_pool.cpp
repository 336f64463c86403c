// The frame-memory pool: blocks given back serve later requests of their size class, the bytes
// kept stay within the cap, and a host whose handles and outputs come from the pool still
// accounts for every block, renders every frame as a fresh host would and still fails cleanly
// under injected faults.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "frame_pool.h"
#include "minihost.h"
#include "plugin_test.h"
#include "test_layers.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace solvane {
namespace test {
namespace {

using minihost::FramePool;

constexpr std::size_t kMB = std::size_t{1} << 20;

TEST(FramePoolClasses, RoundUpWithinAnEighth) {
  const struct {
    std::size_t size;
    std::size_t size_class;
  } cases[] = {
      {0, 0},
      {64, 64},
      {FramePool::kSmallestPooled - 1, FramePool::kSmallestPooled - 1},
      {FramePool::kSmallestPooled, FramePool::kSmallestPooled},
      {FramePool::kSmallestPooled + 1, FramePool::kSmallestPooled + 8 * 1024},
      {kMB, kMB},
      {kMB + 1, kMB + kMB / 8},
      {2 * kMB - 1, 2 * kMB},
      {3840u * 2160u * 4u, 32 * kMB},  // a UHD 8-bit frame
  };
  for (const auto& c : cases) EXPECT_EQ(FramePool::size_class(c.size), c.size_class) << c.size;
}

TEST(FramePool, ReusesTheLastBlockGivenBackOfTheSameClass) {
  FramePool pool;
  void* first = pool.take(kMB);
  void* second = pool.take(kMB);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  std::memset(first, 1, kMB);  // the whole size asked for is usable
  pool.give(first, kMB);
  pool.give(second, kMB);
  // A smaller request of the same class gets the block given back last.
  EXPECT_EQ(pool.take(kMB - 4096), second);
  EXPECT_EQ(pool.take(kMB), first);
  void* other_class = pool.take(2 * kMB);
  EXPECT_NE(other_class, first);
  EXPECT_NE(other_class, second);
  EXPECT_EQ(pool.counts().reused, 2u);
  EXPECT_EQ(pool.counts().fresh, 3u);
  pool.give(first, kMB);
  pool.give(second, kMB - 4096);
  pool.give(other_class, 2 * kMB);
}

TEST(FramePool, LeavesSmallBlocksToTheHeap) {
  FramePool pool;
  void* block = pool.take(1000);
  ASSERT_NE(block, nullptr);
  pool.give(block, 1000);
  EXPECT_EQ(pool.counts().kept_blocks, 0u);
  EXPECT_EQ(pool.counts().fresh, 0u);
}

TEST(FramePool, KeepsNoMoreThanAFixedCapDroppingTheOldestFirst) {
  FramePool pool(3 * kMB);
  std::vector<void*> blocks;
  for (int i = 0; i < 4; ++i) blocks.push_back(pool.take(kMB));
  for (void* block : blocks) pool.give(block, kMB);
  EXPECT_EQ(pool.counts().kept_blocks, 3u);
  EXPECT_EQ(pool.counts().kept_bytes, 3 * kMB);
  // The block given back first made room; the others come back newest first.
  EXPECT_EQ(pool.take(kMB), blocks[3]);
  EXPECT_EQ(pool.take(kMB), blocks[2]);
  EXPECT_EQ(pool.take(kMB), blocks[1]);
  EXPECT_EQ(pool.counts().reused, 3u);
  // A block larger than the whole cap is never kept.
  void* huge = pool.take(4 * kMB);
  pool.give(huge, 4 * kMB);
  EXPECT_EQ(pool.counts().kept_bytes, 0u);
  for (int i = 1; i < 4; ++i) pool.give(blocks[i], kMB);
}

TEST(FramePool, CapFollowsTheMostBytesLiveAtOnce) {
  FramePool pool;
  void* a = pool.take(kMB);
  void* b = pool.take(kMB);
  EXPECT_EQ(pool.counts().cap_bytes, 2 * kMB);
  pool.give(a, kMB);
  pool.give(b, kMB);
  // One block of another class: keeping it as well would hold more than was ever live.
  void* c = pool.take(512 * 1024);
  pool.give(c, 512 * 1024);
  EXPECT_EQ(pool.counts().cap_bytes, 2 * kMB);
  EXPECT_LE(pool.counts().kept_bytes, 2 * kMB);
  EXPECT_EQ(pool.counts().kept_blocks, 2u);  // b and c; a, the oldest, went
}

TEST(FramePool, ReleaseFreesTheKeptBlocksAndKeepsNoneAfter) {
  FramePool pool;
  void* a = pool.take(kMB);
  void* b = pool.take(kMB);
  pool.give(a, kMB);
  pool.release();
  EXPECT_EQ(pool.counts().kept_bytes, 0u);
  pool.give(b, kMB);  // a block still out at release is freed when it comes back
  EXPECT_EQ(pool.counts().kept_blocks, 0u);
}

TEST(FramePool, ServesSeveralThreadsAtOnce) {
  FramePool pool;
  auto work = [&pool](int seed) {
    for (int i = 0; i < 200; ++i) {
      const std::size_t size = kMB + static_cast<std::size_t>((i + seed) % 3) * kMB;
      auto* block = static_cast<unsigned char*>(pool.take(size));
      ASSERT_NE(block, nullptr);
      block[0] = block[size - 1] = static_cast<unsigned char>(i);
      pool.give(block, size);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work, t);
  for (auto& thread : threads) thread.join();
  const FramePool::Counts counts = pool.counts();
  EXPECT_EQ(counts.reused + counts.fresh, 800u);
  EXPECT_LE(counts.kept_bytes, counts.cap_bytes);
  EXPECT_LE(counts.cap_bytes, 4 * 3 * kMB);  // never more than four blocks of the largest
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer sees a kept block as poisoned, a block handed out as open up to the size asked
// for and no further. (pool_use_after_give, a test of its own, shows a real report.)
TEST(FramePool, PoisonsKeptBlocksUnderAddressSanitizer) {
  FramePool pool;
  auto* block = static_cast<char*>(pool.take(kMB - 100));
  EXPECT_FALSE(__asan_address_is_poisoned(block + kMB - 101));
  EXPECT_TRUE(__asan_address_is_poisoned(block + kMB - 100));
  pool.give(block, kMB - 100);
  EXPECT_TRUE(__asan_address_is_poisoned(block));
  EXPECT_EQ(pool.take(kMB), block);
  EXPECT_FALSE(__asan_address_is_poisoned(block + kMB - 1));
  pool.give(block, kMB);
}
#endif

// A layer large enough that the frame's output and working blocks are pooled.
constexpr A_long kWidth = 320;
constexpr A_long kHeight = 200;

class PooledHostTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    set_up_effect();
  }
  minihost::RenderResult render(const minihost::Image& layer) {
    minihost::RenderResult result = host().render(layer);
    EXPECT_EQ(result.err, PF_Err_NONE);
    EXPECT_TRUE(host().balance().balanced()) << host().balance().describe();
    return result;
  }
};

TEST_F(PooledHostTest, LaterFramesReuseEveryBlockAndRenderAsAFreshHost) {
  const minihost::Image first = make_layer(8, kWidth, kHeight, 0);
  const minihost::Image second = make_layer(8, kWidth, kHeight, 1);
  minihost::Host fresh(plugin_module());
  ASSERT_EQ(fresh.global_setup(), PF_Err_NONE);
  ASSERT_EQ(fresh.params_setup(), PF_Err_NONE);
  const minihost::RenderResult expected = fresh.render(second);
  ASSERT_EQ(expected.err, PF_Err_NONE);

  render(first);  // the output goes at once: its block is kept with the working blocks
  const FramePool::Counts after_first = host().frame_pool()->counts();
  ASSERT_GT(after_first.fresh, 0u) << "the frame's blocks are too small to be pooled";
  for (int frame = 2; frame <= 3; ++frame) {
    // Blocks an earlier frame wrote into must not show in this one.
    EXPECT_TRUE(render(second).output.same_pixels(expected.output)) << "frame " << frame;
  }
  const FramePool::Counts after_third = host().frame_pool()->counts();
  EXPECT_EQ(after_third.fresh, after_first.fresh) << "a later frame needed fresh memory";
  EXPECT_GT(after_third.reused, after_first.reused);
}

TEST_F(PooledHostTest, InjectedHandleFailuresOnAWarmPoolLeaveNothingBehind) {
  const minihost::Image layer = make_layer(8, kWidth, kHeight, 2);
  const minihost::RenderResult clean = render(layer);
  const std::size_t handles = clean.render_report.count(minihost::Callback::new_handle);
  ASSERT_GT(handles, 0u);
  for (std::size_t k = 1; k <= handles; ++k) {
    host().faults = {};
    host().faults.fail_new_handle_at = static_cast<A_long>(k);
    const minihost::RenderResult failed = host().render(layer);
    // The plug-in's answer to a refused block, as in the fault sweep.
    EXPECT_EQ(failed.err, PF_Err_INTERNAL_STRUCT_DAMAGED) << "handle " << k;
    EXPECT_TRUE(host().balance().balanced()) << "handle " << k << host().balance().describe();
  }
  host().faults = {};
  host().faults.largest_handle = 1024;
  EXPECT_EQ(host().render(layer).err, PF_Err_INTERNAL_STRUCT_DAMAGED);
  EXPECT_TRUE(host().balance().balanced()) << host().balance().describe();
  host().faults = {};
  EXPECT_TRUE(render(layer).output.same_pixels(clean.output));
  EXPECT_LE(host().frame_pool()->counts().kept_bytes, host().frame_pool()->counts().cap_bytes);
}

TEST(PooledHostTeardown, ReleasesThePoolWhileImagesFromItLiveOn) {
  std::shared_ptr<FramePool> pool;
  minihost::Image output;
  {
    minihost::Host host(plugin_module());
    ASSERT_EQ(host.global_setup(), PF_Err_NONE);
    ASSERT_EQ(host.params_setup(), PF_Err_NONE);
    const minihost::Image layer(8, kWidth, kHeight, 0, host.frame_pool());
    output = host.render(layer).output;  // moved out, its block still the pool's
    pool = host.frame_pool();
    ASSERT_GT(pool->counts().kept_bytes, 0u);
  }
  EXPECT_EQ(pool->counts().kept_bytes, 0u);
  output = minihost::Image();  // its block goes back to a released pool: freed, not kept
  EXPECT_EQ(pool->counts().kept_blocks, 0u);
}

}  // namespace
}  // namespace test
}  // namespace solvane
