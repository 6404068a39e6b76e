#include "search/tt.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "board/position.h"
#include "platform/check.h"
#include "platform/platform.h"
#include "services/misc.h"

TransTable SearchCache;

namespace {

// Where the cluster of a key lives, for the prefetch hint after a move;
// nothing while the table has no entries.
const void* cluster_address(Key k) {
  return SearchCache.cluster_count() ? SearchCache.first_entry(k) : nullptr;
}

[[maybe_unused]] const bool PrefetchHookInstalled = (BoardPrefetch.transpositionCluster = cluster_address, true);

[[maybe_unused]] bool fits_16_bits(int v) { return v >= INT16_MIN && v <= INT16_MAX; }

}  // namespace

void TransEntry::write(uint32_t k, Value v, BoundType b, Depth d, Move m, int g, Value statV, Value statM) {
  VK_ASSERT(fits_16_bits(v) && fits_16_bits(d) && fits_16_bits(statV) && fits_16_bits(statM));
  keyHigh = k;
  moveCode = uint16_t(m);
  boundKind = uint8_t(b);
  generationField = uint8_t(g);
  valueField = int16_t(v);
  depthField = int16_t(d);
  evalValue = int16_t(statV);
  marginValue = int16_t(statM);
}

TransTable::~TransTable() { release(); }

void TransTable::release() {
  platform::large_free(clusters, uint64_t(clusterCount) * sizeof(TransCluster));
  clusters = nullptr;
  clusterCount = 0;
}

uint64_t TransTable::clusters_for(unsigned megabytes) {
  const uint64_t bytes = uint64_t(megabytes) << 20;
  uint64_t n = 1024;
  while (2 * n * sizeof(TransCluster) <= bytes) n *= 2;
  return n;
}

std::string TransTable::failure_text(unsigned megabytes) {
  return "Failed to allocate " + std::to_string(megabytes) + "MB for transposition table.";
}

// Helper threads may be parked on locks that static destructors would tear
// down, so the failure ends the process at once; every line written so far
// has already been flushed.
void TransTable::resize(unsigned megabytes) {
  if (try_resize(megabytes)) return;
  write_error_line(failure_text(megabytes));
  std::_Exit(1);
}

bool TransTable::try_resize(unsigned megabytes) {
  const uint64_t n = clusters_for(megabytes);
  if (n == clusterCount) return true;

  release();
  // A 32-bit build refuses 2048 MB and more: no single object may be that
  // large there.
  void* block = platform::large_alloc(n * sizeof(TransCluster));
  if (!block) return false;
  clusters = static_cast<TransCluster*>(block);
  clusterCount = size_t(n);
  // The memory is zero already, but the system may map its pages only when
  // they are first written. Writing them now costs that time here ("isready"
  // resizes before the clock starts) rather than in the first search, and
  // a table the machine cannot hold fails now, not in the middle of a game.
  clear();
  return true;
}

void TransTable::clear() {
  if (clusters) std::memset(static_cast<void*>(clusters), 0, clusterCount * sizeof(TransCluster));
}

TransEntry* TransTable::lookup(Key k) const {
  const uint32_t k32 = uint32_t(k >> 32);
  TransEntry* tte = first_entry(k);
  for (int i = 0; i < CLUSTER_SIZE; ++i, ++tte)
    if (tte->keyHigh == k32) return tte;
  return nullptr;
}

// The position's own entry or an empty one is written in place (keeping the
// old move when none is given). Otherwise the victim is the least useful
// entry: one from an older search before a current or exact one, then the
// shallower one; ties keep the earlier entry.
void TransTable::save(Key k, Value v, BoundType b, Depth d, Move m, Value statV, Value statM) {
  const uint32_t k32 = uint32_t(k >> 32);
  TransEntry* tte = first_entry(k);
  TransEntry* victim = tte;

  for (int i = 0; i < CLUSTER_SIZE; ++i, ++tte) {
    if (!tte->keyHigh || tte->keyHigh == k32) {
      if (m == MOVE_NONE) m = tte->move();
      tte->write(k32, v, b, d, m, generation, statV, statM);
      return;
    }
    const int c1 = victim->generationField == generation ? 2 : 0;
    const int c2 = tte->generationField == generation || tte->bound() == EXACT_BOUND ? -2 : 0;
    const int c3 = tte->depth() < victim->depth() ? 1 : 0;
    if (c1 + c2 + c3 > 0) victim = tte;
  }
  victim->write(k32, v, b, d, m, generation, statV, statM);
}
