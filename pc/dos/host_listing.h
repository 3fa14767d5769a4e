#pragma once
// One listing of a host directory that several searches and name lookups share: read
// once, in byte order, each entry looked at (stat) at most once and only when an answer
// needs more than readdir told. A file made or changed after the listing may show or not,
// as with any listing; whoever keeps one drops it when that matters.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/host_dir.h"

namespace pc {

class HostListing {
 public:
  explicit HostListing(const std::string& dir);
  HostListing(const HostListing&) = delete;
  HostListing& operator=(const HostListing&) = delete;

  // False if the directory cannot be read.
  bool ok() const { return listed_; }
  const std::string& dir() const { return dir_; }
  // The names without "." and "..", in byte order.
  size_t size() const { return names_.size(); }
  // "." and ".." have the indices dot_index(".") == size() and size() + 1 for name() and
  // entry().
  size_t dot_index(std::string_view dot) const { return names_.size() + (dot == "." ? 0 : 1); }
  bool is_dot(size_t index) const { return index >= names_.size(); }
  const std::string& name(size_t index) const;
  // What readdir told of the entry's kind (Any where only a stat can say).
  HostKind listed_kind(size_t index) const { return names_[index].kind; }
  // A stat of any entry can succeed (the directory's search right): readdir's word then
  // tells what an entry it names as a file or directory is, without a stat.
  bool searchable() const { return searchable_; }

  // What the entry is (links followed), looked at once; null if it cannot be looked at.
  const HostEntry* entry(size_t index);
  // Looks at the entries `indices` that are not looked at yet, many of them on a few
  // threads at once; entry() then answers from what was seen.
  void look_at(const std::vector<size_t>& indices);
  // The entry is there and of `kind`: readdir's word where it tells, else a stat.
  bool of_kind(size_t index, HostKind kind);

  // Lets the directory go, so that nothing holds it open (a disk can be unmounted) while
  // answers wait to be read: entries not looked at yet are then looked at by their paths,
  // with the same answers.
  void close_directory() { host_.close(); }

  // find_host_name's answer, from this listing.
  std::optional<std::string> find(std::string_view name, HostKind kind);

 private:
  struct Looked {
    bool done = false;
    bool ok = false;
    HostEntry entry;
  };
  // Safe on several threads at once for different entries.
  const HostEntry* look(Looked& looked, const std::string& name) const;

  std::string dir_;
  HostDirectory host_;
  bool listed_ = false;
  bool searchable_ = false;  // entries can be looked at (the directory's x bit)
  std::vector<HostListed> names_;
  std::vector<Looked> looked_;  // the names', then "." and ".."
};

}  // namespace pc
