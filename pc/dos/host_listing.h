#pragma once
// One listing of a host directory that several searches and name lookups share: read
// once, in byte order, each entry looked at (stat) at most once and only when an answer
// needs more than readdir told. A file made or changed after the listing may show or not,
// as with any listing; whoever keeps one drops it when that matters.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/host_dir.h"

namespace pc {

class WorkThreads;

// A test of a listed entry borrowed for the length of one call (a lambda of the caller's),
// or none.
class EntryTest {
 public:
  EntryTest() = default;
  template <typename Test>
  EntryTest(const Test& test)  // NOLINT: taken where a lambda is passed
      : test_(&test), call_([](const void* test, const HostListed& entry) {
          return (*static_cast<const Test*>(test))(entry);
        }) {}
  explicit operator bool() const { return call_ != nullptr; }
  bool operator()(const HostListed& entry) const { return call_(test_, entry); }

 private:
  const void* test_ = nullptr;
  bool (*call_)(const void*, const HostListed&) = nullptr;
};

class HostListing {
 public:
  // With `look_ahead`, the entries it passes (a search will deliver them, so each needs
  // its stat) are looked at on a few threads while the directory is still being read,
  // when there are enough of them to pay for a thread (more than a few hundred).
  explicit HostListing(const std::string& dir, EntryTest look_ahead = {});
  HostListing(const HostListing&) = delete;
  HostListing& operator=(const HostListing&) = delete;

  // False if the directory cannot be read.
  bool ok() const { return listed_; }
  const std::string& dir() const { return dir_; }
  // The names without "." and "..", in byte order.
  size_t size() const { return order_.size(); }
  const std::string& name(size_t index) const { return order_[index]->listed.name; }
  // The name and what readdir told of the entry's kind (Any where only a stat can say).
  const HostListed& listed(size_t index) const { return order_[index]->listed; }

  // What the entry is (links followed), looked at once; null if it cannot be looked at.
  const HostEntry* entry(size_t index);
  // Looks at the entries `indices` that are not looked at yet, many of them on a few
  // threads at once; entry() then answers from what was seen.
  void look_at(const std::vector<size_t>& indices);
  // "." or ".." of this directory, looked at once; null if it cannot be.
  const HostEntry* dot_entry(std::string_view dot);
  // The entry is there and of `kind`: readdir's word where it tells, else a stat.
  bool of_kind(size_t index, HostKind kind);

  // find_host_name's answer, from this listing.
  std::optional<std::string> find(std::string_view name, HostKind kind);

 private:
  struct Looked {
    bool done = false;
    bool ok = false;
    HostEntry entry;
  };
  struct Item {
    HostListed listed;
    Looked looked;
  };
  // Safe on several threads at once for different entries.
  const HostEntry* look(Looked& looked, const std::string& name) const;
  // Gives the helpers the batch to look at; the batch is empty after.
  void hand_over(WorkThreads& helpers, std::vector<Item*>& batch) const;

  std::string dir_;
  HostDirectory host_;
  bool listed_ = false;
  bool searchable_ = false;  // entries can be looked at (the directory's x bit)
  // In the order read: a deque grows without moving what it holds, so helpers look at
  // entries in place while more are read.
  std::deque<Item> items_;
  std::vector<Item*> order_;  // items_ in byte order of their names
  Looked dots_[2];
};

}  // namespace pc
