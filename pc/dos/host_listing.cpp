#include "pc/dos/host_listing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <deque>

#include "pc/dos/dos_path.h"
#include "pc/dos/work_threads.h"

namespace pc {

namespace {

// A stat costs one to two microseconds, most of it the kernel's lookup of the name; a
// thread costs tens. Entries go to the helpers in batches; the lookups of one directory
// gain little past about eight threads.
constexpr size_t LOOK_BATCH = 512;
constexpr size_t LOOK_HELPERS = 7;

// The first eight bytes of a name as one big-endian number, zeros past its end: a name
// sorts before another when its head is smaller, and only equal heads need the names.
uint64_t head_of(const std::string& name) {
  uint64_t head = 0;
  for (size_t i = 0; i < sizeof head; ++i)
    head = head << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return head;
}

// Byte order of the names, as std::string compares; most comparisons are of two numbers,
// not calls of memcmp over names that share their first bytes.
template <typename Item>
void sort_by_name(std::vector<Item*>& items) {
  struct Keyed {
    uint64_t head;
    Item* item;
  };
  std::vector<Keyed> keyed(items.size());
  for (size_t i = 0; i < items.size(); ++i) keyed[i] = {head_of(items[i]->listed.name), items[i]};
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.head != b.head) return a.head < b.head;
    return a.item->listed.name < b.item->listed.name;
  });
  for (size_t i = 0; i < keyed.size(); ++i) items[i] = keyed[i].item;
}

}  // namespace

HostListing::HostListing(const std::string& dir, EntryTest look_ahead) : dir_(dir), host_(dir) {
  std::vector<Item*> batch;
  bool handed_over = false;
  WorkThreads helpers(LOOK_HELPERS);
  listed_ = host_.rewind();
  HostListed entry;
  while (listed_ && host_.next(entry)) {
    items_.push_back({std::move(entry), {}});
    if (!look_ahead || !look_ahead(items_.back().listed)) continue;
    batch.push_back(&items_.back());
    if (batch.size() == LOOK_BATCH) {
      hand_over(helpers, batch);
      handed_over = true;
    }
  }
  // Once helpers work, the last batch is theirs too; a few entries alone wait for a search.
  if (handed_over) hand_over(helpers, batch);
  // The sort reads only the names, which the helpers leave alone.
  order_.reserve(items_.size());
  for (Item& item : items_) order_.push_back(&item);
  sort_by_name(order_);
  helpers.finish();
  if (!listed_) return;
  // Without search rights every stat fails, so readdir's word alone would find more than
  // a stat of the path does.
  searchable_ = host_.can_search();
}

void HostListing::hand_over(WorkThreads& helpers, std::vector<Item*>& batch) const {
  helpers.add([this, mine = std::move(batch)] {
    for (Item* item : mine) look(item->looked, item->listed.name);
  });
  batch.clear();
}

const HostEntry* HostListing::look(Looked& looked, const std::string& name) const {
  if (!looked.done) {
    looked.done = true;
    looked.ok = host_.stat(name, looked.entry);
  }
  return looked.ok ? &looked.entry : nullptr;
}

const HostEntry* HostListing::entry(size_t index) {
  return look(order_[index]->looked, order_[index]->listed.name);
}

void HostListing::look_at(const std::vector<size_t>& indices) {
  std::vector<Item*> unlooked;
  for (size_t index : indices)
    if (!order_[index]->looked.done) unlooked.push_back(order_[index]);
  if (unlooked.size() < 2 * LOOK_BATCH) {
    for (Item* item : unlooked) look(item->looked, item->listed.name);
    return;
  }
  WorkThreads helpers(LOOK_HELPERS);
  std::vector<Item*> batch;
  for (Item* item : unlooked) {
    batch.push_back(item);
    if (batch.size() == LOOK_BATCH) hand_over(helpers, batch);
  }
  hand_over(helpers, batch);
  helpers.finish();
}

const HostEntry* HostListing::dot_entry(std::string_view dot) {
  static const std::string names[2] = {".", ".."};
  size_t index = dot == "." ? 0 : 1;
  return look(dots_[index], names[index]);
}

bool HostListing::of_kind(size_t index, HostKind kind) {
  HostKind told = listed(index).kind;
  if (told != HostKind::Any) return searchable_ && (kind == HostKind::Any || kind == told);
  const HostEntry* looked = entry(index);
  if (!looked) return false;
  return kind == HostKind::Any || (kind == HostKind::Directory) == looked->directory;
}

std::optional<std::string> HostListing::find(std::string_view name, HostKind kind) {
  if (!listed_) return std::nullopt;
  auto exact =
      std::lower_bound(order_.begin(), order_.end(), name,
                       [](const Item* a, std::string_view b) { return a->listed.name < b; });
  if (exact != order_.end() && (*exact)->listed.name == name &&
      of_kind(static_cast<size_t>(exact - order_.begin()), kind))
    return (*exact)->listed.name;
  for (size_t i = 0; i < order_.size(); ++i)
    if (dos_names_equal(this->name(i), name) && of_kind(i, kind)) return this->name(i);
  return std::nullopt;
}

}  // namespace pc
