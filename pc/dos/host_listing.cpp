#include "pc/dos/host_listing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "pc/dos/dos_path.h"
#include "pc/dos/parallel_chunks.h"

namespace pc {

namespace {

// A stat costs one to two microseconds, most of it the kernel's lookup of the name; a
// thread costs tens. The lookups of one directory scale poorly past about eight threads.
constexpr ChunkPlan LOOK_PLAN{.min_chunk = 1024, .max_threads = 8};

// The first eight bytes of a name as one big-endian number, zeros past its end: a name
// sorts before another when its head is smaller, and only equal heads need the names.
uint64_t head_of(const std::string& name) {
  uint64_t head = 0;
  for (size_t i = 0; i < sizeof head; ++i)
    head = head << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return head;
}

// Byte order, as std::string compares; most comparisons are of two numbers, not calls of
// memcmp over names that share their first bytes.
void sort_by_name(std::vector<HostListed>& names) {
  struct Keyed {
    uint64_t head;
    size_t index;
  };
  std::vector<Keyed> keyed(names.size());
  for (size_t i = 0; i < names.size(); ++i) keyed[i] = {head_of(names[i].name), i};
  std::sort(keyed.begin(), keyed.end(), [&names](const Keyed& a, const Keyed& b) {
    if (a.head != b.head) return a.head < b.head;
    return names[a.index].name < names[b.index].name;
  });
  std::vector<HostListed> sorted;
  sorted.reserve(names.size());
  for (const Keyed& key : keyed) sorted.push_back(std::move(names[key.index]));
  names.swap(sorted);
}

}  // namespace

HostListing::HostListing(const std::string& dir) : dir_(dir), host_(dir) {
  listed_ = host_.list(names_);
  if (!listed_) return;
  sort_by_name(names_);
  looked_.resize(names_.size() + 2);
  // Without search rights every stat fails, so readdir's word alone would find more than
  // a stat of the path does.
  searchable_ = host_.can_search();
}

const HostEntry* HostListing::look(Looked& looked, const std::string& name) const {
  if (!looked.done) {
    looked.done = true;
    looked.ok = host_.ok() ? host_.stat(name, looked.entry)
                           : stat_host_entry(host_join(dir_, name), looked.entry);
  }
  return looked.ok ? &looked.entry : nullptr;
}

const std::string& HostListing::name(size_t index) const {
  static const std::string dots[2] = {".", ".."};
  return is_dot(index) ? dots[index - names_.size()] : names_[index].name;
}

const HostEntry* HostListing::entry(size_t index) { return look(looked_[index], name(index)); }

void HostListing::look_at(const std::vector<size_t>& indices) {
  std::vector<size_t> unlooked;
  for (size_t index : indices)
    if (!looked_[index].done) unlooked.push_back(index);
  run_in_chunks(unlooked.size(), LOOK_PLAN, [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) look(looked_[unlooked[i]], name(unlooked[i]));
  });
}

bool HostListing::of_kind(size_t index, HostKind kind) {
  HostKind told = names_[index].kind;
  if (told != HostKind::Any) return searchable_ && (kind == HostKind::Any || kind == told);
  const HostEntry* looked = entry(index);
  if (!looked) return false;
  return kind == HostKind::Any || (kind == HostKind::Directory) == looked->directory;
}

std::optional<std::string> HostListing::find(std::string_view name, HostKind kind) {
  if (!listed_) return std::nullopt;
  auto exact = std::lower_bound(names_.begin(), names_.end(), name,
                                [](const HostListed& a, std::string_view b) { return a.name < b; });
  if (exact != names_.end() && exact->name == name &&
      of_kind(static_cast<size_t>(exact - names_.begin()), kind))
    return exact->name;
  for (size_t i = 0; i < names_.size(); ++i)
    if (dos_names_equal(names_[i].name, name) && of_kind(i, kind)) return names_[i].name;
  return std::nullopt;
}

}  // namespace pc
