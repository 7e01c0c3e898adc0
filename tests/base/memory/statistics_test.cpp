/*
 * Checks the text that the pool and packed allocators write when they dump their statistics, down
 * to column widths and line breaks. The tests allocate from fresh allocators, dump into a captured
 * stream and build the expected text from the addresses they were given. Two tests alter page or
 * block counts to see that a dump leaves such a page out instead of walking on; they put the
 * counts back before freeing, so that the free meets consistent records. The last test lets the
 * pool's destructor do the dump and catches it through the debug sink.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/memory/packed_allocator.h"
#include "base/memory/pool_allocator.h"
#include "capture_stream.h"
#include "platform/crt.h"
#include "platform/debug_output.h"

namespace statistics_test {

namespace {

// The attribute lets the compiler check the arguments against the format string: parameter 1 is
// the format, the values start at parameter 2.
std::string F(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string F(const char* fmt, ...) {
  // The widest row built here, a 15 character label and twelve columns of 15 or 20, takes about
  // 220 characters, well within the buffer.
  char buf[2048];
  va_list args;
  va_start(args, fmt);
  plat::FormatV(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

// Keeps the low 32 bits of an address, to match the eight hex digits of the expected lines.
u32 W(const void* p) { return static_cast<u32>(reinterpret_cast<uintptr_t>(p)); }

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Moves on by one character after a hit, so overlapping matches would count too; for "\r\n"
  // there are none.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class DumpTest : public testing::Test {
 protected:
  // Each test gets its own pair of allocators, so counts start at zero and the first blocks come
  // from a new page. The tests free their blocks because a pool destroyed with blocks in use
  // writes a dump of its own.
  std::unique_ptr<PoolAllocator> pool_{new PoolAllocator};
  std::unique_ptr<PackedAllocator> packed_{new PackedAllocator("BigAlloc", 256)};
  CaptureStream out_;
};

TEST_F(DumpTest, PoolListsExactlyTheBlocksInUse) {
  u8* b[4];
  for (auto& p : b) p = static_cast<u8*>(pool_->Malloc(16));
  // A hole between used blocks shows that the listing skips free ones. The maximum of 254 is the
  // block count of one page: 254 * 16 = 4064 bytes.
  pool_->Free(b[1]);
  pool_->DumpStatistics(Allocator::kDumpAllocations, nullptr, nullptr, &out_.writer, "Title\r\n");
  std::string want = "Title\r\n";
  want += F("\r\nDumping allocations for PoolAllocator 0x%08X\r\n", W(pool_.get()));
  want += "Pool: 16 bytes\r\n";
  want += F("%-12s\t%12s\r\n", "Address", "Used size");
  for (int i : {0, 2, 3}) want += F("0x%08X\t%14u\r\n", W(b[i]), 16u);
  want += "Number of allocations: 3\tMax number of allocations: 254\r\n\r\n";
  want += F("\r\nEnd of allocations for PoolAllocator 0x%08X\r\n", W(pool_.get()));
  EXPECT_EQ(out_.Text(), want);
  for (int i : {0, 2, 3}) pool_->Free(b[i]);
}

TEST_F(DumpTest, PoolFreeListsInAddressOrder) {
  u8* b[3];
  for (auto& p : b) p = static_cast<u8*>(pool_->Malloc(48));
  pool_->Free(b[1]);
  pool_->DumpStatistics(Allocator::kDumpFreeLists, nullptr, nullptr, &out_.writer, nullptr);
  PoolAllocatorPage* page = PoolAllocator::PageOf(b[0]);
  std::string want = F("\r\nDumping freelists for PoolAllocator 0x%08X\r\n", W(pool_.get()));
  want += F("\r\nFreelist PoolAllocatorPage: 0x%08X(max alloc size: %u bytes)\r\n%-12s\t%12s\r\n", W(page), 48u,
            "Address", "size");
  // The size column of a pool's free list counts blocks, not bytes: b[1] is a run of one.
  want += F("0x%08X\t%14u\r\n", W(b[1]), 1u);
  // The untouched rest of the page forms a single run. The page holds 84 blocks of 48 bytes and
  // three were handed out, so 81 follow the end of b[2].
  want += F("0x%08X\t%14u\r\n", W(b[2] + 48), 84u - 3u);
  want += "Number of nodes: 2\r\n";
  want += F("\r\nEnd of freelists for PoolAllocator 0x%08X\r\n", W(pool_.get()));
  EXPECT_EQ(out_.Text(), want);
  pool_->Free(b[0]);
  pool_->Free(b[2]);
}

TEST_F(DumpTest, AllocatorsWithoutPagesWriteOnlyHeadings) {
  pool_->DumpStatistics(0xF, nullptr, nullptr, &out_.writer, nullptr);
  const std::string& text = out_.Text();
  std::string a = F("%08X", W(pool_.get()));
  EXPECT_EQ(text.find("\r\nDumping usage statistics for PoolAllocator 0x" + a + "\tOverhead per alloc: 0\r\n"), 0u);
  EXPECT_NE(text.find(F("%-15s\t%15s\t", "Pool Size", "Curr. nbr alloc")), std::string::npos);
  EXPECT_NE(text.find(F("%-15s\t%15u\t", "256", 0u)), std::string::npos);
  EXPECT_NE(text.find(F("%-15s\t%15u\t", "TOTAL", 0u)), std::string::npos);
  // The searches prove just that a line is present; the exact number of line breaks, 27, also
  // catches extra or missing rows. A heading that starts and ends with a break counts as two.
  EXPECT_EQ(Count(text, "\r\n"), 2u + 1u + 16u + 1u + 1u + 2u + 2u + 2u);
  EXPECT_NE(text.find("Dumping tags statistics for PoolAllocator 0x" + a), std::string::npos);
  // With no pages the pool leaves out the allocations section entirely but still writes both free
  // list headings.
  EXPECT_EQ(text.find("Dumping allocations"), std::string::npos);
  EXPECT_NE(text.find("End of freelists for PoolAllocator 0x" + a), std::string::npos);

  CaptureStream packedOut;
  packed_->DumpStatistics(0xF, nullptr, nullptr, &packedOut.writer, nullptr);
  std::string p = F("%08X", W(packed_.get()));
  std::string want = "\r\nDumping memory usage statistics for PackedAllocator 0x" + p + "\tOverhead per alloc: 16\r\n";
  // The label column is formatted by an inner call whose temporary string lives until the outer
  // call returns, so its c_str() stays valid.
  want += F("%s\t%15s\t%15s\t%15s\t%15s\t%15s\t%20s\t%15s\t%15s\t%15s\t%15s\t%15s\t%20s\r\n", F("%-15s", "").c_str(),
            "Curr. nbr alloc", "Curr. req size", "Curr. used size", "Curr. nbr pages", "Curr page size",
            "Curr. nbr pages full", "Peak nbr alloc", "Peak req size", "Peak used size", "Peak nbr pages",
            "Peak page size", "Peak nbr pages full");
  want += F("%s\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\r\n", F("%-15s", "").c_str(),
            0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u);
  want += "\r\nDumping tags statistics for PackedAllocator 0x" + p + "\tOverhead per alloc: 16\r\n";
  EXPECT_EQ(packedOut.Text(), want);
}

TEST_F(DumpTest, PackedListsBlocksAndFreeSpans) {
  // Sizes are rounded up and a 16 byte header precedes each block. 100 becomes 112 and takes 128
  // bytes with its header; 1000 becomes 1008 and takes 1024; 10 becomes 32 and takes 48. The usage
  // row shows 112 + 32 = 144 in the requested column as well, not 110.
  u8* a = static_cast<u8*>(packed_->Malloc(100));
  u8* b = static_cast<u8*>(packed_->Malloc(1000));
  u8* c = static_cast<u8*>(packed_->Malloc(10));
  packed_->Free(b);
  packed_->DumpStatistics(Allocator::kDumpAllocations | Allocator::kDumpFreeLists | Allocator::kDumpUsage, nullptr,
                          nullptr, &out_.writer, nullptr);
  PackedAllocatorPage* chunk = PackedAllocator::ChunkOf(a);
  std::string want;
  want += F("\r\nDumping page statistics for PackedAllocator 0x%08X\r\n", W(packed_.get()));
  want += F("%-12s\t%12s\r\n", "Address", "Used size");
  want += F("0x%08X\t%14u\r\n", W(a), 112u);
  want += F("0x%08X\t%14u\r\n", W(c), 32u);
  want += "Number of allocations: 2\r\n\r\n";
  want += F("\r\nFreelist PackedAllocatorPage: 0x%08X PageCount: %u PageSize: %u\r\n%-12s\t%12s\r\n", W(chunk), 4u,
            16384u, "Address", "size");
  // A free span is listed from its header, 16 bytes before the pointer that Malloc returned, and
  // its size includes that header.
  want += F("0x%08X\t%16u\r\n", W(b - 16), 1024u);
  // The last span starts where c's 32 usable bytes end. It is what remains of the chunk's 16256
  // bytes: 16256 - 128 - 1024 - 48 = 15056.
  want += F("0x%08X\t%16u\r\n", W(c + 32), 16256u - 128u - 1024u - 48u);
  want += "Number of nodes: 2\r\n";
  want += F("\r\nEnd of page statistics for PackedAllocator 0x%08X\r\n", W(packed_.get()));
  const std::string& text = out_.Text();
  // The usage section comes first in the output, so the exact comparison starts at the page
  // heading.
  size_t at = text.find("\r\nDumping page statistics");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(text.substr(at), want);
  // The usage row: 2 blocks of 112 and 32 usable bytes in 4 pages.
  EXPECT_NE(text.find(F("\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\t", 2u, 144u, 144u, 4u, 16384u, 0u)),
            std::string::npos);
  packed_->Free(a);
  packed_->Free(c);
}

TEST_F(DumpTest, DamagedPagesAreCutShort) {
  u8* p = static_cast<u8*>(pool_->Malloc(32));
  PoolAllocatorPage* page = PoolAllocator::PageOf(p);
  // The free run's record lies in closed memory in sanitizer builds.
  mem::RecordWindow open(page->freeList.get(), sizeof(PoolAllocatorPage::FreeRun));
  u32 saved = page->freeList->count;
  // One block of 127 is in use, so the run holds 126. Raised to 131, free plus used gives 132 and
  // the page is left out, while the pool's own heading stays.
  page->freeList->count = saved + 5;  // the counts no longer add up
  pool_->DumpStatistics(Allocator::kDumpAllocations | Allocator::kDumpFreeLists, nullptr, nullptr, &out_.writer,
                        nullptr);
  page->freeList->count = saved;
  EXPECT_EQ(out_.Text().find("Number of allocations"), std::string::npos);
  EXPECT_EQ(out_.Text().find("Freelist PoolAllocatorPage"), std::string::npos);
  EXPECT_NE(out_.Text().find("Pool: 32 bytes"), std::string::npos);
  pool_->Free(p);

  u8* q = static_cast<u8*>(packed_->Malloc(64));
  // The block's header lies in the 16 bytes before the returned pointer.
  auto* h = reinterpret_cast<PackedBlockHeader*>(q - 16);
  h->usable += 16;  // the walk no longer ends where the free span starts
  CaptureStream packedOut;
  packed_->DumpStatistics(Allocator::kDumpAllocations, nullptr, nullptr, &packedOut.writer, nullptr);
  h->usable -= 16;
  EXPECT_EQ(packedOut.Text().find("Number of allocations"), std::string::npos);
  EXPECT_NE(packedOut.Text().find("End of page statistics"), std::string::npos);
  packed_->Free(q);
}

// Header counts that no longer match the block size, or a chunk whose page
// count reaches past its run, must not lead the dump beyond the page.
TEST_F(DumpTest, DamagedHeaderCountsAreCutShort) {
  u8* p = static_cast<u8*>(pool_->Malloc(16));
  PoolAllocatorPage* page = PoolAllocator::PageOf(p);
  const u32 savedPer = page->blocksPerPage, savedUsed = page->usedBlocks;
  page->blocksPerPage = 1000;  // free + used still add up
  // Of 254 blocks 253 are free, so this sets 1000 - 253 = 747 used. The sum matches again, and
  // just the block size can tell: 1000 blocks of 16 bytes do not fit in a 4096 byte page.
  page->usedBlocks = 1000 - (savedPer - savedUsed);
  pool_->DumpStatistics(Allocator::kDumpAllocations | Allocator::kDumpFreeLists, nullptr, nullptr, &out_.writer,
                        nullptr);
  page->blocksPerPage = savedPer;
  page->usedBlocks = savedUsed;
  EXPECT_EQ(out_.Text().find("Number of allocations"), std::string::npos);
  EXPECT_EQ(out_.Text().find("Freelist PoolAllocatorPage"), std::string::npos);
  EXPECT_EQ(out_.Text().find(F("0x%08X", W(reinterpret_cast<u8*>(page) + 4096))), std::string::npos);
  pool_->Free(p);

  // A chunk that fills its 64 KB region: what follows it is not its memory.
  u8* q = static_cast<u8*>(packed_->Malloc(62000));
  PackedAllocatorPage* chunk = PackedAllocator::ChunkOf(q);
  // 15 pages give 61440 bytes, too few for 62000, so the chunk takes 16, the full 65536. A count
  // of 40 would lead the walk 24 pages beyond it.
  ASSERT_EQ(chunk->pages, 16u);
  const u32 savedPages = chunk->pages;
  chunk->pages = 40;
  CaptureStream packedOut;
  packed_->DumpStatistics(Allocator::kDumpAllocations | Allocator::kDumpFreeLists, nullptr, nullptr,
                          &packedOut.writer, nullptr);
  chunk->pages = savedPages;
  EXPECT_EQ(packedOut.Text().find("Number of allocations"), std::string::npos);
  EXPECT_EQ(packedOut.Text().find("Freelist PackedAllocatorPage"), std::string::npos);
  EXPECT_NE(packedOut.Text().find("End of page statistics"), std::string::npos);
  packed_->Free(q);
}

TEST_F(DumpTest, DestructionListsLeftoversOnTheDebugger) {
  std::string seen;
  // The sink refers to a local string, so the old one must be back before this function returns.
  plat::DebugSink old = plat::SetDebugSink([&](const char* t) { seen += t; });
  void* p = pool_->Malloc(20);
  pool_.reset();  // dumps to the debugger stream, then gives the page back
  plat::SetDebugSink(old);
  // The pool is gone by now; p serves just as a number. The 20 requested bytes were given a 32
  // byte block, of which a page holds 127.
  EXPECT_NE(seen.find(F("0x%08X\t%14u\r\n", W(p), 32u)), std::string::npos);
  EXPECT_NE(seen.find("Number of allocations: 1\tMax number of allocations: 127"), std::string::npos);
}

}  // namespace

}  // namespace statistics_test
