// How long it takes to list a crowded directory: 20,000 files of which 1,000 are scenes,
// read into the table of 500 and sorted; one of 2,000 sub-directories; the floors it is
// held against in the same run; and the sort on its own over tables that arrive already
// in order, in reverse order and shuffled.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "shell/app/directory_table.h"
#include "shell/platform/dos.h"
#include "shell/platform/graphics.h"

namespace {

namespace fs = std::filesystem;

constexpr int FILES = 20000;
constexpr int SCENES = 1000;
constexpr int SUB_DIRECTORIES = 2000;

enum class Content { Files, SubDirectories };

// A drive C: whose \BIG holds the files, on a headless machine in graphics mode.
class CrowdedDrive {
 public:
  explicit CrowdedDrive(Content content = Content::Files)
      : root_(fs::temp_directory_path() / ("lmd_scan_bench_" + std::to_string(getpid()))),
        scope_(config()) {
    fs::create_directories(root_ / "BIG");
    char name[32];
    if (content == Content::SubDirectories) {
      for (int i = 0; i < SUB_DIRECTORIES; ++i) {
        std::snprintf(name, sizeof name, "D%05d", i);
        fs::create_directory(root_ / "BIG" / name);
      }
    }
    for (int i = 0; content == Content::Files && i < FILES; ++i) {
      std::snprintf(name, sizeof name, i % (FILES / SCENES) ? "F%05d.TXT" : "S%05d.POV", i);
      std::ofstream(root_ / "BIG" / name) << "x";
    }
    lmd::registerbgidriver(lmd::EGAVGA_driver);
    int driver = lmd::VGA, mode = lmd::VGAHI;
    lmd::initgraph(&driver, &mode, "");
    lmd::setdisk(2);
    lmd::chdir("\\BIG");
  }
  ~CrowdedDrive() {
    lmd::clear_entries();
    fs::remove_all(root_);
  }
  fs::path big() const { return root_ / "BIG"; }

 private:
  pc::MachineConfig config() {
    fs::create_directories(root_);
    pc::MachineConfig config = pc::headless_test_config();
    config.drives.mappings = {{'C', root_.string()}};
    config.drives.start_dir = root_.string();
    return config;
  }
  fs::path root_;
  pc::MachineScope scope_;
};

void BM_ScanCrowdedDirectory(benchmark::State& state) {
  CrowdedDrive drive;
  for (auto _ : state) {
    lmd::scan_directory(lmd::SCENE_MASK);
    benchmark::DoNotOptimize(lmd::dir_count);
  }
  if (lmd::dir_count != lmd::DIR_MAX_ENTRIES) state.SkipWithError("the table is not full");
}
BENCHMARK(BM_ScanCrowdedDirectory)->Unit(benchmark::kMillisecond);

// Each sub-directory is checked to lead nowhere outside the drive.
void BM_ScanDirectoryOfSubDirectories(benchmark::State& state) {
  CrowdedDrive drive(Content::SubDirectories);
  for (auto _ : state) {
    lmd::scan_directory(lmd::SCENE_MASK);
    benchmark::DoNotOptimize(lmd::dir_count);
  }
  if (lmd::dir_count != lmd::DIR_MAX_ENTRIES) state.SkipWithError("the table is not full");
}
BENCHMARK(BM_ScanDirectoryOfSubDirectories)->Unit(benchmark::kMillisecond);

// The two directory searches of a scan alone, without the table: what the DOS layer costs.
void BM_DirectorySearchesOnly(benchmark::State& state) {
  CrowdedDrive drive;
  for (auto _ : state) {
    int delivered = 0;
    lmd::ffblk found;
    for (int done = lmd::findfirst("*", &found, lmd::FA_DIREC); done == 0;
         done = lmd::findnext(&found))
      ++delivered;
    for (int done = lmd::findfirst(lmd::SCENE_MASK, &found, lmd::FA_ARCH); done == 0;
         done = lmd::findnext(&found))
      ++delivered;
    benchmark::DoNotOptimize(delivered);
  }
}
BENCHMARK(BM_DirectorySearchesOnly)->Unit(benchmark::kMillisecond);

// The floors a scan is held against: one listing of the directory (names and readdir's
// kinds, sorted), plus a stat of every entry a search delivers (what answers that carry
// their size, time and read-only bit at once cost: "*" with the directory attribute
// delivers every file), or plus a stat of the scenes and "." and ".." only. The scan itself
// needs no stat here: it reads names and the directory bit, which readdir tells.
enum class Looked { Nothing, Scenes, EveryDelivered };

void floor_listing(benchmark::State& state, Looked looked_at) {
  CrowdedDrive drive;
  std::string dir = drive.big().string();
  for (auto _ : state) {
    DIR* handle = opendir(dir.c_str());
    std::vector<std::pair<std::string, unsigned char>> names;
    while (dirent* entry = readdir(handle)) names.emplace_back(entry->d_name, entry->d_type);
    int fd = dirfd(handle);
    int looked = 0;
    struct statx info {};
    for (const auto& [name, type] : names) {
      if (looked_at == Looked::Nothing) break;
      if (looked_at == Looked::Scenes && name[0] != '.' && !name.ends_with(".POV")) continue;
      looked += statx(fd, name.c_str(), AT_NO_AUTOMOUNT, STATX_BASIC_STATS, &info) == 0;
    }
    std::sort(names.begin(), names.end());
    closedir(handle);
    benchmark::DoNotOptimize(looked);
    benchmark::DoNotOptimize(names.data());
  }
}

void BM_FloorListingAndEveryDeliveredStat(benchmark::State& state) {
  floor_listing(state, Looked::EveryDelivered);
}
BENCHMARK(BM_FloorListingAndEveryDeliveredStat)->Unit(benchmark::kMillisecond);

void BM_FloorListingAndSceneStats(benchmark::State& state) { floor_listing(state, Looked::Scenes); }
BENCHMARK(BM_FloorListingAndSceneStats)->Unit(benchmark::kMillisecond);

void BM_FloorListingAlone(benchmark::State& state) { floor_listing(state, Looked::Nothing); }
BENCHMARK(BM_FloorListingAlone)->Unit(benchmark::kMillisecond);

enum class Order { Sorted, Reversed, Shuffled };

void BM_SortEntries(benchmark::State& state) {
  std::vector<std::string> names;
  char name[32];
  for (int i = 0; i < lmd::DIR_MAX_ENTRIES; ++i) {
    std::snprintf(name, sizeof name, i < 20 ? "\\D%04d" : "S%05d.POV", i);
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  switch (static_cast<Order>(state.range(0))) {
    case Order::Sorted:
      break;
    case Order::Reversed:
      std::reverse(names.begin(), names.end());
      break;
    case Order::Shuffled:
      std::shuffle(names.begin(), names.end(), std::mt19937(1));
      break;
  }
  std::vector<char*> arrival;
  for (std::string& text : names) arrival.push_back(text.data());
  for (auto _ : state) {
    std::copy(arrival.begin(), arrival.end(), lmd::dir_entries);
    lmd::dir_count = lmd::DIR_MAX_ENTRIES;
    lmd::sort_entries(0, lmd::DIR_MAX_ENTRIES - 1);
    benchmark::DoNotOptimize(lmd::dir_entries[0]);
  }
  // The table does not own these names.
  lmd::dir_count = 0;
}
BENCHMARK(BM_SortEntries)
    ->ArgName("order")
    ->Arg(static_cast<int>(Order::Sorted))
    ->Arg(static_cast<int>(Order::Reversed))
    ->Arg(static_cast<int>(Order::Shuffled))
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
