// xkb-to-map: writes one language map (.map) for every keyboard layout and variant that
// the system's XKB data lists, for the keyboard to offer as languages.
//
//   xkb-to-map --out DIR [--xkb-root DIR] [--rules-xml FILE] [--keep DIR] [--jobs N]
//
// The keymaps are compiled through libxkbcommon from --xkb-root (default
// /usr/share/X11/xkb) alone, whatever the environment says, so the same XKB data always
// gives the same bytes. Maps whose name a file in --keep already has are not written.
#include <sched.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "keymap_entries.h"
#include "layout_list.h"
#include "map_file.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kNameLimit = 120;  // the options keep language names of up to 126 characters

struct Options {
  std::string xkbRoot = "/usr/share/X11/xkb";
  std::string rulesXml;
  std::string out;
  std::string keep;
  unsigned jobs = 0;
};

struct Job {
  XkbLayout layout;
  std::string fileName;  // without ".map"
  std::string text;      // empty when the keymap did not compile
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--xkb-root") {
      options.xkbRoot = value;
    } else if (flag == "--rules-xml") {
      options.rulesXml = value;
    } else if (flag == "--out") {
      options.out = value;
    } else if (flag == "--keep") {
      options.keep = value;
    } else if (flag == "--jobs") {
      options.jobs = unsigned(std::max(1, std::atoi(value.c_str())));
    } else {
      return false;
    }
  }
  if (argc % 2 == 0 || options.out.empty())
    return false;
  if (options.rulesXml.empty())
    options.rulesXml = options.xkbRoot + "/rules/evdev.xml";
  return true;
}

unsigned UsableCpus() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    return unsigned(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
  return out;
}

std::string XkbName(const XkbLayout& layout) {
  return layout.variant.empty() ? layout.layout : layout.layout + "(" + layout.variant + ")";
}

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec))
    return names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".map")
      names.insert(Lower(entry.path().stem().string()));
  }
  return names;
}

// File names from the descriptions. The options compare language names without regard to
// case; where two descriptions meet, a layout's own name goes before a variant's, then the
// XKB names decide, and the later one gets its XKB name added.
std::vector<Job> PlanJobs(std::vector<XkbLayout> layouts, const std::set<std::string>& kept) {
  std::stable_sort(layouts.begin(), layouts.end(), [](const XkbLayout& a, const XkbLayout& b) {
    return a.variant.empty() && !b.variant.empty();
  });
  std::vector<Job> jobs;
  std::set<std::string> taken;
  for (const XkbLayout& layout : layouts) {
    std::string name = SafeFileName(layout.description, kNameLimit);
    if (name.empty() || taken.count(Lower(name)) != 0)
      name = SafeFileName(name + " " + XkbName(layout), kNameLimit);
    if (taken.count(Lower(name)) != 0)
      continue;
    taken.insert(Lower(name));
    if (kept.count(Lower(name)) != 0)
      continue;
    jobs.push_back({layout, name, {}});
  }
  return jobs;
}

xkb_context* NewContext(const std::string& xkbRoot) {
  xkb_context* context = xkb_context_new(static_cast<xkb_context_flags>(
      XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
  if (context != nullptr && xkb_context_include_path_append(context, xkbRoot.c_str()) != 1) {
    xkb_context_unref(context);
    return nullptr;
  }
  if (context != nullptr)
    xkb_context_set_log_level(context, XKB_LOG_LEVEL_CRITICAL);
  return context;
}

// Each worker compiles with a context of its own (a context serves one thread).
void Generate(std::vector<Job>& jobs, const Options& options) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    xkb_context* context = NewContext(options.xkbRoot);
    if (context == nullptr)
      return;
    for (size_t i = next++; i < jobs.size(); i = next++) {
      std::vector<GeneratedEntry> entries;
      if (ReadKeymapEntries(context, jobs[i].layout.layout, jobs[i].layout.variant, entries))
        jobs[i].text = MapText(jobs[i].layout, entries);
    }
    xkb_context_unref(context);
  };
  const unsigned count = options.jobs != 0 ? options.jobs : UsableCpus();
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < count; ++i)
    workers.emplace_back(work);
  for (std::thread& worker : workers)
    worker.join();
}

bool IsGeneratedMap(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string first;
  std::getline(in, first);
  if (!first.empty() && first.back() == '\r')
    first.pop_back();
  return first == kGeneratedMark;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Removes the maps an earlier run generated that this run no longer makes (layouts gone
// from the XKB data); hand-made maps and those of the --keep folder stay.
void RemoveStaleMaps(const fs::path& out, const std::set<std::string>& current,
                     const std::set<std::string>& kept) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(out, ec)) {
    const fs::path& path = entry.path();
    if (path.extension() == ".map" && current.count(path.filename().string()) == 0 &&
        kept.count(Lower(path.stem().string())) == 0 && IsGeneratedMap(path)) {
      fs::remove(path, ec);
    }
  }
}

// Writes through a temporary file and a rename, and leaves a file that already holds the
// same bytes untouched.
bool WriteMap(const fs::path& path, const std::string& text) {
  std::error_code ec;
  if (fs::exists(path, ec) && ReadWhole(path) == text)
    return true;
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << text;
    if (!file.flush())
      return false;
  }
  fs::rename(temporary, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: xkb-to-map --out DIR [--xkb-root DIR] [--rules-xml FILE] [--keep DIR] "
                 "[--jobs N]\n");
    return 2;
  }
  xkb_context* probe = NewContext(options.xkbRoot);
  if (probe == nullptr) {
    std::fprintf(stderr, "xkb-to-map: cannot use the XKB data in %s\n", options.xkbRoot.c_str());
    return 1;
  }
  xkb_context_unref(probe);
  std::vector<XkbLayout> layouts;
  std::string error;
  if (!ReadLayoutList(options.rulesXml, layouts, error)) {
    std::fprintf(stderr, "xkb-to-map: %s\n", error.c_str());
    return 1;
  }
  const std::set<std::string> kept = NamesIn(options.keep);
  std::vector<Job> jobs = PlanJobs(layouts, kept);
  Generate(jobs, options);

  const fs::path out(options.out);
  std::error_code ec;
  fs::create_directories(out, ec);
  if (!fs::is_directory(out, ec)) {
    std::fprintf(stderr, "xkb-to-map: cannot create %s\n", options.out.c_str());
    return 1;
  }
  std::set<std::string> written;
  size_t failed = 0;
  for (const Job& job : jobs) {
    if (job.text.empty()) {
      std::fprintf(stderr, "xkb-to-map: the keymap of %s does not compile; left out\n",
                   XkbName(job.layout).c_str());
      ++failed;
      continue;
    }
    const std::string fileName = job.fileName + ".map";
    if (!WriteMap(out / fileName, job.text)) {
      std::fprintf(stderr, "xkb-to-map: cannot write %s\n", (out / fileName).c_str());
      return 1;
    }
    written.insert(fileName);
  }
  RemoveStaleMaps(out, written, kept);
  std::printf("xkb-to-map: %zu maps in %s (%zu layouts left out)\n", written.size(),
              options.out.c_str(), failed);
  return 0;
}
