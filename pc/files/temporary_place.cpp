#include "pc/files/temporary_place.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>

#include "pc/files/printable.h"

namespace pc {

namespace {

struct Candidate {
  std::string name;  // how the place is named in a line: the variable, or the directory
  std::string directory;
};

// A user who set TMPDIR asked for a place other than the shared one: the user's own
// runtime directory comes closer to that than the system's.
std::vector<Candidate> candidates(const Environment& env, const std::string& system) {
  std::vector<Candidate> places;
  auto add = [&](const char* variable) {
    if (const std::string* value = find_variable(env, variable); value && !value->empty())
      places.push_back({std::string(variable) + "=" + printable(*value), *value});
  };
  add("TMPDIR");
  bool tmpdir_set = !places.empty();
  if (tmpdir_set) add("XDG_RUNTIME_DIR");
  places.push_back({system, system});
  if (!tmpdir_set) add("XDG_RUNTIME_DIR");
  return places;
}

// mkdtemp in `directory`; the reason when it fails. A relative place would name another
// directory to every program started elsewhere.
std::string try_place(const std::string& directory, const std::string& prefix, std::string& made) {
  if (directory.empty() || directory[0] != '/') return "not a full path";
  std::string pattern = directory;
  if (pattern.back() != '/') pattern += '/';
  pattern += prefix + "XXXXXX";
  if (!::mkdtemp(pattern.data())) return std::strerror(errno);
  made = pattern;
  return {};
}

}  // namespace

TemporaryDirectory make_temporary_directory(const std::string& prefix, const Environment& env,
                                            const std::string& system) {
  TemporaryDirectory result;
  std::string tried;
  for (const Candidate& candidate : candidates(env, system)) {
    std::string why = try_place(candidate.directory, prefix, result.path);
    if (why.empty()) {
      result.place = candidate.directory;
      if (!tried.empty())
        result.note = "cannot make a private directory in " + tried + "; using " +
                      printable(candidate.directory) + " instead";
      return result;
    }
    if (!tried.empty()) tried += ", nor in ";
    tried += candidate.name + " (" + why + ")";
  }
  result.error = "cannot make a private directory in " + tried;
  return result;
}

}  // namespace pc
