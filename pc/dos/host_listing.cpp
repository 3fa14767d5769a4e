#include "pc/dos/host_listing.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "pc/dos/dos_path.h"

namespace pc {

HostListing::HostListing(const std::string& dir) : dir_(dir), host_(dir) {
  listed_ = host_.list(names_);
  if (!listed_) return;
  std::sort(names_.begin(), names_.end(),
            [](const HostListed& a, const HostListed& b) { return a.name < b.name; });
  looked_.resize(names_.size());
  // Without search rights every stat fails, so readdir's word alone would find more than
  // a stat of the path does.
  searchable_ = host_.can_search();
}

const HostEntry* HostListing::look(Looked& looked, const std::string& name) {
  if (!looked.done) {
    looked.done = true;
    looked.ok = host_.stat(name, looked.entry);
  }
  return looked.ok ? &looked.entry : nullptr;
}

const HostEntry* HostListing::entry(size_t index) {
  return look(looked_[index], names_[index].name);
}

const HostEntry* HostListing::dot_entry(std::string_view dot) {
  static const std::string names[2] = {".", ".."};
  size_t index = dot == "." ? 0 : 1;
  return look(dots_[index], names[index]);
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
